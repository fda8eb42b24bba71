#pragma once
// A count of the account whose keep meets a store that another program took meanwhile.
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "../remoteops/RemoteOpsTestSupport.h"
#include "../restore/RestoreTestSupport.h"
#include "../support/StoreLockHolder.h"

namespace restoretest {

// Another program takes the store while the client counts the account, and keeps it: the used
// space is unknown (a killed step left it so), so the next reader counts it; the count's walk
// stays at its first folder until the other program holds the store, and the wait to keep the
// count then runs out.
class StoreTakenDuringACount {
  public:
    explicit StoreTakenDuringACount(const QString& storeFolder)
        : walk_([this] { return walking_.load(); },
                [this, storeFolder] {
                    holder_ = std::make_unique<testing_support::StoreLockHolder>(
                        storeFolder, true, 6 * LocalStore::kLockWaitMs);
                    held_ = true;
                },
                "the count's walk") {
        {
            LocalStore::FileChange killed(storeFolder, kAccount);
            QString err;
            EXPECT_TRUE(
                killed.Begin([](const StoreAccount&, qint64, QString*) { return true; }, &err))
                << err.toStdString();
        }
        LocalStore::SetCountWalkObserver([this](const QString&, const QString&) {
            if (walking_.exchange(true)) return;
            QElapsedTimer waited;
            waited.start();
            while (!held_ && waited.elapsed() < 20000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    }
    ~StoreTakenDuringACount() { LocalStore::SetCountWalkObserver(nullptr); }
    bool Walked() const { return walk_.done(); }
    // The other program holds the store (taken during the walk).
    bool Held() const { return held_; }
    testing_support::StoreLockHolder* Holder() const { return holder_.get(); }

  private:
    std::atomic<bool> walking_{false}, held_{false};
    std::unique_ptr<testing_support::StoreLockHolder> holder_;
    remoteopstest::When walk_;
};

}  // namespace restoretest
