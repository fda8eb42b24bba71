#pragma once
// Tests that need a real X server: the window system's own view of a window (its owner, its
// title) exists only there. Such a case calls RUN_ON_X_SERVER() first: under the offscreen
// platform it runs itself again in a child process on an Xvfb display of its own and reports
// the child's result; on an X server it goes on.
#include <QList>
#include <QPoint>
#include <QString>
#include <QtGlobal>

class QWidget;

namespace testing_support {

// True when this process draws on an X server.
bool OnXServer();

struct XServerRun {
    bool ran = false;  // false: no Xvfb on this machine (why says so)
    int exitCode = -1;
    QString why;
};
// Starts Xvfb on a free display, runs the current test case there in a child process and stops
// the server again.
XServerRun RerunCaseOnOwnXServer();

// The X window of a top-level widget (created if it is not yet).
quint32 XWindowOf(QWidget* w);
// The window's WM_TRANSIENT_FOR as the X server holds it; 0 when the property is absent.
quint32 XTransientFor(QWidget* w);
// The window's title as the window system shows it (_NET_WM_NAME, else WM_NAME).
QString XWindowTitle(QWidget* w);

// A person's click made through the X server (its XTEST extension), not sent to Qt: the
// pointer moves to the middle of the widget and the left button goes down and up there. It
// returns once the X server has handled the input; XEventsTaken tells when this process has.
bool XClick(QWidget* w);
// The same at a point of the widget (its own coordinates).
bool XClickAt(QWidget* w, const QPoint& at);
// A click of the button (1 left, 2 middle, 3 right) at a point of the screen.
bool XClickOnScreen(const QPoint& at, int button);
// The pointer moved to a point of the screen, no button pressed.
bool XMovePointer(const QPoint& at);
// A person typing the text on the keyboard, through the X server: each character is the key
// that gives it (with Shift where the keyboard has it there); a character that no key gives
// (an accented letter, "€", a CJK letter) is given to a spare key first, as input methods do.
// The keys go to the window that has the keyboard focus.
bool XType(const QString& text);
// Keys pressed and released one after the other, given by their X key symbols (0xff54 Down,
// 0xff0d Return, ...), as XType types them.
bool XKeys(const QList<quint32>& keysyms);
// The window manager's request to close the window (WM_DELETE_WINDOW), as a click on its close
// box or Alt+F4 sends it.
bool XCloseRequest(QWidget* w);
// Resizes a top-level window through the X server, as a window manager does for the user.
bool XResizeWindow(QWidget* w, int widthPx, int heightPx);

// Tells when this process's X connection has taken in everything the X server sent it before
// Send (a click of XClick included): Send changes a property of the window through a
// connection of the test's own, and the change's notice reaches this process after those
// events. Taken in means handled by Qt, or kept back by Qt for later.
// A notification area on the X server, as a desktop's panel gives one: while it lives it owns
// the screen's tray selection, and an icon that asks to be docked there is put into a window of
// its own in the bottom right-hand corner of the screen and told that it is embedded.
class XTrayHost {
  public:
    XTrayHost();
    ~XTrayHost();
    XTrayHost(const XTrayHost&) = delete;
    XTrayHost& operator=(const XTrayHost&) = delete;
    // It owns the selection and answers requests to dock.
    bool Ready() const { return ready_; }
    // An icon is docked and shown.
    bool IconShown() const;
    // The middle of the docked icon, on the screen. The area is raised above the windows mapped
    // since, so that a click there reaches the icon.
    QPoint IconCenter() const;

  private:
    class Host;
    Host* host_;
    bool ready_ = false;
};

class XEventsTaken {
  public:
    XEventsTaken();
    ~XEventsTaken();
    XEventsTaken(const XEventsTaken&) = delete;
    XEventsTaken& operator=(const XEventsTaken&) = delete;
    bool Send(QWidget* w);
    bool Taken() const;

  private:
    class Filter;
    Filter* filter_;
};

}  // namespace testing_support

#define RUN_ON_X_SERVER()                                                                      \
    do {                                                                                       \
        if (!testing_support::OnXServer()) {                                                   \
            const testing_support::XServerRun run_ = testing_support::RerunCaseOnOwnXServer(); \
            if (!run_.ran) GTEST_SKIP() << run_.why.toStdString();                             \
            ASSERT_EQ(run_.exitCode, 0) << "the case failed on its own X server (above)";      \
            return;                                                                            \
        }                                                                                      \
    } while (0)
