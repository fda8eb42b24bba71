/*
 * Holds two process-wide settings the platform layer reads: the reported OS version and the system
 * folder. Each lives in a function-local static that the Set functions overwrite and the Get
 * functions copy out. A changed system folder therefore moves where OsProductName and the locale
 * code read their files. The file also reads os-release style files, undoes their shell quoting,
 * and asks uname for the kernel release.
 */
#include "platform/OsVersion.h"

#include <sys/utsname.h>

#include <QFile>

namespace platform {
namespace {
OsVersionInfo& current() {
    static OsVersionInfo v;
    return v;
}

QString& systemFolder() {
    static QString f = QStringLiteral("/etc");
    return f;
}

// The value of one key of an os-release file; nothing when the file cannot be read.
bool readOsRelease(const QString& path, const QString& key, QString* value) {
    QFile f(path);
    // The function returns true as soon as the file opens, even when the key is absent and value
    // stays empty. The '=' in the prefix keeps NAME from matching PRETTY_NAME, and the last
    // matching line wins.
    if (!f.open(QIODevice::ReadOnly)) return false;
    *value = QString();
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(key + QLatin1Char('='))) *value = ShellValue(line.mid(key.size() + 1));
    }
    return true;
}
}  // namespace

OsVersionInfo GetOsVersion() {
    return current();
}
void SetOsVersion(const OsVersionInfo& v) {
    current() = v;
}
QString SystemFolder() {
    return systemFolder();
}
void SetSystemFolder(const QString& folder) {
    systemFolder() = folder;
}

QString ShellValue(const QString& raw) {
    QString out;
    QChar quote;
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // Quote characters open and close a quoted run and are dropped. A backslash outside single
        // quotes takes the next character literally, so "a\"b" in double quotes gives a"b. A lone
        // trailing backslash is kept.
        if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
            quote = c;
        } else if (!quote.isNull() && c == quote) {
            quote = QChar();
        } else if (c == QLatin1Char('\\') && quote != QLatin1Char('\'') && i + 1 < raw.size()) {
            out += raw.at(++i);
        } else {
            out += c;
        }
    }
    return out;
}

QString OsProductName() {
    const QString key = QStringLiteral("PRETTY_NAME");
    QString value;
    if (readOsRelease(SystemFolder() + QStringLiteral("/os-release"), key, &value)) return value;
    // /usr/lib/os-release is tried only when the first file cannot be opened, and only for the
    // real /etc folder, so a changed system folder never reads the host's file.
    if (SystemFolder() == QLatin1String("/etc") &&
        readOsRelease(QStringLiteral("/usr/lib/os-release"), key, &value))
        return value;
    return QString();
}

QString KernelRelease() {
    struct utsname u;
    if (::uname(&u) != 0) return QString();
    return QString::fromLocal8Bit(u.release);
}

}  // namespace platform
