#include "StoreLockHolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>

namespace testing_support {

StoreLockHolder::StoreLockHolder(const QString& storeFolder, bool exclusive, int safetyMs) {
    const QByteArray path = QFile::encodeName(storeFolder + QStringLiteral("/accounts.lock"));
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only calls that are safe after a fork of a threaded process.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const char taken = fd >= 0 && ::flock(fd, exclusive ? LOCK_EX : LOCK_SH) == 0 ? '1' : '0';
        (void)!::write(ready[1], &taken, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char taken = '0';
    if (pid_ > 0 && ::read(ready[0], &taken, 1) == 1) holding_ = taken == '1';
    ::close(ready[0]);
    if (pid_ <= 0) return;
    safety_ = std::thread([this, safetyMs] {
        std::unique_lock<std::mutex> hold(m_);
        if (!released_.wait_for(hold, std::chrono::milliseconds(safetyMs),
                                [this] { return done_; })) {
            killedBySafety_ = true;
            ::kill(pid_, SIGKILL);
        }
    });
}

StoreLockHolder::~StoreLockHolder() {
    Release();
}

void StoreLockHolder::Stop() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void StoreLockHolder::Release() {
    if (pid_ <= 0) return;
    {
        std::lock_guard<std::mutex> hold(m_);
        done_ = true;
    }
    released_.notify_all();
    if (safety_.joinable()) safety_.join();
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace testing_support
