/*
 * Shows a tree of TreeNode objects, with optional extra columns and three-state check boxes,
 * through a Qt model and a QTreeView subclass. TreeModel answers the view from the nodes
 * themselves: each index carries its TreeNode pointer, and a node's parent_ and row_ give its
 * place among its siblings. Nodes, keys and the node count change only through UniTreeViewMC,
 * which wraps structure changes in the model's begin/end calls and sends dataChanged notices for
 * edits. The counter codeExpand_ marks expansions made by code, so that the expanded and collapsed
 * handlers raise events only for the user's own expansions.
 */
#include "platform/forms/UniTreeViewMC.h"

#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/VbError.h"
#include "platform/forms/ItemViewLook.h"
#include "platform/forms/Screen.h"

namespace forms {

// ---- model --------------------------------------------------------------------------------

class TreeModel : public QAbstractItemModel {
  public:
    explicit TreeModel(UniTreeViewMC* tree) : tree_(tree) {}

    // Every valid index is made with its node as the internal pointer, so the cast gives that node
    // back; an invalid index gives null.
    static TreeNode* node(const QModelIndex& i) {
        return static_cast<TreeNode*>(i.internalPointer());
    }

    const std::vector<std::unique_ptr<TreeNode>>& childrenOf(const QModelIndex& parent) const {
        // An invalid parent stands for the top level, the tree's roots.
        return parent.isValid() ? node(parent)->children_ : tree_->roots_;
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        // Only first-column cells have children; the other cells of a row are leaves.
        if (parent.isValid() && parent.column() != 0) return {};
        const auto& kids = childrenOf(parent);
        if (row < 0 || row >= static_cast<int>(kids.size()) || column < 0 ||
            column >= columnCount(parent))
            return {};
        return createIndex(row, column, kids[row].get());
    }

    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid()) return {};
        TreeNode* p = node(child)->parent_;
        // Uses the parent's own position among its siblings, which insertNode (by appending) and
        // RemoveNode (by renumbering) keep current.
        return p ? createIndex(p->row_, 0, p) : QModelIndex();
    }

    int rowCount(const QModelIndex& parent) const override {
        if (parent.isValid() && parent.column() != 0) return 0;
        return static_cast<int>(childrenOf(parent).size());
    }

    // Every row has one column per entry in the tree's column list, and that list always holds at
    // least the first column.
    int columnCount(const QModelIndex&) const override {
        return static_cast<int>(tree_->columns_.size());
    }

    bool hasChildren(const QModelIndex& parent) const override {
        if (!parent.isValid()) return !tree_->roots_.empty();
        if (parent.column() != 0) return false;
        TreeNode* n = node(parent);
        // hasChildrenFlag_ shows an expand button for a node whose children are not added yet, so
        // they can be filled when it opens.
        return !n->children_.empty() || n->hasChildrenFlag_;
    }

    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        TreeNode* n = node(i);
        switch (role) {
            case Qt::DisplayRole:
                return i.column() == 0 ? n->text_ : n->CellText(i.column());
            case Qt::DecorationRole: {
                if (i.column() != 0) return {};
                bool current = tree_->SelectedItem() == n;
                // The current node uses selectedImage_ when that is 0 or more, and image_
                // otherwise; an index outside the images shows no icon.
                int img = current && n->selectedImage_ >= 0 ? n->selectedImage_ : n->image_;
                if (img >= 0 && img < tree_->images_.size()) return tree_->images_[img];
                return {};
            }
            case Qt::CheckStateRole:
                if (i.column() != 0 || !tree_->Checkboxes) return {};
                // Any stored state other than checked or partial shows as unchecked.
                return n->check_ == tvChecked   ? Qt::Checked
                       : n->check_ == tvPartial ? Qt::PartiallyChecked
                                                : Qt::Unchecked;
            case Qt::ForegroundRole:
                // Gray nodes draw their text in gray; all others keep the view's color.
                if (n->gray_) return QColor(Qt::gray);
                return {};
            default:
                return {};
        }
    }

    bool setData(const QModelIndex& i, const QVariant&, int role) override {
        if (!i.isValid() || role != Qt::CheckStateRole) return false;
        // The value is ignored: any box click goes through UserToggleCheck, which sets the whole
        // subtree and updates the ancestors.
        tree_->UserToggleCheck(node(i));
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override {
        if (!i.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (i.column() == 0 && tree_->Checkboxes) f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        if (section < 0 || section >= static_cast<int>(tree_->columns_.size())) return {};
        return tree_->columns_[section].Text;
    }

    // Access for the tree.
    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;
    void changed(const QModelIndex& a, const QModelIndex& b) { emit dataChanged(a, b); }
    QModelIndex make(int row, int column, TreeNode* n) const { return createIndex(row, column, n); }
    void columnsReset() {
        beginResetModel();
        endResetModel();
    }

  private:
    UniTreeViewMC* tree_;
};

// ---- view ---------------------------------------------------------------------------------

namespace {
// Maps a single Qt button to 1 for left, 2 for right and 4 for middle, and any other button to 0.
int vbButton(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}
// Adds all held buttons into one mask, so left and right held together give 3.
int vbButtons(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
           (b & Qt::MiddleButton ? 4 : 0);
}
// Shift counts 1, Ctrl 2 and Alt 4, added up; Shift with Alt gives 5.
int vbShift(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}
}  // namespace

class UniTreeViewMC::View : public QTreeView {
  public:
    View(UniTreeViewMC* tree, QWidget* parent) : QTreeView(parent), tree_(tree) {
        // Tracking makes MouseMove fire while no button is held.
        setMouseTracking(true);
    }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        // A right click works on the node under the pointer: it becomes the selected node and
        // is clicked (which sets what its context menu offers) before MouseDown opens the menu.
        if (e->button() == Qt::RightButton) {
            const QModelIndex at = indexAt(e->position().toPoint());
            if (at.isValid()) {
                TreeNode* node = TreeModel::node(at);
                node->setSelected(true);
                if (auto handler = tree_->onNodeClick) handler(node);
            }
        }
        if (tree_->onMouseDown)
            tree_->onMouseDown(vbButton(e->button()), vbShift(e->modifiers()),
                               PxToTwipsX(e->position().toPoint().x()),
                               PxToTwipsY(e->position().toPoint().y()));
        QTreeView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // MouseUp is raised after the view has handled the release.
        QTreeView::mouseReleaseEvent(e);
        if (tree_->onMouseUp)
            tree_->onMouseUp(vbButton(e->button()), vbShift(e->modifiers()),
                             PxToTwipsX(e->position().toPoint().x()),
                             PxToTwipsY(e->position().toPoint().y()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (tree_->onMouseMove)
            tree_->onMouseMove(vbButtons(e->buttons()), vbShift(e->modifiers()),
                               PxToTwipsX(e->position().toPoint().x()),
                               PxToTwipsY(e->position().toPoint().y()));
        QTreeView::mouseMoveEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // byKeys_ marks current-row changes caused by this key press; the earlier value is put
        // back afterwards rather than cleared.
        const bool was = byKeys_;
        byKeys_ = true;
        QTreeView::keyPressEvent(e);
        byKeys_ = was;
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QTreeView::currentChanged(current, previous);
        // Repaint both rows so that the selected-image swap shows.
        if (previous.isValid()) update(previous);
        // NodeNotify is raised only for a move by key onto a node that is not expanded; clicks and
        // code raise none.
        if (byKeys_ && current.isValid() && !isExpanded(current) && tree_->onNodeNotify)
            tree_->onNodeNotify(TreeModel::node(current));
    }
    // Drags: the tree follows the pointer through its drag-over event but takes no drop.
    void dragEnterEvent(QDragEnterEvent* e) override {
        // Without a drag-over handler the drag is refused on entry, so no move events follow.
        if (tree_->onOLEDragOver) {
            e->acceptProposedAction();
            raiseDragOver(e->position());
        } else {
            e->ignore();
        }
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        raiseDragOver(e->position());
        // Each move raises DragOver and is then ignored, so a drop is never offered.
        e->ignore();
    }
    void dropEvent(QDropEvent* e) override { e->ignore(); }

  private:
    void raiseDragOver(const QPointF& pos) {
        if (tree_->onOLEDragOver)
            tree_->onOLEDragOver(float(pos.x() * Screen::TwipsPerPixelX()),
                                 float(pos.y() * Screen::TwipsPerPixelY()));
    }
    UniTreeViewMC* tree_;
    bool byKeys_ = false;
};

// ---- node ---------------------------------------------------------------------------------

TreeNode::TreeNode(UniTreeViewMC* tree, TreeNode* parent, const QString& key, const QString& text)
    : tree_(tree), parent_(parent), key_(key), text_(text) {}

void TreeNode::setText(const QString& t) {
    text_ = t;
    tree_->emitChanged(this);
}
void TreeNode::setImage(int index) {
    image_ = index;
    tree_->emitChanged(this);
}
void TreeNode::setSelectedImage(int index) {
    selectedImage_ = index;
    tree_->emitChanged(this);
}
void TreeNode::setCheckState(int state) {
    // Any value other than tvChecked or tvPartial is stored as tvUnchecked. Only this node
    // changes; RefreshChecks spreads the state.
    if (state != tvChecked && state != tvPartial) state = tvUnchecked;
    check_ = state;
    tree_->emitChanged(this);
}
void TreeNode::RefreshChecks() {
    // Every descendant takes this node's state, the subtree is repainted, and the ancestors are
    // then worked out again from their children.
    for (auto& c : children_) tree_->setSubtreeState(c.get(), check_);
    tree_->emitSubtreeChanged(this);
    tree_->updateAncestors(this);
}
QString TreeNode::CellText(int column) const {
    if (column < 1 || column > static_cast<int>(cells_.size())) return {};
    return cells_[column - 1];
}
void TreeNode::setCellText(int column, const QString& text) {
    // Columns count from 1, and 0 or less raises InvalidCall; the cell list grows with empty cells
    // as needed.
    if (column < 1) throw VbError::InvalidCall();
    if (static_cast<int>(cells_.size()) < column) cells_.resize(column);
    cells_[column - 1] = text;
    tree_->emitChanged(this);
}
void TreeNode::setForeGray(bool g) {
    gray_ = g;
    tree_->emitChanged(this);
}
TreeNode* TreeNode::Next() const {
    const auto& sib = parent_ ? parent_->children_ : tree_->roots_;
    // Uses row_ among the siblings, or among the roots for a top-level node; the last sibling
    // gives nullptr.
    return row_ + 1 < static_cast<int>(sib.size()) ? sib[row_ + 1].get() : nullptr;
}
TreeNode* TreeNode::Previous() const {
    const auto& sib = parent_ ? parent_->children_ : tree_->roots_;
    return row_ > 0 ? sib[row_ - 1].get() : nullptr;
}
TreeNode* TreeNode::ChildItem(int index) const {
    // Counts from 1; outside 1 to ChildCount() raises SubscriptOutOfRange.
    if (index < 1 || index > ChildCount()) throw VbError::SubscriptOutOfRange();
    return children_[index - 1].get();
}
TreeNode* TreeNode::AddChild(const QString& key, const QString& text, int image, int selectedImage,
                             bool hasChildren) {
    // Children are always appended; insertNode raises 35602 on a duplicate key.
    return tree_->insertNode(this, key, text, image, selectedImage, hasChildren);
}
void TreeNode::ClearChildren() {
    if (children_.empty()) return;
    QModelIndex idx = tree_->indexOf(this);
    // One notice removes all the children; the keys and the count of every node in their subtrees
    // are dropped before the nodes are destroyed.
    tree_->model_->beginRemoveRows(idx, 0, ChildCount() - 1);
    ++*tree_->generation_;
    for (auto& c : children_) tree_->unregisterSubtree(c.get());
    children_.clear();
    tree_->model_->endRemoveRows();
}
void TreeNode::setHasChildren(bool h) {
    if (hasChildrenFlag_ == h) return;
    hasChildrenFlag_ = h;
    // Only a node left with neither the flag nor children needs the view to recheck it; raising
    // codeExpand_ keeps this collapse from raising Collapse.
    if (!h && children_.empty() && tree_->view_) {
        // The view caches whether a row can expand; collapsing makes it ask again.
        QModelIndex idx = tree_->indexOf(this);
        ++tree_->codeExpand_;
        tree_->view_->collapse(idx);
        --tree_->codeExpand_;
        tree_->view_->viewport()->update();
    }
    tree_->emitChanged(this);
}
bool TreeNode::Expanded() const {
    // Asks the view, so a node counts as expanded only while the view shows it expanded.
    return tree_->view_->isExpanded(tree_->indexOf(this));
}
void TreeNode::setExpanded(bool e) {
    QModelIndex idx = tree_->indexOf(this);
    // Raised around the call so that the expanded and collapsed handlers raise no events for
    // changes made by code.
    ++tree_->codeExpand_;
    if (e)
        tree_->view_->expand(idx);
    else
        tree_->view_->collapse(idx);
    --tree_->codeExpand_;
}
bool TreeNode::Selected() const {
    return tree_->SelectedItem() == this;
}
void TreeNode::setSelected(bool s) {
    // Deselecting clears the tree's selection only if this node holds it.
    if (s)
        tree_->setSelectedItem(this);
    else if (Selected())
        tree_->setSelectedItem(nullptr);
}

// ---- tree ---------------------------------------------------------------------------------

UniTreeViewMC::UniTreeViewMC(Form* owner, const QString& name, QWidget* container)
    : Control(owner, name, new View(this, container ? container : owner->window())) {
    view_ = static_cast<View*>(widget());
    // The tree always keeps its first column, 200 pixels wide, which holds the node text.
    columns_.push_back(TreeColumn{QString(), QString(), 200});
    model_ = new TreeModel(this);
    view_->setModel(model_);
    model_->setParent(view_);
    view_->setUniformRowHeights(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAllColumnsShowFocus(true);
    // The last column stretches to fill the remaining width.
    view_->header()->setStretchLastSection(true);
    view_->setHeaderHidden(false);
    // Drops are enabled on both the view and its viewport so that drag events arrive; the drag
    // handlers still refuse every drop.
    view_->setAcceptDrops(true);
    view_->viewport()->setAcceptDrops(true);
    setHideSelection(true);
    QObject::connect(view_, &QTreeView::expanded, [this](const QModelIndex& i) {
        // Expansions made by code raise nothing.
        if (codeExpand_ > 0) return;
        TreeNode* n = TreeModel::node(i);
        // The view expands the current row by "+" and "*" whether it has an expand button or
        // not; a node without one (a file, a folder found empty) stays as it is.
        if (!model_->hasChildren(i)) {
            ++codeExpand_;
            view_->collapse(i);
            --codeExpand_;
            return;
        }
        // Both events run after the view has already expanded the row.
        if (auto handler = onBeforeExpand) handler(n);
        if (auto handler = onExpand) handler(n);
    });
    QObject::connect(view_, &QTreeView::collapsed, [this](const QModelIndex& i) {
        // Collapses made by code, including the undo in the expanded handler, raise no Collapse.
        if (codeExpand_ > 0) return;
        if (auto handler = onCollapse) handler(TreeModel::node(i));
    });
    QObject::connect(view_, &QTreeView::clicked, [this](const QModelIndex& i) {
        if (i.isValid() && onNodeClick) onNodeClick(TreeModel::node(i));
    });
    view_->show();
}

QTreeView* UniTreeViewMC::view() const {
    return view_;
}

UniTreeViewMC::~UniTreeViewMC() {
    // The model and view go with the widget; the nodes go with this object.
    if (view_) view_->setModel(nullptr);
}

// Counts from 1 and raises SubscriptOutOfRange outside 1 to ColumnCount(); the setters write
// through the returned reference.
TreeColumn& UniTreeViewMC::Column(int index) {
    if (index < 1 || index > ColumnCount()) throw VbError::SubscriptOutOfRange();
    return columns_[index - 1];
}

void UniTreeViewMC::setColumnText(int index, const QString& text) {
    Column(index).Text = text;
    // Header sections count from 0.
    emit model_->headerDataChanged(Qt::Horizontal, index - 1, index - 1);
}

void UniTreeViewMC::setColumnWidth(int index, int pixels) {
    // Widths here are in pixels, stored and passed to the view unchanged.
    Column(index).Width = pixels;
    view_->setColumnWidth(index - 1, pixels);
}

int UniTreeViewMC::AddColumn(const QString& key, const QString& caption, int width) {
    // A new column changes the column count of every row, so the model resets and all widths are
    // applied again.
    model_->beginResetModel();
    columns_.push_back(TreeColumn{key, caption, width});
    model_->endResetModel();
    for (int c = 0; c < ColumnCount(); ++c) view_->setColumnWidth(c, columns_[c].Width);
    return ColumnCount();
}

void UniTreeViewMC::ClearColumns() {
    model_->beginResetModel();
    // Keeps only the first column, the node text; the nodes keep their cell texts.
    columns_.resize(1);
    model_->endResetModel();
}

void UniTreeViewMC::setImages(const QList<QIcon>& images) {
    images_ = images;
    view_->viewport()->update();
}

TreeNode* UniTreeViewMC::AddNode(const QString& key, const QString& text, int image,
                                 int selectedImage) {
    // Top-level nodes are appended and show no expand button until they get children.
    return insertNode(nullptr, key, text, image, selectedImage, false);
}

TreeNode* UniTreeViewMC::insertNode(TreeNode* parent, const QString& key, const QString& text,
                                    int image, int selectedImage, bool hasChildren) {
    auto& kids = parent ? parent->children_ : roots_;
    int row = static_cast<int>(kids.size());
    auto node = std::unique_ptr<TreeNode>(new TreeNode(this, parent, key, text));
    // Appended, so its row is the sibling count before the push.
    node->row_ = row;
    node->image_ = image;
    node->selectedImage_ = selectedImage;
    node->hasChildrenFlag_ = hasChildren;
    TreeNode* raw = node.get();
    registerKey(raw);  // throws on a duplicate key, before anything changed
    model_->beginInsertRows(parent ? indexOf(parent) : QModelIndex(), row, row);
    kids.push_back(std::move(node));
    model_->endInsertRows();
    return raw;
}

int UniTreeViewMC::NodeCount() const {
    // Counts the nodes at every level, as kept by registerKey and unregisterSubtree; NodeItem
    // indexes the top level only.
    return nodeCount_;
}

TreeNode* UniTreeViewMC::NodeItem(int i) {
    if (i < 1 || i > RootCount()) throw VbError::SubscriptOutOfRange();
    return roots_[i - 1].get();
}

TreeNode* UniTreeViewMC::NodeByKey(const QString& key) const {
    return byKey_.value(TreeKeyRef(key), nullptr);
}

void UniTreeViewMC::ClearNodes() {
    // The counter behind generation_ goes up whenever nodes are removed, here as in ClearChildren
    // and RemoveNode.
    ++*generation_;
    model_->beginResetModel();
    roots_.clear();
    byKey_.clear();
    nodeCount_ = 0;
    model_->endResetModel();
}

void UniTreeViewMC::ReserveNodes(int more) {
    // Grows the key table ahead of a bulk add; a count of zero or less does nothing.
    if (more > 0) byKey_.reserve(byKey_.size() + more);
}

void UniTreeViewMC::RemoveNode(TreeNode* node) {
    if (!node) return;
    TreeNode* parent = node->parent_;
    auto& kids = parent ? parent->children_ : roots_;
    const int row = node->row_;
    // The node must stand at its stored row among its siblings; otherwise 35600 is raised before
    // anything changes.
    if (row < 0 || row >= static_cast<int>(kids.size()) || kids[row].get() != node)
        throw VbError(35600, QStringLiteral("Index out of bounds"));
    ++*generation_;
    model_->beginRemoveRows(parent ? indexOf(parent) : QModelIndex(), row, row);
    unregisterSubtree(node);
    kids.erase(kids.begin() + row);
    // Later siblings move up one and are renumbered at once, because parent() and indexOf() rely
    // on row_.
    for (int i = row; i < static_cast<int>(kids.size()); ++i) kids[i]->row_ = i;
    model_->endRemoveRows();
}

TreeNode* UniTreeViewMC::SelectedItem() const {
    QModelIndex i = view_->currentIndex();
    // The current index decides which node is selected.
    return i.isValid() ? TreeModel::node(i) : nullptr;
}

void UniTreeViewMC::setSelectedItem(TreeNode* node) {
    if (!node) {
        view_->setCurrentIndex(QModelIndex());
        view_->clearSelection();
        return;
    }
    QModelIndex i = indexOf(node);
    view_->setCurrentIndex(i);
    view_->selectionModel()->select(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void UniTreeViewMC::setHideSelection(bool h) {
    hideSelection_ = h;
    SetHideSelectionLook(view_, h);
}

void UniTreeViewMC::Refresh() {
    view_->viewport()->update();
}

TreeNode* UniTreeViewMC::HitTest(int xTwips, int yTwips) const {
    QModelIndex i = view_->indexAt(QPoint(TwipsToPxX(xTwips), TwipsToPxY(yTwips)));
    return i.isValid() ? TreeModel::node(i) : nullptr;
}

void UniTreeViewMC::UserToggleCheck(TreeNode* node) {
    if (!node) return;
    // A checked node becomes unchecked, and an unchecked or partial one becomes checked; no event
    // that could cancel comes first.
    int state = node->check_ == tvChecked ? tvUnchecked : tvChecked;
    // The whole subtree takes the new state and is repainted, and the ancestors are worked out
    // again before NodeCheck is raised.
    setSubtreeState(node, state);
    emitSubtreeChanged(node);
    updateAncestors(node);
    if (onNodeCheck) onNodeCheck(node);
}

void UniTreeViewMC::UserExpand(TreeNode* node, bool expand) {
    if (!node) return;
    const int was = codeExpand_;
    // Set to zero for the call so that the expanded and collapsed handlers raise their events as
    // they do for the user, even when called while code holds it raised; the old value is put back
    // afterwards.
    codeExpand_ = 0;
    if (expand)
        view_->expand(indexOf(node));
    else
        view_->collapse(indexOf(node));
    codeExpand_ = was;
}

QModelIndex UniTreeViewMC::indexOf(const TreeNode* node, int column) const {
    if (!node) return {};
    // Relies on row_ being current; the index carries the node as its pointer.
    return model_->make(node->row_, column, const_cast<TreeNode*>(node));
}

void UniTreeViewMC::registerKey(TreeNode* node) {
    if (!node->key_.isEmpty()) {
        // One look-up finds the key or makes its entry.
        TreeNode*& entry = byKey_[TreeKeyRef(node->key_)];
        // An entry that already holds a node means a duplicate: nothing is overwritten and 35602
        // is raised. A node with an empty key is counted but not stored.
        if (entry) throw VbError(35602, "Key is not unique in collection");
        entry = node;
    }
    ++nodeCount_;
}

void UniTreeViewMC::unregisterSubtree(TreeNode* node) {
    // Walks the subtree with an explicit stack, so a deep tree does not deepen the call stack,
    // dropping each node's key and its share of the count.
    std::vector<TreeNode*> stack{node};
    while (!stack.empty()) {
        TreeNode* n = stack.back();
        stack.pop_back();
        if (!n->key_.isEmpty()) byKey_.remove(TreeKeyRef(n->key_));
        --nodeCount_;
        for (auto& c : n->children_) stack.push_back(c.get());
    }
}

// Sets the state on the node and every descendant without sending any notice; the callers repaint
// afterwards.
void UniTreeViewMC::setSubtreeState(TreeNode* node, int state) {
    std::vector<TreeNode*> stack{node};
    while (!stack.empty()) {
        TreeNode* n = stack.back();
        stack.pop_back();
        n->check_ = state;
        for (auto& c : n->children_) stack.push_back(c.get());
    }
}

void UniTreeViewMC::updateAncestors(TreeNode* node) {
    for (TreeNode* p = node->parent_; p; p = p->parent_) {
        bool all = true, none = true;
        for (auto& c : p->children_) {
            if (c->check_ != tvChecked) all = false;
            if (c->check_ != tvUnchecked) none = false;
        }
        // A parent with no children keeps its state. Otherwise all children checked gives checked,
        // all unchecked gives unchecked, and any mix or partial child gives partial. For example,
        // one checked and one unchecked child give partial, and checking the second makes the
        // parent checked.
        int s = p->children_.empty() ? p->check_ : all ? tvChecked : none ? tvUnchecked : tvPartial;
        if (s == p->check_) break;  // nothing above can change either
        p->check_ = s;
        emitChanged(p);
    }
}

void UniTreeViewMC::emitChanged(TreeNode* node) {
    // Rows under a collapsed folder are not on screen: the view asks for them when it shows
    // them, so a folder being filled before it opens sends no change per row.
    if (node->parent_ && !view_->isExpanded(indexOf(node->parent_))) return;
    // The notice spans the node's row from the first column to the last.
    QModelIndex a = indexOf(node, 0);
    model_->changed(a, indexOf(node, ColumnCount() - 1));
}

void UniTreeViewMC::emitSubtreeChanged(TreeNode* node) {
    // The node gets its own notice. Each level below gets one notice covering its first to last
    // child in the first column, whether shown or not.
    emitChanged(node);
    std::vector<TreeNode*> stack{node};
    while (!stack.empty()) {
        TreeNode* n = stack.back();
        stack.pop_back();
        // Leaves end the walk here; only nodes with children are pushed.
        if (n->children_.empty()) continue;
        model_->changed(indexOf(n->children_.front().get()), indexOf(n->children_.back().get()));
        for (auto& c : n->children_)
            if (!c->children_.empty()) stack.push_back(c.get());
    }
}

}  // namespace forms
