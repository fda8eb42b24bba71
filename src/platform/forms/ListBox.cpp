/*
 * Wraps a QListWidget subclass that lets a set extent, not the items' widths, drive the horizontal
 * scroll bar. It turns changes of the current row into Click calls. The extent lives on the widget
 * and is reapplied whenever the view recomputes its geometry.
 */
#include "platform/forms/ListBox.h"

#include <QPalette>
#include <QScrollBar>
#include <QSignalBlocker>

#include "platform/forms/Label.h"

namespace forms {
namespace {
// The horizontal scroll range follows the extent that was set, not the items' widths.
class ExtentList : public QListWidget {
  public:
    using QListWidget::QListWidget;
    int extent = 0;

    // With extent 300 and a 200-pixel viewport the bar runs 0..100 with a page step of 200. An
    // extent no wider than the viewport gives a range of 0.
    void applyExtent() {
        QScrollBar* bar = horizontalScrollBar();
        const int page = viewport()->width();
        bar->setRange(0, std::max(0, extent - page));
        bar->setPageStep(page);
    }

  protected:
    // The base call resets the scroll range from the items, so the extent is applied after it and
    // wins.
    void updateGeometries() override {
        QListWidget::updateGeometries();
        applyExtent();
    }
};
}  // namespace

ListBox::ListBox(Form* owner, const QString& name, QWidget* container, int index)
    : Control(owner, name, new ExtentList(container ? container : owner->window()), index) {
    list()->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list()->setTextElideMode(Qt::ElideNone);
    list()->show();
    // onClick is copied before the call, so the handler can be replaced or the control unloaded
    // while it runs.
    QObject::connect(list(), &QListWidget::currentRowChanged, [this] {
        if (auto handler = onClick) handler();
    });
}

void ListBox::AddItem(const QString& item, int index) {
    // Signals are blocked while inserting so that filling the list does not run Click.
    QSignalBlocker quiet(list());
    // An index of -1, or one at or past the end, appends: with ListCount() 3, index 3 appends.
    if (index < 0 || index >= ListCount())
        list()->addItem(item);
    else
        list()->insertItem(index, item);
}
void ListBox::RemoveItem(int index) {
    // takeItem gives null for an index outside the list, and deleting null does nothing.
    delete list()->takeItem(index);
}
void ListBox::Clear() {
    list()->clear();
}
int ListBox::ListCount() const {
    return list()->count();
}
QString ListBox::List(int index) const {
    const QListWidgetItem* item = list()->item(index);
    return item ? item->text() : QString();
}
int ListBox::ListIndex() const {
    return list()->currentRow();
}
void ListBox::setListIndex(int i) {
    list()->setCurrentRow(i);
}
QString ListBox::Text() const {
    // With nothing chosen the row is -1, so List finds no item and returns "".
    return List(ListIndex());
}

int ListBox::HorizontalExtent() const {
    return static_cast<ExtentList*>(list())->extent;
}
void ListBox::setHorizontalExtent(int pixels) {
    auto* l = static_cast<ExtentList*>(list());
    l->extent = std::max(0, pixels);
    l->applyExtent();
}

void ListBox::setBackColor(unsigned color) {
    backColor_ = color;
    QPalette pal = list()->palette();
    pal.setColor(QPalette::Base, VbColor(color));
    list()->setPalette(pal);
}

}  // namespace forms
