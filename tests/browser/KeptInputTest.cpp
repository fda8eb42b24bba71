// Input made through the X server while a command waits for the store that another program
// holds, handed on once the wait is over to what takes the same input then: the pop-up menu that
// a kept click opened, the modal window or message box that kept input opened, the main window
// again once a non-modal please-wait window is gone. Each row is made once without a wait, once
// during a wait that takes the store, and once during a wait to keep a count that runs out (the
// command goes on and hands the input on), and acts the same in all three. Elsewhere: the
// notification-area menu opened by a kept click and its keys (RecalculateTest, TrayMenuByKeys),
// the delete window and a close request under it (InputInAWaitThatEnds), input dropped with the
// busy message after a wait that runs out (InputInAWaitThatEnds), keys after a kept click that
// opened a window that is not modal (platform InputHoldTest).
#include <QApplication>
#include <QScrollBar>
#include <optional>
#include <ostream>

#include "../remoteops/RemoteOpsTestSupport.h"
#include "../restore/RestoreTestSupport.h"
#include "../support/StoreLockHolder.h"
#include "../support/TestSupport.h"
#include "../support/XServer.h"
#include "CountWaitSupport.h"
#include "browser/PreStatus.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "platform/InputHold.h"
#include "platform/Runtime.h"

using namespace restoretest;

namespace {

// One piece of input, made through the X server.
enum class In {
    RightClickDocs,  // right button on the folder Docs: its pop-up menu opens
    S,               // the key s (the menu's &Search)
    Down,            // arrow down
    Return,          // Enter
    Esc,             // Escape
    ClickDelete,     // left click on the toolbar's Delete
    TickFile,        // left click in the check box of the file a.txt
    WheelTree,       // the wheel turned down one notch over the tree
    CloseRequest,    // the window manager asks the main window to close
    ClickSearchBox,  // left click in the main window's search box
    MoveAway,        // the pointer moved to the toolbar's Delete, no button pressed
    Type,            // the text kTyped typed on the keyboard
    TypeD,           // the letter d typed
    ClickMusic,      // left click on the folder Music (twice: a double click opens it)
};

const QString kTyped = QString::fromUtf8("d@_!#+?é€中");

// How the wait that the input is made in ends.
enum class Wait {
    None,           // no wait: the same input made live
    TakesTheStore,  // the quota line's Recalculate waits, the other program lets go
    KeepRunsOut,    // the pop-up Refresh's wait to keep its count runs out; the command goes on
};

// What the input did, as seen once all of it had been handed on.
struct Outcome {
    QString searchScope{};  // the search window's scope ("" when it never showed)
    QString searchKey{};    // what its key box held then
    QStringList results{};  // the rows it listed then
    QString box{};          // the text of a message box that showed
    bool boxLeft = false;   // the box was still up then (the test answered it)
    bool menuLeft = false;  // a pop-up menu was still open then
    bool endRequested = false;
    bool fileTicked = false;
    bool treeScrolled = false;
    bool docsListedAgain = false;  // the file added behind the client's back shows in Docs
    bool musicOpen = false;
    QString searchBox{};  // the main window's search box
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{search \"" << o.searchScope.toStdString() << "\" key \"" << o.searchKey.toStdString()
        << "\" results \"" << o.results.join('|').toStdString() << "\" box \""
        << o.box.toStdString() << "\"" << (o.boxLeft ? " left" : "")
        << (o.menuLeft ? " menuLeft" : "") << (o.endRequested ? " endRequested" : "")
        << (o.fileTicked ? " fileTicked" : "") << (o.treeScrolled ? " treeScrolled" : "")
        << (o.docsListedAgain ? " docsListedAgain" : "") << (o.musicOpen ? " musicOpen" : "")
        << " searchBox \"" << o.searchBox.toStdString() << "\"}";
}

struct Row {
    const char* name;
    std::vector<In> input;
    Outcome expected;
};

struct Case {
    Row row;
    Wait wait;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.row.name;
}

class KeptInput : public ::testing::TestWithParam<Case> {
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
        platform::SetSleepHandler([](int) {});  // the balloon's pauses
        tree = r->ColumnRemoteTreeView;
        root = tree->NodeItem(1);
        // Docs and Zed are open (a refresh lists them again without moving the rows below).
        for (const char* name : {"Docs", "Zed"}) {
            forms::TreeNode* folder = Child(root, name);
            ASSERT_NE(folder, nullptr) << name;
            tree->UserExpand(folder);
            ASSERT_TRUE(QTest::qWaitFor([&] { return folder->Child() != nullptr; }, 10000));
        }
        ASSERT_TRUE(
            QTest::qWaitFor([] { return !PreStatus.IsLoaded() || !PreStatus->Visible(); }, 10000));
        r->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(r->window()));
        placeholder = r->txtSearchText->Text();
    }
    void TearDown() override {
        platform::SetSleepHandler(nullptr);
        forms::Menu::SetPopupHandler(nullptr);
    }

    forms::TreeNode* node(const QString& path) {
        forms::TreeNode* n = root;
        for (const QString& part : path.split('/')) n = n ? Child(n, part) : nullptr;
        return n;
    }
    QPoint rowOnScreen(forms::TreeNode* n) {
        const QModelIndex i = IndexOf(tree, n);
        return tree->view()->viewport()->mapToGlobal(tree->view()->visualRect(i).center());
    }
    QPoint middleOnScreen(QWidget* w) { return w->mapToGlobal(w->rect().center()); }

    bool make(In in) {
        using namespace testing_support;
        switch (in) {
            case In::RightClickDocs:
                return XClickOnScreen(rowOnScreen(node("Docs")), 3);
            case In::S:
                return XKeys({0x73});
            case In::Down:
                return XKeys({0xff54});
            case In::Return:
                return XKeys({0xff0d});
            case In::Esc:
                return XKeys({0xff1b});
            case In::ClickDelete:
                return XClick(r->Pic_Rem_Delete->widget());
            case In::TickFile:
                return XClickAt(tree->view()->viewport(), CheckBoxOf(tree, node("a.txt")));
            case In::WheelTree:
                return XClickOnScreen(middleOnScreen(tree->view()->viewport()), 5);
            case In::CloseRequest:
                return XCloseRequest(r->window());
            case In::ClickSearchBox:
                return XClick(r->txtSearchText->widget());
            case In::MoveAway:
                return XMovePointer(middleOnScreen(r->Pic_Rem_Delete->widget()));
            case In::Type:
                return XType(kTyped);
            case In::TypeD:
                return XType("d");
            case In::ClickMusic:
                return XClickOnScreen(rowOnScreen(node("Music")), 1);
        }
        return false;
    }

    Store store{[] {
        std::map<QString, QByteArray> files{
            {"a.txt", "a"}, {"Docs/d.txt", "d"}, {"Music/m.mp3", "m"}, {"Zed/z.txt", "z"}};
        for (int i = 0; i < 40; ++i)
            files[QStringLiteral("f%1.txt").arg(i, 2, 10, QChar('0'))] = "f";
        return files;
    }()};
    RuzudForm* r = nullptr;
    forms::UniTreeViewMC* tree = nullptr;
    forms::TreeNode* root = nullptr;
    QString placeholder;
};

}  // namespace

TEST_P(KeptInput, ActsAsTheSameInputMadeWithoutAWait) {
    RUN_ON_X_SERVER();
    // Input that the client keeps and hands on in a loop without end fails the case.
    testing_support::RunawayGuard guard(500, 150000);
    using remoteopstest::When;
    const Case c = GetParam();
    // Added behind the client's back: it shows once Docs is listed again.
    testing_support::WriteFile(store.folder + "/users/ann/Files/Docs/n.txt", "n");
    Outcome seen;
    // A command or window that the input leaves running is ended after a while, so that the
    // case fails instead of hanging.
    QTimer giveUp;
    ArmGiveUp(giveUp, 60000);
    giveUp.start();

    // The input is made one piece at a time, each once the client has taken in the one before
    // (as a person makes it, seeing what it did when there is no wait).
    testing_support::XEventsTaken taken;
    bool started = false, made = false, failed = false;
    std::size_t next = 0;
    auto input = [&] { started = true; };
    auto pace = [&] {
        if (!started || made || failed || (next > 0 && !taken.Taken())) return;
        // A window that came up is looked at first: typing goes on once it is active.
        if (QWindow* modal = QGuiApplication::modalWindow();
            modal && QGuiApplication::focusWindow() != modal)
            return;
        if (next == c.row.input.size()) {
            made = true;
            return;
        }
        failed = !make(c.row.input[next++]) || !taken.Send(r->window());
    };
    // The windows that the input opens, as they show.
    struct Shown : QObject {
        std::function<void(QObject*)> seen;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && o->isWidgetType()) seen(o);
            return false;
        }
    } shown;
    shown.seen = [&](QObject* o) {
        if (frmSearchRemote.IsLoaded() && o == frmSearchRemote->window())
            seen.searchScope = frmSearchRemote->lblSearchpath->Caption();
        if (MesgBox.IsLoaded() && o == MesgBox->window())
            seen.box = MesgBox->lblText->Caption() + MesgBox->lblSmallText->Caption();
    };
    qApp->installEventFilter(&shown);

    // The other program's hold on the store.
    std::unique_ptr<testing_support::StoreLockHolder> taking;
    std::optional<StoreTakenDuringACount> count;
    auto holder = [&] { return count ? count->Holder() : taking.get(); };
    std::optional<When> inWait, letGo;
    bool commandOver = c.wait == Wait::None;
    if (c.wait == Wait::TakesTheStore) {
        taking = std::make_unique<testing_support::StoreLockHolder>(store.folder, true,
                                                                    6 * LocalStore::kLockWaitMs);
        ASSERT_TRUE(taking->Holding());
        inWait.emplace([&] { return r->bRecalculating && LocalStore::LockWaitScope::Active(); },
                       input, "the Recalculate's wait");
        letGo.emplace([&] { return made && taken.Taken(); }, [&] { taking->Release(); },
                      "the input taken in");
    } else if (c.wait == Wait::KeepRunsOut) {
        count.emplace(store.folder);
        inWait.emplace(
            [&] { return count->Held() && testing_support::WaitsForStoreLock(store.folder); },
            input, "the wait to keep the count");
        // Once the wait has run out, the store is free for what the input does.
        letGo.emplace(
            [&] {
                return made && taken.Taken() && !testing_support::WaitsForStoreLock(store.folder);
            },
            [&] { count->Holder()->Release(); }, "the wait run out");
    }

    // Watches the windows the input opens. Once all of it has been handed on, it notes what is
    // up and ends it, so that the command or the loop below it goes on.
    QTimer watch;
    watch.setInterval(0);
    bool done = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        pace();
        const bool settled = made && taken.Taken() && platform::InputHold::Pending() == 0 &&
                             (!letGo || letGo->done());
        if (!settled) return;
        if (QWidget* menu = QApplication::activePopupWidget()) {
            seen.menuLeft = true;
            menu->close();
            return;
        }
        if (MesgBox.IsLoaded() && MesgBox->IsShownModal()) {
            seen.boxLeft = true;
            MesgBox->Hide();
            return;
        }
        if (frmSearchRemote.IsLoaded() && frmSearchRemote->IsShownModal()) {
            if (bSearchRunning) return;
            seen.searchKey = frmSearchRemote->txt_Searchkey->Text();
            seen.results = remoteopstest::Rows();
            frmSearchRemote->Hide();
            return;
        }
        if (commandOver) done = true;
    });
    watch.start();

    switch (c.wait) {
        case Wait::None:
            input();
            break;
        case Wait::TakesTheStore:
            QTest::mousePress(r->lblrecalculate->widget(), Qt::LeftButton, {}, QPoint(4, 4));
            QTest::mouseRelease(r->lblrecalculate->widget(), Qt::LeftButton, {}, QPoint(4, 4));
            break;
        case Wait::KeepRunsOut:
            tree->setSelectedItem(node("Zed"));
            r->popmnurefremote->onClick();
            break;
    }
    commandOver = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return done || failed; }, 90000))
        << "the input never settled";
    watch.stop();
    qApp->removeEventFilter(&shown);
    ASSERT_FALSE(failed) << "no input through the X server (XTEST)";
    if (inWait) {
        EXPECT_TRUE(inWait->done());
    }
    if (holder()) {
        EXPECT_FALSE(holder()->KilledBySafety());
    }

    seen.endRequested = testing_support::EndRequests() > 0;
    seen.fileTicked = node("a.txt") && node("a.txt")->CheckState() == forms::tvChecked;
    seen.treeScrolled = tree->view()->verticalScrollBar()->value() > 0;
    seen.docsListedAgain = node("Docs/n.txt") != nullptr;
    seen.musicOpen = node("Music") && node("Music")->Expanded();
    seen.searchBox = r->txtSearchText->Text() == placeholder ? QString() : r->txtSearchText->Text();
    EXPECT_EQ(seen, c.row.expected);
}

namespace {
using I = In;
const QString kDocs = QStringLiteral("My Orvane/Docs/");
const QString kSelect = QStringLiteral("Select the file(s)/folder(s) to delete.");
const QString kSize = QStringLiteral("Size of folder 'My Orvane/Docs' is 2.00 B");

// Down picks the menu's first item that can be chosen (Get folder size), a second Down
// Search, a third Refresh.
const Row kRows[] = {
    // A pop-up menu that a kept right-click opened takes the keys after it (its accelerator,
    // the arrows and Enter, Esc), also when the pointer moved away meanwhile; a click beside it
    // closes it and goes no further; the wheel leaves it open; the close request goes to the
    // main window (which asks to end the program).
    {"RightClickThenS", {I::RightClickDocs, I::S}, {.searchScope = kDocs}},
    {"RightClickThenMoveThenS", {I::RightClickDocs, I::MoveAway, I::S}, {.searchScope = kDocs}},
    {"RightClickThenDownReturn",
     {I::RightClickDocs, I::Down, I::Return},
     {.box = kSize, .boxLeft = true}},
    {"RightClickThenEscThenTyped",
     {I::RightClickDocs, I::Esc, I::ClickSearchBox, I::Type},
     {.searchBox = kTyped}},
    {"RightClickThenTick", {I::RightClickDocs, I::TickFile}, {}},
    {"RightClickThenClickBeside", {I::RightClickDocs, I::ClickSearchBox}, {}},
    {"RightClickThenWheel", {I::RightClickDocs, I::WheelTree}, {.menuLeft = true}},
    {"RightClickThenCloseRequest",
     {I::RightClickDocs, I::CloseRequest},
     {.menuLeft = true, .endRequested = true}},
    // A modal window that kept input opened takes the keys after it; clicks, the wheel and a
    // close request made on the main window are refused as that window refuses them.
    {"SearchThenTyped",
     {I::RightClickDocs, I::Down, I::Down, I::Return, I::Type},
     {.searchScope = kDocs, .searchKey = kTyped}},
    {"SearchThenTypedAndReturn",
     {I::RightClickDocs, I::S, I::TypeD, I::Return},
     {.searchScope = kDocs, .searchKey = "d", .results = {"Docs/d.txt"}}},
    {"SearchThenTick", {I::RightClickDocs, I::S, I::TickFile}, {.searchScope = kDocs}},
    {"SearchThenWheel", {I::RightClickDocs, I::S, I::WheelTree}, {.searchScope = kDocs}},
    {"SearchThenCloseRequest", {I::RightClickDocs, I::S, I::CloseRequest}, {.searchScope = kDocs}},
    // The same for a message box that a kept click opened: Enter answers it.
    {"MessageThenReturn", {I::ClickDelete, I::Return}, {.box = kSelect}},
    {"MessageThenTick", {I::ClickDelete, I::TickFile}, {.box = kSelect, .boxLeft = true}},
    {"MessageThenWheel", {I::ClickDelete, I::WheelTree}, {.box = kSelect, .boxLeft = true}},
    {"MessageThenCloseRequest",
     {I::ClickDelete, I::CloseRequest},
     {.box = kSelect, .boxLeft = true}},
    // The menu's Refresh lists Docs again behind the please-wait window (not a modal one, and
    // it does not take the keyboard) with the main window switched off: what comes after it
    // acts on the main window once the refresh is over.
    {"RefreshThenTyped",
     {I::RightClickDocs, I::Down, I::Down, I::Down, I::Return, I::ClickSearchBox, I::Type},
     {.docsListedAgain = true, .searchBox = kTyped}},
    {"RefreshThenWheel",
     {I::RightClickDocs, I::Down, I::Down, I::Down, I::Return, I::WheelTree},
     {.treeScrolled = true, .docsListedAgain = true}},
    {"RefreshThenCloseRequest",
     {I::RightClickDocs, I::Down, I::Down, I::Down, I::Return, I::CloseRequest},
     {.endRequested = true, .docsListedAgain = true}},
    // A double click opens a folder (listed behind the please-wait window); keys typed after it
    // go where they went before.
    {"DoubleClickThenTyped",
     {I::ClickMusic, I::ClickMusic, I::ClickSearchBox, I::Type},
     {.musicOpen = true, .searchBox = kTyped}},
};

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const Row& row : kRows)
        for (Wait w : {Wait::None, Wait::TakesTheStore, Wait::KeepRunsOut}) out.push_back({row, w});
    return out;
}

std::string caseName(const ::testing::TestParamInfo<Case>& i) {
    static const char* const waits[] = {"WithoutAWait", "InAWaitThatTakesTheStore",
                                        "InAWaitThatRunsOut"};
    return std::string(i.param.row.name) + "_" + waits[int(i.param.wait)];
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(Pairs, KeptInput, ::testing::ValuesIn(cases()), caseName);
