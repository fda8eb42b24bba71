// The quota line's Recalculate button, and the tree's pop-up Refresh that brings the line up to
// date, against a store whose used space changed behind the client's back or that another
// program holds, with input made while they wait.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "../remoteops/RemoteOpsTestSupport.h"
#include "../restore/RestoreTestSupport.h"
#include "../support/EventGaps.h"
#include "../support/NullEngine.h"
#include "../support/StoreLockHolder.h"
#include "../support/XServer.h"
#include "CountWaitSupport.h"
#include "browser/PreStatus.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "core/modGeneralTray.h"
#include "platform/Runtime.h"
#include "platform/TrayIcon.h"
#include "platform/forms/Screen.h"
#include "signin/WindowStoreWaits.h"
#include "signin/clsController.h"

using namespace restoretest;

namespace {
// An engine that meets the busy store while it recalculates but has no text to say so.
QString busyStoreFolder;
class WordlessBusyEngine : public NullEngine {
  public:
    short AccountAction(QString&) override {
        LocalStore store(busyStoreFolder);
        QString error;
        store.Load(&error);  // waits for the store's lock until the wait runs out
        return 0;
    }
};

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
        forms::Menu::SetPopupHandler(nullptr);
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
        // A stall of the machine (the window thread waiting for a CPU) is not the program's.
        EXPECT_LT(gaps.LongestOwnGapMs(), 300)
            << "longest gap " << gaps.LongestGapMs() << " ms; the machine stalled "
            << gaps.MachineStallMs() << " ms at worst";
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
    // A stall of the machine (the window thread waiting for a CPU) is not the program's.
    EXPECT_LT(gaps.LongestOwnGapMs(), 300)
        << "longest gap " << gaps.LongestGapMs() << " ms; the machine stalled "
        << gaps.MachineStallMs() << " ms at worst";
    EXPECT_EQ(r->lblUserQuota->Caption(), "Quota Used: 6 MB Out of 2,048 MB");
}

// A person's input made while the Recalculate waits for a store that another program holds
// reaches no window until the wait is over, also when the main window is resized meanwhile
// (its resize handler lets events run): a click on the tree's Delete button (made through the
// X server, as a real one) opens the delete window only once the wait has taken the store, and
// so does a click on the notification-area icon for its menu.
TEST_F(Recalculate, InputMadeWhileTheStoreIsWaitedForStartsNothingBeforeTheWaitEnds) {
    RUN_ON_X_SERVER();
    using remoteopstest::When;
    platform::SetSleepHandler([](int) {});  // the balloon's pauses
    AddToTray(r, r->mnuTray);
    r->ColumnRemoteTreeView->UserToggleCheck(Child(r->ColumnRemoteTreeView->NodeItem(1), "a.txt"));
    struct Seen {
        bool clicked = false;
        bool resizedInWait = false;
        int deleteWindowInWait = -1;  // -1: never shown
        int trayMenuInWait = -1;
    } seen;
    testing_support::StoreLockHolder holder(store.folder, true, 6 * LocalStore::kLockWaitMs);
    ASSERT_TRUE(holder.Holding());
    bool released = false;
    // Whether the Recalculate waits for the store now.
    auto waiting = [&] { return r->bRecalculating && !released; };
    forms::Menu::SetPopupHandler([&](forms::Menu* m, const QPoint&) {
        if (m == r->mnuTray && seen.trayMenuInWait < 0) seen.trayMenuInWait = waiting();
    });
    testing_support::XEventsTaken clickTaken;
    const QSize size = r->window()->size();
    When inWait([&] { return r->bRecalculating && LocalStore::LockWaitScope::Active(); },
                [&] {
                    seen.clicked = testing_support::XClick(r->Pic_Rem_Delete->widget()) &&
                                   clickTaken.Send(r->window());
                    platform::SimulateTrayMouse(517);  // right button up on the icon
                },
                "the Recalculate's wait");
    When resize(
        [&] { return seen.clicked && clickTaken.Taken(); },
        [&] { testing_support::XResizeWindow(r->window(), size.width() + 40, size.height() + 30); },
        "the click taken in");
    // Once the window has been resized, the other program lets the store go.
    When resized([&] { return r->window()->width() == size.width() + 40; },
                 [&] {
                     seen.resizedInWait = LocalStore::LockWaitScope::Active();
                     holder.Release();
                     released = true;
                 },
                 "the main window resized");
    When deleteWindow([] { return Deleteremotefrm.IsLoaded() && Deleteremotefrm->IsShownModal(); },
                      [&] {
                          seen.deleteWindowInWait = waiting();
                          QTest::mouseClick(Deleteremotefrm->Cancel->widget(), Qt::LeftButton);
                      },
                      "the delete window");
    click();
    ASSERT_TRUE(inWait.done());
    ASSERT_TRUE(seen.clicked) << "no click through the X server (XTEST)";
    EXPECT_FALSE(holder.KilledBySafety());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return deleteWindow.done() && !Deleteremotefrm.IsLoaded(); }, 30000))
        << "the held click did not open the delete window";
    ASSERT_TRUE(resized.done());
    EXPECT_TRUE(seen.resizedInWait);
    EXPECT_EQ(seen.deleteWindowInWait, 0);
    EXPECT_EQ(seen.trayMenuInWait, 0);
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty())
        << MesgBoxForm::AnsweredTexts().join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(store.folder + "/users/ann/Files/a.txt"));
}

// Two quick clicks made through the X server while the Recalculate waits for the store, a tick
// in a file's box in the tree and then a click on Delete, act once the wait has taken the store
// as they do without a wait: each press and release on the widget it was made on, the Delete
// click only after the tick's handlers have returned. The file is checked, and the delete
// window lists it (no "select something" message).
TEST_F(Recalculate, ATickAndADeleteClickMadeDuringAWaitActInTheirOrderOnTheirWidgets) {
    RUN_ON_X_SERVER();
    using remoteopstest::When;
    platform::SetSleepHandler([](int) {});  // the balloon's pauses
    forms::UniTreeViewMC* tree = r->ColumnRemoteTreeView;
    forms::TreeNode* file = Child(tree->NodeItem(1), "a.txt");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->CheckState(), forms::tvUnchecked);
    const QPoint box = CheckBoxOf(tree, file);
    // The tree's MouseMove handler lets events run (DoEvents): no press or release may be
    // handed on inside it.
    int moves = 0, inMove = 0;
    QStringList insideAMove;
    const auto moveHandler = tree->onMouseMove;
    tree->onMouseMove = [&](int b, int s, int x, int y) {
        ++moves;
        ++inMove;
        moveHandler(b, s, x, y);
        --inMove;
    };
    struct Presses : QObject {
        std::function<void(QObject*, QEvent*)> seen;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)
                seen(o, e);
            return false;
        }
    } presses;
    presses.seen = [&](QObject* o, QEvent* e) {
        if (inMove > 0 && o->isWidgetType())
            insideAMove << o->objectName() +
                               (e->type() == QEvent::MouseButtonPress ? " press" : " release");
    };
    qApp->installEventFilter(&presses);
    testing_support::StoreLockHolder holder(store.folder, true, 6 * LocalStore::kLockWaitMs);
    ASSERT_TRUE(holder.Holding());
    testing_support::XEventsTaken taken;
    bool clicked = false;
    QString listed;
    When inWait([&] { return r->bRecalculating && LocalStore::LockWaitScope::Active(); },
                [&] {
                    clicked = testing_support::XClickAt(tree->view()->viewport(), box) &&
                              testing_support::XClick(r->Pic_Rem_Delete->widget()) &&
                              taken.Send(r->window());
                },
                "the Recalculate's wait");
    When takenIn([&] { return clicked && taken.Taken(); }, [&] { holder.Release(); },
                 "the clicks taken in");
    When deleteWindow([] { return Deleteremotefrm.IsLoaded() && Deleteremotefrm->IsShownModal(); },
                      [&] {
                          listed = Deleteremotefrm->LstSyncData->Text();
                          QTest::mouseClick(Deleteremotefrm->Cancel->widget(), Qt::LeftButton);
                      },
                      "the delete window");
    MesgBoxForm::QueueAnswer(0);  // a message would not hold the case up
    click();
    ASSERT_TRUE(clicked) << "no click through the X server (XTEST)";
    ASSERT_TRUE(takenIn.done());
    EXPECT_FALSE(holder.KilledBySafety());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return deleteWindow.done() && !Deleteremotefrm.IsLoaded(); }, 30000))
        << "no delete window; messages: " << MesgBoxForm::AnsweredTexts().join('|').toStdString();
    qApp->removeEventFilter(&presses);
    tree->onMouseMove = moveHandler;
    EXPECT_GT(moves, 0);
    EXPECT_TRUE(insideAMove.isEmpty()) << "handed on inside the tree's MouseMove handler: "
                                       << insideAMove.join(", ").toStdString();
    EXPECT_EQ(file->CheckState(), forms::tvChecked);
    EXPECT_TRUE(listed.contains("a.txt")) << listed.toStdString();
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty())
        << MesgBoxForm::AnsweredTexts().join('|').toStdString();
}

// The tree's pop-up Refresh brings the quota line up to date while the used space is unknown:
// the count is walked and then kept, which needs the store. Another program takes the store
// during the walk and keeps it, so the wait to keep the count runs out; the line shows the count
// all the same, and no message is shown. A click on the tree's Delete made through the X server
// during that wait is then handed on as after a wait that takes the store: the delete window
// opens for the ticked file.
TEST_F(Recalculate, AClickMadeWhileACountWaitsToBeKeptActsWhenTheCommandGoesOnWithoutAMessage) {
    RUN_ON_X_SERVER();
    using remoteopstest::When;
    platform::SetSleepHandler([](int) {});
    // A folder to refresh (the tree keeps its ticks), and a used space that a killed step left
    // unknown.
    testing_support::WriteFile(store.folder + "/users/ann/Files/Docs/d.bin", Pattern(2 << 20, 3));
    forms::UniTreeViewMC* tree = r->ColumnRemoteTreeView;
    tree->ClearNodes();
    ASSERT_TRUE(TreeViewControl->PopulateRemoteTreeView(r, tree, false, true, true, false, false));
    StoreTakenDuringACount count(store.folder);
    forms::TreeNode* docs = Child(tree->NodeItem(1), "Docs");
    ASSERT_NE(docs, nullptr);
    tree->UserToggleCheck(Child(tree->NodeItem(1), "a.txt"));
    tree->setSelectedItem(docs);
    testing_support::XEventsTaken taken;
    bool clicked = false;
    When inWait([&] { return count.Held() && testing_support::WaitsForStoreLock(store.folder); },
                [&] {
                    clicked = testing_support::XClick(r->Pic_Rem_Delete->widget()) &&
                              taken.Send(r->window());
                },
                "the wait to keep the count");
    QString listed;
    When deleteWindow([] { return Deleteremotefrm.IsLoaded() && Deleteremotefrm->IsShownModal(); },
                      [&] {
                          listed = Deleteremotefrm->LstSyncData->Text();
                          QTest::mouseClick(Deleteremotefrm->Cancel->widget(), Qt::LeftButton);
                      },
                      "the delete window");
    remoteopstest::MessageBoxesClicked boxes;
    r->popmnurefremote->onClick();
    ASSERT_TRUE(count.Walked());
    testing_support::StoreLockHolder* holder = count.Holder();
    ASSERT_TRUE(holder && holder->Holding());
    ASSERT_TRUE(inWait.done());
    ASSERT_TRUE(clicked) << "no click through the X server (XTEST)";
    // Whatever input could still come has been taken in and handled.
    ASSERT_TRUE(taken.Send(r->window()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken.Taken(); }, 10000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return deleteWindow.done() && !Deleteremotefrm.IsLoaded(); }, 10000))
        << "the click made during the wait did not open the delete window";
    EXPECT_TRUE(listed.contains("a.txt")) << listed.toStdString();
    EXPECT_FALSE(holder->KilledBySafety());
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
    EXPECT_EQ(r->lblUserQuota->Caption(), "Quota Used: 3 MB Out of 2,048 MB");
    // The count was not kept: the store was busy.
    LocalStore read(store.folder);
    holder->Release();
    ASSERT_TRUE(read.Load(nullptr));
    EXPECT_EQ(read.Find(kAccount)->usedBytes, -1);
    EXPECT_TRUE(QFileInfo::exists(store.folder + "/users/ann/Files/a.txt"));
}

namespace {
// Input made through the X server while the tree's pop-up Refresh of a folder waits for the
// store to bring the quota line up to date, and how that wait ends.
struct RefreshInput {
    const char* name;
    bool onDelete;     // a click on the toolbar's Delete (else in a folder's check box)
    bool keepRunsOut;  // the wait to keep a count runs out (else the wait takes the store)
};

void PrintTo(const RefreshInput& c, std::ostream* os) {
    *os << c.name;
}

class InputInARefreshWait : public Recalculate,
                            public ::testing::WithParamInterface<RefreshInput> {};
}  // namespace

// The pop-up Refresh of a folder (Photos) brings the quota line up to date first, which waits
// for the store, and then lists the folder again with the main window switched off and the
// please-wait window shown, where only the window system's own events run. Input made through
// the X server during the wait acts only once the refresh is over and the window is on again,
// as the same input made without a wait does: a click on Delete opens the delete window for the
// ticked folder (Mixed) after the refresh, and OK there deletes it while the tree is whole; a
// click in another folder's check box (Docs) ticks it.
TEST_P(InputInARefreshWait, ActsOnceTheRefreshIsOver) {
    RUN_ON_X_SERVER();
    using remoteopstest::When;
    const RefreshInput c = GetParam();
    platform::SetSleepHandler([](int) {});
    const QString files = store.folder + "/users/ann/Files/";
    for (const char* f : {"Docs/d.txt", "Mixed/m@_!#.txt", "Photos/p1.jpg", "Photos/été€中.jpg"})
        testing_support::WriteFile(files + QString::fromUtf8(f), "x");
    forms::UniTreeViewMC* tree = r->ColumnRemoteTreeView;
    tree->ClearNodes();
    ASSERT_TRUE(TreeViewControl->PopulateRemoteTreeView(r, tree, false, true, true, false, false));
    forms::TreeNode* root = tree->NodeItem(1);
    forms::TreeNode* docs = Child(root, "Docs");
    forms::TreeNode* photos = Child(root, "Photos");
    ASSERT_TRUE(docs && photos && Child(root, "Mixed"));
    tree->UserToggleCheck(Child(root, "Mixed"));
    tree->setSelectedItem(photos);  // as the right-click that opens the pop-up menu selects it
    const QPoint box = CheckBoxOf(tree, docs);

    std::optional<StoreTakenDuringACount> count;
    std::unique_ptr<testing_support::StoreLockHolder> taking;
    if (c.keepRunsOut) {
        count.emplace(store.folder);
    } else {
        taking = std::make_unique<testing_support::StoreLockHolder>(store.folder, true,
                                                                    6 * LocalStore::kLockWaitMs);
        ASSERT_TRUE(taking->Holding());
    }
    auto holder = [&] { return count ? count->Holder() : taking.get(); };
    testing_support::XEventsTaken taken;
    bool clicked = false;
    When inWait(
        [&] { return holder() && testing_support::WaitsForStoreLock(store.folder); },
        [&] {
            clicked = (c.onDelete ? testing_support::XClick(r->Pic_Rem_Delete->widget())
                                  : testing_support::XClickAt(tree->view()->viewport(), box)) &&
                      taken.Send(r->window());
        },
        "the wait for the store");
    // The other program lets the store go once the click is in, unless the wait is to run out.
    When takenIn([&] { return clicked && taken.Taken(); },
                 [&] {
                     if (taking) taking->Release();
                 },
                 "the click taken in");
    bool refreshOver = false;
    struct AtTheDeleteWindow {
        bool refreshOver = false;
        bool pleaseWaitShown = true;
        bool mainWindowOn = false;
        QString listed;
    };
    std::optional<AtTheDeleteWindow> seen;
    std::optional<When> deleteWindow;
    if (c.onDelete) {
        deleteWindow.emplace(
            [] { return Deleteremotefrm.IsLoaded() && Deleteremotefrm->IsShownModal(); },
            [&] {
                seen = AtTheDeleteWindow{refreshOver, PreStatus.IsLoaded() && PreStatus->Visible(),
                                         r->Enabled(), Deleteremotefrm->LstSyncData->Text()};
                holder()->Release();  // the delete needs the store
                QTest::mouseClick(Deleteremotefrm->lbl_OK->widget(), Qt::LeftButton);
            },
            "the delete window");
    }
    remoteopstest::MessageBoxesClicked boxes;
    r->popmnurefremote->onClick();
    refreshOver = true;
    ASSERT_TRUE(inWait.done());
    ASSERT_TRUE(clicked) << "no click through the X server (XTEST)";
    ASSERT_TRUE(takenIn.done());
    EXPECT_FALSE(holder()->KilledBySafety());
    EXPECT_FALSE(PreStatus.IsLoaded());
    EXPECT_TRUE(r->Enabled());
    EXPECT_NE(Child(photos, "p1.jpg"), nullptr);
    // Whatever input could still come has been taken in and handled.
    ASSERT_TRUE(taken.Send(r->window()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken.Taken(); }, 10000));
    if (c.onDelete) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return deleteWindow->done() && !Deleteremotefrm.IsLoaded(); }, 10000))
            << "the click made during the wait did not open the delete window";
        ASSERT_TRUE(seen.has_value());
        EXPECT_TRUE(seen->refreshOver) << "the delete window opened in the middle of the refresh";
        EXPECT_FALSE(seen->pleaseWaitShown);
        EXPECT_TRUE(seen->mainWindowOn);
        EXPECT_EQ(seen->listed, "Mixed/\r\n");
        EXPECT_FALSE(QFileInfo::exists(files + "Mixed"));
        EXPECT_TRUE(QFileInfo::exists(files + "Docs/d.txt"));
        EXPECT_TRUE(QFileInfo::exists(files + QString::fromUtf8("Photos/été€中.jpg")));
        forms::TreeNode* listedAgain = tree->NodeItem(1);
        EXPECT_EQ(Child(listedAgain, "Mixed"), nullptr);
        EXPECT_NE(Child(listedAgain, "Photos"), nullptr);
    } else {
        EXPECT_TRUE(QTest::qWaitFor([&] { return docs->CheckState() == forms::tvChecked; }, 10000))
            << "the click in the check box made during the wait did not tick it";
        EXPECT_EQ(Child(root, "Mixed")->CheckState(), forms::tvChecked);
    }
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    PopupRefresh, InputInARefreshWait,
    ::testing::Values(RefreshInput{"DeleteThenOkWhenTheWaitTakesTheStore", true, false},
                      RefreshInput{"DeleteThenOkWhenTheKeepOfACountRunsOut", true, true},
                      RefreshInput{"CheckBoxWhenTheWaitTakesTheStore", false, false},
                      RefreshInput{"CheckBoxWhenTheKeepOfACountRunsOut", false, true}),
    [](const ::testing::TestParamInfo<RefreshInput>& i) { return std::string(i.param.name); });

namespace {
// A right-click on the notification-area icon and then Down and Return, made through the X
// server: without a wait, or while the Recalculate waits for the store that another program
// holds (it lets the store go once the input is in).
struct TrayInput {
    const char* name;
    bool inAWait;
};

void PrintTo(const TrayInput& c, std::ostream* os) {
    *os << c.name;
}

class TrayMenuByKeys : public Recalculate, public ::testing::WithParamInterface<TrayInput> {};
}  // namespace

// The click opens the tray menu, Down picks its first item (Minimize) and Return runs it: the
// window is minimized and the menu gone. Made during a wait that takes the store, the same input
// acts the same once the wait is over: the click is handed on in its place, before the keys.
TEST_P(TrayMenuByKeys, MinimizesTheWindowAsWithoutAWait) {
    RUN_ON_X_SERVER();
    using remoteopstest::When;
    const TrayInput c = GetParam();
    platform::SetSleepHandler([](int) {});  // the balloon's pauses
    testing_support::XTrayHost area;
    ASSERT_TRUE(area.Ready()) << "no notification area on the X server";
    AddToTray(r, r->mnuTray);
    ASSERT_TRUE(platform::TrayAvailable());
    // The client has taken in the area's announcement (it makes its icon anew then), and the
    // icon it has now is docked.
    testing_support::XEventsTaken taken;
    ASSERT_TRUE(taken.Send(r->window()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken.Taken(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return area.IconShown(); }, 10000)) << "no icon docked";
    r->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(r->window()));
    ASSERT_FALSE(r->window()->isMinimized());
    // A menu or window that the keys leave open is closed after a while, so that the case ends.
    QTimer giveUp;
    restoretest::ArmGiveUp(giveUp, 30000);
    giveUp.start();
    bool made = false;
    auto input = [&] {
        made = testing_support::XClickOnScreen(area.IconCenter(), 3) &&
               testing_support::XKeys({0xff54, 0xff0d}) && taken.Send(r->window());
    };
    bool madeInWait = false;
    if (c.inAWait) {
        testing_support::StoreLockHolder holder(store.folder, true, 6 * LocalStore::kLockWaitMs);
        ASSERT_TRUE(holder.Holding());
        When inWait([&] { return r->bRecalculating && LocalStore::LockWaitScope::Active(); }, input,
                    "the Recalculate's wait");
        When inputIn([&] { return made && taken.Taken(); },
                     [&] {
                         madeInWait = r->bRecalculating && LocalStore::LockWaitScope::Active() &&
                                      !r->window()->isMinimized() &&
                                      !QApplication::activePopupWidget();
                         holder.Release();
                     },
                     "the input taken in");
        click();
        ASSERT_TRUE(inWait.done());
        ASSERT_TRUE(inputIn.done());
        EXPECT_TRUE(madeInWait) << "the input acted during the wait";
        EXPECT_FALSE(holder.KilledBySafety());
    } else {
        input();
        ASSERT_TRUE(QTest::qWaitFor([&] { return taken.Taken(); }, 10000));

    }
    ASSERT_TRUE(made) << "no input through the X server (XTEST)";
    EXPECT_TRUE(QTest::qWaitFor([&] { return r->window()->isMinimized(); }, 10000))
        << "the window was not minimized";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the tray menu stayed open";
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
}

INSTANTIATE_TEST_SUITE_P(Tray, TrayMenuByKeys,
                         ::testing::Values(TrayInput{"WithoutAWait", false},
                                           TrayInput{"InAWaitThatTakesTheStore", true}),
                         [](const ::testing::TestParamInfo<TrayInput>& i) {
                             return std::string(i.param.name);
                         });

namespace {
// What a person does while the Recalculate waits for the store, and how the wait ends.
struct InputInAWait {
    const char* name;
    bool storeLetGo;     // the other program lets the store go once the input is in
    bool typeAndDelete;  // a click in the search box, keys typed there, a click on Delete
    bool closeRequest;   // the window manager asks the main window to close
    bool trayClick;
};

void PrintTo(const InputInAWait& c, std::ostream* os) {
    *os << c.name;
}

class InputInAWaitThatEnds : public Recalculate,
                             public ::testing::WithParamInterface<InputInAWait> {};
}  // namespace

// Input made through the X server while the Recalculate waits for the store acts as the same
// input made without a wait when the wait takes the store: typed keys go into the box clicked
// before them, the Delete click opens the delete window afterwards, and a close request that
// comes while that window is up is refused as for any window it blocks (one made alone ends the
// program). When the wait runs out, all of it is dropped, the close request and the tray click
// included: the real busy message (its modal loop running, answered by a real click) says to try
// again, and nothing else happens.
TEST_P(InputInAWaitThatEnds, AsWithoutAWaitOrDroppedWithTheBusyMessage) {
    RUN_ON_X_SERVER();
    using remoteopstest::When;
    const InputInAWait c = GetParam();
    platform::SetSleepHandler([](int) {});  // the balloon's pauses
    AddToTray(r, r->mnuTray);
    r->ColumnRemoteTreeView->UserToggleCheck(Child(r->ColumnRemoteTreeView->NodeItem(1), "a.txt"));
    r->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(r->window()));
    const QString placeholder = r->txtSearchText->Text();
    const QString typed = "a@_!#+?é€中";
    struct Seen {
        bool madeInWait = false;
        bool deleteWindowAfterWait = false;
        bool trayMenu = false;
        int endsAtBox = -1;  // the requests to end the program made when the box showed
    } seen;
    forms::Menu::SetPopupHandler([&](forms::Menu* m, const QPoint&) {
        if (m == r->mnuTray) seen.trayMenu = true;
    });
    testing_support::StoreLockHolder holder(store.folder, true, 6 * LocalStore::kLockWaitMs);
    ASSERT_TRUE(holder.Holding());
    testing_support::XEventsTaken taken;
    bool made = false;
    When inWait([&] { return r->bRecalculating && LocalStore::LockWaitScope::Active(); },
                [&] {
                    made = true;
                    if (c.typeAndDelete) {
                        made = made && testing_support::XClick(r->txtSearchText->widget()) &&
                               testing_support::XType(typed) &&
                               testing_support::XClick(r->Pic_Rem_Delete->widget());
                    }
                    if (c.closeRequest) made = made && testing_support::XCloseRequest(r->window());
                    if (c.trayClick)
                        platform::SimulateTrayMouse(517);  // right button up on the icon
                    made = made && taken.Send(r->window());
                },
                "the Recalculate's wait");
    When inputIn([&] { return made && taken.Taken(); },
                 [&] {
                     seen.madeInWait = r->bRecalculating && LocalStore::LockWaitScope::Active() &&
                                       !WindowStoreWaits::StoreBusy();
                     if (c.storeLetGo) holder.Release();
                 },
                 "the input taken in");
    // The busy message, a real modal box: its button is clicked through the X server.
    remoteopstest::MessageBoxesClicked boxes(
        [&] { seen.endsAtBox = testing_support::EndRequests(); });
    When deleteWindow([] { return Deleteremotefrm.IsLoaded() && Deleteremotefrm->IsShownModal(); },
                      [&] {
                          seen.deleteWindowAfterWait =
                              !r->bRecalculating || !LocalStore::LockWaitScope::Active();
                          QTest::mouseClick(Deleteremotefrm->Cancel->widget(), Qt::LeftButton);
                      },
                      "the delete window");
    click();
    ASSERT_TRUE(made) << "no input through the X server (XTEST)";
    ASSERT_TRUE(inputIn.done());
    EXPECT_TRUE(seen.madeInWait);
    EXPECT_FALSE(holder.KilledBySafety());
    holder.Release();
    // Whatever input could still come has been taken in and handled.
    ASSERT_TRUE(taken.Send(r->window()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken.Taken(); }, 10000));
    if (c.typeAndDelete && c.storeLetGo) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return deleteWindow.done() && !Deleteremotefrm.IsLoaded(); }, 30000))
            << "the held click did not open the delete window";
    }
    for (int i = 0; i < 20; ++i) QTest::qWait(10);

    if (c.storeLetGo) {
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
        EXPECT_EQ(r->txtSearchText->Text(), c.typeAndDelete ? typed : placeholder);
        EXPECT_EQ(deleteWindow.done(), c.typeAndDelete);
        if (c.typeAndDelete) {
            EXPECT_TRUE(seen.deleteWindowAfterWait);
        }
        // Made after the Delete click, the close request came while the delete window was up.
        EXPECT_EQ(testing_support::EndRequests() > 0, c.closeRequest && !c.typeAndDelete);
    } else {
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].contains("account store is busy") &&
                    boxes.Texts()[0].contains("try again", Qt::CaseInsensitive))
            << boxes.Texts()[0].toStdString();
        EXPECT_EQ(seen.endsAtBox, 0) << "the close request ended the program under the box";
        EXPECT_FALSE(boxes.Stuck()) << "the busy message did not take the click on its button";
        EXPECT_EQ(r->txtSearchText->Text(), placeholder);
        EXPECT_FALSE(deleteWindow.done());
        EXPECT_FALSE(Deleteremotefrm.IsLoaded());
        EXPECT_FALSE(seen.trayMenu);
        EXPECT_EQ(testing_support::EndRequests(), 0);
        EXPECT_TRUE(r->window()->isVisible());
    }
    EXPECT_TRUE(QFileInfo::exists(store.folder + "/users/ann/Files/a.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, InputInAWaitThatEnds,
    ::testing::Values(InputInAWait{"RunsOut", false, true, true, true},
                      InputInAWait{"TakesTheStore", true, true, true, false},
                      InputInAWait{"TakesTheStoreThenCloses", true, false, true, false}),
    [](const ::testing::TestParamInfo<InputInAWait>& i) { return std::string(i.param.name); });

// Events that a wait for the store lets run may reach a step on the store (here a timer asks for
// the quota, just as the other program lets the store go and the client's own wait takes it):
// such a step does not wait for the lock that the client's own wait below it holds. It gives up
// at once, or reads along with the wait below (a read shares the lock), and the command below
// goes on with the store it got: nothing says the store is busy when no other program holds it.
TEST_F(Recalculate, AStoreStepFromEventsOfAWaitDoesNotWaitForTheClientsOwnLock) {
    using remoteopstest::When;
    platform::SetSleepHandler([](int) {});
    // Whether a lock other than this test's own holds the store (the test takes it for a moment
    // when it is free).
    auto lockedElsewhere = [this] {
        const int fd = ::open(QFile::encodeName(store.folder + "/accounts.lock").constData(),
                              O_RDWR | O_CLOEXEC);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) ::close(fd);
        return locked;
    };
    testing_support::StoreLockHolder holder(store.folder, true, 6 * LocalStore::kLockWaitMs);
    ASSERT_TRUE(holder.Holding());
    bool ownWaitTookIt = false;
    QString nestedReply = "not run";
    bool busyForTheCommand = true;
    MesgBoxForm::QueueAnswer(0);  // a message would not hold the case up
    When inWait(
        [&] {
            return r->bRecalculating && LocalStore::LockWaitScope::Active() &&
                   testing_support::WaitsForStoreLock(store.folder);
        },
        [&] {
            holder.Release();
            // The wait's helper takes the lock in the kernel while its events run here.
            QElapsedTimer clock;
            clock.start();
            while (!(ownWaitTookIt = lockedElsewhere()) && clock.elapsed() < 20000)
                QThread::msleep(1);
            nestedReply = clsController->Cont_GetQuotaInfo();
            busyForTheCommand = WindowStoreWaits::StoreBusy();
        },
        "the Recalculate's wait");
    click();
    ASSERT_TRUE(inWait.done());
    ASSERT_TRUE(ownWaitTookIt);
    // The step got nothing or the quota as stored, and did not count as the store being found
    // busy.
    EXPECT_TRUE(nestedReply.isEmpty() || nestedReply == "1/2048") << nestedReply.toStdString();
    EXPECT_FALSE(busyForTheCommand);
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty())
        << MesgBoxForm::AnsweredTexts().join('|').toStdString();
    EXPECT_EQ(r->lblUserQuota->Caption(), "Quota Used: 1 MB Out of 2,048 MB");
    EXPECT_FALSE(r->bRecalculating);
}

// The engine met the busy store but gives no text of its own: the one message still says, in
// words, that the store is busy.
TEST_F(Recalculate, ABusyStoreIsToldInWordsWhenTheEngineHasNoText) {
    platform::SetSleepHandler([](int) {});
    busyStoreFolder = store.folder;
    SetServiceEngineFactory(
        []() -> std::unique_ptr<IServiceEngine> { return std::make_unique<WordlessBusyEngine>(); });
    ASSERT_TRUE(clsController->Cont_login(kAccount, kPassword));
    MesgBoxForm::QueueAnswer(0);
    testing_support::StoreLockHolder holder(store.folder, true, 6 * LocalStore::kLockWaitMs);
    ASSERT_TRUE(holder.Holding());
    click();
    EXPECT_FALSE(holder.KilledBySafety());
    ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts()[0].contains("account store is busy"))
        << "[" << MesgBoxForm::AnsweredTexts()[0].toStdString() << "]";
}
