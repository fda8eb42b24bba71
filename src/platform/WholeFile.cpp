#include "platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

int OpenRegularFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    // Opened with no other status flag that F_SETFL changes, so clearing them all clears
    // O_NONBLOCK alone.
    else if (::fcntl(fd, F_SETFL, 0) != 0)
        err = errno;
    if (err == 0) return fd;
    ::close(fd);
    errno = err;
    return -1;
}

namespace {

// Sets up the reading of fd from offset on: what a regular file is expected to give (at most
// count). False, with the error in *state, when the file cannot be looked at or the offset set.
bool begin(int fd, qint64 offset, qint64 count, WholeFile* state) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        state->error = errno;
        return false;
    }
    // A regular file is read from the offset whatever was read of it before; anything else
    // (a pipe given by a caller) from where it stands, unless an offset is asked for.
    if ((S_ISREG(st.st_mode) || offset > 0) &&
        ::lseek(fd, off_t(std::max<qint64>(offset, 0)), SEEK_SET) < 0) {
        state->error = errno;
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        state->size = std::max<qint64>(0, qint64(st.st_size) - std::max<qint64>(offset, 0));
        if (count >= 0) state->size = std::min(state->size, count);
    }
    return true;
}

// One read of up to max bytes into buf: the count, 0 at the end of the file (for a regular
// file: the end of its size, else a failure), -1 on failure. The failure is kept in *state.
qint64 readOnce(int fd, char* buf, qint64 max, WholeFile* state) {
    if (state->error != 0) return -1;
    ssize_t n;
    do {
        n = ::read(fd, buf, size_t(max));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        state->error = errno ? errno : EIO;
        return -1;
    }
    if (n == 0 && state->got < state->size) {
        state->error = EIO;
        state->cutShort = true;
        return -1;
    }
    state->got += n;
    return n;
}

}  // namespace

QString WholeFile::ErrorText() const {
    if (error == 0) return QString();
    if (cutShort) return QStringLiteral("only %1 of its %2 bytes could be read").arg(got).arg(size);
    return QString::fromLocal8Bit(std::strerror(error));
}

WholeFile ReadFileRange(int fd, qint64 offset, qint64 count) {
    WholeFile r;
    if (!begin(fd, offset, count, &r)) return r;
    for (;;) {
        // The file's size in one read where it is known, then one more to see its end.
        qint64 want = std::max<qint64>(1 << 16, r.size - r.got);
        if (count >= 0) want = std::min(want, count - r.got);
        if (want <= 0) break;
        const qint64 at = r.got;
        r.bytes.resize(at + want);
        const qint64 n = readOnce(fd, r.bytes.data() + at, want, &r);
        if (n < 0) {
            r.bytes.clear();
            return r;
        }
        r.bytes.resize(at + n);
        if (n == 0) break;
    }
    return r;
}

WholeFile ReadWholeFile(const QString& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        WholeFile r;
        r.error = errno;
        return r;
    }
    WholeFile r = ReadFileRange(fd);
    ::close(fd);
    return r;
}

FileSliceReader::FileSliceReader(const QString& path) : fd_(OpenRegularFile(path)) {
    if (fd_ < 0)
        state_.error = errno;
    else
        begin(fd_, 0, -1, &state_);
}

FileSliceReader::~FileSliceReader() {
    if (fd_ >= 0) ::close(fd_);
}

qint64 FileSliceReader::Next(char* buf, qint64 max) {
    return readOnce(fd_, buf, max, &state_);
}

}  // namespace platform
