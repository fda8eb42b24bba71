/*
 * Fills a non-editable combo box with one item per drive path from platform::Drives, rebuilds it
 * on Refresh, and answers the item count and range-checked item reads.
 */
#include "platform/forms/DriveListBox.h"

#include "platform/Drives.h"

namespace forms {

DriveListBox::DriveListBox(Form* owner, const QString& name, QWidget* container)
    : Control(owner, name, new QComboBox(container ? container : owner->window())) {
    combo()->setEditable(false);
    Refresh();
    combo()->show();
}

void DriveListBox::Refresh() {
    // Cleared first so repeated refreshes never duplicate drives.
    combo()->clear();
    for (const platform::Drive& d : platform::Drives()) combo()->addItem(d.Path);
}

int DriveListBox::ListCount() const {
    return combo()->count();
}

QString DriveListBox::List(int index) const {
    // An index of -1 or count() gives an empty string.
    return index >= 0 && index < combo()->count() ? combo()->itemText(index) : QString();
}

}  // namespace forms
