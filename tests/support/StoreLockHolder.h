#pragma once
// A second process that holds a store's lock file, as another program changing the store does.
#include <sys/types.h>

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testing_support {

class StoreLockHolder {
  public:
    // Takes <store>/accounts.lock (exclusive or shared) in a child process and holds it until
    // Release. At the latest after safetyMs the child is killed, so that a wait without end
    // fails its test instead of hanging it. The child is a session and process group of its
    // own that ignores hang-ups: signals meant for the test's group (or the hang-up the kernel
    // sends a stopped process whose group is orphaned) do not end it.
    StoreLockHolder(const QString& storeFolder, bool exclusive, int safetyMs);
    ~StoreLockHolder();
    StoreLockHolder(const StoreLockHolder&) = delete;
    StoreLockHolder& operator=(const StoreLockHolder&) = delete;

    // The child has taken the lock.
    bool Holding() const { return holding_; }
    // The child is still there and the kernel still shows its lock on the file (what a test
    // that finds the store free must know before it blames the store). why says otherwise.
    bool StillHolding(QString* why = nullptr);
    // Halts the child (SIGSTOP), as a program stopped in the middle of a change.
    void Stop();
    // Ends the child and waits until it is gone: the lock is free. A child that had ended by
    // itself before (not by the safety time) fails the running test, saying how it ended.
    void Release();
    // Whether the safety time ran out before Release.
    bool KilledBySafety() const { return killedBySafety_; }

  private:
    // How the child ended, when it has; else empty.
    QString ended();

    QString lockFile_;
    pid_t pid_ = -1;
    bool holding_ = false;
    bool killedBySafety_ = false;
    std::mutex m_;
    std::condition_variable released_;
    bool done_ = false;
    std::thread safety_;
};

// Whether this process waits in the kernel for the store's lock now (/proc/locks shows a
// blocked lock of it on the lock file): a step of the client is in a wait for the store.
bool WaitsForStoreLock(const QString& storeFolder);

}  // namespace testing_support
