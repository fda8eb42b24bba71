#pragma once
// The drive list: one item per drive of the computer (its mount point), in mount-point order.
// The client keeps it hidden and reads its items.
#include <QComboBox>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

class DriveListBox : public Control, public FormItem {
  public:
    DriveListBox(Form* owner, const QString& name, QWidget* container = nullptr);
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
    QString TypeName() const override { return QStringLiteral("DriveListBox"); }

    // Reads the drives again.
    void Refresh();
    int ListCount() const;
    // 0-based; "" outside the list.
    QString List(int index) const;
};

}  // namespace forms
