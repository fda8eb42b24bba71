/*
 * Runs the sign-in window. It builds the controls and loads the saved username, password and SSL
 * choice from the user profile. It then turns buttons, Enter, Space and Alt keys into DoLogin,
 * cmdcancel_Click or Setting_Click. DoLogin refuses to start a second sign-in while one runs and
 * afterwards handles a cancel request or a busy account store. runDoLogin checks the input and
 * resolves an email address to an account name by a server lookup. It then initialises the engine
 * and calls LoginStep1; on success it shows the main window and unloads. busy and release bracket
 * the wait, and bOkClickArmed is shared by the click, mouse-up and key paths so that one gesture
 * starts one sign-in.
 */
#include "signin/Login.h"

#include "browser/Ruzud.h"
#include "browser/SkinImageLists.h"
#include "components/engine/ServiceEngine.h"
#include "components/webclient/WebClient.h"
#include "core/Artwork.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/ServiceSettings.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/Runtime.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"
#include "signin/Proxysetting.h"
#include "signin/SignIn.h"
#include "signin/WebRequest.h"
#include "signin/clsController.h"
#include "signin/frmSelectUserName.h"

forms::FormRef<LoginForm> Login;

namespace {
using vb::step;

const QString kTitle = QStringLiteral("Orvane for Quillmere - Zazavez Azivizo");
constexpr unsigned kFieldBack = 16185078;  // red, green and blue 246
// Appended after message 510 when the account lookup is refused or returns nothing.
const QString kFirewallHint = QStringLiteral(
    "Login may also fail if firewall settings do not allow necessary privileges for the "
    "application to run. If you are behind a proxy server, make sure to set the proxy server "
    "settings under 'Settings'.");

// A function-local static, so the opener exists before any LoginForm is created and is shared by
// every instance; while it is empty, Setting_Click falls back to the modal proxy settings window.
std::function<void(forms::Form*)>& settingsOpener() {
    static std::function<void(forms::Form*)> opener;
    return opener;
}

void showMessage(const QString& text, int icon) {
    // Once the sign-in is stopped, later failures stay silent instead of stacking message boxes.
    if (SignInStopped()) return;  // a stopped sign-in says nothing more
    MesgBox->MessageBox(text, icon, 0, strProductTitle);
}

// Writes the first-login marker into the signed-in account's server file.
void writeFirstLoginMarker() {
    const QString account = platform::Trim(strUserName);
    if (!IsSafeNameComponent(account)) return;
    const QString file = AppPath() + QLatin1Char('/') + strAppType + QLatin1Char('/') + account +
                         QStringLiteral("/orvaneserver.ini");
    QString why;
    // A failed write is only traced and the sign-in goes on.
    if (!platform::WritePrivateProfileString(QStringLiteral("Orvane"), QStringLiteral("FirstLogin"),
                                             QStringLiteral("1"), file, &why))
        Options->WriteTrace(QStringLiteral("Error in writeFirstLoginMarker: ") +
                            FileNotChangedText(file, why));
}
}  // namespace

// With no border, the window is dragged through lblCapbar; KeyPreview lets Form_KeyDown and
// Form_KeyUp see keys before the focused control, which the Enter, Space and Alt handling depends
// on.
LoginForm::LoginForm() : Form(QStringLiteral("Login")) {
    BorderStyle = 0;
    KeyPreview = true;
    StartUpPosition = forms::vbStartUpScreen;
}

LoginForm::~LoginForm() = default;

void LoginForm::SetSettingsWindowOpener(std::function<void(forms::Form*)> opener) {
    settingsOpener() = std::move(opener);
}

void LoginForm::ResetWebClient() {
    // webRequest() makes a fresh client on its next call.
    webRequest_.reset();
}

IWebClient* LoginForm::webRequest() {
    // The client is created lazily and kept until ResetWebClient.
    if (!webRequest_) webRequest_ = NewWebClient();
    return webRequest_.get();
}

void LoginForm::CreateControls() {
    Make(ImageList1QM, QStringLiteral("ImageList1QM"));
    // Each image is drawn only when it is first used, not here.
    for (const QString& key : artwork::LoginImageKeys())
        ImageList1QM->AddDrawnWhenUsed(
            key, [key] { return artwork::Draw(key); }, artwork::ImageSize(key));

    Make(picbkgrd, QStringLiteral("picbkgrd"));
    picbkgrd->setAutoSize(true);
    picbkgrd->setVisible(false);

    // The labels over the lower part of the background; kept disabled.
    Make(Image1, QStringLiteral("Image1"));
    Image1->Move(0, 4080, 2400, 345);
    Make(Image2, QStringLiteral("Image2"));
    Image2->Move(2400, 4080, 2400, 345);
    Make(Image3, QStringLiteral("Image3"));
    Image3->Move(4800, 4080, 2400, 345);
    Make(lblLink, QStringLiteral("lblLink"));
    lblLink->Move(120, 4110, 2000, 255);
    lblLink->setEnabled(false);

    Make(lblCapbar, QStringLiteral("lblCapbar"));
    lblCapbar->Move(0, 0, 7185, 855);
    // Moving the mouse over the caption bar drags the window, which has no title bar of its own.
    lblCapbar->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    Make(lblUsername, QStringLiteral("lblUsername"));
    lblUsername->Move(1080, 1590, 2055, 255);
    lblUsername->setCaption(QStringLiteral("Username/Email address"));
    Make(lblPassword, QStringLiteral("lblPassword"));
    lblPassword->Move(2120, 2070, 975, 255);
    lblPassword->setCaption(QStringLiteral("Password"));
    for (forms::Label* l : {lblUsername, lblPassword}) UseTahoma(l->widget());

    Make(txtUserName, QStringLiteral("txtUserName"));
    txtUserName->Move(2910, 1575, 3705, 300);
    txtUserName->setToolTipText(QStringLiteral("Enter the Username/Email address"));
    Make(txtPassword, QStringLiteral("txtPassword"));
    txtPassword->Move(2910, 2055, 3705, 300);
    txtPassword->setToolTipText(QStringLiteral("Enter the password"));
    txtPassword->setPasswordChar(QStringLiteral("*"));
    txtPassword->onGotFocus = [this] { txtPassword_GotFocus(); };
    for (forms::TextBox* t :
         {static_cast<forms::TextBox*>(txtUserName), static_cast<forms::TextBox*>(txtPassword)}) {
        UseTahoma(t->widget());
    }

    Make(Animation1, QStringLiteral("Animation1"));
    Animation1->Move(1215, 2415, 720, 720);
    Animation1->setVisible(false);

    Make(chk_ssllogin, QStringLiteral("chk_ssllogin"));
    chk_ssllogin->Move(2910, 2670, 1995, 315);
    chk_ssllogin->setCaption(QStringLiteral("SSL Encryption"));
    Make(ChkRemPasswd, QStringLiteral("ChkRemPasswd"));
    ChkRemPasswd->Move(2910, 3000, 4230, 315);
    ChkRemPasswd->setCaption(QStringLiteral("Remember Username/Email address and Password"));
    for (forms::CheckBox* c : {chk_ssllogin, ChkRemPasswd}) {
        UseTahoma(c->widget());
        c->onKeyPress = [this](int& k) { chk_KeyPress(k); };
    }

    struct Button {
        forms::PictureBox** face;
        forms::Label** caption;
        const char* name;
        const char* text;
        const char* tip;
        int left;
    };
    // Three picture buttons built from one table: each caption label sits inside its face's
    // container, and the lefts step by 1215 twips (2910, 4125, 5340).
    for (const Button& b :
         {Button{&cmdOK, &lbl_cmdOK, "cmdOK", "&Login", "Login", 2910},
          Button{&cmdCancel, &lbl_cmdCancel, "cmdCancel", "&Cancel", "Cancel", 4125},
          Button{&Setting, &lbl_Setting, "Setting", "&Settings",
                 "Modify proxy settings and Dial-up settings", 5340}}) {
        forms::PictureBox* face = Make(*b.face, QString::fromLatin1(b.name));
        face->Move(b.left, 3600, 1095, 345);
        face->setBackColor(kFieldBack);
        face->setToolTipText(QString::fromLatin1(b.tip));
        face->setMousePointer(forms::vbCustom);
        // Tab focus lets Form_KeyDown find the focused face with hasFocus when Space is pressed.
        face->widget()->setFocusPolicy(Qt::TabFocus);
        forms::Label* caption = Make(
            *b.caption, QStringLiteral("lbl_") + QString::fromLatin1(b.name), face->container());
        SetUpButtonCaption(caption, QString::fromLatin1(b.text));
        caption->setToolTipText(QString::fromLatin1(b.tip));
        // Hovering a caption lights its own button and returns the other two to normal.
        caption->onMouseMove = [this, face](int, int, float, float) { lbl_MouseMove(face); };
    }
    // Only cmdOK reacts to Click; Cancel and Settings act on mouse-up. Both a face and its caption
    // route mouse-up to the same handler.
    cmdOK->onClick = [this] { cmdOK_Click(); };
    cmdOK->onMouseUp = [this](int b, int s, float x, float y) { cmdOK_MouseUp(b, s, x, y); };
    cmdOK->onKeyPress = [this](int& k) { cmdOK_KeyPress(k); };
    lbl_cmdOK->onMouseUp = [this](int b, int s, float x, float y) { cmdOK_MouseUp(b, s, x, y); };
    cmdCancel->onMouseUp = [this](int b, int s, float x, float y) {
        cmdCancel_MouseUp(b, s, x, y);
    };
    lbl_cmdCancel->onMouseUp = [this](int b, int s, float x, float y) {
        cmdCancel_MouseUp(b, s, x, y);
    };
    Setting->onMouseUp = [this](int b, int s, float x, float y) { Setting_MouseUp(b, s, x, y); };
    lbl_Setting->onMouseUp = [this](int b, int s, float x, float y) {
        Setting_MouseUp(b, s, x, y);
    };

    QWidget::setTabOrder(txtUserName->widget(), txtPassword->widget());
    QWidget::setTabOrder(txtPassword->widget(), cmdOK->widget());
    QWidget::setTabOrder(cmdOK->widget(), cmdCancel->widget());
    QWidget::setTabOrder(cmdCancel->widget(), Setting->widget());
    QWidget::setTabOrder(Setting->widget(), chk_ssllogin->widget());
    QWidget::setTabOrder(chk_ssllogin->widget(), ChkRemPasswd->widget());
}

void LoginForm::Form_Load() {
    step([&] {
        const forms::StdPicture& pic = ImageList1QM->ListImages(QStringLiteral("kx_login")).Picture;
        // The picture is set only when its handle differs, so a reload does not assign the same
        // image again.
        if (picbkgrd->Picture().Handle() != pic.Handle()) picbkgrd->setPicture(pic);
    });
    // The main window's icon, from the skin it shares: the main window need not be loaded.
    step([&] { setIcon(SkinImageList4().ListImages(QStringLiteral("quillmere_ico")).Picture); });
    step([&] { DoEvents(); });
    step([&] { picbkgrd->setVisible(false); });
    step([&] { allButtonsNormal(); });
    step([&] {
        setHeight(picbkgrd->Height());
        const double dpi = 1440.0 / forms::Screen::TwipsPerPixelX();
        // Adds a border allowance: TwipsPerPixelX 15 gives 96 dpi and +8 twips, while 10 gives 144
        // dpi and +15.
        setWidth(picbkgrd->Width() + (dpi <= 96 ? 8 : 15));
    });
    // picbkgrd stays hidden; its picture is painted straight onto the form.
    step([&] { PaintPicture(picbkgrd->Picture(), 0, 0, picbkgrd->Width(), picbkgrd->Height()); });
    step([&] {
        lblUsername->setBackColor(kFieldBack);
        lblPassword->setBackColor(kFieldBack);
        chk_ssllogin->setBackColor(kFieldBack);
        ChkRemPasswd->setBackColor(kFieldBack);
    });
    step([&] {
        Image1->setEnabled(false);
        Image2->setEnabled(false);
        Image3->setEnabled(false);
    });
    step([&] { SetFormIconFromFile(this); });
    // Armed, so the first cmdOK Click starts a sign-in.
    bOkClickArmed = true;
    step([&] {
        cmdCancel->setEnabled(true);
        SetButtonState(cmdCancel, ButtonNormal, lbl_cmdCancel);
    });
    bLoginAbort = false;
    step([&] { setMousePointer(forms::vbDefault); });
    // Must run before the DPI and caption fitting below, which measure the controls.
    step([&] { ReadIni(); });
    // The profile lives in the data folder, which the first run of the client makes (owner-only,
    // as it holds secrets).
    step([&] {
        if (!platform::FolderExists(DataFolder())) platform::CreateOwnerOnlyFolder(DataFolder());
    });
    step([&] {
        // Each profile default is written only when the entry is missing; a desktopnotify of "" or
        // "False" is stored as "0".
        if (Transfer->Trf_ReadUserProfile(QStringLiteral("TempFolder")).isEmpty())
            Transfer->Trf_WriteUserProfile(QStringLiteral("TempFolder"), QString());
    });
    step([&] {
        if (Transfer->Trf_ReadUserProfile(QStringLiteral("outgoingserver")).isEmpty())
            Transfer->Trf_WriteUserProfile(QStringLiteral("outgoingserver"),
                                           ServiceSetting(QStringLiteral("SmtpServer")));
    });
    step([&] {
        const QString n = Transfer->Trf_ReadUserProfile(QStringLiteral("desktopnotify"));
        if (n.isEmpty() || n == QLatin1String("False"))
            Transfer->Trf_WriteUserProfile(QStringLiteral("desktopnotify"), QStringLiteral("0"));
    });
    step([&] { ResizecontrolDPI(); });
    // Runs after the DPI resize, because that resize changes the lefts and fonts it measures.
    step([&] { keepCaptionsBesideFields(); });
    step([&] { clsRounder().RoundedBorder(this); });
    bSkipActivateRefresh = true;
    // The window has no title bar of its own; its caption names it to the desktop.
    step([&] { setCaption(kTitle); });
    step([&] { txtUserName->SetFocus(); });
}

// Reads the saved choices. StatusKey missing means "remember" checked; "0" or "1" sets the box;
// any other value leaves the box as it was, and the branch below follows it.
void LoginForm::ReadIni() {
    const QString s = Transfer->Trf_ReadUserProfile(QStringLiteral("StatusKey"));
    if (!s.isEmpty()) {
        step([&] {
            std::optional<double> v = platform::ParseNumber(s.trimmed());
            if (v && (*v == 0 || *v == 1)) ChkRemPasswd->setValue(int(*v));
        });
        if (ChkRemPasswd->Value() == forms::vbChecked) {
            step([&] {
                txtUserName->setText(
                    platform::Trim(Transfer->Trf_ReadUserProfile(QStringLiteral("UserName_View"))));
            });
            step([&] {
                // The password is read under the name just filled in, so the username must be set
                // first.
                txtPassword->setText(
                    platform::Trim(Transfer->Trf_ReadUserProfile(txtUserName->Text(), true)));
            });
        } else {
            // An unchecked box leaves both fields empty and stores nothing.
            txtUserName->setText(QString());
            txtPassword->setText(QString());
            ChkRemPasswd->setValue(forms::vbUnchecked);
        }
    } else {
        ChkRemPasswd->setValue(forms::vbChecked);
    }
    const QString t = Transfer->Trf_ReadUserProfile(QStringLiteral("SSLKey"));
    // SSLKey follows the same rule as StatusKey: a missing entry turns SSL on.
    if (!t.isEmpty()) {
        step([&] {
            std::optional<double> v = platform::ParseNumber(t.trimmed());
            if (v && (*v == 0 || *v == 1)) chk_ssllogin->setValue(int(*v));
        });
    } else {
        chk_ssllogin->setValue(forms::vbChecked);
    }
    // The animation is loaded now but stays hidden until busy() plays it.
    step([&] { Animation1->Open(AppPath() + QStringLiteral("/images/ConnectionQM.avi")); });
    step([&] { Animation1->setVisible(false); });
}

void LoginForm::keepCaptionsBesideFields() {
    // The fonts here may be wider than the ones the layout was drawn for. A label's text ends a
    // little before its field (the label moves left when it would not) ...
    constexpr int kGap = 90;
    const std::pair<forms::Label*, forms::Control*> rows[] = {{lblUsername, txtUserName},
                                                              {lblPassword, txtPassword}};
    for (const auto& [label, field] : rows) {
        const QFontMetrics fm(label->label()->font());
        const int textWidth = forms::PxToTwipsX(fm.horizontalAdvance(label->Caption()) + 1);
        const int right = field->Left() - kGap;
        // Example: lblUsername at left 1080 and its field at 2910 give a right limit of 2820; text
        // 1900 twips wide would end at 2980, so the label moves to left 920 with width 1900.
        if (label->Left() + textWidth > right) {
            label->setLeft(right - textWidth);
            label->setWidth(textWidth);
        }
    }
    // ... and the check boxes' texts end at the fields' right edge (in a smaller font when they
    // would not).
    const int fieldsRight = txtPassword->Left() + txtPassword->Width();
    for (forms::CheckBox* c : {chk_ssllogin, ChkRemPasswd}) {
        const int room = forms::TwipsToPxX(fieldsRight - c->Left());
        QFont f = c->box()->font();
        // Shrinks in 0.25 pt steps until the text fits in the room (in pixels) or the size is 6.5
        // pt or less, so an overlong caption may still overflow.
        while (c->box()->sizeHint().width() > room && f.pointSizeF() > 6.5) {
            f.setPointSizeF(f.pointSizeF() - 0.25);
            c->box()->setFont(f);
        }
    }
}

void LoginForm::ResizecontrolDPI() {
    DpiRules rules;
    rules.exemptHeight = {QStringLiteral("Animation1")};
    rules.exemptWidth = {QStringLiteral("Animation1")};
    // The fixed twip adjustments below apply only when the shared resize returns a factor above
    // 1.0; Animation1 keeps its size in that pass and is set to 580 here.
    if (::ResizecontrolDPI(this, rules) <= 1.0) return;
    step([&] {
        setWidth(Width() + 1215);
        setHeight(Height() + 800);
    });
    step([&] { chk_ssllogin->setHeight(chk_ssllogin->Height() - 50); });
    step([&] { ChkRemPasswd->setHeight(ChkRemPasswd->Height() - 50); });
    step([&] {
        lblUsername->setWidth(1825);
        lblUsername->setHeight(225);
        lblUsername->setLeft(500);
    });
    step([&] { lblPassword->setLeft(1575); });
    step([&] {
        ChkRemPasswd->setWidth(3000);
        ChkRemPasswd->setHeight(400);
    });
    step([&] {
        ChkRemPasswd->setLeft(txtPassword->Left());
        chk_ssllogin->setLeft(txtPassword->Left());
    });
    step([&] {
        Animation1->setWidth(580);
        Animation1->setHeight(580);
    });
}

void LoginForm::allButtonsNormal() {
    QString key = QStringLiteral("button_enb");
    step([&] { SetButtonState(cmdOK, ButtonNormal, lbl_cmdOK, key); });
    step([&] { SetButtonState(cmdCancel, ButtonNormal, lbl_cmdCancel, key); });
    step([&] { SetButtonState(Setting, ButtonNormal, lbl_Setting, key); });
}

void LoginForm::Form_Activate() {
    try {
        for (int i = 0; i < 4; ++i) DoEvents();
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure Form_Activate of Form Login"));
    }
}

// Moving over the bare form clears any hover look left on a button.
void LoginForm::Form_MouseMove(int, int, float, float) {
    allButtonsNormal();
}

void LoginForm::lbl_MouseMove(forms::PictureBox* button) {
    const std::pair<forms::PictureBox*, forms::Label*> all[] = {
        {cmdOK, lbl_cmdOK}, {cmdCancel, lbl_cmdCancel}, {Setting, lbl_Setting}};
    for (const auto& pair : all)
        step([&] {
            SetButtonState(pair.first, pair.first == button ? ButtonHover : ButtonNormal,
                           pair.second);
        });
}

void LoginForm::Form_KeyDown(int& KeyCode, int Shift) {
    if (KeyCode == forms::vbKeyReturn) {
        // Disarmed, so that a Click cmdOK may still raise for this key only re-arms instead of
        // starting a second sign-in.
        bOkClickArmed = false;
        // The key ends here: the control with the focus does not start a second sign-in.
        KeyCode = 0;
        DoLogin();
    } else if (KeyCode == forms::vbKeyEscape) {
        KeyCode = 0;
        cmdcancel_Click();
        bOkClickArmed = false;
    } else if (KeyCode == forms::vbKeySpace && Shift == 0) {
        // Space presses the picture button that shows the focus mark, as it does a push
        // button. It is answered here, before the button sees the key, so that a window the
        // command opens gets its own keys.
        forms::PictureBox* focused = nullptr;
        for (forms::PictureBox* face : {cmdOK, cmdCancel, Setting})
            if (face && face->widget()->hasFocus()) focused = face;
        // With no picture button focused, Space stays with the focused control (for example, it
        // toggles a check box).
        if (!focused) return;
        KeyCode = 0;
        bOkClickArmed = false;
        if (focused == cmdOK)
            DoLogin();
        else if (focused == cmdCancel)
            cmdcancel_Click();
        else
            Setting_Click();
    }
}

void LoginForm::Form_KeyUp(int& KeyCode, int Shift) {
    // Alt+L, Alt+C and Alt+S match the underlined letters of the three button captions.
    if (IsAltLetter(KeyCode, Shift, 'L')) {
        bOkClickArmed = false;
        DoLogin();
    } else if (IsAltLetter(KeyCode, Shift, 'C')) {
        cmdcancel_Click();
        bOkClickArmed = false;
    } else if (IsAltLetter(KeyCode, Shift, 'S')) {
        Setting_Click();
        bOkClickArmed = false;
    }
}

void LoginForm::cmdOK_Click() {
    // After a mouse-up or key has already started the sign-in and disarmed, this Click only
    // re-arms.
    if (bOkClickArmed)
        DoLogin();
    else
        bOkClickArmed = true;
}

void LoginForm::cmdOK_MouseUp(int Button, int, float, float) {
    bOkClickArmed = false;
    // A right-button release disarms without signing in.
    if (Button != forms::vbRightButton) DoLogin();
}

void LoginForm::cmdOK_KeyPress(int& KeyAscii) {
    // 13 is Enter, pressed while the button or a check box has the focus.
    if (KeyAscii == 13) DoLogin();
}

void LoginForm::chk_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) DoLogin();
}

void LoginForm::cmdCancel_MouseUp(int Button, int, float, float) {
    if (Button == forms::vbRightButton) return;
    cmdcancel_Click();
    bOkClickArmed = false;
}

void LoginForm::Setting_MouseUp(int Button, int, float, float) {
    if (Button == forms::vbRightButton) return;
    Setting_Click();
    bOkClickArmed = false;
}

void LoginForm::txtPassword_GotFocus() {
    try {
        SelectAllOnFocus(txtPassword);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure txtPassword_GotFocus of Form Login"));
    }
}

void LoginForm::cmdcancel_Click() {
    bLoginAbort = true;
    // With no completed sign-in in this run (iLoginCount 0), Cancel ends the program at once;
    // otherwise the window unloads and Form_Unload decides.
    if (iLoginCount == 0) platform::EndProgram(0);
    bDisconnected = true;
    step([&] { Unload(); });
}

void LoginForm::Form_Unload(int&) {
    bool mainShown = false;
    step([&] { mainShown = Ruzud.IsLoaded() && Ruzud.instance()->Visible(); });
    // Closing the sign-in window over a visible main window only closes it; any other close ends
    // the program.
    if (mainShown) return;
    bDisconnected = true;
    platform::EndProgram(0);
}

void LoginForm::Setting_Click() {
    try {
        if (settingsOpener())
            settingsOpener()(this);
        else
            Proxysetting->Show(forms::vbModal, this);
        // The settings window may unload this one, so the focus is restored only when it is still
        // loaded.
        if (IsLoaded()) txtUserName->SetFocus();
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure Setting_Click of Form Login"));
    }
}

void LoginForm::busy() {
    step([&] {
        Animation1->setVisible(true);
        Animation1->Play();
    });
    step([&] {
        Setting->setEnabled(false);
        SetButtonState(Setting, ButtonDisabled, lbl_Setting);
    });
    step([&] {
        // The whole window is disabled during the wait, so its controls take no input until
        // release().
        setEnabled(false);
        setMousePointer(forms::vbHourglass);
    });
}

void LoginForm::release(bool focus) {
    // Does nothing once the window is gone, since a sign-in may have unloaded it.
    if (!IsLoaded()) return;
    step([&] {
        Animation1->Stop();
        Animation1->setVisible(false);
    });
    step([&] {
        cmdCancel->setEnabled(true);
        SetButtonState(cmdCancel, ButtonNormal, lbl_cmdCancel);
    });
    step([&] {
        Setting->setEnabled(true);
        SetButtonState(Setting, ButtonNormal, lbl_Setting);
    });
    step([&] {
        setEnabled(true);
        setMousePointer(forms::vbDefault);
    });
    if (focus) step([&] { txtUserName->SetFocus(); });
}

void LoginForm::DoLogin() {
    // One sign-in at a time: a key or click that arrives while one runs starts nothing.
    if (loginRunning_ || !IsLoaded()) return;
    loginRunning_ = true;
    // Both flags start clear, so only what this sign-in reports is acted on afterwards.
    SetSignInCancelRequested(false);
    SetSignInStoreBusy(false);
    try {
        // The sign-in's waits for the account store are held as its lookups' waits are.
        const LocalStore::LockWaitScope storeWaits = SignInStoreWaits();
        runDoLogin();
    } catch (...) {
        // On an escaping exception the guard and both flags are reset before rethrowing, so the
        // next attempt is not blocked.
        loginRunning_ = false;
        SetSignInCancelRequested(false);
        SetSignInStoreBusy(false);
        throw;
    }
    loginRunning_ = false;
    // Esc or Cancel during a lookup: the sign-in has stopped, now Cancel does what it does.
    if (SignInCancelRequested()) {
        SetSignInCancelRequested(false);
        SetSignInStoreBusy(false);
        cmdcancel_Click();
        return;
    }
    // The store stayed busy: the window, with the name and password as typed, is the user's
    // again, and the message says why the sign-in stopped.
    if (SignInStoreBusy()) {
        SetSignInStoreBusy(false);
        if (!IsLoaded()) return;
        MesgBox->MessageBox(kStoreBusyText, 3, 0, strProductTitle);
        if (IsLoaded()) step([&] { txtUserName->SetFocus(); });
    }
}

void LoginForm::runDoLogin() {
    // Stays empty when an exception stops the sign-in; value_or(false) then counts it as a
    // failure.
    std::optional<bool> result;
    QString name;
    try {
        busy();
        if (!CheckLoginData()) {
            release(false);
            return;
        }
        const QString typed = platform::Trim(txtUserName->Text());
        // A name containing '@' is treated as an email address, lowercased and resolved by lookup;
        // any other name is used as typed.
        if (typed.contains(QLatin1Char('@'))) {
            const QString address = typed.toLower();
            if (!IsValidEmail(address)) {
                step([&] {
                    Animation1->Stop();
                    Animation1->setVisible(false);
                });
                showMessage(GetMessageText(230), 0);
                release(true);
                return;
            }
            QString err;
            const QString query = QStringLiteral("email=") + URLEncode(address);
            QString reply =
                LookupRequest(webRequest(), AccountServerHost(),
                              QStringLiteral("/cgi-bin/orvanee_get_email_user.cgi?"), query, err);
            if (IsCacheAccessDenied(err)) {
                // The proxy refused the account server: ask the lookup host instead.
                err = QStringLiteral("Cache Access Denied.");
                reply.clear();
                reply = LookupRequest(webRequest(), LookupHostName(),
                                      QStringLiteral("/cgi-bin/get_email_user?"), query, err);
                // The error text is cleared after the retry, so the check below sees none from
                // either lookup.
                err.clear();
            }
            if (reply.contains(QLatin1String("Unauthorized")) || reply.isEmpty()) {
                // A store that cannot be read is said as such, not as a wrong address.
                if (!(reply.isEmpty() && ShowStoreUnreadable(err)))
                    showMessage(GetMessageText(510) + dav_geterrorstring() +
                                    QStringLiteral("\r\n\r\n") + kFirewallHint,
                                3);
                step([&] {
                    Animation1->Stop();
                    Animation1->setVisible(false);
                });
                release(true);
                return;
            }
            strDisplayUserName = reply;
            const QString trimmed = platform::Trim(reply);
            // Space-separated names: "ann bob" gives two entries and opens the chooser; a single
            // name is used directly.
            const QStringList names = trimmed.split(QLatin1Char(' '));
            // Newlines are removed before the "Not found" comparison, so a reply ending in a line
            // break still matches.
            const QString flat = platform::Trim(QString(reply).remove(QLatin1Char('\n')));
            if (trimmed.isEmpty() || flat == QLatin1String("Not found")) {
                step([&] {
                    Animation1->Stop();
                    Animation1->setVisible(false);
                });
                showMessage(GetMessageText(227), 3);
                release(true);
                return;
            }
            if (names.size() > 1) {
                step([&] { Animation1->setVisible(false); });
                frmSelectUserName.instance()->strUserNames = flat;
                frmSelectUserName->Show(forms::vbModal, this);
                DoEvents();
                const QString chosen = frmSelectUserName.instance()->strUserNames;
                step([&] { Animation1->setVisible(true); });
                // An empty choice means the chooser was closed without a name, so the sign-in
                // stops.
                if (chosen.isEmpty()) {
                    step([&] {
                        Animation1->Stop();
                        Animation1->setVisible(false);
                    });
                    DoEvents();
                    release(true);
                    return;
                }
                // The chosen account replaces the typed address in the field.
                txtUserName->setText(chosen);
                DoEvents();
                name = chosen;
            } else {
                step([&] { Animation1->setVisible(false); });
                DoEvents();
                name = names.first();
                step([&] { Animation1->setVisible(true); });
            }
        } else {
            name = typed;
        }

        // The engine is initialised once for the program folder before the sign-in.
        {
            std::unique_ptr<IServiceEngine> engine = CreateServiceEngine();
            // When no engine is created, its initialisation is skipped and the sign-in still goes
            // on.
            if (engine) {
                QString folder = AppPath();
                int mode = 1;
                QString user;
                QString appType = QStringLiteral("OrvaneQM");
                engine->Init(folder, mode, user, appType);
            }
        }

        // Name and password are trimmed; the two check boxes are passed as their 0 or 1 values.
        result = LoginStep1(platform::Trim(name), platform::Trim(txtPassword->Text()),
                            short(chk_ssllogin->Value()), short(ChkRemPasswd->Value()));
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in Login, Reason: ") +
                            QString::number(ErrNumber(e)) + QStringLiteral("  ") +
                            ErrDescription(e));
        // The hosts of the lookups come from the service settings: without them the sign-in
        // stops, and says why.
        if (IsServiceSettingsUnreadable(e)) ShowSettingsUnreadable(ErrDescription(e));
        release(false);
        return;
    }

    // A false or missing result releases the window without moving the focus.
    if (!result.value_or(false)) {
        release(false);
        return;
    }
    step([&] {
        // bFirstLogin is true only for this first marker write.
        bFirstLogin = true;
        writeFirstLoginMarker();
    });
    bFirstLogin = false;
    step([&] {
        WriteProfileToRegistry(QStringLiteral("CurrLogin"),
                               platform::Trim(QString(name).remove(QChar(10))));
    });
    step([&] { setMousePointer(forms::vbDefault); });
    step([&] {
        cmdCancel->setEnabled(true);
        SetButtonState(cmdCancel, ButtonNormal, lbl_cmdCancel);
    });
    step([&] {
        Setting->setEnabled(true);
        SetButtonState(Setting, ButtonNormal, lbl_Setting);
    });
    step([&] { setEnabled(true); });
    // On the first successful sign-in of the run, the log sizes are checked and an empty bkupmode
    // defaults to "0".
    if (iLoginCount == 1) {
        bDisconnected = false;
        step([&] { CheckLogFileSizes(); });
        step([&] {
            if (Transfer->Trf_ReadUserProfile(QStringLiteral("bkupmode")).isEmpty())
                Transfer->Trf_WriteUserProfile(QStringLiteral("bkupmode"), QStringLiteral("0"));
        });
    }
    // The marker is written a second time, now with bFirstLogin cleared.
    step([&] { writeFirstLoginMarker(); });
    step([&] { Ruzud->ColumnRemoteTreeView->setVisible(true); });
    // The main window is shown before Unload, so Form_Unload finds it visible and does not end the
    // program.
    step([&] { Ruzud->Show(forms::vbModeless); });
    step([&] { Unload(); });
}
