// The toolbar's picture buttons: a press shows the pressed picture (and gives the other buttons
// their normal ones), a move shows the hand pointer, a release over the button runs its
// command. ResetToolbarImages puts the buttons back to their normal pictures; EnableRefreshSnap
// switches Refresh and Snapshots together.
#include <functional>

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

// The press of the pattern: unless the right button, the other buttons rest (all but the one
// of the skip code), the button shows its pressed picture (when it has one) and its flag is set.
static void pressButton(RuzudForm* f, int Button, short skipCode, PictureBox* box,
                        const char* pressedKey, bool& pressedFlag) {
    if (Button == forms::vbRightButton) return;
    f->bTreeHover = false;
    f->bToolbarNormal = false;
    step([&] { f->ResetToolbarImages(skipCode); });
    if (pressedKey)
        step([&] { AssignListPicture(box, f->ImageList1QM, QString::fromLatin1(pressedKey)); });
    pressedFlag = true;
}

// The release of the pattern: unless the right button, and only after a press, the command runs
// when the mouse is still over the button; then the button shows its normal picture (when it
// has one).
static void releaseButton(RuzudForm* f, int Button, float X, float Y, PictureBox* box,
                          bool pressedFlag, const std::function<void()>& command,
                          const char* normalKey) {
    if (Button == forms::vbRightButton || !pressedFlag) return;
    if (MouseOverControl(box, X, Y)) step(command);
    if (normalKey)
        step([&] { AssignListPicture(box, f->ImageList1QM, QString::fromLatin1(normalKey)); });
}

// ---- Refresh ----

void RuzudForm::Pict_Refresh_MouseDown(int Button, int, float, float) {
    pressButton(this, Button, 2, Pict_Refresh, "refresh_ovr", bRefreshPressed);
}

void RuzudForm::Pict_Refresh_MouseMove(int, int, float, float) {
    step([&] { showHand(Pict_Refresh, ImageList4Zav); });
}

void RuzudForm::Pict_Refresh_MouseUp(int Button, int, float X, float Y) {
    // A right release refreshes nothing, even with a press of another button left over: a
    // refresh throws away every check mark.
    releaseButton(
        this, Button, X, Y, Pict_Refresh, bRefreshPressed, [&] { RefreshRemoteTree(); },
        "refresh_reg");
}

// ---- Session log ----

void RuzudForm::Pict_Sess_Log_MouseDown(int Button, int, float, float) {
    pressButton(this, Button, 3, Pict_Sess_Log, "sesslog_ovr", bSessLogPressed);
}

void RuzudForm::Pict_Sess_Log_MouseMove(int, int, float, float) {
    step([&] { showHand(Pict_Sess_Log, ImageList4Zav); });
}

void RuzudForm::Pict_Sess_Log_MouseUp(int Button, int, float X, float Y) {
    releaseButton(
        this, Button, X, Y, Pict_Sess_Log, bSessLogPressed, [&] { mnuSession_Click(); },
        "sesslog_reg");
}

// ---- Delete (hidden toolbar button) ----

void RuzudForm::Pict_Delete_MouseDown(int Button, int, float, float) {
    pressButton(this, Button, 4, Pict_Delete, "delete_ovr", bDeletePressed);
}

void RuzudForm::Pict_Delete_MouseMove(int, int, float, float) {
    step([&] { showHand(Pict_Delete, ImageList4Zav); });
}

void RuzudForm::Pict_Delete_MouseUp(int Button, int, float X, float Y) {
    releaseButton(
        this, Button, X, Y, Pict_Delete, bDeletePressed, [&] { DeleteButtonClick(); },
        "delete_reg");
}

// ---- Snapshots ----

void RuzudForm::Pic_Snap_MouseDown(int Button, int, float, float) {
    // Code 0: every button rests, this one too, before it shows sunken.
    pressButton(this, Button, 0, Pic_Snap, "snap_sunken", bSnapPressed);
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
    if (!MouseOverControl(Pic_Snap, X, Y)) {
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
    // Code 2: the Refresh button keeps its picture.
    pressButton(this, Button, 2, Pict_Help, "help_ovr", bHelpPressed);
}

void RuzudForm::Pict_Help_MouseMove(int, int, float, float) {
    step([&] { showHand(Pict_Help, ImageList4Zav); });
}

void RuzudForm::Pict_Help_MouseUp(int Button, int, float X, float Y) {
    if (Button == forms::vbRightButton || !bHelpPressed) return;
    // The button keeps its pressed picture while its menu is open.
    auto normal = [this] {
        if (Pict_Help)
            step([&] { AssignListPicture(Pict_Help, ImageList1QM, QStringLiteral("help_reg")); });
    };
    bool popped = false;
    if (MouseOverControl(Pict_Help, X, Y))
        step([&] {
            // The menu opens with its top-left corner at the button's bottom-left corner.
            const QPoint at(forms::TwipsToPxX(Pict_Help->Left()),
                            forms::TwipsToPxY(Pict_Help->Top() + Pict_Help->Height()));
            mnuHelp->Popup(window()->mapToGlobal(at), normal);
            popped = true;
        });
    if (!popped) normal();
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
    if (Button == forms::vbRightButton || !bSearchPressed ||
        !MouseOverControl(Pic_Rem_search, X, Y))
        return;
    step([&] { LaunchSearch(); });
}

void RuzudForm::Pic_Rem_Delete_MouseDown(int Button, int, float, float) {
    // Code 4: the toolbar's own Delete keeps its picture; this button has no pressed one.
    pressButton(this, Button, 4, Pic_Rem_Delete, nullptr, bDeletePressed);
}

void RuzudForm::Pic_Rem_Delete_MouseMove(int, int, float, float) {
    if (bTreeHover) step([&] { showHand(Pic_Rem_Delete, ImageList4Zav); });
}

void RuzudForm::Pic_Rem_Delete_MouseUp(int Button, int, float X, float Y) {
    releaseButton(
        this, Button, X, Y, Pic_Rem_Delete, bDeletePressed, [&] { DeleteButtonClick(); }, nullptr);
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
    if (Button == forms::vbRightButton || !MouseOverControl(Trf_ImgRestore, X, Y)) return;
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
