#pragma once
// The user's special folders (the desktop, documents, music, pictures and videos folders of the
// desktop's user-folder settings). They are asked for by the names of the original shell-folder
// values: "Desktop", "Personal", "My Music", "My Pictures", "My Video", "Favorites".
#include <QMap>
#include <QString>

namespace platform {

// The folder's path without a trailing "/", or "" when the system has no such folder
// ("Favorites" has no counterpart here) or the name is unknown.
QString UserFolderLocation(const QString& valueName);

// Test seam: locations by value name; a name mapped to "" has no location. Names not in the
// map are answered from the system. An empty map removes the seam.
void SetUserFolderOverrides(const QMap<QString, QString>& locations);

}  // namespace platform
