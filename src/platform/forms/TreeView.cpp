/*
 * Keeps a tree of TreeViewNode objects beside the QTreeWidget that shows it. nodes_ owns every
 * node in the order added, which gives Index; byKey_ finds nodes by key; roots_ and each node's
 * children_ hold the shown order. Each widget item stores a pointer back to its node, which lets
 * itemChanged copy a clicked check mark into the node. Add checks its arguments and builds node
 * and item, then place inserts both at the same position so the vectors and the rows stay in step.
 */
#include "platform/forms/TreeView.h"

#include <QHeaderView>
#include <algorithm>

#include "platform/VbError.h"
#include "platform/forms/ImageList.h"

namespace forms {

namespace {
[[noreturn]] void notFound() {
    throw VbError(35601, QStringLiteral("Element not found"));
}
}  // namespace

TreeViewNode::TreeViewNode(TreeView* tree, TreeViewNode* parent, const QString& key,
                           const QString& text)
    : tree_(tree), parent_(parent), key_(key), text_(text) {}

// Top-level nodes have no parent, so their siblings are the tree's roots_.
std::vector<TreeViewNode*>& TreeViewNode::siblings() const {
    return parent_ ? parent_->children_ : tree_->roots_;
}

void TreeViewNode::setText(const QString& text) {
    text_ = text;
    item_->setText(0, text);
}

void TreeViewNode::setImage(const QString& key) {
    image_ = key;
    tree_->showImage(this);
}

void TreeViewNode::setChecked(bool c) {
    checked_ = c;
    tree_->showCheck(this);
}

void TreeViewNode::setSorted(bool s) {
    // Setting the flag to the value it has changes nothing (children added while it is on
    // already stand in their places).
    if (s == sorted_) return;
    sorted_ = s;
    // Turning the flag off leaves the order as it stands; fewer than two children need no sorting.
    if (!s || children_.size() < 2) return;
    // stable_sort keeps children whose texts are equal apart from case in their present order.
    std::stable_sort(children_.begin(), children_.end(),
                     [](const TreeViewNode* a, const TreeViewNode* b) {
                         return QString::compare(a->text_, b->text_, Qt::CaseInsensitive) < 0;
                     });
    // The widget's rows follow the new order.
    const bool wasExpanded = item_->isExpanded();
    for (TreeViewNode* c : children_) item_->removeChild(c->item_);
    for (TreeViewNode* c : children_) item_->addChild(c->item_);
    item_->setExpanded(wasExpanded);
}

bool TreeViewNode::Expanded() const {
    return item_->isExpanded();
}
void TreeViewNode::setExpanded(bool e) {
    item_->setExpanded(e);
}

TreeViewNode* TreeViewNode::Next() const {
    const auto& sib = siblings();
    auto it = std::find(sib.begin(), sib.end(), this);
    // A node that is last among its siblings, or not found among them, has no next.
    return it != sib.end() && it + 1 != sib.end() ? *(it + 1) : nullptr;
}

TreeView::TreeView(Form* owner, const QString& name, QWidget* container)
    : Control(owner, name, new QTreeWidget(container ? container : owner->window())) {
    tree()->setColumnCount(1);
    tree()->header()->hide();
    tree()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click on a node's box reaches the node's check mark.
    QObject::connect(tree(), &QTreeWidget::itemChanged, [this](QTreeWidgetItem* item, int) {
        // Items that carry no node pointer give null. The signal also fires for other item
        // changes, so the check state is read only while Checkboxes is on.
        auto* node = static_cast<TreeViewNode*>(item->data(0, Qt::UserRole).value<void*>());
        if (node && checkboxes_) node->checked_ = item->checkState(0) == Qt::Checked;
    });
    tree()->show();
}

TreeView::~TreeView() = default;

TreeViewNode* TreeView::Add(const QString& relative, int relationship, const QString& key,
                            const QString& text, const QString& image) {
    // The range test relies on the constants running from tvwFirst 0 to tvwChild 4.
    if (relationship < tvwFirst || relationship > tvwChild)
        throw VbError(5, QStringLiteral("Invalid procedure call or argument"));
    TreeViewNode* rel = nullptr;
    // Item raises 35601 for an unknown relative key, before anything has been added.
    if (!relative.isEmpty()) rel = Item(relative);
    if (!key.isEmpty() && byKey_.contains(key))
        throw VbError(35602, QStringLiteral("Key is not unique in collection"));
    TreeViewNode* parent = nullptr;
    int position = -1;  // -1: the end
    if (rel) {
        if (relationship == tvwChild) {
            parent = rel;
            if (parent->sorted_) position = sortedPosition(parent, text);
        } else {
            // The node goes among rel's siblings under rel's parent: tvwFirst at 0, tvwNext after
            // rel, tvwPrevious at rel's own place so rel moves down one, and tvwLast keeps -1.
            // With siblings A, B, C and rel B, tvwNext gives 2 and tvwPrevious 1.
            parent = rel->parent_;
            const auto& sib = rel->siblings();
            const int at = int(std::find(sib.begin(), sib.end(), rel) - sib.begin());
            if (relationship == tvwFirst) position = 0;
            if (relationship == tvwNext) position = at + 1;
            if (relationship == tvwPrevious) position = at;
        }
    }
    // The unique_ptr moves into nodes_, which owns the node until Clear or the tree's destruction.
    auto owned = std::unique_ptr<TreeViewNode>(new TreeViewNode(this, parent, key, text));
    TreeViewNode* node = owned.get();
    node->image_ = image;
    // The 1-based position the push_back below gives the node in nodes_.
    node->index_ = Count() + 1;
    node->item_ = new QTreeWidgetItem(QStringList{text});
    // Lets itemChanged get from a clicked item back to its node.
    node->item_->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(node)));
    nodes_.push_back(std::move(owned));
    // Empty keys are not entered, so any number of nodes may go without a key.
    if (!key.isEmpty()) byKey_.insert(key, node);
    place(node, parent, position);
    showImage(node);
    showCheck(node);
    return node;
}

void TreeView::place(TreeViewNode* node, TreeViewNode* parent, int position) {
    auto& sib = parent ? parent->children_ : roots_;
    // Out-of-range positions, -1 among them, mean the end.
    if (position < 0 || position > int(sib.size())) position = int(sib.size());
    sib.insert(sib.begin() + position, node);
    // The widget gets the item at the same index as the vector, keeping rows and children_ in the
    // same order.
    if (parent)
        parent->item_->insertChild(position, node->item_);
    else
        tree()->insertTopLevelItem(position, node->item_);
}

int TreeView::sortedPosition(const TreeViewNode* parent, const QString& text) const {
    // While the flag is on the children stand in order: the new node goes after every child
    // whose text does not come after its own.
    const auto& sib = parent->children_;
    // upper_bound needs the children in order, which holds while the flag is set. With children
    // "a", "B", "c", a new "b" compares equal to "B" and goes after it, at position 2.
    const auto at =
        std::upper_bound(sib.begin(), sib.end(), text, [](const QString& t, const TreeViewNode* n) {
            return QString::compare(t, n->text_, Qt::CaseInsensitive) < 0;
        });
    return int(at - sib.begin());
}

TreeViewNode* TreeView::Item(const QString& key) const {
    // value gives null for a key that is not in the map.
    if (TreeViewNode* n = byKey_.value(key)) return n;
    // Nodes added without a key answer to the empty key, the first of them.
    if (key.isEmpty())
        for (const auto& n : nodes_)
            if (n->key_.isEmpty()) return n.get();
    notFound();
}

TreeViewNode* TreeView::Item(int index) const {
    // Indexes run from 1 to Count.
    if (index < 1 || index > Count()) throw VbError(35600, QStringLiteral("Index out of bounds"));
    return nodes_[size_t(index - 1)].get();
}

void TreeView::Clear() {
    // Raised before anything is deleted so holders of node pointers can tell theirs are gone; the
    // widget's items, which point at the nodes, are removed before nodes_ destroys the nodes.
    ++generation_;
    tree()->clear();
    roots_.clear();
    byKey_.clear();
    nodes_.clear();
}

void TreeView::setCheckboxes(bool c) {
    checkboxes_ = c;
    for (const auto& n : nodes_) showCheck(n.get());
}

void TreeView::setImageList(ImageList* list) {
    images_ = list;
    for (const auto& n : nodes_) showImage(n.get());
}

void TreeView::showImage(TreeViewNode* node) {
    QIcon icon;
    // No list, an empty key or a key the list lacks gives an empty icon, which also clears any
    // earlier one.
    if (images_ && !node->image_.isEmpty() && images_->Exists(node->image_))
        icon = QIcon(images_->ListImages(node->image_).Picture.pixmap());
    node->item_->setIcon(0, icon);
}

void TreeView::showCheck(TreeViewNode* node) {
    // When off, clearing CheckStateRole removes the box from the row; checked_ is kept and shows
    // again when boxes are turned back on.
    if (checkboxes_)
        node->item_->setCheckState(0, node->checked_ ? Qt::Checked : Qt::Unchecked);
    else
        node->item_->setData(0, Qt::CheckStateRole, QVariant());
}

}  // namespace forms
