#include "signin/WindowStoreWaits.h"

#include <QCoreApplication>
#include <memory>

#include "core/Globals.h"
#include "core/MesgBox.h"
#include "signin/clsController.h"

namespace {

bool& storeBusy() {
    static bool busy = false;
    return busy;
}

// Lets the windows repaint and run their timers; input stays queued until the wait is over.
class PaintingWait : public LocalStore::LockWaiter {
  public:
    bool KeepWaiting() override {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        return true;
    }
    void RanOut() override { storeBusy() = true; }
    void Working() override { KeepWaiting(); }
};

// The store was found busy earlier in the command: no further wait (work already under way
// still keeps the windows painted).
class GivenUpWait : public PaintingWait {
  public:
    bool KeepWaiting() override { return false; }
    void RanOut() override {}
    void Working() override { PaintingWait::KeepWaiting(); }
};

}  // namespace

WindowStoreWaits::WindowStoreWaits() {
    if (LocalStore::LockWaitScope::Active()) return;
    storeBusy() = false;
    scope_.emplace([]() -> std::unique_ptr<LocalStore::LockWaiter> {
        if (storeBusy()) return std::make_unique<GivenUpWait>();
        return std::make_unique<PaintingWait>();
    });
}

WindowStoreWaits::~WindowStoreWaits() {
    if (scope_) storeBusy() = false;
}

bool WindowStoreWaits::StoreBusy() {
    return storeBusy();
}

void WindowStoreWaits::TellBusy(const QString& text) {
    if (!scope_ || !storeBusy() || told_) return;
    told_ = true;
    QString message = text;
    if (message.isEmpty()) {
        clsController->GetErrorString();
        message = dav_geterrorstring();
    }
    MesgBox->MessageBox(message, 3, 0, strProductTitle);
}
