// The remote tree's pop-up Search as a person reaches it: a folder clicked, the keyboard moved
// on to a file, a right-click there and Search chosen from the menu.
#include <QMenu>

#include "RemoteOpsTestSupport.h"

using namespace remoteopstest;
using restoretest::ClickNode;

namespace {
class PopupSearch : public RemoteOps {};
}  // namespace

TEST_F(PopupSearch, OnAFileReachedByTheKeyboardSearchesTheWholeBackup) {
    SignIn({{"top.txt", "t"}, {"Docs/top notes.txt", "n"}, {"Docs/sub/top deep.txt", "d"}});
    forms::UniTreeViewMC* tree = Ruzud->ColumnRemoteTreeView;
    forms::TreeNode* root = tree->NodeItem(1);
    ClickNode(tree, Child(root, "Docs"));
    tree->view()->setFocus();
    QTest::keyClick(tree->view(), Qt::Key_Down);
    ASSERT_EQ(tree->SelectedItem(), Child(root, "top.txt"));

    // The menu as shown: Search is offered (the folder's click enabled it); S chooses it.
    bool searchOffered = false;
    When menuUp([] { return QApplication::activePopupWidget() != nullptr; },
                [&] {
                    searchOffered = Ruzud->popmnufindremote->action()->isEnabled();
                    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_S);
                },
                "the tree's pop-up menu");
    QString scope, status;
    QStringList rows;
    When searched(
        SearchIdle,
        [&] {
            scope = frmSearchRemote->lblSearchpath->Caption();
            forms::UniTextBoxEx* box = frmSearchRemote->txt_Searchkey;
            box->SetFocus();
            TypeText(box->widget(), "top");
            QTest::keyClick(box->widget(), Qt::Key_Return);
            rows = Rows();
            status = frmSearchRemote->lbl_Searching->Caption();
            QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
        },
        "the search window");
    ClickNode(tree, Child(root, "top.txt"), Qt::RightButton);
    ASSERT_TRUE(menuUp.done());
    ASSERT_TRUE(searched.done());
    EXPECT_TRUE(searchOffered);
    // A file cannot be searched in: the whole backup is the scope, as the search box gives.
    EXPECT_EQ(scope, "My Orvane/");
    EXPECT_FALSE(status.startsWith("The search did not complete")) << status.toStdString();
    EXPECT_EQ(rows, QStringList({"top.txt", "Docs/sub/top deep.txt", "Docs/top notes.txt"}));
}
