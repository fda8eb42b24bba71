/*
 * The feedback window's controls, their layout and events, and the mail send. CreateControls
 * builds every control at fixed positions and wires its events. Form_Load then sets the pictures,
 * the subject and the login name, centres the window and lays it out for the display.
 * cmdSend_Click checks the fields, builds the report text and hands it to a web client whose
 * callbacks write the status line. The sending_ flag ties the send to Form_Unload: while it is
 * set, neither a second send nor an unload goes ahead.
 */
#include "reports/frmErrorReport1.h"

#include <QFileDialog>
#include <QPointer>

#include "browser/Ruzud.h"
#include "components/webclient/WebClient.h"
#include "core/Artwork.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/ServiceSettings.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"
#include "reports/FeedbackReport.h"
#include "signin/WebRequest.h"

forms::FormRef<frmErrorReport1Form> frmErrorReport1;

namespace {
using vb::step;

// Label3's caption as created. ResizecontrolDPI puts a two-line text in its place at a factor of 1
// or below; above 1 this text becomes its tip and a shortened caption is shown.
const QString kTicketDesignText =
    QStringLiteral("               Trouble Ticket No  (If created already)");
// The status line reads this while SendMail runs. Once the send ends it reads the failed text if
// the sender reported a failure or the send raised, else the sent text.
const QString kStatusSending = QStringLiteral("Sending the feedback report ...");
const QString kStatusFailed = QStringLiteral("Failed to send the feedback report.");
const QString kStatusSent = QStringLiteral("Feedback report has been sent successfully.");

// The place text given to TraceError, e.g. where("Form_Load") gives "in procedure Form_Load of
// Form frmErrorReport1".
QString where(const char* procedure) {
    return QStringLiteral("in procedure ") + QLatin1String(procedure) +
           QStringLiteral(" of Form frmErrorReport1");
}

// Fields: labels in a column at the left, boxes beside them.
constexpr int kLabelLeft = 240, kLabelWidth = 1785, kBoxLeft = 2100, kBoxWidth = 6240;
// Field rows lie 420 apart (boxes at 1200, 1620, 2040, 2460). Each label's top is 30 below its
// box's, so the 255-high label sits inside the 315-high box's band.
constexpr int kBoxHeight = 315;
}  // namespace

// With no system border the window draws its own title band and close box. KeyPreview lets
// Form_KeyUp see Alt+S and Alt+C whichever control has the focus.
frmErrorReport1Form::frmErrorReport1Form() : Form(QStringLiteral("frmErrorReport1")) {
    BorderStyle = 0;
    ShowInTaskbar = false;
    KeyPreview = true;
}

frmErrorReport1Form::~frmErrorReport1Form() = default;

// The label and box helpers put every field in two columns, label left and box right. The button
// loop makes Send and Close as picture boxes with a caption label inside. The hidden controls come
// last.
void frmErrorReport1Form::CreateControls() {
    setBackColor(artwork::kBodyGrey);
    Move(Left(), Top(), 8640, 6300);
    setCaption(QStringLiteral("Report Feedback"));

    // Title band: caption bar under the title and the close box.
    Make(lblCapbar, QStringLiteral("lblCapbar"));
    lblCapbar->Move(0, 0, 8640, 360);
    lblCapbar->setBackStyle(0);
    // Moving the mouse over the caption bar or the title passes the button state to CaptionDrag,
    // so the borderless window can be dragged by its title band.
    lblCapbar->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };
    Make(lblTitle, QStringLiteral("lblTitle"));
    lblTitle->setTitlesWindow(true);  // the window system shows the title the window shows
    lblTitle->Move(150, 60, 4500, 255);
    lblTitle->setFontName(QStringLiteral("Arial"));
    lblTitle->setFontSize(9);
    lblTitle->setFontBold(true);
    lblTitle->setBackStyle(0);
    lblTitle->setCaption(QStringLiteral("Report Feedback"));
    lblTitle->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };
    Make(PicClose, QStringLiteral("PicClose"));
    SetUpTitleButton(PicClose, 8145, 60, 375, 240, QStringLiteral("Close"));
    // Unloading runs Form_Unload, which keeps the window while a send runs.
    PicClose->onClick = [this] { step([&] { Unload(); }); };

    Make(imgTitleinfo, QStringLiteral("imgTitleinfo"));
    imgTitleinfo->Move(240, 495, 480, 480);
    // Its twin lies left of the window's edge and is never seen.
    Make(picTitleinfo, QStringLiteral("picTitleinfo"));
    picTitleinfo->Move(-465, 495, 480, 480);
    Make(typelbl, QStringLiteral("typelbl"));
    typelbl->Move(870, 630, 7400, 255);
    UseTahoma(typelbl->widget());
    typelbl->setFontBold(true);
    typelbl->setBackStyle(0);
    typelbl->setCaption(QStringLiteral("Send your feedback to Orvane technical support team"));

    auto label = [this](forms::Label*& slot, const char* name, const QString& caption, int top,
                        int height = 255) {
        Make(slot, QString::fromLatin1(name));
        slot->Move(kLabelLeft, top, kLabelWidth, height);
        UseTahoma(slot->widget());
        slot->setBackStyle(0);
        slot->setCaption(caption);
    };
    auto box = [this](forms::UniTextBoxEx*& slot, const char* name, int top, const char* tip) {
        Make(slot, QString::fromLatin1(name));
        slot->Move(kBoxLeft, top, kBoxWidth, kBoxHeight);
        UseTahoma(slot->widget());
        if (tip) slot->setToolTipText(QString::fromLatin1(tip));
    };
    // In tab order, top to bottom.
    label(lblFromName, "lblFromName", QStringLiteral("Orvane Username"), 1230);
    box(txtFromName, "txtFromName", 1200, "Orvane username");
    // Not for the user to edit: Form_Load and cmdReset_Click fill it from the login name.
    txtFromName->setLocked(true);
    label(lblFrom, "lblFrom", QStringLiteral("Email address"), 1650);
    box(txtFrom, "txtFrom", 1620, "Orvane Email address");
    label(Label1, "Label1", QStringLiteral("Contact No"), 2070);
    box(txtContactNumber, "txtContactNumber", 2040, nullptr);
    label(lblTo, "lblTo", QStringLiteral("To"), 2490);
    box(txtTo, "txtTo", 2460, nullptr);
    txtTo->setText(QStringLiteral("Orvane support"));
    txtTo->setLocked(true);
    // This label is 450 high and wraps, unlike the 255-high labels, so the two-line ticket caption
    // fits. It starts 30 above its box rather than below.
    label(Label3, "Label3", kTicketDesignText, 2850, 450);
    Label3->setWordWrap(true);
    box(txtTroubleTicket, "txtTroubleTicket", 2880, "Trouble Ticket No");
    // Every change of the ticket number rebuilds the locked subject through FeedbackSubject, so
    // the subject follows the ticket box.
    txtTroubleTicket->onChange = [this] { txtTroubleTicket_Change(); };
    label(lblSubject, "lblSubject", QStringLiteral("Subject"), 3390);
    box(txtSubject, "txtSubject", 3360, nullptr);
    txtSubject->setLocked(true);
    label(lblMsg, "lblMsg", QStringLiteral("Message"), 3810);
    Make(txtMsg, QStringLiteral("txtMsg"));
    txtMsg->Move(kBoxLeft, 3780, kBoxWidth, 1650);
    UseTahoma(txtMsg->widget());
    // Tab moves on to the next control, as in the other boxes.
    txtMsg->edit()->setTabChangesFocus(true);

    Make(lblProgress, QStringLiteral("lblProgress"));
    lblProgress->Move(kLabelLeft, 5580, 5600, 255);
    UseTahoma(lblProgress->widget());
    lblProgress->setFontBold(true);
    lblProgress->setBackStyle(0);

    struct Button {
        forms::PictureBox** face;
        forms::Label** caption;
        const char* name;
        const char* text;
        const char* tip;
        int left;
    };
    // Send spans 6030 to 7125, Close 7245 to 8340, leaving 300 to the window's right edge at 8640.
    for (const Button& b : {Button{&cmdSend, &lbl_cmdSend, "cmdSend", "&Send", "Send", 6030},
                            Button{&cmdExit, &lbl_cmdExit, "cmdExit", "&Close", "Close", 7245}}) {
        forms::PictureBox* face = Make(*b.face, QString::fromLatin1(b.name));
        face->Move(b.left, 5820, 1095, 345);
        face->setBackColor(artwork::kBodyGrey);
        face->setToolTipText(QString::fromLatin1(b.tip));
        face->setMousePointer(forms::vbCustom);
        // The caption lives in the face's container so it moves with it. Its mouse-up goes to the
        // same handler as the face, so a click on the text counts as a click on the button.
        forms::Label* caption = Make(
            *b.caption, QStringLiteral("lbl_") + QString::fromLatin1(b.name), face->container());
        SetUpButtonCaption(caption, QString::fromLatin1(b.text));
        caption->setToolTipText(QString::fromLatin1(b.tip));
    }
    cmdSend->onMouseUp = [this](int b, int, float, float) { sendButtonUp(b); };
    lbl_cmdSend->onMouseUp = [this](int b, int, float, float) { sendButtonUp(b); };
    cmdExit->onMouseUp = [this](int b, int, float, float) { exitButtonUp(b); };
    lbl_cmdExit->onMouseUp = [this](int b, int, float, float) { exitButtonUp(b); };
    // Over one caption that button turns to hover and the other back to normal. Form_MouseMove
    // resets both when the mouse is over the window itself.
    lbl_cmdSend->onMouseMove = [this](int, int, float, float) {
        step([&] { SetButtonState(cmdSend, ButtonHover, lbl_cmdSend); });
        step([&] { SetButtonState(cmdExit, ButtonNormal, lbl_cmdExit); });
    };
    lbl_cmdExit->onMouseMove = [this](int, int, float, float) {
        step([&] { SetButtonState(cmdExit, ButtonHover, lbl_cmdExit); });
        step([&] { SetButtonState(cmdSend, ButtonNormal, lbl_cmdSend); });
    };

    // Controls the send never reads; none of them is shown.
    auto hiddenText = [this](forms::Label*& caption, const char* captionName, const char* text,
                             forms::TextBox*& slot, const char* name) {
        Make(caption, QString::fromLatin1(captionName));
        caption->setCaption(QString::fromLatin1(text));
        caption->setVisible(false);
        Make(slot, QString::fromLatin1(name));
        slot->setVisible(false);
    };
    hiddenText(lblAttach, "lblAttach", "Attachment", txtAttach, "txtAttach");
    hiddenText(lblToName, "lblToName", "Recipient Name", txtToName, "txtToName");
    hiddenText(lblServer, "lblServer", "SMTP Server", txtServer, "txtServer");
    Make(cmdBrowse, QStringLiteral("cmdBrowse"));
    cmdBrowse->setCaption(QStringLiteral("Browse..."));
    cmdBrowse->setVisible(false);
    // Each chosen file is joined to txtAttach with ";", though no shown code makes this button
    // visible.
    cmdBrowse->onClick = [this] { cmdBrowse_Click(); };
    Make(fraOptions, QStringLiteral("fraOptions"));
    fraOptions->setVisible(false);
    Make(lblQty, QStringLiteral("lblQty"), fraOptions->container());
    lblQty->setCaption(QStringLiteral("Number of Messages to send:"));
    Make(txtQty, QStringLiteral("txtQty"), fraOptions->container());
    txtQty->onKeyPress = [this](int& k) { txtQty_KeyPress(k); };
    Make(cmdReset, QStringLiteral("cmdReset"));
    cmdReset->setCaption(QStringLiteral("Reset"));
    cmdReset->setVisible(false);
    cmdReset->onClick = [this] { cmdReset_Click(); };
    Make(lstStatus, QStringLiteral("lstStatus"));
    lstStatus->setCaption(QStringLiteral("Status"));
    lstStatus->setVisible(false);
}

// A picture is set only when its handle differs from the one already shown. The subject starts as
// FeedbackSubject of an empty ticket. Each layout step runs on its own, and errors outside a step
// end in the trace.
void frmErrorReport1Form::Form_Load() {
    try {
        step([&] {
            const forms::StdPicture& pic =
                Ruzud->ImageList1QM->ListImages(QStringLiteral("kx_report")).Picture;
            if (imgTitleinfo->Picture().Handle() != pic.Handle()) imgTitleinfo->setPicture(pic);
            if (picTitleinfo->Picture().Handle() != pic.Handle()) picTitleinfo->setPicture(pic);
        });
        step([&] {
            const forms::StdPicture& pic =
                Ruzud->ImageList1QM->ListImages(QStringLiteral("kx_close")).Picture;
            if (PicClose->Picture().Handle() != pic.Handle()) PicClose->setPicture(pic);
        });
        step([&] {
            setIcon(Ruzud->ImageList4QM->ListImages(QStringLiteral("quillmere_ico")).Picture);
        });
        // These moves give the title, the heading and the image the positions CreateControls set,
        // ahead of the layout for the display.
        step([&] { lblTitle->setForeColor(kCaptionWhite); });
        step([&] { lblTitle->Move(150, 60); });
        step([&] { typelbl->Move(870, 630); });
        step([&] { imgTitleinfo->Move(240, 495); });
        txtSubject->setText(FeedbackSubject(QString()));
        step([&] { SetButtonState(cmdSend, ButtonNormal, lbl_cmdSend); });
        step([&] { SetButtonState(cmdExit, ButtonNormal, lbl_cmdExit); });
        step([&] {
            // Centring: a screen 19200 wide and the window 8640 wide give a left of (19200 - 8640)
            // / 2 = 5280.
            setLeft((forms::Screen::Width() - Width()) / 2);
            setTop((forms::Screen::Height() - Height()) / 2);
        });
        // The status line stays empty and hidden until a send starts.
        lblProgress->setCaption(QString());
        lblProgress->setVisible(false);
        txtFromName->setText(strLoginName);
        step([&] { ResizecontrolDPI(); });
        step([&] {
            clsRounder r;
            r.SetImagetoScreenSmall(this);
            r.RoundedBorder(this);
        });
        bSkipActivateRefresh = true;
        step([&] { txtFrom->SetFocus(); });
    } catch (const std::exception& e) {
        TraceError(e, where("Form_Load"));
    }
}

// Takes the factor returned by the global ResizecontrolDPI. At 1.0 or below only Label3's two-line
// caption changes. Above 1 the ticket caption is shortened, the title image moves 50 right and 100
// down, Close is aligned with Send's top and the close box gets 290 by 190.
void frmErrorReport1Form::ResizecontrolDPI() {
    const double factor = ::ResizecontrolDPI(this);
    if (factor <= 1.0) {
        step([&] {
            Label3->setCaption(QStringLiteral("Trouble Ticket No\r\n (If created already)"));
        });
        return;
    }
    step([&] {
        // The full caption must become the tip before the short caption replaces it; in the other
        // order the tip would hold the short text.
        Label3->setToolTipText(Label3->Caption());
        Label3->setCaption(QStringLiteral("Trouble Ticket No ..."));
    });
    step([&] { imgTitleinfo->Move(imgTitleinfo->Left() + 50, imgTitleinfo->Top() + 100); });
    step([&] { cmdExit->setTop(cmdSend->Top()); });
    step([&] {
        PicClose->setWidth(290);
        PicClose->setHeight(190);
    });
}

void frmErrorReport1Form::Form_Unload(int& Cancel) {
    // The window cannot go while a send runs: the send still uses its controls.
    if (sending_) {
        // A nonzero Cancel keeps the window loaded; the send's controls and client stay in place.
        Cancel = 1;
        return;
    }
    // Drops any mail sender still held once the window really goes.
    poSendMail.reset();
}

void frmErrorReport1Form::Form_KeyUp(int& KeyCode, int Shift) {
    try {
        // Alt+S and Alt+C act like clicks on Send and Close; any error is traced, not passed on.
        if (IsAltLetter(KeyCode, Shift, 's'))
            cmdSend_Click();
        else if (IsAltLetter(KeyCode, Shift, 'c'))
            cmdExit_Click();
    } catch (const std::exception& e) {
        TraceError(e, where("Form_KeyUp"));
    }
}

void frmErrorReport1Form::Form_MouseMove(int, int, float, float) {
    step([&] { SetButtonState(cmdSend, ButtonNormal, lbl_cmdSend); });
    step([&] { SetButtonState(cmdExit, ButtonNormal, lbl_cmdExit); });
}

void frmErrorReport1Form::sendButtonUp(int Button) {
    // Any button but the right one sends; a right click does nothing.
    if (Button != forms::vbRightButton) cmdSend_Click();
}

void frmErrorReport1Form::exitButtonUp(int Button) {
    if (Button != forms::vbRightButton) cmdExit_Click();
}

void frmErrorReport1Form::cmdExit_Click() {
    try {
        Unload();
    } catch (const std::exception& e) {
        TraceError(e, where("cmdExit_Click"));
    }
}

void frmErrorReport1Form::txtTroubleTicket_Change() {
    try {
        txtSubject->setText(FeedbackSubject(txtTroubleTicket->Text()));
    } catch (const std::exception& e) {
        TraceError(e, where("txtTroubleTicket_Change"));
    }
}

// Only controls that report the type name "TextBox" and are forms::TextBox are emptied.
void frmErrorReport1Form::ClearTextBoxesOnForm() {
    for (forms::Control* c : Controls())
        if (c->TypeName() == QLatin1String("TextBox"))
            if (auto* box = dynamic_cast<forms::TextBox*>(c)) box->setText(QString());
}

void frmErrorReport1Form::cmdReset_Click() {
    try {
        ClearTextBoxesOnForm();
        lblProgress->setCaption(QString());
        // The login name is put back after the boxes are emptied, so the locked name box does not
        // stay blank.
        txtFromName->setText(strLoginName);
    } catch (const std::exception& e) {
        TraceError(e, where("cmdReset_Click"));
    }
}

// Chosen files are joined in order: "a.txt" then "b.txt" on an empty box give "a.txt;b.txt". A
// cancelled dialog returns no names and the box keeps its text.
void frmErrorReport1Form::cmdBrowse_Click() {
    try {
        const QStringList files = QFileDialog::getOpenFileNames(window());
        for (const QString& f : files) {
            const QString now = txtAttach->Text();
            txtAttach->setText(now.isEmpty() ? f : now + QLatin1Char(';') + f);
        }
    } catch (const std::exception& e) {
        TraceError(e, where("cmdBrowse_Click"));
    }
}

void frmErrorReport1Form::txtQty_KeyPress(int& KeyAscii) {
    const bool digit = KeyAscii >= '0' && KeyAscii <= '9';
    // Only digits and Backspace get through; any other key is made 0 and so swallowed.
    if (!digit && KeyAscii != forms::vbKeyBack) KeyAscii = 0;
}

QString frmErrorReport1Form::GetSystemSettings() {
    return BuildReportHeader(txtFrom->Text(), txtContactNumber->Text());
}

// Checks run in order and the first failure wins: a blank e-mail address (after trimming) shows
// message 12, an empty message shows 14, an address that is not an e-mail address raises window
// error 105. Each failure moves the focus to the box at fault and returns false. A message of
// blanks only is not trimmed and passes. Any exception is traced and counts as not valid.
bool frmErrorReport1Form::ValidateLogMail() {
    try {
        Options->WriteTrace(QStringLiteral("Enter ValidateLogMail"));
        if (platform::Trim(txtFrom->Text()).isEmpty()) {
            MesgBox->MessageBox(GetMessageText(12), 0, 0, strProductTitle);
            step([&] { txtFrom->SetFocus(); });
            return false;
        }
        if (txtMsg->Text().isEmpty()) {
            MesgBox->MessageBox(GetMessageText(14), 0, 0, strProductTitle);
            step([&] { txtMsg->SetFocus(); });
            return false;
        }
        if (!objStrUtil->IsEmailAddress(txtFrom->Text())) {
            KXwinError(105);
            step([&] { txtFrom->SetFocus(); });
            return false;
        }
        Options->WriteTrace(QStringLiteral("Exit ValidateLogMail"));
        return true;
    } catch (...) {
        Options->WriteTrace(
            QStringLiteral("Error in Validatelogmail function of Error report screen"));
        return false;
    }
}

void frmErrorReport1Form::cmdSend_Click() {
    // A click, key or callback that arrives while a send runs does nothing, since events are let
    // through during the send.
    if (sending_ || !ValidateLogMail()) return;
    sending_ = true;
    bool statusShown = false;
    // Disabling the window takes the keyboard focus away; it goes back where it was.
    QPointer<QWidget> hadFocus = window() ? window()->focusWidget() : nullptr;
    try {
        cmdSend->setEnabled(false);
        SetButtonState(cmdSend, ButtonDisabled, lbl_cmdSend);
        bSendFailed = false;
        setEnabled(false);
        setMousePointer(forms::vbHourglass);
        // The report is built from the boxes as they stand at the click, before any events are let
        // through.
        QString report =
            GetSystemSettings() + QStringLiteral("\r\n") + BuildMessagePart(txtMsg->Text());
        // Pending events run while the window is already disabled, so the user cannot change the
        // fields meanwhile.
        DoEvents();
        DoEvents();
        lblProgress->setCaption(QString());
        lblProgress->setVisible(true);
        lblProgress->setCaption(kStatusSending);
        // Tells the catch that the sending text is showing and must be replaced.
        statusShown = true;
        BuildReportBody(report);
        poSendMail = NewWebClient();
        if (!poSendMail)
            throw VbError(429, QStringLiteral("ActiveX component can't create object"));
        poSendMail->Progress = [this](long percent) {
            step([&] {
                // A progress call of 42 shows "42% complete".
                lblProgress->setCaption(QString::number(percent) + QStringLiteral("% complete"));
            });
        };
        poSendMail->SendFailed = [this](const QString& explanation) {
            step([&] {
                MesgBox->MessageBox(GetMessageText(11) + explanation + GetMessageText(1011), 0, 0,
                                    strProductTitle);
            });
            // Read after SendMail returns to choose the final status text.
            bSendFailed = true;
            step([&] { lblProgress->setCaption(QString()); });
        };
        poSendMail->SendSuccesful = [this] {
            // This text lasts only until SendMail returns; the line after the send overwrites it
            // with the sent or failed text.
            step([&] { lblProgress->setCaption(QStringLiteral("Send Successful!")); });
        };
        // The body is the report, a blank line and the release line; the sender's address is
        // trimmed as validated.
        poSendMail->SendMail(ServiceSetting(QStringLiteral("SupportMailbox")),
                             platform::Trim(txtSubject->Text()),
                             report + QStringLiteral("\r\n\r\n") + kReportReleaseLine,
                             platform::Trim(txtFrom->Text()), 0);
        // No client is kept between sends; the next send makes a new one.
        poSendMail.reset();
        lblProgress->setCaption(bSendFailed ? kStatusFailed : kStatusSent);
    } catch (const std::exception& e) {
        TraceError(e, where("cmdSend_Click"));
        poSendMail.reset();
        // Nothing was sent: the status line must not go on saying that a send runs.
        if (statusShown) step([&] { lblProgress->setCaption(kStatusFailed); });
    }
    // Whatever happened, the window is usable again.
    step([&] { setMousePointer(forms::vbDefault); });
    step([&] { cmdSend->setEnabled(true); });
    step([&] { SetButtonState(cmdSend, ButtonNormal, lbl_cmdSend); });
    step([&] { setEnabled(true); });
    step([&] {
        // The focus goes back only when the control still exists and is enabled.
        if (hadFocus && hadFocus->isEnabled()) hadFocus->setFocus();
    });
    sending_ = false;
}
