#include "platform/FlagFiles.h"

#include <QFileInfo>
#include <cerrno>

#include "platform/ReplaceFile.h"
#include "platform/TextFile.h"
#include "platform/VbStrings.h"
#include "platform/WholeFile.h"

namespace platform {
namespace {

const QByteArray kBom("\xFF\xFE", 2);

// Replaces the file's content through a temporary file in the same folder and a rename; false,
// errno EIO, when it cannot.
bool replaceContent(const QString& path, const QByteArray& bytes) {
    if (ReplaceFileContentKeepingMode(path, bytes) == 0) return true;
    errno = EIO;
    return false;
}

// Reads the whole of the regular file at path into *bytes, whole or not at all (WholeFile.h),
// without ever waiting: 0, or the errno value of the failure (ENOENT: nothing there, EINVAL:
// something other than a regular file, EIO also for fewer bytes than the file's size). Part of
// a file is not the file: the flag written into it would cut it.
int readRegularFile(const QString& path, QByteArray* bytes) {
    WholeFile file = ReadWholeFile(path);
    if (!file.ok()) return file.error;
    *bytes = std::move(file.bytes);
    return 0;
}

}  // namespace

QString ReadFirstLine(const QString& path) {
    try {
        if (!FileExists(path)) return QString();
        QString text = ReadAllText(path);
        int end = 0;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') &&
               text.at(end) != QLatin1Char('\n'))
            ++end;
        return Trim(text.left(end));
    } catch (...) {
        return QString();
    }
}

bool WriteFirstChar(const QString& path, const QString& flag) {
    return WriteCharAt(path, 0, flag);
}

bool WriteCharAt(const QString& path, int index, const QString& flag) {
    if (index < 0) return true;
    try {
        const QString f = Trim(flag);
        QByteArray old;
        const int err = readRegularFile(path, &old);
        if (err == ENOENT)
            return index != 0 || replaceContent(path, kBom + ToUtf16LE(f + QStringLiteral("\r\n")));
        if (err != 0) {
            errno = err;
            return false;
        }
        QByteArray out;
        if (old.startsWith(kBom) || old.isEmpty()) {
            // UTF-16: the character is the code unit at 2 + 2 * index.
            const qsizetype at = 2 + 2 * qsizetype(index);
            if (old.size() < at + 2) {
                // Only an empty file takes the flag as its whole content.
                if (index != 0 || old.size() > 2) return true;
                out = kBom + ToUtf16LE(f);
            } else {
                out = old.left(at) + ToUtf16LE(f) + old.mid(at + 2);
            }
        } else {
            // A file without the mark is 8-bit text: one byte per character.
            if (old.size() <= index) return true;
            out = old.left(index) + ToAnsi(f) + old.mid(index + 1);
        }
        return replaceContent(path, out);
    } catch (...) {
        errno = EIO;
        return false;
    }
}

void AppendLineToFile(const QString& path, const QString& line) {
    try {
        if (!QFileInfo::exists(path)) CreateUtf16File(path, true);
    } catch (...) {
    }
    try {
        // Appending to a file that could not be created would create it without the mark.
        if (FileExists(path)) AppendUtf16Line(path, Trim(line));
    } catch (...) {
    }
}

}  // namespace platform
