// Remote folder creation and rename on the main window's remote tree, through one engine call
// each; and the item helpers beside them (the older creation on a given tree, removing the
// selected node, a local file's size text, opening the home folder).
#include <QDir>
#include <QFileInfo>

#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/FrmInputBox.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/Shell.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "signin/clsController.h"

using forms::TreeNode;
using vb::step;

namespace {

// Trap handlers add this after the procedure name, so a trace line names both the procedure and
// the class.
const QString kModule = QStringLiteral(" of Class Module Transfer");
// Rename compares this prefix without regard to case, but when it gives the prefix back to a new
// name it writes it exactly as spelled here.
const QString kEncPrefix = QStringLiteral("Enc.");
// The user is told this whenever IsValidName rejects a name, both at the folder prompt and at
// rename.
const QString kInvalidName = QStringLiteral(
    "The name is not valid. A name cannot be \".\" or \"..\", cannot contain \"/\", \">\" or "
    "control characters, and can be at most 255 bytes long.");

// Every message box in this file goes through here, with the product title and a zero third
// argument. Only the icon is chosen by the caller.
void say(const QString& text, int icon) {
    MesgBox->MessageBox(text, icon, 0, strProductTitle);
}

// Node kinds are told apart by comparing a node's Image with the index looked up here for an icon
// key.
long image(const char* key) {
    return TreeViewControl->iconIndex(QLatin1String(key));
}

bool hasEncPrefix(const QString& name) {
    return name.startsWith(kEncPrefix, Qt::CaseInsensitive);
}

// The name for a new folder, asked in the input box; "" when the user gave none or the name
// cannot be one path component (then the user is told).
QString askFolderName() {
    // The result is cleared before the box is shown, so an answer left by an earlier input box is
    // never taken as this one.
    strInputBoxResult.clear();
    FrmInputBox->ShowInputMessage(QStringLiteral("Enter the new name"), strProductTitle, QString());
    const QString name = strInputBoxResult;
    // A name made only of blanks is dropped without a message. A name with blanks around its text
    // is checked and returned untrimmed.
    if (platform::Trim(name).isEmpty()) return {};
    if (!objStrUtil->IsValidName(name, 0)) {
        say(kInvalidName, 3);
        return {};
    }
    return name;
}

// The main window's remote tree is emptied and listed again from its root. Creation and rename
// both end with this after the engine call.
void rebuildRemoteTree() {
    Ruzud->ColumnRemoteTreeView->ClearNodes();
    TreeViewControl->PopulateRemoteTreeView(Ruzud.instance(), Ruzud->ColumnRemoteTreeView, false,
                                            true, false, false, false);
}

}  // namespace

// The new folder goes below the selected folder. For example, a selected path "/a/b" and the name
// "c" give "/a/b/c". A path that already ends in "/" gets no second slash.
void TransferClass::Trf_CreateRemoteDir() {
    // A command that meets a running restore or search ends before it asks anything.
    if (JobProgressCheck()) return;
    // Enter and Exit are both traced on every path past the job check, because the catch does not
    // return.
    Options->WriteTrace(QStringLiteral("Enter Trf_CreateRemoteDir "));
    try {
        TreeNode* node = Ruzud->ColumnRemoteTreeView->SelectedItem();
        // A file cannot hold a folder: the selection must be a folder or the root.
        if (!node || node->Image() == image("file")) {
            say(GetMessageText(446), 0);
        } else if (const QString name = askFolderName(); !name.isEmpty()) {
            // Components are disabled only once a valid name is in hand, so the refusals above
            // need no re-enable. Both outcomes of the engine call reach Trf_EnableComponent.
            Trf_DisableComponent();
            QString path = Trf_getRemoteSelectedItemPath(Ruzud.instance());
            if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
            path += name;
            if (clsController->Cont_CreateRemDir(path)) {
                step([&] { rebuildRemoteTree(); });
                Options->Opt_WriteInto_TransferLog(QStringLiteral("Created directory  :") + name,
                                                   1);
            } else {
                // The engine's error text is read once. It goes into the user's message and also
                // into the log line, where it follows the name directly.
                const QString err = dav_geterrorstring();
                say(GetMessageText(444) + name + QStringLiteral("\r\n") + GetMessageText(445) + err,
                    3);
                Options->Opt_WriteInto_TransferLog(
                    QStringLiteral("Could not create the directory: ") + name + err, 2);
            }
            Trf_EnableComponent();
        }
    } catch (const std::exception& e) {
        // The disable may already have run, so the components are enabled again. The error goes
        // only to the trace, not to the user.
        step([&] { Trf_EnableComponent(); });
        Options->WriteTrace(QString::number(ErrNumber(e)) + QStringLiteral("  ") +
                            ErrDescription(e));
    }
    Options->WriteTrace(QStringLiteral("Exit Trf_CreateRemoteDir "));
}

void TransferClass::Trf_RenameRemote() {
    if (JobProgressCheck()) return;
    try {
        TreeNode* node = Ruzud->ColumnRemoteTreeView->SelectedItem();
        if (!node) {
            say(GetMessageText(459), 0);
            return;
        }
        // A node that shows the "kestrix" icon is refused with a message before any prompt.
        if (node->Image() == image("kestrix")) {
            say(GetMessageText(458), 2);
            return;
        }
        // Anything not shown with the file icon is renamed as a folder. The engine call is told
        // which kind it is handling.
        const bool bFolderRename = node->Image() != image("file");
        const QString oldName = Trf_getRemoteSelectedItemName();
        // The result is cleared here for the same reason as in askFolderName.
        strInputBoxResult.clear();
        FrmInputBox->ShowInputMessage(QStringLiteral("Enter the new name for file/folder "),
                                      strProductTitle, oldName);
        QString newName = strInputBoxResult;
        // Only a wholly empty answer cancels. A name of blanks is passed on to IsValidName.
        if (newName.isEmpty()) return;
        // Names beginning with "Enc." belong to encrypted items: such an item keeps the prefix,
        // and no other item may take it.
        if (hasEncPrefix(oldName) && !hasEncPrefix(newName)) {
            // For example, old "enc.report" and new "summary" give "Enc.summary". The match
            // ignores case, but the added prefix does not.
            newName = kEncPrefix + newName;
        } else if (!hasEncPrefix(oldName) && hasEncPrefix(newName)) {
            say(GetMessageText(454) + newName + QStringLiteral("\r\n") + GetMessageText(455), 2);
            return;
        }
        const QString parent = Trf_getRemoteSelectedParent();
        // The check runs on the final name, so a prefix added above is part of what is checked.
        if (!objStrUtil->IsValidName(newName, 0)) {
            say(kInvalidName, 3);
            return;
        }
        // The parent text is joined directly to each name with no separator added, so the item
        // keeps its folder and only its last component changes.
        QString from = parent + oldName, to = parent + newName;
        if (clsController->Cont_RenameRemItem(from, to, bFolderRename)) {
            Options->Opt_WriteInto_TransferLog(
                QStringLiteral("Renamed  :") + oldName + QStringLiteral(" to ") + newName, 1);
        } else {
            const QString err = dav_geterrorstring();
            say(GetMessageText(456) + oldName + QStringLiteral("\r\n") + GetMessageText(457) + err,
                3);
            // One log line holds one entry: the reason follows on the same line.
            Options->Opt_WriteInto_TransferLog(
                QStringLiteral("Can not  rename  ") + oldName + QStringLiteral(" Reason: ") + err,
                2);
        }
        // The tree is listed again whether the rename worked or failed.
        rebuildRemoteTree();
    } catch (const std::exception& e) {
        // Unlike folder creation, a trapped error here is shown to the user with its number and
        // description.
        say(QStringLiteral("Unable to rename file/folder \r\nReason : ") +
                QString::number(ErrNumber(e)) + QStringLiteral("  ") + ErrDescription(e),
            0);
    }
}

// This works like Trf_CreateRemoteDir, but on a tree the caller passes in. The parent path is the
// third key field of the selected node, trimmed. That tree is then refilled on the caller's form
// with its own flags.
void TransferClass::CreateRemoteDir(forms::Form* reffrm, forms::UniTreeViewMC* TvwControl) {
    if (JobProgressCheck()) return;
    try {
        TreeNode* node = TvwControl->SelectedItem();
        if (!node || node->Image() == image("file")) {
            say(GetMessageText(479), 2);
            return;
        }
        const QString name = askFolderName();
        if (name.isEmpty()) return;
        Trf_DisableComponent();
        // For example, a key field " /x/y " gives "/x/y", then "/x/y/", then "/x/y/name".
        QString path = platform::Trim(objStrUtil->GetKeyField(3, node->Key()));
        if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
        path += name;
        if (clsController->Cont_CreateRemDir(path)) {
            step([&] {
                TvwControl->ClearNodes();
                TreeViewControl->PopulateRemoteTreeView(reffrm, TvwControl, true, true, false,
                                                        false, true);
            });
            Options->Opt_WriteInto_TransferLog(QStringLiteral("Created directory  :") + name, 1);
        } else {
            const QString err = dav_geterrorstring();
            say(GetMessageText(477) + name + GetMessageText(478) + err, 3);
            Options->Opt_WriteInto_TransferLog(
                QStringLiteral("Could not create the directory: ") + name + err, 2);
        }
        // This runs on success and failure alike. An error thrown before it is caught below, and
        // the catch re-enables.
        Trf_EnableComponent();
    } catch (const std::exception& e) {
        step([&] { Trf_EnableComponent(); });
        Options->WriteTrace(ErrDescription(e) + QString::number(ErrNumber(e)));
    }
}

void TransferClass::Trf_RemoveRemoteNode() {
    Options->WriteTrace(QStringLiteral("Enter Trf_RemoveRemoteNode "));
    try {
        forms::UniTreeViewMC* tree = Ruzud->ColumnRemoteTreeView;
        TreeNode* node = tree->SelectedItem();
        // With no selection this raises error 91, so it takes the same trace path as a failure
        // inside RemoveNode.
        if (!node)
            throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        tree->RemoveNode(node);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure Trf_RemoveRemoteNode") + kModule);
    }
    Options->WriteTrace(QStringLiteral("Exit Trf_RemoveRemoteNode "));
}

// Returns the formatted size of a local file. The result is empty when the path is not a regular
// file, or when the local selection is a folder.
QString TransferClass::Trf_getLocalFileSize(const QString& FileNamePath) {
    Options->WriteTrace(QStringLiteral("Enter Trf_getLocalFileSize ") + FileNamePath);
    QString result;
    std::optional<VbError> failure;
    QString size;
    try {
        const QFileInfo info(FileNamePath);
        // A directory or a missing path throws here, so the size stays empty and the failure is
        // kept for the trace.
        if (!info.isFile()) throw VbError(53, QStringLiteral("File not found"));
        size = QString::number(info.size());
    } catch (const VbError& e) {
        failure = e;
    }
    // The size is formatted only when the local selection is not a folder and a size was read. For
    // example, a 2048-byte file gives GetProperSizeValue(2048.0).
    if (!Trf_IsLocalSelectedFolder(Ruzud.instance()) && !platform::Trim(size).isEmpty())
        result = GetProperSizeValue(size.toDouble());
    // Any failure is traced only after the result is known, so it never changes the return value.
    if (failure)
        Options->WriteTrace(QString::number(failure->Number) + QStringLiteral("  ") +
                            failure->Description);
    Options->WriteTrace(QStringLiteral("Exit Trf_getLocalFileSize ") + result);
    return result;
}

void TransferClass::Trf_SearchLocal() {
    Options->WriteTrace(QStringLiteral("Enter Trf_SearchLocal "));
    // The desktop has no search window to ask for; the user's home folder opens in the file
    // manager, where its search is at hand.
    const platform::OpenResult r = platform::ShellOpenFolder(QDir::homePath());
    // Any outcome other than Started is reported as a number and a reason. The number is chosen by
    // whether the result is NotFound.
    if (r != platform::OpenResult::Started) {
        const int number = r == platform::OpenResult::NotFound ? 76 : 5;
        say(QString::number(number) + QStringLiteral("  ") + platform::OpenFailureReason(r), 0);
    }
    Options->WriteTrace(QStringLiteral("Exit Trf_SearchLocal "));
}
