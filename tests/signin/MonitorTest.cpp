#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "platform/Runtime.h"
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
        return m.UpdateMonitor(file, size, total, buff, totalBuff, rate, fileProg, totalProg, start,
                               elapsed, left, eng, pre, status);
    }
};
}  // namespace

TEST(Monitor, ProperTimeTexts) {
    clsMonitor m;
    struct {
        long secs;
        const char* text;
    } cases[] = {{0, "00:00:00"},    {59, "00:00:59"},    {60, "00:01:00"},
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
    EXPECT_TRUE(
        TraceLines()[0].endsWith("in procedure GetTransferRate of Class Module clsMonitor"));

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

// Only a name that reads "?stop" in some letter case is the engine's stop report; names that
// merely look like it are progress calls and go into the record.
TEST(Monitor, OnlyTheStopReportInAnyCaseEndsTheRequest) {
    clsMonitor m;
    frmProgressDisplay->Show();  // loaded first: its load starts a fresh record
    struct {
        const char16_t* name;
        bool stop;
    } cases[] = {{u"?stop", true},       {u"?STOP", true},       {u"?sToP", true},
                 {u"?stop ", false},     {u" ?stop", false},     {u"stop", false},
                 {u"?sto", false},       {u"??stop", false},     {u"?\u017Ftop", false},
                 {u"\uFF1Fstop", false}, {u"?st\u00D6p", false}, {u"", false}};
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        TransferProgress.bEngineStopped = false;
        TransferProgress.engNumber = 0;
        Call call;
        call.file = name;
        EXPECT_EQ(call.run(m), 1) << name.toStdString();
        EXPECT_EQ(TransferProgress.bEngineStopped, c.stop) << name.toStdString();
        EXPECT_EQ(TransferProgress.engNumber, c.stop ? 0 : 1) << name.toStdString();
    }
}

namespace {
qint64 gTick = 0;
qint64 testTick() {
    return gTick;
}
}  // namespace

// The window is redrawn about every kRedrawGapMs, not at every call; the record always holds
// the last call's values, and a pending Stop is answered by every call, drawn or not.
TEST(Monitor, RedrawsAtMostEveryGapButKeepsTheRecordAndAnswersStop) {
    platform::SetTickSource(testTick);
    clsMonitor m;
    frmProgressDisplay->Show();
    const qint64 gap = clsMonitor::kRedrawGapMs;
    struct Step {
        qint64 tick;
        const char* file;
        short totalProg;
        double totalBuff;
        bool stop;
        bool drawn;
        int bar;  // the overall bar after the call
    } steps[] = {
        {0, "a.txt", 10, 10, false, true, 10},           // the first call
        {1, "b.txt", 20, 20, false, true, 20},           // takes the preparation view's place
        {2, "c.txt", 30, 30, false, false, 20},          // too soon
        {3, "d.txt", 35, 35, true, false, 20},           // too soon, and Stop is answered
        {1 + gap, "e.txt", 40, 40, false, true, 40},     // the gap has passed
        {2 + gap, "f.txt", 100, 100, false, true, 100},  // completes the set
    };
    for (const Step& st : steps) {
        gTick = st.tick;
        TransferProgress.bStopRequested = st.stop;
        Call c;
        c.file = st.file;
        c.totalProg = st.totalProg;
        c.totalBuff = st.totalBuff;
        EXPECT_EQ(c.run(m), st.stop ? 0 : 1) << st.file;
        EXPECT_EQ(TransferProgress.sFileName, st.file);
        EXPECT_EQ(TransferProgress.iTotalProg, st.totalProg);
        // Drawing the transfer view clears the one-shot flag.
        EXPECT_EQ(TransferProgress.bTransferView, !st.drawn) << st.file;
        EXPECT_EQ(frmProgressDisplay->PrgbarRsyncTotal->Value(), st.bar) << st.file;
    }
    EXPECT_FALSE(frmProgressDisplay->Fradefault->Visible());
    EXPECT_TRUE(frmProgressDisplay->txtRsyncFileName1->Caption().startsWith("f.txt"));
    platform::SetTickSource(nullptr);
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
