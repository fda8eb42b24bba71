/*
 * Keeps one shared list of deleted entries, turns it into display paths below a root, and tests a
 * path against those paths.
 */
#include "remoteops/RemoteDelete.h"

QStringList& DeletedEntries() {
    static QStringList entries;
    return entries;
}

QStringList DeletedPathsBelow(const QString& root) {
    QStringList out;
    for (const QString& entry : DeletedEntries()) {
        // Drops the two-character type prefix.
        const QString path = entry.mid(2);
        if (!path.startsWith(root)) continue;
        QString below = path.mid(root.size());
        // Non-file entries get a trailing slash, which IsDeletedPath takes as marking a folder.
        if (!entry.startsWith(QLatin1String("F_")) && !below.endsWith(QLatin1Char('/')))
            below += QLatin1Char('/');
        out << below;
    }
    return out;
}

bool IsDeletedPath(const QStringList& deleted, const QString& path) {
    for (const QString& d : deleted) {
        if (d.endsWith(QLatin1Char('/'))) {
            // "a/" matches "a" and "a/b" but not "ab".
            if (path.startsWith(d) || path == d.chopped(1)) return true;
        } else if (path == d) {
            return true;
        }
    }
    return false;
}
