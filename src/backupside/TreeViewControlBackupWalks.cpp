// Walks of the multi-column tree for the backup side: a saved backup set shown in the check
// marks, checked files collected, parents' states kept in line with their children, and the
// walks that undo those marks. Walks that process events between nodes stop as soon as their
// tree has lost nodes or gone away (TreeWalkGuard), so no node they hold can be stale.
#include "backupside/BackupTreePaths.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Scheduler.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

using backuppaths::IsDriveNode;
using backuppaths::NodePath;
using backuppaths::PathAtOrUnder;
using backuppaths::PathUnder;
using backuppaths::SamePath;
using forms::TreeNode;
using forms::TreeWalkGuard;
using forms::UniTreeViewMC;

// Paths of the checked files that TraverseColTreeForFiles finds. That walk only adds, and nothing
// in this file clears the collection.
StringCollection colCheckedFiles;
// The direct children that TraverseColTreeForAllNodes last listed, each as a path and a key.
std::vector<ChildNodeEntry> arrChildNodeList;
// The entries that TraverseColTreeBkSetUncheckSmart applies to folders it has just populated.
StringCollection colExpandItemSet;

namespace {

// Keys of the special nodes. kMyFile and kMyFiles are different keys, and each walk tests only the
// one it names.
const QString kMyComputer = QStringLiteral("My Computer");
const QString kMyFile = QStringLiteral("My File");
const QString kMyFiles = QStringLiteral("My Files");

// A folder node is one whose trimmed key ends in '/'.
bool isFolderKey(const TreeNode* n) {
    return platform::Trim(n->Key()).endsWith(QLatin1Char('/'));
}

// Icon index for a named image. It is compared with a node's Image to tell folders, grey folders,
// open folders and files apart.
long image(const char* key) {
    return TreeViewControl->iconIndex(QLatin1String(key));
}

// Lets the window process events between nodes, twice as the walks do; false when the tree
// changed meanwhile.
bool yieldTwice(const TreeWalkGuard& guard) {
    DoEvents();
    DoEvents();
    return guard.Intact();
}

// The state a folder's loaded children make: all checked, all clear, or partly checked. An
// unlisted folder (no children, or only its placeholder) keeps its own.
void settleFromChildren(TreeNode* node) {
    // For example, children checked, checked and clear make the folder partly checked, while three
    // clear children make it clear. A first child with empty text counts as the placeholder.
    TreeNode* c = node->Child();
    if (!c || c->Text().isEmpty()) return;
    bool all = true, none = true;
    for (; c; c = c->Next()) {
        if (c->CheckState() != forms::tvChecked) all = false;
        if (c->CheckState() != forms::tvUnchecked) none = false;
    }
    node->setCheckState(all ? forms::tvChecked : (none ? forms::tvUnchecked : forms::tvPartial));
}

// Runs one step of a walk; a failure is passed over.
template <class F>
void skip(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

// With bFirstNode the walk begins at nodx's first child and nodx itself is not visited. Otherwise
// it begins at nodx and goes on through its later siblings.
TreeNode* startNode(TreeNode* nodx, bool bFirstNode) {
    return bFirstNode ? nodx->Child() : nodx;
}

}  // namespace

// Collects checked files: a checked node with a non-folder key adds its path. Unchecked or partly
// checked folders and the My Computer node are entered. A walk cut short by a changed tree keeps
// what it had already added.
void TreeViewControlClass::TraverseColTreeForFiles(UniTreeViewMC* Tree, TreeNode* nodx,
                                                   bool bFirstNode) {
    // A missing start, or one with empty text, ends the walk at once.
    if (!nodx || nodx->Text().isEmpty()) return;
    const TreeWalkGuard guard(nodx->Tree());
    for (TreeNode* cur = startNode(nodx, bFirstNode); cur; cur = cur->Next()) {
        if (!yieldTwice(guard)) return;
        if (cur->CheckState() == forms::tvChecked) {
            // A checked folder is taken whole elsewhere: neither added nor entered.
            if (!isFolderKey(cur)) skip([&] { colCheckedFiles.Add(NodePath(cur)); });
        } else if (isFolderKey(cur) || cur->Key() == kMyComputer) {
            // The recursive call passes false, so the child list is walked from its first child
            // onward.
            TraverseColTreeForFiles(Tree, cur->Child(), false);
            if (!guard.Intact()) return;
        }
    }
}

// Shows a saved set. A node whose path equals an EnumTmp entry is checked, a folder with a plain
// or open icon that holds a listed path is partly checked, and every folder is entered. With
// bClearCheckBox only the node at deletefile is unchecked. bRemote is only passed on.
void TreeViewControlClass::TraverseColTreeForBkSet(UniTreeViewMC* Tree, TreeNode* nodx,
                                                   bool bFirstNode, StringCollection& EnumTmp,
                                                   bool bRemote, bool bClearCheckBox,
                                                   const QString& deletefile) {
    if (!nodx || nodx->Text().isEmpty()) return;
    const TreeWalkGuard guard(nodx->Tree());
    for (TreeNode* cur = startNode(nodx, bFirstNode); cur; cur = cur->Next()) {
        if (!yieldTwice(guard)) return;
        bool markedPartly = false;
        skip([&] {
            const QString path = NodePath(cur);
            if (!bClearCheckBox) {
                for (const QString& raw : EnumTmp) {
                    const QString entry = backuppaths::CollapseSlashes(platform::Trim(raw));
                    // The first entry that passes either test decides the node's mark and ends the
                    // loop.
                    if (SamePath(entry, path)) {
                        cur->setCheckState(forms::tvChecked);
                        // Checking a node also turns a grey folder icon back into the plain one.
                        if (cur->Image() == image("foldergray"))
                            cur->setImage(int(image("folder")));
                        break;
                    }
                    if (PathUnder(entry, path) && isFolderKey(cur) &&
                        (cur->Image() == image("folder") || cur->Image() == image("openfolder"))) {
                        cur->setCheckState(forms::tvPartial);
                        markedPartly = true;
                        break;
                    }
                }
            } else if (SamePath(backuppaths::CollapseSlashes(platform::Trim(deletefile)), path)) {
                cur->setCheckState(forms::tvUnchecked);
                if (cur->Image() == image("foldergray")) cur->setImage(int(image("folder")));
            }
        });
        if (!guard.Intact()) return;
        if (isFolderKey(cur) || cur->Key() == kMyComputer) {
            TraverseColTreeForBkSet(Tree, cur->Child(), false, EnumTmp, bRemote, bClearCheckBox,
                                    deletefile);
            if (!guard.Intact()) return;
        }
        // The folder is settled after its children were walked, so their new marks count; a folder
        // whose every child got checked ends up checked.
        if (markedPartly) skip([&] { settleFromChildren(cur); });
    }
}

// Changes icons only, never check states. With the literal filename "nIlL", every grey folder gets
// the plain folder icon; otherwise each folder at or under filename's path does.
void TreeViewControlClass::TraverseColTreeBkSetUncheck(UniTreeViewMC* Tree, TreeNode* nodx,
                                                       const QString& filename, bool bFirstNode,
                                                       bool bRemote) {
    if (!nodx || nodx->Text().isEmpty()) return;
    const TreeWalkGuard guard(nodx->Tree());
    for (TreeNode* cur = startNode(nodx, bFirstNode); cur; cur = cur->Next()) {
        if (!yieldTwice(guard)) return;
        if (isFolderKey(cur)) {
            skip([&] {
                if (filename == QLatin1String("nIlL")) {
                    if (cur->Image() == image("foldergray")) cur->setImage(int(image("folder")));
                } else if (PathAtOrUnder(backuppaths::CollapseSlashes(platform::Trim(filename)),
                                         NodePath(cur)) &&
                           (cur->Image() == image("folder") ||
                            cur->Image() == image("foldergray"))) {
                    cur->setImage(int(image("folder")));
                }
            });
            if (!guard.Intact()) return;
        }
        if (isFolderKey(cur) || cur->Key() == kMyComputer) {
            TraverseColTreeBkSetUncheck(Tree, cur->Child(), filename, false, bRemote);
            if (!guard.Intact()) return;
        }
    }
}

// Applies EnumTmp to nodes whose parent is not checked. An equal path checks the node and passes
// the mark up through CheckParentNode, a listed path under a non-file node marks it partly
// checked, and a node under a listed path is checked. It enters folders, My File, and My Computer
// unless bTopLevelOnly, but a drive only when it is expanded. Errors are traced under the name
// TraverseColTreeForBkSet.
void TreeViewControlClass::TraverseColTreeForBkSetSmart(UniTreeViewMC* Tree, TreeNode* nodx,
                                                        bool bFirstNode, StringCollection& EnumTmp,
                                                        bool bRemote, bool bClearCheckBox,
                                                        const QString& deletefile,
                                                        bool bTopLevelOnly) {
    if (!nodx || nodx->Text().isEmpty()) return;
    const TreeWalkGuard guard(nodx->Tree());
    try {
        // A starting My Files node that was left partly checked is cleared first; a checked one
        // keeps its mark.
        if (nodx->Key() == kMyFiles && nodx->CheckState() == forms::tvPartial)
            nodx->setCheckState(forms::tvUnchecked);
        TreeNode* cur = startNode(nodx, bFirstNode);
        while (cur) {
            if (!yieldTwice(guard)) return;
            bool markedPartly = false;
            // A node without a parent counts as one whose parent is not checked.
            const bool parentChecked =
                cur->Parent() && cur->Parent()->CheckState() == forms::tvChecked;
            // Children of a checked node are covered by it and are not compared.
            if (!bClearCheckBox && !parentChecked) {
                const QString path = NodePath(cur);
                const bool isFile = cur->Image() == image("file");
                // Every entry is tested with no early exit, so a later entry can replace the mark
                // that an earlier one set.
                for (const QString& raw : EnumTmp) {
                    const QString entry = backuppaths::CollapseSlashes(platform::Trim(raw));
                    if (SamePath(entry, path)) {
                        cur->setCheckState(forms::tvChecked);
                        CheckParentNode(cur);
                        // CheckParentNode processes events, so the tree is checked again before
                        // the node is used.
                        if (!guard.Intact()) return;
                        if (cur->Expanded()) cur->RefreshChecks();
                    } else if (PathUnder(entry, path) && !isFile) {
                        cur->setCheckState(forms::tvPartial);
                        markedPartly = true;
                    } else if (PathUnder(path, entry) && !isFile) {
                        cur->setCheckState(forms::tvChecked);
                        if (cur->Expanded()) cur->RefreshChecks();
                        CheckParentNode(cur);
                        if (!guard.Intact()) return;
                    }
                }
            }
            const bool folderLike = isFolderKey(cur) || cur->Key() == kMyFile ||
                                    (!bTopLevelOnly && cur->Key() == kMyComputer);
            bool descend = folderLike && (!IsDriveNode(cur) || cur->Expanded());
            // On first login the children of My Computer are not entered, unless only top-level
            // nodes are being walked.
            if (!bTopLevelOnly && bFirstLogin && cur->Parent() &&
                cur->Parent()->Key() == kMyComputer)
                descend = false;
            if (descend) {
                TraverseColTreeForBkSetSmart(Tree, cur->Child(), false, EnumTmp, bRemote,
                                             bClearCheckBox, deletefile, bTopLevelOnly);
                if (!guard.Intact()) return;
            }
            // Only a node the walk entered has children whose marks say anything: a drive it
            // passed by keeps the partial mark its listed paths gave it.
            if (descend && markedPartly && cur->CheckState() == forms::tvPartial)
                settleFromChildren(cur);
            cur = cur->Next();
            // A My Computer sibling is cleared of a partial mark before its own turn comes.
            if (cur && cur->Key() == kMyComputer && cur->CheckState() == forms::tvPartial)
                cur->setCheckState(forms::tvUnchecked);
        }
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in TraverseColTreeForBkSet ") +
                            ErrDescription(e));
    }
}

// Lists only nodx's direct children, not their descendants, and skips those with a blank key;
// lNodeListIndex counts the entries. A changed tree ends the listing with whatever it already
// holds.
void TreeViewControlClass::TraverseColTreeForAllNodes(UniTreeViewMC*, TreeNode* nodx) {
    // Each call lists from the start.
    arrChildNodeList.clear();
    lNodeListIndex = 0;
    if (!nodx || nodx->Text().isEmpty()) return;
    const TreeWalkGuard guard(nodx->Tree());
    for (TreeNode* cur = nodx->Child(); cur; cur = cur->Next()) {
        if (!yieldTwice(guard)) return;
        skip([&] {
            if (platform::Trim(cur->Key()).isEmpty()) return;
            arrChildNodeList.push_back(ChildNodeEntry{NodePath(cur), cur->Key()});
            ++lNodeListIndex;
        });
    }
}

// Climbs from the node's parent, checking each ancestor whose children are all checked and going
// on upward. It stops at the root, at a childless ancestor, at one with an unchecked or partly
// checked child, or at one with the mycomp or mydesktop icon, which is never set. Nothing is
// unchecked here. For example, when the last of a folder's files is checked, the folder becomes
// checked, and the climb stops at a drive that still holds an unchecked folder.
void TreeViewControlClass::CheckParentNode(TreeNode* node) {
    if (!node) return;
    const TreeWalkGuard guard(node->Tree());
    try {
        for (TreeNode* up = node->Parent();;) {
            if (!yieldTwice(guard)) return;
            if (!up) return;
            TreeNode* c = up->Child();
            if (!c) return;
            for (; c; c = c->Next())
                if (c->CheckState() == forms::tvUnchecked || c->CheckState() == forms::tvPartial)
                    return;
            if (up->Image() == image("mycomp") || up->Image() == image("mydesktop")) return;
            up->setCheckState(forms::tvChecked);
            up = up->Parent();
        }
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in CheckParentNode Reason : ") +
                            QString::number(ErrNumber(e)) + QStringLiteral("   ") +
                            ErrDescription(e));
    }
}

// Re-derives each ancestor's state from its children, nearest ancestor first, with one event pass
// per level. The second argument is not used.
void TreeViewControlClass::RefreshColparentchecks(TreeNode* nodx, bool) {
    if (!nodx) return;
    const TreeWalkGuard guard(nodx->Tree());
    for (TreeNode* up = nodx->Parent(); up; up = up->Parent()) {
        DoEvents();
        if (!guard.Intact()) return;
        skip([&] { settleFromChildren(up); });
    }
}

// ---- Undoing the marks ----

void TreeViewControlClass::TraverseColTreeBkSetUncheckSmart(StringCollection& EnumTmpData,
                                                            UniTreeViewMC* Tree, TreeNode* nodx,
                                                            bool bFirstNode, bool bExpand,
                                                            bool bRemote, bool bDonotAddFileForSync,
                                                            bool bDoNotExpand,
                                                            const QString& sNodeText) {
    // Passes each checked node's path to Scheduler->RemoveDuplicate with EnumTmpData, limited to
    // paths at or under sNodeText when one is given. My Computer, My File and, without bExpand,
    // drives are left out. With bDoNotExpand, a partly checked, collapsed, childless folder is
    // populated and given the colExpandItemSet marks before its children are walked.
    if (!nodx || nodx->Text().isEmpty()) return;
    const TreeWalkGuard guard(nodx->Tree());
    // The scope is collapsed like the set entries, and an empty scope puts no limit on the paths.
    const QString scope = backuppaths::CollapseSlashes(platform::Trim(sNodeText));
    for (TreeNode* cur = startNode(nodx, bFirstNode); cur; cur = cur->Next()) {
        if (!yieldTwice(guard)) return;
        const QString& key = cur->Key();
        skip([&] {
            if (cur->CheckState() != forms::tvChecked || key == kMyComputer || key == kMyFile)
                return;
            const QString path = NodePath(cur);
            if (!scope.isEmpty() && !PathAtOrUnder(path, scope)) return;
            if (!bExpand && IsDriveNode(cur)) return;
            Scheduler->RemoveDuplicate(EnumTmpData, path);
        });
        const bool folderLike =
            key.endsWith(QLatin1Char('/')) || key == kMyComputer || key == kMyFile;
        // Only unchecked or partly checked folder-like nodes are entered, so nothing below a
        // checked folder reaches RemoveDuplicate.
        if (!folderLike || cur->CheckState() == forms::tvChecked) continue;
        skip([&] {
            if (bDoNotExpand && cur->CheckState() == forms::tvPartial && key != kMyComputer &&
                !cur->Expanded() && cur->ChildCount() == 0 &&
                !SamePath(platform::Trim(objStrUtil->GetKeyField(3, key)), scope)) {
                // bMarkExcluded is raised only around the population call.
                bMarkExcluded = true;
                PopulateLocalFolder(cur, false, false, bDoNotExpand);
                bMarkExcluded = false;
                if (!guard.Intact()) return;
                TraverseColTreeForBkSetSmart(Tree, cur, false, colExpandItemSet, bRemote, false,
                                             QString(), false);
            }
        });
        if (!guard.Intact()) return;
        // Children are entered after any population, so freshly added children are visited too.
        TraverseColTreeBkSetUncheckSmart(EnumTmpData, Tree, cur->Child(), false, bExpand, bRemote,
                                         bDonotAddFileForSync, bDoNotExpand, sNodeText);
        if (!guard.Intact()) return;
    }
}

// Unchecks every node it visits and enters every folder-like node; no icon is changed. A failure
// on one node leaves that node as it was, and the walk goes on.
void TreeViewControlClass::TraverseColTreeClearGaryImage(UniTreeViewMC* Tree, TreeNode* nodx,
                                                         bool bFirstNode, bool bExpand,
                                                         bool bRemote, bool bDonotAddFileForSync) {
    if (!nodx || nodx->Text().isEmpty()) return;
    const TreeWalkGuard guard(nodx->Tree());
    for (TreeNode* cur = startNode(nodx, bFirstNode); cur; cur = cur->Next()) {
        if (!yieldTwice(guard)) return;
        skip([&] { cur->setCheckState(forms::tvUnchecked); });
        const QString& key = cur->Key();
        if (key.endsWith(QLatin1Char('/')) || key == kMyComputer || key == kMyFile) {
            TraverseColTreeClearGaryImage(Tree, cur->Child(), false, bExpand, bRemote,
                                          bDonotAddFileForSync);
            if (!guard.Intact()) return;
        }
    }
}

// Unchecks the node whose path equals CurrentUncheckNode's path and, when that node is not a file,
// every node under its path. RefreshChecks is called on each of them.
void TreeViewControlClass::TraverseColTreeMyFileUncheck(UniTreeViewMC* Tree, TreeNode* nodx,
                                                        bool bFirstNode,
                                                        TreeNode* CurrentUncheckNode, bool bRemote,
                                                        bool bDonotAddFileForSync) {
    if (!nodx || nodx->Text().isEmpty() || !CurrentUncheckNode) return;
    const TreeWalkGuard guard(nodx->Tree());
    // The target's path and kind are read once, before any node changes.
    const QString b = NodePath(CurrentUncheckNode);
    const bool uncheckedIsFile = CurrentUncheckNode->Image() == image("file");
    for (TreeNode* cur = startNode(nodx, bFirstNode); cur; cur = cur->Next()) {
        if (!yieldTwice(guard)) return;
        skip([&] {
            const QString a = NodePath(cur);
            // The node itself and, for a folder, what lies inside it are unchecked; the nodes
            // on the way to it take the state of their children once it is unchecked.
            if (SamePath(a, b) || (!uncheckedIsFile && PathUnder(a, b))) {
                cur->setCheckState(forms::tvUnchecked);
                cur->RefreshChecks();
            }
        });
        const QString& key = cur->Key();
        if (key.endsWith(QLatin1Char('/')) || key == kMyComputer || key == kMyFile) {
            TraverseColTreeMyFileUncheck(Tree, cur->Child(), false, CurrentUncheckNode, bRemote,
                                         bDonotAddFileForSync);
            if (!guard.Intact()) return;
        }
    }
}

// Looks for the node at sFilePathString, entering only folder-like nodes whose path holds it, or
// My Computer; the match is unchecked and refreshed. This walk processes no events and has no tree
// guard.
void TreeViewControlClass::TreeViewTraverseForUncheck(UniTreeViewMC* Tree, TreeNode* nodx,
                                                      bool bFirstNode,
                                                      const QString& sFilePathString) {
    if (!nodx) return;
    const QString wanted = backuppaths::CollapseSlashes(platform::Trim(sFilePathString));
    for (TreeNode* cur = startNode(nodx, bFirstNode); cur; cur = cur->Next()) {
        bool found = false;
        skip([&] {
            const QString p = NodePath(cur);
            if (SamePath(p, wanted)) {
                cur->setCheckState(forms::tvUnchecked);
                cur->RefreshChecks();
                found = true;
                return;
            }
            const QString& key = cur->Key();
            if ((PathUnder(wanted, p) || p == kMyComputer) &&
                (key.endsWith(QLatin1Char('/')) || key == kMyComputer || key == kMyFiles))
                TreeViewTraverseForUncheck(Tree, cur->Child(), false, sFilePathString);
        });
        // found ends only this level's loop; the levels above go on through their remaining
        // siblings.
        if (found) return;
    }
}
