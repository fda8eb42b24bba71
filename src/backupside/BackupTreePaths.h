#pragma once
// Paths of tree nodes as the backup side's walks and lists compare them. "/" separates on both
// sides (local and remote); a doubled "/" counts as one. Two paths match when they are equal,
// and one lies inside another when it continues it after a "/": "/a/b" lies inside "/a" and
// "/a/", never inside "/ab". Letter case counts.
#include <QString>

namespace forms {
class TreeNode;
}

namespace backuppaths {

// Every run of "/" reduced to one.
QString CollapseSlashes(const QString& path);
// The path of a node: field 3 of its key, trimmed, with doubled "/" collapsed.
QString NodePath(const forms::TreeNode* node);
// Equal, a final "/" aside.
bool SamePath(const QString& a, const QString& b);
// inner lies inside outer (never when they are the same path).
bool PathUnder(const QString& inner, const QString& outer);
// Equal or inside.
inline bool PathAtOrUnder(const QString& inner, const QString& outer) {
    return SamePath(inner, outer) || PathUnder(inner, outer);
}
// A drive of the drive layer: "/" or a mount point followed by "/" (a key without fields).
bool IsDrivePath(const QString& key);
bool IsDriveNode(const forms::TreeNode* node);

}  // namespace backuppaths
