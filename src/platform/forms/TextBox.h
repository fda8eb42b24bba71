#pragma once
// One-line text boxes (the plain one and the Unicode one of the control suite).
#include <QLineEdit>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

class TextBox : public Control, public FormItem {
  public:
    TextBox(Form* owner, const QString& name, QWidget* container = nullptr, int index = -1);
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    QString TypeName() const override { return QStringLiteral("TextBox"); }

    QString Text() const;
    void setText(const QString& t);
    // Selection: start (0-based) and length in characters; SelText the selected text.
    int SelStart() const;
    void setSelStart(int s);
    int SelLength() const;
    void setSelLength(int n);
    QString SelText() const;
    // Read-only text.
    bool Locked() const;
    void setLocked(bool l);
    // The character shown for each typed one ("" shows the text).
    QString PasswordChar() const { return passwordChar_; }
    void setPasswordChar(const QString& c);
    int MaxLength() const;
    void setMaxLength(int n);  // 0: no limit
    double FontSize() const;
    void setFontSize(double points);
    void setFontName(const QString& family);
    void setFontBold(bool b);
    bool FontItalic() const;
    void setFontItalic(bool i);
    // The text's colour (0x00BBGGRR).
    unsigned ForeColor() const { return foreColor_; }
    void setForeColor(unsigned color);
    // The box's background colour (0x00BBGGRR); white until set.
    unsigned BackColor() const { return backColor_; }
    void setBackColor(unsigned color);
    // 0 none, 1 fixed single.
    void setBorderStyle(int s);

    // Change: the text changed (typed or set).
    std::function<void()> onChange;

  private:
    QString passwordChar_;
    unsigned foreColor_ = 0;
    unsigned backColor_ = 0xFFFFFF;
};

class UniTextBoxEx : public TextBox {
  public:
    using TextBox::TextBox;
    QString TypeName() const override { return QStringLiteral("UniTextBoxEx"); }
};

// Sends keystrokes to a widget as typed: "{home}", "{end}", "{left}", "{right}", "{del}",
// "{bs}", "{enter}", "{tab}", "{esc}"; "+" before a key holds Shift, "^" Ctrl, "%" Alt; any
// other character is typed as it stands.
void SendKeys(QWidget* target, const QString& keys);

}  // namespace forms
