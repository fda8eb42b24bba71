#pragma once
// A plain, single-column tree: nodes with a key, a text, an image key and a check mark, added
// through the Nodes collection relative to another node. A node whose Sorted flag is set keeps
// its children in the order of their texts (letter case aside) while the flag stays set.
#include <QHash>
#include <QString>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

class ImageList;
class TreeView;

// Where Add puts a node in relation to the relative node.
enum TreeRelationshipConstants {
    tvwFirst = 0,
    tvwLast = 1,
    tvwNext = 2,
    tvwPrevious = 3,
    tvwChild = 4
};

class TreeViewNode {
  public:
    const QString& Key() const { return key_; }
    const QString& Text() const { return text_; }
    void setText(const QString& text);
    // The image's key in the tree's image list ("" for none).
    const QString& Image() const { return image_; }
    void setImage(const QString& key);
    bool Checked() const { return checked_; }
    void setChecked(bool c);
    bool Sorted() const { return sorted_; }
    void setSorted(bool s);
    bool Expanded() const;
    void setExpanded(bool e);

    TreeViewNode* Parent() const { return parent_; }
    TreeViewNode* Child() const { return children_.empty() ? nullptr : children_.front(); }
    TreeViewNode* Next() const;
    int Children() const { return static_cast<int>(children_.size()); }
    // Position in the tree's Nodes collection, from 1 (the order nodes were added in).
    int Index() const { return index_; }
    TreeView* Tree() const { return tree_; }

  private:
    friend class TreeView;
    TreeViewNode(TreeView* tree, TreeViewNode* parent, const QString& key, const QString& text);
    std::vector<TreeViewNode*>& siblings() const;
    TreeView* tree_;
    TreeViewNode* parent_;
    QString key_;
    QString text_;
    QString image_;
    bool checked_ = false;
    bool sorted_ = false;
    int index_ = 0;
    QTreeWidgetItem* item_ = nullptr;
    std::vector<TreeViewNode*> children_;
};

class TreeView : public Control, public FormItem {
  public:
    TreeView(Form* owner, const QString& name, QWidget* container = nullptr);
    ~TreeView() override;
    QString TypeName() const override { return QStringLiteral("TreeView"); }
    QTreeWidget* tree() const { return static_cast<QTreeWidget*>(widget()); }

    // ---- The Nodes collection ----
    // Adds a node. Without a relative it goes to the end of the top level; otherwise it goes
    // in relation to the node whose key is relative (tvwChild: last child of it, or its place
    // in the order when that node is Sorted; tvwLast and tvwFirst: last or first among its
    // siblings; tvwNext and tvwPrevious: right after or before it). An unknown relative raises
    // 35601 "Element not found", a key already in the tree 35602 "Key is not unique in
    // collection", another relationship 5.
    TreeViewNode* Add(const QString& relative, int relationship, const QString& key,
                      const QString& text, const QString& image = {});
    TreeViewNode* Add(const QString& key, const QString& text, const QString& image = {}) {
        return Add(QString(), tvwLast, key, text, image);
    }
    int Count() const { return static_cast<int>(nodes_.size()); }
    // By key (35601 when missing) or by index from 1 (35600 "Index out of bounds").
    TreeViewNode* Item(const QString& key) const;
    TreeViewNode* Item(int index) const;
    void Clear();
    // Counts the clearings; code that holds nodes across processed events compares it.
    quint64 Generation() const { return generation_; }

    bool Checkboxes() const { return checkboxes_; }
    void setCheckboxes(bool c);
    // The list the nodes' image keys are looked up in (keys it lacks show no image).
    void setImageList(ImageList* list);

  private:
    friend class TreeViewNode;
    void place(TreeViewNode* node, TreeViewNode* parent, int position);
    int sortedPosition(const TreeViewNode* parent, const QString& text) const;
    void showImage(TreeViewNode* node);
    void showCheck(TreeViewNode* node);
    std::vector<TreeViewNode*> roots_;
    std::vector<std::unique_ptr<TreeViewNode>> nodes_;
    QHash<QString, TreeViewNode*> byKey_;
    ImageList* images_ = nullptr;
    bool checkboxes_ = false;
    quint64 generation_ = 0;
};

}  // namespace forms
