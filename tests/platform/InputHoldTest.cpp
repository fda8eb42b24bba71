// Input kept while the window thread waits (platform::InputHold): where it is handed on once the
// wait is over. The clicks come as the window system gives them, to the windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <memory>

#include "platform/InputHold.h"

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
