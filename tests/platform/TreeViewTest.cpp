#include <gtest/gtest.h>

#include <QTest>

#include "../support/TestSupport.h"
#include "platform/VbError.h"
#include "platform/forms/Form.h"
#include "platform/forms/UniTreeViewMC.h"

using forms::TreeNode;

namespace {
class TreeForm : public forms::Form {
  public:
    TreeForm() : Form("TreeForm") {}
    forms::UniTreeViewMC* tv = nullptr;

  protected:
    void CreateControls() override {
        Make(tv, "tv");
        tv->Move(0, 0, 9000, 6000);
    }
};
forms::FormRef<TreeForm> F;

// root
//   a/        (a1, a2)
//   b/        (b1/ (b11))
//   c
struct Fixture {
    TreeNode *root, *a, *a1, *a2, *b, *b1, *b11, *c;
    Fixture() {
        auto* tv = F->tv;
        root = tv->AddNode("/r/", "My Orvane");
        a = root->AddChild("/r/a/", "a");
        a1 = a->AddChild("/r/a/1", "a1");
        a2 = a->AddChild("/r/a/2", "a2");
        b = root->AddChild("/r/b/", "b");
        b1 = b->AddChild("/r/b/1/", "b1");
        b11 = b1->AddChild("/r/b/1/1", "b11");
        c = root->AddChild("/r/c", "c");
    }
};
QString states(std::initializer_list<TreeNode*> nodes) {
    QString s;
    for (TreeNode* n : nodes) s += QString::number(n->CheckState());
    return s;
}
}  // namespace

TEST(TreeView, UserChecksSpreadDownAndAncestorsFollow) {
    Fixture t;
    int checks = 0;
    F->tv->onNodeCheck = [&](TreeNode*) { ++checks; };
    struct Step {
        TreeNode* clicked;
        const char* expected;  // root a a1 a2 b b1 b11 c
    } steps[] = {
        {t.a1, "33211111"},   // one of two files: folder and root partly checked
        {t.a2, "32221111"},   // both: folder checked, root partly
        {t.b, "32222221"},    // a folder checks its loaded subtree
        {t.c, "22222222"},    // everything: root checked
        {t.b11, "32221112"},  // clearing the only leaf clears its chain; the root is partly checked
        {t.root, "22222222"}, {t.root, "11111111"},
    };
    for (const Step& s : steps) {
        F->tv->UserToggleCheck(s.clicked);
        EXPECT_EQ(states({t.root, t.a, t.a1, t.a2, t.b, t.b1, t.b11, t.c}), s.expected)
            << "after " << s.clicked->Text().toStdString();
    }
    EXPECT_EQ(checks, 7);
}

TEST(TreeView, ProgrammaticStateAndRefreshToDescendants) {
    Fixture t;
    t.b->setCheckState(forms::tvChecked);
    EXPECT_EQ(states({t.b, t.b1, t.b11}), "211");  // writing sets that node only
    t.b->RefreshChecks();
    EXPECT_EQ(states({t.root, t.b, t.b1, t.b11}), "3222");
    // Children listed later under a checked folder arrive unchecked until refreshed.
    TreeNode* late = t.b1->AddChild("/r/b/1/2", "late");
    EXPECT_EQ(late->CheckState(), 1);
    t.b1->RefreshChecks();
    EXPECT_EQ(late->CheckState(), 2);
    // A click in the box goes through the model like the view's own toggle.
    QModelIndex idx = F->tv->view()->model()->index(2, 0, F->tv->view()->model()->index(0, 0));
    EXPECT_EQ(idx.data().toString(), "c");
    F->tv->view()->model()->setData(idx, Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(t.c->CheckState(), 2);
}

TEST(TreeView, NavigationKeysCellsAndErrors) {
    Fixture t;
    EXPECT_EQ(F->tv->NodeCount(), 8);
    EXPECT_EQ(t.root->Child(), t.a);
    EXPECT_EQ(t.a->Next(), t.b);
    EXPECT_EQ(t.c->Next(), nullptr);
    EXPECT_EQ(t.root->ChildItem(3), t.c);
    EXPECT_EQ(t.c->Index(), 3);
    EXPECT_EQ(F->tv->NodeByKey("/r/b/1/1"), t.b11);
    try {
        t.a->AddChild("/r/c", "dup");
        FAIL() << "a duplicate key must be refused";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number, 35602);
    }
    EXPECT_THROW(t.root->ChildItem(4), VbError);
    F->tv->AddColumn("size", "Size", 150);
    F->tv->AddColumn("moddate", "Modified Date", 270);
    t.a1->setCellText(1, "1.00 KB");
    t.a1->setCellText(2, "01/02/2024 10:00 PST");
    QAbstractItemModel* m = F->tv->view()->model();
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Modified Date");
    QModelIndex a1 = m->index(0, 2, m->index(0, 0, m->index(0, 0)));
    EXPECT_EQ(a1.data().toString(), "01/02/2024 10:00 PST");

    t.b->ClearChildren();
    EXPECT_EQ(F->tv->NodeCount(), 6);
    EXPECT_EQ(F->tv->NodeByKey("/r/b/1/1"), nullptr);
    t.b->AddChild("/r/b/1/", "again");  // its key is free again
    F->tv->ClearNodes();
    EXPECT_EQ(F->tv->NodeCount(), 0);
    EXPECT_EQ(F->tv->RootCount(), 0);
}

TEST(TreeView, ExpandRaisesBeforeExpandForLazyListing) {
    TreeNode* root = F->tv->AddNode("/r/", "root");
    TreeNode* lazy = root->AddChild("/r/lazy/", "lazy", -1, -1, true);
    root->setExpanded(true);
    int lists = 0;
    QStringList events;
    F->tv->onBeforeExpand = [&](TreeNode* n) {
        events << "before:" + n->Text();
        if (n == lazy && n->ChildCount() == 0) {
            ++lists;
            n->AddChild("/r/lazy/x", "x");
        }
    };
    F->tv->onCollapse = [&](TreeNode* n) { events << "collapse:" + n->Text(); };
    F->Show();
    // The user expands and collapses with the keys (as with the expand button).
    QTreeView* v = F->tv->view();
    lazy->setSelected(true);
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Right);
    EXPECT_TRUE(lazy->Expanded());
    EXPECT_EQ(lazy->ChildCount(), 1);
    QTest::keyClick(v, Qt::Key_Left);
    EXPECT_FALSE(lazy->Expanded());
    QTest::keyClick(v, Qt::Key_Right);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(events, QStringList({"before:lazy", "collapse:lazy", "before:lazy"}));
    // Expanding and collapsing in code raises nothing, so a handler can do it to its own node.
    events.clear();
    lazy->setExpanded(false);
    lazy->setExpanded(true);
    EXPECT_TRUE(lazy->Expanded());
    EXPECT_TRUE(events.isEmpty());
    // A node found empty loses its expand button.
    TreeNode* empty = root->AddChild("/r/empty/", "empty", -1, -1, true);
    QAbstractItemModel* m = F->tv->view()->model();
    QModelIndex ei = m->index(1, 0, m->index(0, 0));
    EXPECT_TRUE(m->hasChildren(ei));
    empty->setHasChildren(false);
    EXPECT_FALSE(m->hasChildren(ei));
    // A node without an expand button (a file, a folder found empty) does not expand by the
    // keys that expand the current node, "+" and "*": nothing is raised, nothing is listed.
    TreeNode* file = root->AddChild("/r/file", "file");
    for (const Qt::Key key : {Qt::Key_Plus, Qt::Key_Asterisk}) {
        for (TreeNode* n : {file, empty}) {
            SCOPED_TRACE(n->Text().toStdString() + (key == Qt::Key_Plus ? " +" : " *"));
            events.clear();
            n->setSelected(true);
            QTest::keyClick(v, key);
            EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
            EXPECT_FALSE(n->Expanded());
        }
    }
    // "+" still expands a node that has its button.
    events.clear();
    lazy->setExpanded(false);
    lazy->setSelected(true);
    QTest::keyClick(v, Qt::Key_Plus);
    EXPECT_TRUE(lazy->Expanded());
    EXPECT_EQ(events, QStringList({"before:lazy"}));
}

TEST(TreeView, ClickSelectsAndReportsNodeAndMouseButtons) {
    TreeNode* root = F->tv->AddNode("/r/", "root");
    TreeNode* kid = root->AddChild("/r/k", "kid");
    root->setExpanded(true);
    F->Show();
    QTreeView* v = F->tv->view();
    QRect r = v->visualRect(v->model()->index(0, 0, v->model()->index(0, 0)));
    ASSERT_TRUE(r.isValid());
    TreeNode* clicked = nullptr;
    int downButton = 0;
    F->tv->onNodeClick = [&](TreeNode* n) { clicked = n; };
    F->tv->onMouseDown = [&](int b, int, int, int) { downButton = b; };
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center() + QPoint(20, 0));
    EXPECT_EQ(clicked, kid);
    EXPECT_EQ(F->tv->SelectedItem(), kid);
    EXPECT_EQ(downButton, 1);
    QTest::mousePress(v->viewport(), Qt::RightButton, {}, r.center());
    EXPECT_EQ(downButton, 2);
    EXPECT_EQ(F->tv->HitTest(r.center().x() * 15, r.center().y() * 15), kid);
    root->setSelected(true);
    EXPECT_TRUE(root->Selected());
}

// The key table through growth (with and without room made ahead), removal and clearing: every
// key finds its node, a removed key is free again, and a duplicate anywhere is refused before
// the tree changes.
TEST(TreeView, KeysFindTheirNodesThroughGrowthRemovalAndDuplicates) {
    forms::UniTreeViewMC* tv = F->tv;
    TreeNode* root = tv->AddNode("/r/", "root");
    TreeNode* a = root->AddChild("/r/a/", "a");
    TreeNode* b = root->AddChild("/r/b/", "b");
    tv->ReserveNodes(3000);
    QList<TreeNode*> nodes;
    for (int i = 0; i < 6000; ++i) {
        // Keys that share long beginnings, as listing lines do.
        QString key = QString("x>Mon, 15 Mar 2010 10:20:30 GMT>%1>/r/%2/f%3>>/r/%2/f%3")
                          .arg(i * 7)
                          .arg(i % 2 ? "a" : "b")
                          .arg(i);
        nodes << (i % 2 ? a : b)->AddChild(key, QString("f%1").arg(i));
        key.fill('?');  // the caller's text changes afterwards; the node keeps its own
    }
    EXPECT_EQ(tv->NodeCount(), 6003);
    for (int i = 0; i < 6000; i += 37) {
        const QString key = QString("x>Mon, 15 Mar 2010 10:20:30 GMT>%1>/r/%2/f%3>>/r/%2/f%3")
                                .arg(i * 7)
                                .arg(i % 2 ? "a" : "b")
                                .arg(i);
        ASSERT_EQ(tv->NodeByKey(key), nodes[i]) << i;
        EXPECT_EQ(nodes[i]->Key(), key);
    }
    EXPECT_EQ(tv->NodeByKey("/r/a/"), a);
    EXPECT_EQ(tv->NodeByKey("/r/c"), nullptr);

    QAbstractItemModel* m = tv->view()->model();
    const QString taken = nodes[10]->Key();
    try {
        a->AddChild(taken, "again");
        FAIL() << "a duplicate key must be refused";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number, 35602);
    }
    EXPECT_EQ(tv->NodeCount(), 6003);
    EXPECT_EQ(a->ChildCount(), 3000);
    EXPECT_EQ(m->rowCount(m->index(0, 0, m->index(0, 0))), 3000);
    EXPECT_EQ(tv->NodeByKey(taken), nodes[10]);

    // Removing a subtree frees exactly its keys.
    const QString kept = nodes[11]->Key();
    tv->RemoveNode(b);
    EXPECT_EQ(tv->NodeCount(), 3002);
    EXPECT_EQ(tv->NodeByKey(taken), nullptr);
    EXPECT_EQ(tv->NodeByKey("/r/b/"), nullptr);
    EXPECT_EQ(tv->NodeByKey(kept), nodes[11]);
    TreeNode* back = root->AddChild(taken, "back");
    EXPECT_EQ(tv->NodeByKey(taken), back);
    a->ClearChildren();
    EXPECT_EQ(tv->NodeByKey(kept), nullptr);
    EXPECT_EQ(tv->NodeCount(), 3);
    tv->ClearNodes();
    EXPECT_EQ(tv->NodeByKey(taken), nullptr);
    TreeNode* fresh = tv->AddNode(taken, "fresh");
    EXPECT_EQ(tv->NodeByKey(taken), fresh);
}

TEST(TreeView, HundredThousandChildrenUnderOneFolder) {
    TreeNode* root = F->tv->AddNode("/r/", "root");
    root->setExpanded(true);
    F->Show();
    for (int i = 0; i < 100000; ++i)
        root->AddChild(QString("/r/f%1").arg(i), QString("f%1").arg(i));
    EXPECT_EQ(root->ChildCount(), 100000);
    EXPECT_EQ(F->tv->view()->model()->rowCount(F->tv->view()->model()->index(0, 0)), 100000);
    F->tv->UserToggleCheck(root);
    EXPECT_EQ(root->ChildItem(100000)->CheckState(), 2);
    F->tv->UserToggleCheck(root->ChildItem(5));
    EXPECT_EQ(root->CheckState(), 3);
}
