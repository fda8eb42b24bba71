// The toolbar's picture buttons: a press shows the pressed picture (and gives the other buttons
// their normal ones), a move shows the hand pointer, a release over the button runs its
// command. ResetToolbarImages puts the buttons back to their normal pictures; EnableRefreshSnap
// switches Refresh and Snapshots together.
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/modGeneral.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"

using forms::PictureBox;

namespace {
using vb::step;

bool snapshotsShown() {
    return Transfer->Trf_ReadUserProfile(QStringLiteral("FILEVER")) == QLatin1String("1");
}

// True when a mouse position (twips from the control's corner) lies on the control: a release
// elsewhere runs no command.
bool onButton(const forms::Control* c, float X, float Y) {
    return X >= 0 && Y >= 0 && X < c->Width() && Y < c->Height();
}
}  // namespace

void RuzudForm::CreateToolbarEvents() {
    auto bind = [this](PictureBox* b, void (RuzudForm::*down)(int, int, float, float),
                       void (RuzudForm::*move)(int, int, float, float),
                       void (RuzudForm::*up)(int, int, float, float)) {
        if (down)
            b->onMouseDown = [this, down](int k, int s, float x, float y) {
                (this->*down)(k, s, x, y);
            };
        b->onMouseMove = [this, move](int k, int s, float x, float y) {
            (this->*move)(k, s, x, y);
        };
        b->onMouseUp = [this, up](int k, int s, float x, float y) { (this->*up)(k, s, x, y); };
    };
    bind(Pict_Refresh, &RuzudForm::Pict_Refresh_MouseDown, &RuzudForm::Pict_Refresh_MouseMove,
         &RuzudForm::Pict_Refresh_MouseUp);
    bind(Pict_Sess_Log, &RuzudForm::Pict_Sess_Log_MouseDown, &RuzudForm::Pict_Sess_Log_MouseMove,
         &RuzudForm::Pict_Sess_Log_MouseUp);
    bind(Pict_Delete, &RuzudForm::Pict_Delete_MouseDown, &RuzudForm::Pict_Delete_MouseMove,
         &RuzudForm::Pict_Delete_MouseUp);
    bind(Pic_Snap, &RuzudForm::Pic_Snap_MouseDown, &RuzudForm::Pic_Snap_MouseMove,
         &RuzudForm::Pic_Snap_MouseUp);
    bind(Pict_Help, &RuzudForm::Pict_Help_MouseDown, &RuzudForm::Pict_Help_MouseMove,
         &RuzudForm::Pict_Help_MouseUp);
    bind(Pic_Rem_search, &RuzudForm::Pic_Rem_search_MouseDown, &RuzudForm::Pic_Rem_search_MouseMove,
         &RuzudForm::Pic_Rem_search_MouseUp);
    bind(Pic_Rem_Delete, &RuzudForm::Pic_Rem_Delete_MouseDown, &RuzudForm::Pic_Rem_Delete_MouseMove,
         &RuzudForm::Pic_Rem_Delete_MouseUp);
    bind(Trf_ImgRestore, nullptr, &RuzudForm::Trf_ImgRestore_MouseMove,
         &RuzudForm::Trf_ImgRestore_MouseUp);
}

// The hand pointer: the custom pointer with the "hand" picture, each set only when it differs.
static void showHand(PictureBox* b, forms::ImageList* zav) {
    if (b->MousePointer() != forms::vbCustom) b->setMousePointer(forms::vbCustom);
    const forms::StdPicture& hand = zav->ListImages(QStringLiteral("hand")).Picture;
    if (b->MouseIcon().Handle() != hand.Handle()) b->setMouseIcon(hand);
}

// ---- Refresh ----

void RuzudForm::Pict_Refresh_MouseDown(int Button, int, float, float) {
    if (Button == forms::vbRightButton) return;
    bTreeHover = false;
    bToolbarNormal = false;
    step([&] { ResetToolbarImages(2); });
    step([&] { AssignListPicture(Pict_Refresh, ImageList1QM, QStringLiteral("refresh_ovr")); });
    bRefreshPressed = true;
}

void RuzudForm::Pict_Refresh_MouseMove(int, int, float, float) {
    step([&] { showHand(Pict_Refresh, ImageList4Zav); });
}

void RuzudForm::Pict_Refresh_MouseUp(int Button, int, float X, float Y) {
    // A right release refreshes nothing, even with a press of another button left over: a
    // refresh throws away every check mark.
    if (Button == forms::vbRightButton || !bRefreshPressed) return;
    if (onButton(Pict_Refresh, X, Y)) step([&] { RefreshRemoteTree(); });
    step([&] { AssignListPicture(Pict_Refresh, ImageList1QM, QStringLiteral("refresh_reg")); });
}

// ---- Session log ----

void RuzudForm::Pict_Sess_Log_MouseDown(int Button, int, float, float) {
    if (Button == forms::vbRightButton) return;
    bTreeHover = false;
    bToolbarNormal = false;
    step([&] { ResetToolbarImages(3); });
    step([&] { AssignListPicture(Pict_Sess_Log, ImageList1QM, QStringLiteral("sesslog_ovr")); });
    bSessLogPressed = true;
}

void RuzudForm::Pict_Sess_Log_MouseMove(int, int, float, float) {
    step([&] { showHand(Pict_Sess_Log, ImageList4Zav); });
}

void RuzudForm::Pict_Sess_Log_MouseUp(int Button, int, float X, float Y) {
    if (Button == forms::vbRightButton || !bSessLogPressed) return;
    if (onButton(Pict_Sess_Log, X, Y)) step([&] { mnuSession_Click(); });
    step([&] { AssignListPicture(Pict_Sess_Log, ImageList1QM, QStringLiteral("sesslog_reg")); });
}

// ---- Delete (hidden toolbar button) ----

void RuzudForm::Pict_Delete_MouseDown(int Button, int, float, float) {
    if (Button == forms::vbRightButton) return;
    bTreeHover = false;
    bToolbarNormal = false;
    step([&] { ResetToolbarImages(4); });
    step([&] { AssignListPicture(Pict_Delete, ImageList1QM, QStringLiteral("delete_ovr")); });
    bDeletePressed = true;
}

void RuzudForm::Pict_Delete_MouseMove(int, int, float, float) {
    step([&] { showHand(Pict_Delete, ImageList4Zav); });
}

void RuzudForm::Pict_Delete_MouseUp(int Button, int, float X, float Y) {
    if (Button == forms::vbRightButton || !bDeletePressed) return;
    if (onButton(Pict_Delete, X, Y)) step([&] { DeleteButtonClick(); });
    step([&] { AssignListPicture(Pict_Delete, ImageList1QM, QStringLiteral("delete_reg")); });
}

// ---- Snapshots ----

void RuzudForm::Pic_Snap_MouseDown(int Button, int, float, float) {
    if (Button == forms::vbRightButton) return;
    bTreeHover = false;
    bToolbarNormal = false;
    step([&] { ResetToolbarImages(0); });
    step([&] { AssignListPicture(Pic_Snap, ImageList1QM, QStringLiteral("snap_sunken")); });
    bSnapPressed = true;
}

void RuzudForm::Pic_Snap_MouseMove(int, int, float, float) {
    step([&] {
        Pic_Snap->setToolTipText(snapshotsShown() ? QStringLiteral("Hide Snapshots")
                                                  : QStringLiteral("Show Snapshots"));
    });
    step([&] { showHand(Pic_Snap, ImageList4Zav); });
}

void RuzudForm::Pic_Snap_MouseUp(int Button, int, float X, float Y) {
    if (Button == forms::vbRightButton || JobProgressCheck() || !bSnapPressed) return;
    if (!onButton(Pic_Snap, X, Y)) {
        // Released elsewhere: the button shows the state it has.
        step([&] {
            AssignListPicture(
                Pic_Snap, ImageList1QM,
                snapshotsShown() ? QStringLiteral("snap_sunken") : QStringLiteral("snap_reg"));
        });
        return;
    }
    step([&] { AssignListPicture(Pic_Snap, ImageList1QM, QStringLiteral("snap_sunken")); });
    step([&] { ToggleFileSnapshots(); });
}

// ---- Help ----

void RuzudForm::Pict_Help_MouseDown(int Button, int, float, float) {
    if (Button == forms::vbRightButton) return;
    bTreeHover = false;
    bToolbarNormal = false;
    // Code 2: the Refresh button keeps its picture.
    step([&] { ResetToolbarImages(2); });
    step([&] { AssignListPicture(Pict_Help, ImageList1QM, QStringLiteral("help_ovr")); });
    bHelpPressed = true;
}

void RuzudForm::Pict_Help_MouseMove(int, int, float, float) {
    step([&] { showHand(Pict_Help, ImageList4Zav); });
}

void RuzudForm::Pict_Help_MouseUp(int Button, int, float X, float Y) {
    if (Button == forms::vbRightButton || !bHelpPressed) return;
    if (onButton(Pict_Help, X, Y)) {
        // The menu's top-left corner at the button's bottom-left corner.
        step([&] {
            const QPoint at(forms::TwipsToPxX(Pict_Help->Left()),
                            forms::TwipsToPxY(Pict_Help->Top() + Pict_Help->Height()));
            mnuHelp->Popup(window()->mapToGlobal(at));
        });
    }
    step([&] { AssignListPicture(Pict_Help, ImageList1QM, QStringLiteral("help_reg")); });
}

// ---- the remote pane's Search and Delete ----

void RuzudForm::Pic_Rem_search_MouseDown(int, int, float, float) {
    // Any mouse button, the right one too.
    bSearchPressed = true;
    bTreeHover = false;
}

void RuzudForm::Pic_Rem_search_MouseMove(int, int, float, float) {
    if (bTreeHover) step([&] { showHand(Pic_Rem_search, ImageList4Zav); });
}

void RuzudForm::Pic_Rem_search_MouseUp(int Button, int, float X, float Y) {
    if (Button == forms::vbRightButton || !bSearchPressed || !onButton(Pic_Rem_search, X, Y))
        return;
    step([&] { LaunchSearch(); });
}

void RuzudForm::Pic_Rem_Delete_MouseDown(int Button, int, float, float) {
    if (Button == forms::vbRightButton) return;
    bTreeHover = false;
    bToolbarNormal = false;
    // Code 4: the toolbar's own Delete keeps its picture.
    step([&] { ResetToolbarImages(4); });
    bDeletePressed = true;
}

void RuzudForm::Pic_Rem_Delete_MouseMove(int, int, float, float) {
    if (bTreeHover) step([&] { showHand(Pic_Rem_Delete, ImageList4Zav); });
}

void RuzudForm::Pic_Rem_Delete_MouseUp(int Button, int, float X, float Y) {
    if (Button == forms::vbRightButton || !bDeletePressed || !onButton(Pic_Rem_Delete, X, Y))
        return;
    step([&] { DeleteButtonClick(); });
}

// ---- Restore ----

void RuzudForm::Trf_ImgRestore_MouseMove(int, int, float, float) {
    if (JobProgressCheck()) return;
    step([&] {
        AssignListPicture(Trf_ImgRestore, ImageList4QM, QStringLiteral("kx_main_res_ovr"));
    });
    bToolbarNormal = false;
}

void RuzudForm::Trf_ImgRestore_MouseUp(int Button, int, float X, float Y) {
    if (Button == forms::vbRightButton || !onButton(Trf_ImgRestore, X, Y)) return;
    step([&] { Trf_ImgRestoreClick(); });
    bToolbarNormal = false;
    step([&] { ResetToolbarImages(0); });
}

void RuzudForm::ResetToolbarImages(short skipCode) {
    if (bToolbarNormal) return;
    if (!mnuDisconnect || !mnuDisconnect->Enabled()) return;
    step([] { platform::Sleep(2); });
    if (skipCode != 2)
        step([&] { AssignListPicture(Pict_Refresh, ImageList1QM, QStringLiteral("refresh_reg")); });
    if (skipCode != 3)
        step(
            [&] { AssignListPicture(Pict_Sess_Log, ImageList1QM, QStringLiteral("sesslog_reg")); });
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
        step([&] {
            AssignListPicture(lblrecalculate, ImageList4QM, QStringLiteral("kx_recalculate"));
        });
    if (skipCode != 20 && !JobProgressCheck())
        step([&] {
            AssignListPicture(Trf_ImgRestore, ImageList4QM, QStringLiteral("kx_main_res"));
        });
    bToolbarNormal = true;
}

void RuzudForm::EnableRefreshSnap(bool bEnable) {
    step([&] { Pict_Refresh->setEnabled(bEnable); });
    step([&] { Pic_Snap->setEnabled(bEnable); });
}
