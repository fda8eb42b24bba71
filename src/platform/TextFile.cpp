#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

#include "platform/ReplaceFile.h"
#include "platform/VbError.h"
#include "platform/WholeFile.h"

namespace platform {
namespace {

[[noreturn]] void raiseFor(const QString& path, int err) {
    if (err == ENOENT) {
        if (!QFileInfo(QFileInfo(path).path()).isDir()) throw VbError::PathNotFound(path);
        throw VbError::FileNotFound(path);
    }
    if (err == EACCES || err == EPERM || err == EROFS) throw VbError::PermissionDenied(path);
    if (err == ENOTDIR) throw VbError::PathNotFound(path);
    if (err == ENOSPC || err == EDQUOT) throw VbError::DiskFull(path);
    throw VbError::DeviceIO(path);
}

void writeBytes(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
    QFile f(path);
    errno = 0;
    if (!f.open(mode)) raiseFor(path, errno ? errno : EACCES);
    // The bytes reach the file only with the flush (close flushes too, without saying so).
    errno = 0;
    if (f.write(bytes) != bytes.size() || !f.flush()) raiseFor(path, errno ? errno : EIO);
    f.close();
    if (f.error() != QFileDevice::NoError) raiseFor(path, errno ? errno : EIO);
}

// Appends the bytes whole or not at all: a write that stops part-way (a disk that fills) is cut
// back to where it began, so the file holds no piece of it and what comes after stays in step.
// A file that is empty when it is opened (a new one too) gets `head` first; whether it is empty
// is asked of the open file, so a look that fails is an error, never a new file.
void appendBytes(const QString& path, QByteArray bytes, const QByteArray& head = {}) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) raiseFor(path, errno);
    struct stat st {};
    int err = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (err == 0 && st.st_size == 0) bytes.prepend(head);
    qsizetype done = 0;
    if (err == 0) err = WriteAllBytes(fd, bytes, &done);
    // A cut that fails leaves the piece; the write's own error is the one to tell.
    if (err != 0 && done > 0) (void)::ftruncate(fd, st.st_size);
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) raiseFor(path, err);
}

// Replaces the file through a temporary (ReplaceFile): a symbolic link at the path, or anything
// but a regular file, is refused (70) rather than replaced or written through. mode: the new
// file's permission bits; none, an existing file keeps its own and a new one gets what a plain
// create gives.
void replaceBytes(const QString& path, const QByteArray& bytes, std::optional<mode_t> mode) {
    ReplaceOptions opt;
    opt.mode = mode;
    opt.link = ReplaceOptions::Link::Refuse;
    const int err = ReplaceFile(path, bytes, opt);
    if (err == ELOOP || err == EISDIR || err == EINVAL) throw VbError::PermissionDenied(path);
    if (err != 0) raiseFor(path, err);
}

}  // namespace

bool FileExists(const QString& path) {
    QFileInfo fi(path);
    return fi.exists() && fi.isFile();
}

bool FolderExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void CreateFolder(const QString& path) {
    if (FolderExists(path)) throw VbError::FileExists(path);
    QString clean = QDir::cleanPath(path);
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0) raiseFor(clean, errno);
}

void CreateUtf16File(const QString& path, bool overwrite) {
    if (!overwrite && QFileInfo::exists(path)) throw VbError::FileExists(path);
    writeBytes(path, QByteArray("\xFF\xFE", 2), QIODevice::WriteOnly | QIODevice::Truncate);
}

void AppendUtf16(const QString& path, const QString& text) {
    // A new or empty file gets the byte-order mark first.
    appendBytes(path, ToUtf16LE(text), QByteArray("\xFF\xFE", 2));
}

void AppendUtf16Line(const QString& path, const QString& line) {
    AppendUtf16(path, line + QStringLiteral("\r\n"));
}

QByteArray ToUtf16LE(const QString& text) {
    QByteArray out;
    out.resize(text.size() * 2);
    for (int i = 0; i < text.size(); ++i) {
        ushort u = text.at(i).unicode();
        out[2 * i] = char(u & 0xFF);
        out[2 * i + 1] = char(u >> 8);
    }
    return out;
}

QString ReadAllText(const QString& path) {
    return ReadTextTail(path, std::numeric_limits<qint64>::max(), nullptr);
}

QString ReadTextTail(const QString& path, qint64 maxBytes, bool* whole) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        if (errno == EINVAL) throw VbError::FileNotFound(path);
        raiseFor(path, errno);
    }
    // Read whole or not at all (WholeFile.h): a read that fails part way raises, it never gives
    // part of the file as its text.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) raiseFor(path, errno);
    const WholeFile mark = ReadFileRange(fd, 0, 2);
    if (!mark.ok()) raiseFor(path, mark.error);
    const bool utf16 =
        mark.bytes.size() == 2 && uchar(mark.bytes[0]) == 0xFF && uchar(mark.bytes[1]) == 0xFE;
    const qint64 start = utf16 ? 2 : 0;
    const qint64 size = qint64(st.st_size);
    qint64 from = size - std::min(std::max<qint64>(maxBytes, 0), size);
    from = std::max(start, from);
    if (utf16 && (from - start) % 2 != 0) ++from;  // a character starts at an even offset
    if (whole) *whole = from == start;
    const WholeFile tail = ReadFileRange(fd, from);
    if (!tail.ok()) raiseFor(path, tail.error);
    const QByteArray& b = tail.bytes;
    if (!utf16) return FromAnsi(b);
    QString s;
    s.resize(b.size() / 2);
    for (int i = 0; i < s.size(); ++i)
        s[i] = QChar(ushort(uchar(b[2 * i]) | (uchar(b[2 * i + 1]) << 8)));
    return s;
}

void WriteAllUtf16(const QString& path, const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes += ToUtf16LE(text);
    replaceBytes(path, bytes, std::nullopt);
}

void WriteAllUtf16OwnerOnly(const QString& path, const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes += ToUtf16LE(text);
    replaceBytes(path, bytes, 0600);
}

qint64 FileLen(const QString& path) {
    QFileInfo fi(path);
    if (!fi.exists()) throw VbError::FileNotFound(path);
    return fi.size();
}

void DeleteFile(const QString& path) {
    if (!FileExists(path)) throw VbError::FileNotFound(path);
    if (::unlink(QFile::encodeName(path).constData()) != 0) raiseFor(path, errno);
}

void AppendAnsiLine(const QString& path, const QString& line) {
    appendBytes(path, ToAnsi(line + QStringLiteral("\r\n")));
}

namespace {
// The code page's 0x80-0x9F range; 0 marks the five unassigned codes.
const ushort kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

int AnsiCode(QChar c) {
    ushort u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u && u != 0) return 0x80 + i;
    return -1;
}

QByteArray ToAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    // Characters outside the code page become "?", as the system's conversion does.
    for (QChar c : text) {
        int code = AnsiCode(c);
        out.append(code < 0 ? '?' : char(code));
    }
    return out;
}

QString FromAnsi(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        uchar b = uchar(ch);
        if (b >= 0x80 && b < 0xA0)
            out.append(kCp1252High[b - 0x80] ? QChar(kCp1252High[b - 0x80]) : QChar(b));
        else
            out.append(QChar(b));
    }
    return out;
}

}  // namespace platform
