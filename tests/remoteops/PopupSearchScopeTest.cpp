// The remote tree's pop-up Search with a file selected: a right click on the file offers no
// Search, and the item's command run while a file is selected searches the whole backup.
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
    // A right click on the file selects it and the menu follows it: Search is not offered.
    bool searchOffered = true;
    When menuUp([] { return QApplication::activePopupWidget() != nullptr; },
                [&] {
                    searchOffered = Ruzud->popmnufindremote->action()->isEnabled();
                    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                },
                "the tree's pop-up menu");
    ClickNode(tree, Child(root, "top.txt"), Qt::RightButton);
    while (!menuUp.done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(searchOffered);

    // The item's command with the file selected (as it stood after the folder's click and the
    // Down key) searches the whole backup.
    ClickNode(tree, Child(root, "Docs"));
    tree->view()->setFocus();
    QTest::keyClick(tree->view(), Qt::Key_Down);
    ASSERT_EQ(tree->SelectedItem(), Child(root, "top.txt"));
    ASSERT_TRUE(Ruzud->popmnufindremote->action()->isEnabled());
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
    Ruzud->popmnufindremote->action()->trigger();
    while (!searched.done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // A file cannot be searched in: the whole backup is the scope, as the search box gives.
    EXPECT_EQ(scope, "My Orvane/");
    EXPECT_FALSE(status.startsWith("The search did not complete")) << status.toStdString();
    EXPECT_EQ(rows, QStringList({"top.txt", "Docs/sub/top deep.txt", "Docs/top notes.txt"}));
}
