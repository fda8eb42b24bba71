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
// write to is made owner-only when `mayFix` (it is one of the folders we make ourselves).
QString folderProblem(const QByteArray& dir, bool mayFix) {
    struct stat st {};
    if (::lstat(dir.constData(), &st) != 0) return QString::fromLocal8Bit(std::strerror(errno));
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
QString prepareOwnFolder(const QString& folder) {
    const QByteArray dir = QFile::encodeName(folder);
    const QString parent = QFileInfo(folder).path();
    if (!QFileInfo(parent).isDir()) QDir().mkpath(parent);
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return QString::fromLocal8Bit(std::strerror(errno));
    return folderProblem(dir, true);
}

bool homeIsOurs(const QByteArray& home) {
    struct stat st {};
    return !home.isEmpty() && ::stat(home.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid();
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
    if (!lockFolderOverride().isEmpty()) {
        if (usable(lockFolderOverride(), prepareOwnFolder(lockFolderOverride())))
            result = lockFolderOverride();
    } else {
        // The session's runtime folder is used as it is, never made or changed.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && usable(QString::fromLocal8Bit(runtime),
                                         folderProblem(runtime, false)))
            result = QString::fromLocal8Bit(runtime);
        QStringList own;
        const QByteArray home = qgetenv("HOME");
        if (homeIsOurs(home)) {
            own << QString::fromLocal8Bit(home) + QStringLiteral("/.cache/orvane-lock")
                << QString::fromLocal8Bit(home) + QStringLiteral("/.orvane-lock");
        }
        own << QDir::tempPath() + QStringLiteral("/orvane-") + QString::number(::getuid());
        for (const QString& folder : own) {
            if (!result.isEmpty()) break;
            if (usable(folder, prepareOwnFolder(folder))) result = folder;
        }
    }
    if (why) *why = result.isEmpty() ? problems.join(QStringLiteral("; ")) : QString();
    return result;
}

void SetInstanceLockFolder(const QString& folder) { lockFolderOverride() = folder; }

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
            *reason = QStringLiteral("The lock file %1 cannot be used: %2.")
                          .arg(QString::fromLocal8Bit(path),
                               QString::fromLocal8Bit(std::strerror(e)));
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
