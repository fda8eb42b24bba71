// The quota line's Recalculate button against a store whose used space changed behind the
// client's back.
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "../restore/RestoreTestSupport.h"
#include "../support/EventGaps.h"
#include "../support/StoreLockHolder.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "platform/Runtime.h"
#include "platform/forms/Screen.h"

using namespace restoretest;

namespace {
const QString kNote =
    "Recalculating quota may take some time based on your account size. The quota field will "
    "automatically update when it is complete.";

class Recalculate : public ::testing::Test {
  protected:
    void SetUp() override {
        strQuotaTotalMB = "2048";
        SignIn();
        r = Ruzud.instance();
        Transfer->Trf_EnableRemoteComponent();
        r->mnuDisconnect->setEnabled(true);
        Transfer->Trf_UpdateKestrixDiskInfo();
        r->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(r->window()));
    }
    void TearDown() override {
        platform::SetSleepHandler(nullptr);
        forms::Screen::Reset();
    }
    void release(Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(r->lblrecalculate->widget(), b, {}, QPoint(4, 4));
    }
    void click(Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(r->lblrecalculate->widget(), b, {}, QPoint(4, 4));
        release(b);
    }
    // What the balloon showed while the button waited, and the waits.
    struct Seen {
        bool balloon = false;
        QString note, tip;
        QPoint at;
        int waitedMs = 0;
        bool recalculating = false;
    };
    void watch(Seen& seen) {
        platform::SetSleepHandler([this, &seen](int ms) {
            if (!r->PicRecalcMess->Visible()) return;
            seen.balloon = true;
            seen.note = r->lblRecalcMess->Caption();
            seen.tip = r->PicRecalcMess->ToolTipText();
            seen.at = QPoint(r->PicRecalcMess->Left(), r->PicRecalcMess->Top());
            seen.waitedMs += ms;
            seen.recalculating = r->bRecalculating;
        });
    }
    Store store{{{"a.txt", Pattern(1 << 20, 1)}}};
    RuzudForm* r = nullptr;
};
}  // namespace

TEST_F(Recalculate, TheServiceCountsAgainAndTheQuotaLineFollows) {
    EXPECT_EQ(r->lblUserQuota->Caption(), "Quota Used: 1 MB Out of 2,048 MB");
    // Files that arrived by another way: the stored count does not know them yet.
    testing_support::WriteFile(store.folder + "/users/ann/Files/more.bin", Pattern(5 << 20, 2));
    Transfer->Trf_UpdateKestrixDiskInfo();
    EXPECT_EQ(r->lblUserQuota->Caption(), "Quota Used: 1 MB Out of 2,048 MB");

    Seen seen;
    watch(seen);
    click();
    EXPECT_TRUE(seen.balloon);
    EXPECT_EQ(seen.note, kNote);
    EXPECT_EQ(seen.at, QPoint(r->lblrecalculate->Left(),
                              r->lblrecalculate->Top() + r->lblrecalculate->Height() - 60));
    EXPECT_EQ(seen.waitedMs, 5000);
    EXPECT_TRUE(seen.recalculating);
    EXPECT_FALSE(r->PicRecalcMess->Visible());
    EXPECT_FALSE(r->bRecalculating);
    EXPECT_EQ(r->MousePointer(), forms::vbDefault);
    EXPECT_EQ(r->lblUserQuota->Caption(), "Quota Used: 6 MB Out of 2,048 MB");
    EXPECT_EQ(r->KXDiskPBar->ToolTipText(), " 6 MB Out Of 2,048 MB ");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("UsedSpace"), "6 MB");
}

TEST_F(Recalculate, RefusalsAndASecondClickWhileWaiting) {
    testing_support::WriteFile(store.folder + "/users/ann/Files/more.bin", Pattern(3 << 20, 2));
    platform::SetSleepHandler([](int) {});
    // Right button, a release without a press, a release away from the button, a running
    // restore: nothing.
    click(Qt::RightButton);
    r->bRecalcPressed = false;
    release();
    QTest::mousePress(r->lblrecalculate->widget(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseRelease(r->lblrecalculate->widget(), Qt::LeftButton, {},
                        QPoint(r->lblrecalculate->widget()->width() + 20, 4));
    bRestoreRunning = true;
    click();
    bRestoreRunning = false;
    EXPECT_EQ(r->lblUserQuota->Caption(), "Quota Used: 1 MB Out of 2,048 MB");

    // A second release during the balloon's wait starts nothing of its own.
    int nested = 0;
    platform::SetSleepHandler([&](int) {
        if (!r->PicRecalcMess->Visible() || nested) return;
        ++nested;
        release();
        EXPECT_TRUE(r->PicRecalcMess->Visible());
        EXPECT_TRUE(r->bRecalculating);
    });
    click();
    EXPECT_EQ(r->lblUserQuota->Caption(), "Quota Used: 4 MB Out of 2,048 MB");
}

TEST_F(Recalculate, AboveNinetySixDotsPerInchTheNoteIsShortAndWholeInItsTip) {
    forms::Screen::SetTwipsPerPixel(12, 12);
    Seen seen;
    watch(seen);
    click();
    EXPECT_EQ(seen.note, kNote.left(75) + " ...");
    EXPECT_EQ(seen.tip, kNote);
    EXPECT_EQ(r->lblRecalcMess->ToolTipText(), kNote);
    EXPECT_EQ(r->lblRecalcMess->Width(), r->PicRecalcMess->Width() - 300);
}

// Another program keeps the store locked while the quota line is brought up to date, by the
// Recalculate button or by the tree's pop-up Refresh: the client waits the store's bound once,
// with the main window painted and its timers running all the while, says in one message that
// the store is busy and leaves the line as it was. Once the store is free the line follows.
TEST_F(Recalculate, ABusyStoreIsWaitedForOnceWithTheWindowPaintedAndTold) {
    testing_support::WriteFile(store.folder + "/users/ann/Files/more.bin", Pattern(5 << 20, 2));
    Seen seen;
    watch(seen);  // the balloon's pauses are recorded, not waited
    struct Way {
        const char* what;
        std::function<void()> run;
    } ways[] = {
        {"Recalculate", [&] { click(); }},
        {"pop-up Refresh", [&] { r->popmnurefremote->onClick(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueueAnswer(0);
        testing_support::StoreLockHolder holder(store.folder, true, 6 * LocalStore::kLockWaitMs);
        ASSERT_TRUE(holder.Holding());
        testing_support::EventGaps gaps;
        gaps.Watch(r->window());
        QElapsedTimer clock;
        clock.start();
        gaps.Start();
        way.run();
        gaps.Stop();
        const qint64 ms = clock.elapsed();
        EXPECT_GE(ms, LocalStore::kLockWaitMs);
        EXPECT_LE(ms, LocalStore::kLockWaitMs + 2000) << "waited more than once";
        EXPECT_GT(gaps.Ticks(), 10);
        EXPECT_GT(gaps.Paints(), 0);
        EXPECT_LT(gaps.LongestGapMs(), 300);
        ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1)
            << MesgBoxForm::AnsweredTexts().join('|').toStdString();
        EXPECT_TRUE(MesgBoxForm::AnsweredTexts()[0].contains("account store is busy"))
            << MesgBoxForm::AnsweredTexts()[0].toStdString();
        EXPECT_EQ(r->lblUserQuota->Caption(), "Quota Used: 1 MB Out of 2,048 MB");
        EXPECT_EQ(r->MousePointer(), forms::vbDefault);
        EXPECT_FALSE(holder.KilledBySafety());
    }
    MesgBoxForm::AnsweredTexts().clear();
    click();
    EXPECT_EQ(r->lblUserQuota->Caption(), "Quota Used: 6 MB Out of 2,048 MB");
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
}

// The count that Recalculate asks for walks the whole account. While the walk is under way (it
// is held at its first folder until the window has ticked and painted a while, at most a few
// seconds) the main window keeps painting and running its timers, as it does during a wait for
// the store's lock; then the quota line shows the count.
TEST_F(Recalculate, TheWindowStaysPaintedWhileTheAccountIsWalked) {
    testing_support::WriteFile(store.folder + "/users/ann/Files/Docs/more.bin",
                               Pattern(5 << 20, 2));
    platform::SetSleepHandler([](int) {});  // the balloon's pauses are not waited
    testing_support::EventGaps gaps;
    gaps.Watch(r->window());
    std::atomic<int> ticksSeen{0};
    std::atomic<bool> walked{false};
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticksSeen; });
    LocalStore::SetCountWalkObserver([&](const QString&, const QString&) {
        if (walked.exchange(true)) return;
        QElapsedTimer waited;
        waited.start();
        const int before = ticksSeen;
        while (ticksSeen < before + 25 && waited.elapsed() < 3000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    gaps.Start();
    ticker.start();
    click();
    ticker.stop();
    gaps.Stop();
    LocalStore::SetCountWalkObserver(nullptr);
    EXPECT_TRUE(walked);
    EXPECT_GT(gaps.Ticks(), 20);
    EXPECT_GT(gaps.Paints(), 0);
    EXPECT_LT(gaps.LongestGapMs(), 300);
    EXPECT_EQ(r->lblUserQuota->Caption(), "Quota Used: 6 MB Out of 2,048 MB");
}
