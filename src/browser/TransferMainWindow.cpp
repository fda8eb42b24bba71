// The main window's states: the remote pane signed in or out, the busy bracket around
// synchronous remote calls, and the directory-info mode. These only change the window's
// controls and menus; they never call the engine.
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "platform/VbError.h"
#include "signin/clsController.h"

// Set by Trf_ShowRemoteDirInfo and cleared by Trf_HideRemoteDirInfo; Trf_DisableRemoteComponent
// reads it to leave the directory-info mode when the pane goes signed-out.
bool bRemoteDirInfoShown = false;

namespace {
const QString kModule = QStringLiteral(" of Class Module Transfer");

// The snapshot button shows sunken only when the profile's FILEVER value is exactly "1".
bool snapshotsShown() {
    return Transfer->Trf_ReadUserProfile(QStringLiteral("FILEVER")) == QLatin1String("1");
}

// The trace line of the pane switches: the error number, two blanks and the description.
void traceNumbered(const std::exception& e) {
    Options->WriteTrace(QString::number(ErrNumber(e)) + QStringLiteral("  ") + ErrDescription(e));
}
}  // namespace

// Paired with Trf_EnableComponent: the tree's expand handler brackets its listing between the two.
void TransferClass::Trf_DisableComponent() {
    try {
        Ruzud->setMousePointer(forms::vbHourglass);
        Ruzud->setEnabled(false);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure Trf_DisableComponent") + kModule);
    }
}

void TransferClass::Trf_EnableComponent() {
    try {
        // While signed out, the signed-out look is applied again on every re-enable, keeping the
        // tree when it is applied.
        if (!bConnected) {
            Trf_DisableRemoteComponent(false);
            // Nothing in the signed-out look signs in again: while the engine still holds the
            // session (the root listing failed, nobody signed out), Refresh stays usable so that
            // the user can list the root again.
            if (!bDisconnected && clsController->HasBrowseInstance()) {
                RuzudForm* r = Ruzud.operator->();
                r->Pict_Refresh->setEnabled(true);
                AssignListPicture(r->Pict_Refresh, r->ImageList1QM, QStringLiteral("refresh_reg"));
            }
        }
        // The pointer and the window are restored even while signed out; only the remote controls
        // stay disabled.
        Ruzud->setMousePointer(forms::vbDefault);
        Ruzud->setEnabled(true);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure Trf_EnableComponent") + kModule);
    }
}

// bDoNotRemtree true keeps the tree's nodes; otherwise they are cleared, but only when there is at
// least one. The Connect menu is the one item it enables.
void TransferClass::Trf_DisableRemoteComponent(bool bDoNotRemtree) {
    try {
        RuzudForm* r = Ruzud.operator->();
        r->lblrecalculate->setEnabled(false);
        r->mnuPref->setEnabled(false);
        r->mnuSendReport->setEnabled(false);
        r->mnuTimeStamp->setEnabled(false);
        r->ColumnRemoteTreeView->setEnabled(false);
        r->Pic_Rem_search->setEnabled(false);
        // The disabled picture is assigned before the control is disabled.
        AssignListPicture(r->Pict_Refresh, r->ImageList1QM, QStringLiteral("refresh_disable"));
        r->Pict_Refresh->setEnabled(false);
        AssignListPicture(
            r->Pic_Snap, r->ImageList1QM,
            snapshotsShown() ? QStringLiteral("snap_sunken") : QStringLiteral("snap_disable"));
        r->Pic_Snap->setEnabled(false);
        r->Trf_ImgRestore->setEnabled(false);
        r->mnuConnect->setEnabled(true);
        r->mnuDisconnect->setEnabled(false);
        r->mnuKestrix->setEnabled(false);
        // Leaving the directory-info mode here restores its menus and the restore image.
        if (bRemoteDirInfoShown) Trf_HideRemoteDirInfo();
        if (!bDoNotRemtree && r->ColumnRemoteTreeView->NodeCount() >= 1)
            r->ColumnRemoteTreeView->ClearNodes();
        r->mnuRestoreOption->setEnabled(false);
        r->mnuwizards->setEnabled(false);
        r->mnuBackupRestore->setEnabled(false);
        r->mnuTools->setEnabled(false);
    } catch (const std::exception& e) {
        traceNumbered(e);
    }
}

// Mirrors the signed-out switch, but leaves the Connect and Disconnect menus as they are and also
// makes the remote delete button visible.
void TransferClass::Trf_EnableRemoteComponent() {
    try {
        RuzudForm* r = Ruzud.operator->();
        r->mnuTimeStamp->setEnabled(true);
        r->lblrecalculate->setEnabled(true);
        r->mnuPref->setEnabled(true);
        r->mnuSendReport->setEnabled(true);
        r->ColumnRemoteTreeView->setEnabled(true);
        r->Pic_Rem_search->setEnabled(true);
        r->Pict_Refresh->setEnabled(true);
        AssignListPicture(r->Pict_Refresh, r->ImageList1QM, QStringLiteral("refresh_reg"));
        AssignListPicture(r->lblrecalculate, r->ImageList4QM, QStringLiteral("kx_recalculate"));
        AssignListPicture(r->Pic_Rem_search, r->ImageList4QM, QStringLiteral("Sea_Reg"));
        AssignListPicture(
            r->Pic_Snap, r->ImageList1QM,
            snapshotsShown() ? QStringLiteral("snap_sunken") : QStringLiteral("snap_reg"));
        AssignListPicture(r->Pic_Rem_Delete, r->ImageList4QM, QStringLiteral("Del_Reg"));
        r->Pic_Rem_Delete->setVisible(true);
        r->Pic_Snap->setEnabled(true);
        r->mnuKestrix->setEnabled(true);
        r->Trf_ImgRestore->setEnabled(true);
        r->mnuRestoreOption->setEnabled(true);
        r->mnuwizards->setEnabled(true);
        r->mnuBackupRestore->setEnabled(true);
        r->mnuTools->setEnabled(true);
    } catch (const std::exception& e) {
        traceNumbered(e);
    }
}

void TransferClass::Trf_ShowRemoteDirInfo() {
    Options->WriteTrace(QStringLiteral("Enter Trf_ShowRemoteDirInfo "));
    try {
        RuzudForm* r = Ruzud.operator->();
        // Because Trf_EnableComponent is called at the end, showing the info while signed out sets
        // this flag, and the signed-out look it reapplies at once hides the info again.
        bRemoteDirInfoShown = true;
        r->ColumnRemoteTreeView->SetFocus();
        r->popmnuViewremdirinfo->setEnabled(false);
        r->mnuViewremdirinfo->setEnabled(false);
        r->mnuhideremdirinfo->setEnabled(true);
        r->popmnuvhideremdirinfo->setEnabled(true);
        r->Trf_ImgRestore->setVisible(false);
        // The Exit trace is written before the window is re-enabled.
        Options->WriteTrace(QStringLiteral("Exit Trf_ShowRemoteDirInfo "));
        Trf_EnableComponent();
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in Trf_ShowRemoteDirInfo ") + ErrDescription(e));
    }
}

void TransferClass::Trf_HideRemoteDirInfo() {
    Options->WriteTrace(QStringLiteral("Enter Trf_HideRemoteDirInfo "));
    try {
        RuzudForm* r = Ruzud.operator->();
        bRemoteDirInfoShown = false;
        r->popmnuViewremdirinfo->setEnabled(true);
        r->mnuViewremdirinfo->setEnabled(true);
        r->mnuhideremdirinfo->setEnabled(false);
        r->popmnuvhideremdirinfo->setEnabled(false);
        r->Trf_ImgRestore->setVisible(true);
    } catch (const std::exception& e) {
        traceNumbered(e);
    }
    // Written after the try, so the Exit trace appears even when hiding failed.
    Options->WriteTrace(QStringLiteral("Exit Trf_HideRemoteDirInfo "));
}
