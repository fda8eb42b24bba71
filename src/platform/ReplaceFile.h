#pragma once
// Replacing a file so that a failure never costs the old one: the new bytes go to a temporary
// file beside it (same folder, so the rename cannot cross file systems), which is written,
// flushed to the disk (fsync) and closed, each step checked, before it is renamed over the file.
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

struct ReplaceOptions {
    // The permission bits of the new file; none: what a plain create gives (0666 less the
    // umask, applied by the kernel).
    std::optional<mode_t> mode;
    // The temporary's full path (it must not exist); empty: a fresh name beside the file.
    QString temporary;
    // Called with the temporary's descriptor once the bytes are written, before the flush;
    // returns false, errno set, to fail the replacement.
    std::function<bool(int)> prepare;
};

// Writes bytes as the new content of path. Returns 0 when the file holds the new bytes;
// otherwise the error number of the step that failed, with the file at path as it was and the
// temporary removed.
int ReplaceFile(const QString& path, const QByteArray& bytes, const ReplaceOptions& opt);
// The same with the permission bits mode.
int ReplaceFileContent(const QString& path, const QByteArray& bytes, mode_t mode);
// The same, with the permissions of the file at path (a new file gets what a plain create
// gives: 0666 less the umask). A file that cannot be looked at is not replaced.
int ReplaceFileContentKeepingMode(const QString& path, const QByteArray& bytes);

}  // namespace platform
