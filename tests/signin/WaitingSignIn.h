#pragma once
// Signing in through the sign-in window while the sign-in waits (for a server, or for the
// account store), and what the window did meanwhile.
#include <QList>
#include <QString>
#include <functional>

namespace signin_test {

struct WaitingSignIn {
    bool paintedWhileWaiting = false;  // asked to repaint while waiting, it did
    bool onlyCancelLive = false;       // while waiting: Cancel shown live, the fields switched off
    bool ended = false;                // the test's end handler ran: the program would have ended
    qint64 ms = 0;                     // how long the sign-in took
};

// Shows the sign-in window, types the name and password with real keys and signs in with Enter.
// Once waiting() holds, the window is asked to repaint; when it has (and waiting() still holds),
// act runs.
WaitingSignIn SignInAndWhileWaiting(const QString& name, const QString& password,
                                    const std::function<bool()>& waiting,
                                    const std::function<void()>& act);

// The ways to cancel a waiting sign-in: Esc (after an Enter, which starts nothing), and a click
// on the Cancel button.
struct CancelWay {
    const char* what;
    std::function<void()> act;
};
QList<CancelWay> CancelWays();

}  // namespace signin_test
