// "Create directory" of the destination window's tree popup: a new folder below the selected
// folder or drive, so that a restore can go into it.
#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "browser/TreeViewControl.h"
#include "components/engine/ServiceEngine.h"
#include "core/FrmInputBox.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/Drives.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/UniTreeViewMC.h"
#include "restore/frmreswizscr3.h"
#include "restore/wizard.h"

namespace {
using vb::step;

// Prefix for the failures reported here and for exceptions caught while checking.
const QString kCreateError = QStringLiteral("Error in creating the directory. \r\nReason: ");
// Shown when objStrUtil->IsValidName refuses the name. The trace line for that case does not
// include the name.
const QString kInvalidName = QStringLiteral(
    "The folder name is not valid. A folder name cannot be \".\" or \"..\", cannot contain \"/\", "
    "\">\" or control characters, and can be at most 255 bytes long.");

void say(const QString& text, int icon) {
    MesgBox->MessageBox(text, icon, 0, strProductTitle);
}

// Why mkdir failed, in the words the user reads.
QString reasonFor(int err) {
    // Maps errno to a short text. Any errno not listed falls back to strerror, read in the local
    // encoding.
    switch (err) {
        case EEXIST:
            return QStringLiteral("A file with this name already exists.");
        case EACCES:
        case EPERM:
            return QStringLiteral("Permission denied.");
        case EROFS:
            return QStringLiteral("The drive is read-only.");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("The disk is full.");
        case ENAMETOOLONG:
            return QStringLiteral("The name is too long.");
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("Path not found.");
        default:
            return QString::fromLocal8Bit(std::strerror(err));
    }
}

// A drive that is not ready: the medium is gone (the failure says so), or the mount point that
// holds the folder cannot be read.
bool driveNotReady(int err, const QString& parent) {
    // These three errno values count as "not ready" on their own. Otherwise the mount point
    // holding the parent is asked; if DriveOfPath finds none, the result is false and the general
    // reason is shown.
    if (err == ENOMEDIUM || err == ENODEV || err == ENXIO) return true;
    auto drive = platform::DriveOfPath(parent);
    return drive && !platform::DriveIsReady(*drive);
}
}  // namespace

void TransferClass::CreateLocalDir(forms::Form* reffrm, forms::UniTreeViewMC* TvwControl) {
    // While JobProgressCheck reports a running job, nothing happens and no message is shown.
    if (JobProgressCheck()) return;
    // Declared outside the try block so that mkdir and the messages after it can use them.
    QString parent, path;
    try {
        forms::TreeNode* node = TvwControl->SelectedItem();
        if (!node) {
            say(GetMessageText(476), 2);
            return;
        }
        // The computer root, file nodes and the desktop node cannot hold a new folder. They are
        // refused with a message and a transfer-log line.
        const int img = node->Image();
        if (img == TreeViewControl->iconIndex(QStringLiteral("mycomp")) ||
            img == TreeViewControl->iconIndex(QStringLiteral("file")) ||
            img == TreeViewControl->iconIndex(QStringLiteral("mydesktop"))) {
            say(GetMessageText(475), 3);
            Options->Opt_WriteInto_TransferLog(
                QStringLiteral("Could not create directory ") +
                    QStringLiteral(" Reason: Can not create directory in the selected path."),
                2);
            return;
        }
        // No folder is ever made inside the backup store (also when the selected folder reaches
        // it through a link or a mount): refused before the name is asked for.
        const QString selected = SelectedDestination(TvwControl);
        if (IsInsideEngineStore(selected)) {
            say(kDestinationInStoreText.arg(selected), 3);
            return;
        }
        // Cleared first so an earlier dialog's result cannot be taken for this one. A cancelled or
        // blank entry then ends here without a message.
        strInputBoxResult.clear();
        FrmInputBox->ShowInputMessage(QStringLiteral("Enter the name of the folder"),
                                      strProductTitle, QString());
        const QString name = strInputBoxResult;
        // Only the check is trimmed; the name itself is used as typed, so " a" makes a folder
        // named " a".
        if (platform::Trim(name).isEmpty()) return;
        if (!objStrUtil->IsValidName(name, 0)) {
            Options->WriteTrace(
                QStringLiteral("CreateLocalDir: the new folder's name is not valid; nothing made"));
            say(kInvalidName, 3);
            return;
        }
        parent = Trf_getLocalSelectedItemPath(TvwControl);
        // A separator is added only when missing: "/media/x" with "new" gives "/media/x/new", and
        // "/" gives "/new", not "//new".
        if (!parent.endsWith(QLatin1Char('/'))) parent += QLatin1Char('/');
        path = parent + name;
        // An existing folder is refused before mkdir. A file with that name is left for mkdir to
        // report as EEXIST.
        if (platform::FolderExists(path)) {
            say(GetMessageText(472) + path + GetMessageText(473), 3);
            Options->Opt_WriteInto_TransferLog(
                QStringLiteral("Could not create directory ") + path +
                    QStringLiteral(" Reason: The directory name already exists."),
                2);
            return;
        }
    } catch (const std::exception& e) {
        say(kCreateError + ErrDescription(e), 3);
        return;
    }

    // The folder gets the user's usual rights (the process's file-creation mask applies).
    const int err = ::mkdir(QFile::encodeName(path).constData(), 0777) == 0 ? 0 : errno;
    if (err != 0) {
        // "Not ready" takes priority over the specific errno text. Only this failure path calls
        // Trf_EnableComponent.
        if (driveNotReady(err, parent)) {
            step([&] { say(QStringLiteral("'") + parent + GetMessageText(474), 3); });
            step([&] {
                Options->Opt_WriteInto_TransferLog(
                    QStringLiteral("Drive '") + path + QStringLiteral("' is not ready."), 2);
            });
            step([&] { Trf_EnableComponent(); });
            return;
        }
        const QString reason = reasonFor(err);
        step([&] { say(kCreateError + reason, 3); });
        step([&] {
            Options->Opt_WriteInto_TransferLog(QStringLiteral("Could not create directory ") +
                                                   path + QStringLiteral(" Reason: ") + reason,
                                               2);
        });
        return;
    }
    step([&] {
        Options->Opt_WriteInto_TransferLog(QStringLiteral("Created directory ") + path, 1);
    });
    // The tree is cleared and filled again so the new folder shows.
    step([&] { TvwControl->ClearNodes(); });
    // The flag is true only for this one populate call, so later populates are not affected.
    bMarkExcluded = true;
    step([&] { TreeViewControl->PopulateLocalTreeView(TvwControl, reffrm, true, true, false); });
    bMarkExcluded = false;
}
