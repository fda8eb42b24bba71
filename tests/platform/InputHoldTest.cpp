// Input kept while the window thread waits (platform::InputHold): where it is handed on once the
// wait is over. The clicks come as the window system gives them, to the windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <memory>

#include "../support/TestSupport.h"
#include "platform/InputHold.h"
#include "platform/Sound.h"

namespace {

// A window with a button that notes its clicks in a shared list.
class ButtonWindow {
  public:
    ButtonWindow(const QString& name, QStringList& clicks, int left) {
        window_.setObjectName(name);
        window_.setGeometry(left, 0, 200, 100);
        button_ = new QPushButton(name, &window_);
        button_->setGeometry(20, 20, 120, 40);
        QObject::connect(button_, &QPushButton::clicked, [&clicks, name] { clicks << name; });
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    QWidget& window() { return window_; }
    // A person's click on the button, given to the window as the window system gives it.
    void click() {
        QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {},
                          button_->geometry().center());
    }

  private:
    QWidget window_;
    QPushButton* button_;
};

// Lets the events that are there now run, the user's input among them (as DoEvents does).
void runEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace

// Two clicks kept during a hold, on two windows: neither is handed on in a loop that leaves the
// user's input out, nor while the first one's window is switched off (as a command at work
// switches its window off), the second one waiting behind the first. Once that window is on
// again, both act in their order.
TEST(InputHold, KeptInputWaitsOutLoopsWithoutInputAndAWindowSwitchedOff) {
    QStringList clicks;
    ButtonWindow first("first", clicks, 0), second("second", clicks, 300);
    {
        platform::InputHold hold;
        first.click();
        second.click();
        runEvents();
    }
    EXPECT_TRUE(clicks.isEmpty());
    platform::ProcessEventsWithoutInput();
    EXPECT_TRUE(clicks.isEmpty()) << "handed on in a loop without the user's input";
    first.window().setEnabled(false);
    runEvents();
    EXPECT_TRUE(clicks.isEmpty()) << "handed on while the window was switched off";
    first.window().setEnabled(true);
    runEvents();
    EXPECT_EQ(clicks, QStringList({"first", "second"}));
}

// A window that is still switched off when a loop that waits for input runs (here a modal
// window's wait) gets its kept click there, as it gets a click made then: it refuses it. The
// input after it goes on.
TEST(InputHold, AWindowStillOffWhenALoopWaitsForInputGetsItsInputThere) {
    QStringList clicks;
    ButtonWindow first("first", clicks, 0), second("second", clicks, 300);
    first.window().setEnabled(false);
    {
        platform::InputHold hold;
        first.click();
        second.click();
    }
    runEvents();
    EXPECT_TRUE(clicks.isEmpty());
    QEventLoop loop;
    QTimer poll, giveUp;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!clicks.isEmpty()) loop.quit();
    });
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    giveUp.start(10000);
    loop.exec();
    EXPECT_TRUE(giveUp.isActive()) << "the kept input stayed held";
    EXPECT_EQ(clicks, QStringList({"second"}));
}

// Closing that Qt asks of itself while input is held is not the user's input: a pop-up menu and a
// window that the program closes close at once, and a modal window shown over an open pop-up
// menu closes the menu first (Qt asks again for as long as it stays open). Nothing is kept.
TEST(InputHold, ClosingThatQtAsksOfItselfIsNotKept) {
    testing_support::RunawayGuard guard(500, 60000);
    QMenu menu;
    menu.addAction("Search");
    QWidget plain;
    plain.setGeometry(0, 0, 200, 100);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    QWidget modal;
    modal.setWindowModality(Qt::ApplicationModal);
    {
        platform::InputHold hold;
        menu.popup(QPoint(20, 20));
        ASSERT_TRUE(menu.isVisible());
        menu.close();
        EXPECT_FALSE(menu.isVisible());
        plain.close();
        EXPECT_FALSE(plain.isVisible());
        menu.popup(QPoint(20, 20));
        modal.show();
        EXPECT_TRUE(modal.isVisible());
        EXPECT_FALSE(menu.isVisible());
    }
}

// What comes while the most that is kept waits is dropped: the bell sounds at the first event
// dropped and at each press dropped after it, and one trace line says so. What was kept acts
// once the hold is over; what was dropped does not. Once all has been handed on, input is kept
// again, and a second overflow is told again.
TEST(InputHold, InputBeyondTheBoundIsDroppedWithTheBellAndATraceLine) {
    QStringList clicks, bells, trace;
    platform::SetSoundRecorder([&](const QString& alias) { bells << alias; });
    platform::InputHold::SetTraceWriter([&](const QString& line) { trace << line; });
    ButtonWindow first("first", clicks, 0), second("second", clicks, 300);
    auto fillUp = [&] {
        // Moves over the first window up to the bound (a click there first).
        first.click();
        while (platform::InputHold::Pending() < platform::InputHold::kMaxKept)
            QTest::mouseMove(first.window().windowHandle(),
                             QPoint(5 + int(platform::InputHold::Pending() % 2), 5));
    };
    QWindow* firstWindow = first.window().windowHandle();
    {
        platform::InputHold hold;
        fillUp();
        EXPECT_TRUE(bells.isEmpty());
        QTest::mouseMove(firstWindow, QPoint(9, 9));  // the first event dropped
        EXPECT_EQ(bells.size(), 1);
        second.click();  // its press rings; its release, and the pointer entering, do not
        EXPECT_EQ(bells.size(), 2);
        second.click();
        EXPECT_EQ(bells.size(), 3);
        EXPECT_EQ(platform::InputHold::Pending(), platform::InputHold::kMaxKept);
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::InputHold::Pending() == 0; }, 60000));
    runEvents();
    EXPECT_EQ(clicks, QStringList({"first"}));
    ASSERT_EQ(trace.size(), 1);
    EXPECT_TRUE(trace[0].contains("dropped")) << trace[0].toStdString();
    {
        platform::InputHold hold;
        second.click();
        fillUp();
        QTest::mouseMove(firstWindow, QPoint(9, 9));
    }
    EXPECT_EQ(bells.size(), 4);
    EXPECT_EQ(trace.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::InputHold::Pending() == 0; }, 60000));
    runEvents();
    EXPECT_EQ(clicks, QStringList({"first", "second", "first"}));
    platform::SetSoundRecorder(nullptr);
    platform::InputHold::SetTraceWriter(nullptr);
}

// A click kept during a hold opens a window that is not modal; the keys typed after the click
// go to that window once the window system has made it active, as they would without the wait.
// A window shown without activation (a please-wait window) takes none: they go to the window
// they were typed in.
TEST(InputHold, KeysAfterAClickThatOpenedAWindowGoWhereTheKeyboardIs) {
    for (const bool activates : {true, false}) {
        SCOPED_TRACE(activates ? "a window that takes the activation" : "one shown without it");
        QStringList clicks;
        ButtonWindow main("main", clicks, 0);
        auto* typedHere = new QLineEdit(&main.window());
        typedHere->setGeometry(20, 70, 120, 24);
        typedHere->show();
        QWidget opened;
        opened.setGeometry(400, 0, 200, 100);
        opened.setAttribute(Qt::WA_ShowWithoutActivating, !activates);
        auto* box = new QLineEdit(&opened);
        box->setGeometry(10, 10, 150, 24);
        auto* button = main.window().findChild<QPushButton*>();
        button->setFocusPolicy(Qt::NoFocus);  // the keys stay with the line edit
        QObject::connect(button, &QPushButton::clicked, [&] {
            opened.show();
            if (activates) opened.activateWindow();
        });
        main.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main.window()));
        typedHere->setFocus();
        const QString typed = QString::fromUtf8("a@_é€中");
        {
            platform::InputHold hold;
            main.click();
            for (const QChar ch : typed)
                QTest::sendKeyEvent(QTest::Click, main.window().windowHandle(), Qt::Key_unknown,
                                    QString(ch), {});
            runEvents();
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return platform::InputHold::Pending() == 0; }, 10000));
        runEvents();
        EXPECT_EQ(clicks, QStringList({"main"}));
        EXPECT_EQ(box->text(), activates ? typed : QString());
        EXPECT_EQ(typedHere->text(), activates ? QString() : typed);
    }
}
