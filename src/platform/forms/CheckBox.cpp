/*
 * Builds the check box and the combo boxes on QCheckBox and QComboBox. Each maps its values to the
 * widget's and turns the widget's signals into the Click and Change handlers. Colours are given as
 * 0x00BBGGRR and passed through VbColor into the palette.
 */
#include "platform/forms/CheckBox.h"

#include <QLineEdit>
#include <QPalette>

#include "platform/forms/Label.h"
#include <QSignalBlocker>

namespace forms {

CheckBox::CheckBox(Form* owner, const QString& name, QWidget* container, int index)
    : Control(owner, name, new QCheckBox(container ? container : owner->window()), index) {
    box()->show();
    // Fires for changes made by setValue as well as by the user. A copy of the handler is run, so
    // the handler may reassign onClick.
    QObject::connect(box(), &QCheckBox::stateChanged, [this] {
        if (auto handler = onClick) handler();
    });
}

void CheckBox::setCaption(const QString& c) {
    caption_ = c;
    box()->setText(c);
}

int CheckBox::Value() const {
    switch (box()->checkState()) {
        case Qt::Checked:
            return vbChecked;
        case Qt::PartiallyChecked:
            return vbGrayed;
        default:
            return vbUnchecked;
    }
}

void CheckBox::setValue(int v) {
    // Tristate is only switched on, when greyed is asked for; it is not switched off again here.
    if (v == vbGrayed) box()->setTristate(true);
    // Any value other than 1 or 2 unchecks the box.
    box()->setCheckState(v == vbChecked  ? Qt::Checked
                         : v == vbGrayed ? Qt::PartiallyChecked
                                         : Qt::Unchecked);
}

void CheckBox::setBackColor(unsigned color) {
    QPalette pal = box()->palette();
    pal.setColor(QPalette::Window, VbColor(color));
    // A button fills its background with the button colour.
    pal.setColor(QPalette::Button, VbColor(color));
    box()->setPalette(pal);
    // Without auto-fill the Window colour set above would not be painted.
    box()->setAutoFillBackground(true);
}

void CheckBox::setFontName(const QString& family) {
    QFont f = box()->font();
    f.setFamily(family);
    box()->setFont(f);
}

void CheckBox::setFontSize(double points) {
    QFont f = box()->font();
    f.setPointSizeF(points);
    box()->setFont(f);
}

ComboBox::ComboBox(Form* owner, const QString& name, QWidget* container, int index)
    : Control(owner, name, new QComboBox(container ? container : owner->window()), index) {
    combo()->setEditable(true);
    // NoInsert keeps typed text from being added to the list when Enter is pressed.
    combo()->setInsertPolicy(QComboBox::NoInsert);
    combo()->show();
    QObject::connect(combo(), &QComboBox::currentIndexChanged, [this] {
        if (auto handler = onClick) handler();
    });
    QObject::connect(combo(), &QComboBox::editTextChanged, [this] {
        if (auto handler = onChange) handler();
    });
}

int ComboBox::Style() const {
    // Any non-editable box reports 2, and setStyle makes every value but 2 editable.
    return combo()->isEditable() ? 0 : 2;
}
void ComboBox::setStyle(int s) {
    combo()->setEditable(s != 2);
}

void ComboBox::AddItem(const QString& item, int index) {
    // Blocks Click and Change while the list changes, including the index reset below.
    QSignalBlocker quiet(combo());
    // An index out of range, negative or past the end, appends the item.
    if (index < 0 || index >= ListCount())
        combo()->addItem(item);
    else
        combo()->insertItem(index, item);
    // A new list has no choice until one is made.
    if (ListCount() == 1 && Style() == 0) combo()->setCurrentIndex(-1);
}

void ComboBox::RemoveItem(int index) {
    combo()->removeItem(index);
}
void ComboBox::Clear() {
    combo()->clear();
}
int ComboBox::ListCount() const {
    return combo()->count();
}
QString ComboBox::List(int index) const {
    return combo()->itemText(index);
}
int ComboBox::ListIndex() const {
    return combo()->currentIndex();
}
void ComboBox::setListIndex(int i) {
    combo()->setCurrentIndex(i);
}
QString ComboBox::Text() const {
    return combo()->currentText();
}
void ComboBox::setText(const QString& t) {
    if (combo()->isEditable())
        combo()->setEditText(t);
    else
        combo()->setCurrentIndex(combo()->findText(t));
}

void ComboBox::setBackColor(unsigned color) {
    backColor_ = color;
    QPalette pal = combo()->palette();
    pal.setColor(QPalette::Base, VbColor(color));
    pal.setColor(QPalette::Button, VbColor(color));
    combo()->setPalette(pal);
    // The text field of an editable box is given the palette too.
    if (QLineEdit* line = combo()->lineEdit()) line->setPalette(pal);
}

}  // namespace forms
