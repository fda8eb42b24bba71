#pragma once
// What the last multiple delete removed, for windows that list remote items (the search
// results) and must drop exactly the rows whose items are gone.
#include <QString>
#include <QStringList>

// The entries of the delete set ("F_" or "D_" and a remote path) that the engine deleted in
// the last multiple delete, in set order. Emptied when a run starts; the delete window's
// Close, before or during a run, leaves it as it is.
QStringList& DeletedEntries();

// The deleted entries' paths below root ("/users/<account>/Files/"), folders ending with "/";
// entries outside root are left out.
QStringList DeletedPathsBelow(const QString& root);
// True when path (below the same root) names a deleted item: a deleted file's own path, or a
// deleted folder's path or anything below it.
bool IsDeletedPath(const QStringList& deleted, const QString& path);
