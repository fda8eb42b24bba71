// The plain single-column tree: adding relative to a node, sorted children, keys, check marks
// (also by a click), and the multi-column tree's node removal and change count.
#include <gtest/gtest.h>

#include <QTest>

#include "../support/TestSupport.h"
#include "platform/VbError.h"
#include "platform/forms/Form.h"
#include "platform/forms/TreeView.h"
#include "platform/forms/UniTreeViewMC.h"

namespace {
// Two trees on one form: the single-column TreeView on the left and the multi-column UniTreeViewMC
// on the right. The tests use no fixture, so each one unloads P at its end to give the next an
// empty form.
class PlainForm : public forms::Form {
  public:
    PlainForm() : Form("PlainForm") {}
    forms::TreeView* tv = nullptr;
    forms::UniTreeViewMC* mc = nullptr;

  protected:
    void CreateControls() override {
        Make(tv, "tv");
        tv->Move(0, 0, 4000, 4000);
        Make(mc, "mc");
        mc->Move(4000, 0, 4000, 4000);
    }
};
forms::FormRef<PlainForm> P;

// Walks the node's first child and then each Next sibling, giving the children in their current
// order.
QStringList childTexts(forms::TreeViewNode* n) {
    QStringList out;
    for (forms::TreeViewNode* c = n->Child(); c; c = c->Next()) out << c->Text();
    return out;
}

using testing_support::VbErrorNumberOf;
}  // namespace

TEST(PlainTreeView, AddsRelativeToNodesAndSortsWhileAsked) {
    forms::TreeView* t = P->tv;
    // The root gets the key "r"; the children below are added relative to that key.
    forms::TreeViewNode* root = t->Add("r", "Root", "mycomp");
    t->Add("r", forms::tvwChild, "k1", "b");
    // With the flag on, the next children go to their place ignoring case: a, b, C.
    root->setSorted(true);
    t->Add("r", forms::tvwChild, "k2", "C");
    t->Add("r", forms::tvwChild, "k3", "a");
    EXPECT_EQ(childTexts(root), QStringList({"a", "b", "C"}));
    root->setSorted(false);
    // With the flag off, a new child goes last.
    t->Add("r", forms::tvwChild, "k4", "A0");
    // tvwNext puts "after a" right after k3, and tvwFirst puts "first" ahead of all of k1's
    // siblings.
    t->Add("k3", forms::tvwNext, "k5", "after a");
    t->Add("k1", forms::tvwFirst, "k6", "first");
    EXPECT_EQ(childTexts(root), QStringList({"first", "a", "after a", "b", "C", "A0"}));
    // Sorting afterwards reorders the widget's rows too.
    root->setSorted(true);
    EXPECT_EQ(childTexts(root), QStringList({"a", "A0", "after a", "b", "C", "first"}));
    // The root is the widget's only top-level row; its widget children follow the new order.
    QTreeWidgetItem* shown = t->tree()->topLevelItem(0);
    EXPECT_EQ(shown->child(0)->text(0), "a");
    EXPECT_EQ(shown->child(5)->text(0), "first");

    // Index counts nodes in the order they were added over the whole tree, not among siblings: r,
    // k1, k2, k3, k4 make k4 the fifth, though it is the root's second child.
    EXPECT_EQ(t->Item("k4")->Index(), 5);
    EXPECT_EQ(t->Item(5)->Key(), "k4");
    EXPECT_EQ(t->Item("k4")->Parent(), root);
    // Duplicate key 35602, unknown relative key 35601, position past the end 35600, and a relation
    // value of 7 raises 5.
    EXPECT_EQ(VbErrorNumberOf([&] { t->Add("r", forms::tvwChild, "k1", "again"); }), 35602);
    EXPECT_EQ(VbErrorNumberOf([&] { t->Add("nope", forms::tvwChild, "k9", "x"); }), 35601);
    EXPECT_EQ(VbErrorNumberOf([&] { t->Item(99); }), 35600);
    EXPECT_EQ(VbErrorNumberOf([&] { t->Add("r", 7, "k9", "x"); }), 5);
    t->Clear();
    EXPECT_EQ(t->Count(), 0);
    P.Unload();
}

TEST(PlainTreeView, SettingTheSortFlagAgainLeavesTheOrder) {
    forms::TreeView* t = P->tv;
    forms::TreeViewNode* root = t->Add("r", "Root");
    root->setSorted(true);
    // Added under the flag, they arrive in the order a, b, c.
    for (const QString k : {"c", "a", "b"}) t->Add("r", forms::tvwChild, k, k);
    // A text changed while the flag is on does not move its node; only turning the flag on
    // sorts.
    t->Item("a")->setText("z");
    // Setting the flag while it is already on leaves "z" first.
    root->setSorted(true);
    EXPECT_EQ(childTexts(root), QStringList({"z", "b", "c"}));
    // Only turning it off and on again sorts, which moves "z" last.
    root->setSorted(false);
    root->setSorted(true);
    EXPECT_EQ(childTexts(root), QStringList({"b", "c", "z"}));
    EXPECT_EQ(t->tree()->topLevelItem(0)->child(2)->text(0), "z");

    // Keys: found after many additions, the empty key answers the first node without one, and
    // a cleared tree has none of its keys left.
    for (int i = 0; i < 300; ++i) t->Add("r", forms::tvwChild, QString("n%1").arg(i), "n");
    // Four nodes came first (r, c, a, b), so n0 to n299 take Index 5 to 304.
    EXPECT_EQ(t->Item("n299")->Index(), 304);
    EXPECT_EQ(VbErrorNumberOf([&] { t->Item("N299"); }), 35601);  // keys keep their case
    // The empty key raises 35601 while every node has a key.
    EXPECT_EQ(VbErrorNumberOf([&] { t->Item(""); }), 35601);
    t->Add("r", forms::tvwChild, "", "keyless 1");
    t->Add("r", forms::tvwChild, "", "keyless 2");
    // Of two keyless nodes, the empty key finds the one added first.
    EXPECT_EQ(t->Item("")->Text(), "keyless 1");
    t->Clear();
    // Clear frees the keys and the positions, so "r" is unknown and a new node is Index 1 again.
    EXPECT_EQ(VbErrorNumberOf([&] { t->Item("r"); }), 35601);
    EXPECT_EQ(t->Add("r", "again")->Index(), 1);
    P.Unload();
}

TEST(PlainTreeView, CheckMarksByCodeAndByClick) {
    forms::TreeView* t = P->tv;
    t->setCheckboxes(true);
    forms::TreeViewNode* n = t->Add("n", "Node");
    P->Show();
    // A mark set in code shows in the widget's check state at once.
    n->setChecked(true);
    EXPECT_EQ(t->tree()->topLevelItem(0)->checkState(0), Qt::Checked);
    // A click on the box.
    QTreeWidget* w = t->tree();
    const QRect r = w->visualItemRect(w->topLevelItem(0));
    QStyleOptionViewItem opt;
    opt.initFrom(w);
    opt.rect = r;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    // The style's own rectangle for the check indicator in the root's row, so the click hits the
    // box.
    const QRect box = w->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w);
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, box.center());
    // The click clears the mark that code set.
    EXPECT_FALSE(n->Checked());
    P.Unload();
}

TEST(ColumnTreeRemoval, RemovesANodeAndCountsTheChange) {
    forms::UniTreeViewMC* t = P->mc;
    forms::TreeNode* root = t->AddNode("root", "root");
    forms::TreeNode* a = root->AddChild("a", "a");
    a->AddChild("a1", "a1");
    root->AddChild("b", "b");
    // A guard taken before the removal must report Intact false afterwards, and the generation
    // must have risen.
    const quint64 g = t->Generation();
    forms::TreeWalkGuard guard(t);
    // Removes a together with its child a1, whose key is freed as well.
    t->RemoveNode(a);
    EXPECT_EQ(root->ChildCount(), 1);
    EXPECT_EQ(root->Child()->Text(), "b");
    EXPECT_EQ(root->Child()->Index(), 1);
    EXPECT_EQ(t->NodeByKey("a1"), nullptr);
    // Only root and b remain.
    EXPECT_EQ(t->NodeCount(), 2);
    EXPECT_GT(t->Generation(), g);
    EXPECT_FALSE(guard.Intact());
    forms::TreeWalkGuard fresh(t);
    root->AddChild("c", "c");  // adding keeps the nodes a walk holds
    EXPECT_TRUE(fresh.Intact());
    P.Unload();
    // Unloading the form also makes a guard taken after the removal report false.
    EXPECT_FALSE(fresh.Intact());
}
