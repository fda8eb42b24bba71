#pragma once
// Tests that need a real X server: the window system's own view of a window (its owner, its
// title) exists only there. Such a case calls RUN_ON_X_SERVER() first: under the offscreen
// platform it runs itself again in a child process on an Xvfb display of its own and reports
// the child's result; on an X server it goes on.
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
