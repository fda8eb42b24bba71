// The main window's Restore, Delete and Refresh commands on a signed-in account's tree.
#include "../restore/RestoreTestSupport.h"
#include "core/MesgBox.h"
#include "remoteops/Deleteremotefrm.h"
#include "restore/frmreswizscr3.h"

using namespace restoretest;
using namespace testing_support;
using forms::TreeNode;

namespace {
// Signs in before each test, so the tree already holds the root listing built from the store
// below.
class Commands : public ::testing::Test {
  protected:
    void SetUp() override {
        SignIn();
        tree = Ruzud->ColumnRemoteTreeView;
        root = tree->NodeItem(1);
    }
    // The remote files the signed-in account sees; b.bin holds the 3000 bytes that the restore
    // test's total counts.
    Store store{{{"Docs/a.txt", "aaaa"},
                 {"Docs/sub/b.bin", Pattern(3000, 1)},
                 {"Docs/sub/c.txt", "c"},
                 {"top file.txt", "t"}}};
    Home home;
    forms::UniTreeViewMC* tree = nullptr;
    TreeNode* root = nullptr;
};
}  // namespace

// Restore with nothing checked shows a warning and also empties a set and a size left over from an
// earlier run.
TEST_F(Commands, RestoreWithNothingCheckedSaysSo) {
    colRestoreItemSet.Add("F_/users/ann/Files/old.txt");
    dRestoreSetSize = 99;
    MesgBoxForm::QueueAnswer(0);
    QTest::mouseClick(Ruzud->Trf_ImgRestore->widget(), Qt::LeftButton);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList({"Select file(s)/folder(s) to restore to your local machine."}));
    EXPECT_EQ(MesgBox->LastShown.icon, 2);
    EXPECT_FALSE(frmreswizscr3.IsLoaded());
    EXPECT_TRUE(Ruzud->Trf_ImgRestore->Enabled());
    // The leftover item and size are gone even though no restore ran.
    EXPECT_EQ(colRestoreItemSet.Count(), 0);
    EXPECT_EQ(dRestoreSetSize, 0);
    // A right click runs nothing.
    QTest::mouseClick(Ruzud->Trf_ImgRestore->widget(), Qt::RightButton);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
}

// Docs and sub must be expanded first so that b.bin exists as a node that can be checked.
TEST_F(Commands, RestoreCollectsTheCheckedItemsAndOpensTheDestinationWindow) {
    TreeNode* docs = Child(root, "Docs");
    TreeViewControl->PopulateRemoteFolder(docs);
    TreeNode* sub = Child(docs, "sub");
    TreeViewControl->PopulateRemoteFolder(sub);
    tree->UserToggleCheck(Child(sub, "b.bin"));  // Docs and sub are now partly checked
    tree->UserToggleCheck(Child(root, "top file.txt"));
    EXPECT_EQ(docs->CheckState(), forms::tvPartial);

    QStringList set;
    double size = 0;
    QString instruction;
    bool backEnabled = true, buttonEnabled = false;
    // Runs once the destination window is up: it reads the window's state and then cancels, so the
    // click handler can return.
    Soon([&] {
        set = colRestoreItemSet.items();
        size = dRestoreSetSize;
        instruction = frmreswizscr3->Label3->Caption();
        backEnabled = frmreswizscr3->wiz_res3_back->Enabled();
        buttonEnabled = Ruzud->Trf_ImgRestore->Enabled();
        frmreswizscr3->wiz_res3_cancel_Click();
    });
    // Only checked leaves go into the set; the partly checked folders Docs and sub do not, and
    // files carry the F_ prefix.
    Ruzud->Trf_ImgRestoreClick();
    EXPECT_EQ(
        set, QStringList({"F_/users/ann/Files/Docs/sub/b.bin", "F_/users/ann/Files/top file.txt"}));
    // b.bin's 3000 bytes plus the one byte of top file.txt.
    EXPECT_EQ(size, 3001);
    EXPECT_EQ(
        instruction,
        "Select a folder/drive under 'My Computer' to restore the selected files/folders to it");
    EXPECT_FALSE(backEnabled);
    // The Restore button is enabled again while the destination window is open.
    EXPECT_TRUE(buttonEnabled);
    EXPECT_FALSE(frmreswizscr3.IsLoaded());

    // While a search runs the command only enables its button.
    bSearchRunning = true;
    Ruzud->Trf_ImgRestore->setEnabled(false);
    colRestoreItemSet.Add("F_/x");
    // During a search the set is left as it is and no window opens.
    Ruzud->Trf_ImgRestoreClick();
    EXPECT_TRUE(Ruzud->Trf_ImgRestore->Enabled());
    EXPECT_EQ(colRestoreItemSet.items(), QStringList({"F_/x"}));
    EXPECT_FALSE(frmreswizscr3.IsLoaded());
    // Clears the global so later tests start without a search running.
    bSearchRunning = false;
}

// Delete with nothing checked shows a warning and opens no confirmation window.
TEST_F(Commands, DeleteListsTheCheckedItemsForConfirmation) {
    MesgBoxForm::QueueAnswer(0);
    Ruzud->DeleteButtonClick();
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList({"Select the file(s)/folder(s) to delete."}));
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());

    tree->UserToggleCheck(Child(root, "Docs"));
    tree->UserToggleCheck(Child(root, "top file.txt"));
    QString list;
    bool syncHidden = false, captionHidden = false;
    QString caption;
    QStringList set;
    // Reads the confirmation window while it is open, then presses Cancel so the click returns.
    Soon([&] {
        list = Deleteremotefrm->LstSyncData->Text();
        syncHidden = !Deleteremotefrm->cmdDeleteSync->Visible();
        captionHidden = !Deleteremotefrm->lblSyncCaption->Visible();
        caption = Deleteremotefrm->lblSyncCaption->Caption();
        set = colRestoreItemSet.items();
        QTest::mouseClick(Deleteremotefrm->Cancel->widget(), Qt::LeftButton);
    });
    bDeleteFromSearch = true;  // the toolbar's delete always works on the tree
    QTest::mouseClick(Ruzud->Pic_Rem_Delete->widget(), Qt::LeftButton);
    // The set carries the URL-encoded paths (the account's name escaped marks that form); the
    // list shows them for reading.
    EXPECT_EQ(set, QStringList({"D_/users/%61%6E%6E/Files/Docs/",
                                "F_/users/%61%6E%6E/Files/top%20file.txt"}));
    // The list shows each path below the root, one per line, ended by CR LF.
    EXPECT_EQ(list, "Docs/\r\ntop file.txt\r\n");
    EXPECT_TRUE(syncHidden);
    EXPECT_TRUE(captionHidden);
    EXPECT_EQ(caption, "Delete file(s)/folder(s) list.");
    // Cancelling marks the delete as cancelled.
    EXPECT_TRUE(bDeleteCancel);
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
    // The toolbar's delete clears the search flag that was set before the click.
    EXPECT_FALSE(bDeleteFromSearch);
}

// When the delete comes from search, the set already filled is used unchanged.
TEST_F(Commands, DeleteFromTheSearchWindowKeepsItsSet) {
    bDeleteFromSearch = true;
    colRestoreItemSet.Add("F_/users/ann/Files/a%20b.txt");
    QString list;
    Soon([&] {
        list = Deleteremotefrm->LstSyncData->Text();
        Deleteremotefrm->cancel_Click();
    });
    Ruzud->DeleteRemotecontents();
    // The list shows the path's last part as stored, still encoded.
    EXPECT_EQ(list, "a%20b.txt\r\n");
    EXPECT_EQ(colRestoreItemSet.items(), QStringList({"F_/users/ann/Files/a%20b.txt"}));
}

// Docs is expanded and checked so the refresh can be seen to drop both.
TEST_F(Commands, RefreshListsTheRootAgain) {
    TreeNode* docs = Child(root, "Docs");
    TreeViewControl->PopulateRemoteFolder(docs);
    tree->UserToggleCheck(docs);
    // Nothing happens while a restore runs.
    bRestoreRunning = true;
    QTest::mouseClick(Ruzud->Pict_Refresh->widget(), Qt::LeftButton);
    // The same root node remains, so nothing was rebuilt.
    EXPECT_EQ(tree->NodeItem(1), root);
    bRestoreRunning = false;

    dNodeKeyCounter = 55;
    QTest::mouseClick(Ruzud->Pict_Refresh->widget(), Qt::LeftButton);
    // The refresh sets the node key counter back to zero.
    EXPECT_EQ(dNodeKeyCounter, 0);
    ASSERT_EQ(tree->RootCount(), 1);
    TreeNode* fresh = Child(tree->NodeItem(1), "Docs");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->CheckState(), forms::tvUnchecked);
    // The new Docs node is unchecked and has not been listed yet.
    EXPECT_EQ(fresh->ChildCount(), 0);
    EXPECT_EQ(Ruzud->MousePointer(), 0);
    EXPECT_TRUE(bConnected);
}
