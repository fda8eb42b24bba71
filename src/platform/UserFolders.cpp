/*
 * Maps a shell-folder value name to a folder path. The test overrides are checked first, and
 * otherwise the path comes from QStandardPaths.
 */
#include "platform/UserFolders.h"

#include <QStandardPaths>

namespace platform {
namespace {
QMap<QString, QString>& overrides() {
    static QMap<QString, QString> m;
    return m;
}
}  // namespace

void SetUserFolderOverrides(const QMap<QString, QString>& locations) {
    overrides() = locations;
}

QString UserFolderLocation(const QString& valueName) {
    // Keys are compared without case, so the map is scanned instead of looked up; a match that is
    // mapped to "" returns "".
    for (auto it = overrides().cbegin(); it != overrides().cend(); ++it)
        if (it.key().compare(valueName, Qt::CaseInsensitive) == 0) return it.value();
    QStandardPaths::StandardLocation loc;
    const QString v = valueName.toLower();
    if (v == QLatin1String("desktop"))
        loc = QStandardPaths::DesktopLocation;
    else if (v == QLatin1String("personal"))
        loc = QStandardPaths::DocumentsLocation;
    else if (v == QLatin1String("my music"))
        loc = QStandardPaths::MusicLocation;
    else if (v == QLatin1String("my pictures"))
        loc = QStandardPaths::PicturesLocation;
    else if (v == QLatin1String("my video"))
        loc = QStandardPaths::MoviesLocation;
    else
        return {};  // "Favorites" and anything else: no such folder on this system
    QString path = QStandardPaths::writableLocation(loc);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

}  // namespace platform
