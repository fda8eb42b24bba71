#include "platform/LocalFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/VbError.h"

namespace platform {
namespace {

std::function<bool(const QString&)>& refusal() {
    static std::function<bool(const QString&)> f;
    return f;
}

[[noreturn]] void raise(int err) {
    switch (err) {
        case ENOENT:
            throw VbError::FileNotFound();
        case ENOTDIR:
        case ELOOP:
            throw VbError::PathNotFound();
        case EACCES:
        case EPERM:
        case EROFS:
            throw VbError::PermissionDenied();
        default:
            throw VbError(75, QStringLiteral("Path/File access error"));
    }
}

void checkRefused(const QString& path) {
    if (refusal() && refusal()(path)) throw VbError::PermissionDenied();
}

}  // namespace

void SetRemovalRefusal(std::function<bool(const QString&)> refuse) {
    refusal() = std::move(refuse);
}

EntryType EntryTypeNoFollow(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return EntryType::Missing;
    if (S_ISLNK(st.st_mode)) return EntryType::Link;
    if (S_ISDIR(st.st_mode)) return EntryType::Folder;
    if (S_ISREG(st.st_mode)) return EntryType::File;
    return EntryType::Other;
}

QStringList ListFolderEntries(const QString& folder) {
    int fd = ::open(QFile::encodeName(folder).constData(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) throw VbError::PathNotFound();
        raise(errno);
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        raise(errno);
    }
    std::vector<RawFolderEntry> entries;
    const bool whole = ReadAllEntries(dir, entries);
    const int err = errno;
    ::closedir(dir);  // opened for reading only: its close cannot lose anything
    if (!whole) raise(err);
    QStringList names;
    for (const RawFolderEntry& e : entries)
        if (e.name != "." && e.name != "..") names << QFile::decodeName(e.name);
    return names;
}

bool ReadAllEntries(DIR* dir, std::vector<RawFolderEntry>& out) {
    for (;;) {
        errno = 0;
        const struct dirent* e = ::readdir(dir);
        if (!e) return errno == 0;
        out.push_back(RawFolderEntry{QByteArray(e->d_name), e->d_type});
    }
}

void MakeOwnerWritable(const QString& folder) {
    int fd = ::open(QFile::encodeName(folder).constData(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A folder without read right can still be opened for its mode through O_PATH.
        fd = ::open(QFile::encodeName(folder).constData(),
                    O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 0700) != 0700) {
        if (::fchmod(fd, (st.st_mode & 07777) | 0700) != 0) {
            // O_PATH descriptors cannot be changed; fall back to the path, which is not a link.
            // A folder left without write right fails the removal that follows, which says so.
            ::chmod(QFile::encodeName(folder).constData(), (st.st_mode & 07777) | 0700);
        }
    }
    ::close(fd);
}

void DeleteEntry(const QString& path) {
    checkRefused(path);
    if (::unlink(QFile::encodeName(path).constData()) != 0) raise(errno);
}

bool IsReadOnlyEntry(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return (st.st_mode & S_IWUSR) == 0;
}

void RemoveEmptyFolder(const QString& folder) {
    checkRefused(folder);
    if (::rmdir(QFile::encodeName(folder).constData()) != 0) {
        if (errno == ENOENT) throw VbError::PathNotFound();
        if (errno == ENOTEMPTY || errno == EEXIST || errno == EBUSY)
            throw VbError(75, QStringLiteral("Path/File access error"));
        raise(errno);
    }
}

}  // namespace platform

namespace platform {

EntryType LookAtEntryNoFollow(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        const int err = errno;
        // Only a missing entry (or a missing folder on the way) is "nothing there".
        if (err == ENOENT || err == ENOTDIR) return EntryType::Missing;
        if (err == EACCES || err == EPERM) throw VbError::PermissionDenied();
        throw VbError(75, QStringLiteral("Path/File access error (%1)")
                              .arg(QString::fromLocal8Bit(std::strerror(err))));
    }
    if (S_ISLNK(st.st_mode)) return EntryType::Link;
    if (S_ISDIR(st.st_mode)) return EntryType::Folder;
    if (S_ISREG(st.st_mode)) return EntryType::File;
    return EntryType::Other;
}

}  // namespace platform
