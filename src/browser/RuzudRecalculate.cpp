// The quota line's Recalculate button: a note in a balloon for five seconds, then the service
// counts the account's used space again, the root is listed again and the quota line redrawn.
#include "browser/PreStatus.h"
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/modGeneral.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/forms/KeyCodes.h"
#include "signin/WindowStoreWaits.h"
#include "signin/clsController.h"

// The entries of the recalculation's root listing (nothing reads them).
StringCollection colRootDirContents;

namespace {
using vb::step;

// The balloon's size and the note's place on it (twips).
constexpr int kBalloonWidth = 4200;
constexpr int kBalloonHeight = 900;
constexpr int kNoteLeft = 150;
constexpr int kNoteTop = 210;

// The note's length when the display runs above 96 dots per inch.
constexpr int kShortNote = 75;
}  // namespace

void RuzudForm::CreateQuotaControls() {
    Make(PicRecalcMess, QStringLiteral("PicRecalcMess"));
    PicRecalcMess->setAutoSize(false);
    PicRecalcMess->setBackStyle(0);
    // The balloon starts hidden at a fixed place; the release handler moves it under the button
    // and shows it only while a recalculation waits.
    PicRecalcMess->Move(75, 2170, kBalloonWidth, kBalloonHeight);
    PicRecalcMess->setPicture(ImageList4QM->ListImages(QStringLiteral("kx_tooltip")).Picture);
    PicRecalcMess->setVisible(false);
    // The note is made inside the balloon's container, so its Move coordinates are taken from the
    // balloon's corner, not the window's.
    Make(lblRecalcMess, QStringLiteral("lblRecalcMess"), PicRecalcMess->container());
    // With the constants this gives a width of 4200 - 2 * 150 = 3900 twips and a height of 900 -
    // 210 - 90 = 600 twips, leaving equal side margins.
    lblRecalcMess->Move(kNoteLeft, kNoteTop, kBalloonWidth - 2 * kNoteLeft,
                        kBalloonHeight - kNoteTop - 90);
    lblRecalcMess->setBackStyle(0);
    lblRecalcMess->setFontName(QStringLiteral("Tahoma"));
    lblRecalcMess->setFontSize(8.25);
    lblRecalcMess->setWordWrap(true);
    lblRecalcMess->setUseMnemonic(false);
    lblRecalcMess->setCaption(GetToolTipText(QStringLiteral("Ruzud.lblrecalculate")));

    // The three handlers work as one press-move-release sequence: the press sets bRecalcPressed,
    // and the release checks it before running anything.
    lblrecalculate->onMouseDown = [this](int b, int s, float x, float y) {
        lblrecalculate_MouseDown(b, s, x, y);
    };
    lblrecalculate->onMouseMove = [this](int b, int s, float x, float y) {
        lblrecalculate_MouseMove(b, s, x, y);
    };
    lblrecalculate->onMouseUp = [this](int b, int s, float x, float y) {
        lblrecalculate_MouseUp(b, s, x, y);
    };
}

void RuzudForm::lblrecalculate_MouseDown(int, int, float, float) {
    bRecalcPressed = true;
    // Clearing bTreeHover stops the move handler from setting the hand pointer while the button is
    // held.
    bTreeHover = false;
}

void RuzudForm::lblrecalculate_MouseMove(int, int, float, float) {
    if (!bTreeHover) return;
    step([&] {
        // Each pointer property is set only when it differs, so repeated move events do not reset
        // the pointer or icon every time.
        if (lblrecalculate->MousePointer() != forms::vbCustom)
            lblrecalculate->setMousePointer(forms::vbCustom);
        const forms::StdPicture& hand = ImageList4Zav->ListImages(QStringLiteral("hand")).Picture;
        if (lblrecalculate->MouseIcon().Handle() != hand.Handle())
            lblrecalculate->setMouseIcon(hand);
    });
}

void RuzudForm::lblrecalculate_MouseUp(int Button, int, float X, float Y) {
    // A release does nothing while a job runs, for the right button, without an earlier press, or
    // while a recalculation is already under way.
    if (JobProgressCheck() || Button == forms::vbRightButton || !bRecalcPressed || bRecalculating)
        return;
    // A release away from the button runs nothing.
    if (!MouseOverControl(lblrecalculate, X, Y)) return;
    // The flag is set before the DoEvents loop below, so a second release that arrives during the
    // five-second wait is turned away by the guard above.
    bRecalculating = true;
    step([&] { setMousePointer(forms::vbHourglass); });
    const QString note = GetToolTipText(QStringLiteral("Ruzud.lblrecalculate"));
    step([&] { lblRecalcMess->setCaption(note); });
    step([&] {
        // The balloon hangs below the button and overlaps its bottom edge by 60 twips.
        PicRecalcMess->Move(lblrecalculate->Left(),
                            lblrecalculate->Top() + lblrecalculate->Height() - 60);
    });
    // Above 96 dpi the note is narrowed by 300 twips and cut to its first 75 characters plus "
    // ..."; a 100-character note shows 75 of them. The full text moves into the tooltip of both
    // the label and the balloon.
    if (ScreenDpi() > 96) {
        step([&] { lblRecalcMess->setWidth(PicRecalcMess->Width() - 300); });
        step([&] { lblRecalcMess->setToolTipText(note); });
        step([&] { PicRecalcMess->setToolTipText(note); });
        step([&] { lblRecalcMess->setCaption(note.left(kShortNote) + QStringLiteral(" ...")); });
    }
    step([&] {
        PicRecalcMess->ZOrder(0);
        PicRecalcMess->setVisible(true);
    });
    // Five rounds of events plus a one-second pause keep the balloon up for about five seconds
    // while the window still answers events.
    for (int i = 0; i < 5; ++i) {
        step([] { DoEvents(); });
        step([] { PauseKeepingPleaseWaitAlive(1000); });
    }
    // Events are processed after the balloon is hidden, so the window repaints without it before
    // the count begins.
    step([] { DoEvents(); });
    step([&] { PicRecalcMess->setVisible(false); });
    step([] { DoEvents(); });
    step([] { DoEvents(); });
    step([&] { lblrecalculateClick(); });
    // The flag is cleared only after lblrecalculateClick returns, so a release cannot start a
    // second run during the work.
    bRecalculating = false;
    step([&] { setMousePointer(forms::vbDefault); });
}

void RuzudForm::lblrecalculateClick() {
    // This checks for a running job itself, because the release handler is not the only possible
    // caller.
    if (JobProgressCheck()) return;
    step([&] { lblrecalculate->setMouseIcon(forms::StdPicture()); });
    step([&] { lblrecalculate->setMousePointer(forms::vbDefault); });
    step([&] { setMousePointer(forms::vbHourglass); });
    // A store that stays locked ends the recalculation at that step, with one message.
    WindowStoreWaits storeWaits;
    step([] {
        QString action = QStringLiteral("KXDiskSpaceUpdate");
        clsController->Cont_CheckKXAcountStatus(action);
    });
    // The root listing and the disk information are refreshed only when the store was not left
    // locked by the account status step.
    if (!WindowStoreWaits::StoreBusy()) {
        step([] {
            QString root = strRemoteRoot;
            clsController->Cont_GetRemoteDirContents(root, colRootDirContents, colRemoteDirAux);
        });
        step([] { Transfer->Trf_UpdateKestrixDiskInfo(); });
    }
    // The pointer is reset on both paths, before the busy message appears.
    step([&] { setMousePointer(forms::vbDefault); });
    step([&] { storeWaits.TellBusy(); });
}
