#pragma once
// Shared set-up of the fuzz targets (each includes it once): a temporary program folder (traces
// of rejected input go there), a file that holds the input for parsers that read files, and the
// input as text.
#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "platform/AppPaths.h"

namespace fuzzsupport {

// The bytes as the content of a file in memory; the path reads it like any file.
class InputFile {
  public:
    InputFile() : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
        if (fd_ < 0) std::abort();
        path_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
    }
    ~InputFile() { ::close(fd_); }
    const QString& path(const uint8_t* data, size_t size) {
        if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, data, size, 0) != ssize_t(size)) std::abort();
        return path_;
    }

  private:
    int fd_;
    QString path_;
};

// The bytes read as UTF-8 (invalid sequences become replacement characters).
inline QString Text(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The bytes read as UTF-16 code units, any odd last byte dropped: every 16-bit value reaches
// the parser, lone surrogates and NUL included.
inline QString Utf16(const uint8_t* data, size_t size) {
    QString s(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        s[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return s;
}

}  // namespace fuzzsupport

// Each target's start: the program folder is a temporary folder of its own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvane-fuzz-XXXXXX"));
    if (!dir.isValid()) std::abort();
    platform::SetProgramFolder(dir.path());
    return 0;
}
