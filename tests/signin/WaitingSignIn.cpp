/*
 * Types a name and password into the sign-in window and presses Return, while a 5 ms timer watches
 * for the caller's waiting condition. The timer can only fire during the key press if the sign-in
 * keeps processing events. Once the condition holds, it forces a repaint. After the paint arrives,
 * it records whether the wait still holds and whether only Cancel is live, then runs act once. The
 * result also records the elapsed milliseconds and whether the key press threw. CancelWays
 * supplies two acts that give the wait up.
 */
#include "WaitingSignIn.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "../support/TestSupport.h"
#include "signin/Login.h"

namespace signin_test {
namespace {
// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    // Returning false lets the paint reach the window; the filter only counts.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
}  // namespace

WaitingSignIn SignInAndWhileWaiting(const QString& name, const QString& password,
                                    const std::function<bool()>& waiting,
                                    const std::function<void()>& act) {
    Login->Show();
    PaintCounter painted;
    Login->window()->installEventFilter(&painted);
    // Cleared first so the typed text is not appended to what an earlier sign-in left.
    for (forms::UniTextBoxEx* box : {Login->txtUserName, Login->txtPassword}) box->setText("");
    testing_support::TypeText(Login->txtUserName->widget(), name);
    testing_support::TypeText(Login->txtPassword->widget(), password);

    WaitingSignIn run;
    // phase 0 waits for the condition, 1 waits for a paint after the forced update, and 2 is done,
    // so act runs at most once.
    int phase = 0, paintsBefore = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (phase == 0 && waiting()) {
            paintsBefore = painted.paints;
            Login->window()->update();
            phase = 1;
        } else if (phase == 1 && painted.paints > paintsBefore) {
            // Checked again after the paint, so a sign-in that ended meanwhile is not counted as
            // waiting.
            run.paintedWhileWaiting = waiting();
            run.onlyCancelLive = Login->lbl_cmdCancel->widget()->isEnabled() &&
                                 Login->cmdCancel->widget()->isEnabled() &&
                                 !Login->txtUserName->widget()->isEnabled() &&
                                 !Login->cmdOK->widget()->isEnabled();
            phase = 2;
            act();
        }
    });
    tick.start();
    QElapsedTimer clock;
    clock.start();
    // An exception thrown out of the sign-in is recorded as ended instead of escaping the helper.
    try {
        QTest::keyClick(Login->txtPassword->widget(), Qt::Key_Return);
    } catch (const std::exception&) {
        run.ended = true;
    }
    run.ms = clock.elapsed();
    // painted is local, so it is removed before returning, but only while the window is still
    // loaded.
    if (Login.IsLoaded()) Login->window()->removeEventFilter(&painted);
    return run;
}

QList<CancelWay> CancelWays() {
    return {
        {"Esc",
         [] {
             // Return during the wait must start no second sign-in before Escape gives the wait
             // up.
             QTest::keyClick(Login->txtPassword->widget(), Qt::Key_Return);  // no second sign-in
             QTest::keyClick(Login->txtPassword->widget(), Qt::Key_Escape);
         }},
        {"Cancel",
         [] {
             // The click goes to the centre of lbl_cmdCancel's widget.
             QWidget* cancel = Login->lbl_cmdCancel->widget();
             QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
         }},
    };
}

}  // namespace signin_test
