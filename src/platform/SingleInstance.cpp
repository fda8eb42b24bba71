#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
}  // namespace

namespace {
bool ownedPrivateFolder(const QByteArray& dir) {
    struct stat st;
    return ::lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 022) == 0;
}
}  // namespace

QString InstanceLockFolder() {
    if (!lockFolderOverride().isEmpty()) return lockFolderOverride();
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && ownedPrivateFolder(runtime)) return QString::fromLocal8Bit(runtime);
    QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) {
        struct stat st;
        if (::stat(home.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
            return QString::fromLocal8Bit(home) + QStringLiteral("/.cache/orvane-lock");
    }
    return QDir::tempPath() + QStringLiteral("/orvane-") + QString::number(::getuid());
}

void SetInstanceLockFolder(const QString& folder) { lockFolderOverride() = folder; }

InstanceLock AcquireInstanceLock(const QString& name, int* errorNumber) {
    QString folder = InstanceLockFolder();
    QByteArray dir = QFile::encodeName(folder);
    {
        // Missing parents (such as ~/.cache) are created first.
        QString parent = QFileInfo(folder).path();
        if (!QFileInfo(parent).isDir()) QDir().mkpath(parent);
    }
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) {
        if (errorNumber) *errorNumber = errno;
        return InstanceLock::Failed;
    }
    // The folder must be ours and private, or another user could hold our lock.
    if (!ownedPrivateFolder(dir)) {
        if (errorNumber) *errorNumber = EACCES;
        return InstanceLock::Failed;
    }
    QString file = name;
    file.replace('\\', '_').replace('/', '_');
    QByteArray path = QFile::encodeName(folder + '/' + file + QStringLiteral(".lock"));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errorNumber) *errorNumber = errno;
        return InstanceLock::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return InstanceLock::HeldElsewhere;
        if (errorNumber) *errorNumber = e;
        return InstanceLock::Failed;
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
