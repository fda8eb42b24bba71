#pragma once
// A list box: a column of text items, one of which may be chosen. Like the system's list box it
// does not scroll sideways until it is told how wide its contents are (HorizontalExtent).
#include <QListWidget>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

class ListBox : public Control, public FormItem {
  public:
    ListBox(Form* owner, const QString& name, QWidget* container = nullptr, int index = -1);
    QListWidget* list() const { return static_cast<QListWidget*>(widget()); }
    QString TypeName() const override { return QStringLiteral("ListBox"); }

    // Adds at the end, or before index when it is in the list.
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    // The item's text; "" for an index outside the list.
    QString List(int index) const;
    // -1 when nothing is chosen. Click runs when the choice changes.
    int ListIndex() const;
    void setListIndex(int i);
    // The chosen item's text, "" when nothing is chosen.
    QString Text() const;
    // How far, in pixels, the list scrolls sideways: a horizontal scroll bar shows while this is
    // wider than the list. 0 (the start) means no sideways scrolling.
    int HorizontalExtent() const;
    void setHorizontalExtent(int pixels);
    // The list's background colour (0x00BBGGRR); white until set.
    unsigned BackColor() const { return backColor_; }
    void setBackColor(unsigned color);

  private:
    unsigned backColor_ = 0xFFFFFF;
};

}  // namespace forms
