/*
 * Wraps POSIX calls that inspect, measure and remove local folder entries without following
 * symbolic links, and turns errno values into VbError exceptions through raise. ReadEntries is the
 * single readdir loop. ReadAllEntries and FolderTreeSize build on it, and ListFolderEntries reads
 * a whole listing before it closes it. DeleteEntry and RemoveEmptyFolder first ask a process-wide
 * refusal predicate, set by SetRemovalRefusal, so chosen paths can be made to fail with a
 * permission error. Sizes are summed through AddSizes, which saturates instead of overflowing.
 */
#include "platform/LocalFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/VbError.h"

namespace platform {
namespace {

// A function-local static holds the predicate that SetRemovalRefusal writes and checkRefused
// reads. It starts empty, so no path is refused until one is set.
std::function<bool(const QString&)>& refusal() {
    static std::function<bool(const QString&)> f;
    return f;
}

// ENOENT becomes file not found, ENOTDIR and ELOOP become path not found, and EACCES, EPERM and
// EROFS become permission denied. Every other errno becomes error 75. It never returns.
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

// Runs before any change to the file system, so a refused path is left exactly as it was.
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
    // O_NOFOLLOW makes a link at the final component fail with ELOOP, and O_DIRECTORY makes a
    // non-folder fail with ENOTDIR. Both are reported as path not found below, as a missing path
    // is.
    int fd = ::open(QFile::encodeName(folder).constData(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) throw VbError::PathNotFound();
        raise(errno);
    }
    // On success fdopendir takes over fd and closedir later closes it, so only the failure branch
    // closes fd by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        raise(errno);
    }
    std::vector<RawFolderEntry> entries;
    const bool whole = ReadAllEntries(dir, entries);
    // errno is saved before closedir, which may change it, so raise reports the error from reading
    // the listing.
    const int err = errno;
    ::closedir(dir);  // opened for reading only: its close cannot lose anything
    if (!whole) raise(err);
    QStringList names;
    // The dot entries are dropped here and not in ReadAllEntries, because the other callers of
    // ReadAllEntries receive them. Names are decoded from the file system's bytes.
    for (const RawFolderEntry& e : entries)
        if (e.name != "." && e.name != "..") names << QFile::decodeName(e.name);
    return names;
}

bool ReadEntries(DIR* dir, const std::function<bool(const struct dirent&)>& each) {
    for (;;) {
        // readdir tells the end of the listing from an error only by errno.
        errno = 0;
        const struct dirent* e = ::readdir(dir);
        // errno was cleared just before readdir, so a null result with errno still 0 is the normal
        // end (true), and a set errno is a read error (false). This also keeps any errno change
        // made by each from reaching this test.
        if (!e) return errno == 0;
        // A callback that returns false ends the loop early, and that still counts as a whole
        // listing.
        if (!each(*e)) return true;
    }
}

bool ReadAllEntries(DIR* dir, std::vector<RawFolderEntry>& out) {
    return ReadEntries(dir, [&](const struct dirent& e) {
        // The name and d_type are copied out because the next readdir may reuse the dirent's
        // storage.
        out.push_back(RawFolderEntry{QByteArray(e.d_name), e.d_type});
        return true;
    });
}

qint64 AddSizes(qint64 a, qint64 b) {
    qint64 sum = 0;
    // For example, AddSizes(max - 1, 5) returns max instead of wrapping to a negative sum.
    if (__builtin_add_overflow(a, b, &sum)) return std::numeric_limits<qint64>::max();
    return sum;
}

qint64 FolderTreeSize(int dirfd, bool* complete,
                      const std::function<void(const QString&)>& enterFolder) {
    auto missed = [&] {
        if (complete) *complete = false;
    };
    // The listing reads from a duplicate because closedir closes the descriptor it owns. dirfd
    // stays open for fstatat and openat, and the caller still closes it. The duplicate shares
    // dirfd's file offset, so rewinddir makes the listing start at its first entry whatever was
    // read before.
    const int dupfd = ::fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
    DIR* d = dupfd >= 0 ? ::fdopendir(dupfd) : nullptr;
    if (!d) {
        if (dupfd >= 0) ::close(dupfd);
        missed();
        return 0;
    }
    ::rewinddir(d);
    qint64 total = 0;
    const bool whole = ReadEntries(d, [&](const struct dirent& e) {
        const char* n = e.d_name;
        // Skips "." and ".." by comparing bytes, so no string is built for them.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) return true;
        struct stat st {};
        // Entries are looked up relative to dirfd. AT_SYMLINK_NOFOLLOW makes a link neither a
        // regular file nor a folder, so it adds 0.
        if (::fstatat(dirfd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) missed();  // one removed meanwhile holds nothing
            return true;
        }
        if (S_ISREG(st.st_mode)) {
            total = AddSizes(total, qint64(st.st_size));
        } else if (S_ISDIR(st.st_mode)) {
            if (enterFolder) enterFolder(QFile::decodeName(n));
            // O_NOFOLLOW keeps a folder that was swapped for a link between fstatat and openat
            // from being walked. A folder that vanished (ENOENT) is skipped without marking the
            // sum incomplete.
            const int sub = ::openat(dirfd, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                // The recursive call receives complete but not enterFolder, so only the top level
                // reports the folders it enters. Each level keeps two descriptors open while its
                // subtree is summed, so nesting depth costs descriptors.
                total = AddSizes(total, FolderTreeSize(sub, complete));
                ::close(sub);
            } else if (errno != ENOENT) {
                missed();
            }
        }
        return true;
    });
    if (!whole) missed();  // a listing that ends with an error has not shown every entry
    ::closedir(d);         // opened for reading only: its close cannot lose anything
    return total;
}

qint64 LocalFolderSize(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Every open failure is reported as permission denied for the path, whatever errno says.
    if (fd < 0) throw VbError::PermissionDenied(path);
    bool complete = true;
    const qint64 total = FolderTreeSize(fd, &complete);
    ::close(fd);
    // A partial total is thrown away, so an incomplete walk raises DeviceIO instead of returning a
    // figure that is too low.
    if (!complete) throw VbError::DeviceIO(path);
    return total;
}

void MakeOwnerWritable(const QString& folder) {
    // With O_NOFOLLOW a link fails to open here and also in the O_PATH retry, so a link is never
    // changed.
    int fd = ::open(QFile::encodeName(folder).constData(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A folder without read right can still be opened for its mode through O_PATH.
        fd = ::open(QFile::encodeName(folder).constData(),
                    O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return;
    }
    struct stat st;
    // Acts only when the caller owns the folder and the owner lacks at least one of read, write or
    // search. The mask 07777 keeps the permission and special bits and drops the file-type bits.
    // For example, mode 040500 gives 0500 | 0700 = 0700.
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
    // An errno that raise does not list, for instance from trying to unlink a folder, comes out as
    // error 75.
    if (::unlink(QFile::encodeName(path).constData()) != 0) raise(errno);
}

bool IsReadOnlyEntry(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    // Only the owner's write bit counts, whoever the caller is. A path that cannot be looked at
    // gives false, not read-only.
    return (st.st_mode & S_IWUSR) == 0;
}

void RemoveEmptyFolder(const QString& folder) {
    checkRefused(folder);
    if (::rmdir(QFile::encodeName(folder).constData()) != 0) {
        // Unlike raise, which would give file not found, a missing folder here gives path not
        // found.
        if (errno == ENOENT) throw VbError::PathNotFound();
        // POSIX allows ENOTEMPTY or EEXIST for a folder that is not empty. Both, and EBUSY, are
        // reported as 75.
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
        // The message appends strerror's text for err, decoded from the local 8-bit encoding.
        throw VbError(75, QStringLiteral("Path/File access error (%1)")
                              .arg(QString::fromLocal8Bit(std::strerror(err))));
    }
    if (S_ISLNK(st.st_mode)) return EntryType::Link;
    if (S_ISDIR(st.st_mode)) return EntryType::Folder;
    if (S_ISREG(st.st_mode)) return EntryType::File;
    return EntryType::Other;
}

}  // namespace platform
