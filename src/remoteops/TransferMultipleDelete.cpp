// The multiple remote delete: one engine call per entry of the delete set, in set order, each
// outcome written to the transfer log, while the delete window shows the item being deleted
// and offers Close (cancel). Afterwards the window closes, the remote tree is listed again
// from its root and the set is emptied.
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/modGeneral.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "remoteops/Deleteremotefrm.h"
#include "remoteops/RemoteDelete.h"
#include "signin/WindowStoreWaits.h"
#include "signin/clsController.h"

namespace {
using vb::step;

void mainPointer(int pointer) {
    step([&] { Ruzud->setMousePointer(pointer); });
}

void trappedError(const std::exception& e) {
    mainPointer(forms::vbDefault);
    MesgBox->MessageBox(
        QStringLiteral("Unable to delete the items \r\nReason: ") + ErrDescription(e), 0, 0,
        strProductTitle);
}
}  // namespace

void TransferClass::Trf_DoMultipledelete(bool) {
    try {
        // The cancel path only closes the window. It also runs from the window's Close in the
        // middle of a run, and must leave alone the list of what that run has deleted so far.
        // A delete closed before its run leaves the list as its caller set it (the search
        // window empties it before each delete).
        if (bDeleteCancel) {
            mainPointer(forms::vbDefault);
            Deleteremotefrm.Unload();
            return;
        }
        DeletedEntries().clear();
        // The waits of the run for the account store keep the windows painted; a store that
        // stays locked ends the run at the item that met it.
        WindowStoreWaits storeWaits;
        QString busyMessage;
        mainPointer(forms::vbHourglass);
        const int n = colRestoreItemSet.Count();
        int failed = 0;
        const bool windowUp = Deleteremotefrm.IsLoaded();
        if (windowUp) {
            DeleteremotefrmForm* w = Deleteremotefrm.instance();
            w->LstSyncData->setVisible(false);
            w->OK->setVisible(false);
            w->Delmsg->setVisible(false);
            w->SyncMsg->setVisible(false);
            w->Delfilepathtxt->setVisible(true);
        }
        for (int i = 1; i <= n; ++i) {
            // The window is only looked at while it is loaded: a closed window is never
            // loaded again by the run (its load would hide the cancel).
            DeleteremotefrmForm* w =
                Deleteremotefrm.IsLoaded() ? Deleteremotefrm.instance() : nullptr;
            if (w && w->window()) w->window()->repaint();
            const QString entry = colRestoreItemSet.Item(i);
            const QString path = entry.mid(2);
            QString enginePath, shown;
            if (bDeleteFromSearch) {
                enginePath = objTextConv->ConvertLine(path);
                shown = QStringLiteral("My Orvane/") + GetRemotePath(path, false);
            } else {
                enginePath = path;
                shown = QStringLiteral("My Orvane/") + GetRemotePath(enginePath, false);
            }
            if (w && !shown.contains(strUserName + QLatin1Char('_')))
                w->Delfilepathtxt->setCaption(
                    WrapPathToWidth(shown, int(VbRound(w->Delfilepathtxt->Width()))));
            bool ok;
            if (entry.startsWith(QLatin1String("F_"))) {
                long statcode = 0;
                ok = clsController->Cont_DeleteRemItem(enginePath, &statcode);
            } else {
                ok = clsController->Cont_DeleteRemFolder(enginePath, false, false);
            }
            if (ok) {
                DeletedEntries() << entry;
                Options->Opt_WriteInto_TransferLog(QStringLiteral("Deleted  ") + shown, 1);
            } else {
                // An item stopped by the user's cancel is no failure to report.
                if (!bDeleteCancel) ++failed;
                const QString line = QStringLiteral("Could not delete ") + shown +
                                     QStringLiteral(" Reason: ") + dav_geterrorstring();
                Options->Opt_WriteInto_TransferLog(line, 2);
                // The items after it are left as they are; the line is the run's one message.
                if (WindowStoreWaits::StoreBusy()) {
                    busyMessage = line;
                    break;
                }
            }
            DoEvents();
            platform::Sleep(1);
            // A window closed in any other way than its Close command stops the run as well.
            if (bDeleteCancel || (windowUp && !Deleteremotefrm.IsLoaded())) break;
        }
        mainPointer(forms::vbDefault);
        Deleteremotefrm.Unload();
        mainPointer(forms::vbDefault);

        Ruzud->ColumnRemoteTreeView->ClearNodes();
        TreeViewControl->PopulateRemoteTreeView(Ruzud.instance(), Ruzud->ColumnRemoteTreeView,
                                                false, true, false, false, false);
        Trf_ClearEnumRestoreItemSet();
        mainPointer(forms::vbDefault);
        if (!busyMessage.isEmpty())
            storeWaits.TellBusy(busyMessage);
        else if (failed > 0)
            MesgBox->MessageBox(QStringLiteral("%1 of the %2 item(s) could not be deleted. The "
                                               "transfer log has the details.")
                                    .arg(failed)
                                    .arg(n),
                                2, 0, strProductTitle);
    } catch (const std::exception& e) {
        trappedError(e);
    }
}

void TransferClass::Trf_DeleteMultipleRemoteItems() {
    try {
        QString list = Deleteremotefrm->LstSyncData->Text();
        for (const QString& entry : colRestoreItemSet)
            list += GetRemotePath(entry.mid(2), false) + QStringLiteral("\r\n");
        Deleteremotefrm->LstSyncData->setText(list);
    } catch (const std::exception& e) {
        trappedError(e);
    }
}
