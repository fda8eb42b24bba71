#pragma once
// A multi-column tree with tri-state check boxes, on a Qt model/view pair. Nodes are plain
// objects owned by the tree (no widget per node), rows have one height, so a folder of
// 100,000 entries stays responsive.
#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QTreeView>
#include <QVarLengthArray>
#include <functional>
#include <memory>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

class UniTreeViewMC;
class TreeModel;

// Check states as the client reads them.
enum TreeCheckState { tvUnchecked = 1, tvChecked = 2, tvPartial = 3 };

class TreeNode {
  public:
    const QString& Key() const { return key_; }
    const QString& Text() const { return text_; }
    void setText(const QString& t);
    int Image() const { return image_; }
    void setImage(int index);
    int SelectedImage() const { return selectedImage_; }
    void setSelectedImage(int index);
    // 1 unchecked, 2 checked, 3 partly checked. Writing sets this node only.
    int CheckState() const { return check_; }
    void setCheckState(int state);
    // Gives this node's state to all its loaded descendants and brings its ancestors in line.
    void RefreshChecks();
    // Cells of the further columns (1 is the first column after the name).
    QString CellText(int column) const;
    void setCellText(int column, const QString& text);
    // Grey text (an excluded item).
    bool ForeGray() const { return gray_; }
    void setForeGray(bool g);

    TreeNode* Parent() const { return parent_; }
    TreeNode* Child() const { return children_.empty() ? nullptr : children_.front().get(); }
    TreeNode* Next() const;
    TreeNode* Previous() const;
    int ChildCount() const { return static_cast<int>(children_.size()); }
    // 1-based, like the control's collections.
    TreeNode* ChildItem(int index) const;
    // Adds a child; a duplicate key anywhere in the tree raises error 35602.
    TreeNode* AddChild(const QString& key, const QString& text, int image = -1,
                       int selectedImage = -1, bool hasChildren = false);
    void ClearChildren();
    // The node shows an expand button even before it has children.
    bool HasChildrenFlag() const { return hasChildrenFlag_; }
    void setHasChildren(bool h);
    bool Expanded() const;
    void setExpanded(bool e);
    bool Selected() const;
    void setSelected(bool s);
    // Position among its siblings, from 1.
    int Index() const { return row_ + 1; }
    UniTreeViewMC* Tree() const { return tree_; }

  private:
    friend class TreeModel;
    friend class UniTreeViewMC;
    TreeNode(UniTreeViewMC* tree, TreeNode* parent, const QString& key, const QString& text);
    UniTreeViewMC* tree_;
    TreeNode* parent_;
    int row_ = 0;
    QString key_;
    QString text_;
    int image_ = -1;
    int selectedImage_ = -1;
    int check_ = tvUnchecked;
    bool hasChildrenFlag_ = false;
    bool gray_ = false;
    // Held in the node for the usual two further columns (Size, Modified Date): no allocation
    // of its own per row.
    QVarLengthArray<QString, 2> cells_;
    std::vector<std::unique_ptr<TreeNode>> children_;
};

// A text as the key of a hash table (the tree's key table among others): a view of a text kept
// elsewhere, and its hash, worked out once, so that the table neither copies the (often long)
// text nor hashes it again when it grows, and compares two texts only when their hashes agree.
// The text viewed must stay in place while the entry is in the table.
struct TreeKeyRef {
    QStringView text;
    size_t hash = 0;
    explicit TreeKeyRef(QStringView t) : text(t), hash(qHash(t)) {}
    friend bool operator==(const TreeKeyRef& a, const TreeKeyRef& b) {
        return a.hash == b.hash && a.text == b.text;
    }
    friend size_t qHash(const TreeKeyRef& k, size_t seed) { return k.hash ^ seed; }
};

struct TreeColumn {
    QString Key;
    QString Text;
    int Width = 100;  // pixels
};

class UniTreeViewMC : public Control, public FormItem {
  public:
    UniTreeViewMC(Form* owner, const QString& name, QWidget* container = nullptr);
    ~UniTreeViewMC() override;

    QTreeView* view() const;

    // Columns: the first is the name column and always exists.
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TreeColumn& Column(int index);  // 1-based
    void setColumnText(int index, const QString& text);
    void setColumnWidth(int index, int pixels);
    int AddColumn(const QString& key, const QString& caption, int width = 100);
    void ClearColumns();

    // Images by position (0-based) for the nodes.
    void setImages(const QList<QIcon>& images);
    const QList<QIcon>& Images() const { return images_; }

    // Top-level nodes.
    TreeNode* AddNode(const QString& key, const QString& text, int image = -1,
                      int selectedImage = -1);
    int NodeCount() const;      // all nodes of the tree
    TreeNode* NodeItem(int i);  // 1-based over the top level
    int RootCount() const { return static_cast<int>(roots_.size()); }
    TreeNode* NodeByKey(const QString& key) const;
    void ClearNodes();
    // Makes room for this many more keyed nodes, ahead of adding them one by one.
    void ReserveNodes(int more);
    // Removes a node with everything below it (the node is gone afterwards).
    void RemoveNode(TreeNode* node);
    // Counts the changes that delete nodes (clearing, removing, replacing children). Code that
    // holds nodes across processed events compares it to see whether they may be gone.
    quint64 Generation() const { return *generation_; }
    // Shares the count; it expires with the control.
    std::weak_ptr<const quint64> GenerationToken() const { return generation_; }

    TreeNode* SelectedItem() const;
    void setSelectedItem(TreeNode* node);
    TreeNode* HitTest(int xTwips, int yTwips) const;

    bool Checkboxes = true;

    // While true (the default) the selection is drawn only while the tree has the focus.
    bool HideSelection() const { return hideSelection_; }
    void setHideSelection(bool h);
    // Repaints the tree.
    void Refresh();

    // Events, named as the handlers the windows bind to them. Expand and collapse events come
    // from the user (expand button, double click, keys); a node expanded or collapsed by code
    // raises none, so a handler may expand or collapse its own node.
    std::function<void(TreeNode*)> onBeforeExpand;
    std::function<void(TreeNode*)> onExpand;
    std::function<void(TreeNode*)> onCollapse;
    std::function<void(TreeNode*)> onNodeCheck;
    std::function<void(TreeNode*)> onNodeClick;
    // Raised when the keyboard makes a node that is not expanded the current one.
    std::function<void(TreeNode*)> onNodeNotify;
    // Button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; x and y in twips.
    std::function<void(int button, int shift, int x, int y)> onMouseDown;
    std::function<void(int button, int shift, int x, int y)> onMouseUp;
    std::function<void(int button, int shift, int x, int y)> onMouseMove;
    // Something is dragged over the tree (x and y in twips). Nothing can be dropped on it.
    std::function<void(float x, float y)> onOLEDragOver;

    // Checks a node as a click on its box does: the node and its loaded descendants take the
    // new state, its ancestors follow, then NodeCheck is raised.
    void UserToggleCheck(TreeNode* node);
    // Expands or collapses a node as a click on its expand button does: the expand or
    // collapse events are raised (TreeNode::setExpanded raises none).
    void UserExpand(TreeNode* node, bool expand = true);

  private:
    friend class TreeNode;
    friend class TreeModel;
    class View;
    QModelIndex indexOf(const TreeNode* node, int column = 0) const;
    // Enters the node's key (error 35602 when another node has it) and counts the node.
    void registerKey(TreeNode* node);
    void unregisterSubtree(TreeNode* node);
    void updateAncestors(TreeNode* node);
    void setSubtreeState(TreeNode* node, int state);
    void emitChanged(TreeNode* node);
    void emitSubtreeChanged(TreeNode* node);
    TreeNode* insertNode(TreeNode* parent, const QString& key, const QString& text, int image,
                         int selectedImage, bool hasChildren);

    View* view_;
    TreeModel* model_;
    std::vector<TreeColumn> columns_;
    QList<QIcon> images_;
    std::vector<std::unique_ptr<TreeNode>> roots_;
    // Keys view the nodes' own texts: an entry goes before its node does.
    QHash<TreeKeyRef, TreeNode*> byKey_;
    int nodeCount_ = 0;
    std::shared_ptr<quint64> generation_ = std::make_shared<quint64>(0);
    // Expansions and collapses made by code, which raise no events.
    int codeExpand_ = 0;
    bool hideSelection_ = true;
};

// Tells a walk that keeps processing events whether its tree is still the one it started on:
// false once the control is gone or has deleted nodes since the guard was made.
class TreeWalkGuard {
  public:
    explicit TreeWalkGuard(const UniTreeViewMC* tree) {
        if (tree) {
            token_ = tree->GenerationToken();
            generation_ = tree->Generation();
        }
    }
    bool Intact() const {
        auto count = token_.lock();
        return count && *count == generation_;
    }

  private:
    std::weak_ptr<const quint64> token_;
    quint64 generation_ = 0;
};

}  // namespace forms
