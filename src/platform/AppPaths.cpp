/*
 * Resolves the program folder and builds owner-only folders below it. The override is a
 * function-local static shared by every caller, so a test sets it through SetProgramFolder before
 * asking for any path, and it wins over the executable's folder.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace platform {
namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
}
}  // namespace

QString ProgramFolder() {
    if (!overrideFolder().isEmpty()) return overrideFolder();
    // Without an application object the current working directory stands in.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void SetProgramFolder(const QString& folder) {
    // Trailing slashes go, but a lone "/" stays, so "/opt/app//" is stored as "/opt/app".
    QString f = folder;
    while (f.size() > 1 && f.endsWith('/')) f.chop(1);
    overrideFolder() = f;
}

bool CreateOwnerOnlyFolder(const QString& path) {
    QFileInfo fi(path);
    if (fi.isDir()) return true;
    QString p = QDir::cleanPath(path);
    // Create missing parents one by one so that each new level is owner-only.
    QStringList missing;
    QString cur = p;
    // Walks up to the nearest existing ancestor, collecting missing levels outermost first. The
    // parent == cur test stops the walk at the root.
    while (!cur.isEmpty() && !QFileInfo(cur).exists()) {
        missing.prepend(cur);
        QString parent = QFileInfo(cur).path();
        if (parent == cur) break;
        cur = parent;
    }
    for (const QString& dir : missing) {
        // A failed mkdir still counts as success when the folder exists afterwards, for instance
        // when another process created it in between.
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && !QFileInfo(dir).isDir())
            return false;
    }
    return QFileInfo(p).isDir();
}

QString AssetsFolder() {
    QString local = ProgramFolder() + "/assets";
    if (QFileInfo(local).isDir()) return local;
#ifdef ORVANE_SOURCE_ASSETS
    return QStringLiteral(ORVANE_SOURCE_ASSETS);
#else
    return local;
#endif
}

}  // namespace platform
