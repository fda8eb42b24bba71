/*
 * Holds a flock on a store folder's accounts.lock from a forked child, so the test process meets a
 * lock held by another process. The child reports through a pipe whether it took the lock, then
 * sleeps until killed. A safety thread kills it if Release has not run within safetyMs. ended and
 * StillHolding look at the child without reaping it. Release then checks for an early death, kills
 * the child and reaps it.
 */
#include "StoreLockHolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace testing_support {

StoreLockHolder::StoreLockHolder(const QString& storeFolder, bool exclusive, int safetyMs)
    : lockFile_(storeFolder + QStringLiteral("/accounts.lock")) {
    const QByteArray path = QFile::encodeName(lockFile_);
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only calls that are safe after a fork of a threaded process.
        ::setsid();
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGHUP, &ignore, nullptr);
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // flock blocks until granted; '1' is sent only when both the open and the lock succeeded.
        const char taken = fd >= 0 && ::flock(fd, exclusive ? LOCK_EX : LOCK_SH) == 0 ? '1' : '0';
        (void)!::write(ready[1], &taken, 1);
        // The child never returns into the test's code; only a signal ends it.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char taken = '0';
    // The parent closed its write end first, so if the child dies before writing, read returns 0
    // instead of blocking, and holding_ stays false.
    if (pid_ > 0 && ::read(ready[0], &taken, 1) == 1) holding_ = taken == '1';
    ::close(ready[0]);
    if (pid_ <= 0) return;
    safety_ = std::thread([this, safetyMs] {
        std::unique_lock<std::mutex> hold(m_);
        // Returns false only when safetyMs passed with done_ still false. killedBySafety_ then
        // marks the death as expected, so Release does not report it.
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

QString StoreLockHolder::ended() {
    if (pid_ <= 0) return QStringLiteral("never started");
    // Looked at without reaping: the ended child's id stays taken until Release reaps it, so
    // that no kill here can reach another process that got the id.
    siginfo_t info{};
    int rc;
    while ((rc = ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT)) < 0 &&
           errno == EINTR) {
    }
    // With WNOHANG, a running child gives rc 0 and si_pid 0, which reads as an empty string,
    // meaning still alive.
    if (rc != 0 || info.si_pid != pid_) return {};
    if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
        return QStringLiteral("ended by signal %1 (%2)")
            .arg(info.si_status)
            .arg(QString::fromLocal8Bit(::strsignal(info.si_status)));
    return QStringLiteral("exited with status %1").arg(info.si_status);
}

bool StoreLockHolder::StillHolding(QString* why) {
    auto no = [&](const QString& reason) {
        if (why) *why = QStringLiteral("the holder of the store's lock ") + reason;
        return false;
    };
    if (!holding_) return no(QStringLiteral("never took it"));
    const QString end = ended();
    if (!end.isEmpty()) return no(end);
    // /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF"; lines of locks waited
    // for carry "->".
    struct stat st {};
    if (::stat(QFile::encodeName(lockFile_).constData(), &st) != 0)
        return no(QStringLiteral("holds a lock file that is gone"));
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return no(QStringLiteral("cannot be seen in /proc/locks"));
    const QString pid = QString::number(pid_), inode = QString::number(qulonglong(st.st_ino));
    for (const QString& line : QString::fromLatin1(locks.readAll()).split(QLatin1Char('\n'))) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        // In the sample line f[4] is 1234, the pid, and the last colon section of f[5] is 5678,
        // the inode. A waiting line has "->" as f[1], so it never matches FLOCK.
        if (f.size() >= 6 && f[1] == QLatin1String("FLOCK") && f[4] == pid &&
            f[5].section(QLatin1Char(':'), -1) == inode)
            return true;
    }
    return no(QStringLiteral("is there, but its lock on the file is not"));
}

void StoreLockHolder::Release() {
    if (pid_ <= 0) return;
    {
        std::lock_guard<std::mutex> hold(m_);
        done_ = true;
    }
    released_.notify_all();
    // Joined before ended is read, so killedBySafety_ has its final value.
    if (safety_.joinable()) safety_.join();
    const QString end = ended();
    if (!end.isEmpty() && !killedBySafety_)
        ADD_FAILURE() << "the holder of the store's lock " << end.toStdString()
                      << " before the test let it go: what the test saw of the store meanwhile "
                         "is not the store's doing";
    ::kill(pid_, SIGKILL);
    // Reaps the child, retrying on EINTR. Setting pid_ to -1 makes a later Release, such as the
    // destructor's, return at once.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

bool WaitsForStoreLock(const QString& storeFolder) {
    struct stat st {};
    if (::stat(QFile::encodeName(storeFolder + QStringLiteral("/accounts.lock")).constData(),
               &st) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return false;
    // Spaces around the pid keep 12 from matching 123, and ":inode " matches only the end of the
    // device:inode field.
    const QString mine = QStringLiteral(" %1 ").arg(::getpid());
    const QString file = QStringLiteral(":%1 ").arg(qulonglong(st.st_ino));
    for (const QString& line : QString::fromLatin1(locks.readAll()).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("->")) && line.contains(mine) && line.contains(file))
            return true;
    return false;
}

}  // namespace testing_support
