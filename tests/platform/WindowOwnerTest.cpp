// Windows shown over others: the owner relation as the X server holds it, and keys that belong
// to the window that saw them go down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "../support/XServer.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/TextBox.h"

using testing_support::XTransientFor;
using testing_support::XWindowOf;

namespace {
class PlainForm : public forms::Form {
  public:
    PlainForm() : Form(QStringLiteral("PlainForm")) { BorderStyle = 0; }
    forms::TextBox* txt = nullptr;
    QStringList keyUps;

  protected:
    void CreateControls() override {
        Make(txt, QStringLiteral("txt"));
        txt->Move(150, 150, 3000, 300);
        txt->onKeyUp = [this](int& code, int) { keyUps << QString::number(code); };
        Move(1500, 1500, 6000, 4500);
    }
};

// A box that answers Enter and Esc on the key going down, as the message box does.
class AnswerBox : public forms::Form {
  public:
    AnswerBox() : Form(QStringLiteral("AnswerBox")) {
        BorderStyle = 0;
        ShowInTaskbar = false;
        KeyPreview = true;
    }
    forms::TextBox* txt = nullptr;

  protected:
    void CreateControls() override {
        Make(txt, QStringLiteral("txt"));
        Move(3000, 3000, 4500, 1500);
    }
    void Form_KeyDown(int& code, int) override {
        if (code == forms::vbKeyReturn || code == forms::vbKeyEscape) Unload();
    }
};

// Two forms of one kind: a main window and a progress window, both with task-bar buttons.
forms::FormRef<PlainForm> Main;
forms::FormRef<PlainForm> Progress;
forms::FormRef<AnswerBox> Box;
}  // namespace

// The owner relation is the X server's: a window of the plain kind that merely has a Qt
// parent or transient parent carries no WM_TRANSIENT_FOR, and the main window then covers it.
TEST(WindowOwner, WindowsShownOverAnotherAreTransientForIt) {
    RUN_ON_X_SERVER();
    Main->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main->window()));
    QApplication::setActiveWindow(Main->window());
    const quint32 mainId = XWindowOf(Main->window());
    EXPECT_EQ(XTransientFor(Main->window()), 0u);  // a window of its own: owned by nobody

    // Modeless with its owner named (the progress window over the main window), a window with
    // a task-bar button of its own.
    Progress->Show(forms::vbModeless, Main.instance());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Progress->window()));
    EXPECT_EQ(XTransientFor(Progress->window()), mainId);

    // Modal without an owner named: owned by the window it comes up over, whichever that is.
    quint32 seen = 1;
    QTimer::singleShot(0, [&] {
        seen = XTransientFor(Box->window());
        Box->Unload();
    });
    QApplication::setActiveWindow(Progress->window());
    Box->Show(forms::vbModal);
    EXPECT_EQ(seen, XWindowOf(Progress->window()));

    QTimer::singleShot(0, [&] {
        seen = XTransientFor(Box->window());
        Box->Unload();
    });
    Progress->Hide();
    QApplication::setActiveWindow(Main->window());
    Box->Show(forms::vbModal);
    EXPECT_EQ(seen, mainId);
}

// An owner's unload does not take the owned window's window with it.
TEST(WindowOwner, OwnedWindowOutlivesItsOwnersUnload) {
    Main->Show();
    Progress->Show(forms::vbModeless, Main.instance());
    ASSERT_TRUE(Main.Unload());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(Progress.instance()->window(), nullptr);
    Progress->txt->setText(QStringLiteral("still here"));
    EXPECT_EQ(Progress->txt->Text(), "still here");
    Progress->Hide();
    Progress->Show();
    EXPECT_TRUE(Progress->Visible());
}

// A key that a window answers on the way down closes it; the key comes up in the window below,
// which must not take it for a key of its own. Keys pressed and released in the same window
// still come up there.
TEST(WindowOwner, KeyUpOfAKeyAnsweredByTheWindowAboveIsNotSeenBelow) {
    Main->Show();
    QApplication::setActiveWindow(Main->window());
    Main->txt->edit()->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        Main.instance()->keyUps.clear();
        QTimer::singleShot(0, [&] {
            Box->txt->edit()->setFocus();
            QTest::keyPress(Box->txt->edit(), key);  // the box answers and goes
            ASSERT_FALSE(Box.IsLoaded());
        });
        Box->Show(forms::vbModal);
        // The window system gives the keyboard back to the window below, and the key comes up
        // there.
        QApplication::setActiveWindow(Main->window());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(focus, Main->txt->edit());
        QTest::keyRelease(focus, key);
        EXPECT_TRUE(Main.instance()->keyUps.isEmpty());
    }
    // The window's own keys come up as before, the same key too.
    QTest::keyClick(Main->txt->edit(), Qt::Key_Return);
    EXPECT_EQ(Main.instance()->keyUps, QStringList({QString::number(forms::vbKeyReturn)}));
}
