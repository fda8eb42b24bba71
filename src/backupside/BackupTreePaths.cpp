/*
 * Implements the backuppaths tests: collapsing runs of "/", taking a node's path from field 3 of
 * its key, and comparing paths for equality or containment while ignoring a final "/".
 */
#include "backupside/BackupTreePaths.h"

#include "core/Globals.h"
#include "platform/Drives.h"
#include "platform/VbStrings.h"
#include "platform/forms/UniTreeViewMC.h"

namespace backuppaths {

QString CollapseSlashes(const QString& path) {
    QString out;
    out.reserve(path.size());
    for (QChar c : path) {
        // A "/" is dropped when the output already ends in one: "a//b///c" gives "a/b/c".
        if (c == QLatin1Char('/') && out.endsWith(QLatin1Char('/'))) continue;
        out += c;
    }
    return out;
}

QString NodePath(const forms::TreeNode* node) {
    return CollapseSlashes(platform::Trim(objStrUtil->GetKeyField(3, node->Key())));
}

namespace {
QString withoutFinalSlash(const QString& p) {
    // A path of length 1 keeps its slash, so "/" stays "/" and still matches the root.
    return p.size() > 1 && p.endsWith(QLatin1Char('/')) ? p.left(p.size() - 1) : p;
}
}  // namespace

bool SamePath(const QString& a, const QString& b) {
    return withoutFinalSlash(a) == withoutFinalSlash(b);
}

bool PathUnder(const QString& inner, const QString& outer) {
    if (outer.isEmpty() || SamePath(inner, outer)) return false;
    if (!inner.startsWith(outer)) return false;
    // inner starts with outer and is not the same path, so it is longer and at() is in range:
    // "/ab" against "/a" looks at "b" and fails.
    return outer.endsWith(QLatin1Char('/')) || inner.at(outer.size()) == QLatin1Char('/');
}

bool IsDrivePath(const QString& key) {
    const QString k = platform::Trim(key);
    if (k.contains(QLatin1Char('>')) || !k.endsWith(QLatin1Char('/'))) return false;
    // A ">" in the key marks a key with fields, which is never a drive.
    return k == QLatin1String("/") || platform::IsDriveRoot(withoutFinalSlash(k));
}

bool IsDriveNode(const forms::TreeNode* node) {
    return IsDrivePath(node->Key());
}

}  // namespace backuppaths
