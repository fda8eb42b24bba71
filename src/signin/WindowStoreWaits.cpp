#include "signin/WindowStoreWaits.h"

#include <QCoreApplication>
#include <memory>

#include "core/Globals.h"
#include "core/MesgBox.h"
#include "platform/InputHold.h"
#include "signin/clsController.h"

namespace {

bool& storeBusy() {
    static bool busy = false;
    return busy;
}

// The waits of the window thread for the store (or its long work on it) under way now.
int& waitsUnderWay() {
    static int n = 0;
    return n;
}

// From the moment a wait of the command runs out, the user's input is held: what was made
// during the wait, and what comes after it, reaches no window until the command has shown where
// it goes. A step that failed on the busy store stops the command, which says so: the input is
// dropped from then until the message shows (or the command ends), and acts on nothing, since
// the message asks the user to try again. A step that went on all the same (it needed the store
// only to record its end or to keep a count), or a command that ends without the message,
// hands the input on, as after a wait that takes the store.
std::optional<platform::InputHold>& busyHold() {
    static std::optional<platform::InputHold> hold;
    return hold;
}
std::optional<platform::InputDrop>& busyDrop() {
    static std::optional<platform::InputDrop> drop;
    return drop;
}

// Drops what is held (the drop goes on until the message or the command's end).
void dropHeldInput() {
    if (!busyDrop()) busyDrop().emplace();
    busyHold().reset();
}

// Said when the store stayed busy and the engine has no text of its own to show.
const QString kStoreBusyText = QStringLiteral(
    "The account store is busy: other programs kept it locked until the wait ran out. The "
    "command stopped there; nothing more was changed. Please try again in a moment.");

// Lets the windows repaint and run their timers. The user's input is held for the whole wait
// (also from a window's own DoEvents that these events run, such as the main window's resize)
// and handed on once it is over, so that no other command starts in the middle of this one.
class PaintingWait : public LocalStore::LockWaiter {
  public:
    PaintingWait() { ++waitsUnderWay(); }
    ~PaintingWait() override { --waitsUnderWay(); }
    bool KeepWaiting() override {
        pump();
        return true;
    }
    void RanOut() override {
        storeBusy() = true;
        if (!busyHold() && !busyDrop()) busyHold().emplace();
    }
    void Working() override { pump(); }

  private:
    static void pump() {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    platform::InputHold input_;
};

// The store was found busy earlier in the command, or another wait of the window thread is
// under way below this one (a wait started from events that wait let run would wait for a lock
// that the wait below may have taken meanwhile): no further wait. Work already under way
// still keeps the windows painted.
class GivenUpWait : public PaintingWait {
  public:
    bool KeepWaiting() override { return false; }
    void RanOut() override {}
};

}  // namespace

WindowStoreWaits::WindowStoreWaits() {
    if (LocalStore::LockWaitScope::Active()) return;
    storeBusy() = false;
    scope_.emplace([]() -> std::unique_ptr<LocalStore::LockWaiter> {
        if (storeBusy() || waitsUnderWay() > 0) return std::make_unique<GivenUpWait>();
        return std::make_unique<PaintingWait>();
    });
}

WindowStoreWaits::~WindowStoreWaits() {
    if (!scope_) return;
    storeBusy() = false;
    busyHold().reset();
    busyDrop().reset();
}

bool WindowStoreWaits::StoreBusy() {
    return storeBusy();
}

void WindowStoreWaits::StepEnded(bool wentOn) {
    if (!busyHold()) return;
    if (wentOn)
        busyHold().reset();
    else
        dropHeldInput();
}

void WindowStoreWaits::TellBusy(const QString& text) {
    if (!scope_ || !storeBusy() || told_) return;
    told_ = true;
    QString message = text;
    if (message.isEmpty()) {
        clsController->GetErrorString();
        message = dav_geterrorstring();
    }
    if (message.trimmed().isEmpty()) message = kStoreBusyText;
    if (busyHold()) dropHeldInput();
    busyDrop().reset();  // the message box takes the user's input
    MesgBox->MessageBox(message, 3, 0, strProductTitle);
}
