// The session-log window as a user drives it: paging, sorting by the headers, viewing and
// deleting logs, select all, its keys, its button looks, its layout above 96 dpi, and the main
// window's ways into it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include "../support/TestSupport.h"
#include "SessionLogWindowSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/WindowKit.h"
#include "platform/Shell.h"
#include "platform/forms/Screen.h"
#include "reports/SessionLogs.h"
#include "reports/frmSessionLog.h"

using namespace testing_support;
using namespace sessionlogtest;
using forms::ListItem;

namespace {

const QString k175 = "Select the item(s) that you want to delete.";
const QString k176 = "Select an item to view its details.";
const QString k177 = "There is no item to view.";

QStringList opened(const QString& argsFile) {
    return QString::fromUtf8(FileBytes(argsFile)).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

TEST(SessionLogWindow, PagesOfFiftyWithNextAndBack) {
    // Per count of logs: the clicks (N next, B back) and, after loading and after each click,
    // the caption, whether Back and Next are usable and the first row's position.
    struct State {
        const char* caption;
        bool back, next;
        int first;
    };
    struct Case {
        int logs;
        const char* clicks;
        std::vector<State> states;
    } cases[] = {
        {50, "", {{"1 to 50 of 50", false, false, 1}}},
        {51,
         "NB",
         {{"1 to 50 of 51", false, true, 1},
          {"51 to 51 of 51", true, false, 51},
          {"1 to 50 of 51", false, true, 1}}},
        {100, "N", {{"1 to 50 of 100", false, true, 1}, {"51 to 100 of 100", true, false, 51}}},
        {134,
         "NNB",
         {{"1 to 50 of 134", false, true, 1},
          {"51 to 100 of 134", true, true, 51},
          {"101 to 134 of 134", true, false, 101},
          {"51 to 100 of 134", true, true, 51}}},
    };
    for (const Case& c : cases) {
        QDir(SessionFolder()).removeRecursively();
        const QStringList names = writeLogs(c.logs);
        Window x;
        for (size_t step = 0; step < c.states.size(); ++step) {
            if (step > 0) x.clickPicture(c.clicks[step - 1] == 'N' ? x.w->lblNext : x.w->lblBack);
            const State& s = c.states[step];
            SCOPED_TRACE(std::to_string(c.logs) + " logs, step " + std::to_string(step));
            EXPECT_EQ(x.w->lblDispItems->Caption(), s.caption);
            EXPECT_EQ(x.usable(x.w->lblBack), s.back);
            EXPECT_EQ(x.usable(x.w->lblNext), s.next);
            EXPECT_EQ(x.pagingPicture(x.w->lblBack, s.back ? "back_reg" : "back_dis"),
                      s.back ? "back_reg" : "back_dis");
            EXPECT_EQ(x.pagingPicture(x.w->lblNext, s.next ? "next_reg" : "next_dis"),
                      s.next ? "next_reg" : "next_dis");
            const int last = std::min(s.first + 49, c.logs);
            EXPECT_EQ(x.rows(), names.mid(s.first - 1, last - s.first + 1));
        }
        x.w->Unload();
    }
}

TEST(SessionLogWindow, TenThousandLogsPageToTheOldestAndBack) {
    const QStringList names = writeLogs(10000);
    Window x;
    EXPECT_EQ(x.w->lblDispItems->Caption(), "1 to 50 of 10000");
    int clicks = 0;
    while (x.usable(x.w->lblNext) && clicks < 250) {
        x.clickPicture(x.w->lblNext);
        ++clicks;
    }
    EXPECT_EQ(clicks, 199);
    EXPECT_EQ(x.w->lblDispItems->Caption(), "9951 to 10000 of 10000");
    EXPECT_EQ(x.rows(), names.mid(9950));
    x.clickPicture(x.w->lblBack);
    EXPECT_EQ(x.w->lblDispItems->Caption(), "9901 to 9950 of 10000");
    EXPECT_EQ(x.rows(), names.mid(9900, 50));
    EXPECT_TRUE(x.usable(x.w->lblNext));
    EXPECT_TRUE(x.usable(x.w->lblBack));
}

TEST(SessionLogWindow, RowsShowTheirLogAndAnEmptyFolderShowsNothingUsable) {
    {
        Window empty;
        EXPECT_EQ(empty.list->Count(), 0);
        EXPECT_EQ(empty.w->lblDispItems->Caption(), "");
        EXPECT_FALSE(empty.w->lblBack->Visible());
        EXPECT_FALSE(empty.w->lblNext->Visible());
        for (forms::Control* c : std::initializer_list<forms::Control*>{
                 empty.w->cmdView, empty.w->cmdDelete, empty.w->lbl_cmdView, empty.w->lbl_cmdDelete,
                 empty.w->chkSelectAll})
            EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
        EXPECT_EQ(empty.w->lbl_cmdView->ForeColor(), kCaptionGrey);
        empty.w->Unload();
    }
    QDir().mkpath(SessionFolder());
    for (const char* n : {"Restore 03-05-2024  10-20-30.txt", "Schedule 03-05-2024  09-00-00.txt",
                          "Backup 03-05-2024  08-00-00.txt"})
        WriteFile(SessionFolder() + "/" + n, "log");
    Window x;
    ASSERT_EQ(x.list->Count(), 3);
    struct Row {
        const char* start;
        const char* description;
        int icon;
    } expected[] = {{" 03-05-2024  10-20-30", "Interactive Restore ", 1},
                    {" 03-05-2024  09-00-00", "Schedule ", 0},
                    {" 03-05-2024  08-00-00", "", -1}};
    for (int i = 1; i <= 3; ++i) {
        ListItem* row = x.list->Item(i);
        EXPECT_EQ(row->Text(), "");
        EXPECT_EQ(row->SubItems(1), expected[i - 1].start);
        EXPECT_EQ(row->SubItems(2), expected[i - 1].description);
        EXPECT_EQ(row->SmallIcon(), expected[i - 1].icon);
        EXPECT_FALSE(row->Checked());
    }
    EXPECT_EQ(x.list->Column(1).Text, "Type");
    EXPECT_EQ(x.list->Column(2).Text, "Start Time");
    EXPECT_EQ(x.list->Column(3).Text, "Description");
    EXPECT_TRUE(x.list->view()->isColumnHidden(3));
    // The first row is selected when the window opens; View and Delete are usable.
    EXPECT_EQ(x.list->SelectedItem(), x.list->Item(1));
    EXPECT_TRUE(x.w->cmdView->Enabled());
    EXPECT_TRUE(x.w->chkSelectAll->Enabled());
    EXPECT_FALSE(x.w->lblBack->Visible() && x.w->lblBack->Enabled());
}

TEST(SessionLogWindow, HeadersTurnTheOrderAndPagingSortsByTimeAgain) {
    QDir().mkpath(SessionFolder());
    // The start-time text orders months before years; the sort key orders by year first.
    const QStringList newestFirst = {"Restore 01-15-2024  08-00-00.txt",
                                     "Restore 12-31-2023  23-00-00.txt",
                                     "Restore 02-01-2023  07-00-00.txt"};
    for (const QString& n : newestFirst) WriteFile(SessionFolder() + "/" + n, "log");
    Window x;
    EXPECT_EQ(x.rows(), newestFirst);
    x.clickHeader(2);  // Start Time: ascending by the key
    EXPECT_EQ(x.rows(), QStringList({newestFirst[2], newestFirst[1], newestFirst[0]}));
    x.clickHeader(3);  // Description: turns round again
    EXPECT_EQ(x.rows(), newestFirst);
    x.clickHeader(1);  // Type: by the start time as written, ascending
    EXPECT_EQ(x.rows(), QStringList({newestFirst[0], newestFirst[2], newestFirst[1]}));
    // A delete (as a page change) sorts newest first again.
    x.check(3);
    x.alt(Qt::Key_D);
    EXPECT_EQ(x.rows(), QStringList({newestFirst[0], newestFirst[2]}));
}

TEST(SessionLogWindow, ViewOpensExactlyTheSelectedLog) {
    QString args;
    platform::SetShellOpener({RecordingOpener(&args)});
    QDir().mkpath(SessionFolder());
    // Two names that differ only in the letter case of the extension: each row opens its own.
    const QString lower = "Restore 03-05-2024  10-20-30.txt";
    const QString upper = "Restore 03-05-2024  10-21-30.TXT";
    const QString schedule = "Schedule 03-05-2024  10-22-30.txt";
    for (const QString& n : {lower, upper, schedule}) WriteFile(SessionFolder() + "/" + n, "log");
    Window x;
    ASSERT_EQ(x.rows(), QStringList({schedule, upper, lower}));
    x.alt(Qt::Key_V);  // the first row is selected on opening
    x.clickRow(3);
    x.w->lbl_cmdView->widget()->setFocus();
    QTest::mouseClick(x.w->lbl_cmdView->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseDClick(x.list->view()->viewport(), Qt::LeftButton, {}, x.rowRect(2).center());
    EXPECT_EQ(opened(args),
              QStringList({SessionFolder() + "/" + schedule, SessionFolder() + "/" + lower,
                           SessionFolder() + "/" + upper}));
    // Checked rows play no part; a log gone meanwhile opens nothing and says nothing.
    QFile::remove(SessionFolder() + "/" + upper);
    x.clickRow(2);
    x.alt(Qt::Key_V);
    EXPECT_EQ(opened(args).size(), 3);
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
    EXPECT_EQ(TraceLines().filter("Enter cmdView_Click()of frmSessionLog form").size(), 4);
    // A right-button release on View does nothing.
    QTest::mouseClick(x.w->cmdView->widget(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(TraceLines().filter("Enter cmdView_Click()of frmSessionLog form").size(), 4);

    // No row selected: message 176; no rows: message 177 (Alt+V works on an unusable View).
    x.list->setSelectedItem(nullptr);
    MesgBoxForm::QueueAnswer(0);
    x.alt(Qt::Key_V);
    x.list->Clear();
    MesgBoxForm::QueueAnswer(0);
    x.alt(Qt::Key_V);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList({k176, k177}));
    EXPECT_EQ(opened(args).size(), 3);
}

// View Details with an opener that is still at work after its first 3 s (it waits for the
// program it started) and then fails: the user is told at once that the log was handed to it
// and may still fail to open, and its failure, when it comes, reaches the trace with the reason.
TEST(SessionLogWindow, ViewSaysAnOpenerStillAtWorkAndItsLateFailureIsTraced) {
    const QString dir = NewTempFolder();
    const QString go = dir + "/go", opener = dir + "/opener.sh";
    WriteFile(
        opener,
        QString("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.05; done\nexit 4\n").arg(go).toUtf8());
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner);
    platform::SetShellOpener({opener});
    const QStringList names = writeLogs(1);
    const QString log = SessionFolder() + "/" + names[0];
    Window x;
    MesgBoxForm::QueueAnswer(0);
    x.alt(Qt::Key_V);
    EXPECT_EQ(
        MesgBoxForm::AnsweredTexts(),
        QStringList{log + " was handed to the program that opens files and web pages (" + opener +
                    "), which has not finished yet: it may still fail to open it. If it "
                    "does not open, the trace file tells why."});
    WriteFile(go, "");
    const QString failure = "Error in Trf_ViewFile: " + log +
                            " was not opened. Reason: No program is set up to open this kind of "
                            "document.";
    EXPECT_TRUE(QTest::qWaitFor([&] { return TraceLines().contains(failure); }, 30000))
        << TraceLines().join("\n").toStdString();
    EXPECT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
}

TEST(SessionLogWindow, DeleteRemovesExactlyTheCheckedLogsAndListsAfresh) {
    const QStringList names = writeLogs(6);
    const QString twin = "Restore 01-01-2024  00-03-00.TXT";  // differs from names[2] in case only
    WriteFile(SessionFolder() + "/" + twin, "twin");
    Window x;
    ASSERT_EQ(x.list->Count(), 7);
    // Check the ".TXT" twin and the oldest log, then press the Delete button.
    const int twinRow = int(x.rows().indexOf(twin)) + 1;
    x.check(twinRow);
    x.check(7);
    EXPECT_EQ(x.w->chkSelectAll->Value(), forms::vbUnchecked);
    QTest::mouseClick(x.w->lbl_cmdDelete->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(QFile::exists(SessionFolder() + "/" + twin));
    EXPECT_FALSE(QFile::exists(SessionFolder() + "/" + names[5]));
    EXPECT_EQ(x.rows(), names.mid(0, 5));
    for (const QString& n : names.mid(0, 5)) EXPECT_TRUE(QFile::exists(SessionFolder() + "/" + n));
    // After a delete: no row chosen by the window, nothing checked, Back unusable.
    EXPECT_EQ(x.list->SelectedItem(), nullptr);
    for (int i = 1; i <= x.list->Count(); ++i) EXPECT_FALSE(x.list->Item(i)->Checked());
    EXPECT_FALSE(x.w->lblBack->Enabled());
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());

    // Nothing checked: message 175 and nothing changes.
    MesgBoxForm::QueueAnswer(0);
    x.alt(Qt::Key_D);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList({k175}));
    EXPECT_EQ(x.rows(), names.mid(0, 5));
}

TEST(SessionLogWindow, AReadOnlyLogStaysAndComesBackAsARow) {
    const QStringList names = writeLogs(3);
    ::chmod(QFile::encodeName(SessionFolder() + "/" + names[1]).constData(), 0444);
    Window x;
    x.check(1);
    x.check(2);
    MesgBoxForm::QueueAnswer(0);
    x.alt(Qt::Key_D);
    EXPECT_FALSE(QFile::exists(SessionFolder() + "/" + names[0]));
    EXPECT_TRUE(QFile::exists(SessionFolder() + "/" + names[1]));
    EXPECT_EQ(x.rows(), QStringList({names[1], names[2]}));
    // The user is told which log stayed and why.
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList({"The session log \"" + names[1] +
                           "\" could not be deleted. Reason: Permission denied"}));
    EXPECT_FALSE(TraceLines()
                     .filter("Error Reason :Permission denied in procedure "
                             "GetSessionFileSelected_Delete of Class Module TreeViewControl")
                     .isEmpty());
}

TEST(SessionLogWindow, SingleRowCommandsActOnTheSelectedRowOnly) {
    QString args;
    platform::SetShellOpener({RecordingOpener(&args)});
    const QStringList names = writeLogs(4);
    Window x;
    // Delete: the selected row goes with its log, checked or not; a checked row elsewhere
    // stays, and the folder is not read again (a log written meanwhile shows no row).
    x.check(3);
    x.clickRow(2);
    WriteFile(SessionFolder() + "/" + logAt(30), "new");
    x.w->mnudelete_Click();
    EXPECT_FALSE(QFile::exists(SessionFolder() + "/" + names[1]));
    EXPECT_EQ(x.rows(), QStringList({names[0], names[2], names[3]}));
    EXPECT_TRUE(x.list->Item(2)->Checked());
    EXPECT_TRUE(QFile::exists(SessionFolder() + "/" + names[2]));
    // A log gone meanwhile: its row goes, nothing is said. A read-only log: its row and the
    // log stay, one error line, and the user is told which log and why.
    x.clickRow(1);
    QFile::remove(SessionFolder() + "/" + names[0]);
    x.w->mnudelete_Click();
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
    ::chmod(QFile::encodeName(SessionFolder() + "/" + names[3]).constData(), 0444);
    x.clickRow(2);
    MesgBoxForm::QueueAnswer(0);
    x.w->mnudelete_Click();
    EXPECT_EQ(x.rows(), QStringList({names[2], names[3]}));
    EXPECT_TRUE(QFile::exists(SessionFolder() + "/" + names[3]));
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList({"The session log \"" + names[3] +
                           "\" could not be deleted. Reason: Permission denied"}));
    MesgBoxForm::AnsweredTexts().clear();
    const QStringList trace = TraceLines();
    EXPECT_EQ(trace.filter("Enter mnudelete_Click() of frmSessionLog form").size(), 3);
    EXPECT_EQ(trace.filter("Exit mnudelete_Click()of frmSessionLog form").size(), 2);
    EXPECT_EQ(trace
                  .filter("Error Reason :Permission denied in procedure mnudelete_Click of Form "
                          "frmSessionLog")
                  .size(),
              1);

    // View and the unconnected double-click copy open the selected log, each between its
    // trace lines.
    x.clickRow(1);
    x.w->mnuView_Click();
    x.w->LstSessionLogView_DoubleClick();
    EXPECT_EQ(opened(args),
              QStringList({SessionFolder() + "/" + names[2], SessionFolder() + "/" + names[2]}));
    const QStringList viewTrace =
        TraceLines().filter(QRegularExpression("^(Enter|Exit) (mnuView|cmdView|LstSession)"));
    EXPECT_EQ(viewTrace, QStringList({"Enter mnuView_Click()of frmSessionLog form",
                                      "Enter cmdView_Click()of frmSessionLog form",
                                      "Exit cmdView_Click()of frmSessionLog form",
                                      "Exit mnuView_Click()of frmSessionLog form",
                                      "Enter LstSessionLogView_DblClick()of frmSessionLog form",
                                      "Enter cmdView_Click()of frmSessionLog form",
                                      "Exit cmdView_Click()of frmSessionLog form",
                                      "Exit LstSessionLogView_DblClick()of frmSessionLog form"}));

    // No row selected, and an empty list: message 178 each time, nothing deleted.
    x.list->setSelectedItem(nullptr);
    MesgBoxForm::QueueAnswer(0);
    x.w->mnudelete_Click();
    EXPECT_EQ(x.rows(), QStringList({names[2], names[3]}));
    x.list->Clear();
    MesgBoxForm::QueueAnswer(0);
    x.w->mnudelete_Click();
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList({"Select the file(s) to delete.", "Select the file(s) to delete."}));
    EXPECT_TRUE(QFile::exists(SessionFolder() + "/" + names[2]));

    // The hidden box's query answers what the box holds.
    EXPECT_FALSE(x.w->CancelCheckChangeSet());
    x.w->chkCancelCheckChange->setValue(forms::vbChecked);
    EXPECT_TRUE(x.w->CancelCheckChangeSet());
}

TEST(SessionLogWindow, DeleteActsOnTheCurrentPageAndAnEmptyListIsReadAgain) {
    const QStringList names = writeLogs(60);
    Window x;
    x.check(1);                    // on page 1 ...
    x.clickPicture(x.w->lblNext);  // ... and the page change rebuilds the rows unchecked
    x.check(2);
    x.alt(Qt::Key_D);
    EXPECT_TRUE(QFile::exists(SessionFolder() + "/" + names[0]));
    EXPECT_FALSE(QFile::exists(SessionFolder() + "/" + names[51]));
    EXPECT_EQ(x.w->lblDispItems->Caption(), "1 to 50 of 59");

    // Rows whose logs are all gone meanwhile leave the list with the fresh reading.
    QDir(SessionFolder()).removeRecursively();
    QDir().mkpath(SessionFolder());
    WriteFile(SessionFolder() + "/" + names[0], "log");
    x.check(1);
    QFile::remove(SessionFolder() + "/" + names[0]);
    x.alt(Qt::Key_D);
    EXPECT_EQ(x.list->Count(), 0);
    EXPECT_EQ(x.w->lblDispItems->Caption(), "");
    EXPECT_FALSE(x.w->cmdDelete->Enabled());

    // Alt+D on the empty list reads the folder again, without a message.
    WriteFile(SessionFolder() + "/" + names[3], "log");
    x.alt(Qt::Key_D);
    EXPECT_EQ(x.rows(), QStringList({names[3]}));
    EXPECT_TRUE(x.w->cmdDelete->Enabled());
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
}

TEST(SessionLogWindow, SelectAllAndTheRowsKeepInStep) {
    writeLogs(3);
    auto checks = [](const Window& x) {
        QList<bool> c;
        for (int i = 1; i <= x.list->Count(); ++i) c << x.list->Item(i)->Checked();
        return c;
    };
    auto clickBox = [](const Window& x) {
        QCheckBox* box = x.w->chkSelectAll->box();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    };
    {
        Window x;
        clickBox(x);  // checks every row
        EXPECT_EQ(checks(x), QList<bool>({true, true, true}));
        clickBox(x);  // and unchecks them
        EXPECT_EQ(checks(x), QList<bool>({false, false, false}));
        // Checking the last unchecked row by hand checks the box and touches no other row.
        x.check(1);
        x.check(2);
        EXPECT_EQ(x.w->chkSelectAll->Value(), forms::vbUnchecked);
        x.check(3);
        EXPECT_EQ(x.w->chkSelectAll->Value(), forms::vbChecked);
        // Unchecking one row of a full list unchecks the box and leaves the others checked.
        x.check(2);
        EXPECT_EQ(x.w->chkSelectAll->Value(), forms::vbUnchecked);
        EXPECT_EQ(checks(x), QList<bool>({true, false, true}));
        x.w->Unload();
    }
    {
        // After one row was checked, the box's first keyboard toggle only changes the box ...
        Window x;
        x.check(1);
        x.w->chkSelectAll->box()->setFocus();
        QTest::keyClick(x.w->chkSelectAll->box(), Qt::Key_Space);
        EXPECT_EQ(x.w->chkSelectAll->Value(), forms::vbChecked);
        EXPECT_EQ(checks(x), QList<bool>({true, false, false}));
        x.w->Unload();
    }
    {
        // ... while a mouse click changes box and rows.
        Window x;
        x.check(1);
        clickBox(x);
        EXPECT_EQ(x.w->chkSelectAll->Value(), forms::vbChecked);
        EXPECT_EQ(checks(x), QList<bool>({true, true, true}));
    }
}

TEST(SessionLogWindow, EnterAltCAndTheCloseBoxCloseAndNoOtherKeyRunsACommand) {
    QString args;
    platform::SetShellOpener({RecordingOpener(&args)});
    const QStringList names = writeLogs(2);
    {
        Window x;
        x.check(1);
        for (Qt::KeyboardModifiers mods :
             {Qt::KeyboardModifiers(Qt::NoModifier),
              Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier)})
            for (Qt::Key key : {Qt::Key_V, Qt::Key_D, Qt::Key_C})
                QTest::keyClick(x.w->window(), key, mods);
        x.alt(Qt::Key_X);
        QTest::keyClick(x.w->window(), Qt::Key_Escape);
        // What people type, into the list (the blank toggles the current row's box).
        TypeText(x.list->view(), TypingSamples().join(QString()));
        EXPECT_TRUE(x.w->IsLoaded());
        EXPECT_TRUE(QFile::exists(SessionFolder() + "/" + names[0]));
        EXPECT_FALSE(QFile::exists(args));
        EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
        // Enter closes, wherever the focus is.
        x.list->view()->setFocus();
        QTest::keyClick(x.list->view(), Qt::Key_Return);
        EXPECT_FALSE(frmSessionLog.IsLoaded());
    }
    {
        Window x;
        x.alt(Qt::Key_C);
        EXPECT_FALSE(frmSessionLog.IsLoaded());
    }
    {
        Window x;
        x.clickPicture(x.w->PicClose);
        EXPECT_FALSE(frmSessionLog.IsLoaded());
    }
    {
        Window x;
        QTest::mouseClick(x.w->lbl_cmdCloseSessionLog->widget(), Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_TRUE(frmSessionLog.IsLoaded());
        QTest::mouseClick(x.w->lbl_cmdCloseSessionLog->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(frmSessionLog.IsLoaded());
    }
    // The help button opens the window's help page.
    Window x;
    x.clickPicture(x.w->PicHelp);
    ASSERT_EQ(opened(args).size(), 1);
    EXPECT_TRUE(opened(args)[0].endsWith("/help/View_Logs.htm"));
}

TEST(SessionLogWindow, ButtonLooksFollowThePointer) {
    writeLogs(1);
    auto face = [](forms::PictureBox* b, const char* key) {
        return b->Picture().Handle() == Ruzud->ImageList4QM->ListImages(key).Picture.Handle();
    };
    {
        Window x;
        EXPECT_TRUE(face(x.w->cmdView, "button_med_enb"));
        EXPECT_TRUE(face(x.w->cmdCloseSessionLog, "button_enb"));
        QTest::mouseMove(x.w->lbl_cmdDelete->widget(), QPoint(5, 5));
        EXPECT_TRUE(face(x.w->cmdDelete, "button_med_ovr"));
        EXPECT_EQ(x.w->lbl_cmdDelete->ForeColor(), kCaptionWhite);
        EXPECT_EQ(x.w->lbl_cmdView->ForeColor(), kCaptionBlack);
        QTest::mouseMove(x.w->lbl_cmdCloseSessionLog->widget(), QPoint(5, 5));
        EXPECT_TRUE(face(x.w->cmdCloseSessionLog, "button_ovr"));
        EXPECT_TRUE(face(x.w->cmdDelete, "button_med_enb"));
        QTest::mouseMove(x.w->window(), QPoint(20, 455));
        EXPECT_TRUE(face(x.w->cmdCloseSessionLog, "button_enb"));
        EXPECT_EQ(x.w->lbl_cmdCloseSessionLog->ForeColor(), kCaptionBlack);
        x.w->Unload();
    }
    // With no rows, View and Delete keep their unusable look whatever the pointer does.
    QDir(SessionFolder()).removeRecursively();
    Window x;
    QTest::mouseMove(x.w->window(), QPoint(20, 455));
    QTest::mouseMove(x.w->lbl_cmdCloseSessionLog->widget(), QPoint(5, 5));
    EXPECT_EQ(x.w->lbl_cmdCloseSessionLog->ForeColor(), kCaptionWhite);
    EXPECT_EQ(x.w->lbl_cmdView->ForeColor(), kCaptionGrey);
    EXPECT_EQ(x.w->lbl_cmdDelete->ForeColor(), kCaptionGrey);
}

TEST(SessionLogWindow, Above96DpiSizesShrinkAndThePagingButtonsSitBesideTheCaption) {
    writeLogs(51);
    struct Case {
        int twipsPerPixel;
        double factor;  // 1: the design layout
    } cases[] = {{12, 1.25}, {15, 1.0}, {20, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twipsPerPixel);
        forms::Screen::SetTwipsPerPixel(c.twipsPerPixel, c.twipsPerPixel);
        Window x;
        auto scaled = [&](int v) { return int(VbRound(v / c.factor)); };
        EXPECT_EQ(x.w->Width(), scaled(10125));
        EXPECT_EQ(x.w->Height(), scaled(7875));
        EXPECT_EQ(x.list->Top(), scaled(1740));
        EXPECT_EQ(x.list->Width(), scaled(9675));
        EXPECT_EQ(x.w->cmdDelete->Left(), scaled(7200));
        EXPECT_EQ(x.w->lblDispItems->Top(), scaled(6800));
        if (c.factor > 1) {
            forms::Label* caption = x.w->lblDispItems;
            EXPECT_EQ(x.w->lblBack->Left(), caption->Left() + caption->Width() + 30);
            EXPECT_EQ(x.w->lblBack->Top(), caption->Top() + 15);
            EXPECT_EQ(x.w->lblNext->Left(), x.w->lblBack->Left() + x.w->lblBack->Width() + 30);
            EXPECT_EQ(x.w->lblBack->Width(), 240);  // the paging buttons keep their size
            EXPECT_EQ(x.w->chkSelectAll->Left(), x.w->imgTitleinfo->Left());
            EXPECT_EQ(x.w->PicClose->Width(), 290);
            EXPECT_EQ(x.w->PicClose->Height(), 190);
        } else {
            EXPECT_EQ(x.w->lblBack->Left(), 9360);
            EXPECT_EQ(x.w->lblNext->Left(), 9630);
        }
        x.w->Unload();
    }
    forms::Screen::SetTwipsPerPixel(15, 15);
}
