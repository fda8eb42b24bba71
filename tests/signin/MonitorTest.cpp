#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "remoteops/Deleteremotefrm.h"
#include "remoteops/frmSearchRemote.h"
#include "restore/frmProgressDisplay.h"
#include "signin/clsMonitor.h"

using namespace testing_support;

namespace {
struct Call {
    QString file = "a.txt";
    double size = 10, total = 100, buff = 5, totalBuff = 50;
    QString rate = "8 Kb/sec";
    short fileProg = 50, totalProg = 50;
    float start = 0;
    QString elapsed = "00:00:01", left = "00:00:02";
    short eng = 1, pre = 0;
    long status = 0;
    int run(clsMonitor& m) {
        return m.UpdateMonitor(file, size, total, buff, totalBuff, rate, fileProg, totalProg,
                               start, elapsed, left, eng, pre, status);
    }
};
}  // namespace

TEST(Monitor, ProperTimeTexts) {
    clsMonitor m;
    struct {
        long secs;
        const char* text;
    } cases[] = {{0, "00:00:00"},   {59, "00:00:59"},     {60, "00:01:00"},
                 {3725, "01:02:05"}, {86399, "23:59:59"}, {360000, "100:00:00"}};
    for (auto& c : cases) EXPECT_EQ(m.GetProperTime(c.secs), c.text) << c.secs;
}

TEST(Monitor, TransferRateIsCutToOneDecimal) {
    clsMonitor m;
    struct {
        double bytes;
        long secs;
        const char* text;
        double kept;
    } cases[] = {{12.345 * 1024, 1, "98.4 Kb/sec", 12.3},
                 {0, 5, "8 Kb/sec", 1},
                 {2048 * 10, 10, "16 Kb/sec", 2}};
    for (auto& c : cases) {
        TransferProgress.dRateBytes = c.bytes;
        TransferProgress.lRateSeconds = c.secs;
        EXPECT_EQ(m.GetTransferRate(), c.text);
        EXPECT_DOUBLE_EQ(m.dTransferRate, c.kept);
    }
    TransferProgress.lRateSeconds = 0;
    EXPECT_EQ(m.GetTransferRate(), "");
    EXPECT_DOUBLE_EQ(m.dTransferRate, 2);  // unchanged
    ASSERT_EQ(TraceLines().size(), 1);
    EXPECT_TRUE(TraceLines()[0].endsWith("in procedure GetTransferRate of Class Module clsMonitor"));

    TransferProgress.dTotalSize = 10240;
    TransferProgress.dDoneSize = 0;
    m.dTransferRate = 1;
    EXPECT_EQ(m.GetTimeLeft(), "00:00:10");
    TransferProgress.dDoneSize = 20000;
    EXPECT_EQ(m.GetTimeLeft(), "");
}

TEST(Monitor, UpdateCopiesRedrawsAndAnswersStop) {
    clsMonitor m;
    frmProgressDisplay->Show();
    Call c;
    EXPECT_EQ(c.run(m), 1);
    EXPECT_EQ(TransferProgress.sFileName, "a.txt");
    EXPECT_EQ(TransferProgress.iTotalProg, 50);
    EXPECT_EQ(TransferProgress.dTotalBuffer, 50);
    EXPECT_EQ(frmProgressDisplay->PrgbarRsyncTotal->Value(), 50);
    // The window's drawing clears the one-shot flag.
    EXPECT_FALSE(TransferProgress.bTransferView);

    // Stop pressed before a call: the call still copies and redraws, then answers 0.
    frmProgressDisplay->btnStopTransfer_Click();
    c.file = "b.txt";
    EXPECT_EQ(c.run(m), 0);
    EXPECT_EQ(TransferProgress.sFileName, "b.txt");
    EXPECT_EQ(c.run(m), 0);

    // The engine's "?stop" report, in any case, ends the request and changes nothing else.
    Call stop;
    stop.file = "?StOp";
    EXPECT_EQ(stop.run(m), 1);
    EXPECT_TRUE(TransferProgress.bEngineStopped);
    EXPECT_FALSE(TransferProgress.bStopRequested);
    EXPECT_EQ(TransferProgress.sFileName, "b.txt");
}

TEST(Monitor, NegativeSizesAreTracedNotShown) {
    clsMonitor m;
    for (int which = 0; which < 4; ++which) {
        Call c;
        c.file = "neg";
        (which == 0 ? c.size : which == 1 ? c.total : which == 2 ? c.buff : c.totalBuff) = -1;
        EXPECT_EQ(c.run(m), 1);
        EXPECT_NE(TransferProgress.sFileName, "neg");
    }
    QStringList t = TraceLines();
    ASSERT_EQ(t.size(), 4);
    for (const QString& line : t) EXPECT_TRUE(line.startsWith("got a call ")) << line.toStdString();
    EXPECT_FALSE(frmProgressDisplay.IsLoaded());
}

TEST(Monitor, RelaysAnswerForTheirWindows) {
    clsMonitor m;
    // Without their windows the search and the delete are told to stop, and the windows are
    // not loaded for it (the search's own answers are with the search window's tests).
    bSearchStop = false;
    EXPECT_TRUE(m.updateSearchProgress("x"));
    EXPECT_FALSE(frmSearchRemote.IsLoaded());
    bDeleteCancel = false;
    EXPECT_TRUE(m.updateDelProgress("/users/ann/Files/a"));
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
    EXPECT_FALSE(m.updateRefresh("Loading ..."));
    // With the delete window up, its cancel flag is the answer.
    Deleteremotefrm->Load();
    EXPECT_FALSE(m.updateDelProgress("/users/ann/Files/a"));
    bDeleteCancel = true;
    EXPECT_TRUE(m.updateDelProgress("/users/ann/Files/a"));
}
