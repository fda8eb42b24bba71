#pragma once
// Replacing a file so that a failure never costs the old one: the new bytes go to a temporary
// file beside it (same folder, so the rename cannot cross file systems), which is written,
// flushed to the disk (fsync) and closed, each step checked, before it is renamed over the file.
//
// The file being replaced is looked at first, by one rule for every writer: what is at the path
// is looked at without following a symbolic link, and a link is dealt with as the writer asks
// (ReplaceOptions::link). Anything but a regular file there is refused (EISDIR for a folder,
// EINVAL for anything else), and so is a regular file this process may not write (EACCES, or
// the look's own error), as an open for writing would be. The new file takes the old one's
// owner and group, as far as this process may give them, and its permission bits unless the
// writer gives its own. A run as root keeps a user's file that user's: when it cannot give the
// new file the old one's owner and group (or cannot look at the new file to see whose it is),
// the replacement fails with that error and the old file stays.
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

struct ReplaceOptions {
    // The permission bits of the new file. None: a file that is replaced keeps its own, and a
    // new one gets createMode.
    std::optional<mode_t> mode;
    // The permission bits of a new file when mode is none; none: what a plain create gives
    // (0666 less the umask, applied by the kernel), so the process's mask is never changed to
    // be read.
    std::optional<mode_t> createMode;
    // A symbolic link at the path: Replace, the link itself is replaced by the new file
    // (nothing it leads to is looked at or written); Follow, the file it leads to is replaced
    // in its own folder and the link stays (a link that leads nowhere gets that file made);
    // Refuse, nothing is written (ELOOP).
    enum class Link { Replace, Follow, Refuse };
    Link link = Link::Replace;
    // The temporary's full path (it must not exist, and must be in the folder of the file
    // replaced); empty: a fresh name beside that file.
    QString temporary;
    // Called with the temporary's descriptor once the bytes are written, before the flush;
    // returns false, errno set, to fail the replacement.
    std::function<bool(int)> prepare;
};

// Writes all the bytes to the open descriptor, going on after a write that carried part of
// them or was interrupted: 0, or the error of the write that failed (EIO for one that wrote
// nothing). *written (when given) tells how many bytes went out either way.
int WriteAllBytes(int fd, const QByteArray& bytes, qsizetype* written = nullptr);

// Writes bytes as the new content of path. Returns 0 when the file holds the new bytes;
// otherwise the error number of the step that failed, with the file at path as it was and the
// temporary removed.
int ReplaceFile(const QString& path, const QByteArray& bytes, const ReplaceOptions& opt);
// The same with the permission bits mode, a link at the path replaced.
int ReplaceFileContent(const QString& path, const QByteArray& bytes, mode_t mode);
// The same, with the permissions of the file it replaces (a new file gets what a plain create
// gives: 0666 less the umask); a link at the path is followed, and the file it leads to gets the
// new content.
int ReplaceFileContentKeepingMode(const QString& path, const QByteArray& bytes);

}  // namespace platform
