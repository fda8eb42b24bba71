#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace platform {

int ReplaceFileContent(const QString& path, const QByteArray& bytes, mode_t mode) {
    const QFileInfo target(path);
    QByteArray tmp = QFile::encodeName(target.path() + QStringLiteral("/.") + target.fileName() +
                                       QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return errno;
    int err = ::fchmod(fd, mode) == 0 ? 0 : errno;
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

int ReplaceFileContentKeepingMode(const QString& path, const QByteArray& bytes) {
    struct stat st {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        if (errno != ENOENT) return errno;
        mode = ::umask(0);
        ::umask(mode);
        mode = 0666 & ~mode;
    }
    return ReplaceFileContent(path, bytes, mode);
}

}  // namespace platform
