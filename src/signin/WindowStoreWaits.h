#pragma once
// The window thread's waits for the account store outside the sign-in.
#include <QString>
#include <optional>

#include "components/engine/LocalStore.h"

// While the outermost of these lives (one for a command of a window), a wait for the account
// store's lock, at most LocalStore::kLockWaitMs, and the long work on the store that the window
// thread runs on a helper thread keep the windows painted and their timers running. Keys,
// clicks and close requests made meanwhile reach no window until the wait is over, and then
// come in their order where the same input made then would arrive (platform::InputHold): no
// other command starts in the middle of the wait, and a Close made during it counts from the
// end of the step. A wait that runs out marks the store busy for the rest of the command: every
// later wait in it gives up at once, so that the command stops at the step that met the busy store
// and says so once. The input made during that wait, and after it, is held until the command
// shows where it goes: when the step failed on the busy store (StepEnded(false), or the busy
// message, TellBusy), it is dropped until the message shows, a close request included, since
// the message asks the user to try again; when the step went on all the same (StepEnded(true):
// the store was needed only to record the step's end or to keep a count), or the command ends
// without the message, it is handed on as after a wait that takes the store. A wait asked for
// from events that another wait let run gives up at once (it would wait for a lock the wait
// below may have taken). Under the sign-in's own waits (SignInStoreWaits) it changes nothing.
class WindowStoreWaits {
  public:
    WindowStoreWaits();
    ~WindowStoreWaits();
    WindowStoreWaits(const WindowStoreWaits&) = delete;
    WindowStoreWaits& operator=(const WindowStoreWaits&) = delete;

    // A wait of the running command ran out: the store stayed busy.
    static bool StoreBusy();
    // The running command's step on the store has ended: it went on (true) or failed (false).
    // After a wait of it that ran out, the input held since is handed on or dropped.
    static void StepEnded(bool wentOn);
    // When this one is the outermost and the store stayed busy: shows text in a message (the
    // engine's last error text when text is empty, and a busy text of its own when that is
    // empty too), once for the command.
    void TellBusy(const QString& text = {});

  private:
    std::optional<LocalStore::LockWaitScope> scope_;
    bool told_ = false;
};
