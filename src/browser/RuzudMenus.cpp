// The main window's menu tree and its handlers. Every top-level menu is invisible, so the window
// has no menu bar: the tray menu, the remote tree's context menu and the help menu pop up; the
// other menus are never shown, but procedures still switch their items on and off.
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/ServiceSettings.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/HelpViewer.h"
#include "platform/Runtime.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "restore/wizard.h"
#include "signin/clsController.h"

using forms::Menu;
using forms::TreeNode;

namespace {
using vb::step;

// Builds the location handed to TraceError; for example, where("mnuexit_Click") gives "in
// procedure mnuexit_Click of Form Ruzud".
QString where(const char* proc) {
    return QStringLiteral("in procedure ") + QLatin1String(proc) + QStringLiteral(" of Form Ruzud");
}

const QString kAutoStartNotSaved = QStringLiteral(
    "The choice to start Orvane when you log in could not be saved. The trace file tells why.");

// The tree's image index for a key, which is compared with node->Image() to recognise file and
// root nodes.
long icon(const char* key) {
    return TreeViewControl->iconIndex(QString::fromLatin1(key));
}

// The node a command works on; raises error 91 when nothing is selected.
TreeNode* selectedNode(forms::UniTreeViewMC* tree) {
    // A missing tree counts the same as an empty selection.
    TreeNode* node = tree ? tree->SelectedItem() : nullptr;
    if (!node) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    return node;
}
}  // namespace

// Builds every menu with the item helper, where a null parent makes a top-level menu, and each
// top-level menu is created invisible. Children are visible and enabled unless the call says
// otherwise. Only some items are wired to handlers at the end; the others, such as mnuConnect,
// mnuTempFolder and mnuAutoUnZip, get no handler here.
void RuzudForm::CreateMenus() {
    // One item: made under its parent, hidden or disabled as designed.
    auto item = [this](Menu*& slot, const char* name, const char* caption, Menu* parent,
                       bool visible = true, bool enabled = true) {
        // Make fills the slot through the reference, so the visibility and enabled calls act on
        // the new menu.
        Make(slot, QString::fromLatin1(name), QString::fromUtf8(caption), parent);
        if (!visible) slot->setVisible(false);
        if (!enabled) slot->setEnabled(false);
    };

    // In the tray menu only Minimize, Maximize, the separator and Exit are visible; Size, Move and
    // Restore are hidden.
    item(mnuTray, "mnuTray", "PopUp", nullptr, false);
    item(mnuTrayMinimize, "mnuTrayMinimize", "Minimize", mnuTray);
    item(mnuTrayMaximize, "mnuTrayMaximize", "Ma&ximize", mnuTray);
    item(mnuTraySep, "mnuTraySep", "-", mnuTray);
    item(mnuTrayClose, "mnuTrayClose", "&Exit", mnuTray);
    item(mnuTraySize, "mnuTraySize", "&Size", mnuTray, false);
    item(mnuTrayMove, "mnuTrayMove", "&Move", mnuTray, false);
    item(mnuTrayRestore, "mnuTrayRestore", "&Restore", mnuTray, false);

    // As built, the context menu shows only Get folder size (disabled), the separator, Search and
    // Refresh. The two Directory Info children are visible but stay unseen under their hidden
    // parent.
    item(popmnuremote, "popmnuremote", "popRemote", nullptr, false);
    item(popmnucutremote, "popmnucutremote", "Cut", popmnuremote, false);
    item(popmnucopyremote, "popmnucopyremote", "Copy", popmnuremote, false);
    item(popmnupasteremote, "popmnupasteremote", "Paste", popmnuremote, false, false);
    item(popmnudelremote, "popmnudelremote", "&Delete", popmnuremote, false);
    item(mnuGetSize, "mnuGetSize", "&Get folder size", popmnuremote, true, false);
    item(popmnuRenameRemote, "popmnuRenameRemote", "&Rename", popmnuremote, false);
    item(popmnucreateremdir, "popmnucreateremdir", "&Create directory", popmnuremote, false);
    item(popmnuremsep, "popmnuremsep", "-", popmnuremote);
    item(popmnuviewremote, "popmnuviewremote", "&Directory Info..", popmnuremote, false);
    item(popmnuViewremdirinfo, "popmnuViewremdirinfo", "&View", popmnuviewremote, true, false);
    item(popmnuvhideremdirinfo, "popmnuvhideremdirinfo", "&Hide", popmnuviewremote, true, false);
    item(popmnufindremote, "popmnufindremote", "&Search", popmnuremote);
    item(popmnurefremote, "popmnurefremote", "&Refresh..", popmnuremote);

    item(mnuHelp, "mnuHelp", "&Help", nullptr, false);
    item(mnuLocal1, "mnuLocal1", "Help Topics", mnuHelp);
    item(mnuSendReport, "mnuSendReport", "Send Error Report", mnuHelp);
    item(mnudemo, "mnudemo", "Quick Demo", mnuHelp, false);
    item(mnuWebsite, "mnuWebsite", "Website", mnuHelp, false);
    item(mnudash6, "mnudash6", "-", mnuHelp);
    item(mnuAboutKestrix, "mnuAboutKestrix", "About Kestrix for Windows ...", mnuHelp);

    item(mnuFile, "mnuFile", "&File", nullptr, false);
    item(mnuConnect, "mnuConnect", "Connect", mnuFile);
    item(mnuDisconnect, "mnuDisconnect", "Disconnect", mnuFile);
    item(mnudash1, "mnudash1", "-", mnuFile);
    item(mnuexit, "mnuexit", "Exit", mnuFile);

    item(mnuActions, "mnuActions", "&Actions", nullptr, false);
    item(mnuKestrix, "mnuKestrix", "My Kestrix", mnuActions);
    item(mnucutkx, "mnucutkx", "Cut", mnuKestrix, false);
    item(mnucopykx, "mnucopykx", "Copy", mnuKestrix, false);
    item(mnupastekx, "mnupastekx", "Paste", mnuKestrix, false, false);
    item(mnuDeletekx, "mnuDeletekx", "Delete", mnuKestrix);
    item(mnuRemaneRemote, "mnuRemaneRemote", "Rename", mnuKestrix);
    item(mnucreateremdir, "mnucreateremdir", "Create directory", mnuKestrix);
    item(mnudash3, "mnudash3", "-", mnuKestrix);
    item(mnuremdirinfo, "mnuremdirinfo", "Directory Info..", mnuKestrix, false);
    item(mnuViewremdirinfo, "mnuViewremdirinfo", "View", mnuremdirinfo, true, false);
    item(mnuhideremdirinfo, "mnuhideremdirinfo", "Hide", mnuremdirinfo, true, false);
    item(mnurefremote, "mnurefremote", "Refresh..", mnuKestrix);
    item(mnuSearchkx, "mnuSearchkx", "Search", mnuKestrix, false, false);

    item(mnuRestoreOption, "mnuRestoreOption", "&Restore", nullptr, false);
    item(mnuAutoUnZip, "mnuAutoUnZip", "AutoUnZip", mnuRestoreOption);
    mnuAutoUnZip->action()->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    item(sepr, "sepr", "-", mnuRestoreOption);
    item(mnuRestoreTypes, "mnuRestoreTypes", "Restore types", mnuRestoreOption);
    item(mnuFullrs, "mnuFullrs", "Full", mnuRestoreTypes);
    item(mnuIncrementalrs, "mnuIncrementalrs", "Incremental", mnuRestoreTypes);
    // Incremental starts checked and Full starts unchecked.
    mnuIncrementalrs->setChecked(true);

    item(mnuBackupRestore, "mnuBackupRestore", "&Backup-Restore", nullptr, false);
    item(mnuBkpRestRestore, "mnuBkpRestRestore", "Restore", mnuBackupRestore);
    item(mnuSqlsep, "mnuSqlsep", "-", mnuBackupRestore);

    item(mnuwizards, "mnuwizards", "Wizards", nullptr, false);
    item(mnurestore, "mnurestore", "Restore", mnuwizards);

    item(mnuoptions, "mnuoptions", "Options", nullptr, false);
    item(mnuautologin, "mnuautologin", "Connect at restart", mnuoptions);
    item(mnuencrypt, "mnuencrypt", "Encryption Settings", mnuoptions, false);
    item(mnuTempFolder, "mnuTempFolder", "Set Temporary folder", mnuoptions);
    item(mnuexitsetting, "mnuexitsetting", "Ask on Exit", mnuoptions, false);

    item(mnuTimeStamp, "mnuTimeStamp", "&Time Zone", nullptr, false);

    item(mnuLogs, "mnuLogs", "&Log", nullptr, false);
    item(mnuSession, "mnuSession", "Session log", mnuLogs);
    item(mnuSummary, "mnuSummary", "Interactive log", mnuLogs);
    item(mnuViewtr, "mnuViewtr", "View", mnuSummary);
    item(mnuCleartr, "mnuCleartr", "Clear", mnuSummary);

    item(mnuTools, "mnuTools", "&Tools", nullptr, false);
    item(mnuPref, "mnuPref", "Preferences...", mnuTools);
    item(mnuChangeTimeZone, "mnuChangeTimeZone", "Change Time Zone...", mnuTools);

    item(mnupopup, "mnupopup", "popupMenuDelete", nullptr, false);
    item(mnuGetFolderFileSize, "mnuGetFolderFileSize", "Get folder/file Size", mnupopup, true,
         false);
    item(mnuDeleteSelectedItem, "mnuDeleteSelectedItem", "Delete selected Item(s)", mnupopup, true,
         false);
    item(mnuDeleteallItem, "mnuDeleteallItem", "Delete all Items", mnupopup, true, false);

    // Handlers.
    mnuTrayMinimize->onClick = [this] { mnuTrayMinimize_Click(); };
    mnuTrayMaximize->onClick = [this] { mnuTrayMaximize_Click(); };
    mnuTrayClose->onClick = [this] { mnuTrayClose_Click(); };
    mnuTraySize->onClick = [this] { mnuTraySize_Click(); };
    mnuTrayMove->onClick = [this] { mnuTrayMove_Click(); };
    mnuTrayRestore->onClick = [this] { mnuTrayRestore_Click(); };
    popmnudelremote->onClick = [this] { popmnudelremote_Click(); };
    mnuGetSize->onClick = [this] { mnuGetSize_Click(); };
    popmnuRenameRemote->onClick = [this] { popmnuRenameRemote_Click(); };
    popmnucreateremdir->onClick = [this] { popmnucreateremdir_Click(); };
    popmnufindremote->onClick = [this] { popmnufindremote_Click(); };
    popmnurefremote->onClick = [this] { popmnurefremote_Click(); };
    mnuLocal1->onClick = [this] { mnuLocal1_Click(); };
    mnuSendReport->onClick = [this] { mnuSendReport_Click(); };
    mnudemo->onClick = [this] { mnudemo_Click(); };
    mnuWebsite->onClick = [this] { mnuWebsite_Click(); };
    mnuAboutKestrix->onClick = [this] { mnuAboutKestrix_Click(); };
    mnuDisconnect->onClick = [this] { mnuDisconnect_Click(); };
    mnuexit->onClick = [this] { mnuexit_Click(); };
    mnuDeletekx->onClick = [this] { mnuDeletekx_Click(); };
    mnuRemaneRemote->onClick = [this] { mnuRemaneRemote_Click(); };
    mnucreateremdir->onClick = [this] { mnucreateremdir_Click(); };
    mnurefremote->onClick = [this] { mnurefremote_Click(); };
    mnuBkpRestRestore->onClick = [this] { mnuBkpRestRestore_Click(); };
    mnurestore->onClick = [this] { mnurestore_Click(); };
    mnuautologin->onClick = [this] { mnuautologin_Click(); };
    mnuSession->onClick = [this] { mnuSession_Click(); };
    mnuViewtr->onClick = [this] { mnuViewtr_Click(); };
    mnuCleartr->onClick = [this] { mnuCleartr_Click(); };
    mnuChangeTimeZone->onClick = [this] { mnuChangeTimeZone_Click(); };
}

// ---- the context menu ----

void RuzudForm::mnuGetSize_Click() {
    // JobProgressCheck returning true means a job is running, and the command then does nothing;
    // the same check opens most handlers below.
    if (JobProgressCheck()) return;
    try {
        TreeNode* node = selectedNode(ColumnRemoteTreeView);
        const QString key = node->Key();
        // A backslash is an ordinary character of a name here: nothing is collapsed.
        const QString path = objStrUtil->GetKeyField(3, key).trimmed();
        // Field 3 of the node's key is the path and field 5 is the direct path; both are trimmed
        // before use.
        const QString directPath = objStrUtil->GetKeyField(5, key).trimmed();
        setMousePointer(forms::vbHourglass);
        QString size = clsController->Cont_GetRemoteSize(path, directPath).trimmed();
        // A size the engine does not give is told by the engine's reason, not by nothing.
        if (size.isEmpty()) {
            // The controller's call comes first and its result is discarded; the text shown is
            // what dav_geterrorstring returns.
            clsController->GetErrorString();
            size = dav_geterrorstring();
        }
        QString rel = GetRemotePath(path, true);
        // Drops the last character of the path that GetRemotePath returns before it goes into the
        // message.
        rel.chop(1);
        MesgBox->MessageBox(GetMessageText(366) + rel + GetMessageText(367) + size, 0, 0,
                            strProductTitle);
        setMousePointer(forms::vbDefault);
    } catch (const std::exception& e) {
        TraceError(e, where("mnuGetSize_Click"));
    }
}

void RuzudForm::popmnurefremote_Click() {
    if (JobProgressCheck()) return;
    try {
        Transfer->Trf_UpdateKestrixDiskInfo();
        TreeNode* node = ColumnRemoteTreeView->SelectedItem();
        // With no selection, a file node or the root node selected, the whole tree is cleared and
        // rebuilt; any other node is refreshed in place. The disk information is updated first in
        // either case.
        if (!node || node->Image() == icon("file") || node->Image() == icon("kestrix")) {
            ColumnRemoteTreeView->ClearNodes();
            TreeViewControl->PopulateRemoteTreeView(this, ColumnRemoteTreeView, false, true, true,
                                                    false, false);
        } else {
            TreeViewControl->RefreshTreeNodes(node, true, false, true);
        }
    } catch (const std::exception& e) {
        TraceError(e, where("popmnurefremote_Click"));
    }
}

void RuzudForm::popmnudelremote_Click() {
    // Unlike mnuDeletekx_Click, this runs without asking JobProgressCheck first.
    step([&] { DeleteRemotecontents(); });
}

// ---- the help menu ----

void RuzudForm::mnuLocal1_Click() {
    // The help file as a whole: its index page.
    step([&] { Transfer->Trf_ViewFile(this, platform::HelpIndexPage()); });
}

void RuzudForm::mnudemo_Click() {
    try {
        // The address is built from AccountWebSiteHost(), so it follows the account's site.
        Transfer->Trf_ViewFile(this, QStringLiteral("https://") + AccountWebSiteHost() +
                                         QStringLiteral("/kestrix/quick-demo.htm"));
    } catch (const std::exception& e) {
        TraceError(e, where("mnudemo_Click"));
    }
}

void RuzudForm::mnuWebsite_Click() {
    step([&] {
        Transfer->Trf_ViewFile(this, QStringLiteral("https://") + AccountWebSiteHost() +
                                         QStringLiteral("/kestrix/whats-new.htm"));
    });
}

// ---- the menus that are never shown ----

void RuzudForm::mnuDisconnect_Click() {
    // The engine a running restore or search uses is not freed under it.
    if (JobProgressCheck()) return;
    try {
        // Reset before the question, so any answer other than 6 leaves the flag false. The flag is
        // set true before the disconnect steps, so it stays true if one of them throws.
        bDisconnected = false;
        const int answer = MesgBox->MessageBox(GetMessageText(340), 1, 2, strProductTitle);
        if (answer != 6) return;
        bDisconnected = true;
        ApplyFileversioning(true);
        lblUserQuota->setCaption(QString());
        clsController->Cont_DisConnect();
        // Once the engine is disconnected, the stored FILEVER value is written as "0".
        Transfer->Trf_WriteUserProfile(QStringLiteral("FILEVER"), QStringLiteral("0"), false);
    } catch (const std::exception& e) {
        TraceError(e, where("mnuDisconnect_Click"));
    }
}

void RuzudForm::mnuexit_Click() {
    step([&] { Unload(); });
}

void RuzudForm::mnuDeletekx_Click() {
    if (JobProgressCheck()) return;
    try {
        DeleteRemotecontents();
    } catch (const std::exception& e) {
        TraceError(e, where("mnuDeletekx_Click"));
    }
}

void RuzudForm::mnurefremote_Click() {
    // Unlike popmnurefremote_Click, this always rebuilds the whole tree, does not update the disk
    // information, and passes true as the first flag.
    if (JobProgressCheck()) return;
    step([&] { setMousePointer(forms::vbHourglass); });
    step([&] { ColumnRemoteTreeView->ClearNodes(); });
    step([&] {
        TreeViewControl->PopulateRemoteTreeView(this, ColumnRemoteTreeView, true, true, true, false,
                                                false);
    });
    step([&] { setMousePointer(forms::vbDefault); });
}

void RuzudForm::mnurestore_Click() {
    if (JobProgressCheck()) return;
    // Repaints the window and then runs the event loop twice; this is done both before and after
    // the wizard opens.
    auto refresh = [this] {
        step([&] {
            if (window()) window()->repaint();
        });
        step([] { DoEvents(); });
        step([] { DoEvents(); });
    };
    refresh();
    step([&] { setMousePointer(forms::vbHourglass); });
    // Opens the wizard only when bOpeningWizard is unset, and leaves the flag unset afterwards.
    // strCurrentScreen is set to "RWIZ" before OpenScreen reads it.
    if (!bOpeningWizard) {
        strCurrentScreen = QStringLiteral("RWIZ");
        step([] { OpenScreen(strCurrentScreen); });
        bOpeningWizard = false;
    }
    step([&] { setMousePointer(forms::vbDefault); });
    refresh();
}

void RuzudForm::mnuBkpRestRestore_Click() {
    if (JobProgressCheck()) return;
    step([&] { mnurestore_Click(); });
}

void RuzudForm::mnuautologin_Click() {
    try {
        // The item shows what is stored: a choice that could not be stored is said and undone.
        const bool on = !mnuautologin->Checked();
        // Because of &&, the run entry is touched only after the profile write succeeds. For
        // example, when turning the option on, "Auto" is written, then AddRunEntry runs; if either
        // step fails, saved is false.
        const bool saved =
            Transfer->Trf_WriteUserProfile(QStringLiteral("LoadingOption"),
                                           on ? QStringLiteral("Auto") : QString()) &&
            (on ? AddRunEntry() : RemoveRunEntry());
        if (saved) {
            mnuautologin->setChecked(on);
        } else {
            step([&] {
                // Writes the previous value back, even when the failed step was the first write.
                // The check mark is left as it was.
                Transfer->Trf_WriteUserProfile(QStringLiteral("LoadingOption"),
                                               on ? QString() : QStringLiteral("Auto"));
            });
            MesgBox->MessageBox(kAutoStartNotSaved, 3, 0, strProductTitle);
        }
    } catch (const std::exception& e) {
        TraceError(e, where("mnuautologin_Click"));
    }
}

void RuzudForm::mnuViewtr_Click() {
    try {
        const QString path = DataFolder() + QStringLiteral("/OrvaneLogFile.txt");
        // An empty UTF-16 log is created when none exists, so the viewer always has a file to
        // open.
        if (!platform::FileExists(path)) platform::CreateUtf16File(path, true);
        DoEvents();
        DoEvents();
        if (window()) window()->repaint();
        Transfer->Trf_ViewFile(this, path);
    } catch (const std::exception& e) {
        // Errors here go only to the trace, as the error number followed by its description; no
        // message box is shown.
        Options->WriteTrace(QStringLiteral("mnuViewtr_Click : ") + QString::number(ErrNumber(e)) +
                            ErrDescription(e));
    }
}

void RuzudForm::mnuCleartr_Click() {
    // Clears the transfer log without asking JobProgressCheck first.
    step([] { Options->Opt_Clear_TransferLog(); });
}

void RuzudForm::mnuChangeTimeZone_Click() {
    // Only asks whether a job runs: choosing the zone is not offered from here.
    step([] { JobProgressCheck(); });
}
