// Procedures of the main window that nothing in the client is bound to: the drag-and-drop
// switch, the scheduler log, the schedule wizard, the quota note and the pair sort.
#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "platform/TextFile.h"
#include "reports/SessionLogs.h"
#include "reports/frmSessionLog.h"
#include "restore/frmreswizscr3.h"

// Turns the switch off and then on, and checks that all seven controls follow the flag each time.
TEST(UnwiredProcedures, DragAndDropSwitchTurnsTheSevenControls) {
    RuzudForm* r = Ruzud.operator->();
    // Reads the seven Enabled states in a fixed order, so each one can be compared with a vector
    // of seven equal values.
    auto states = [r] {
        return std::vector<bool>{r->Pict_Refresh->Enabled(), r->Pic_Snap->Enabled(),
                                 r->mnuwizards->Enabled(),   r->ColumnRemoteTreeView->Enabled(),
                                 r->Pict_Delete->Enabled(),  r->mnuPref->Enabled(),
                                 r->mnuTimeStamp->Enabled()};
    };
    r->DisableEnableCompForDragnDrop(false);
    EXPECT_EQ(states(), std::vector<bool>(7, false));
    r->DisableEnableCompForDragnDrop(true);
    EXPECT_EQ(states(), std::vector<bool>(7, true));
}

TEST(UnwiredProcedures, ClearSchedulerLogAsksAndDeletesOnYes) {
    const QString log = InProgramFolder("OrvaneQM/KXWServiceLog.txt");
    QDir().mkpath(InProgramFolder("OrvaneQM"));
    struct Case {
        bool present;
        int answer;
        bool remains;
    };
    // With the file present, answer 7 leaves it and answer 6 removes it; with no file, answer 6
    // must still bring up the same question.
    for (const Case& c : {Case{true, 7, true}, Case{true, 6, false}, Case{false, 6, false}}) {
        if (c.present) platform::WriteAllUtf16(log, "service line");
        // Cleared for each case, so only the prompt of this call is compared.
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueueAnswer(c.answer);
        Ruzud->ClearSchedulerLog();
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
                  QStringList{"Are you sure you wish to clear the scheduler log?"});
        EXPECT_EQ(platform::FileExists(log), c.remains) << c.present << c.answer;
    }
}

TEST(UnwiredProcedures, ScheduleWizardOpensNothingAndTheQuotaNoteShows) {
    for (bool job : {false, true}) {
        // Whether a restore is running or not, the wizard call sets the current screen to "SWIZ"
        // and never loads the destination window.
        bRestoreRunning = job;
        Ruzud->OpenScheduleWizard();
        EXPECT_EQ(strCurrentScreen, "SWIZ");
        EXPECT_FALSE(frmreswizscr3.IsLoaded());
    }
    bRestoreRunning = false;
    // The queued answer closes the modal note; its text must be message 339.
    MesgBoxForm::QueueAnswer(0);
    Ruzud->ShowQuotaInfoMessage();
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{GetMessageText(339)});
}

TEST(UnwiredProcedures, PairSortMovesBothTexts) {
    using Pair = RuzudForm::SortPair;
    // With the third argument true, upper-case keys come before lower-case ones ("A", "C", then
    // "a", "b"), and each Second moves with its First.
    std::vector<Pair> pairs = {{"b", "2"}, {"A", "1"}, {"a", "1b"}, {"C", "3"}};
    Ruzud->QuickSortPairs(pairs, true, true);
    QStringList got;
    for (const Pair& p : pairs) got << p.First + "=" + p.Second;
    EXPECT_EQ(got, QStringList({"A=1", "C=3", "a=1b", "b=2"}));

    // Seed 11 makes the keys the same on every run; sizes 0 to 3 cover empty and tiny inputs. Keys
    // can repeat, so the order check below allows equal neighbours.
    QRandomGenerator rng(11);
    for (int n : {0, 1, 2, 3, 64, 1000}) {
        std::vector<Pair> many;
        for (int i = 0; i < n; ++i) {
            const QString k = QString::number(rng.bounded(1000000));
            many.push_back({k, "v" + k});
        }
        for (bool asc : {true, false}) {
            std::vector<Pair> s = many;
            Ruzud->QuickSortPairs(s, asc, false);
            for (size_t i = 1; i < s.size(); ++i) {
                const int c = QString::compare(s[i - 1].First, s[i].First, Qt::CaseInsensitive);
                EXPECT_TRUE(asc ? c <= 0 : c >= 0) << n << " at " << i;
            }
            // Second was built as "v" plus First, so a pair split by the sort fails here.
            for (const Pair& p : s) EXPECT_EQ(p.Second, "v" + p.First);
        }
    }
}

TEST(UnwiredProcedures, ScheduleLogViewListsNoSessionLog) {
    QDir().mkpath(SessionFolder());
    // A session log file exists, yet the schedule log view must list no rows.
    testing_support::WriteFile(SessionFolder() + "/Restore 03-05-2024  10-20-30.txt", "log");
    bSessionLogMode1 = bSessionLogMode3 = true;
    int rows = -1;
    // ShowScheduleLog blocks in a modal window. This timer runs inside that wait, reads the row
    // count once the window is modal, then presses Return to close it; rows stays -1 if the window
    // never comes up.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        frmSessionLogForm* w = frmSessionLog.instance();
        if (!w || !w->IsShownModal()) return;
        poll.stop();
        rows = w->LstSessionLogView->Count();
        QTest::keyClick(w->window(), Qt::Key_Return);
    });
    poll.start();
    Ruzud->ShowScheduleLog();
    EXPECT_EQ(rows, 0);
    // Modes 1 and 3 were both set beforehand; the call must leave only mode 2 set.
    EXPECT_TRUE(bSessionLogMode2);
    EXPECT_FALSE(bSessionLogMode1 || bSessionLogMode3);
}
