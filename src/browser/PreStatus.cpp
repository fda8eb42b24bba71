/*
 * Builds and runs the please-wait window. CreateControls lays out and wires the controls.
 * Form_Load skins the window, clears the cancel flag and the frame mark, and starts the strip.
 * During a synchronous engine call, UpdateProcess shows the current item and returns
 * bCancelRequested, and KeepAnimating advances the strip by repainting this window alone.
 * PauseKeepingPleaseWaitAlive sleeps in slices and forces a frame after each slice.
 */
#include "browser/PreStatus.h"

#include <algorithm>

#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"

forms::FormRef<PreStatusForm> PreStatus;

namespace {
using vb::step;

const QString kForm = QStringLiteral(" of Form PreStatus");

constexpr unsigned kStatusBack = 0xECF1F2;
constexpr unsigned kButtonBack = 0xF4F4F4;

}  // namespace

PreStatusForm::PreStatusForm() : Form(QStringLiteral("PreStatus")) {
    BorderStyle = 0;
    ShowInTaskbar = false;
    // KeyPreview sends key presses to Form_KeyUp first, whichever control has focus; that is how
    // Alt+C reaches comcancel_Click.
    KeyPreview = true;
    // The keyboard stays with the window the user works in (the tree keeps its focus while a
    // folder is listed).
    ActivateOnShow = false;
    // Over the window that is active when it comes up (the main window), else the screen.
    StartUpPosition = forms::vbStartUpOwner;
}

void PreStatusForm::CreateControls() {
    Move(Left(), Top(), 5865, 2880);

    Make(lblTitle, QStringLiteral("lblTitle"));
    lblTitle->setTitlesWindow(true);  // the window system shows the title the window shows
    lblTitle->Move(285, 75, 4470, 345);
    lblTitle->setFontName(QStringLiteral("Arial"));
    lblTitle->setFontSize(9.75);
    lblTitle->setFontBold(true);
    lblTitle->setUseMnemonic(false);
    lblTitle->setCaption(QStringLiteral("Orvane for Zav"));

    Make(status, QStringLiteral("status"));
    status->Move(1170, 1110, 3135, 495);
    status->setFontName(QStringLiteral("Arial"));
    status->setFontSize(9.75);
    status->setBackColor(kStatusBack);
    status->setBackStyle(1);
    status->setWordWrap(true);
    // Item names are shown as they are: an "&" in a name is not an access key.
    status->setUseMnemonic(false);

    Make(Animation1, QStringLiteral("Animation1"));
    Animation1->Move(1237, 1770, 2580, 165);

    Make(comcancel, QStringLiteral("comcancel"));
    comcancel->Move(4020, 2295, 1095, 345);
    comcancel->setBackColor(kButtonBack);
    comcancel->setToolTipText(QStringLiteral("Close"));
    comcancel->onMouseUp = [this](int b, int s, float x, float y) {
        comcancel_MouseUp(b, s, x, y);
    };
    // The caption is made inside the button's container, so its Move coordinates are relative to
    // the button; lbl_comcancel_MouseUp depends on this when it adds Left and Top.
    Make(lbl_comcancel, QStringLiteral("lbl_comcancel"), comcancel->container());
    lbl_comcancel->Move(60, 45, 990, 255);
    lbl_comcancel->setFontName(QStringLiteral("Arial"));
    lbl_comcancel->setFontSize(9);
    lbl_comcancel->setFontBold(true);
    lbl_comcancel->setAlignment(2);
    lbl_comcancel->setCaption(QStringLiteral("&Close"));
    lbl_comcancel->setToolTipText(QStringLiteral("Close"));
    lbl_comcancel->onMouseUp = [this](int b, int s, float x, float y) {
        lbl_comcancel_MouseUp(b, s, x, y);
    };
    lbl_comcancel->onMouseMove = [this](int b, int s, float x, float y) {
        lbl_comcancel_MouseMove(b, s, x, y);
    };

    // The caption strip lies over the title (it is transparent), so that the title drags too.
    Make(lblCapbar, QStringLiteral("lblCapbar"));
    lblCapbar->Move(-15, 15, 5820, 480);
    lblCapbar->setBackStyle(0);
    lblCapbar->onMouseMove = [this](int b, int s, float x, float y) {
        lblCapbar_MouseMove(b, s, x, y);
    };

    Make(lblClose, QStringLiteral("lblClose"));
    lblClose->Move(6255, 165, 180, 240);
    lblClose->setCaption(QStringLiteral("X"));
    lblClose->onClick = [this] { lblClose_Click(); };
}

void PreStatusForm::Form_Load() {
    step([&] { lblTitle->setCaption(strProductTitle); });
    step([&] {
        PaintPicture(Ruzud->ImageList4QM->ListImages(QStringLiteral("prestatusgif")).Picture, 0, 0);
    });
    step([&] { lblTitle->setForeColor(kCaptionWhite); });
    step(
        [&] { setIcon(Ruzud->ImageList4QM->ListImages(QStringLiteral("quillmere_ico")).Picture); });
    step([&] { SetButtonState(comcancel, ButtonNormal, lbl_comcancel); });
    // Cleared on every load, so a stop asked for during one showing does not carry into the next.
    bCancelRequested = false;
    // -1 means no frame has been stepped yet, so the first KeepAnimating after a load steps at
    // once.
    lastStepAt_ = -1;
    // A minimized main window keeps this one minimized too, both in the form's state and in its Qt
    // window.
    step([&] {
        if (Ruzud.IsLoaded() && Ruzud.instance()->WindowState() == forms::vbMinimized) {
            setWindowState(forms::vbMinimized);
            if (window()) window()->showMinimized();
        }
    });
    step([&] { Animation1->Open(AppPath() + QStringLiteral("/images/prestatus.avi")); });
    step([&] { Animation1->Play(); });
    step([&] { ResizecontrolDPI(); });
    step([&] { clsRounder().RoundedBorder(this); });
}

void PreStatusForm::ResizecontrolDPI() {
    if (ScreenDpi() <= 96) return;
    DpiRules rules;
    rules.scaleWindow = false;
    rules.exemptWidth = {QStringLiteral("cmbFrequency")};
    ::ResizecontrolDPI(this, rules);
    step([&] { setWidth(4690); });
    step([&] { setHeight(2300); });
    step([&] { lblTitle->setWidth(3675); });
}

// An error while setting the caption or animating is traced and returned as no stop request, so
// the engine call goes on.
bool PreStatusForm::UpdateProcess(const QString& sItem) {
    try {
        status->setCaption(sItem);
        KeepAnimating();
        return bCancelRequested;
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure UpdateProcess") + kForm);
        return false;
    }
}

void PreStatusForm::comcancel_Click() {
    try {
        bCancelRequested = true;
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure comcancel_Click") + kForm);
    }
}

void PreStatusForm::KeepAnimating(bool force) {
    if (!window() || !window()->isVisible()) return;
    const qint64 now = platform::TickCount();
    // Example: with lastStepAt_ at 1000, a call at 1050 returns (50 < 80), and a call at 1080
    // steps and moves the mark to 1080. Force skips this test, but a hidden window still returns
    // earlier.
    if (!force && lastStepAt_ >= 0 && now - lastStepAt_ < kAnimationStepMs) return;
    lastStepAt_ = now;
    step([&] { Animation1->Step(); });
    // Only this window is painted; pending events stay where they are.
    step([&] { window()->repaint(); });
}

void PreStatusForm::comcancel_MouseUp(int, int, float X, float Y) {
    // Any mouse button, as long as it is released over the button.
    if (MouseOverControl(comcancel, X, Y)) comcancel_Click();
}

void PreStatusForm::lbl_comcancel_MouseUp(int Button, int Shift, float X, float Y) {
    // The caption lies inside the button: its place there turns the position into the button's.
    comcancel_MouseUp(Button, Shift, X + lbl_comcancel->Left(), Y + lbl_comcancel->Top());
}

void PreStatusForm::lbl_comcancel_MouseMove(int, int, float, float) {
    step([&] { SetButtonState(comcancel, ButtonHover, lbl_comcancel); });
}

void PreStatusForm::Form_MouseMove(int, int, float, float) {
    // The caption sets the hover picture and the form sets the normal one, so moving off the
    // button onto the background ends the hover.
    step([&] { SetButtonState(comcancel, ButtonNormal, lbl_comcancel); });
}

void PreStatusForm::Form_KeyUp(int& KeyCode, int Shift) {
    // Codes 67 and 99 are "C" and "c"; Shift must equal the Alt mask exactly, so Ctrl+Alt+C or
    // Shift+Alt+C do nothing.
    if (Shift == forms::vbAltMask && (KeyCode == 67 || KeyCode == 99))
        step([&] { comcancel_Click(); });
}

void PreStatusForm::lblCapbar_MouseMove(int Button, int, float, float) {
    step([&] { CaptionDrag(this, Button); });
}

void PreStatusForm::lblClose_Click() {
    step([&] { Unload(); });
}

// Example: ms = 200 sleeps 80, 80 and 40, with a forced frame after each slice; 0 or less returns
// at once. IsLoaded is checked every slice, so a window unloaded during the pause is no longer
// stepped.
void PauseKeepingPleaseWaitAlive(int ms) {
    while (ms > 0) {
        const int slice = std::min(ms, PreStatusForm::kAnimationStepMs);
        platform::Sleep(slice);
        ms -= slice;
        if (PreStatus.IsLoaded()) PreStatus.instance()->KeepAnimating(true);
    }
}
