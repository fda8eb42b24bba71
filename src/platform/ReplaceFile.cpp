#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <vector>

namespace platform {
namespace {

// The kernel's own bound on the links a path may pass through.
constexpr int kMaxLinks = 40;

// What the replacement replaces: the file's path (the one the link leads to, when a link is
// followed) and, when a regular file is there, how it is looked at.
struct OldFile {
    QByteArray path;
    bool exists = false;
    struct stat st {};
};

// Looks at what is at path by the rule of ReplaceFile.h: 0, or the error that refuses it.
int lookAtOldFile(const QByteArray& path, ReplaceOptions::Link link, OldFile* old) {
    old->path = path;
    for (int links = 0;; ++links) {
        if (::lstat(old->path.constData(), &old->st) != 0)
            return errno == ENOENT ? 0 : errno;  // nothing there: a new file
        if (!S_ISLNK(old->st.st_mode)) break;
        if (link == ReplaceOptions::Link::Replace) return 0;  // the link goes like a new file
        if (link == ReplaceOptions::Link::Refuse || links >= kMaxLinks) return ELOOP;
        std::vector<char> target(size_t(old->st.st_size > 0 ? old->st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(old->path.constData(), target.data(), target.size());
        if (n < 0) return errno;
        if (size_t(n) >= target.size()) return ENAMETOOLONG;  // it grew meanwhile
        QByteArray next(target.data(), qsizetype(n));
        if (!next.startsWith('/')) {
            const qsizetype slash = old->path.lastIndexOf('/');
            next.prepend(slash < 0 ? QByteArray() : old->path.left(slash + 1));
        }
        old->path = next;
    }
    if (S_ISDIR(old->st.st_mode)) return EISDIR;
    if (!S_ISREG(old->st.st_mode)) return EINVAL;
    // A file this process may not write is not replaced, as an open for writing would fail.
    if (::faccessat(AT_FDCWD, old->path.constData(), W_OK, AT_EACCESS) != 0) return errno;
    old->exists = true;
    return 0;
}

// Whether this process may give a file to any owner (it runs as root). Such a process that
// rewrites a user's file must leave it that user's, as the store's writers do.
bool mayChangeOwners() {
    return ::geteuid() == 0;
}

// Gives the temporary the owner, group and permission bits the new file takes: 0, or the error
// that fails the replacement.
int takeAttributes(int fd, const OldFile& old, const ReplaceOptions& opt) {
    if (old.exists) {
        struct stat now {};
        // A process that may change owners gives the old file's owner and group or fails: a
        // user's file that root rewrote must not become root's, or the user's own later writes
        // would be refused. Any other process keeps them as far as it may give them: the group
        // alone when the owner cannot be, and its own when neither can.
        if (::fstat(fd, &now) != 0) {
            if (mayChangeOwners()) return errno;
        } else if (now.st_uid != old.st.st_uid || now.st_gid != old.st.st_gid) {
            if (::fchown(fd, old.st.st_uid, old.st.st_gid) != 0) {
                if (mayChangeOwners()) return errno;
                (void)::fchown(fd, uid_t(-1), old.st.st_gid);
            }
        }
    }
    // After the owner: a change of owner clears the set-id bits.
    std::optional<mode_t> mode = opt.mode;
    if (!mode) mode = old.exists ? std::optional<mode_t>(old.st.st_mode & 07777) : opt.createMode;
    return !mode || ::fchmod(fd, *mode) == 0 ? 0 : errno;
}

}  // namespace

int WriteAllBytes(int fd, const QByteArray& bytes, qsizetype* written) {
    qsizetype done = 0;
    int err = 0;
    while (err == 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            err = errno;
        else if (n == 0)
            err = EIO;
        else
            done += n;
    }
    if (written) *written = done;
    return err;
}

int ReplaceFile(const QString& path, const QByteArray& bytes, const ReplaceOptions& opt) {
    OldFile old;
    if (const int err = lookAtOldFile(QFile::encodeName(path), opt.link, &old)) return err;
    // The temporary is owner-only until it takes its bits; without any to give it keeps what its
    // creation gave.
    const bool setsMode = opt.mode || old.exists || opt.createMode;
    const mode_t createMode = setsMode ? 0600 : 0666;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    QByteArray tmp;
    int fd = -1;
    if (!opt.temporary.isEmpty()) {
        tmp = QFile::encodeName(opt.temporary);
        fd = ::open(tmp.constData(), flags, createMode);
        if (fd < 0) return errno;
    } else {
        const QFileInfo target(QFile::decodeName(old.path));
        const QString head =
            target.path() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.');
        for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
            tmp = QFile::encodeName(
                head + QString::number(QRandomGenerator::system()->generate64(), 36).right(6));
            fd = ::open(tmp.constData(), flags, createMode);
            if (fd < 0 && errno != EEXIST) return errno;
        }
        if (fd < 0) return EEXIST;
    }
    int err = takeAttributes(fd, old, opt);
    if (err == 0) err = WriteAllBytes(fd, bytes);
    if (err == 0 && opt.prepare && !opt.prepare(fd)) err = errno ? errno : EIO;
    // The new content must be on the disk before it takes the old one's place: a rename that
    // reached the disk first would leave an empty or cut file after a crash.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.constData(), old.path.constData()) != 0) err = errno;
    // The temporary is gone either way; removing what is left after a failure cannot fail in a
    // way that matters more than the failure already answered.
    if (err != 0) ::unlink(tmp.constData());
    return err;
}

int ReplaceFileContent(const QString& path, const QByteArray& bytes, mode_t mode) {
    ReplaceOptions opt;
    opt.mode = mode;
    return ReplaceFile(path, bytes, opt);
}

int ReplaceFileContentKeepingMode(const QString& path, const QByteArray& bytes) {
    ReplaceOptions opt;
    opt.link = ReplaceOptions::Link::Follow;
    return ReplaceFile(path, bytes, opt);
}

}  // namespace platform
