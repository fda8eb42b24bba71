/*
 * Builds and runs the borderless account-picker window. CreateControls lays out the title strip
 * and a body holding the explanatory label, the drop-down list and a picture-box button, and wires
 * their events to the handlers below. Form_Load fills the list by splitting strUserNames at blanks
 * and selects the first entry. The choosing paths then overwrite strUserNames with the list's
 * text, and the closing paths clear it. accepted_ is reset on each load and set only when a choice
 * is taken, so Form_Unload can clear strUserNames however else the window goes.
 */
#include "signin/frmSelectUserName.h"

#include "browser/SkinImageLists.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/WindowKit.h"
#include "platform/VbError.h"
#include "platform/forms/KeyCodes.h"

// The shared reference through which the sign-in reaches this window.
forms::FormRef<frmSelectUserNameForm> frmSelectUserName;

namespace {
using vb::step;
constexpr unsigned kBody = 16119285;  // red, green and blue 245
}  // namespace

frmSelectUserNameForm::frmSelectUserNameForm() : Form(QStringLiteral("frmSelectUserName")) {
    // The window has no system border, so the strip built in CreateControls stands in for its
    // title bar.
    BorderStyle = 0;
    ShowInTaskbar = false;
    StartUpPosition = forms::vbStartUpOwner;
}

void frmSelectUserNameForm::CreateControls() {
    setBackColor(kBody);
    // Sizes are in the forms layer's units. The close button's 375 x 240 stands for 25 x 16
    // pixels, so one pixel is 15 units here.
    Move(Left(), Top(), 5820, 2730);

    Make(Picture1, QStringLiteral("Picture1"));
    Picture1->Move(0, 0, 5800, 495);
    Picture1->setStretch(true);
    Make(AppCaption, QStringLiteral("AppCaption"));
    AppCaption->setTitlesWindow(true);  // the window system shows the title the window shows
    AppCaption->Move(100, 100, 5235, 300);
    AppCaption->setFontName(QStringLiteral("Arial"));
    AppCaption->setFontSize(9);
    AppCaption->setFontBold(true);
    AppCaption->setBackStyle(0);
    Make(lblCapbar, QStringLiteral("lblCapbar"));
    lblCapbar->Move(0, 0, 6585, 480);
    lblCapbar->setBackStyle(0);
    // Mouse moves over the caption strip hand the pressed button to CaptionDrag together with this
    // window.
    lblCapbar->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };
    Make(PicClose, QStringLiteral("PicClose"));
    // As wide and high as the skin's close picture (25 x 16 pixels), so that it shows whole.
    SetUpTitleButton(PicClose, 5355, 120, 375, 240, QStringLiteral("Close"));
    PicClose->onClick = [this] { PicClose_Click(); };

    Make(Picture2, QStringLiteral("Picture2"));
    Picture2->Move(0, 465, 5800, 2250);
    Picture2->setBackColor(kBody);
    // Moving from the button onto the body sets the button back to its normal look. The hover look
    // is set by moves over lbl_cmdOK.
    Picture2->onMouseMove = [this](int, int, float, float) {
        step([&] { SetButtonState(cmdOK, ButtonNormal, lbl_cmdOK); });
    };
    Picture2->onKeyDown = [this](int& k, int s) { Picture2_KeyDown(k, s); };
    // The label, the list and the button are children of the body's container. Their positions are
    // therefore relative to Picture2, which starts 465 units below the window's top.
    QWidget* body = Picture2->container();

    Make(Label1, QStringLiteral("Label1"), body);
    Label1->Move(255, 225, 5280, 585);
    Label1->setWordWrap(true);
    Label1->setFontName(QStringLiteral("Tahoma"));
    Label1->setFontSize(8.25);
    Label1->setCaption(QStringLiteral(
        "There are multiple accounts associated with this email address. Select the specific "
        "username associated with this email address to login."));

    Make(Combo1, QStringLiteral("Combo1"), body);
    Combo1->Move(210, 1005, 5310, 330);
    Combo1->setStyle(2);
    Combo1->setToolTipText(QStringLiteral("Select the Username"));
    step([&] {
        QFont f(QStringLiteral("Tahoma"));
        f.setPointSizeF(8.25);
        Combo1->combo()->setFont(f);
    });
    Combo1->onKeyDown = [this](int& k, int s) { Combo1_KeyDown(k, s); };

    Make(cmdOK, QStringLiteral("cmdOK"), body);
    cmdOK->Move(4410, 1665, 1095, 345);
    cmdOK->setBackColor(kBody);
    cmdOK->setToolTipText(QStringLiteral("Close"));
    cmdOK->setMousePointer(forms::vbCustom);
    cmdOK->onMouseUp = [this](int b, int s, float x, float y) { cmdOK_MouseUp(b, s, x, y); };
    // The label covers most of the button (60, 45 inside 1095 x 345), so most clicks land on it.
    // Both MouseUp handlers end in lbl_cmdOK_MouseUp.
    Make(lbl_cmdOK, QStringLiteral("lbl_cmdOK"), cmdOK->container());
    lbl_cmdOK->Move(60, 45, 990, 255);
    lbl_cmdOK->setFontName(QStringLiteral("Arial"));
    lbl_cmdOK->setFontSize(9);
    lbl_cmdOK->setFontBold(true);
    lbl_cmdOK->setAlignment(2);
    lbl_cmdOK->setBackStyle(0);
    lbl_cmdOK->setCaption(QStringLiteral("Close"));
    lbl_cmdOK->setToolTipText(QStringLiteral("Close"));
    lbl_cmdOK->onMouseUp = [this](int b, int s, float x, float y) {
        lbl_cmdOK_MouseUp(b, s, x, y);
    };
    lbl_cmdOK->onMouseMove = [this](int, int, float, float) {
        step([&] { SetButtonState(cmdOK, ButtonHover, lbl_cmdOK); });
    };
}

void frmSelectUserNameForm::Form_Load() {
    // Reset on every load, so a window shown again does not keep the choice of an earlier showing.
    accepted_ = false;
    step([&] { SetButtonState(cmdOK, ButtonNormal, lbl_cmdOK); });
    step([&] { AppCaption->setCaption(strProductTitle); });
    step([&] {
        // With no names the list stays empty. Otherwise each blank-separated piece becomes one
        // trimmed entry, so "ann bob" gives the two entries "ann" and "bob".
        if (strUserNames.isEmpty()) return;
        for (const QString& piece : strUserNames.split(QLatin1Char(' ')))
            Combo1->AddItem(piece.trimmed());
    });
    // The first name is preselected, so Enter without touching the list picks it.
    step([&] { Combo1->setListIndex(0); });
    step([&] { AppCaption->setForeColor(kCaptionWhite); });
    step([&] {
        PicClose->setPicture(SkinImageList1().ListImages(QStringLiteral("kx_close")).Picture);
        PicClose->setLeft(5355);
    });
    step([&] {
        Picture1->setPicture(
            SkinImageList4().ListImages(QStringLiteral("message_box_header")).Picture);
    });
    step([&] { setIcon(SkinImageList4().ListImages(QStringLiteral("quillmere_ico")).Picture); });
    // Runs after every picture has been set, so the DPI adjustments are the last change to the
    // layout.
    step([&] { ResizecontrolDPI(); });
    step([&] { Combo1->SetFocus(); });
}

void frmSelectUserNameForm::ResizecontrolDPI() {
    // The free function's result is compared with 1.0. At or below it, the layout of
    // CreateControls stays; above it, the label, the list and the close button get the smaller
    // sizes below.
    if (::ResizecontrolDPI(this) <= 1.0) return;
    step([&] {
        Label1->setTop(100);
        Label1->setHeight(585);
    });
    step([&] { Combo1->setHeight(300); });
    step([&] {
        PicClose->setWidth(290);
        PicClose->setHeight(190);
    });
}

void frmSelectUserNameForm::Form_Unload(int&) {
    // However the window goes without a choice (the window manager's close included), the
    // sign-in gets no name rather than the whole list.
    if (!accepted_) strUserNames.clear();
}

void frmSelectUserNameForm::lbl_cmdOK_MouseUp(int, int, float, float) {
    // The list's text becomes the result before it is checked, and strDisplayUserName receives the
    // same value.
    step([&] { strUserNames = Combo1->Text(); });
    strDisplayUserName = strUserNames;
    bool emptyChoice = false;
    // An empty text only counts as no choice when the list has entries. With an empty list the
    // window closes with "" accepted.
    step([&] { emptyChoice = Combo1->ListCount() > 0 && strUserNames.isEmpty(); });
    if (emptyChoice) {
        // Message 570 is shown and the window stays open, with accepted_ still false.
        step([&] { MesgBox->MessageBox(GetMessageText(570), 0, 0, strProductTitle); });
        return;
    }
    // Set before Unload, so that Form_Unload keeps the chosen name instead of clearing it.
    accepted_ = true;
    step([&] { Unload(); });
}

void frmSelectUserNameForm::cmdOK_MouseUp(int Button, int, float, float) {
    // Releasing the right button on the button does nothing; a release of any other button takes
    // the choice.
    if (Button == forms::vbRightButton) return;
    lbl_cmdOK_MouseUp(0, 0, 0, 0);
}

// Enter and Esc end with the handler that takes them: the box does not pass them on to the
// body, which would take them a second time.
void frmSelectUserNameForm::Combo1_KeyDown(int& KeyCode, int) {
    if (KeyCode == forms::vbKeyReturn) {
        KeyCode = 0;
        // Enter in the list takes the choice exactly as a click on the label does.
        lbl_cmdOK_MouseUp(0, 0, 0, 0);
    } else if (KeyCode == forms::vbKeyEscape) {
        KeyCode = 0;
        PicClose_Click();
    }
}

void frmSelectUserNameForm::Picture2_KeyDown(int& KeyCode, int) {
    if (KeyCode == forms::vbKeyReturn) {
        KeyCode = 0;
        // Enter on the body goes through cmdOK_MouseUp with button 0, which is not the right
        // button, so it reaches lbl_cmdOK_MouseUp.
        cmdOK_MouseUp(0, 0, 0, 0);
    } else if (KeyCode == forms::vbKeyEscape) {
        KeyCode = 0;
        PicClose_Click();
    }
}

void frmSelectUserNameForm::PicClose_Click() {
    // Cleared before Unload. accepted_ stays false, so Form_Unload clears the name as well.
    strUserNames.clear();
    step([&] { Unload(); });
}
