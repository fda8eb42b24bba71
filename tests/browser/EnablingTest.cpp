// The main window's states: the signed-in and signed-out looks of the remote pane, the busy
// bracket, the directory-info pair, commands refused while a restore runs, and a modal window
// opened from a menu in the middle of a restore.
#include "../restore/RestoreTestSupport.h"
#include "browser/PreStatus.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/Runtime.h"
#include "platform/TextFile.h"
#include "restore/frmProgressDisplay.h"

using namespace restoretest;
using forms::Menu;
using forms::PictureBox;
using forms::TreeNode;

namespace {
// Each test starts signed in, with the main form in r and a sleep handler that returns at once, so
// that pauses in the code under test cost no time; TearDown puts the default handler back. The
// store member is built with the fixture, before SetUp runs.
class Enabling : public ::testing::Test {
  protected:
    void SetUp() override {
        SignIn();
        r = Ruzud.instance();
        platform::SetSleepHandler([](int) {});
    }
    void TearDown() override { platform::SetSleepHandler(nullptr); }
    // Tests tell which image a control shows by comparing its Picture().Handle() with this handle
    // from ImageList1QM, or from ImageList4QM when list4 is set.
    long long pic(const char* key, bool list4 = false) {
        return (list4 ? r->ImageList4QM : r->ImageList1QM)->ListImages(key).Picture.Handle();
    }
    static void click(PictureBox* b) {
        QTest::mousePress(b->widget(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(b->widget(), Qt::LeftButton, {}, QPoint(3, 3));
    }
    // UserToggleCheck flips the state, so it is called only when the file is not already checked;
    // repeated calls leave the file checked.
    void checkTopFile() {
        TreeNode* f = Child(r->ColumnRemoteTreeView->NodeItem(1), "top file.txt");
        if (f->CheckState() != forms::tvChecked) r->ColumnRemoteTreeView->UserToggleCheck(f);
    }
    // Gives false instead of failing when the tree has no root or the file is gone, which happens
    // after a sign-out or a rebuild that dropped the check.
    bool topFileChecked() {
        TreeNode* root = r->ColumnRemoteTreeView->NodeItem(1);
        TreeNode* f = root ? Child(root, "top file.txt") : nullptr;
        return f && f->CheckState() == forms::tvChecked;
    }
    // Two files, one in a folder and one at the top, so that the tree has a folder to select and a
    // file to check.
    Store store{{{"Docs/a.txt", "aaaa"}, {"top file.txt", "t"}}};
    RuzudForm* r = nullptr;
};

// One control or menu item of the looks, by name: its enabled state and, for picture buttons,
// the picture it shows.
struct Look {
    const char* name;
    std::function<bool(RuzudForm*)> enabled;
    // Example: mnuConnect has in -1 and out 1, so signing out must enable it and signing in must
    // leave it as it was.
    int in, out;  // 1 enabled, 0 disabled, -1 left as it was
};
std::vector<Look> looks() {
    // mp and mn turn a pointer to a PictureBox or Menu member into a reader of that control's
    // Enabled(). The tree is not one of those types, so it gets its own lambda.
    auto mp = [](forms::PictureBox* RuzudForm::*m) {
        return [m](RuzudForm* f) { return (f->*m)->Enabled(); };
    };
    auto mn = [](Menu* RuzudForm::*m) { return [m](RuzudForm* f) { return (f->*m)->Enabled(); }; };
    return {
        {"lblrecalculate", mp(&RuzudForm::lblrecalculate), 1, 0},
        {"ColumnRemoteTreeView", [](RuzudForm* f) { return f->ColumnRemoteTreeView->Enabled(); }, 1,
         0},
        {"Pict_Refresh", mp(&RuzudForm::Pict_Refresh), 1, 0},
        {"Pic_Snap", mp(&RuzudForm::Pic_Snap), 1, 0},
        {"Trf_ImgRestore", mp(&RuzudForm::Trf_ImgRestore), 1, 0},
        {"mnuPref", mn(&RuzudForm::mnuPref), 1, 0},
        {"mnuTimeStamp", mn(&RuzudForm::mnuTimeStamp), 1, 0},
        {"mnuKestrix", mn(&RuzudForm::mnuKestrix), 1, 0},
        {"mnuRestoreOption", mn(&RuzudForm::mnuRestoreOption), 1, 0},
        {"mnuwizards", mn(&RuzudForm::mnuwizards), 1, 0},
        {"mnuBackupRestore", mn(&RuzudForm::mnuBackupRestore), 1, 0},
        {"mnuTools", mn(&RuzudForm::mnuTools), 1, 0},
        {"mnuSendReport", mn(&RuzudForm::mnuSendReport), 1, 0},
        {"Pic_Rem_search", mp(&RuzudForm::Pic_Rem_search), 1, 0},
        {"mnuConnect", mn(&RuzudForm::mnuConnect), -1, 1},
        {"mnuDisconnect", mn(&RuzudForm::mnuDisconnect), -1, 0},
    };
}
}  // namespace

TEST_F(Enabling, SignedOutAndSignedInLooks) {
    // Every item in the opposite state first, so that each change shows.
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        std::map<std::string, bool> before;
        // The states are noted before the change, for the rows whose wanted state is -1.
        for (const Look& l : looks()) before[l.name] = l.enabled(r);
        // The signed-out pass runs first, so in the signed-in pass each row that must become
        // enabled starts disabled.
        if (signedIn)
            Transfer->Trf_EnableRemoteComponent();
        else
            Transfer->Trf_DisableRemoteComponent();
        for (const Look& l : looks()) {
            const int want = signedIn ? l.in : l.out;
            // A want of -1 compares with the noted state, 1 with enabled and 0 with disabled.
            EXPECT_EQ(l.enabled(r), want < 0 ? before[l.name] : want == 1) << l.name;
        }
        EXPECT_EQ(r->Pict_Refresh->Picture().Handle(),
                  pic(signedIn ? "refresh_reg" : "refresh_disable"));
        EXPECT_EQ(r->Pic_Snap->Picture().Handle(), pic(signedIn ? "snap_reg" : "snap_disable"));
        if (signedIn) {
            EXPECT_EQ(r->lblrecalculate->Picture().Handle(), pic("kx_recalculate", true));
            EXPECT_EQ(r->Pic_Rem_search->Picture().Handle(), pic("Sea_Reg", true));
            EXPECT_EQ(r->Pic_Rem_Delete->Picture().Handle(), pic("Del_Reg", true));
            EXPECT_TRUE(r->Pic_Rem_Delete->Visible());
        } else {
            // The whole tree went with its root.
            EXPECT_EQ(r->ColumnRemoteTreeView->NodeCount(), 0);
        }
    }
    // Snapshots shown: the sunken button in both looks.
    Transfer->Trf_WriteUserProfile("FILEVER", "1");
    // With FILEVER at "1", the snapshots button shows the sunken image in both looks instead of
    // snap_reg or snap_disable.
    Transfer->Trf_DisableRemoteComponent();
    EXPECT_EQ(r->Pic_Snap->Picture().Handle(), pic("snap_sunken"));
    Transfer->Trf_EnableRemoteComponent();
    EXPECT_EQ(r->Pic_Snap->Picture().Handle(), pic("snap_sunken"));
}

TEST_F(Enabling, SigningOutCanKeepTheTree) {
    const int nodes = r->ColumnRemoteTreeView->NodeCount();
    // More than the root is needed, or keeping the tree could not be told apart from a rebuilt
    // root.
    ASSERT_GT(nodes, 1);
    Transfer->Trf_DisableRemoteComponent(true);
    EXPECT_EQ(r->ColumnRemoteTreeView->NodeCount(), nodes);
    EXPECT_FALSE(r->ColumnRemoteTreeView->Enabled());
}

TEST_F(Enabling, TheBusyBracketDoesNotCount) {
    // Two disables followed by one enable: the form comes back with the first enable, so nested
    // brackets are not counted.
    Transfer->Trf_DisableComponent();
    Transfer->Trf_DisableComponent();
    EXPECT_FALSE(r->Enabled());
    EXPECT_EQ(r->MousePointer(), forms::vbHourglass);
    Transfer->Trf_EnableComponent();
    EXPECT_TRUE(r->Enabled());
    EXPECT_EQ(r->MousePointer(), forms::vbDefault);
    EXPECT_TRUE(r->ColumnRemoteTreeView->Enabled());  // still signed in
}

TEST_F(Enabling, AfterAFailedRootListingRefreshStaysToTryAgain) {
    Transfer->Trf_EnableRemoteComponent();
    r->mnuDisconnect->setEnabled(true);
    r->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r->window()));
    // The root cannot be listed while its folder is gone.
    const QString files = store.folder + "/users/ann/Files";
    // Renaming the account's Files folder makes the root listing fail, while the folder can be
    // restored by renaming it back.
    ASSERT_TRUE(QDir().rename(files, files + ".away"));
    click(r->Pict_Refresh);
    EXPECT_FALSE(bConnected);
    // The next end of a busy bracket gives the signed-out look, with Refresh still usable.
    Transfer->Trf_DisableComponent();
    Transfer->Trf_EnableComponent();
    EXPECT_EQ(r->ColumnRemoteTreeView->NodeCount(), 0);
    EXPECT_FALSE(r->ColumnRemoteTreeView->Enabled());
    EXPECT_FALSE(r->mnuDisconnect->Enabled());
    EXPECT_TRUE(r->Pict_Refresh->Enabled());
    EXPECT_EQ(r->Pict_Refresh->Picture().Handle(), pic("refresh_reg"));

    // Once the folder is back, Refresh brings back the tree and the signed-in look.
    ASSERT_TRUE(QDir().rename(files + ".away", files));
    // The same Refresh button signs back in and lists the root again, with Docs below it.
    click(r->Pict_Refresh);
    EXPECT_TRUE(bConnected);
    ASSERT_EQ(r->ColumnRemoteTreeView->RootCount(), 1);
    EXPECT_NE(Child(r->ColumnRemoteTreeView->NodeItem(1), "Docs"), nullptr);
    EXPECT_TRUE(r->ColumnRemoteTreeView->Enabled());
    EXPECT_TRUE(r->mnuDisconnect->Enabled());
    EXPECT_TRUE(r->Pic_Snap->Enabled());

    // After a sign-out the session is gone: Refresh goes with the rest.
    clsController->Cont_DisConnect();
    // Sets the flag by hand next to Cont_DisConnect; the next Trf_EnableComponent then disables
    // Refresh as well.
    bDisconnected = true;
    Transfer->Trf_EnableComponent();
    EXPECT_FALSE(r->Pict_Refresh->Enabled());
}

TEST_F(Enabling, TheDirectoryInfoPair) {
    Transfer->Trf_EnableRemoteComponent();
    // Showing the info swaps which menu pair is enabled and hides Trf_ImgRestore; a later sign-out
    // reverses all of it.
    Transfer->Trf_ShowRemoteDirInfo();
    EXPECT_TRUE(bRemoteDirInfoShown);
    EXPECT_FALSE(r->popmnuViewremdirinfo->Enabled());
    EXPECT_FALSE(r->mnuViewremdirinfo->Enabled());
    EXPECT_TRUE(r->popmnuvhideremdirinfo->Enabled());
    EXPECT_TRUE(r->mnuhideremdirinfo->Enabled());
    EXPECT_FALSE(r->Trf_ImgRestore->Visible());
    // Signing out leaves the mode.
    Transfer->Trf_DisableRemoteComponent(true);
    EXPECT_FALSE(bRemoteDirInfoShown);
    EXPECT_TRUE(r->popmnuViewremdirinfo->Enabled());
    EXPECT_TRUE(r->mnuViewremdirinfo->Enabled());
    EXPECT_FALSE(r->popmnuvhideremdirinfo->Enabled());
    EXPECT_FALSE(r->mnuhideremdirinfo->Enabled());
    EXPECT_TRUE(r->Trf_ImgRestore->Visible());
    // Each of the two calls must leave both an Enter and an Exit line in the trace.
    const QStringList trace = testing_support::TraceLines();
    for (const char* line : {"Enter Trf_ShowRemoteDirInfo", "Exit Trf_ShowRemoteDirInfo",
                             "Enter Trf_HideRemoteDirInfo", "Exit Trf_HideRemoteDirInfo"})
        EXPECT_TRUE(trace.contains(line)) << line;
}

TEST_F(Enabling, WhileARestoreRunsTheCommandsWait) {
    Transfer->Trf_EnableRemoteComponent();
    r->mnuDisconnect->setEnabled(true);
    r->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r->window()));
    TreeNode* docs = Child(r->ColumnRemoteTreeView->NodeItem(1), "Docs");
    r->ColumnRemoteTreeView->setSelectedItem(docs);
    // Each case is one way to start a command, so that every entry point, hidden ones included, is
    // checked under the same flag.
    struct Case {
        const char* command;
        std::function<void()> run;
    } cases[] = {
        {"Refresh button", [&] { click(r->Pict_Refresh); }},
        {"Snapshots button", [&] { click(r->Pic_Snap); }},
        {"Recalculate button",
         [&] {
             QTest::mousePress(r->lblrecalculate->widget(), Qt::LeftButton, {}, QPoint(3, 3));
             QTest::mouseRelease(r->lblrecalculate->widget(), Qt::LeftButton, {}, QPoint(3, 3));
         }},
        {"Get folder size", [&] { r->mnuGetSize_Click(); }},
        {"Refresh..", [&] { r->popmnurefremote_Click(); }},
        {"Disconnect", [&] { r->mnuDisconnect_Click(); }},
        {"Delete", [&] { r->mnuDeletekx_Click(); }},
        {"hidden Refresh..", [&] { r->mnurefremote_Click(); }},
        {"Restore wizard", [&] { r->mnurestore_Click(); }},
    };
    // The flag is set directly, with no restore actually running, and cleared after the loop.
    bRestoreRunning = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The file is checked again before every case, so that a case which rebuilt the tree shows
        // up as an unchecked file.
        checkTopFile();
        c.run();
        EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
        EXPECT_TRUE(topFileChecked());  // the tree was not rebuilt
        EXPECT_TRUE(bConnected);
        EXPECT_FALSE(r->bRecalculating);
        // An empty FILEVER shows that the snapshots button did not switch the view.
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("FILEVER"), "");
        EXPECT_FALSE(PreStatus.IsLoaded() && PreStatus.instance()->Visible());
    }
    bRestoreRunning = false;
}

TEST_F(Enabling, AModalWindowFromAMenuDuringARestoreLeavesTheRestoreWhole) {
    Home home;
    const QString target = home.desktop() + "/into";
    QDir().mkpath(target);
    // A 6 MiB file, so that the restore reports progress more than once and the menus can be used
    // between reports.
    const QByteArray big = Pattern(6 << 20, 7);
    {
        // A second, larger file so that the restore calls back several times.
        const QString src = testing_support::NewTempFolder() + "/more";
        testing_support::WriteFile(src + "/big.bin", big);
        LocalStore s(store.folder);
        QString err;
        ImportReport report;
        ASSERT_TRUE(s.Load(&err));
        ASSERT_TRUE(s.ImportFolder(kAccount, src, {}, report, &err)) << err.toStdString();
    }
    r->Show();
    colRestoreItemSet.Add("F_/users/ann/Files/big.bin");
    colRestoreItemSet.Add("D_/users/ann/Files/Docs/");
    // The set's size is the big file plus the 4 bytes of Docs/a.txt.
    dRestoreSetSize = big.size() + 4;

    // In the middle of the restore the user picks Exit from the tray menu and answers No to the
    // question, then clears the transfer log through its menu item and answers Yes.
    QStringList questions;
    bool progressShownAgain = false;
    // Queues a click on the given button of the message box, made only once the box is shown
    // modal, and records its two texts as the question asked.
    auto answer = [&](int buttonIndex) {
        Soon([&, buttonIndex] {
            if (!MesgBox.IsLoaded() || !MesgBox.instance()->IsShownModal()) return;
            questions << MesgBox->lblText->Caption().trimmed() +
                             MesgBox->lblSmallText->Caption().trimmed();
            QTest::mouseClick(MesgBox->cmdButton[buttonIndex]->widget(), Qt::LeftButton);
        });
    };
    // Runs from inside the restore. Each answer is queued before the Click that opens its box, so
    // the answer is taken from within the box's own modal loop.
    Soon([&] {
        ASSERT_TRUE(bRestoreRunning);
        answer(1);  // No
        r->mnuTrayClose->Click();
        // Answering No to the Exit question must bring the progress window back.
        progressShownAgain = frmProgressDisplay.IsLoaded() && frmProgressDisplay->Visible();
        answer(0);  // Yes
        r->mnuCleartr->Click();
    });
    // Blocks until the restore ends; the queued steps above run during it.
    const short status = clsController->Cont_Restore(target, false, false, false);

    EXPECT_EQ(status, 1);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].startsWith("This operation will abruptly stop the file transfer"));
    EXPECT_EQ(questions[1], "Do you want to delete the log?");
    EXPECT_TRUE(progressShownAgain);
    // No request to end the program was made, because the Exit question was answered No.
    EXPECT_EQ(testing_support::EndRequests(), 0);
    // Every file arrived whole, and the log written after the clearing says so.
    EXPECT_EQ(testing_support::FileBytes(target + "/big.bin"), big);
    EXPECT_EQ(testing_support::FileBytes(target + "/Docs/a.txt"), QByteArray("aaaa"));
    // The log was cleared partway through, so this line shows it was written again after the
    // clearing.
    EXPECT_TRUE(platform::ReadAllText(TransferLogPath()).contains("Completed the Restore."));
    EXPECT_FALSE(bRestoreRunning);
}
