#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

namespace platform {

int ReplaceFile(const QString& path, const QByteArray& bytes, const ReplaceOptions& opt) {
    // A given mode is set on the temporary below; without one it keeps what its creation gave,
    // so the process's mask is never changed to be read.
    const mode_t createMode = opt.mode ? 0600 : 0666;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    QByteArray tmp;
    int fd = -1;
    if (!opt.temporary.isEmpty()) {
        tmp = QFile::encodeName(opt.temporary);
        fd = ::open(tmp.constData(), flags, createMode);
        if (fd < 0) return errno;
    } else {
        const QFileInfo target(path);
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
    int err = !opt.mode || ::fchmod(fd, *opt.mode) == 0 ? 0 : errno;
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
    if (err == 0 && opt.prepare && !opt.prepare(fd)) err = errno ? errno : EIO;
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

int ReplaceFileContent(const QString& path, const QByteArray& bytes, mode_t mode) {
    ReplaceOptions opt;
    opt.mode = mode;
    return ReplaceFile(path, bytes, opt);
}

int ReplaceFileContentKeepingMode(const QString& path, const QByteArray& bytes) {
    struct stat st {};
    ReplaceOptions opt;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        opt.mode = st.st_mode & 07777;
    else if (errno != ENOENT)
        return errno;
    return ReplaceFile(path, bytes, opt);
}

}  // namespace platform
