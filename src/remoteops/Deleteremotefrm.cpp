/*
 * A borderless confirmation window for deleting remote items. CreateControls builds every control
 * at a fixed design size and wires the picture-box buttons through makeButton; Form_Load then
 * starts the animation, applies the DPI adjustments and sets the images. Form_Resize repaints the
 * skin and lays the controls out again, using one set of offsets at 96 DPI and another above it.
 * OK and Close both call Transfer->Trf_DoMultipledelete(false); Close, Alt+C and the window
 * system's close request set bDeleteCancel first. While a delete runs, UpdateProgress shows the
 * current item and hands bDeleteCancel back to its caller.
 */
#include "remoteops/Deleteremotefrm.h"

#include <cmath>

#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"

// The shared instance of the window, declared extern in the header so that other code can reach
// it.
forms::FormRef<DeleteremotefrmForm> Deleteremotefrm;

namespace {
using vb::step;

const QString kOwner = QStringLiteral(" of Form Deleteremotefrm");
// Builds the location text given to TraceError; for example, where("OK_Click") gives "in procedure
// OK_Click of Form Deleteremotefrm".
QString where(const char* proc) {
    return QStringLiteral("in procedure ") + QLatin1String(proc) + kOwner;
}

// One background colour shared by the window, the picture buttons and Form_Load, so that all of
// them match.
constexpr unsigned kWindowBack = 0xF6F6F6;
// The button indices. They are also the positions in paintButtons' array and the values of its
// hovered argument.
enum { kOK = 0, kSync = 1, kClose = 2 };
}  // namespace

// With no border, the title bar is drawn by lblCapbar and lblTitle and the close box by PicClose.
// KeyPreview lets Form_KeyUp see the Alt keys before the focused control does.
DeleteremotefrmForm::DeleteremotefrmForm() : Form(QStringLiteral("Deleteremotefrm")) {
    BorderStyle = 0;
    KeyPreview = true;
    ShowInTaskbar = false;
    StartUpPosition = forms::vbStartUpScreen;
}

// The caption label goes inside the face's container. Moving the mouse over the caption highlights
// this button alone. The Sync button gets the hover but no release handler.
void DeleteremotefrmForm::makeButton(forms::PictureBox*& face, forms::Label*& caption,
                                     const QString& name, const QString& text, int index) {
    Make(face, name);
    Make(caption, QStringLiteral("lbl_") + name, face->container());
    SetUpPictureButton(face, caption, text, 1095, kWindowBack);
    caption->onMouseMove = [this, index](int, int, float, float) { paintButtons(index); };
    if (index == kSync) return;  // no command
    auto release = [this, index](int Button, int, float, float) {
        // Only a release of a button other than the right one runs the command. Face and caption
        // share one handler, so either of them can be clicked.
        if (Button == forms::vbRightButton) return;
        if (index == kOK)
            OK_Click();
        else
            cancel_Click();
    };
    caption->onMouseUp = release;
    face->onMouseUp = release;
}

void DeleteremotefrmForm::CreateControls() {
    // This is the design size. At 96 DPI, Form_Resize later enforces the same 6870 x 4335 as the
    // minimum.
    Move(Left(), Top(), 6870, 4335);
    setBackColor(kWindowBack);
    const int W = Width(), H = Height();

    // These are hidden, auto-sized holders of skin images. PaintSkin draws from piccentre and
    // PicturePaintBottomRt.
    for (auto [slot, name] :
         {std::pair{&picleft, "picleft"}, std::pair{&picright, "picright"},
          std::pair{&piccentre, "piccentre"}, std::pair{&PicturePaintBottom, "PicturePaintBottom"},
          std::pair{&PicturePaintBottomRt, "PicturePaintBottomRt"}}) {
        Make(*slot, QString::fromLatin1(name));
        (*slot)->setAutoSize(true);
        (*slot)->setVisible(false);
    }

    // The progress frame first: the message and the list lie over it until the run starts.
    Make(Frame2, QStringLiteral("Frame2"));
    // Frame2 is inset 172 at the left and about as much at the right; at W = 6870 it is 6525 wide,
    // starting at the same top (600) as titleframe.
    Frame2->Move(172, 600, W - 345, H - 1000);
    // Its contents lie under the list, which covers them until the run starts.
    Make(Label1, QStringLiteral("Label1"), Frame2->container());
    Label1->Move(120, 500, 3000, 255);
    Label1->setFontName(QStringLiteral("Tahoma"));
    Label1->setFontSize(8.25);
    Label1->setFontBold(true);
    Label1->setCaption(QStringLiteral("Deleting..."));
    Make(Animation1, QStringLiteral("Animation1"), Frame2->container());
    Animation1->Move(120, 780, 2400, 600);
    Make(Delfilepathtxt, QStringLiteral("Delfilepathtxt"), Frame2->container());
    // At the design size, Frame2 is 4335 - 1000 = 3335 high, so the path label is 3335 - 2445 =
    // 890 high.
    Delfilepathtxt->Move(75, 1450, Frame2->Width() - 150, Frame2->Height() - 2445);
    Delfilepathtxt->setFontName(QStringLiteral("Tahoma"));
    Delfilepathtxt->setFontSize(8.25);
    Delfilepathtxt->setWordWrap(true);
    Delfilepathtxt->setVisible(false);

    Make(titleframe, QStringLiteral("titleframe"));
    titleframe->Move(172, 600, W - 345, 400);
    Make(Delmsg, QStringLiteral("Delmsg"), titleframe->container());
    Delmsg->Move(60, 60, W - 465, 300);
    Delmsg->setFontName(QStringLiteral("Tahoma"));
    Delmsg->setFontSize(8.25);
    Delmsg->setUseMnemonic(false);
    Delmsg->setCaption(
        QStringLiteral("You have selected to delete the below listed  files/folders."));
    // SyncMsg takes Delmsg's exact place and starts hidden, so only one of the two messages shows
    // at a time.
    Make(SyncMsg, QStringLiteral("SyncMsg"), titleframe->container());
    SyncMsg->Move(60, 60, W - 465, 300);
    SyncMsg->setVisible(false);

    Make(LstSyncData, QStringLiteral("LstSyncData"));
    // The list starts 50 below titleframe's bottom (600 + 400). At H = 4335 it is 4335 - 2445 =
    // 1890 high.
    LstSyncData->Move(172, 1050, W - 345, H - 2445);
    LstSyncData->setLocked(true);
    LstSyncData->setFontName(QStringLiteral("Tahoma"));
    LstSyncData->setFontSize(8.25);

    makeButton(OK, lbl_OK, QStringLiteral("OK"), QStringLiteral("&OK"), kOK);
    OK->setToolTipText(QStringLiteral("OK"));
    makeButton(cmdDeleteSync, lbl_cmdDeleteSync, QStringLiteral("cmdDeleteSync"),
               QStringLiteral("&Sync >>"), kSync);
    cmdDeleteSync->setEnabled(false);
    makeButton(Cancel, lbl_cancel, QStringLiteral("Cancel"), QStringLiteral("&Close"), kClose);
    Cancel->setToolTipText(QStringLiteral("Close"));
    // OK and cmdDeleteSync share one spot, and Cancel sits 1200 to their right. At 6870 x 4335 the
    // tops are 3635 and the lefts are 4185 and 5385.
    OK->Move(W - 2685, H - 700);
    cmdDeleteSync->Move(W - 2685, H - 700);
    Cancel->Move(W - 1485, H - 700);

    Make(lblCapbar, QStringLiteral("lblCapbar"));
    lblCapbar->Move(0, 0, W, 480);
    // Holding a mouse button while moving over the caption bar or the title drags the window
    // through CaptionDrag.
    lblCapbar->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };
    Make(lblSyncCaption, QStringLiteral("lblSyncCaption"));
    lblSyncCaption->Move(172, 1050, 3000, 240);
    lblSyncCaption->setVisible(false);
    Make(lblTitle, QStringLiteral("lblTitle"));
    lblTitle->setTitlesWindow(true);  // the window system shows the title the window shows
    lblTitle->Move(240, 90, 3000, 300);
    lblTitle->setFontName(QStringLiteral("Arial"));
    lblTitle->setFontSize(9.75);
    lblTitle->setFontBold(true);
    lblTitle->setCaption(QStringLiteral("Delete"));
    lblTitle->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    Make(PicClose, QStringLiteral("PicClose"));
    // The title close box sits at W - 600 (6270 at the design width). lblClose, which is
    // transparent, covers the same rectangle and also leads to cancel_Click.
    SetUpTitleButton(PicClose, W - 600, 90, 375, 240, QStringLiteral("Close"));
    PicClose->onClick = [this] { cancel_Click(); };
    Make(lblClose, QStringLiteral("lblClose"));
    lblClose->Move(W - 600, 90, 375, 240);
    lblClose->setBackStyle(0);
    lblClose->setToolTipText(QStringLiteral("Close"));
    lblClose->setMousePointer(forms::vbCustom);
    lblClose->onMouseUp = [this](int Button, int, float, float) {
        if (Button != forms::vbRightButton) cancel_Click();
    };
}

void DeleteremotefrmForm::Form_Load() {
    try {
        // Starts with no button highlighted.
        paintButtons(-1);
        // The cancel request is cleared by the command that shows the window, before it is
        // shown: a load can also come from elsewhere and must not lose a cancel.
        step([&] {
            // The animation file is read from the images folder below AppPath().
            Animation1->Open(AppPath() + QStringLiteral("/images/DeleteRemote.avi"));
            Animation1->Play();
        });
        // Runs after CreateControls has placed the controls, because it shifts their design
        // positions.
        ResizecontrolDPI();
        step([&] { AssignListPicture(PicClose, Ruzud->ImageList1QM, QStringLiteral("kx_close")); });
        lblTitle->setForeColor(kCaptionWhite);
        lblTitle->setTop(110);
        setBackColor(kWindowBack);
        step([&] {
            setIcon(Ruzud->ImageList4QM->ListImages(QStringLiteral("quillmere_ico")).Picture);
        });
        step([&] { clsRounder().RoundedBorder(this); });
        bSkipActivateRefresh = true;
    } catch (const std::exception& e) {
        TraceError(e, where("Form_Load"));
    }
}

// Nothing changes unless the global ::ResizecontrolDPI returns more than 1.0; at 1.0 or below the
// design layout stays as it is.
void DeleteremotefrmForm::ResizecontrolDPI() {
    step([&] {
        if (::ResizecontrolDPI(this) <= 1.0) return;
        Animation1->setHeight(Animation1->Height() + 100);
        OK->setTop(OK->Top() - 30);
        // cmdDeleteSync and Cancel copy OK's top after it has moved up by 30, so they must follow
        // that line to stay level with it.
        cmdDeleteSync->setTop(OK->Top());
        Cancel->setTop(OK->Top());
        LstSyncData->setTop(Height() - 2400);
        titleframe->setHeight(425);
        PicClose->Move(PicClose->Left(), PicClose->Top(), 290, 190);
    });
}

// Clears the window, tiles the top-centre image along the top edge, then draws the bottom-right
// corner image inset from the corner.
void DeleteremotefrmForm::PaintSkin() {
    step([&] { Cls(); });
    const bool high = ScreenDpi() > 96;
    step([&] {
        AssignListPicture(piccentre, Ruzud->ImageList1QM, QStringLiteral("kx_delete_topcentre"));
        const forms::StdPicture& tile = piccentre->Picture();
        // Each tile advances by its width less 60, so neighbouring tiles overlap by 60; a 500-wide
        // tile is drawn at -50, 390, 830 and so on. A step of zero or less would never advance the
        // loop, so it returns instead.
        const int step = piccentre->Width() - 60;
        if (step <= 0) return;
        for (int x = -50; x <= ScaleWidth(); x += step) PaintPicture(tile, x, -5);
    });
    step([&] {
        AssignListPicture(PicturePaintBottomRt, Ruzud->ImageList1QM,
                          QStringLiteral("kx_search_botmright_corner"));
        // The corner image is kept 60 from the right and 68 from the bottom above 96 DPI, or 120
        // and 100 at 96 DPI.
        const int right = high ? 60 : 120, bottom = high ? 68 : 100;
        PaintPicture(PicturePaintBottomRt->Picture(),
                     ScaleWidth() - right - PicturePaintBottomRt->Width(),
                     ScaleHeight() - bottom - PicturePaintBottomRt->Height());
    });
}

void DeleteremotefrmForm::Form_Resize() {
    // Resize events can come before loading or before CreateControls has made OK. Every step below
    // touches the controls, so the method returns early then.
    if (!IsLoaded() || !OK) return;
    PaintSkin();
    const bool high = ScreenDpi() > 96;
    // The minimum sizes are the design sizes at 96 DPI, with smaller values above 96 DPI.
    const int minW = high ? 5405 : 6870, minH = high ? 3370 : 4335;
    if (EnforceMinimumSize(this, minW, minH)) return;
    const int W = Width(), H = Height();
    step([&] { lblCapbar->setWidth(W); });
    step([&] {
        LstSyncData->setWidth(W - (high ? 250 : 345));
        LstSyncData->setHeight(H - (high ? 1858 : 2445));
    });
    // The buttons are anchored to the bottom-right corner: cmdDeleteSync follows OK's place, and
    // Cancel shares OK's top.
    step([&] { OK->Move(W - (high ? 2057 : 2685), H - (high ? 525 : 700)); });
    step([&] { cmdDeleteSync->Move(OK->Left(), OK->Top()); });
    step([&] { Cancel->Move(W - (high ? 1097 : 1485), OK->Top()); });
    step([&] {
        // Above 96 DPI the close box is placed by its own width, 200 from the right edge. lblClose
        // then copies its rectangle, so the click area follows it.
        PicClose->setLeft(high ? W - PicClose->Width() - 200 : W - 600);
        lblClose->Move(PicClose->Left(), PicClose->Top(), PicClose->Width(), PicClose->Height());
    });
    step([&] {
        Frame2->setWidth(W - (high ? 250 : 345));
        Frame2->setHeight(H - (high ? 800 : 1000));
    });
    step([&] {
        Delfilepathtxt->setWidth(Frame2->Width() - 150);
        // max(0, ...) keeps the height from going negative when Frame2 is short. At H = 4335 and
        // 96 DPI it is 3335 - 2445 = 890.
        Delfilepathtxt->setHeight(std::max(0, Frame2->Height() - (high ? 2000 : 2445)));
    });
}

// Processes pending events, so that the window finishes painting when it becomes active.
void DeleteremotefrmForm::Form_Activate() {
    DoEvents();
}

void DeleteremotefrmForm::Form_QueryUnload(int&, int UnloadMode) {
    // The window system's request to close the window (Alt+F4) is the Close command: it sets
    // the cancel request, so that a run in progress stops at the item in hand and counts that
    // item as cancelled, not failed. The window then goes as Close makes it go.
    if (UnloadMode == forms::vbFormControlMenu) bDeleteCancel = true;
}

// Puts the default mouse pointer back as the window goes.
void DeleteremotefrmForm::Form_Unload(int&) {
    step([&] { setMousePointer(forms::vbDefault); });
}

// Every call sets all three buttons, so moving from one button to another also clears the one left
// behind.
void DeleteremotefrmForm::paintButtons(int hovered) {
    struct B {
        forms::PictureBox* face;
        forms::Label* caption;
    } buttons[] = {{OK, lbl_OK}, {cmdDeleteSync, lbl_cmdDeleteSync}, {Cancel, lbl_cancel}};
    for (int i = 0; i < 3; ++i)
        step([&] {
            SetButtonState(buttons[i].face, i == hovered ? ButtonHover : ButtonNormal,
                           buttons[i].caption);
        });
}

void DeleteremotefrmForm::Form_MouseMove(int, int, float, float) {
    // Reaching the form's own surface means the mouse has left every button, so all of them go
    // back to normal.
    paintButtons(-1);
}

void DeleteremotefrmForm::Form_KeyUp(int& KeyCode, int Shift) {
    if (IsAltLetter(KeyCode, Shift, 'o')) {
        // Setting KeyCode to 0 consumes Alt+O, so no control sees it.
        KeyCode = 0;
        // OK is hidden while a delete runs; its key does nothing then.
        if (OK->Visible()) OK_Click();
    } else if (IsAltLetter(KeyCode, Shift, 'c')) {
        KeyCode = 0;
        // Alt+C works even during a run, where it sets the cancel request just as clicking Close
        // does.
        cancel_Click();
    }
}

void DeleteremotefrmForm::OK_Click() {
    try {
        Transfer->Trf_DoMultipledelete(false);
    } catch (const std::exception& e) {
        TraceError(e, where("OK_Click"));
    }
}

void DeleteremotefrmForm::cancel_Click() {
    try {
        // The flag is set before the call, so it is already true when Trf_DoMultipledelete runs.
        bDeleteCancel = true;
        Transfer->Trf_DoMultipledelete(false);
    } catch (const std::exception& e) {
        TraceError(e, where("cancel_Click"));
    }
}

// Finds strUserName in sItem and shows what follows it under the display root. For example,
// "/users/u1/Files/a.txt" with "u1" shows the root followed by "/Files/a.txt". An empty user name
// or no match returns the flag at once, without showing anything or processing events.
bool DeleteremotefrmForm::UpdateProgress(const QString& sItem) {
    try {
        const int at = strUserName.isEmpty() ? -1 : int(sItem.indexOf(strUserName));
        if (at < 0) return bDeleteCancel;
        const QString rest = sItem.mid(at + strUserName.size());
        // A remainder that is empty, or a window that is not loaded, leaves the label as it is,
        // but events are still processed.
        if (!rest.isEmpty() && IsLoaded())
            Delfilepathtxt->setCaption(WrapPathToWidth(QStringLiteral("My Orvane") + rest,
                                                       int(VbRound(Delfilepathtxt->Width()))));
        // Lets clicks on Close and key presses run here, so bDeleteCancel can become true before
        // it is returned. On an exception, false is returned, so the run is not cancelled.
        DoEvents();
        return bDeleteCancel;
    } catch (const std::exception& e) {
        TraceError(e, where("UpdateProgress"));
        return false;
    }
}
