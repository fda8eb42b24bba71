#include "components/engine/StoreFs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/Drives.h"
#include "platform/LocalFolders.h"
#include "platform/WholeFile.h"

namespace storefs {

Fd& Fd::operator=(Fd&& o) noexcept {
    if (this != &o) {
        reset();
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

Fd::~Fd() {
    reset();
}

void Fd::reset() {
    if (fd_ >= 0) {
        int saved = errno;
        // A file whose written bytes must reach the disk is closed, and checked, by its writer
        // (release()); what is closed here was read, or is given up after a failure.
        ::close(fd_);
        errno = saved;
    }
    fd_ = -1;
}

QString ErrnoText(int err) {
    switch (err) {
        case 0:
            return QStringLiteral("unknown error");
        case ENOENT:
            return QStringLiteral("not found");
        case EACCES:
        case EPERM:
            return QStringLiteral("permission denied");
        case ELOOP:
            return QStringLiteral("is a symbolic link (not followed)");
        case ENOTDIR:
            return QStringLiteral("not a folder");
        case EISDIR:
            return QStringLiteral("is a folder");
        case EEXIST:
            return QStringLiteral("already exists");
        case ENOTEMPTY:
            return QStringLiteral("folder is not empty");
        case ENOSPC:
            return QStringLiteral("no space left on the device");
        case EDQUOT:
            return QStringLiteral("disk quota exceeded");
        case EROFS:
            return QStringLiteral("read-only file system");
        case ENAMETOOLONG:
            return QStringLiteral("name too long");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("too many open files");
        case EIO:
            return QStringLiteral("input/output error");
        case EXDEV:
            return QStringLiteral("not on the same device");
        case EBUSY:
            return QStringLiteral("busy");
        default:
            return QStringLiteral("system error %1").arg(err);
    }
}

QString ReadFailureText(const platform::WholeFile& read) {
    return read.cutShort ? read.ErrorText() : ErrnoText(read.error);
}

QByteArray EncodeName(const QString& name) {
    return QFile::encodeName(name);
}

bool NameRoundTrips(const QByteArray& raw, QString* name) {
    // Plain ASCII reads back as itself in every file-name encoding in use.
    if (std::all_of(raw.cbegin(), raw.cend(), [](char c) { return uchar(c) < 0x80 && c != 0; })) {
        if (name) *name = QString::fromLatin1(raw);
        return true;
    }
    QString n = QFile::decodeName(raw);
    if (QFile::encodeName(n) != raw) return false;
    if (name) *name = n;
    return true;
}

bool NewItemOwner(int storeFolderFd, std::optional<ItemOwner>* owner) {
    owner->reset();
    if (::geteuid() != 0) return true;
    struct stat st {};
    if (::fstat(storeFolderFd, &st) != 0) return false;
    if (st.st_uid != 0 || st.st_gid != ::getegid()) *owner = ItemOwner{st.st_uid, st.st_gid};
    return true;
}

bool GiveNewItem(int fd, const std::optional<ItemOwner>& owner) {
    if (!owner) return true;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    // A file system that gives every item one owner has given it already.
    if (st.st_uid == owner->uid && st.st_gid == owner->gid) return true;
    return ::fchown(fd, owner->uid, owner->gid) == 0;
}

Fd OpenFolder(const QString& path) {
    return Fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Fd ReachFolder(const QString& path) {
    return Fd(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

namespace {
// The folder below dirfd that the names lead to, reached as ReachFolder does (no link
// followed).
Fd reachChain(int dirfd, const QStringList& parts) {
    Fd cur(::fcntl(dirfd, F_DUPFD_CLOEXEC, 0));
    for (const QString& p : parts) {
        if (!cur.ok()) break;
        cur = Fd(::openat(cur.get(), EncodeName(p).constData(),
                          O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return cur;
}
}  // namespace

std::optional<FolderId> IdOf(int dirfd) {
    struct stat st {};
    if (dirfd < 0 || ::fstat(dirfd, &st) != 0) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

bool IsAtOrBelow(int dirfd, const FolderId& id) {
    Fd cur(::fcntl(dirfd, F_DUPFD_CLOEXEC, 0));
    for (int depth = 0; cur.ok() && depth < 4096; ++depth) {
        struct stat here {};
        if (::fstat(cur.get(), &here) != 0) return false;
        if (here.st_dev == id.dev && here.st_ino == id.ino) return true;
        // Reached, not opened for reading: a folder may let its owner pass and not read it.
        Fd up(::openat(cur.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (!up.ok() || ::fstat(up.get(), &above) != 0) return false;
        // The root is its own parent.
        if (above.st_dev == here.st_dev && above.st_ino == here.st_ino) return false;
        cur = std::move(up);
    }
    return false;
}

bool IsInsideStore(int dirfd, const std::vector<FolderId>& storeRoots) {
    return std::any_of(storeRoots.begin(), storeRoots.end(),
                       [&](const FolderId& id) { return IsAtOrBelow(dirfd, id); });
}

std::vector<FolderId> StoreFolderRoots(const QString& storeFolder) {
    std::vector<FolderId> out;
    Fd store = ReachFolder(storeFolder);
    const std::optional<FolderId> storeId = IdOf(store.get());
    if (!storeId) return out;
    out.push_back(*storeId);
    const QString canon = QFileInfo(storeFolder).canonicalFilePath();
    if (canon.isEmpty()) return out;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly)) return out;
    const std::vector<platform::MountEntry> mounts = platform::ParseMountInfo(table.readAll());
    // Where the store lies inside its file system: the mount that holds it (the last of the
    // longest mount points over it) shows its file system's folder `root` there.
    auto within = [](const QString& path, const QString& folder) {
        return folder == QLatin1String("/") || path == folder ||
               path.startsWith(folder + QLatin1Char('/'));
    };
    const platform::MountEntry* holder = nullptr;
    for (const platform::MountEntry& m : mounts)
        if (within(canon, m.mountPoint) &&
            (!holder || m.mountPoint.size() >= holder->mountPoint.size()))
            holder = &m;
    if (!holder) return out;
    const QString rest =
        holder->mountPoint == QLatin1String("/") ? canon : canon.mid(holder->mountPoint.size());
    const QString storeInFs = QDir::cleanPath(holder->root + QLatin1Char('/') + rest);
    for (const platform::MountEntry& m : mounts) {
        if (&m == holder || !within(m.root, storeInFs)) continue;
        // The folder of the store that this mount shows; it counts only when the mount's root
        // is that very folder (same device and inode), so a file system that merely has the same
        // folder names does not.
        const QStringList parts = m.root.mid(storeInFs == QLatin1String("/") ? 0 : storeInFs.size())
                                      .split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const std::optional<FolderId> inStore = IdOf(reachChain(store.get(), parts).get());
        const std::optional<FolderId> shown = IdOf(ReachFolder(m.mountPoint).get());
        if (inStore && shown && inStore->dev == shown->dev && inStore->ino == shown->ino)
            out.push_back(*inStore);
    }
    return out;
}

Fd OpenDirAt(int dirfd, const QString& name) {
    return Fd(::openat(dirfd, EncodeName(name).constData(),
                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

namespace {
// openat with O_DIRECTORY|O_NOFOLLOW reports a link as ELOOP or ENOTDIR depending on the
// kernel; tell the caller plainly which it was.
void explainOpenFailure(int dirfd, const QString& name) {
    int saved = errno;
    if (saved == ENOTDIR || saved == ELOOP) {
        Stat st = StatAt(dirfd, name);
        if (st.kind == Kind::Link)
            saved = ELOOP;
        else if (st.kind == Kind::File || st.kind == Kind::Other)
            saved = ENOTDIR;
    }
    errno = saved;
}
}  // namespace

Fd OpenDirChain(int dirfd, const QStringList& parts) {
    Fd cur(::fcntl(dirfd, F_DUPFD_CLOEXEC, 0));
    if (!cur.ok()) return cur;
    for (const QString& p : parts) {
        Fd next = OpenDirAt(cur.get(), p);
        if (!next.ok()) {
            explainOpenFailure(cur.get(), p);
            return Fd();
        }
        cur = std::move(next);
    }
    return cur;
}

Fd MakeNewDir(int dirfd, const QString& name, mode_t mode, const std::optional<ItemOwner>& owner) {
    const QByteArray n = EncodeName(name);
    if (::mkdirat(dirfd, n.constData(), mode) != 0) return Fd();
    Fd made = OpenDirAt(dirfd, name);
    if (made.ok() && GiveNewItem(made.get(), owner)) return made;
    const int err = errno;
    made.reset();
    // The failure is reported either way; an empty folder that stays holds nothing.
    ::unlinkat(dirfd, n.constData(), AT_REMOVEDIR);
    errno = err;
    return Fd();
}

Fd MakeDirChain(int dirfd, const QStringList& parts, mode_t mode,
                const std::optional<ItemOwner>& owner) {
    Fd cur(::fcntl(dirfd, F_DUPFD_CLOEXEC, 0));
    if (!cur.ok()) return cur;
    for (const QString& p : parts) {
        Fd next = MakeNewDir(cur.get(), p, mode, owner);
        if (!next.ok() && errno == EEXIST) {
            next = OpenDirAt(cur.get(), p);
            if (!next.ok()) explainOpenFailure(cur.get(), p);
        }
        if (!next.ok()) return Fd();
        cur = std::move(next);
    }
    return cur;
}

namespace {
Stat fromStat(const struct stat& s);
}  // namespace

int FolderChain::open(const QStringList& parts) {
    made_ = false;
    refused_ = false;
    deeper_.reset();
    if (root_ < 0) {
        errno = EBADF;
        return -1;
    }
    // Keep what the new path shares with the last one.
    size_t same = 0;
    while (same < levels_.size() && same < size_t(parts.size()) &&
           levels_[same].name == parts[int(same)])
        ++same;
    levels_.resize(same);
    int parent = levels_.empty() ? root_ : levels_.back().fd.get();
    bool parentMade = levels_.empty() ? false : levels_.back().made;
    for (int d = int(same); d < parts.size(); ++d) {
        const QString& name = parts[d];
        bool made = false;
        if (create_) {
            if (::mkdirat(parent, EncodeName(name).constData(), 0777) == 0)
                made = true;
            else if (errno != EEXIST)
                return -1;
        }
        Fd next = OpenDirAt(parent, name);
        if (!next.ok()) {
            explainOpenFailure(parent, name);
            return -1;
        }
        if (!forbidden_.empty() && !made) {
            struct stat st {};
            if (::fstat(next.get(), &st) != 0) return -1;
            for (const FolderId& f : forbidden_) {
                if (st.st_dev == f.dev && st.st_ino == f.ino) {
                    refused_ = true;
                    errno = EPERM;
                    return -1;
                }
            }
        }
        if (d < kMaxKept) {
            levels_.push_back(Level{name, std::move(next), made});
            parent = levels_.back().fd.get();
        } else {
            deeper_ = std::move(next);
            parent = deeper_.get();
        }
        parentMade = made;
    }
    made_ = parts.isEmpty() ? false : parentMade;
    return parent;
}

Fd OpenFileAt(int dirfd, const QString& name, Stat* out, QString* why) {
    auto fail = [&](int err, const QString& text) {
        if (why) *why = text;
        errno = err;
        return Fd();
    };
    // Opening a named pipe without a writer, or some devices, would wait for ever; opened
    // non-blocking it returns at once and is refused below.
    Fd fd(::openat(dirfd, EncodeName(name).constData(),
                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) {
        const int err = errno;
        // O_NOFOLLOW reports a link as ELOOP; say so plainly.
        return fail(err, err == ELOOP ? QStringLiteral("it is a symbolic link, which is not "
                                                       "followed")
                                      : ErrnoText(err));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(errno, ErrnoText(errno));
    const Stat found = fromStat(st);
    if (out) *out = found;
    if (!S_ISREG(st.st_mode)) return fail(EINVAL, NotRegularText(found));
    // A regular file: from here on it is read as usual. It was opened with no other status
    // flag that F_SETFL changes, so clearing them all clears O_NONBLOCK alone.
    if (::fcntl(fd.get(), F_SETFL, 0) != 0) return fail(errno, ErrnoText(errno));
    return fd;
}

QString NotRegularText(const Stat& st) {
    QString what;
    switch (st.type) {
        case S_IFIFO:
            what = QStringLiteral("a named pipe (FIFO)");
            break;
        case S_IFCHR:
            what = QStringLiteral("a character device");
            break;
        case S_IFBLK:
            what = QStringLiteral("a block device");
            break;
        case S_IFSOCK:
            what = QStringLiteral("a socket");
            break;
        case S_IFDIR:
            what = QStringLiteral("a folder");
            break;
        case S_IFLNK:
            what = QStringLiteral("a symbolic link");
            break;
        default:
            what = QStringLiteral("a special file");
            break;
    }
    return QStringLiteral("it is %1, not a regular file").arg(what);
}

namespace {
Stat fromStat(const struct stat& s) {
    Stat st;
    if (S_ISREG(s.st_mode))
        st.kind = Kind::File;
    else if (S_ISDIR(s.st_mode))
        st.kind = Kind::Dir;
    else if (S_ISLNK(s.st_mode))
        st.kind = Kind::Link;
    else
        st.kind = Kind::Other;
    st.size = st.kind == Kind::File ? qint64(s.st_size) : 0;
    st.mtimeSec = qint64(s.st_mtim.tv_sec);
    st.mtimeNsec = s.st_mtim.tv_nsec;
    st.mode = s.st_mode & 07777;
    st.type = s.st_mode & S_IFMT;
    st.dev = quint64(s.st_dev);
    st.ino = quint64(s.st_ino);
    return st;
}
}  // namespace

Stat StatAt(int dirfd, const QString& name) {
    struct stat s {};
    if (::fstatat(dirfd, EncodeName(name).constData(), &s, AT_SYMLINK_NOFOLLOW) != 0) {
        Stat st;
        if (errno != ENOENT) st.error = errno;
        return st;
    }
    return fromStat(s);
}

Stat StatFd(int fd) {
    struct stat s {};
    if (::fstat(fd, &s) != 0) {
        Stat st;
        st.error = errno;
        return st;
    }
    return fromStat(s);
}

bool ListDir(int dirfd, std::vector<DirEntry>& out,
             const std::function<void(const QByteArray&)>& unaddressable,
             const std::function<void(const QString&, int)>& unreadable) {
    int dupfd = ::fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
    if (dupfd < 0) return false;
    DIR* d = ::fdopendir(dupfd);
    if (!d) {
        ::close(dupfd);
        return false;
    }
    auto failed = [&](int err) {
        ::closedir(d);  // a folder opened for reading only: its close cannot lose anything
        errno = err;
        return false;
    };
    ::rewinddir(d);
    int lookFailed = 0;  // an entry that could not be looked at, with no one to tell
    const bool whole = platform::ReadEntries(d, [&](const struct dirent& e) {
        const char* n = e.d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) return true;
        const QByteArray raw = QByteArray::fromRawData(n, qsizetype(std::strlen(n)));
        QString name;
        if (!NameRoundTrips(raw, &name)) {
            if (unaddressable) unaddressable(QByteArray(n));
            return true;
        }
        struct stat s {};
        if (::fstatat(dirfd, n, &s, AT_SYMLINK_NOFOLLOW) != 0) {
            const int err = errno;
            if (err == ENOENT) return true;  // removed meanwhile: no longer an entry
            if (!unreadable) {
                lookFailed = err;
                return false;
            }
            unreadable(name, err);
            return true;
        }
        DirEntry de;
        de.name = std::move(name);
        de.st = fromStat(s);
        out.push_back(std::move(de));
        return true;
    });
    // A listing that ends with an error has not shown every entry.
    if (!whole) return failed(errno);
    if (lookFailed) return failed(lookFailed);
    ::closedir(d);  // opened for reading only: its close cannot lose anything
    return true;
}

namespace {

// A temporary name nobody can guess ahead: a random start drawn once per process, then the
// next number for every name (the system's random source is not asked for every file).
// The process's file-creation mask, read once; -1 when it cannot be read.
int processUmask() {
    static const int mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const int v = line.mid(6).trimmed().toInt(&ok, 8);
            return ok ? v : -1;
        }
        return -1;
    }();
    return mask;
}

QString tempName() {
    static std::atomic<quint64> next{QRandomGenerator::system()->generate64()};
    return QStringLiteral(".orvane-%1.part").arg(quint64(next++), 16, 16, QLatin1Char('0'));
}

// Copies up to `len` bytes from offset *inOff of `in` (advancing it); returns bytes copied,
// 0 at end of file, -1 on error.
ssize_t copyChunk(int in, loff_t* inOff, int out, size_t len, bool& useRange,
                  std::vector<char>& buf) {
    if (useRange) {
        ssize_t n = ::copy_file_range(in, inOff, out, nullptr, len, 0);
        if (n >= 0) return n;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return -1;
        useRange = false;
    }
    if (buf.empty()) buf.resize(1 << 20);
    size_t want = std::min(len, buf.size());
    ssize_t n;
    do {
        n = ::pread(in, buf.data(), want, *inOff);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return n;
    *inOff += n;
    ssize_t off = 0;
    while (off < n) {
        ssize_t w = ::write(out, buf.data() + off, size_t(n - off));
        if (w < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        off += w;
    }
    return n;
}

}  // namespace

namespace {

// Whether a file opened with O_TMPFILE can be given a name: through its /proc/self/fd link.
bool canNameUnnamedFiles() {
    static const bool yes = ::access("/proc/self/fd", X_OK) == 0;
    return yes;
}

// Whether unnamed files are named directly; cleared for good when the kernel refuses.
std::atomic<bool>& directLinking() {
    static std::atomic<bool> direct{true};
    return direct;
}

// Gives the unnamed file fd the name `name` in dir; never replaces anything (EEXIST).
// Where the kernel lets this process link the open file directly (newer kernels allow it to
// the file's creator, older ones only to a process that may search every folder), that is
// done; otherwise the file is named through its /proc/self/fd link, which costs a path
// lookup. Once the direct way is refused, it is not tried again.
int linkUnnamed(int fd, int dir, const QByteArray& name) {
    if (directLinking().load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", dir, name.constData(), AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT) return -1;
        // ENOENT is the refusal (the file itself has no name to be missing).
        directLinking().store(false, std::memory_order_relaxed);
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, path, dir, name.constData(), AT_SYMLINK_FOLLOW);
}

CopyResult copyInto(int srcFd, const Stat& src, int dstDir, const QString& finalName,
                    const CopyOptions& opt, const std::function<bool(qint64)>& progress,
                    QString* error, bool namedOnly) {
    auto fail = [&](const QString& what) {
        if (error) *error = what;
        return CopyResult::Failed;
    };
    // Refuse early what the final rename would refuse, so no bytes are moved in vain. (A look
    // that fails counts as nothing there: the final name is still never given by replacing
    // anything but a regular file that replaceFile allows.)
    Stat existing = opt.freshFolder ? Stat() : StatAt(dstDir, finalName);
    if (existing.kind == Kind::Link)
        return fail(QStringLiteral("a symbolic link of that name is in the way (not followed)"));
    if (existing.kind == Kind::Dir)
        return fail(QStringLiteral("a folder of that name is in the way"));
    if (existing.kind == Kind::Other)
        return fail(QStringLiteral("a special file of that name is in the way"));
    if (existing.kind == Kind::File && !opt.replaceFile) return fail(ErrnoText(EEXIST));

    // The copy gets its permission bits when it is made, where the creation mask leaves them
    // whole; otherwise it is made owner-only and given them afterwards.
    const mode_t wanted = opt.mode & 0777;
    const int umask = processUmask();
    const bool modeAtCreation = umask >= 0 && (wanted & mode_t(umask)) == 0;
    const mode_t createMode = modeAtCreation ? wanted : 0600;

    // The bytes go to a file without a name where the file system allows it, and are given
    // their name when complete; elsewhere to a temporary name that is renamed when complete.
    // Either way nothing incomplete ever carries the final name.
    Fd out;
    bool unnamed = false;
    if (!namedOnly && existing.kind == Kind::Missing && canNameUnnamedFiles()) {
        out = Fd(::openat(dstDir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, createMode));
        unnamed = out.ok();
    }
    QString tmp;
    for (int attempt = 0; !unnamed && attempt < 16 && !out.ok(); ++attempt) {
        tmp = tempName();
        out = Fd(::openat(dstDir, EncodeName(tmp).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode));
        if (!out.ok() && errno != EEXIST) return fail(ErrnoText(errno));
    }
    if (!out.ok()) return fail(ErrnoText(EEXIST));
    const QByteArray tmpRaw = unnamed ? QByteArray() : EncodeName(tmp);
    if (!unnamed && opt.running) opt.running->Set(dstDir, tmpRaw);
    // The temporary is removed here unless the caller has removed it already.
    auto dropTemp = [&]() {
        out.reset();
        if (unnamed) return;
        if (opt.running) {
            if (!opt.running->Held()) return;
            opt.running->Clear();
        }
        // One that stays is a leftover the next copy into this folder removes (its name says
        // what it is); the copy is reported failed or stopped either way.
        ::unlinkat(dstDir, tmpRaw.constData(), 0);
    };
    if (!GiveNewItem(out.get(), opt.owner)) {
        const int e = errno;
        dropTemp();
        return fail(ErrnoText(e));
    }

    loff_t inOff = 0;
    bool useRange = true;
    std::vector<char> buf;
    qint64 done = 0;
    qint64 sinceCall = 0;
    // Exactly src.size bytes are wanted: reads ask for at most one byte more, so a file that
    // grows is noticed without copying what it grew by, and one that shrinks ends early.
    for (;;) {
        const qint64 want = std::min<qint64>({opt.chunk, 1 << 30, src.size + 1 - done});
        ssize_t n = copyChunk(srcFd, &inOff, out.get(), size_t(want), useRange, buf);
        if (n < 0) {
            int e = errno;
            dropTemp();
            return fail(ErrnoText(e));
        }
        if (n == 0) {
            if (done == src.size) break;
            dropTemp();
            return fail(QStringLiteral("the file shrank while it was copied (%1 of %2 bytes "
                                       "read)")
                            .arg(done)
                            .arg(src.size));
        }
        done += n;
        if (done > src.size) {
            dropTemp();
            return fail(QStringLiteral("the file grew while it was copied (more than its %1 bytes)")
                            .arg(src.size));
        }
        sinceCall += n;
        if (progress && sinceCall >= opt.chunk) {
            sinceCall = 0;
            if (!progress(done)) {
                dropTemp();
                return CopyResult::Stopped;
            }
        }
    }
    // A copy without its permission bits or its modified time is not the file it copies.
    if (!modeAtCreation && ::fchmod(out.get(), wanted) != 0) {
        const int e = errno;
        dropTemp();
        return fail(QStringLiteral("its permissions cannot be set: ") + ErrnoText(e));
    }
    if (opt.keepTimes) {
        struct timespec ts[2];
        ts[0].tv_sec = src.mtimeSec;
        ts[0].tv_nsec = src.mtimeNsec;
        ts[1] = ts[0];
        if (::futimens(out.get(), ts) != 0) {
            const int e = errno;
            dropTemp();
            return fail(QStringLiteral("its modified time cannot be set: ") + ErrnoText(e));
        }
    }
    const QByteArray finalRaw = EncodeName(finalName);
    if (unnamed) {
        // Complete: it gets its name, which never replaces what appeared there meanwhile.
        if (linkUnnamed(out.get(), dstDir, finalRaw) == 0) {
            if (::close(out.release()) != 0) {
                int e = errno;
                // The copy is reported failed whether or not its name can be taken back.
                ::unlinkat(dstDir, finalRaw.constData(), 0);
                return fail(ErrnoText(e));
            }
            return CopyResult::Done;
        }
        const int e = errno;
        out.reset();
        if (e == EEXIST && !opt.replaceFile) return fail(ErrnoText(e));
        // Something is in the way now, or the file cannot be named here: the long way.
        CopyOptions again = opt;
        again.freshFolder = false;
        if (::lseek(srcFd, 0, SEEK_SET) != 0) return fail(ErrnoText(errno));
        return copyInto(srcFd, src, dstDir, finalName, again, progress, error, true);
    }
    if (::close(out.release()) != 0) {
        int e = errno;
        dropTemp();
        return fail(ErrnoText(e));
    }
    // Where nothing was in the way, the rename must not replace anything that appeared
    // meanwhile. Otherwise look again right before the rename: a link or folder is left
    // alone. renameat itself never follows a link at the target.
    int rc = -1;
    errno = EEXIST;
    if (existing.kind == Kind::Missing) {
        rc =
            ::renameat2(dstDir, tmpRaw.constData(), dstDir, finalRaw.constData(), RENAME_NOREPLACE);
        // File systems without the no-replace rename: check, then rename.
        if (rc != 0 && errno == EINVAL && StatAt(dstDir, finalName).kind == Kind::Missing)
            rc = ::renameat(dstDir, tmpRaw.constData(), dstDir, finalRaw.constData());
        else if (rc != 0 && errno == EINVAL)
            errno = EEXIST;
    }
    if (rc != 0 && errno == EEXIST && opt.replaceFile) {
        existing = StatAt(dstDir, finalName);
        if (existing.kind == Kind::File) {
            rc = ::renameat(dstDir, tmpRaw.constData(), dstDir, finalRaw.constData());
        } else {
            errno = existing.kind == Kind::Link  ? ELOOP
                    : existing.kind == Kind::Dir ? EISDIR
                                                 : EEXIST;
        }
    }
    if (rc != 0) {
        int e = errno;
        dropTemp();
        return fail(ErrnoText(e));
    }
    if (opt.running) opt.running->Clear();
    return CopyResult::Done;
}

}  // namespace

void RunningTemp::Drop() {
    if (name_.isEmpty()) return;
    // One that stays is a leftover the next copy into this folder removes.
    ::unlinkat(dir_, name_.constData(), 0);
    name_.clear();
}

void NameUnnamedFilesThroughProc() {
    directLinking().store(false);
}

CopyResult CopyFileInto(int srcFd, const Stat& src, int dstDir, const QString& finalName,
                        const CopyOptions& opt, const std::function<bool(qint64)>& progress,
                        QString* error) {
    return copyInto(srcFd, src, dstDir, finalName, opt, progress, error, false);
}

Fd MakeNewFile(int dirfd, const QString& name, mode_t mode,
               const std::function<bool(int)>& prepare) {
    const QByteArray raw = EncodeName(name);
    if (!prepare)
        return Fd(::openat(dirfd, raw.constData(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    auto failed = [](Fd& fd) {
        const int err = errno;
        fd.reset();
        errno = err;
        return Fd();
    };
    // Made without a name where the file system allows it, and named once prepared.
    Fd made(::openat(dirfd, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, mode));
    if (made.ok()) {
        if (!prepare(made.get()) || linkUnnamed(made.get(), dirfd, raw) != 0) return failed(made);
        return made;
    }
    // Elsewhere under a temporary name, which gives the file its name by a link (never replacing
    // anything) and then goes.
    QByteArray tmp;
    for (int attempt = 0; attempt < 16 && !made.ok(); ++attempt) {
        tmp = EncodeName(tempName());
        made = Fd(::openat(dirfd, tmp.constData(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!made.ok() && errno != EEXIST) return Fd();
    }
    if (!made.ok()) return Fd();
    const bool named =
        prepare(made.get()) && ::linkat(dirfd, tmp.constData(), dirfd, raw.constData(), 0) == 0;
    const int err = errno;
    // One that stays is never read as a store file; its name says what it is.
    ::unlinkat(dirfd, tmp.constData(), 0);
    if (named) return made;
    errno = err;
    return failed(made);
}

bool IsCopyTempName(const QByteArray& name) {
    static constexpr char kHead[] = ".orvane-";
    static constexpr char kTail[] = ".part";
    constexpr qsizetype head = sizeof kHead - 1, tail = sizeof kTail - 1, digits = 16;
    if (name.size() != head + digits + tail || !name.startsWith(kHead) || !name.endsWith(kTail))
        return false;
    for (qsizetype i = head; i < head + digits; ++i) {
        const char c = name.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool RemoveLeftoverCopies(int dirfd, const std::function<void(const QString&)>& removed) {
    int dupfd = ::fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
    if (dupfd < 0) return false;
    DIR* d = ::fdopendir(dupfd);
    if (!d) {
        const int err = errno;
        ::close(dupfd);
        errno = err;
        return false;
    }
    const uid_t me = ::geteuid();
    int missed = 0;  // the first error met: a leftover may still be there
    const bool whole = platform::ReadEntries(d, [&](const struct dirent& e) {
        // Only names of the pattern are looked at; the folder's other entries cost nothing.
        const QByteArray name = QByteArray::fromRawData(e.d_name, qsizetype(std::strlen(e.d_name)));
        if (!IsCopyTempName(name)) return true;
        struct stat st {};
        if (::fstatat(dirfd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT && !missed) missed = errno;
            return true;
        }
        if (!S_ISREG(st.st_mode) || st.st_uid != me) return true;
        if (::unlinkat(dirfd, e.d_name, 0) == 0) {
            if (removed) removed(QString::fromLatin1(name));
        } else if (errno != ENOENT && !missed) {
            missed = errno;
        }
        return true;
    });
    if (!whole && !missed) missed = errno;
    ::closedir(d);  // opened for reading only: its close cannot lose anything
    errno = missed;
    return missed == 0;
}

namespace {
bool removeInside(int dirfd, const QString& prefix,
                  const std::function<bool(const QString&)>& before, QString* error,
                  bool* stopped) {
    std::vector<DirEntry> entries;
    if (!ListDir(dirfd, entries)) {
        if (error) *error = ErrnoText(errno);
        return false;
    }
    // Files first, then folders, each by name: the order the progress texts appear in.
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        if ((a.st.kind == Kind::Dir) != (b.st.kind == Kind::Dir)) return b.st.kind == Kind::Dir;
        return a.name < b.name;
    });
    // An entry that another program removed meanwhile is gone, as the delete wants it.
    for (const DirEntry& e : entries) {
        const QByteArray raw = EncodeName(e.name);
        if (e.st.kind == Kind::Dir) {
            if (before && !before(prefix + e.name + QLatin1Char('/'))) {
                if (stopped) *stopped = true;
                return false;
            }
            Fd sub = OpenDirAt(dirfd, e.name);
            if (!sub.ok() && errno == ENOENT) continue;
            if (!sub.ok()) {
                if (error) *error = prefix + e.name + QStringLiteral(": ") + ErrnoText(errno);
                return false;
            }
            if (!removeInside(sub.get(), prefix + e.name + QLatin1Char('/'), before, error,
                              stopped))
                return false;
            sub.reset();
            if (::unlinkat(dirfd, raw.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
                if (error) *error = prefix + e.name + QStringLiteral(": ") + ErrnoText(errno);
                return false;
            }
        } else {
            if (before && !before(prefix + e.name)) {
                if (stopped) *stopped = true;
                return false;
            }
            if (::unlinkat(dirfd, raw.constData(), 0) != 0 && errno != ENOENT) {
                if (error) *error = prefix + e.name + QStringLiteral(": ") + ErrnoText(errno);
                return false;
            }
        }
    }
    return true;
}
}  // namespace

bool RemoveTree(int dirfd, const QString& name, const std::function<bool(const QString&)>& before,
                QString* error, bool* stopped) {
    if (stopped) *stopped = false;
    Stat st = StatAt(dirfd, name);
    const QByteArray raw = EncodeName(name);
    if (st.kind == Kind::Missing) {
        if (error) *error = ErrnoText(st.error ? st.error : ENOENT);
        return false;
    }
    if (st.kind != Kind::Dir) {
        if (before && !before(name)) {
            if (stopped) *stopped = true;
            return false;
        }
        if (::unlinkat(dirfd, raw.constData(), 0) != 0) {
            if (error) *error = ErrnoText(errno);
            return false;
        }
        return true;
    }
    if (before && !before(name + QLatin1Char('/'))) {
        if (stopped) *stopped = true;
        return false;
    }
    Fd sub = OpenDirAt(dirfd, name);
    if (!sub.ok()) {
        if (error) *error = ErrnoText(errno);
        return false;
    }
    if (!removeInside(sub.get(), name + QLatin1Char('/'), before, error, stopped)) return false;
    sub.reset();
    if (::unlinkat(dirfd, raw.constData(), AT_REMOVEDIR) != 0) {
        if (error) *error = ErrnoText(errno);
        return false;
    }
    return true;
}

qint64 TreeSize(int dirfd, bool* complete, const std::function<void(const QString&)>& enterFolder) {
    return platform::FolderTreeSize(dirfd, complete, enterFolder);
}

namespace {
// Copies srcDir into dstDir/name; `below` is the path of srcDir below the folder the copy
// started from ("" for that folder itself), which names what failed.
bool copyTree(int srcDir, int dstDir, const QString& name, const QString& below, QString* error,
              const std::optional<ItemOwner>& owner) {
    auto failed = [&](const QString& what, const QString& why) {
        if (error) *error = what.isEmpty() ? why : what + QStringLiteral(": ") + why;
        return false;
    };
    const QString prefix = below.isEmpty() ? QString() : below + QLatin1Char('/');
    Stat self = StatFd(srcDir);
    Fd dst = MakeNewDir(dstDir, name, (self.mode & 0777) | 0700, owner);
    if (!dst.ok()) return failed(below, ErrnoText(errno));
    std::vector<DirEntry> entries;
    if (!ListDir(srcDir, entries)) return failed(below, ErrnoText(errno));
    for (const DirEntry& e : entries) {
        if (e.st.kind == Kind::File) {
            Stat st;
            QString err;
            Fd in = OpenFileAt(srcDir, e.name, &st, &err);
            if (!in.ok()) return failed(prefix + e.name, err);
            CopyOptions opt;
            opt.replaceFile = false;
            opt.mode = st.mode;
            opt.owner = owner;
            if (CopyFileInto(in.get(), st, dst.get(), e.name, opt, {}, &err) != CopyResult::Done)
                return failed(prefix + e.name, err);
        } else if (e.st.kind == Kind::Dir) {
            Fd sub = OpenDirAt(srcDir, e.name);
            if (!sub.ok()) return failed(prefix + e.name, ErrnoText(errno));
            if (!copyTree(sub.get(), dst.get(), e.name, prefix + e.name, error, owner))
                return false;
        }
    }
    return true;
}
}  // namespace

bool CopyTree(int srcDir, int dstDir, const QString& name, QString* error,
              const std::optional<ItemOwner>& owner) {
    return copyTree(srcDir, dstDir, name, QString(), error, owner);
}

QString FormatUtc(qint64 secs, const QString& format) {
    return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(secs, Qt::UTC), format);
}

}  // namespace storefs
