/*
 * Helpers for text, '>'-joined tree-node keys, names and folders: replacing and splitting text,
 * taking the last part of a path or one field of a key, checking file names and mail addresses,
 * probing whether a folder takes new files, and decoding percent-escaped remote paths. StrUtil and
 * TextConverter keep no state, so their methods can be called in any order.
 */
#include "components/strutil/StrUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>

QString StrUtil::ReplaceAll(const QString& text, const QString& find, const QString& replacement) {
    // An empty find would match at every position without ever advancing, so the text comes back
    // unchanged.
    if (find.isEmpty()) return text;
    QString out;
    out.reserve(text.size());
    int pos = 0;
    while (true) {
        int hit = text.indexOf(find, pos);
        if (hit < 0) break;
        out += QStringView(text).mid(pos, hit - pos);
        out += replacement;
        pos = hit + find.size();
    }
    out += QStringView(text).mid(pos);
    return out;
}

QString StrUtil::GetLastPathPart(const QString& path, const QString& separator) {
    if (separator.isEmpty()) return path;
    QString p = path;
    while (p.size() > separator.size() && p.endsWith(separator)) p.chop(separator.size());
    // The loop above stops while one separator's length remains, so "/" stays whole, at is 0 and
    // the result is "".
    int at = p.lastIndexOf(separator);
    if (at < 0) return p;
    return p.mid(at + separator.size());
}

bool StrUtil::IsValidName(const QString& name, int) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // ">" joins the fields of a tree node's key: a name holding it cannot be shown.
        if (u == '/' || u == '>' || u < 0x20 || (u >= 0x7F && u <= 0x9F)) return false;
    }
    // The limit counts UTF-8 bytes, not characters: 128 two-byte characters make 256 bytes and
    // fail.
    return name.toUtf8().size() <= 255;
}

bool StrUtil::IsEmailAddress(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^[A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$)"));
    return re.match(text).hasMatch();
}

QString StrUtil::GetKeyField(int index, const QString& key) {
    if (index < 0) return QString();
    // A key without fields (the remote root, a drive) is its own path.
    if (index == 3 && !key.contains(QLatin1Char('>'))) return key;
    QStringList parts = key.split(QLatin1Char('>'));
    return index < parts.size() ? parts[index] : QString();
}

int StrUtil::SplitText(const QString& text, const QString& separator, QStringList& parts) {
    // An empty separator keeps the text as one part; an empty text with a separator still counts
    // 1, one empty part.
    parts = separator.isEmpty() ? QStringList{text} : text.split(separator);
    return static_cast<int>(parts.size());
}

bool StrUtil::IsFolderWritable(const QString& path) {
    QFileInfo fi(path);
    if (path.isEmpty() || !fi.isDir()) return false;
    // Each try uses a new random name, and only a name clash (EEXIST) leads to another try; five
    // clashes in a row count as not writable.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QString probe =
            QDir(path).filePath(QStringLiteral(".orvane-write-probe-%1")
                                    .arg(QRandomGenerator::global()->generate64(), 0, 16));
        QByteArray p = QFile::encodeName(probe);
        // O_EXCL makes the call fail rather than open a file that already has this name, so only a
        // file created here is removed.
        int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);  // an empty file: its close has nothing to lose
            // A folder that keeps the probe (its removal failed) is not one writes work in.
            return ::unlink(p.constData()) == 0;
        }
        // Any other failure, such as no permission or a read-only file system, answers at once.
        if (errno != EEXIST) return false;
    }
    return false;
}

QString TextConverter::ConvertPath(const QString& text) {
    if (!text.contains(QLatin1Char('%'))) return text;
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Both hex digits must follow the '%': "a%2Fb" gives "a/b", while "100%" and "%zz" stay as
        // written.
        if (in[i] == '%' && i + 2 < in.size() && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
            out.append(char(hex(in[i + 1]) * 16 + hex(in[i + 2])));
            i += 2;
        } else {
            out.append(in[i]);
        }
    }
    // The decoded bytes are read as UTF-8, so two escaped bytes can make one character.
    return QString::fromUtf8(out);
}
