// The main window's commands on the remote tree as a whole: Restore (the checked items into the
// restore item set, then the destination window), Delete (the checked items listed in the
// delete window) and Refresh (the tree listed again from the account's root). Their toolbar
// buttons' handlers are in RuzudToolbar.cpp.
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/forms/KeyCodes.h"
#include "remoteops/Deleteremotefrm.h"
#include "restore/frmreswizscr3.h"

namespace {
using vb::step;
}  // namespace

void RuzudForm::CreateCommandControls() {
    // The image lists hold the images of the restore, remote and report windows already (the
    // skin they share).
    auto button = [this](forms::PictureBox*& slot, const char* name, forms::ImageList* list,
                         const char* key, const char* tip, int left, int top) {
        Make(slot, QString::fromLatin1(name));
        slot->setBackStyle(0);
        slot->setAutoSize(true);
        slot->setPicture(list->ListImages(QString::fromLatin1(key)).Picture);
        slot->setToolTipText(QString::fromLatin1(tip));
        slot->Move(left, top);
    };
    button(Trf_ImgRestore, "Trf_ImgRestore", ImageList4QM, "kx_main_res", "Restore", 225, 360);
    button(Pict_Refresh, "Pict_Refresh", ImageList1QM, "refresh_reg", "Refresh", 1260, 360);
    button(Pict_Delete, "Pict_Delete", ImageList1QM, "delete_reg", "Delete", 2295, 360);
    Pict_Delete->setVisible(false);
    button(Pic_Rem_Delete, "Pic_Rem_Delete", ImageList4QM, "Del_Reg", "Delete", 11400, 870);
}

void RuzudForm::Trf_ImgRestoreClick() {
    try {
        if (JobProgressCheck()) {
            Trf_ImgRestore->setEnabled(true);
            return;
        }
        Trf_ImgRestore->setEnabled(false);
        Transfer->Trf_ClearEnumRestoreItemSet();
        dRestoreSetSize = 0;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in restore button event of main UI. Reason: ") +
                            ErrDescription(e));
        return;
    }
    step([&] {
        TreeViewControl->TraverseColTree(ColumnRemoteTreeView, ColumnRemoteTreeView->NodeItem(1),
                                         true, true, false, false);
    });
    if (colRestoreItemSet.Count() >= 1) {
        step([&] { frmreswizscr3->Load(); });
        step([&] { Trf_ImgRestore->setEnabled(true); });
        step([&] {
            frmreswizscr3->Label3->setCaption(
                QStringLiteral("Select a folder/drive under 'My Computer' to restore the selected "
                               "files/folders to "
                               "it"));
        });
        step([&] { frmreswizscr3->wiz_res3_back->setEnabled(false); });
        step([&] { frmreswizscr3->Show(forms::vbModal, this); });
    } else {
        step([&] { MesgBox->MessageBox(GetMessageText(379), 2, 0, strProductTitle); });
        step([&] { Trf_ImgRestore->setEnabled(true); });
    }
}

void RuzudForm::DeleteButtonClick() {
    step([&] {
        if (JobProgressCheck()) return;
        bDeleteFromSearch = false;
        DeleteRemotecontents();
    });
}

void RuzudForm::DeleteRemotecontents() {
    try {
        if (JobProgressCheck()) return;
        if (!bDeleteFromSearch) {
            Transfer->Trf_ClearEnumRestoreItemSet();
            TreeViewControl->TraverseColTree(
                ColumnRemoteTreeView, ColumnRemoteTreeView->NodeItem(1), true, true, false, true);
        }
        if (colRestoreItemSet.Count() == 0) {
            MesgBox->MessageBox(GetMessageText(377), 2, 0, strProductTitle);
            return;
        }
        Deleteremotefrm->cmdDeleteSync->setVisible(false);
        Deleteremotefrm->lblSyncCaption->setVisible(false);
        Deleteremotefrm->lblSyncCaption->setCaption(
            QStringLiteral("Delete file(s)/folder(s) list."));
        QString list = Deleteremotefrm->LstSyncData->Text();
        for (const QString& entry : colRestoreItemSet)
            list += GetRemotePath(entry.mid(2), false) + QStringLiteral("\r\n");
        Deleteremotefrm->LstSyncData->setText(list);
        // A fresh request: cleared here, before the window shows, so that a cancel made while
        // it is up is never lost.
        bDeleteCancel = false;
        Deleteremotefrm->Show(forms::vbModal);
    } catch (const std::exception& e) {
        MesgBox->MessageBox(QStringLiteral("Failed to delete the remote items. \r\nReason: ") +
                                ErrDescription(e) + QStringLiteral("  ") +
                                QString::number(ErrNumber(e)),
                            0, 0, strProductTitle);
    }
}

void RuzudForm::RefreshRemoteTree() {
    if (JobProgressCheck()) return;
    step([&] { setMousePointer(forms::vbHourglass); });
    dNodeKeyCounter = 0;
    step([&] { ColumnRemoteTreeView->ClearNodes(); });
    step([&] {
        TreeViewControl->PopulateRemoteTreeView(this, ColumnRemoteTreeView, false, true, true,
                                                false, false);
    });
    // A root listed again after a failed one: the pane gets back the signed-in look that the
    // failure took away (Refresh was left usable for this retry).
    step([&] {
        if (bConnected && !bDisconnected && !mnuDisconnect->Enabled()) {
            mnuDisconnect->setEnabled(true);
            mnuConnect->setEnabled(false);
            Transfer->Trf_EnableRemoteComponent();
        }
    });
    step([&] { setMousePointer(forms::vbDefault); });
    step([] { DoEvents(); });
    step([] { DoEvents(); });
    step([&] {
        if (window()) window()->repaint();
    });
}
