/*
 * Maps Unix file state to DOS-style attribute bits. Read-only comes from the owner write bit,
 * hidden from a leading dot, directory from the mode, and archive from an extended attribute in
 * the user namespace. Clearing the archive bit stores a stamp of size and modification time. The
 * bit reads as set whenever no stamp exists or the stamp no longer matches the file. System errors
 * map to VbError by errno.
 */
#include "platform/FileAttributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/VbError.h"

namespace platform {
namespace {

const char kArchiveName[] = "user.orvane.archived";

[[noreturn]] void raiseFor(const QString& path, int err) {
    // ENOENT is split in two: a missing parent folder raises PathNotFound, and a missing entry in
    // an existing folder raises FileNotFound.
    if (err == ENOENT) {
        if (!QFileInfo(QFileInfo(path).path()).isDir()) throw VbError::PathNotFound(path);
        throw VbError::FileNotFound(path);
    }
    if (err == ENOTDIR) throw VbError::PathNotFound(path);
    if (err == EACCES || err == EPERM || err == EROFS) throw VbError::PermissionDenied(path);
    throw VbError(75, QStringLiteral("Path/File access error"));
}

struct Entry {
    QByteArray native;
    struct stat st;
};

Entry statOf(const QString& path) {
    Entry e{QFile::encodeName(path), {}};
    if (path.isEmpty()) throw VbError::FileNotFound(path);
    if (::stat(e.native.constData(), &e.st) != 0) raiseFor(path, errno);
    return e;
}

// What the archive attribute holds for the entry as it is now.
QByteArray stamp(const struct stat& st) {
    // A file of 12 bytes last changed at second 100 plus 5 nanoseconds gives the stamp "12:100.5".
    return QByteArray::number(qint64(st.st_size)) + ':' +
           QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec));
}

bool archiveSet(const QString& path, const Entry& e) {
    char value[64];
    const ssize_t n = ::getxattr(e.native.constData(), kArchiveName, value, sizeof value);
    if (n < 0) {
        if (errno == ENODATA) return true;
        // A value longer than the 64-byte buffer cannot equal a stamp, so the bit reads as set.
        if (errno == ERANGE) return true;  // longer than any stamp of ours
        raiseFor(path, errno);
    }
    return QByteArray(value, int(n)) != stamp(e.st);
}

}  // namespace

int GetFileAttributes(const QString& path) {
    const Entry e = statOf(path);
    int attrs = kAttrNormal;
    if (!(e.st.st_mode & S_IWUSR)) attrs |= kAttrReadOnly;
    if (QFileInfo(path).fileName().startsWith(QLatin1Char('.'))) attrs |= kAttrHidden;
    if (S_ISDIR(e.st.st_mode)) attrs |= kAttrDirectory;
    if (archiveSet(path, e)) attrs |= kAttrArchive;
    return attrs;
}

void SetFileAttributes(const QString& path, int attributes) {
    const Entry e = statOf(path);
    const mode_t mode = e.st.st_mode & 07777;
    const bool readOnly = attributes & kAttrReadOnly;
    // Only the owner write bit changes; group, other and special bits keep their values.
    const mode_t wanted = readOnly ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    auto changeMode = [&](mode_t from, mode_t to) {
        if (from != to && ::chmod(e.native.constData(), to) != 0) raiseFor(path, errno);
    };
    // Extended attributes need write permission: a read-only file is made writable for the
    // moment the mark is written (a permission change touches neither size nor time).
    changeMode(mode, mode | S_IWUSR);
    try {
        if (attributes & kAttrArchive) {
            if (::removexattr(e.native.constData(), kArchiveName) != 0 && errno != ENODATA)
                raiseFor(path, errno);
        } else {
            const QByteArray value = stamp(e.st);
            if (::setxattr(e.native.constData(), kArchiveName, value.constData(),
                           size_t(value.size()), 0) != 0)
                raiseFor(path, errno);
        }
    } catch (...) {
        // On any failure the original mode is put back through vb::step before the error is
        // rethrown.
        vb::step([&] { changeMode(mode | S_IWUSR, mode); });
        throw;
    }
    // The final chmod goes from the temporarily writable mode to the wanted one and is skipped
    // when the two are equal.
    changeMode(mode | S_IWUSR, wanted);
}

}  // namespace platform
