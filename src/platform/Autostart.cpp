/*
 * Writes and removes the program's XDG autostart entry. Every id is checked to be one plain file
 * name before a path is built from it, so an entry always lands directly in the autostart folder.
 * Control characters are refused in names and paths so each value stays on its own line of the
 * entry. File errors map to VbError: EACCES, EPERM and EROFS become PermissionDenied, and any
 * other error becomes DeviceIO.
 */
#include "platform/Autostart.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/AppPaths.h"
#include "platform/ReplaceFile.h"
#include "platform/VbError.h"

namespace platform {
namespace {

bool hasControl(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

void checkId(const QString& id) {
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..") ||
        id.contains(QLatin1Char('/')) || hasControl(id))
        throw VbError::InvalidCall();
}

QString entryPath(const QString& id) {
    return AutostartFolder() + QLatin1Char('/') + id + QStringLiteral(".desktop");
}

}  // namespace

QString AutostartFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, so the folder falls back to $HOME/.config.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = qEnvironmentVariable("HOME") + QStringLiteral("/.config");
    return QDir::cleanPath(config) + QStringLiteral("/autostart");
}

QString DesktopExecArgument(const QString& arg) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    QString out;
    // The second pass escapes the quoted value as a desktop-entry string, so every backslash from
    // the first pass is doubled again. For example, /a$b becomes "/a\$b" after the first pass and
    // "/a\\$b" in the file.
    for (QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('%'))
            out += QStringLiteral("%%");
        else
            out += c;
    }
    return out;
}

void WriteAutostartEntry(const QString& id, const QString& displayName, const QString& program) {
    checkId(id);
    if (!QDir::isAbsolutePath(program) || hasControl(program) || hasControl(displayName))
        throw VbError::InvalidCall();
    const QString folder = AutostartFolder();
    // The folder is created owner-only, and only when it is missing; an existing folder is used as
    // it is.
    if (!QFileInfo(folder).isDir() && !CreateOwnerOnlyFolder(folder)) throw VbError::PathNotFound();
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + displayName +
                   QStringLiteral("\nExec=") + DesktopExecArgument(program) +
                   QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    // Written through a temporary that is on the disk before it replaces the entry: a failure
    // leaves the old entry as it was.
    const int err = ReplaceFileContent(entryPath(id), text.toUtf8(), 0644);
    if (err == EACCES || err == EPERM || err == EROFS) throw VbError::PermissionDenied();
    if (err != 0) throw VbError::DeviceIO();
}

void RemoveAutostartEntry(const QString& id) {
    checkId(id);
    const QByteArray path = QFile::encodeName(entryPath(id));
    // ENOENT is accepted, so removing an entry twice succeeds. errno is tested before any other
    // call can change it.
    if (::unlink(path.constData()) != 0 && errno != ENOENT) {
        if (errno == EACCES || errno == EPERM || errno == EROFS) throw VbError::PermissionDenied();
        throw VbError::DeviceIO();
    }
}

}  // namespace platform
