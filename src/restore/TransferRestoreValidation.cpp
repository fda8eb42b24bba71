// The restore destination check of the destination window, its unwired twin for the older
// single-column tree, and the path of the node selected in the local tree.
//
// Drives are mount points: the drive of a folder is the mount point that holds it.
#include <QDir>

#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/Drives.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/UniTreeViewMC.h"
#include "restore/wizard.h"

namespace {
// Only Valid passes. The other codes only tell the failing branches apart; they are not returned.
enum Outcome { Valid = 200, EmptySet = 203, NoSelection = 204, Refused = 205 };

// Takes the first control named "LocalTreeView" that is a UniTreeViewMC. A null form, no such
// control, or a control of another type throws VbError 438, which the caller catches as a refusal.
forms::UniTreeViewMC* localTree(forms::Form* reffrm) {
    if (reffrm)
        for (forms::Control* c : reffrm->Controls())
            if (c->Name() == QLatin1String("LocalTreeView"))
                if (auto* t = dynamic_cast<forms::UniTreeViewMC*>(c)) return t;
    throw VbError(438, QStringLiteral("Object doesn't support this property or method"));
}

void say(int icon, const QString& text) {
    MesgBox->MessageBox(text, icon, 0, strProductTitle);
}

// The folder's drive check: missing drive, then drive not ready. True when the drive is usable;
// otherwise the message has been shown.
bool driveUsable(const QString& path, int msgMissing, int msgNotReady1, int msgNotReady2) {
    auto drive = platform::DriveOfPath(path);
    if (!drive) {
        say(0, GetMessageText(msgMissing));
        return false;
    }
    if (!platform::DriveIsReady(*drive)) {
        say(3, GetMessageText(msgNotReady1) + drive->Path + GetMessageText(msgNotReady2));
        return false;
    }
    return true;
}
}  // namespace

bool TransferClass::Trf_validateRestoreData(forms::Form* reffrm) {
    int outcome = Valid;
    try {
        Options->WriteTrace(QStringLiteral("Enter Trf_validateRestoreData"));
        forms::UniTreeViewMC* tree = localTree(reffrm);
        forms::TreeNode* node = tree->SelectedItem();
        // The empty set is checked first, so when both the set and the selection are missing, only
        // the empty-set message shows.
        if (colRestoreItemSet.Count() == 0) {
            say(0, GetMessageText(420));
            outcome = EmptySet;
        } else if (!node) {
            say(0, GetMessageText(421));
            outcome = NoSelection;
        } else {
            // A node whose image is none of the four listed, such as a drive node, passes with no
            // further check.
            const int img = node->Image();
            if (img == TreeViewControl->iconIndex(QStringLiteral("file")) ||
                img == TreeViewControl->iconIndex(QStringLiteral("mycomp"))) {
                say(0, GetMessageText(422));
                outcome = Refused;
            } else if (img == TreeViewControl->iconIndex(QStringLiteral("folder")) ||
                       img == TreeViewControl->iconIndex(QStringLiteral("openfolder"))) {
                // The path comes from the node's key, not from its displayed text.
                const QString path = DestinationFromKey(node->Key());
                // A missing folder gets its own message, and the drive check is skipped.
                if (!platform::FolderExists(path)) {
                    say(3, path + GetMessageText(423));
                    outcome = Refused;
                } else if (!driveUsable(path, 426, 424, 425)) {
                    outcome = Refused;
                }
            }
        }
    } catch (const std::exception& e) {
        // Any exception, including the one localTree throws, is traced and refuses the check
        // without a message box.
        TraceError(e,
                   QStringLiteral("in procedure Trf_validateRestoreData of Class Module Transfer"));
        outcome = Refused;
    }
    const bool valid = outcome == Valid;
    Options->WriteTrace(QStringLiteral("Exit Trf_validateRestoreData") +
                        (valid ? QStringLiteral("True") : QStringLiteral("False")));
    return valid;
}

// Reads the older tree's node by image name rather than icon index. An image that none of the
// branches names passes.
bool TransferClass::Trf_validateDnDRestoreData(const LegacyTreeNode& dndnode) {
    bool valid = false;
    try {
        Options->WriteTrace(QStringLiteral("Enter Trf_validateRestoreData"));
        const QString& img = dndnode.Image;
        // The older tree's full path starts with its root text "My Computer" and a separator.
        const QString path = objStrUtil->ReplaceAll(dndnode.FullPath.mid(12), QStringLiteral("//"),
                                                    QStringLiteral("/"));
        // Starts as true so that images outside the listed kinds pass.
        valid = true;
        if (img == QLatin1String("file") || img == QLatin1String("mycomp")) {
            say(0, GetMessageText(430));
            valid = false;
        } else if (img == QLatin1String("folder") || img == QLatin1String("open")) {
            if (!platform::FolderExists(path)) {
                say(3, path + GetMessageText(431));
                valid = false;
            } else {
                valid = driveUsable(path, 434, 432, 433);
            }
        } else if (img == QLatin1String("Drive") || img == QLatin1String("CDROM")) {
            // A drive node is checked with GetDrive on its own path. Folders use DriveOfPath
            // instead.
            auto drive = platform::GetDrive(path);
            if (!drive) {
                say(0, GetMessageText(437));
                valid = false;
            } else if (!platform::DriveIsReady(*drive)) {
                say(3, GetMessageText(435) + drive->Path + GetMessageText(436));
                valid = false;
            }
        }
    } catch (const std::exception& e) {
        TraceError(
            e, QStringLiteral("in procedure Trf_validateDnDRestoreData of Class Module Transfer"));
        valid = false;
    }
    Options->WriteTrace(QStringLiteral("Exit Trf_validateDnDRestoreData") +
                        (valid ? QStringLiteral("True") : QStringLiteral("False")));
    return valid;
}

// Wraps SelectedDestination with enter and exit traces. CreateLocalDir takes the new folder's
// parent from here.
QString TransferClass::Trf_getLocalSelectedItemPath(forms::UniTreeViewMC* TreeView) {
    Options->WriteTrace(QStringLiteral("Enter Trf_getLocalSelectedItemPath "));
    const QString path = SelectedDestination(TreeView);
    Options->WriteTrace(QStringLiteral("Exit Trf_getLocalSelectedItemPath ") + path);
    return path;
}
