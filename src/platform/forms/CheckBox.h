#pragma once
// Check box and combo boxes.
#include <QCheckBox>
#include <QComboBox>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

enum CheckBoxConstants { vbUnchecked = 0, vbChecked = 1, vbGrayed = 2 };

class CheckBox : public Control, public FormItem {
  public:
    CheckBox(Form* owner, const QString& name, QWidget* container = nullptr, int index = -1);
    QCheckBox* box() const { return static_cast<QCheckBox*>(widget()); }
    QString TypeName() const override { return QStringLiteral("CheckBox"); }

    QString Caption() const { return caption_; }
    void setCaption(const QString& c);
    // 0 unchecked, 1 checked, 2 greyed. Click runs whenever the value changes, set by the
    // user or by code.
    int Value() const;
    void setValue(int v);
    // The box's own background (0x00BBGGRR) and its caption's font.
    void setBackColor(unsigned color);
    void setFontName(const QString& family);
    void setFontSize(double points);

  private:
    QString caption_;
};

class ComboBox : public Control, public FormItem {
  public:
    ComboBox(Form* owner, const QString& name, QWidget* container = nullptr, int index = -1);
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
    QString TypeName() const override { return QStringLiteral("ComboBox"); }

    // 0 drop-down with an editable text, 2 drop-down list.
    int Style() const;
    void setStyle(int s);
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    QString List(int index) const;
    // -1 when nothing is chosen. Click runs when the choice changes.
    int ListIndex() const;
    void setListIndex(int i);
    QString Text() const;
    void setText(const QString& t);
    // The background of the box and its text field (0x00BBGGRR); white until set.
    unsigned BackColor() const { return backColor_; }
    void setBackColor(unsigned color);

    std::function<void()> onChange;  // the editable text changed

  private:
    unsigned backColor_ = 0xFFFFFF;
};

class UniComboEx : public ComboBox {
  public:
    using ComboBox::ComboBox;
    QString TypeName() const override { return QStringLiteral("UniComboEx"); }
};

}  // namespace forms
