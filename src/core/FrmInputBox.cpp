/*
 * A borderless prompt window with a caption bar, a message, one text field and accept/close
 * buttons. ShowInputMessage loads the window, fills in the texts and shows it modally. If
 * QueueText has put an answer in the queue, it takes that answer instead and closes at once
 * without showing. Either way the answer ends up in strInputBoxResult, which is empty after a
 * cancel or an empty field. The queue and the list of asked prompts are function-local statics
 * shared by every instance. Every close path sets bSkipActivateRefresh.
 */
#include "core/FrmInputBox.h"

#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"
#include "platform/VbError.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"

forms::FormRef<FrmInputBoxForm> FrmInputBox;

namespace {
using vb::step;
}  // namespace

// BorderStyle 0 gives no system frame, so the window draws its own caption and close box.
// KeyPreview lets Form_KeyDown see Enter before the text box does.
FrmInputBoxForm::FrmInputBoxForm() : Form(QStringLiteral("FrmInputBox")) {
    BorderStyle = 0;
    ShowInTaskbar = false;
    KeyPreview = true;
    StartUpPosition = forms::vbStartUpScreen;
}

void FrmInputBoxForm::QueueText(const QString& text) {
    QueuedTexts().push_back(text);
}

// Created on first use and lives for the whole program. ShowInputMessage takes answers from the
// front, in the order they were queued.
std::deque<QString>& FrmInputBoxForm::QueuedTexts() {
    static std::deque<QString> q;
    return q;
}

// Collects Message1 of each prompt that was answered from the queue, in order.
QStringList& FrmInputBoxForm::AskedPrompts() {
    static QStringList prompts;
    return prompts;
}

// Sizes and positions here are in twips; ShowInputMessage converts pixel widths with PxToTwipsX.
void FrmInputBoxForm::CreateControls() {
    setBackColor(0xFFFFFF);
    Move(Left(), Top(), 6750, 2550);

    // Labels first: the windowed controls lie above them.
    Make(lblCapbar, QStringLiteral("lblCapbar"));
    lblCapbar->Move(90, -15, 6645, 465);
    // Dragging on the caption bar or the title moves the window through CaptionDrag.
    lblCapbar->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    Make(lblTitle, QStringLiteral("lblTitle"));
    lblTitle->setTitlesWindow(true);  // the window system shows the title the window shows
    lblTitle->Move(150, 60, 3255, 330);
    lblTitle->setFontName(QStringLiteral("Arial"));
    lblTitle->setFontSize(9);
    lblTitle->setFontBold(true);
    lblTitle->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    Make(MsgClose, QStringLiteral("MsgClose"));
    MsgClose->Move(6285, 120, 345, 240);
    MsgClose->setToolTipText(QStringLiteral("Close"));
    MsgClose->onMouseUp = [this](int b, int s, float x, float y) { MsgClose_MouseUp(b, s, x, y); };

    Make(lblClose, QStringLiteral("lblClose"));
    lblClose->Move(6210, 45, 210, 300);
    // Unloads directly, without CancelInput, so strInputBoxResult is not cleared on this path.
    // Form_Unload still sets bSkipActivateRefresh.
    lblClose->onClick = [this] { Unload(); };

    Make(lblMulMes, QStringLiteral("lblMulMes"));
    lblMulMes->Move(300, 765, 6105, 765);
    lblMulMes->setFontName(QStringLiteral("Arial"));
    lblMulMes->setFontSize(8.25);
    lblMulMes->setWordWrap(true);

    Make(PicClose, QStringLiteral("PicClose"));
    // Stays hidden until Form_Load has given it the "kx_close" picture.
    SetUpTitleButton(PicClose, 6255, 87, 375, 240, QStringLiteral("Close"));
    PicClose->setVisible(false);
    PicClose->onClick = [this] { Unload(); };

    Make(txtbksetname, QStringLiteral("txtbksetname"));
    txtbksetname->Move(300, 1380, 6075, 315);
    txtbksetname->setFontName(QStringLiteral("Tahoma"));
    txtbksetname->setFontSize(8.25);
    // Placeholder text that ShowInputMessage replaces with Message3.
    txtbksetname->setText(QStringLiteral("txtbksetname"));
    txtbksetname->onGotFocus = [this] { SelectAllOnFocus(txtbksetname); };

    struct Button {
        forms::PictureBox** face;
        forms::Label** caption;
        const char* name;
        const char* text;
        int left, top;
    };
    // Both faces and their captions are built in one loop. Each caption is made inside its face's
    // container, so it moves and shows with the face. Cancel is then hidden, so OK is the only
    // button the user sees.
    for (const Button& b : {Button{&OK, &lbl_OK, "OK", "&Close", 5235, 1965},
                            Button{&Cancel, &lbl_Cancel, "Cancel", "Close", 5520, 2520}}) {
        forms::PictureBox* face = Make(*b.face, QString::fromLatin1(b.name));
        face->Move(b.left, b.top, 1095, 345);
        face->setBackColor(0xF8F4F1);  // the footer's colour
        face->setToolTipText(QStringLiteral("Close"));
        face->setMousePointer(forms::vbCustom);
        forms::Label* caption = Make(
            *b.caption, QStringLiteral("lbl_") + QString::fromLatin1(b.name), face->container());
        SetUpButtonCaption(caption, QString::fromLatin1(b.text));
        caption->setToolTipText(QStringLiteral("Close"));
    }
    Cancel->setVisible(false);

    OK->onMouseUp = [this](int b, int s, float x, float y) { OK_MouseUp(b, s, x, y); };
    lbl_OK->onMouseUp = [this](int b, int s, float x, float y) { OK_MouseUp(b, s, x, y); };
    // Hovering one caption sets the other button back to normal, so at most one button shows the
    // hover look.
    lbl_OK->onMouseMove = [this](int, int, float, float) {
        SetButtonState(OK, ButtonHover, lbl_OK);
        SetButtonState(Cancel, ButtonNormal, lbl_Cancel);
    };
    Cancel->onMouseUp = [this](int b, int s, float x, float y) { Cancel_MouseUp(b, s, x, y); };
    lbl_Cancel->onMouseUp = [this](int b, int s, float x, float y) { Cancel_MouseUp(b, s, x, y); };
    lbl_Cancel->onMouseMove = [this](int, int, float, float) {
        SetButtonState(Cancel, ButtonHover, lbl_Cancel);
        SetButtonState(OK, ButtonNormal, lbl_OK);
    };
}

// Order matters. The "kx_input" background is painted first, then the title, close picture and
// buttons are set, the text is selected and the DPI adjustment runs. The rounded border comes
// last.
void FrmInputBoxForm::Form_Load() {
    step([&] {
        PaintPicture(Ruzud->ImageList4QM->ListImages(QStringLiteral("kx_input")).Picture, 0, 0);
    });
    step([&] {
        lblTitle->setForeColor(kCaptionWhite);
        lblTitle->setWidth(3500);
        lblTitle->setTop(110);
    });
    step([&] {
        const forms::StdPicture& pic =
            Ruzud->ImageList1QM->ListImages(QStringLiteral("kx_close")).Picture;
        // The picture is set only if the box does not already show that picture.
        if (PicClose->Picture().Handle() != pic.Handle()) PicClose->setPicture(pic);
        PicClose->setVisible(true);
    });
    step([&] { SetButtonState(OK, ButtonNormal, lbl_OK); });
    step([&] { SetButtonState(Cancel, ButtonNormal, lbl_Cancel); });
    step([&] {
        txtbksetname->setSelStart(0);
        txtbksetname->setSelLength(txtbksetname->Text().size());
    });
    step([&] { ResizecontrolDPI(); });
    bSkipActivateRefresh = true;
    step([&] { clsRounder().RoundedBorder(this); });
}

void FrmInputBoxForm::ResizecontrolDPI() {
    // ::ResizecontrolDPI returns the scale it applied. At exactly 1.0 nothing more is done.
    // Otherwise the title moves up and the close picture shrinks to 290 x 190 twips.
    if (::ResizecontrolDPI(this) == 1.0) return;
    step([&] { lblTitle->setTop(50); });
    step([&] {
        PicClose->setWidth(290);
        PicClose->setHeight(190);
    });
}

void FrmInputBoxForm::ShowInputMessage(const QString& Message1, const QString& Message2,
                                       const QString& Message3, int, int, const QString&) {
    // Loading first runs Form_Load, so the controls exist before their captions are set here.
    if (!IsLoaded()) Load();
    step([&] { lblMulMes->setCaption(Message1); });
    step([&] {
        lblTitle->setCaption(Message2);
        // A title wider than its label gets the room up to the close box.
        QFontMetrics fm(lblTitle->label()->font());
        // The measured pixel width plus 2 is turned into twips. The label only ever widens, and
        // never past 60 twips short of the close box. With PicClose at 6255 and the title at 150,
        // it is capped at 6045 twips.
        const int need = forms::PxToTwipsX(fm.horizontalAdvance(lblTitle->label()->text()) + 2);
        if (need > lblTitle->Width())
            lblTitle->setWidth(std::min(need, PicClose->Left() - lblTitle->Left() - 60));
    });
    step([&] {
        txtbksetname->setText(Message3);
        // The offered text stands chosen, so that what the user types replaces it.
        txtbksetname->setSelStart(0);
        txtbksetname->setSelLength(txtbksetname->Text().size());
    });
    // A queued answer replaces the dialog. An empty string acts as a cancel; any other text is put
    // in the field and accepted. Show is never reached. Example: after QueueText("a") and
    // QueueText(""), the first prompt returns "a" and the second returns empty.
    if (!QueuedTexts().empty()) {
        const QString text = QueuedTexts().front();
        QueuedTexts().pop_front();
        AskedPrompts().append(Message1);
        if (text.isEmpty()) {
            CancelInput();
        } else {
            txtbksetname->setText(text);
            AcceptInput();
        }
        return;
    }
    Show(forms::vbModal);
}

void FrmInputBoxForm::AcceptInput() {
    // Cleared first, so an empty field leaves the result empty, not the previous answer.
    strInputBoxResult.clear();
    step([&] {
        const QString text = txtbksetname->Text();
        if (!text.isEmpty()) strInputBoxResult = text;
    });
    bSkipActivateRefresh = true;
    Unload();
}

void FrmInputBoxForm::CancelInput() {
    strInputBoxResult.clear();
    bSkipActivateRefresh = true;
    Unload();
}

// Runs on every unload, including lblClose's direct one, so the flag is set whichever way the
// window closes.
void FrmInputBoxForm::Form_Unload(int&) {
    bSkipActivateRefresh = true;
}

// Any mouse button but the right one accepts. The title close box reacts only to the left button.
void FrmInputBoxForm::OK_MouseUp(int Button, int, float, float) {
    if (Button != forms::vbRightButton) AcceptInput();
}

void FrmInputBoxForm::Cancel_MouseUp(int Button, int, float, float) {
    if (Button != forms::vbRightButton) CancelInput();
}

void FrmInputBoxForm::MsgClose_MouseUp(int Button, int, float, float) {
    if (Button == forms::vbLeftButton) CancelInput();
}

void FrmInputBoxForm::Form_KeyDown(int& KeyCode, int) {
    // Enter accepts the text as the accept button does.
    if (KeyCode == forms::vbKeyReturn) AcceptInput();
}

// Alt+C accepts as well, the same as the "&Close" caption of the accept button.
void FrmInputBoxForm::Form_KeyUp(int& KeyCode, int Shift) {
    if (IsAltLetter(KeyCode, Shift, 'c')) AcceptInput();
}
