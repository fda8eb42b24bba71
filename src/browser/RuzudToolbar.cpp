// The toolbar's resting looks: the routine that gives every button its normal picture, and the
// switch of the Refresh and Snapshots buttons. The buttons' press, move and release handlers
// bind to these.
#include "browser/Ruzud.h"
#include "platform/VbError.h"
#include "core/Globals.h"
#include "core/WindowKit.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/Runtime.h"

using forms::PictureBox;

namespace {
using vb::step;

}  // namespace

void RuzudForm::ResetToolbarImages(short skipCode) {
    if (bToolbarNormal) return;
    if (!mnuDisconnect || !mnuDisconnect->Enabled()) return;
    step([] { platform::Sleep(2); });
    if (skipCode != 2)
        step([&] { AssignListPicture(Pict_Refresh, ImageList1QM, QStringLiteral("refresh_reg")); });
    if (skipCode != 3)
        step([&] { AssignListPicture(Pict_Sess_Log, ImageList1QM, QStringLiteral("sesslog_reg")); });
    if (skipCode != 4)
        step([&] { AssignListPicture(Pict_Delete, ImageList1QM, QStringLiteral("delete_reg")); });
    step([&] {
        const bool shown =
            Transfer->Trf_ReadUserProfile(QStringLiteral("FILEVER")) == QLatin1String("1");
        if (AssignListPicture(Pic_Snap, ImageList1QM,
                          shown ? QStringLiteral("snap_sunken") : QStringLiteral("snap_reg")))
            Pic_Snap->setToolTipText(shown ? QStringLiteral("Hide Snapshots")
                                           : QStringLiteral("Show Snapshots"));
    });
    if (skipCode != 14)
        step([&] { AssignListPicture(Pic_Rem_search, ImageList4QM, QStringLiteral("Sea_Reg")); });
    if (skipCode != 15)
        step([&] { AssignListPicture(Pic_Rem_Delete, ImageList4QM, QStringLiteral("Del_Reg")); });
    if (skipCode != 17)
        step(
            [&] { AssignListPicture(lblrecalculate, ImageList4QM, QStringLiteral("kx_recalculate")); });
    if (skipCode != 20 && !JobProgressCheck())
        step([&] { AssignListPicture(Trf_ImgRestore, ImageList4QM, QStringLiteral("kx_main_res")); });
    bToolbarNormal = true;
}

void RuzudForm::EnableRefreshSnap(bool bEnable) {
    step([&] { Pict_Refresh->setEnabled(bEnable); });
    step([&] { Pic_Snap->setEnabled(bEnable); });
}
