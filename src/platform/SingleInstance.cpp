#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {
QString& lockFolderOverride() {
    static QString f;
    return f;
}
// Lock files this process holds (by path).
QSet<QString>& heldLocks() {
    static QSet<QString> held;
    return held;
}

// Why a folder cannot hold our locks ("" when it can). A folder of our own that others could
// write to is made owner-only when `mayFix` (it is one of the folders we make ourselves). A look
// at it that fails for any reason but its absence sets *lookFailed: a folder that may well be
// there and hold another copy's lock is not passed over for the next one.
QString folderProblem(const QByteArray& dir, bool mayFix, bool* lookFailed) {
    struct stat st {};
    if (::lstat(dir.constData(), &st) != 0) {
        const int err = errno;
        if (err != ENOENT && err != ENOTDIR) *lookFailed = true;
        return QString::fromLocal8Bit(std::strerror(err));
    }
    if (S_ISLNK(st.st_mode)) return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("it is not a folder");
    if (st.st_uid != ::getuid()) return QStringLiteral("it belongs to another user");
    if ((st.st_mode & 022) != 0) {
        if (!mayFix || ::chmod(dir.constData(), 0700) != 0)
            return QStringLiteral("other users can write to it");
    }
    return {};
}

// Makes the folder (owner-only, and its missing parents) when it is missing, then checks it.
QString prepareOwnFolder(const QString& folder, bool* lookFailed) {
    const QByteArray dir = QFile::encodeName(folder);
    const QString parent = QFileInfo(folder).path();
    // A parent that cannot be made shows as the folder's own failure just below.
    if (!QFileInfo(parent).isDir()) QDir().mkpath(parent);
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return QString::fromLocal8Bit(std::strerror(errno));
    return folderProblem(dir, true, lookFailed);
}

// A home folder that could not be looked at sets *lookFailed (see folderProblem).
bool homeIsOurs(const QByteArray& home, bool* lookFailed, QStringList* problems) {
    struct stat st {};
    if (home.isEmpty()) return false;
    if (::stat(home.constData(), &st) != 0) {
        const int err = errno;
        if (err != ENOENT && err != ENOTDIR) {
            *lookFailed = true;
            *problems << QString::fromLocal8Bit(home) + QStringLiteral(": ") +
                             QString::fromLocal8Bit(std::strerror(err));
        }
        return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}
}  // namespace

QString InstanceLockFolder(QString* why) {
    QStringList problems;
    auto usable = [&](const QString& folder, const QString& problem) {
        if (problem.isEmpty()) return true;
        problems << folder + QStringLiteral(": ") + problem;
        return false;
    };
    QString result;
    // Set when a folder could not be looked at: the search ends there without a folder.
    bool lookFailed = false;
    if (!lockFolderOverride().isEmpty()) {
        if (usable(lockFolderOverride(), prepareOwnFolder(lockFolderOverride(), &lookFailed)))
            result = lockFolderOverride();
    } else {
        // The session's runtime folder is used as it is, never made or changed.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() &&
            usable(QString::fromLocal8Bit(runtime), folderProblem(runtime, false, &lookFailed)))
            result = QString::fromLocal8Bit(runtime);
        QStringList own;
        const QByteArray home = qgetenv("HOME");
        if (result.isEmpty() && !lookFailed && homeIsOurs(home, &lookFailed, &problems)) {
            own << QString::fromLocal8Bit(home) + QStringLiteral("/.cache/orvane-lock")
                << QString::fromLocal8Bit(home) + QStringLiteral("/.orvane-lock");
        }
        own << QDir::tempPath() + QStringLiteral("/orvane-") + QString::number(::getuid());
        for (const QString& folder : own) {
            if (!result.isEmpty() || lookFailed) break;
            if (usable(folder, prepareOwnFolder(folder, &lookFailed))) result = folder;
        }
    }
    if (why) *why = result.isEmpty() ? problems.join(QStringLiteral("; ")) : QString();
    return result;
}

void SetInstanceLockFolder(const QString& folder) {
    lockFolderOverride() = folder;
}

InstanceLock AcquireInstanceLock(const QString& name, int* errorNumber, QString* reason) {
    QString why;
    const QString folder = InstanceLockFolder(&why);
    if (folder.isEmpty()) {
        if (errorNumber) *errorNumber = EACCES;
        if (reason)
            *reason = QStringLiteral(
                          "No private folder for the lock that keeps a second copy from "
                          "starting could be used (%1).")
                          .arg(why);
        return InstanceLock::Failed;
    }
    QString file = name;
    file.replace('\\', '_').replace('/', '_');
    QByteArray path = QFile::encodeName(folder + '/' + file + QStringLiteral(".lock"));
    auto failed = [&](int e) {
        if (errorNumber) *errorNumber = e;
        if (reason)
            *reason =
                QStringLiteral("The lock file %1 cannot be used: %2.")
                    .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(e)));
        return InstanceLock::Failed;
    };
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return failed(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return InstanceLock::HeldElsewhere;
        return failed(e);
    }
    // The descriptor stays open (and locked) until the process ends.
    heldLocks().insert(QString::fromLocal8Bit(path));
    return InstanceLock::Acquired;
}

bool AnotherInstanceRunning(const QString& name) {
    QString file = name;
    file.replace('\\', '_').replace('/', '_');
    const QString path = InstanceLockFolder() + '/' + file + QStringLiteral(".lock");
    if (heldLocks().contains(QString::fromLocal8Bit(QFile::encodeName(path)))) return false;
    return AcquireInstanceLock(name) == InstanceLock::HeldElsewhere;
}

}  // namespace platform
