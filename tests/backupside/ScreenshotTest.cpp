// Pictures of the stand-in schedule and progress dialogs after the backup-side procedures filled
// them, for a person to look at. Runs only when ORVANE_SHOTS_DIR names a folder (e.g. under
// xvfb-run with QT_QPA_PLATFORM=xcb).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>

#include "FixtureForms.h"
#include "TestHelpers.h"
#include "backupside/clsProgressDisplay.h"
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/Scheduler.h"
#include "platform/Runtime.h"

// Fills the schedule dialog and saves three pictures: as shown, scrolled fully right, and with the
// mail controls switched off. It then saves a progress dialog after a timed update.
TEST(Screenshot, ScheduleAndProgressDialogs) {
    const QString shots = qEnvironmentVariable("ORVANE_SHOTS_DIR");
    // Without the folder variable the test is skipped, so ordinary runs make no pictures.
    if (shots.isEmpty()) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
    QDir().mkpath(shots);

    ScheduleFixtureForm f;
    f.Load();
    f.setCaption("Schedule");
    f.Move(0, 0, 4200, 4200);
    for (const char* a : {"ann@example.org", "zoë+backup@example.org",
                          "a.very.long.address.for.the.nightly.report@mail.example.org"})
        f.lstMailAdd->AddItem(a);
    f.cmbMailTo->setText("ann@example.org");
    f.txtHostname->setText("smtp.example.org");
    f.Show();
    // The long address needs the sideways scroll range from Sch_AddScroll, which is checked before
    // the first picture is taken.
    Scheduler->Sch_AddScroll(f.lstMailAdd);
    QApplication::processEvents();
    EXPECT_GT(f.lstMailAdd->list()->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(f.window()->grab().save(shots + "/schedule-enabled.png"));
    QScrollBar* bar = f.lstMailAdd->list()->horizontalScrollBar();
    // Scrolls to the far end for the second picture.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(f.window()->grab().save(shots + "/schedule-scrolled.png"));
    Scheduler->Sch_maildisable(&f);
    QApplication::processEvents();
    EXPECT_TRUE(f.window()->grab().save(shots + "/schedule-disabled.png"));

    ProgressFixtureForm p;
    p.Load();
    p.Move(0, 0, 6000, 3600);
    // Stacks each control down the form, 360 apart, so they do not overlap in the picture.
    int top = 120;
    for (forms::Control* c : p.Controls()) {
        c->Move(120, top, 5600, 315);
        top += 360;
    }
    p.tsetprgbar->setCaption("Backup");
    platform::SetNow(QDateTime(QDate(2024, 5, 6), QTime(12, 0, 0)));
    clsProgressDisplay->time_tmrstart();
    // The clock is moved 65 seconds past the timer start, so the elapsed time shown is always the
    // same.
    platform::SetNow(QDateTime(QDate(2024, 5, 6), QTime(12, 1, 5)));
    dRestoreSetSize = 3072;
    bRestoreRunning = true;
    clsProgressDisplay->UpdateDisplay(&p, "/users/ann/Files/docs/Bericht März.pdf", "/tmp");
    clsProgressDisplay->ShowProgressDisplay(&p, 400, 100, 1536, "10 KB/s", 3725);
    p.Show();
    QApplication::processEvents();
    EXPECT_TRUE(p.window()->grab().save(shots + "/backup-progress.png"));
}

// Builds a temporary tree with a non-ASCII folder, a hidden folder, a file and a folder link, and
// reads it into the local tree. It then fills the backup-set list with an existing file, the root,
// the automatic entry, a folder and a missing file.
TEST(Screenshot, BackupSetListAndLocalTree) {
    const QString shots = qEnvironmentVariable("ORVANE_SHOTS_DIR");
    if (shots.isEmpty()) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
    QDir().mkpath(shots);
    const QString dir = testing_support::NewTempFolder() + "/";
    for (const char* d : {"Photos", "Documents", "music", "Zeta €", ".config"})
        QDir().mkpath(dir + d);
    testing_support::WriteFile(dir + "Documents/Lebenslauf Müller.pdf", QByteArray(180000, 'p'));
    // A link to a folder, so the picture shows how links appear in the tree.
    QFile::link(dir + "Photos", dir + "Photos link");

    BackupSetFixtureForm f;
    f.Load();
    f.setCaption("Backup set");
    f.Move(0, 0, 10700, 4300);
    f.tvwCol->setVisible(false);
    f.tvwLocal->setImageList(Ruzud->ImageListColTree);
    f.tvwLocal->setCheckboxes(true);
    f.tvwLocal->Add("top", "Home", "mycomp");
    TreeViewControl->GetLocalTreeStructure(dir, "*.*", "top", &f, f.tvwLocal);
    f.tvwLocal->Item("top")->setExpanded(true);
    f.tvwLocal->Item(dir + "Documents")->setChecked(true);
    QList<QIcon> icons;
    // The image list counts from 1, and its pictures become the list view's icons.
    for (int i = 1; i <= Ruzud->ImageListColTree->Count(); ++i)
        icons << QIcon(Ruzud->ImageListColTree->ListImages(i).Picture.pixmap());
    f.Sch_LV_bkset->setImages(icons);
    for (const QString& p : {dir + "Documents/Lebenslauf Müller.pdf", QString("/"),
                             QString(" Automatic Selection"), dir + "Zeta €/", dir + "missing.txt"})
        Scheduler->AddToBkSetItemList(p, &f);
    Scheduler->OrderListViewData(f.Sch_LV_bkset, &f);
    f.Show();
    QApplication::processEvents();
    EXPECT_TRUE(f.window()->grab().save(shots + "/backup-set-list.png"));
    // The same rows ordered in place: each keeps its icon and columns.
    f.Sch_LV_bkset->Clear();
    for (const QString& p : {dir + "Documents/Lebenslauf Müller.pdf", QString("/"), dir + "Zeta €/",
                             dir + "missing.txt", dir + "Documents/"})
        Scheduler->AddToBkSetItemList(p, &f);
    Scheduler->FnOderListData(&f);
    QApplication::processEvents();
    EXPECT_TRUE(f.window()->grab().save(shots + "/backup-set-list-ordered.png"));
    f.Unload();
}
