// A restore as a person does it: signed in, items checked in the remote tree, Restore pressed
// in the main window, a folder chosen in the destination window, Restore pressed there; and a
// restore stopped from the progress window.
#include <QFile>

#include "RestoreTestSupport.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/Runtime.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "restore/frmProgressDisplay.h"
#include "restore/frmreswizscr3.h"
#include "restore/wizard.h"
#include "signin/clsMonitor.h"

using namespace restoretest;
using namespace testing_support;

namespace {

// What the test saw while the windows were up.
struct Seen {
    QString instruction;
    bool backEnabled = true;
    QString progressTitle;
    QString progressFile;
    bool transferViewShown = false;
};
}  // namespace

TEST(RestoreEndToEnd, CheckedItemsAreRestoredIntoTheChosenFolder) {
    const QByteArray a = Pattern(70000, 1), b = Pattern(3 << 20, 2), top = "top level\n",
                     song = Pattern(1000, 3);
    Store store(
        {{"Docs/a.txt", a}, {"Docs/sub/b.bin", b}, {"top.txt", top}, {"Music/song.mp3", song}});
    Home home;
    const QString target = home.desktop() + "/Restore here";
    QDir().mkpath(target);
    QString opened;
    platform::SetShellOpener({RecordingOpener(&opened)});

    SignIn();
    Ruzud->Show();
    forms::UniTreeViewMC* remote = Ruzud->ColumnRemoteTreeView;
    forms::TreeNode* root = remote->NodeItem(1);
    ASSERT_NE(Child(root, "Docs"), nullptr);
    // Docs by a click in its check box, top.txt through the tree's own toggle.
    {
        const QModelIndex i = IndexOf(remote, Child(root, "Docs"));
        remote->view()->scrollTo(i);
        const QRect r = remote->view()->visualRect(i);
        QStyleOptionViewItem opt;
        opt.initFrom(remote->view());
        opt.rect = r;
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = remote->view()->style()->subElementRect(
            QStyle::SE_ItemViewItemCheckIndicator, &opt, remote->view());
        QTest::mouseClick(remote->view()->viewport(), Qt::LeftButton, {}, box.center());
    }
    ASSERT_EQ(Child(root, "Docs")->CheckState(), forms::tvChecked);
    remote->UserToggleCheck(Child(root, "top.txt"));

    Seen seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!frmProgressDisplay.IsLoaded() || !bRestoreRunning) return;
        seen.progressTitle = frmProgressDisplay->lblTitle->Caption();
        if (frmProgressDisplay->FraRsyncProgress->Visible() &&
            !frmProgressDisplay->Fradefault->Visible()) {
            seen.transferViewShown = true;
            seen.progressFile = frmProgressDisplay->txtRsyncFileName1->Caption();
        }
    });

    Soon([&] {
        frmreswizscr3Form* w = frmreswizscr3.instance();
        seen.instruction = w->Label3->Caption();
        seen.backEnabled = w->wiz_res3_back->Enabled();
        forms::UniTreeViewMC* local = w->LocalTreeView;
        forms::TreeNode* desktop = Child(local->NodeItem(1), "Desktop");
        ASSERT_NE(desktop, nullptr);
        desktop->Tree()->UserExpand(desktop, true);
        forms::TreeNode* folder = Child(desktop, "Restore here");
        ASSERT_NE(folder, nullptr);
        ClickNode(local, folder);
        ASSERT_EQ(local->SelectedItem(), folder);
        MesgBoxForm::QueueAnswer(6);  // yes, show the session log
        watch.start();
        QTest::mouseClick(w->wiz_res3_next->widget(), Qt::LeftButton);
        watch.stop();
    });
    QTest::mouseClick(Ruzud->Trf_ImgRestore->widget(), Qt::LeftButton);

    EXPECT_EQ(
        seen.instruction,
        "Select a folder/drive under 'My Computer' to restore the selected files/folders to it");
    EXPECT_FALSE(seen.backEnabled);
    EXPECT_EQ(seen.progressTitle, "Restore Progress");
    EXPECT_TRUE(seen.transferViewShown);
    EXPECT_FALSE(seen.progressFile.isEmpty());

    // The files, byte for byte, and nothing that was not checked.
    const std::map<QString, QByteArray> expected = {{"Docs/", {}},
                                                    {"Docs/a.txt", a},
                                                    {"Docs/sub/", {}},
                                                    {"Docs/sub/b.bin", b},
                                                    {"top.txt", top}};
    EXPECT_TRUE(Tree(target) == expected);

    EXPECT_TRUE(TransferLog().contains("Completed the Restore."));
    const QString session = Transfer->Trf_ReadProfile(DataFolder() + "/OrvaneDetails.ini", "Orvane",
                                                      "SessionFileRestore");
    EXPECT_TRUE(session.startsWith(DataFolder() + "/Session/Restore ")) << session.toStdString();
    EXPECT_TRUE(QFile::exists(session));
    EXPECT_EQ(QString::fromUtf8(FileBytes(opened)), session + "\n");
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList({"Do you want to view the logs for the restore operation now?\r\n\r\n"}));

    EXPECT_EQ(colRestoreItemSet.Count(), 0);
    EXPECT_EQ(dRestoreSetSize, 0);
    EXPECT_FALSE(bRestoreRunning);
    EXPECT_FALSE(frmreswizscr3.IsLoaded());
    EXPECT_FALSE(frmProgressDisplay.IsLoaded());
    EXPECT_TRUE(Ruzud->Trf_ImgRestore->Enabled());
    EXPECT_TRUE(Ruzud->Enabled());
    EXPECT_EQ(strRestoreDestPath, target + "/");
}

TEST(RestoreEndToEnd, StopEndsTheRestoreAndLeavesNoPartialFile) {
    const QByteArray big = Pattern(40 << 20, 7);
    Store store({{"big.bin", big}, {"small.txt", "small\n"}});
    Home home;
    const QString target = home.desktop() + "/Here";
    QDir().mkpath(target);
    SignIn();
    Ruzud->Show();
    forms::TreeNode* root = Ruzud->ColumnRemoteTreeView->NodeItem(1);
    Ruzud->ColumnRemoteTreeView->UserToggleCheck(Child(root, "big.bin"));
    Ruzud->ColumnRemoteTreeView->UserToggleCheck(Child(root, "small.txt"));

    // Every progress call redraws (and so lets the test act): the clock moves on by the least
    // time between two redraws whenever it is read.
    platform::SetTickSource([] {
        static qint64 now = 0;
        return now += clsMonitor::kRedrawGapMs;
    });
    // Stop is pressed once part of the big file has been copied.
    bool stopPressed = false, windowOpenAfterStop = false;
    qint64 partialBytes = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!frmProgressDisplay.IsLoaded()) return;
        if (stopPressed) {
            windowOpenAfterStop = windowOpenAfterStop || frmProgressDisplay->Visible();
            return;
        }
        if (TransferProgress.sFileName == "big.bin" && TransferProgress.dTotalBuffer > 0) {
            partialBytes = qint64(TransferProgress.dTotalBuffer);
            stopPressed = true;
            QTest::mouseClick(frmProgressDisplay->btnStopTransfer->widget(), Qt::LeftButton);
            EXPECT_TRUE(TransferProgress.bStopRequested);
        }
    });
    Soon([&] {
        frmreswizscr3Form* w = frmreswizscr3.instance();
        forms::TreeNode* desktop = Child(w->LocalTreeView->NodeItem(1), "Desktop");
        ClickNode(w->LocalTreeView, Child(desktop, "Here"));
        MesgBoxForm::QueueAnswer(0);  // the restore was not completed
        MesgBoxForm::QueueAnswer(7);  // no session log
        watch.start();
        QTest::keyClick(w->LocalTreeView->view(), Qt::Key_Return);
        watch.stop();
    });
    QTest::mouseClick(Ruzud->Trf_ImgRestore->widget(), Qt::LeftButton);

    ASSERT_TRUE(stopPressed);
    EXPECT_GT(partialBytes, 0);
    EXPECT_LT(partialBytes, big.size());
    // Stop only asks: the window stays until the engine has stopped.
    EXPECT_TRUE(windowOpenAfterStop);
    // Nothing of the big file is left (not even under a temporary name), and the file after it
    // was never started.
    EXPECT_TRUE(Tree(target).empty()) << Tree(target).size();
    platform::SetTickSource(nullptr);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList(
                  {"The restore was not completed.\r\nReason: The restore was stopped by the user.",
                   "Do you want to view the logs for the restore operation now?\r\n\r\n"}));
    const QString log = TransferLog();
    EXPECT_FALSE(log.contains("Completed the Restore."));
    EXPECT_TRUE(log.contains(
        "The restore was not completed. Reason: The restore was stopped by the user."));
    EXPECT_FALSE(bRestoreRunning);
    EXPECT_EQ(colRestoreItemSet.Count(), 0);
    EXPECT_FALSE(frmProgressDisplay.IsLoaded());
    EXPECT_FALSE(frmreswizscr3.IsLoaded());
    EXPECT_TRUE(Ruzud->Enabled());
}
