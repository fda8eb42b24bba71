/*
 * Tests of the progress window, driven through the shared TransferProgress record and the
 * frmProgressDisplay holder, whose arrow operator loads the window on first use. The helpers
 * transfer and prepare fill the record the way an engine callback does and then call
 * UpdateProgress. The record's bTransferView flag picks the transfer view or the preparation view.
 * bRestoreRunning chooses restore mode before each load. The tests cover what a load resets, how
 * the views hand over, the time-left and status texts, the paths that ask for a stop, and the
 * layout at 120 dots per inch.
 */
#include <gtest/gtest.h>

#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "restore/frmProgressDisplay.h"

// Every field is given a non-zero value before the window exists, so any field found empty or zero
// afterwards was cleared by the load itself.
TEST(ProgressDisplay, LoadingResetsTheProgressRecordButKeepsTheTotals) {
    TransferProgressRecord& p = TransferProgress;
    p.bStopRequested = true;
    p.bTransferView = true;
    p.bEngineStopped = true;
    p.sFileName = "a.txt";
    p.timeelapsed = "00:01";
    p.TimeRemaining = "00:02";
    p.sTrfRate = "3 KB/s";
    p.sBkStatus = 4;
    p.dFileSize = 5;
    p.iTotalProg = 6;
    p.engNumber = 7;
    p.dTotalSize = 8;
    p.dDoneSize = 9;
    p.dRateBytes = 10;
    p.lRateSeconds = 11;
    p.lStartTime = 12;
    p.dTotalBuffer = 13;
    p.dTotalFilesize = 14;

    // This member access is what loads the window. The label pointer is kept for the checks at the
    // end of the test.
    forms::UniLabel* measure = frmProgressDisplay->lblTempDummy;  // loads the window

    EXPECT_FALSE(p.bStopRequested);
    EXPECT_EQ(p.sFileName, "");
    EXPECT_EQ(p.timeelapsed, "");
    EXPECT_EQ(p.TimeRemaining, "");
    EXPECT_EQ(p.sTrfRate, "");
    // The integer fields are widened to double, so a single loop can compare all of the reset
    // numbers with 0.
    for (double v :
         {double(p.sBkStatus), p.dFileSize, double(p.iTotalProg), double(p.engNumber), p.dTotalSize,
          p.dDoneSize, p.dRateBytes, double(p.lRateSeconds), double(p.lStartTime)})
        EXPECT_EQ(v, 0);
    // Not part of the reset.
    EXPECT_EQ(p.dTotalBuffer, 13);
    EXPECT_EQ(p.dTotalFilesize, 14);
    EXPECT_TRUE(p.bTransferView);
    EXPECT_TRUE(p.bEngineStopped);

    // The measuring label: hidden, sized to its caption, a single blank between measurements.
    EXPECT_FALSE(measure->Visible());
    EXPECT_TRUE(measure->AutoSize());
    EXPECT_EQ(measure->Caption(), " ");
    EXPECT_DOUBLE_EQ(measure->FontSize(), frmProgressDisplay->txtRsyncFileName1->FontSize());
    // Rounded with the progress window's margins: 480 + 0.5 and 220 + 0.75 pixels.
    QRect r = frmProgressDisplay->WindowRegion().boundingRect();
    // QRect's right and bottom edges are inclusive, so adding one to each gives the region's width
    // and height.
    EXPECT_EQ(QSize(r.right() + 1, r.bottom() + 1), QSize(480, 221));
}

// ---- The views, the texts and Stop ----

#include <QTest>

#include "../support/TestSupport.h"
#include "core/WindowKit.h"
#include "platform/forms/Screen.h"

namespace {
// A transfer-view refresh as the engine callback makes it.
void transfer(const QString& file, double size, double done, double total, short percent,
              const QString& rate = "8 KB/sec", const QString& left = "0:00:05", short eng = 1) {
    // dTotalBuffer holds the bytes done and dTotalFilesize the job total. Later in this file, 1536
    // and 2048 show as "1.50 KB out of 2.00 KB".
    TransferProgressRecord& p = TransferProgress;
    p.sFileName = file;
    p.dFileSize = size;
    p.dTotalBuffer = done;
    p.dTotalFilesize = total;
    p.iTotalProg = percent;
    p.sTrfRate = rate;
    p.timeelapsed = "00:00:03";
    p.TimeRemaining = left;
    p.engNumber = eng;
    p.bTransferView = true;
    frmProgressDisplay->UpdateProgress();
}
// A false bTransferView sends the refresh down the preparation path, which shows sFileName as the
// general status text.
void prepare(const QString& status) {
    TransferProgress.sFileName = status;
    TransferProgress.bTransferView = false;
    frmProgressDisplay->UpdateProgress();
}
}  // namespace

TEST(ProgressDisplay, LoadedForARestore) {
    bRestoreRunning = true;
    frmProgressDisplayForm* f = frmProgressDisplay.operator->();
    EXPECT_EQ(f->lblTitle->Caption(), "Restore Progress");
    EXPECT_EQ(f->strProgressTitle, "Restore Progress");
    EXPECT_EQ(f->lblTitle->ForeColor(), 0xFFFFFFu);
    EXPECT_TRUE(f->PicMin->Visible());
    EXPECT_TRUE(f->PicClose->Visible());
    EXPECT_EQ(f->PicClose->Picture().Handle(),
              Ruzud->ImageList1QM->ListImages("kx_close").Picture.Handle());
    EXPECT_EQ(f->lbl_btnStopTransfer->Caption(), "&Close");
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             f->chkbandwidth, f->btnAutoPause, f->lablBandWidth, f->Label2, f->LabelPauseMsg})
        EXPECT_FALSE(c->Visible()) << c->Name().toStdString();
    EXPECT_TRUE(f->Fradefault->Visible());
    EXPECT_EQ(f->lblRsyncTransferStatus->Caption(), "");
    // The title survives an unload; a load with no job keeps it.
    frmProgressDisplay.Unload();
    // The next access reloads the window with neither job flag set. The title it shows is the one
    // the restore load left behind.
    bRestoreRunning = false;
    EXPECT_EQ(frmProgressDisplay->lblTitle->Caption(), "Restore Progress");
}

TEST(ProgressDisplay, PreparationThenTransferView) {
    bRestoreRunning = true;
    frmProgressDisplayForm* f = frmProgressDisplay.operator->();
    // Preparation: the status text and the moving bar, which moves every 80th refresh.
    TransferProgress.bEngineStopped = true;
    prepare("Preparing the restore: 3 files found");
    EXPECT_EQ(f->lblGenStatus->Caption(), "Preparing the restore: 3 files found");
    EXPECT_EQ(f->DummyProgBar->Value(), 0);
    EXPECT_EQ(f->iDummyValue, 1);
    EXPECT_EQ(f->iDummyTick, 1);
    EXPECT_FALSE(TransferProgress.bEngineStopped);
    // When the tick reaches 80, the bar takes iDummyValue, here 37. Values above 100, as set next,
    // restart the tick at 1 and put the bar back at 0.
    f->iDummyTick = 80;
    f->iDummyValue = 37;
    prepare("x");
    EXPECT_EQ(f->DummyProgBar->Value(), 37);
    f->iDummyTick = 101;
    f->iDummyValue = 101;
    prepare("y");
    EXPECT_EQ(f->iDummyTick, 1);
    EXPECT_EQ(f->DummyProgBar->Value(), 0);

    // First transfer refresh: the transfer view is shown at its end, the preparation view is
    // still there; the caption's percent is the bar's value before the refresh.
    transfer("Docs/a.txt", 2048, 1536, 2048, 42);
    EXPECT_TRUE(f->FraRsyncProgress->Visible());
    EXPECT_TRUE(f->Fradefault->Visible());
    EXPECT_EQ(f->Caption(), "Restore Progress(0% completed)");
    EXPECT_EQ(f->lblTitle->Caption(), "Restore Progress");
    EXPECT_EQ(f->PrgbarRsyncTotal->Value(), 42);
    EXPECT_EQ(f->txtRsyncFileName1->Caption(), "Docs/a.txt");
    EXPECT_EQ(f->txtRsyncfilesize1->Caption(), "2.00 KB");
    EXPECT_EQ(f->txtRsyncTimeElapsed->Caption(), "00:00:03");
    EXPECT_EQ(f->txtRsyncTimeLeft->Caption(), "0:00:05");
    EXPECT_EQ(f->lblRsyncTransferStatus->Caption(), "Status : 1.50 KB out of 2.00 KB (8 KB/sec)");
    // The refresh clears the flag as its last step. The time-left test below depends on this.
    EXPECT_FALSE(TransferProgress.bTransferView);
    // The next one hides the preparation view.
    transfer("Docs/b.txt", 10, 2048, 2048, 100);
    EXPECT_FALSE(f->Fradefault->Visible());
    EXPECT_EQ(f->Caption(), "Restore Progress(42% completed)");
    // A preparation refresh now changes nothing and leaves the engine's stop report.
    TransferProgress.bEngineStopped = true;
    f->btnStopTransfer->setEnabled(false);
    prepare("later status");
    EXPECT_NE(f->lblGenStatus->Caption(), "later status");
    EXPECT_TRUE(TransferProgress.bEngineStopped);
    EXPECT_TRUE(f->btnStopTransfer->Enabled());  // a reported stop makes Stop usable again
}

TEST(ProgressDisplay, NoTotalNoFileNumberAndPrefixes) {
    bRestoreRunning = true;
    frmProgressDisplayForm* f = frmProgressDisplay.operator->();
    // This refresh gives the bar 30, so the refresh with no total can show that restore mode keeps
    // the bar's value.
    transfer("a.txt", 10, 10, 1000, 30);
    // No total: no percent, no time left; the bar stays with its old value in restore mode.
    transfer("b.txt", 10, 1536, 0, 99, "");
    EXPECT_EQ(f->Caption(), "Restore Progress");
    EXPECT_FALSE(f->LblEstTime->Visible());
    EXPECT_FALSE(f->txtRsyncTimeLeft->Visible());
    EXPECT_TRUE(f->PrgbarRsyncTotal->Visible());
    EXPECT_EQ(f->PrgbarRsyncTotal->Value(), 30);
    EXPECT_EQ(f->lblRsyncTransferStatus->Caption(), "Status : 1.50 KB Transferred");
    // Outside restore mode, a total of 0 hides the bar instead of keeping it.
    bRestoreRunning = false;
    transfer("b.txt", 10, 1024, 0, 99, "");
    EXPECT_FALSE(f->PrgbarRsyncTotal->Visible());
    // engNumber 0: name and size hidden, their texts still written.
    transfer("c.txt", 5, 5, 100, 5, "1 KB/sec", "0:00:01", 0);
    EXPECT_FALSE(f->txtRsyncFileName1->Visible());
    EXPECT_FALSE(f->txtRsyncfilesize1->Visible());
    EXPECT_EQ(f->txtRsyncFileName1->Caption(), "c.txt");
    EXPECT_EQ(f->txtRsyncfilesize1->Caption(), "5.00 B");
    transfer("d.txt", 5, 5, 100, 5);
    EXPECT_TRUE(f->txtRsyncFileName1->Visible());
    // Kinds 0 and 3 add no prefix. Kinds 1, 2 and 4 put a bracketed label before the name.
    struct Prefix {
        long kind;
        const char* shown;
    } prefixes[] = {{0, "d.txt"},
                    {1, "[Full Backup] d.txt"},
                    {2, "[Incremental Backup] d.txt"},
                    {3, "d.txt"},
                    {4, "[Sync File] d.txt"}};
    for (const Prefix& p : prefixes) {
        TransferProgress.sBkStatus = p.kind;
        transfer("d.txt", 5, 5, 100, 5);
        EXPECT_EQ(f->txtRsyncFileName1->Caption(), p.shown);
    }
    // A long path is broken into lines that fit the label.
    const QString longPath = "Documents/" + QString(120, 'x') + "/report.txt";
    TransferProgress.sBkStatus = 0;
    transfer(longPath, 5, 5, 100, 5);
    EXPECT_EQ(f->txtRsyncFileName1->Caption(),
              WrapPathToWidth(longPath, f->txtRsyncFileName1->Width()));
    EXPECT_TRUE(f->txtRsyncFileName1->Caption().contains("\r\n"));
}

TEST(ProgressDisplay, TimeLeftAndStatusTexts) {
    const double GiB = 1073741824.0;
    struct Left {
        QString tl;
        double total;
        QString shown;  // "(kept)" when the label keeps its text
    } lefts[] = {{"", 100, ""},
                 {"0:45:10", 100, "0:45:10"},
                 {"1:59:00", 100, "1:59:00"},
                 {"2:10:00", GiB - 1, ""},
                 {"2:10:00", GiB, "2:10:00"},
                 {"12:00:00", 11 * GiB, "12:00:00"},
                 {"12:00:00", 11 * GiB - 1, ""},
                 {"13:00:00", 100 * GiB, ""},
                 {" :10:00", 100, " :10:00"},
                 {"no colon", 100, "(kept)"},
                 {":10", 100, "(kept)"},
                 {"ab:10", 100, "(kept)"}};
    bRestoreRunning = true;
    frmProgressDisplayForm* f = frmProgressDisplay.operator->();
    for (const Left& c : lefts) {
        // "previous" is written before each refresh, so a caption the refresh left untouched can
        // be told apart from one it set to empty.
        f->txtRsyncTimeLeft->setCaption("previous");
        transfer("a.txt", 10, 5, c.total, 50, "", c.tl);
        EXPECT_EQ(f->txtRsyncTimeLeft->Caption(), c.shown == "(kept)" ? "previous" : c.shown)
            << c.tl.toStdString() << " " << c.total;
    }
    // Hours that are not a number end the refresh with a trace line.
    EXPECT_TRUE(
        testing_support::TraceLines().contains("Error in progress timer Type mismatch  13"));
    // This holds only because the failing row is the last one. A later successful refresh would
    // have cleared the flag.
    EXPECT_TRUE(TransferProgress.bTransferView);  // the refresh ended before its last step

    // The first call matches the table: 13 hours fails even for an enormous size. The zero inputs
    // are accepted.
    EXPECT_FALSE(IsTimeLeftPlausible(1e18, 13));
    EXPECT_TRUE(IsTimeLeftPlausible(0, 1));
    EXPECT_TRUE(IsTimeLeftPlausible(0, 0));

    struct Status {
        double done, total;
        QString rate, line;
    } statuses[] = {{0, 0, "", "Status : 0.00 B Transferred"},
                    {1536, 0, "3.5 KB/sec", "Status : 1.50 KB Transferred (3.5 KB/sec)"},
                    {1048576 * 3, 1073741824.0 * 2, "", "Status : 3.00 MB out of 2.00 GB"},
                    {512, 1024, "1 KB/sec", "Status : 512.00 B out of 1,024.00 B (1 KB/sec)"}};
    for (const Status& c : statuses) EXPECT_EQ(TransferStatusLine(c.done, c.total, c.rate), c.line);
}

// Every path that counts as a stop only sets bStopRequested. The window stays loaded, so the
// engine can report the stop before anything closes.
TEST(ProgressDisplay, EveryStopPathOnlyAsks) {
    bRestoreRunning = true;
    frmProgressDisplayForm* f = frmProgressDisplay.operator->();
    f->Show();
    struct Path {
        const char* what;
        std::function<void()> act;
        bool stops;
    } paths[] = {
        {"left click on Stop",
         [&] { QTest::mouseClick(f->btnStopTransfer->widget(), Qt::LeftButton); }, true},
        {"middle click on Stop",
         [&] { QTest::mouseClick(f->btnStopTransfer->widget(), Qt::MiddleButton); }, true},
        {"right click on Stop",
         [&] { QTest::mouseClick(f->btnStopTransfer->widget(), Qt::RightButton); }, false},
        {"click on its caption",
         [&] { QTest::mouseClick(f->lbl_btnStopTransfer->widget(), Qt::LeftButton); }, true},
        {"the close box", [&] { QTest::mouseClick(f->PicClose->widget(), Qt::LeftButton); }, true},
        {"the File Size caption", [&] { QTest::mouseClick(f->Label1->widget(), Qt::LeftButton); },
         true},
        {"Alt+C", [&] { QTest::keyClick(f->window(), Qt::Key_C, Qt::AltModifier); }, true},
        {"C alone", [&] { QTest::keyClick(f->window(), Qt::Key_C); }, false},
        {"closing the window from the window system", [&] { f->window()->close(); }, true},
    };
    for (const Path& p : paths) {
        // The flag is cleared before each path, so each result depends only on that path's own
        // action.
        TransferProgress.bStopRequested = false;
        p.act();
        EXPECT_EQ(TransferProgress.bStopRequested, p.stops) << p.what;
        EXPECT_TRUE(frmProgressDisplay.IsLoaded()) << p.what;
    }
}

TEST(ProgressDisplay, LayoutAbove96Dpi) {
    // At 96 dots per inch the design stands, the pause message in full.
    frmProgressDisplayForm* f = frmProgressDisplay.operator->();
    // Both values are in twips: 7200 twips is 480 pixels at 15 twips per pixel.
    EXPECT_EQ(f->Width(), 7200);
    EXPECT_EQ(f->PicClose->Left(), 6735);
    EXPECT_EQ(f->LabelPauseMsg->Caption(),
              "Auto-Pause is checked. This means backups may be very slow during user activity.");
    frmProgressDisplay.Unload();
    // At 120: the window divided by 1.25, the controls by 1.18, then the fixed adjustments.
    forms::Screen::SetTwipsPerPixel(12, 12);
    f = frmProgressDisplay.operator->();
    EXPECT_EQ(f->Width(), 5760);
    EXPECT_EQ(f->PicClose->Width(), 290);
    // The close box sits 75 twips inside the right edge. The minimise box sits 50 twips to the
    // left of the close box.
    EXPECT_EQ(f->PicClose->Left(), f->Width() - 290 - 75);
    EXPECT_EQ(f->PicMin->Left(), f->PicClose->Left() - 290 - 50);
    EXPECT_EQ(f->lblRsyncTransferStatus->Top(), f->Label1->Top() + f->Label1->Height());
    // At this scale, the pause message is cut short and ends in "...".
    EXPECT_EQ(f->LabelPauseMsg->Caption(),
              "Auto-Pause is checked. This means backups may be very slow ...");
    // 600 / 1.18 is about 508.5, which VbRound makes 508. The fixed adjustment of 50 then gives
    // 458.
    EXPECT_EQ(f->Fradefault->Top(), int(VbRound(600 / 1.18)) - 50);
    // The scale is restored so that later tests load the window at 96 dots per inch.
    forms::Screen::Reset();
}
