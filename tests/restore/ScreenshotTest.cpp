// Pictures of the destination window and of the progress window in the middle of a restore,
// for a person to look at. Runs only when ORVANE_SHOTS_DIR names a folder (e.g. under
// xvfb-run with QT_QPA_PLATFORM=xcb); writes PNG files there.
#include <QDir>
#include <QImage>

#include "RestoreTestSupport.h"
#include "core/MesgBox.h"
#include "platform/forms/CheckBox.h"
#include "restore/frmProgressDisplay.h"
#include "restore/frmreswizscr3.h"

using namespace restoretest;
using namespace testing_support;

namespace {
// Returns an empty string when ORVANE_SHOTS_DIR is unset, and both tests skip in that case.
QString shotsDir() {
    return qEnvironmentVariable("ORVANE_SHOTS_DIR");
}

// Saves the grabbed image as a PNG in the shots folder, then checks the pixel in the middle of row
// 10: its blue must exceed its red by more than 60.
void save(QWidget* w, const QString& file) {
    const QImage img = GrabShaped(w);
    EXPECT_TRUE(img.save(QDir(shotsDir()).filePath(file))) << file.toStdString();
    const QColor band = img.pixelColor(img.width() / 2, 10);
    EXPECT_GT(band.blue(), band.red() + 60) << file.toStdString();  // the title band is blue
}
}  // namespace

TEST(Screenshot, DestinationAndProgressWindows) {
    if (shotsDir().isEmpty()) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
    QDir().mkpath(shotsDir());
    strProductTitle = QStringLiteral("Orvane for Quillmere - Zazavez Azivizo");
    // The 48 MiB file (48 << 20 = 50,331,648 bytes) makes the restore run long enough for the
    // progress window to pass the 8 MiB threshold below.
    Store store({{"Documents/Quarterly report 2023 - final version for the board.xlsx",
                  Pattern(48 << 20, 1)},
                 {"Documents/notes.txt", "notes"}});
    // Adds two mount lines beside the root file system in the home's mount table.
    Home home({"3 1 8:17 / /media/stick rw - vfat /dev/sdb1 rw",
               "4 1 0:40 / /mnt/nas rw - nfs4 nas:/vol rw"});
    for (const char* f : {"Restore here", "Photos 2023", "Projects", "Tax papers"})
        QDir().mkpath(home.desktop() + "/" + f);
    QDir().mkpath(home.root + "/Documents/Letters");
    SignIn();
    Ruzud->Show();
    forms::TreeNode* root = Ruzud->ColumnRemoteTreeView->NodeItem(1);
    // Checks Documents in the remote tree, so the restore has both files to copy.
    Ruzud->ColumnRemoteTreeView->UserToggleCheck(Child(root, "Documents"));

    bool progressShot = false;
    QTimer watch;
    watch.setInterval(0);
    // The watch fires on every pass of the event loop, but takes a single picture. It waits until
    // the progress frame shows, the default frame is hidden, and at least 8 MiB (8 << 20) is
    // buffered.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (progressShot || !frmProgressDisplay.IsLoaded()) return;
        frmProgressDisplayForm* p = frmProgressDisplay.instance();
        if (!p->FraRsyncProgress->Visible() || p->Fradefault->Visible()) return;
        if (TransferProgress.dTotalBuffer < (8 << 20)) return;
        progressShot = true;
        save(p->window(), "progress_window.png");
    });
    // Runs inside the wait that the restore click below starts. The 300 ms delay comes before the
    // destination window is used.
    Soon([&] {
        QTimer::singleShot(300, [&] {
            frmreswizscr3Form* w = frmreswizscr3.instance();
            forms::TreeNode* desktop = Child(w->LocalTreeView->NodeItem(1), "Desktop");
            ClickNode(w->LocalTreeView, Child(desktop, "Restore here"));
            QTest::qWait(100);
            save(w->window(), "destination_window.png");
            // With the tree's popup open on a folder.
            forms::TreeNode* photos = Child(desktop, "Photos 2023");
            const QModelIndex i = IndexOf(w->LocalTreeView, photos);
            QTest::mousePress(w->LocalTreeView->view()->viewport(), Qt::RightButton, {},
                              w->LocalTreeView->view()->visualRect(i).center());
            QTest::qWait(100);
            save(w->window(), "destination_window_popup.png");
            ClickNode(w->LocalTreeView, Child(desktop, "Restore here"));
            // Queues an answer for the next message box, so it does not block the Next click.
            MesgBoxForm::QueueAnswer(7);
            // The watch runs only around the Next click, so the progress picture is taken while
            // that click is handled.
            watch.start();
            QTest::mouseClick(w->wiz_res3_next->widget(), Qt::LeftButton);
            watch.stop();
        });
    });
    // After this returns, the test checks that a progress picture was taken and that notes.txt
    // reached the chosen folder.
    QTest::mouseClick(Ruzud->Trf_ImgRestore->widget(), Qt::LeftButton);
    EXPECT_TRUE(progressShot);
    EXPECT_TRUE(QFile::exists(home.desktop() + "/Restore here/Documents/notes.txt"));
}

TEST(Screenshot, ProgressWindowOfABackupWithItsBandwidthControls) {
    if (shotsDir().isEmpty()) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
    QDir().mkpath(shotsDir());
    // bBackupRunning stays true after this test.
    bBackupRunning = true;  // the only job that shows them
    frmProgressDisplayForm* p = frmProgressDisplay.operator->();
    p->Show();
    p->chkbandwidth->setValue(forms::vbChecked);
    QTest::qWait(200);
    save(p->window(), "progress_window_bandwidth.png");
}
