#pragma once
// File-system helpers of the local store and of restores. Every walk goes one name at a time
// from an open folder (openat and friends) and never follows a symbolic link: a link met on the
// way is reported as a link, not entered. Names are single components, never paths.
#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/LocalFolders.h"

namespace platform {
struct WholeFile;
}

namespace storefs {

// An owned file descriptor; closed when it goes.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept;
    ~Fd();
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void reset();
    // Gives up ownership and returns the descriptor.
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }

  private:
    int fd_ = -1;
};

enum class Kind { Missing, File, Dir, Link, Other };

struct Stat {
    Kind kind = Kind::Missing;
    qint64 size = 0;
    qint64 mtimeSec = 0;  // seconds since 1970, UTC
    long mtimeNsec = 0;
    mode_t mode = 0;  // permission bits
    mode_t type = 0;  // the S_IFMT bits: which kind of special file an Other is
    int error = 0;    // errno when the entry could not be looked at (other than "missing")
    // Which entry it is: its device and inode, which a rename keeps.
    quint64 dev = 0;
    quint64 ino = 0;
};

// Why an entry that is not a regular file cannot be copied ("it is a named pipe (FIFO), not a
// regular file").
QString NotRegularText(const Stat& st);

struct DirEntry {
    QString name;
    Stat st;
};

// A short English text for an errno value (the process locale may be anything).
QString ErrnoText(int err);
// The same for a whole-file read that failed: its error, or how much of the file it gave.
QString ReadFailureText(const platform::WholeFile& read);

// The bytes of a name on disk, and back. A name that does not survive the round trip (bytes
// that are not valid in the file-name encoding) cannot be addressed and is reported as such.
QByteArray EncodeName(const QString& name);
bool NameRoundTrips(const QByteArray& raw, QString* name);

// Who the items that a change of the store makes are given to. A store belongs to the owner of
// its folder: a process of that user makes its items its own anyway, but one run as root
// (the store tool run by an administrator) would make them root's, and the store's user could
// then no longer reach them. So a process run as root gives each item it makes inside a store
// to the folder's owner and group, right after making it and before it gets its final name;
// the permission bits stay those the process gives. Only items just made are given away, by
// their open handle, never by a path that a link could lead elsewhere.
struct ItemOwner {
    uid_t uid = 0;
    gid_t gid = 0;
};
// The owner that items made inside the open store folder must be given (*owner): nothing for a
// process not run as root (its items stay its own, as always), nor when the folder is root's
// already. False, errno set, when a process run as root cannot look at the folder: what it
// made would stay root's, so it must make nothing.
bool NewItemOwner(int storeFolderFd, std::optional<ItemOwner>* owner);
// Gives the item this process has just made (open as fd) to owner, when there is one; false,
// errno set, when it cannot be given.
bool GiveNewItem(int fd, const std::optional<ItemOwner>& owner);

// Makes the empty regular file `name` inside dirfd (mode) and opens it for reading and writing.
// prepare (when given) is called with the new file before it carries the name, and returning
// false (errno set) fails the make, leaving nothing under the name: a file another program may
// open at once (a lock file) is given its owner this way. errno is set on failure (EEXIST when
// the name was taken).
Fd MakeNewFile(int dirfd, const QString& name, mode_t mode,
               const std::function<bool(int)>& prepare = {});

// Opens a folder given by a full path; the path itself may pass through links (it is the
// folder the user or the configuration chose). errno is left set on failure.
Fd OpenFolder(const QString& path);
// Reaches a folder given by a full path without opening it for reading (O_PATH): enough to
// tell which folder it is and to walk up from it, also for a folder whose owner may enter it
// but not read it.
Fd ReachFolder(const QString& path);
// Which folder an open folder is, by device and inode.
struct FolderId {
    dev_t dev = 0;
    ino_t ino = 0;
};
std::optional<FolderId> IdOf(int dirfd);
// Whether the open (or reached) folder is the folder id or lies anywhere below it (its parents
// are walked up to the root of the file system, reached without being read).
bool IsAtOrBelow(int dirfd, const FolderId& id);
// The folders of the store that the mount table shows somewhere else as well: the store's
// folder and every folder of it that is the root of another mount (a bind mount of
// users/<account>/Files, say), by device and inode. A folder below any of them lies inside the
// store whatever path reaches it. Mounts that cannot be opened are left out.
std::vector<FolderId> StoreFolderRoots(const QString& storeFolder);
// Whether the open folder is one of those folders (StoreFolderRoots) or lies below one: a
// folder of the store, whatever path reaches it.
bool IsInsideStore(int dirfd, const std::vector<FolderId>& storeRoots);

// Opens the folder `name` inside dirfd without following a link.
Fd OpenDirAt(int dirfd, const QString& name);
// Makes the folder `name` inside dirfd, which must not exist yet, gives it to owner (when given)
// and opens it. A folder that cannot be given or opened is removed again; on failure errno is
// set (EEXIST when the name was taken).
Fd MakeNewDir(int dirfd, const QString& name, mode_t mode,
              const std::optional<ItemOwner>& owner = std::nullopt);
// Opens the chain of folders parts[0]/parts[1]/... below dirfd, none of them a link.
// On failure returns an invalid Fd with errno set (ELOOP for a link, ENOTDIR for a file).
Fd OpenDirChain(int dirfd, const QStringList& parts);
// Like OpenDirChain, but creates missing folders (mode 0700 unless given); each folder it
// makes is given to owner (when given) before anything is made inside it, and one that cannot
// be given is removed again and fails the chain.
Fd MakeDirChain(int dirfd, const QStringList& parts, mode_t mode = 0700,
                const std::optional<ItemOwner>& owner = std::nullopt);
// The chain of folders last reached below one root folder, kept open: the next folder of a
// walk is opened (or made) from its parent's handle, never again from the root. A folder is
// made at most once: made() tells whether this chain made the folder it last opened. Like
// OpenDirChain, no part is ever followed through a link.
class FolderChain {
  public:
    // rootFd stays the caller's. With create, missing folders are made (mode 0777 less the
    // process's umask).
    FolderChain(int rootFd, bool create) : root_(rootFd), create_(create) {}
    // The handle of the folder parts[0]/parts[1]/... below the root, valid until the next call;
    // -1 with errno set (ELOOP for a link, ENOTDIR for a file) when it cannot be reached.
    int open(const QStringList& parts);
    // Whether the folder of the last successful open was made by this chain.
    bool made() const { return made_; }
    // A folder (by its device and inode) that the chain must never enter: open() fails on it,
    // and on anything below it, with refused() set. Only folders the chain did not make itself
    // are looked at.
    // Each call adds one more such folder.
    void Forbid(dev_t dev, ino_t ino) { forbidden_.push_back(FolderId{dev, ino}); }
    bool refused() const { return refused_; }

  private:
    struct Level {
        QString name;
        Fd fd;
        bool made = false;
    };
    // Folders kept open, so that a deep tree cannot use up the process's handles; below that
    // depth each open starts from the deepest kept folder.
    static constexpr int kMaxKept = 128;
    int root_;
    bool create_;
    std::vector<Level> levels_;
    Fd deeper_;  // the folder below the kept levels that the last open reached
    bool made_ = false;
    bool refused_ = false;
    std::vector<FolderId> forbidden_;
};

// Opens a regular file inside dirfd for reading without following a link and without ever
// waiting: the open itself does not block (a named pipe or a device put in the file's place
// would), anything but a regular file is refused, and only then is the file set to be read
// normally. st (when given) receives what the opened file is; why (when given) the reason of
// a failure. errno is set on failure (EINVAL for an entry that is not a regular file).
Fd OpenFileAt(int dirfd, const QString& name, Stat* st = nullptr, QString* why = nullptr);

Stat StatAt(int dirfd, const QString& name);
Stat StatFd(int fd);

// The entries of an open folder (not "." and ".."), unsorted. Names that cannot be addressed
// are passed to `unaddressable` (when given) and left out. A listing that ends with an error
// has not shown every entry: it fails (false, errno set), as one that cannot start does. So
// does an entry that cannot be looked at (any error but its having gone meanwhile), unless
// `unreadable` is given: the entry's name and the error are then passed to it, the entry is
// left out and the listing goes on.
bool ListDir(int dirfd, std::vector<DirEntry>& out,
             const std::function<void(const QByteArray&)>& unaddressable = {},
             const std::function<void(const QString&, int)>& unreadable = {});

// The temporary a running copy writes under a name (the copy of a file that replaces one), for
// a caller that must remove it while the copy cannot return: the process may end inside the
// copy's progress call. Drop() removes it; the copy then leaves that name alone.
class RunningTemp {
  public:
    RunningTemp() = default;
    RunningTemp(const RunningTemp&) = delete;
    RunningTemp& operator=(const RunningTemp&) = delete;
    void Drop();
    // Used by the copy: the temporary it made, and its end (renamed or removed).
    void Set(int dir, const QByteArray& name) {
        dir_ = dir;
        name_ = name;
    }
    void Clear() { name_.clear(); }
    bool Held() const { return !name_.isEmpty(); }

  private:
    int dir_ = -1;
    QByteArray name_;
};

// Copies an open regular file into dstDir under finalName: the bytes go to a fresh temporary
// name in the same folder and are renamed to finalName only when complete. An existing
// symbolic link or folder at finalName is never replaced or followed; an existing regular
// file is replaced only when replaceFile is set. Exactly src.size bytes are copied: a file
// that turns out shorter or longer while it is read (it is being changed) fails the copy.
// progress is called with the bytes copied so far (roughly every chunk) and returns false to
// stop; a stopped or failed copy removes its temporary file.
struct CopyOptions {
    bool replaceFile = true;
    // dstDir was made by the caller just now, so nothing can be in the way: the look before
    // copying is left out (the final rename still never replaces what appeared meanwhile,
    // unless replaceFile allows a regular file).
    bool freshFolder = false;
    bool keepTimes = true;  // set the copy's modified time to the source's
    mode_t mode = 0644;     // permission bits of the copy
    // Who the copy (and the temporary it is written to) is given to, right after it is made.
    std::optional<ItemOwner> owner;
    qint64 chunk = 8 << 20;          // bytes between two progress calls
    RunningTemp* running = nullptr;  // when given, holds the named temporary while it exists
};
enum class CopyResult { Done, Stopped, Failed };
CopyResult CopyFileInto(int srcFd, const Stat& src, int dstDir, const QString& finalName,
                        const CopyOptions& opt, const std::function<bool(qint64)>& progress,
                        QString* error);

// From now on, files written without a name are named through /proc only, as on kernels that
// refuse to link an open file directly (so that way can be tried where the kernel allows both).
void NameUnnamedFilesThroughProc();

// Whether a name is one of the temporary names CopyFileInto gives the bytes on their way
// (".orvane-<16 hex digits>.part").
bool IsCopyTempName(const QByteArray& name);
// Removes from the folder the temporary files that an interrupted copy left behind: entries
// of the temporary-name pattern that are regular files of this process's user. Each removed
// name is passed to `removed` (when given). Other entries are neither touched nor looked at.
// False, errno set, when the folder could not be listed whole, or a leftover could not be
// looked at or removed: some may still be there.
bool RemoveLeftoverCopies(int dirfd, const std::function<void(const QString&)>& removed = {});

// Removes the entry `name` of dirfd: a file, a link (the link itself) or a whole folder. For
// every entry it is about to remove it asks `before` (its path below dirfd, "/"-joined; a
// folder's path ends with "/"), which returns false to stop. Returns false when stopped or
// when something could not be removed (error says what); an entry inside that another program
// removed meanwhile is not a failure.
bool RemoveTree(int dirfd, const QString& name, const std::function<bool(const QString&)>& before,
                QString* error, bool* stopped = nullptr);

// Sum of the sizes of the regular files at and below dirfd (links and other kinds count 0),
// whatever their names (a name that is not valid text holds stored bytes too). The sum stops
// at the largest qint64 rather than overflow. complete (when given) is set false when some
// folder could not be listed whole (its listing failed, also part-way) or opened, or some entry
// not looked at: the sum then leaves that part out. enterFolder (when given) is called with the
// name of each folder directly inside dirfd before it is walked.
qint64 TreeSize(int dirfd, bool* complete = nullptr,
                const std::function<void(const QString&)>& enterFolder = {});
// a + b for sizes that are not negative, stopping at the largest qint64 rather than overflow.
using platform::AddSizes;

// Copies a whole folder (files and subfolders, links left out) into dstDir/name, which must
// not exist yet. Used for copies inside one account. Every folder and file it makes is given
// to owner (when given) right after it is made. What failed is named by its path below srcDir
// ("Sub/a.txt: input/output error"); a failure of srcDir itself, or of the folder made for it,
// by the reason alone.
bool CopyTree(int srcDir, int dstDir, const QString& name, QString* error,
              const std::optional<ItemOwner>& owner = std::nullopt);

// Formats seconds since 1970 (UTC) in the given QDateTime format, English names.
QString FormatUtc(qint64 secs, const QString& format);

}  // namespace storefs
