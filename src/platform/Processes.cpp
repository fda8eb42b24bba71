#include "platform/Processes.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/Runtime.h"

namespace platform {
namespace {

bool& debugPrivilege() {
    static bool on = false;
    return on;
}

// The real and effective user of a process from /proc/<pid>/status.
bool readUids(qint64 pid, uint* real, uint* effective) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.startsWith("Uid:")) continue;
        QList<QByteArray> parts = line.mid(4).simplified().split(' ');
        if (parts.size() < 2) return false;
        bool ok1 = false, ok2 = false;
        *real = parts[0].toUInt(&ok1);
        *effective = parts[1].toUInt(&ok2);
        return ok1 && ok2;
    }
    return false;
}

QString readExeName(qint64 pid) {
    QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid));
    char buf[4096];
    ssize_t n = ::readlink(link.constData(), buf, sizeof buf - 1);
    if (n <= 0) return QString();
    QByteArray target(buf, int(n));
    // The kernel adds this mark to the link of an executable whose name was removed or
    // replaced while it runs (another hard link to the file may remain). A program whose name
    // merely ends so is told apart by the path as printed, mark included: when it names the
    // running file itself, that is the program's name. When it names nothing, or another
    // file, the mark is the kernel's. Where the path cannot be looked at (a folder on it that
    // cannot be searched), the running file decides: one with no links left was removed.
    const QByteArray deleted(" (deleted)");
    if (target.endsWith(deleted)) {
        struct stat running {};
        struct stat printed {};
        if (::stat(link.constData(), &running) == 0) {
            bool marked;
            if (::lstat(target.constData(), &printed) == 0)
                marked = printed.st_dev != running.st_dev || printed.st_ino != running.st_ino;
            else if (errno == ENOENT || errno == ENOTDIR)
                marked = true;
            else
                marked = running.st_nlink == 0;
            if (marked) target.chop(deleted.size());
        }
    }
    const QString path = QFile::decodeName(target);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool alive(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray s = f.readAll();
    int close = s.lastIndexOf(')');
    if (close < 0 || close + 2 >= s.size()) return false;
    char state = s[close + 2];
    return state != 'Z' && state != 'X' && state != 'x';
}

bool sameProcess(qint64 pid, const QString& exeName) {
    uint real = 0, eff = 0;
    return readUids(pid, &real, &eff) && real == ::getuid() && eff == ::getuid() &&
           readExeName(pid) == exeName;
}

// Waits until the process behind the pidfd has ended (or, without a pidfd, until /proc no
// longer shows it alive).
bool waitGone(int pidfd, qint64 pid, int ms) {
    if (pidfd >= 0) {
        struct pollfd p {
            pidfd, POLLIN, 0
        };
        int r;
        do r = ::poll(&p, 1, ms);
        while (r < 0 && errno == EINTR);
        return r > 0;
    }
    const qint64 end = TickCount() + ms;
    while (alive(pid)) {
        if (TickCount() >= end) return false;
        Sleep(20);
    }
    return true;
}

}  // namespace

QList<ProcessEntry> ListProcesses() {
    QList<ProcessEntry> out;
    // The kernel makes the listing of /proc from its process table in memory; it has no disk
    // under it that could fail part-way, so the list it gives is the whole list.
    const QStringList names =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QList<qint64> pids;
    for (const QString& n : names) {
        bool ok = false;
        qint64 pid = n.toLongLong(&ok);
        if (ok && pid > 0) pids << pid;
    }
    std::sort(pids.begin(), pids.end());
    for (qint64 pid : pids) {
        ProcessEntry e;
        e.pid = pid;
        if (!readUids(pid, &e.realUid, &e.effectiveUid)) continue;
        e.exeName = readExeName(pid);
        if (e.exeName.isEmpty()) continue;
        out << e;
    }
    return out;
}

bool EndProcess(qint64 pid, const QString& exeName, int graceMs) {
    if (pid <= 0 || pid == ::getpid()) return false;
#ifdef SYS_pidfd_open
    int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    int fd = -1;
    errno = ENOSYS;
#endif
    if (fd < 0 && errno == ESRCH) return true;  // already gone
    // Checked after the pidfd is held: while the pidfd's process is alive its id cannot be
    // reused, so a live pidfd plus a matching /proc entry is the process we mean.
    if (!sameProcess(pid, exeName) || (fd >= 0 && waitGone(fd, pid, 0))) {
        bool gone = fd >= 0 ? waitGone(fd, pid, 0) : !alive(pid);
        if (fd >= 0) ::close(fd);
        return gone;
    }
    auto sendSignal = [&](int sig) {
#ifdef SYS_pidfd_send_signal
        if (fd >= 0)
            return ::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0) == 0 || errno == ESRCH;
#endif
        return ::kill(pid_t(pid), sig) == 0 || errno == ESRCH;
    };
    bool gone = false;
    if (sendSignal(SIGTERM)) gone = waitGone(fd, pid, graceMs);
    if (!gone && sendSignal(SIGKILL)) gone = waitGone(fd, pid, 2000);
    if (fd >= 0) ::close(fd);
    return gone;
}

void SetDebugPrivilege(bool enabled) {
    debugPrivilege() = enabled;
}
bool DebugPrivilegeEnabled() {
    return debugPrivilege();
}

}  // namespace platform
