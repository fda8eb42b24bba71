#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <optional>

namespace platform {
namespace {

// Writes bytes to a fresh temporary beside path and renames it over path. A given mode is set
// on the temporary; without one it keeps what its creation gave (0666 less the umask, which
// the kernel applies, so the process's mask is never changed to be read).
int replace(const QString& path, const QByteArray& bytes, std::optional<mode_t> mode) {
    const QFileInfo target(path);
    const QString head =
        target.path() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.');
    QByteArray tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        tmp = QFile::encodeName(
            head + QString::number(QRandomGenerator::system()->generate64(), 36).right(6));
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    int err = !mode || ::fchmod(fd, *mode) == 0 ? 0 : errno;
    qsizetype done = 0;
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
    // The new content must be on the disk before it takes the old one's place: a rename that
    // reached the disk first would leave an empty or cut file after a crash.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0)
        err = errno;
    // The temporary is gone either way; removing what is left after a failure cannot fail in a
    // way that matters more than the failure already answered.
    if (err != 0) ::unlink(tmp.constData());
    return err;
}

}  // namespace

int ReplaceFileContent(const QString& path, const QByteArray& bytes, mode_t mode) {
    return replace(path, bytes, mode);
}

int ReplaceFileContentKeepingMode(const QString& path, const QByteArray& bytes) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return replace(path, bytes, mode_t(st.st_mode & 07777));
    if (errno != ENOENT) return errno;
    return replace(path, bytes, std::nullopt);
}

}  // namespace platform
