// The walks that turn the tree's check marks into item sets.
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/modGeneral.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

using forms::TreeNode;
using forms::UniTreeViewMC;

namespace {
// Compares the exception's text with the unloaded-object message, ignoring case. The walks below
// stop at once on this error, while any other error only skips the node that raised it.
bool isUnloadedError(const std::exception& e) {
    return ErrDescription(e).compare(QLatin1String("Object has been unloaded."),
                                     Qt::CaseInsensitive) == 0;
}

// A backslash is an ordinary character of a name here: two of them stay two.
QString entryPath(const QString& key, int fieldIndex) {
    // Only leading blanks are removed (LTrim), so trailing blanks in the key field stay part of
    // the path.
    return platform::LTrim(objStrUtil->GetKeyField(fieldIndex, key));
}
}  // namespace

// Walks nodx and its later siblings, or its children when bFirstNode is set, and adds every
// checked item as "D_" or "F_" plus its path. Remote trees fill colRestoreItemSet and add file
// sizes to dRestoreSetSize. Local trees always fill colSchBackupItemSet, and fill colBackupItemSet
// only while JobProgressCheck() is false. Nodes that are not checked are entered only if they are
// folders or the "My Computer" node.
void TreeViewControlClass::TraverseColTree(UniTreeViewMC* Tree, TreeNode* nodx, bool bFirstNode,
                                           bool bRemote, bool bDonotAddFileForSync,
                                           bool bUrlEncodeKey) {
    // A key that ends with this separator marks a folder: "/" in the remote tree and "\" in the
    // local one.
    const QString sep = bRemote ? QStringLiteral("/") : QStringLiteral("\\");
    // Picks which key field holds the path. Remote keys that are URL-encoded use field 5; every
    // other key uses field 3.
    const int pathField = bRemote && bUrlEncodeKey ? 5 : 3;
    // A null start node, or one with empty text, adds nothing.
    if (!nodx || nodx->Text().isEmpty()) return;
    // With bFirstNode the start node itself is never added; only its children and their siblings
    // are visited.
    TreeNode* cur = bFirstNode ? nodx->Child() : nodx;
    for (; cur; cur = cur->Next()) {
        try {
            const QString& key = cur->Key();
            const bool folder = key.endsWith(sep);
            if (cur->CheckState() == forms::tvChecked) {
                const QString path = entryPath(key, pathField);
                if (folder) {
                    // A folder chosen whole: one entry, its subtree is not visited.
                    if (bRemote) {
                        colRestoreItemSet.Add(QStringLiteral("D_") + path);
                    } else {
                        if (!JobProgressCheck()) colBackupItemSet.Add(QStringLiteral("D_") + path);
                        colSchBackupItemSet.Add(QStringLiteral("D_") + path);
                    }
                } else if (!bDonotAddFileForSync) {
                    if (bRemote) {
                        colRestoreItemSet.Add(QStringLiteral("F_") + path);
                        // Field 2 is the file size. A blank size adds nothing. A size that is not
                        // a number throws error 13, which the catch below swallows. The file's
                        // "F_" entry has already been added by then, so it stays in the set, but
                        // its size is not counted.
                        const QString size = platform::Trim(objStrUtil->GetKeyField(2, key));
                        if (!size.isEmpty()) {
                            bool ok = false;
                            double bytes = size.toDouble(&ok);
                            if (!ok) throw VbError(13, QStringLiteral("Type mismatch"));
                            dRestoreSetSize += bytes;
                        }
                    } else {
                        if (!JobProgressCheck()) colBackupItemSet.Add(QStringLiteral("F_") + path);
                        colSchBackupItemSet.Add(QStringLiteral("F_") + path);
                    }
                }
            } else if (folder || key == QLatin1String("My Computer")) {
                TraverseColTree(Tree, cur->Child(), false, bRemote, bDonotAddFileForSync,
                                bUrlEncodeKey);
            }
        } catch (const std::exception& e) {
            // A node that fails is passed over.
            if (isUnloadedError(e)) return;
        }
    }
}

// Works on remote trees only. When bRemote is false every node hits the continue, so nothing is
// added. Only the given level is walked; there is no recursion. Each folder or file icon becomes
// "D_/path>date" or "F_/path>date>size" in colSearchItemSet.
void TreeViewControlClass::TraverseColTreeSearch(UniTreeViewMC*, TreeNode* nodx, bool bFirstNode,
                                                 bool bRemote, bool) {
    const QString sep = bRemote ? QStringLiteral("/") : QStringLiteral("\\");
    if (!nodx || nodx->Text().isEmpty()) return;
    TreeNode* cur = bFirstNode ? nodx->Child() : nodx;
    const long folderImg = iconIndex(QStringLiteral("folder"));
    const long openImg = iconIndex(QStringLiteral("openfolder"));
    const long fileImg = iconIndex(QStringLiteral("file"));
    for (; cur; cur = cur->Next()) {
        try {
            const int img = cur->Image();
            // Nodes whose image is not the folder, open-folder or file icon are skipped.
            if (!bRemote || (img != folderImg && img != openImg && img != fileImg)) continue;
            const QString& key = cur->Key();
            // Field 5 of the key, trimmed on both sides, becomes the path through GetRemotePath.
            // Field 1 is the date and field 2 the size.
            QString below = GetRemotePath(entryPath(key, 5).trimmed(), false);
            const QString date = platform::Trim(objStrUtil->GetKeyField(1, key));
            if (key.endsWith(sep))
                colSearchItemSet.Add(QStringLiteral("D_/") + below + QLatin1Char('>') + date);
            else
                colSearchItemSet.Add(QStringLiteral("F_/") + below + QLatin1Char('>') + date +
                                     QLatin1Char('>') + objStrUtil->GetKeyField(2, key));
        } catch (const std::exception& e) {
            // An unloaded tree ends the walk; any other failure skips just this node.
            if (isUnloadedError(e)) return;
        }
    }
}

// Any exception from RefreshChecks is swallowed, so callers never see it.
void TreeViewControlClass::RefreshColChildChecks(TreeNode* nodx, bool) {
    try {
        if (nodx) nodx->RefreshChecks();
    } catch (...) {
    }
}

// Unchecks each direct child of nodx, refreshing each one. A null node returns quietly. A node
// with no children throws error 91 on purpose; the catch below writes it to the trace, so the case
// is recorded rather than silent.
void TreeViewControlClass::ColChildUnCheck(TreeNode* nodx, bool) {
    try {
        if (!nodx) return;
        if (nodx->ChildCount() == 0)
            throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        // Children are numbered from 1, and ChildCount() is read again on every pass.
        for (int i = 1; i <= nodx->ChildCount(); ++i) {
            DoEvents();
            DoEvents();
            TreeNode* child = nodx->ChildItem(i);
            child->setCheckState(forms::tvUnchecked);
            RefreshColChildChecks(child);
        }
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in ColChildUnCheck ") + ErrDescription(e));
    }
}
