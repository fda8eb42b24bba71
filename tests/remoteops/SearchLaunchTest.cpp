// The main window's ways into the search window without a key: the search button on the
// placeholder, scoped by the tree's selection, and nothing at all while disconnected.
#include "RemoteOpsTestSupport.h"

using namespace remoteopstest;
using restoretest::ClickNode;

namespace {
class SearchLaunch : public RemoteOps {};
}  // namespace

TEST_F(SearchLaunch, TheSearchButtonOpensOnTheSelectedFolderWithoutAKey) {
    SignIn({{"Docs/a.txt", "a"}, {"top.txt", "t"}});
    forms::UniTreeViewMC* tree = Ruzud->ColumnRemoteTreeView;
    forms::TreeNode* root = tree->NodeItem(1);
    // The box text is a placeholder in either case or only blanks. Each way the window opens with
    // an empty key, scoped to the selected folder, or to the root when a file or the root is
    // selected.
    struct Case {
        const char* what;
        forms::TreeNode* node;
        const char* box;
        const char* scope;
    } cases[] = {
        {"a folder", Child(root, "Docs"), "Search for files/folders", "My Orvane/Docs/"},
        {"a file", Child(root, "top.txt"), "   ", "My Orvane/"},
        {"the root", root, "SEARCH FOR FILES/FOLDERS", "My Orvane/"},
    };
    for (const Case& c : cases) {
        ClickNode(tree, c.node);
        Ruzud->txtSearchText->setText(c.box);
        QString scope, key;
        // Starts true, so the check fails too if the When action never ran.
        bool ran = true;
        When up(
            SearchIdle,
            [&] {
                scope = frmSearchRemote->lblSearchpath->Caption();
                key = frmSearchRemote->txt_Searchkey->Text();
                // Any result row, or any status text, counts as a search having run.
                ran = frmSearchRemote->lvw_SearchResult->Count() > 0 ||
                      !frmSearchRemote->lbl_Searching->Caption().isEmpty();
                frmSearchRemote->PicClose->onClick();
            },
            "the search window");
        QTest::mouseClick(Ruzud->Pic_Rem_search->widget(), Qt::LeftButton);
        ASSERT_TRUE(up.done()) << c.what;
        EXPECT_EQ(scope, c.scope) << c.what;
        EXPECT_EQ(key, "") << c.what;
        EXPECT_FALSE(ran) << c.what;
    }
    // Disconnected: nothing opens.
    bDisconnected = true;
    Ruzud->txtSearchText->setText("a");
    QTest::mouseClick(Ruzud->Pic_Rem_search->widget(), Qt::LeftButton);
    EXPECT_FALSE(frmSearchRemote.IsLoaded());
    bDisconnected = false;
}
