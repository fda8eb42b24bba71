/*
 * Backs UniListView with a flat Qt item model and a QTreeView subclass. ListModel holds no data of
 * its own: it reads rows, cells, icons, check states and column settings from the list's rows_ and
 * columns_ each time the view asks. Every change to a row or column therefore goes through
 * UniListView, which wraps it in the model's begin/end calls or sends a dataChanged notice. Each
 * ListItem stores its own position, and inserts and removals leave positions from firstStale_ on
 * stale until Index() renumbers them lazily. User input reaches the list through View's event
 * overrides and the model's setData, and both send check toggles through UserToggleCheck.
 */
#include "platform/forms/UniListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <algorithm>

#include "platform/VbError.h"
#include "platform/forms/ItemViewLook.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"

namespace forms {

namespace {
// Builds the error raised for any 1-based row or column index outside its range.
VbError outOfBounds() {
    return VbError(35600, QStringLiteral("Index out of bounds"));
}
}  // namespace

// ---- model --------------------------------------------------------------------------------

class ListModel : public QAbstractItemModel {
  public:
    // Every answer comes from list_ at the moment the view asks, so the list must report each
    // change it makes.
    explicit ListModel(UniListView* list) : list_(list) {}

    ListItem* item(const QModelIndex& i) const {
        // The index's row is the position in rows_, with no bounds check here, so callers pass
        // only indexes made by this model for rows that still exist.
        return i.isValid() ? list_->rows_[size_t(i.row())].get() : nullptr;
    }

    // The list is flat: a valid parent has no rows, and positions outside Count() or ColumnCount()
    // give an invalid index, so with no columns there is no cell at all.
    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        if (parent.isValid() || row < 0 || row >= list_->Count() || column < 0 ||
            column >= list_->ColumnCount())
            return {};
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : list_->Count();
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : list_->ColumnCount();
    }
    bool hasChildren(const QModelIndex& parent) const override {
        return !parent.isValid() && list_->Count() > 0;
    }

    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        const ListItem* it = item(i);
        switch (role) {
            case Qt::DisplayRole:
                // Model column n shows sub-item n; a cell never set shows as an empty string.
                return i.column() == 0 ? it->text_ : it->SubItems(i.column());
            case Qt::DecorationRole:
                if (i.column() != 0) return {};
                if (it->smallIcon_ >= 0 && it->smallIcon_ < list_->images_.size())
                    return list_->images_[it->smallIcon_];
                // A row without an icon keeps the icon's room, so that every row is as high as
                // one with an icon and the texts stand in one line.
                if (!list_->images_.isEmpty()) return list_->noImage_;
                return {};
            case Qt::CheckStateRole:
                // Boxes stand only in the first column and only while Checkboxes is on.
                if (i.column() != 0 || !list_->checkboxes_) return {};
                return it->checked_ ? Qt::Checked : Qt::Unchecked;
            case Qt::TextAlignmentRole: {
                // Any alignment other than right or center, including an unknown value, falls back
                // to left; every cell is centred vertically.
                const int a = list_->columns_[size_t(i.column())].Alignment;
                return int((a == lvwColumnRight    ? Qt::AlignRight
                            : a == lvwColumnCenter ? Qt::AlignHCenter
                                                   : Qt::AlignLeft) |
                           Qt::AlignVCenter);
            }
            default:
                return {};
        }
    }

    // The new value is ignored: any box click toggles through UserToggleCheck, which raises
    // BeforeItemCheck and ItemCheck, and true is returned even when a handler cancels.
    bool setData(const QModelIndex& i, const QVariant&, int role) override {
        if (!i.isValid() || role != Qt::CheckStateRole) return false;
        list_->UserToggleCheck(item(i));
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override {
        if (!i.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        if (i.column() == 0 && list_->checkboxes_) f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || section < 0 || section >= list_->ColumnCount()) return {};
        if (role == Qt::DisplayRole) return list_->columns_[size_t(section)].Text;
        return {};
    }

    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;
    // One notice covers the whole row, from the first column to the last.
    void changed(int row) { emit dataChanged(createIndex(row, 0), createIndex(row, last())); }
    // With no rows no notice is sent, since a range from row 0 to row -1 is invalid.
    void allChanged() {
        if (list_->Count() > 0)
            emit dataChanged(createIndex(0, 0), createIndex(list_->Count() - 1, last()));
    }
    QModelIndex make(int row, int column) const { return createIndex(row, column); }

  private:
    // Clamped to 0 so that a list with no columns still gives a one-cell range.
    int last() const { return std::max(0, list_->ColumnCount() - 1); }
    UniListView* list_;
};

// ---- view ---------------------------------------------------------------------------------

class UniListView::View : public QTreeView {
  public:
    View(UniListView* list, QWidget* parent) : QTreeView(parent), list_(list) {}

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        // A handler may close the window and destroy this view; the guard keeps the base handling
        // from running on a destroyed view.
        QPointer<View> alive(this);
        if (auto handler = list_->onMouseDown)
            handler(VbButton(e->button()), VbShift(e->modifiers()),
                    PxToTwipsX(e->position().toPoint().x()),
                    PxToTwipsY(e->position().toPoint().y()));
        if (alive) QTreeView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QPointer<View> alive(this);
        // The row under the pointer is found before the base class handles the release. Then
        // ItemClick (left button on a row only) comes before MouseUp, and each is skipped if an
        // earlier step destroyed the view.
        const QModelIndex at = indexAt(e->position().toPoint());
        QTreeView::mouseReleaseEvent(e);
        if (!alive) return;
        if (e->button() == Qt::LeftButton && at.isValid()) {
            if (auto handler = list_->onItemClick) handler(list_->model_->item(at));
        }
        if (!alive) return;
        if (auto handler = list_->onMouseUp)
            handler(VbButton(e->button()), VbShift(e->modifiers()),
                    PxToTwipsX(e->position().toPoint().x()),
                    PxToTwipsY(e->position().toPoint().y()));
    }
    // Space toggles the current row's box whichever of the row's cells was clicked last (the
    // box stands in the first column only).
    void keyPressEvent(QKeyEvent* e) override {
        // Only a plain Space while boxes are shown is taken here; without a current row, or for
        // any other key, the view handles the key as usual.
        if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier && list_->checkboxes_) {
            const QModelIndex at = currentIndex();
            if (at.isValid()) {
                list_->UserToggleCheck(list_->model_->item(at));
                e->accept();
                return;
            }
        }
        QTreeView::keyPressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QPointer<View> alive(this);
        QTreeView::mouseDoubleClickEvent(e);
        // DblClick is raised after the view's own handling, for the left button only, and passes
        // no row.
        if (!alive || e->button() != Qt::LeftButton) return;
        if (auto handler = list_->onDblClick) handler();
    }

  private:
    UniListView* list_;
};

// ---- row ----------------------------------------------------------------------------------

ListItem::ListItem(UniListView* list, const QString& key, const QString& text)
    : list_(list), key_(key), text_(text) {}

void ListItem::setText(const QString& t) {
    text_ = t;
    // rowChanged asks Index(), which may first renumber stale rows, and then repaints this row.
    list_->rowChanged(this);
}
void ListItem::setChecked(bool c) {
    // Setting the state the row already has repaints nothing.
    if (checked_ == c) return;
    checked_ = c;
    list_->rowChanged(this);
}
void ListItem::setSmallIcon(int index) {
    smallIcon_ = index;
    list_->rowChanged(this);
}
QString ListItem::SubItems(int column) const {
    if (column < 1 || column > static_cast<int>(cells_.size())) return {};
    return cells_[size_t(column - 1)];
}
void ListItem::setSubItems(int column, const QString& text) {
    // Cells grow on demand: with no cells, setSubItems(3, "x") makes three and leaves cells 1 and
    // 2 empty. A column of 0 or less raises 35600.
    if (column < 1) throw outOfBounds();
    if (static_cast<int>(cells_.size()) < column) cells_.resize(size_t(column));
    cells_[size_t(column - 1)] = text;
    list_->rowChanged(this);
}
bool ListItem::Selected() const {
    // A row counts as selected while it is the view's current row, as SelectedItem reports it.
    return list_->SelectedItem() == this;
}
void ListItem::setSelected(bool s) {
    // Deselecting clears the list's selection only if this row holds it; deselecting any other row
    // changes nothing.
    if (s)
        list_->setSelectedItem(this);
    else if (Selected())
        list_->setSelectedItem(nullptr);
}
int ListItem::Index() const {
    // Any stored position at or past firstStale_ may be wrong and makes the tail renumber. For
    // example, after an insert at row 2 of 5, rows 0 and 1 answer at once, while any row stored at
    // 2 or later renumbers rows 2 to 5 first.
    if (row_ >= list_->firstStale_) list_->renumber();
    return row_ + 1;
}

// ---- list ---------------------------------------------------------------------------------

UniListView::UniListView(Form* owner, const QString& name, QWidget* container)
    : Control(owner, name, new View(this, container ? container : owner->window())) {
    // The widget built in the initializer is this View, so the downcast holds.
    view_ = static_cast<View*>(widget());
    model_ = new ListModel(this);
    view_->setModel(model_);
    // Parenting the model to the view ties the model's lifetime to the widget.
    model_->setParent(view_);
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    view_->setUniformRowHeights(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAllColumnsShowFocus(true);
    view_->header()->setStretchLastSection(false);
    view_->header()->setSectionsMovable(false);
    view_->header()->setSectionsClickable(true);
    // Header sections count from 0; ColumnClick reports columns from 1.
    QObject::connect(view_->header(), &QHeaderView::sectionClicked, [this](int section) {
        if (auto handler = onColumnClick) handler(section + 1);
    });
    // Applied here so that the default of true holds from the start.
    setHideSelection(true);
    view_->show();
}

UniListView::~UniListView() {
    // The model reads everything through list_, which is being destroyed; once the model is
    // detached, the view no longer asks it for data.
    if (view_) view_->setModel(nullptr);
}

QTreeView* UniListView::view() const {
    return view_;
}

const ListColumn& UniListView::Column(int index) const {
    // Serves as the getter and as the bounds check for the setters below; raises 35600 outside 1
    // to ColumnCount().
    if (index < 1 || index > ColumnCount()) throw outOfBounds();
    return columns_[size_t(index - 1)];
}

int UniListView::AddColumn(const QString& key, const QString& text, int widthTwips, int alignment) {
    // A change in the column count needs a full reset. Widths are applied after it, once the view
    // knows the new column.
    model_->beginResetModel();
    columns_.push_back(ListColumn{key, text, widthTwips, alignment});
    model_->endResetModel();
    applyColumnWidths();
    return ColumnCount();
}

void UniListView::setColumnText(int index, const QString& text) {
    Column(index);
    columns_[size_t(index - 1)].Text = text;
    emit model_->headerDataChanged(Qt::Horizontal, index - 1, index - 1);
}

void UniListView::setColumnWidth(int index, int widthTwips) {
    Column(index);
    columns_[size_t(index - 1)].Width = widthTwips;
    applyColumnWidths();
}

void UniListView::setColumnAlignment(int index, int alignment) {
    Column(index);
    columns_[size_t(index - 1)].Alignment = alignment;
    model_->allChanged();
}

void UniListView::ClearColumns() {
    model_->beginResetModel();
    columns_.clear();
    model_->endResetModel();
}

void UniListView::applyColumnWidths() {
    for (int c = 0; c < ColumnCount(); ++c) {
        const int w = columns_[size_t(c)].Width;
        // A width of 0 or less hides the column instead of sizing it; a positive width is
        // converted from twips and kept at 1 pixel or more.
        view_->setColumnHidden(c, w <= 0);
        if (w > 0) view_->setColumnWidth(c, std::max(1, TwipsToPxX(w)));
    }
}

ListItem* UniListView::AddItem(const QString& key, const QString& text, int smallIcon, int index) {
    // Both checks come before any change, so a failing call leaves the list as it was; an empty
    // key is never stored in byKey_.
    if (!key.isEmpty() && byKey_.contains(key))
        throw VbError(35602, QStringLiteral("Key is not unique in collection"));
    if (index != -1 && (index < 1 || index > Count() + 1)) throw outOfBounds();
    auto item = std::unique_ptr<ListItem>(new ListItem(this, key, text));
    item->smallIcon_ = smallIcon;
    ListItem* raw = item.get();
    // index is 1-based, so index n becomes row n-1, and -1 appends; while Sorted, the given index
    // is overridden by the row's sorted place.
    int row = index == -1 ? Count() : index - 1;
    if (sorted_) row = sortedPosition(raw);
    model_->beginInsertRows(QModelIndex(), row, row);
    rows_.insert(rows_.begin() + row, std::move(item));
    // The new row's own position is exact; an append leaves every other position valid, because no
    // row moved.
    raw->row_ = row;
    // The rows after it moved one down: their stored positions are one short.
    if (row < Count() - 1) firstStale_ = std::min(firstStale_, row);
    if (!key.isEmpty()) byKey_.insert(key, raw);
    model_->endInsertRows();
    return raw;
}

ListItem* UniListView::Item(int index) const {
    if (index < 1 || index > Count()) throw outOfBounds();
    return rows_[size_t(index - 1)].get();
}

ListItem* UniListView::ItemByKey(const QString& key) const {
    // Gives nullptr for an unknown key, including the empty key, which is never stored.
    return byKey_.value(key, nullptr);
}

void UniListView::Remove(int index) {
    // Item validates the index and raises 35600; the erase below destroys the ListItem.
    ListItem* it = Item(index);
    const int row = index - 1;
    model_->beginRemoveRows(QModelIndex(), row, row);
    if (!it->key_.isEmpty()) byKey_.remove(it->key_);
    rows_.erase(rows_.begin() + row);
    // Rows from the removed position on moved up one, so their stored positions are one too high.
    firstStale_ = std::min(firstStale_, row);
    model_->endRemoveRows();
}

void UniListView::Clear() {
    model_->beginResetModel();
    rows_.clear();
    byKey_.clear();
    firstStale_ = 0;
    model_->endResetModel();
    // Widths and hidden columns are applied again after the reset.
    applyColumnWidths();
}

// Declared const so that Index() can call it; it writes only row_ and the mutable firstStale_.
void UniListView::renumber() const {
    for (int r = firstStale_; r < Count(); ++r) rows_[size_t(r)]->row_ = r;
    firstStale_ = Count();
}

void UniListView::rowChanged(const ListItem* item) {
    // Index() counts from 1, model rows from 0.
    model_->changed(item->Index() - 1);
}

QModelIndex UniListView::indexOf(const ListItem* item, int column) const {
    return item ? model_->make(item->Index() - 1, column) : QModelIndex();
}

void UniListView::setImages(const QList<QIcon>& images) {
    images_ = images;
    // Cleared first, so an empty image list leaves rows with neither an icon nor reserved room.
    noImage_ = QIcon();
    if (!images.isEmpty()) {
        const QList<QSize> sizes = images.first().availableSizes();
        // The blank takes the first size the first icon offers, or 16 by 16 pixels when that icon
        // lists no sizes.
        QPixmap blank(sizes.isEmpty() ? QSize(16, 16) : sizes.first());
        blank.fill(Qt::transparent);
        noImage_ = QIcon(blank);
    }
    view_->viewport()->update();
}

void UniListView::setCheckboxes(bool c) {
    checkboxes_ = c;
    model_->allChanged();
}

void UniListView::setHideSelection(bool h) {
    SetHideSelectionLook(view_, h);
}

void UniListView::setFontName(const QString& family) {
    QFont f = view_->font();
    f.setFamily(family);
    view_->setFont(f);
}

void UniListView::setFontSize(double points) {
    QFont f = view_->font();
    f.setPointSizeF(points);
    view_->setFont(f);
}

bool UniListView::lessThan(const ListItem* a, const ListItem* b) const {
    // SortKey 0 compares row texts and SortKey n the n-th sub-item; a row without that cell sorts
    // as an empty text.
    const QString x = sortKey_ == 0 ? a->text_ : a->SubItems(sortKey_);
    const QString y = sortKey_ == 0 ? b->text_ : b->SubItems(sortKey_);
    const int c = x.compare(y, Qt::CaseInsensitive);
    // Descending flips the comparison, so equal texts are never less in either order, which keeps
    // ties in place.
    return sortOrder_ == lvwDescending ? c > 0 : c < 0;
}

int UniListView::sortedPosition(const ListItem* item) const {
    // After every row that does not come after it: equal texts keep their order of arrival.
    auto at = std::upper_bound(rows_.begin(), rows_.end(), item,
                               [this](const ListItem* a, const std::unique_ptr<ListItem>& b) {
                                   // upper_bound needs rows_ already in order, which holds while
                                   // Sorted because setSorted sorts first. For example, an
                                   // ascending "b" added to a, b, B, c goes to position 3, after
                                   // both equal texts.
                                   return lessThan(a, b.get());
                               });
    return static_cast<int>(at - rows_.begin());
}

void UniListView::resort() {
    if (!sorted_) return;
    // The reset drops the current row, so the selected row is remembered and selected again
    // afterwards.
    ListItem* current = SelectedItem();
    model_->beginResetModel();
    std::stable_sort(
        rows_.begin(), rows_.end(),
        [this](const std::unique_ptr<ListItem>& a, const std::unique_ptr<ListItem>& b) {
            return lessThan(a.get(), b.get());
        });
    // Every row may have moved, so all positions are rebuilt here rather than lazily.
    firstStale_ = 0;
    renumber();
    model_->endResetModel();
    applyColumnWidths();
    if (current) setSelectedItem(current);
}

void UniListView::setSorted(bool s) {
    sorted_ = s;
    resort();
}
void UniListView::setSortKey(int column) {
    // Negative keys become 0, the row text; a key that no row has a cell for leaves the order
    // unchanged.
    sortKey_ = std::max(0, column);
    resort();
}
void UniListView::setSortOrder(int order) {
    // Any value other than lvwDescending means ascending.
    sortOrder_ = order == lvwDescending ? lvwDescending : lvwAscending;
    resort();
}

ListItem* UniListView::SelectedItem() const {
    // The current index, not the selection model, decides which row is selected.
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? model_->item(i) : nullptr;
}

void UniListView::setSelectedItem(ListItem* item) {
    if (!item) {
        view_->setCurrentIndex(QModelIndex());
        view_->clearSelection();
        return;
    }
    const QModelIndex i = indexOf(item);
    view_->setCurrentIndex(i);
    // ClearAndSelect with Rows highlights the whole row and drops any earlier selection.
    view_->selectionModel()->select(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void UniListView::Refresh() {
    view_->viewport()->update();
}

ListItem* UniListView::HitTest(int xTwips, int yTwips) const {
    const QModelIndex i = view_->indexAt(QPoint(TwipsToPxX(xTwips), TwipsToPxY(yTwips)));
    return i.isValid() ? model_->item(i) : nullptr;
}

void UniListView::UserToggleCheck(ListItem* item) {
    // Does nothing for a null row or while boxes are hidden.
    if (!item || !checkboxes_) return;
    const bool next = !item->checked_;
    bool cancel = false;
    QPointer<QTreeView> alive(view_);
    if (auto handler = onBeforeItemCheck) handler(item, next, cancel);
    // The handler may have closed the window (and so destroyed the list and its rows).
    if (!alive || cancel) return;
    // setChecked raises nothing itself; ItemCheck follows here, after the change has been made.
    item->setChecked(next);
    if (auto handler = onItemCheck) handler(item);
}

}  // namespace forms
