/*
 * Lets the user view and store the client's proxy server settings (address, port, and an optional
 * user and password) and its dial-up connection settings. Form_Load fills the fields from the user
 * and proxy profiles. The check boxes' Click handlers then move the dependent fields between open,
 * shut and locked looks through setField and paintField, which share the per-field backgrounds
 * kept in fieldBack_. A Save checks the entries, writes the dial-up values to the registry and
 * user profile, then the proxy values to the proxy profile and the scrambled password to its own
 * file, and puts the profile back if the password write fails. After a full save the cached web
 * clients, here and in the sign-in window if it exists, are dropped so that later lookups use the
 * new proxy; the module procedures split a system proxy value into server and port and gather
 * dial-up entry names.
 */
#include "signin/Proxysetting.h"

#include <QComboBox>
#include <QLineEdit>
#include <cerrno>

#include "browser/SkinImageLists.h"
#include "components/webclient/StandardWebClient.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"
#include "core/modGeneral.h"
#include "platform/DialUp.h"
#include "platform/Registry.h"
#include "platform/SessionProxy.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"
#include "signin/Login.h"

forms::FormRef<ProxysettingForm> Proxysetting;
// Dial-up entry names shared by two procedures: GetRASEntries appends to it, and EnumeratingISP
// empties it first and then reads it back. Its positions start at 1, as the calls Item(1) and
// Remove(1) show.
StringCollection colRasEntries;

namespace {
using vb::step;

// Colours (0x00BBGGRR).
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kProxyShutBack = 0xECF1F2;  // red 242, green 241, blue 236
constexpr unsigned kAuthShutBack = 0xC0C0C0;   // red, green and blue 192
constexpr unsigned kGrayText = 0x808080;       // the system's grey text
constexpr unsigned kButtonFace = 0xD8E9EC;     // the system's button face (locked fields)
constexpr unsigned kBodyBack = 0xF6F6F6;       // the window's body under the title band

// Registry paths under the user hive (hkcu) or the machine hive (hklm). kRemoteProfile ends in a
// backslash so that a connection's name can be appended to form its profile key, e.g.
// kRemoteProfile + "Office".
const QString kInternetSettings =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
const QString kRemoteAccess = QStringLiteral("RemoteAccess");
const QString kRemoteProfile = QStringLiteral("RemoteAccess\\Profile\\");
const QString kAutoDialDefault = QStringLiteral("SOFTWARE\\Microsoft\\RAS AutoDial\\Default");
// Texts shown by SaveProxySettings and DialupEnabled_Click; the numbered texts those procedures
// also show come from GetMessageText instead.
const QString kBadAddress = QStringLiteral(
    "Enter the proxy address as a machine name or IP address, without a port; it may start with "
    "http:// or https://.");
const QString kBadPort = QStringLiteral("Enter the proxy port as a number from 1 to 65535.");
const QString kNotSaved = QStringLiteral(
    "The proxy server and dial-up settings could not be saved. The trace file tells why.");
const QString kProxyNotSaved = QStringLiteral(
    "The proxy server settings could not be saved; the proxy stored before is kept. The trace "
    "file tells why.");
const QString kProxyNotSavedDialUpSaved = QStringLiteral(
    "The proxy server settings could not be saved; the proxy stored before is kept (the dial-up "
    "settings were saved). The trace file tells why.");
const QString kPasswordNotSaved = QStringLiteral(
    "The proxy address, port and user name were saved, but the proxy password could not be: the "
    "password stored before is kept. The trace file tells why.");
const QString kPasswordNoKey = QStringLiteral(
    "The proxy password cannot be kept: the service settings (service.ini) cannot be read. The "
    "trace file tells why.");
const QString kPasswordNotKept = QStringLiteral(
    "The proxy password can hold only letters and signs of Western European languages "
    "(the Windows-1252 code page); it cannot be kept.");

platform::RegKey hkcu() {
    return platform::HiveKey(platform::RegHive::CurrentUser);
}
platform::RegKey hklm() {
    return platform::HiveKey(platform::RegHive::LocalMachine);
}

// Builds the location text that traces carry, e.g. where("Reset_Click") gives "in procedure
// Reset_Click of Form Proxysetting". makeField builds the same shape for its fields' focus
// handlers.
QString where(const char* procedure) {
    return QStringLiteral("in procedure ") + QString::fromLatin1(procedure) +
           QStringLiteral(" of Form Proxysetting");
}

// The keys that the system keeps for the Internet settings and the dial-up connections (one
// profile key per connection); the window's values are stored only into existing keys.
void systemKeysPresent() {
    platform::RegistryStore store = ClientRegistry();
    platform::RegKey k;
    // Each key is created up front, when Form_Load runs, so that the later writes from
    // DialupEnabled_Click and SaveProxySettings find their keys.
    store.CreateKey(hkcu(), kInternetSettings, &k);
    store.CreateKey(hkcu(), kRemoteAccess, &k);
    store.CreateKey(hklm(), kAutoDialDefault, &k);
    QStringList names;
    int sysErr = 0;
    // Profile keys are made only when the entries can be listed (a zero return); otherwise no
    // per-connection key is created by this step.
    if (platform::EnumDialUpEntries(QString(), &names, &sysErr) == 0)
        for (const QString& name : names) store.CreateKey(hkcu(), kRemoteProfile + name, &k);
}

bool setDword(const platform::RegKey& hive, const QString& key, const QString& name, int v) {
    // Passes the value as a signed 32-bit integer tagged REG_DWORD and returns Setkeyvalue's
    // success flag, which the callers chain so that a single failure decides the message.
    return Setkeyvalue(hive, key, name, QVariant::fromValue<qint32>(v), platform::REG_DWORD);
}

// A port as a web lookup can use it: a whole number from 1 to 65535 in ASCII digits.
bool IsUsablePort(const QString& port) {
    // The length test comes first: five digits at most means toInt cannot overflow, and an empty
    // string is refused before toInt could read it as 0. For example, "8080" passes, "0" and
    // "65536" fail the range, and "+80" fails the digit check (callers trim first).
    if (port.isEmpty() || port.size() > 5) return false;
    for (QChar c : port)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    const int n = port.toInt();
    return n >= 1 && n <= 65535;
}

// Shows a numbered message text with the given icon under the product title.
void message(int number, int icon) {
    MesgBox->MessageBox(GetMessageText(number), icon, 0, strProductTitle);
}
}  // namespace

// ---- Module procedures ----

void SplitProxyServerValue(const QString& value, QString& server, QString& port) {
    // Positions are 1-based and 16-bit, as the settings' readers count them.
    if (value.size() > 32767) throw VbError::Overflow();
    // A 1-based substring, as the settings' readers count: start 1 is the first character. A
    // negative length or a start below 1 throws InvalidCall, where QString::mid would read a
    // negative length as "to the end".
    auto mid = [](const QString& s, int start, int length) {
        if (length < 0 || start < 1) throw VbError::InvalidCall();
        return s.mid(start - 1, length);
    };
    // A value that names protocols, e.g. "http=proxy:8080;https=proxy:8443", is cut to the text
    // from the first "http" up to the next ';'. In "http=proxy:8080", e is 5 (the '=') and c is 11
    // (the last ':'), so the server is the 5 characters from position 6, "proxy", and the port is
    // the 4 characters after c, "8080".
    const int p = value.indexOf(QLatin1String("http")) + 1;
    if (p > 0) {
        QString t = value.mid(p - 1);
        const int semi = t.indexOf(QLatin1Char(';'));
        if (semi >= 0) t = t.left(semi);
        const int e = t.indexOf(QLatin1Char('=')) + 1;
        const int c = t.lastIndexOf(QLatin1Char(':')) + 1;
        server = mid(t, e + 1, c - e - 1);
        port = t.right(t.size() - c);
        return;
    }
    // A plain value such as "proxy:8080" has c = 6, which gives "proxy" and "8080". Without any
    // ':' the length c - 1 is -1, and mid throws InvalidCall.
    const int c = value.lastIndexOf(QLatin1Char(':')) + 1;
    const int e = value.indexOf(QLatin1Char('=')) + 1;
    server = e > 0 ? mid(value, e + 1, c - e - 1) : mid(value, 1, c - 1);
    port = value.right(value.size() - c);
}

// Reads the session's Internet proxy values. A disabled proxy or an empty server value gives false
// and leaves both outputs untouched.
bool GetIEProxy(QString& server, QString& port) {
    try {
        const platform::InternetProxyValues v = platform::SessionInternetProxy();
        if (v.ProxyEnable == 0) return false;
        if (v.ProxyServer.isEmpty()) return false;
        // The split goes into locals first, so the caller's strings are assigned only after it has
        // finished.
        QString s, p;
        SplitProxyServerValue(v.ProxyServer, s, p);
        server = s;
        port = p;
        return true;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("unable to get proxy settings") +
                            QStringLiteral("Reason: ") + ErrDescription(e));
        return false;
    }
}

// Appends the dial-up entry names of the given phonebook to colRasEntries without emptying it;
// EnumeratingISP clears the collection before calling.
void GetRASEntries(const QString& phonebook) {
    int sysErr = 0;
    try {
        Options->WriteTrace(QStringLiteral("Enter GetRASentries"));
        QStringList names;
        // On a nonzero return code nothing is appended and an error is raised; the error trace
        // carries sysErr followed directly by the error number, with no separator.
        const long rc = platform::EnumDialUpEntries(phonebook, &names, &sysErr);
        if (rc != 0)
            throw VbError(-2147220992, QStringLiteral("The dial-up entries cannot be read"));
        for (const QString& name : names) colRasEntries.Add(name);
        // This line is reached only when rc is 0, so the exit trace always ends in 0.
        Options->WriteTrace(QStringLiteral("Exit GetRASEntries.retcode") + QString::number(rc));
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error In GetRASEntries.Reason:") +
                            QString::number(sysErr) + QString::number(ErrNumber(e)));
    }
}

// ---- The window ----

ProxysettingForm::ProxysettingForm() : Form(QStringLiteral("Proxysetting")) {
    // The window is borderless and draws its own title band, which lblCapbar and lblTitle use to
    // drag it. KeyPreview lets Form_KeyDown and Form_KeyUp handle Esc and the Alt shortcuts
    // whichever control has the focus.
    BorderStyle = 0;
    KeyPreview = true;
    ShowInTaskbar = false;
    StartUpPosition = forms::vbStartUpOwner;
}

// Builds a button as a picture-box face with a centred, bold, transparent caption label laid over
// it inside the face's container. Every button starts on the bottom row at top 5805. The caption
// is inset 60 on each side, so a width of 1500 leaves 1380 for the text. Reset's caption is named
// "Reset1", the field it is kept in; the other captions are named "lbl_" plus the face's name.
void ProxysettingForm::makeButton(forms::PictureBox*& face, forms::Label*& caption,
                                  const QString& name, const QString& text, const QString& tip,
                                  int left, int width) {
    Make(face, name);
    face->Move(left, 5805, width, 345);
    face->setBackColor(kBodyBack);
    face->setMousePointer(forms::vbCustom);
    face->setToolTipText(tip);
    Make(caption,
         name == QLatin1String("Reset") ? QStringLiteral("Reset1") : QStringLiteral("lbl_") + name,
         face->container());
    caption->Move(60, 45, width - 120, 255);
    caption->setFontName(QStringLiteral("Arial"));
    caption->setFontSize(9);
    caption->setFontBold(true);
    caption->setAlignment(2);
    caption->setBackStyle(0);
    caption->setCaption(text);
    caption->setToolTipText(tip);
}

// Builds a check box at the left margin with a separate caption label beside it at the same top.
// The label carries the text with its '&' mark and the tooltip; callers set the box's own caption
// afterwards.
void ProxysettingForm::makeBox(forms::CheckBox*& box, forms::Label*& caption,
                               const QString& boxName, const QString& captionName,
                               const QString& text, const QString& tip, int top) {
    Make(box, boxName);
    box->Move(450, top, 240, 240);
    box->setBackColor(kProxyShutBack);
    box->setToolTipText(tip);
    Make(caption, captionName);
    caption->Move(750, top, 3900, 255);
    caption->setBackStyle(0);
    caption->setCaption(text);
    caption->setToolTipText(tip);
    UseTahoma(caption->widget());
}

// Builds a caption label and a text field on one row. The label sits 30 lower than the field
// because the field is 315 high and the label 255, which centres it: (315 - 255) / 2 = 30. Each
// field selects its whole text on focus; the handler captures the field pointer and its name by
// value, so it needs nothing from the builder's references.
void ProxysettingForm::makeField(forms::Label*& caption, forms::UniTextBoxEx*& field,
                                 const QString& captionName, const QString& fieldName,
                                 const QString& text, const QString& tip, int top, int width) {
    Make(caption, captionName);
    caption->Move(750, top + 30, 1900, 255);
    caption->setBackStyle(0);
    caption->setCaption(text);
    UseTahoma(caption->widget());
    Make(field, fieldName);
    field->Move(2700, top, width, 315);
    field->setToolTipText(tip);
    UseTahoma(field->widget());
    forms::UniTextBoxEx* f = field;
    field->onGotFocus = [f, fieldName] {
        try {
            SelectAllOnFocus(f);
        } catch (const std::exception& e) {
            TraceError(e, QStringLiteral("in procedure ") + fieldName +
                              QStringLiteral("_GotFocus of Form Proxysetting"));
        }
    };
}

void ProxysettingForm::CreateControls() {
    // The window is 7200 by 6300. The title band is 6200 wide, which leaves room at 6330 and 6735
    // for the Help and Close faces.
    Move(Left(), Top(), 7200, 6300);
    setBackColor(kBodyBack);

    Make(lblCapbar, QStringLiteral("lblCapbar"));
    lblCapbar->Move(0, 0, 6200, 495);
    // Dragging the band or the title moves the borderless window.
    lblCapbar->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };
    Make(lblTitle, QStringLiteral("lblTitle"));
    lblTitle->setTitlesWindow(true);  // the window system shows the title the window shows
    lblTitle->Move(150, 120, 3000, 270);
    lblTitle->setFontName(QStringLiteral("Arial"));
    lblTitle->setFontSize(9.75);
    lblTitle->setFontBold(true);
    lblTitle->setForeColor(kCaptionWhite);
    lblTitle->setBackStyle(0);
    lblTitle->setCaption(QStringLiteral("Settings"));
    lblTitle->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    Make(PicHelp, QStringLiteral("PicHelp"));
    SetUpTitleButton(PicHelp, 6330, 120, 375, 240, QStringLiteral("Help"));
    PicHelp->onClick = [this] { PicHelp_Click(); };
    Make(PicClose, QStringLiteral("PicClose"));
    SetUpTitleButton(PicClose, 6735, 120, 375, 240, QString());
    // A transparent label covers the whole Close face, so a click on either one closes the window
    // without saving.
    Make(lblClose, QStringLiteral("lblClose"), PicClose->container());
    lblClose->Move(0, 0, 375, 240);
    lblClose->setBackStyle(0);
    lblClose->setToolTipText(QStringLiteral("Close"));
    lblClose->setMousePointer(forms::vbCustom);
    lblClose->onClick = [this] { cancel_Click(); };
    PicClose->onClick = [this] { cancel_Click(); };

    Make(Label1, QStringLiteral("Label1"));
    Label1->Move(300, 690, 3000, 255);
    Label1->setBackStyle(0);
    Label1->setCaption(QStringLiteral("Proxy Settings"));
    UseTahoma(Label1->widget());
    Label1->setFontBold(true);

    makeBox(Proxyenabled, Label3, QStringLiteral("Proxyenabled"), QStringLiteral("Label3"),
            QStringLiteral("&Enable CERN Proxy"), QStringLiteral("Only CERN based HTTP proxy"),
            1050);
    Proxyenabled->setCaption(QStringLiteral("Enable CERN Proxy"));
    makeField(lblProxyIP, IPText, QStringLiteral("lblProxyIP"), QStringLiteral("IPText"),
              QStringLiteral("Proxy Address"),
              QStringLiteral("IP address or the machine name of the proxy server"), 1440, 3900);
    makeField(lblProxyport, ProxyPort, QStringLiteral("lblProxyport"), QStringLiteral("ProxyPort"),
              QStringLiteral("Proxy Port "),
              QStringLiteral("Proxy server's port to be connected to"), 1845, 1200);
    makeBox(ProxyAuth, Label6, QStringLiteral("ProxyAuth"), QStringLiteral("Label6"),
            QStringLiteral("E&nable Proxy &authentication"),
            QStringLiteral("Authentication at the proxy"), 2295);
    ProxyAuth->setCaption(QStringLiteral("Enable Proxy authentication"));
    // Authentication can be switched on only after the proxy is; Proxyenabled_Click enables this
    // box.
    ProxyAuth->setEnabled(false);
    makeField(lblUsername, sUsername, QStringLiteral("lblUsername"), QStringLiteral("sUsername"),
              QStringLiteral("Proxy Username"),
              QStringLiteral("Username to connect to the proxy server"), 2685, 3900);
    makeField(lblPassword, sPassword, QStringLiteral("lblPassword"), QStringLiteral("sPassword"),
              QStringLiteral("Proxy Password"),
              QStringLiteral("Password to connect to the proxy server"), 3090, 3900);
    sPassword->setPasswordChar(QStringLiteral("*"));

    // The fields' design looks: the proxy fields white, the authentication fields grey.
    fieldBack_[0] = fieldBack_[1] = kWhite;
    // Indexes 0 to 3 follow the order IPText, ProxyPort, sUsername, sPassword. FieldBackColor,
    // setField and GetIESettings all rely on that same order.
    fieldBack_[2] = fieldBack_[3] = kGrayText;
    for (forms::TextBox* f :
         {static_cast<forms::TextBox*>(IPText), static_cast<forms::TextBox*>(ProxyPort),
          static_cast<forms::TextBox*>(sUsername), static_cast<forms::TextBox*>(sPassword)})
        paintField(f);

    makeButton(cmdIEsetting, lbl_cmdIEsetting, QStringLiteral("cmdIEsetting"),
               QStringLiteral("Get &IE settings"),
               QStringLiteral("Get the proxy settings from Internet explorer"), 5100, 1500);
    // Moved up beside the port field, which starts at 1845, to the right of the proxy block rather
    // than on the bottom row.
    cmdIEsetting->setTop(1800);
    // The longest caption of the window's buttons: a size smaller keeps it inside the face.
    lbl_cmdIEsetting->Move(30, 50, 1440, 255);
    lbl_cmdIEsetting->setFontSize(8.25);

    Make(Label2, QStringLiteral("Label2"));
    Label2->Move(300, 3705, 3000, 255);
    Label2->setBackStyle(0);
    Label2->setCaption(QStringLiteral("Dial up Settings"));
    Label2->setToolTipText(QStringLiteral("Dial up Settings"));
    UseTahoma(Label2->widget());
    Label2->setFontBold(true);

    makeBox(DialupEnabled, Label4, QStringLiteral("DialupEnabled"), QStringLiteral("Label4"),
            QStringLiteral("Enable &Dial-up Connection"), QString(), 4065);
    DialupEnabled->setCaption(QStringLiteral("Enable Dial-up Connection"));
    Make(Connectionlabel, QStringLiteral("Connectionlabel"));
    Connectionlabel->Move(750, 4485, 1900, 255);
    Connectionlabel->setBackStyle(0);
    Connectionlabel->setCaption(QStringLiteral("Choose Connection"));
    UseTahoma(Connectionlabel->widget());
    Make(ISPComboList, QStringLiteral("ISPComboList"));
    ISPComboList->Move(2700, 4455, 3900, 315);
    // The entry is chosen from the list only: the text cannot be typed.
    ISPComboList->combo()->lineEdit()->setReadOnly(true);
    ISPComboList->setEnabled(false);
    // Setting KeyAscii to 0 drops every typed character, so the keyboard only moves through the
    // list.
    ISPComboList->onKeyPress = [](int& KeyAscii) {
        try {
            KeyAscii = 0;
        } catch (const std::exception& e) {
            TraceError(e, where("ISPComboList_KeyPress"));
        }
    };
    UseTahoma(ISPComboList->widget());
    makeBox(AutoConnectEnabled, Label5, QStringLiteral("AutoConnectEnabled"),
            QStringLiteral("Label5"), QStringLiteral("Connect Au&tomatically"), QString(), 4905);
    AutoConnectEnabled->setCaption(QStringLiteral("Connect Automatically"));
    // Stays disabled until DialupEnabled_Click sees the dial-up box checked.
    AutoConnectEnabled->setEnabled(false);

    makeButton(Reset, Reset1, QStringLiteral("Reset"), QStringLiteral("Reset All"),
               QStringLiteral("Reset All"), 300, 1095);
    makeButton(OK, lbl_OK, QStringLiteral("OK"), QStringLiteral("&Save Settings"),
               QStringLiteral("Save"), 4080, 1500);
    makeButton(Cancel, lbl_Cancel, QStringLiteral("Cancel"), QStringLiteral("&Close"),
               QStringLiteral("Close"), 5730, 1095);

    // Mouse releases (any but the right button) on the buttons and their captions.
    auto onRelease = [](forms::PictureBox* face, forms::Label* caption, std::function<void()> act) {
        // A single handler is shared by the face and its caption, since the caption covers most of
        // the face. The right button is ignored.
        auto handler = [act](int Button, int, float, float) {
            if (Button != forms::vbRightButton) act();
        };
        face->onMouseUp = handler;
        caption->onMouseUp = handler;
    };
    onRelease(OK, lbl_OK, [this] { SaveProxySettings(); });
    onRelease(Cancel, lbl_Cancel, [this] { cancel_Click(); });
    onRelease(cmdIEsetting, lbl_cmdIEsetting, [this] { GetIESettings(); });
    onRelease(Reset, Reset1, [this] { Reset_Click(); });
    // Moving over the caption of OK or Close gives that button the hover look and resets the
    // others. The IE button's caption passes nullptr, so that button never takes the hover look.
    lbl_OK->onMouseMove = [this](int, int, float, float) { buttonLooks(OK); };
    lbl_Cancel->onMouseMove = [this](int, int, float, float) { buttonLooks(Cancel); };
    lbl_cmdIEsetting->onMouseMove = [this](int, int, float, float) { buttonLooks(nullptr); };

    // The boxes act when the user changes them (a click, or the space key); a caption label
    // applies its box's present state again.
    auto userToggle = [](forms::CheckBox* box, std::function<void()> act) {
        // QCheckBox::clicked is emitted for user clicks and the space key but not when a value is
        // set in code. So the setValue calls in Form_Load, GetIESettings and Reset_Click run none
        // of the Click handlers.
        QObject::connect(box->box(), &QCheckBox::clicked, box->box(), [act] { act(); });
    };
    auto captionRelease = [](forms::Label* caption, std::function<void()> act) {
        // A release on the caption label does not toggle the box; it only reruns the handler for
        // the box's present state.
        caption->onMouseUp = [act](int Button, int, float, float) {
            if (Button != forms::vbRightButton) act();
        };
    };
    userToggle(Proxyenabled, [this] { Proxyenabled_Click(); });
    captionRelease(Label3, [this] { Proxyenabled_Click(); });
    userToggle(ProxyAuth, [this] { ProxyAuth_Click(); });
    captionRelease(Label6, [this] { ProxyAuth_Click(); });
    userToggle(DialupEnabled, [this] { DialupEnabled_Click(); });
    captionRelease(Label4, [this] { DialupEnabled_Click(); });

    // Tab moves through the window top to bottom: proxy, then authentication, then dial-up.
    QWidget::setTabOrder(Proxyenabled->widget(), IPText->widget());
    QWidget::setTabOrder(IPText->widget(), ProxyPort->widget());
    QWidget::setTabOrder(ProxyPort->widget(), ProxyAuth->widget());
    QWidget::setTabOrder(ProxyAuth->widget(), sUsername->widget());
    QWidget::setTabOrder(sUsername->widget(), sPassword->widget());
    QWidget::setTabOrder(sPassword->widget(), DialupEnabled->widget());
    QWidget::setTabOrder(DialupEnabled->widget(), ISPComboList->widget());
    QWidget::setTabOrder(ISPComboList->widget(), AutoConnectEnabled->widget());
}

// Looks up the field by pointer among the four; any other field gets white.
unsigned ProxysettingForm::FieldBackColor(const forms::TextBox* field) const {
    const forms::TextBox* fields[] = {IPText, ProxyPort, sUsername, sPassword};
    for (int i = 0; i < 4; ++i)
        if (fields[i] == field) return fieldBack_[i];
    return kWhite;
}

// Shows a field's state: an enabled, unlocked field its background, a locked one the locked
// background, a disabled one its background with grey text.
void ProxysettingForm::paintField(forms::TextBox* field) {
    // An enabled, unlocked field shows its stored background with black text; a locked one shows
    // the button face with grey text; a disabled one shows its stored background with grey text.
    // All three colour groups get the same colours, so a disabled field keeps the chosen look
    // rather than the style's own disabled colours.
    QLineEdit* e = field->edit();
    const bool enabled = field->Enabled();
    const unsigned back = !enabled          ? FieldBackColor(field)
                          : field->Locked() ? kButtonFace
                                            : FieldBackColor(field);
    const unsigned text = !enabled || field->Locked() ? kGrayText : 0;
    QPalette pal = e->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Base, forms::VbColor(back));
        pal.setColor(g, QPalette::Text, forms::VbColor(text));
    }
    e->setPalette(pal);
}

// Sets a field's state and its stored background, then repaints it. The field must be one of the
// four, because Open, ProxyShut and AuthShut write through back.
void ProxysettingForm::setField(forms::TextBox* field, FieldState state) {
    const forms::TextBox* fields[] = {IPText, ProxyPort, sUsername, sPassword};
    unsigned* back = nullptr;
    for (int i = 0; i < 4; ++i)
        if (fields[i] == field) back = &fieldBack_[i];
    switch (state) {
        case FieldState::Open:
            field->setEnabled(true);
            field->setLocked(false);
            *back = kWhite;
            break;
        // Shutting empties the field, so a switched-off proxy or sign-in leaves no text behind;
        // the two backgrounds show which box shut it.
        case FieldState::ProxyShut:
        case FieldState::AuthShut:
            field->setEnabled(false);
            field->setLocked(true);
            *back = state == FieldState::ProxyShut ? kProxyShutBack : kAuthShutBack;
            field->setText(QString());
            break;
        // Only locks the field: its enabled state, text and stored background stay, and paintField
        // shows the button face.
        case FieldState::LoadLocked:
            field->setLocked(true);
            break;
    }
    paintField(field);
}

// The IE button looks normal only while the proxy box is checked.
void ProxysettingForm::ieButtonLook() {
    QString key = QStringLiteral("button_med_enb");
    SetButtonState(cmdIEsetting,
                   Proxyenabled->Value() == forms::vbChecked ? ButtonNormal : ButtonDisabled,
                   lbl_cmdIEsetting, key);
}

// Each button's look is set in its own step. OK uses the hover picture key when hovered, Close
// changes only its state, and the IE button follows the proxy box through ieButtonLook.
void ProxysettingForm::buttonLooks(forms::PictureBox* hovered) {
    step([&] {
        QString key =
            hovered == OK ? QStringLiteral("button_med_ovr") : QStringLiteral("button_med_enb");
        SetButtonState(OK, hovered == OK ? ButtonHover : ButtonNormal, lbl_OK, key);
    });
    step([&] {
        SetButtonState(Cancel, hovered == Cancel ? ButtonHover : ButtonNormal, lbl_Cancel);
    });
    step([&] { ieButtonLook(); });
}

void ProxysettingForm::Form_Load() {
    try {
        SetFormIconFromFile(this);
        // All four fields start locked but enabled. Only a stored proxy name unlocks the address
        // and port below; the user and password fields stay locked even when a user is stored.
        for (forms::TextBox* f :
             {static_cast<forms::TextBox*>(IPText), static_cast<forms::TextBox*>(ProxyPort),
              static_cast<forms::TextBox*>(sUsername), static_cast<forms::TextBox*>(sPassword)})
            setField(f, FieldState::LoadLocked);
        AssignListPicture(PicHelp, &SkinImageList1(), QStringLiteral("kx_help"));
        AssignListPicture(PicClose, &SkinImageList1(), QStringLiteral("kx_close"));
        // The window's background picture comes from the sign-in window's image list, reached
        // through Login.
        PaintPicture(Login->ImageList1QM->ListImages(QStringLiteral("kx_proxy")).Picture, 0, 0);
        setIcon(SkinImageList4().ListImages(QStringLiteral("quillmere_ico")).Picture);
        {
            QString key = QStringLiteral("button_med_enb");
            SetButtonState(OK, ButtonNormal, lbl_OK, key);
        }
        SetButtonState(Cancel, ButtonNormal, lbl_Cancel);
        SetButtonState(Reset, ButtonNormal, Reset1);
        // Creates the system keys before anything can write into them.
        systemKeysPresent();

        // The stored dial-up name only fills the combo's text; the entry list is not enumerated
        // here. Checking the boxes runs no Click handler, so the combo and the auto-connect box
        // stay disabled.
        ISPComboList->setText(Transfer->Trf_ReadUserProfile(QStringLiteral("ISPName")));
        if (!ISPComboList->Text().isEmpty()) {
            DialupEnabled->setValue(forms::vbChecked);
            AutoConnectEnabled->setValue(
                Transfer->Trf_ReadUserProfile(QStringLiteral("AutoConnect")) == QLatin1String("1")
                    ? forms::vbChecked
                    : forms::vbUnchecked);
        }

        // A stored proxy name checks the proxy box and unlocks the address and port. The port is
        // read only in that case, so a stored port without a name is not shown.
        IPText->setText(Transfer->Trf_ReadProxyProfile(QStringLiteral("ProxyName")));
        if (!IPText->Text().isEmpty()) {
            Proxyenabled->setValue(forms::vbChecked);
            IPText->setLocked(false);
            ProxyPort->setLocked(false);
            paintField(IPText);
            paintField(ProxyPort);
            ProxyPort->setText(Transfer->Trf_ReadProxyProfile(QStringLiteral("ProxyPort")));
        }

        sUsername->setText(Transfer->Trf_ReadProxyProfile(QStringLiteral("ProxyUser")));
        if (!sUsername->Text().isEmpty()) {
            ProxyAuth->setValue(forms::vbChecked);
            // The password is read from the same numbered path file that SaveProxySettings writes
            // with WritePathFile(QString(), ..., 5).
            sPassword->setText(ReadPathFile(QString(), 5));
        }

        const bool on = Proxyenabled->Value() == forms::vbChecked;
        cmdIEsetting->setEnabled(on);
        lbl_cmdIEsetting->setEnabled(on);
        ieButtonLook();

        ResizecontrolDPI();
        clsRounder().RoundedBorder(this);
        bSkipActivateRefresh = true;
        setCaption(QStringLiteral("Settings"));
    } catch (const std::exception& e) {
        TraceError(e, where("Form_Load"));
    }
}

void ProxysettingForm::ResizecontrolDPI() {
    // Nothing moves at a scale of 1.0 or less. Above that, captions are widened and shifted and
    // the fields narrowed to fit the larger text.
    if (::ResizecontrolDPI(this) <= 1.0) return;
    step([&] {
        Label1->Move(Label1->Left(), Label1->Top(), Label1->Width() + 300, Label1->Height() + 100);
    });
    step([&] {
        Label3->setHeight(Label3->Height() + 50);
        Label3->setWidth(Label3->Left() + Label3->Width() + 200);
    });
    step([&] {
        lblProxyIP->Move(260, lblProxyIP->Top(), lblProxyIP->Width() + 300,
                         lblProxyIP->Height() + 50);
    });
    step([&] { lblProxyport->Move(350, lblProxyport->Top(), lblProxyport->Width() + 300); });
    step([&] {
        lblUsername->Move(325, lblUsername->Top(), lblUsername->Width() + 300,
                          lblUsername->Height() + 50);
    });
    step([&] {
        lblPassword->Move(280, lblPassword->Top(), lblPassword->Width() + 300,
                          lblPassword->Height() + 50);
    });
    step([&] { Label2->Move(350, Label2->Top(), Label2->Width() + 200, Label2->Height() + 50); });
    step([&] { Label4->setWidth(Label4->Width() + 550); });
    step([&] {
        Connectionlabel->Move(260, Connectionlabel->Top(), Connectionlabel->Width() + 450);
    });
    step([&] {
        Label5->Move(Label4->Left(), Label5->Top(), Label5->Width() + 400, Label5->Height() + 50);
    });
    step([&] { ISPComboList->setLeft(ISPComboList->Left() + 200); });
    // IPText moves 100 to the right and loses 100 of width, so its right edge stays put. The port
    // and the authentication fields then take its new left edge, and the latter also its width, so
    // IPText must move first.
    step([&] { IPText->Move(IPText->Left() + 100, IPText->Top(), IPText->Width() - 100); });
    step([&] { ProxyPort->Move(IPText->Left(), ProxyPort->Top(), ProxyPort->Width() - 100); });
    for (forms::TextBox* f :
         {static_cast<forms::TextBox*>(sUsername), static_cast<forms::TextBox*>(sPassword)})
        step([&] { f->Move(IPText->Left(), f->Top(), IPText->Width()); });
    step([&] { ISPComboList->setHeight(ISPComboList->Height() + 60); });
    step([&] { lbl_OK->setTop(lbl_OK->Top() - 10); });
    // The Help and Close faces take a fixed size of 290 by 190.
    for (forms::PictureBox* p : {PicHelp, PicClose})
        step([&] { p->Move(p->Left(), p->Top(), 290, 190); });
}

void ProxysettingForm::Proxyenabled_Click() {
    try {
        // When unchecked, this shuts and empties the address and port, unchecks and disables
        // authentication, and disables the IE button; the user fields are left to CheckProxyAuth,
        // which Reset_Click calls afterwards. When checked, it opens the address and port with
        // their present text, and the authentication box's state then opens or shuts the user
        // fields.
        if (Proxyenabled->Value() == forms::vbUnchecked) {
            setField(IPText, FieldState::ProxyShut);
            setField(ProxyPort, FieldState::ProxyShut);
            ProxyAuth->setValue(forms::vbUnchecked);
            ProxyAuth->setEnabled(false);
            cmdIEsetting->setEnabled(false);
            lbl_cmdIEsetting->setEnabled(false);
        } else {
            setField(IPText, FieldState::Open);
            setField(ProxyPort, FieldState::Open);
            cmdIEsetting->setEnabled(true);
            lbl_cmdIEsetting->setEnabled(true);
            ProxyAuth->setEnabled(true);
            CheckProxyAuth();
        }
        ieButtonLook();
    } catch (const std::exception& e) {
        TraceError(e, where("Proxyenabled_Click"));
    }
}

void ProxysettingForm::ProxyAuth_Click() {
    try {
        CheckProxyAuth();
    } catch (const std::exception& e) {
        TraceError(e, where("ProxyAuth_Click"));
    }
}

void ProxysettingForm::CheckProxyAuth() {
    try {
        // The user fields open when the authentication box is checked; otherwise they are shut,
        // emptied and given the authentication background.
        const FieldState s =
            ProxyAuth->Value() == forms::vbChecked ? FieldState::Open : FieldState::AuthShut;
        setField(sUsername, s);
        setField(sPassword, s);
    } catch (const std::exception& e) {
        TraceError(e, where("CheckProxyAuth"));
    }
}

void ProxysettingForm::GetIESettings() {
    try {
        QString server, port;
        // On success this checks the proxy box and fills in the address and port. Their lock state
        // stays as it was, since setValue runs no Click handler.
        if (GetIEProxy(server, port)) {
            Proxyenabled->setValue(forms::vbChecked);
            IPText->setText(server);
            ProxyPort->setText(port);
            return;
        }
        // With no system proxy, both boxes are unchecked and the user fields are disabled, emptied
        // and given the authentication background; unlike setField's AuthShut, they are not
        // locked. Message 264 is shown, the address and port are locked with their text kept, and
        // the IE button is disabled.
        Proxyenabled->setValue(forms::vbUnchecked);
        ProxyAuth->setValue(forms::vbUnchecked);
        ProxyAuth->setEnabled(false);
        for (forms::TextBox* f :
             {static_cast<forms::TextBox*>(sUsername), static_cast<forms::TextBox*>(sPassword)}) {
            f->setEnabled(false);
            // Index 2 or 3, in fieldBack_'s order.
            fieldBack_[f == sUsername ? 2 : 3] = kAuthShutBack;
            f->setText(QString());
            paintField(f);
        }
        message(264, 0);
        for (forms::TextBox* f :
             {static_cast<forms::TextBox*>(IPText), static_cast<forms::TextBox*>(ProxyPort)})
            setField(f, FieldState::LoadLocked);
        cmdIEsetting->setEnabled(false);
        lbl_cmdIEsetting->setEnabled(false);
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Unable to get the setting of Proxy") +
                            QStringLiteral("Reason: ") + ErrDescription(e));
    }
}

void ProxysettingForm::DialupEnabled_Click() {
    try {
        // Checking enables the list and the auto-connect box, checks auto-connect by default and
        // fills the list with the current entries.
        if (DialupEnabled->Value() == forms::vbChecked) {
            ISPComboList->setEnabled(true);
            AutoConnectEnabled->setEnabled(true);
            AutoConnectEnabled->setValue(forms::vbChecked);
            EnumeratingISP();
            return;
        }
        ISPComboList->Clear();
        ISPComboList->setEnabled(false);
        AutoConnectEnabled->setEnabled(false);
        AutoConnectEnabled->setValue(forms::vbUnchecked);
        // Each write is evaluated before "&& saved", so every later write is still attempted after
        // a failure; a single message covers them all.
        bool saved = setDword(hkcu(), kInternetSettings, QStringLiteral("EnableAutoDial"), 0);
        const QString name = ISPComboList->Text();
        if (!name.isEmpty())
            saved =
                setDword(hkcu(), kRemoteProfile + name, QStringLiteral("AutoConnect"), 0) && saved;
        saved = Transfer->Trf_WriteUserProfile(QStringLiteral("ISPName"), QString()) && saved;
        saved =
            Transfer->Trf_WriteUserProfile(QStringLiteral("AutoConnect"), QStringLiteral("0")) &&
            saved;
        if (!saved) MesgBox->MessageBox(kNotSaved, 3, 0, strProductTitle);
    } catch (const std::exception& e) {
        TraceError(e, where("DialupEnabled_Click"));
    }
}

void ProxysettingForm::EnumeratingISP() {
    try {
        // When IsXP() holds, the preferred entry is read from the machine's auto-dial key;
        // otherwise it comes from the user's RemoteAccess key. SaveProxySettings writes to the
        // same place.
        const QString preferred =
            IsXP() ? QueryValue(hklm(), kAutoDialDefault, QStringLiteral("defaultinternet"))
                   : QueryValue(hkcu(), kRemoteAccess, QStringLiteral("InternetProfile"));
        ISPComboList->Clear();
        // The count is taken once, and Remove(1) drops the first item each time, so n removals
        // empty the 1-based collection.
        const int n = colRasEntries.Count();
        for (int i = 0; i < n; ++i) colRasEntries.Remove(1);
        GetRASEntries(QString());
        for (int i = 1; i <= colRasEntries.Count(); ++i) {
            const QString& name = colRasEntries.Item(i);
            ISPComboList->AddItem(name);
            // The entry just added sits at ListCount() - 1. The last entry equal to the preferred
            // name stays selected; if none is equal, nothing is selected.
            if (name == preferred) ISPComboList->setListIndex(ISPComboList->ListCount() - 1);
        }
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in EnumeratingISP.Reason:") +
                            QString::number(errno) + QStringLiteral("Error No: ") +
                            QString::number(ErrNumber(e)));
    }
}

void ProxysettingForm::SaveProxySettings() {
    try {
        bool dialupSaved = true;
        // The dial-up values are written before any proxy check, so they stay stored even if a
        // proxy entry is refused below.
        if (DialupEnabled->Value() == forms::vbChecked) {
            const QString name = ISPComboList->Text();
            // Here the && short-circuits, so EnableAutoDial is written only if GlobalUserOffline
            // was. The later writes put the new call first, so they are always attempted.
            dialupSaved =
                setDword(hkcu(), kInternetSettings, QStringLiteral("GlobalUserOffline"), 0) &&
                setDword(hkcu(), kInternetSettings, QStringLiteral("EnableAutoDial"), 1);
            if (IsXP())
                dialupSaved =
                    Setkeyvalue(hklm(), kAutoDialDefault, QStringLiteral("defaultinternet"), name,
                                platform::REG_SZ) &&
                    dialupSaved;
            else
                dialupSaved = Setkeyvalue(hkcu(), kRemoteAccess, QStringLiteral("InternetProfile"),
                                          name, platform::REG_SZ) &&
                              dialupSaved;
            dialupSaved =
                Transfer->Trf_WriteUserProfile(QStringLiteral("ISPName"), name) && dialupSaved;
            const bool autoConnect = AutoConnectEnabled->Value() == forms::vbChecked;
            // The auto-connect flag goes to the chosen connection's profile key as 1 or 0, and to
            // the user profile as "1" or "0", the form Form_Load reads back.
            dialupSaved = setDword(hkcu(), kRemoteProfile + name, QStringLiteral("AutoConnect"),
                                   autoConnect ? 1 : 0) &&
                          dialupSaved;
            dialupSaved = Transfer->Trf_WriteUserProfile(
                              QStringLiteral("AutoConnect"),
                              autoConnect ? QStringLiteral("1") : QStringLiteral("0")) &&
                          dialupSaved;
        }
        const bool proxyOn = Proxyenabled->Value() == forms::vbChecked;
        const bool authOn = ProxyAuth->Value() == forms::vbChecked;
        // Shows the text and puts the focus on the field. Each check returns through this, so the
        // first failing check ends the Save and keeps the window open.
        auto refuse = [](const QString& text, forms::TextBox* field) {
            MesgBox->MessageBox(text, 3, 0, strProductTitle);
            field->SetFocus();
        };
        // The checks run in this order: address present (message 260), port present (261), address
        // usable without a port, and port a number from 1 to 65535. The values are trimmed for the
        // checks but stored as typed.
        if (proxyOn) {
            if (platform::Trim(IPText->Text()).isEmpty())
                return refuse(GetMessageText(260), IPText);
            if (platform::Trim(ProxyPort->Text()).isEmpty())
                return refuse(GetMessageText(261), ProxyPort);
            if (!StandardWebClient::IsUsableProxy(platform::Trim(IPText->Text()), false))
                return refuse(kBadAddress, IPText);
            if (!IsUsablePort(platform::Trim(ProxyPort->Text())))
                return refuse(kBadPort, ProxyPort);
        }
        const QString password = platform::Trim(sPassword->Text());
        QString scrambled;
        if (authOn) {
            if (platform::Trim(sUsername->Text()).isEmpty())
                return refuse(GetMessageText(262), sUsername);
            if (password.isEmpty()) return refuse(GetMessageText(263), sPassword);
            bool noKey = false;
            // An empty result refuses the Save; noKey chooses kPasswordNoKey over
            // kPasswordNotKept.
            scrambled = Transfer->EncryptPwd(password, &noKey);
            if (scrambled.isEmpty())
                return refuse(noKey ? kPasswordNoKey : kPasswordNotKept, sPassword);
        }
        // A proxy (or its sign-in) switched off is stored empty, whatever its fields still hold.
        // Settings that could not all be stored are said, and the window stays open with them.
        if (!dialupSaved) {
            MesgBox->MessageBox(kNotSaved, 3, 0, strProductTitle);
            return;
        }
        // The proxy's address, port and user go into the profile in one replacement of the
        // file, so that it never holds old and new values together; the password's file comes
        // after it, replaced whole too. When the password cannot be stored the profile is put
        // back as it was before the Save; what could not be put back is said.
        const TransferClass::ProfileState before = Transfer->Trf_ProfileState();
        // Dial-up failures have already returned by this point, so a checked box here means its
        // values were stored, and the message can say so.
        const bool dialupStored = DialupEnabled->Value() == forms::vbChecked;
        if (!before.readable ||
            !Transfer->Trf_WriteProxyProfile(
                {{QStringLiteral("ProxyName"), proxyOn ? IPText->Text() : QString()},
                 {QStringLiteral("ProxyPort"), proxyOn ? ProxyPort->Text() : QString()},
                 {QStringLiteral("ProxyUser"), authOn ? sUsername->Text() : QString()}})) {
            MesgBox->MessageBox(dialupStored ? kProxyNotSavedDialUpSaved : kProxyNotSaved, 3, 0,
                                strProductTitle);
            return;
        }
        // An empty password is written when authentication is off, so no password stays stored for
        // a proxy without sign-in.
        if (!WritePathFile(QString(), authOn ? scrambled : QString(), 5)) {
            const bool putBack = Transfer->Trf_PutBackProfile(before);
            // If the profile cannot be restored, the new address, port and user stay stored
            // alongside the old password. The cached clients are therefore dropped for the new
            // proxy, and the message says only that the password failed.
            if (!putBack) {
                // The stored proxy is the new one: the next web lookups take it.
                objWebRequest.reset();
                if (Login.exists()) Login.instance()->ResetWebClient();
            }
            MesgBox->MessageBox(putBack
                                    ? (dialupStored ? kProxyNotSavedDialUpSaved : kProxyNotSaved)
                                    : kPasswordNotSaved,
                                3, 0, strProductTitle);
            return;
        }

        // The process name passed to FindProcess is chosen from the stored proxy name as read back
        // from the profile, not from the fields.
        if (!platform::Trim(Transfer->Trf_ReadProxyProfile(QStringLiteral("ProxyName"))).isEmpty())
            FindProcess(QStringLiteral("orvane_ssl_prox_int_100.exe"), true, 0);
        else
            FindProcess(QStringLiteral("orvane_ssl_int_100.exe"), true, 0);
        // The next web lookups start with clients that take the stored proxy.
        objWebRequest.reset();
        if (Login.exists()) Login.instance()->ResetWebClient();
        // Hide keeps the window loaded, whereas Close and Esc unload it.
        Hide();
    } catch (const std::exception& e) {
        Options->WriteTrace(
            QStringLiteral("Error in proxy server  & Dial-up setting scrn ok event. Reason: ") +
            ErrDescription(e));
    }
}

void ProxysettingForm::Reset_Click() {
    try {
        IPText->setText(QString());
        ProxyPort->setText(QString());
        sUsername->setText(QString());
        sPassword->setText(QString());
        // Unchecking DialupEnabled here runs no DialupEnabled_Click, so the dial-up values already
        // stored stay as they are; the next Save skips the dial-up part while the box is
        // unchecked.
        DialupEnabled->setValue(forms::vbUnchecked);
        // The emptied proxy and its sign-in are switched off with their fields, so that the
        // next Save stores no proxy instead of asking for the name just cleared.
        Proxyenabled->setValue(forms::vbUnchecked);
        // Called directly because setValue emits no click; it shuts the address, the port and the
        // authentication box.
        Proxyenabled_Click();
        // Shuts the user fields, which the unchecked branch of Proxyenabled_Click leaves alone.
        CheckProxyAuth();
    } catch (const std::exception& e) {
        TraceError(e, where("Reset_Click"));
    }
}

void ProxysettingForm::cancel_Click() {
    try {
        Unload();
    } catch (const std::exception& e) {
        TraceError(e, where("cancel_Click"));
    }
}

void ProxysettingForm::PicHelp_Click() {
    ShowHelpFile(this, kHelpProxySettings);
}

void ProxysettingForm::Form_KeyDown(int& KeyCode, int Shift) {
    // Esc closes without storing, as Close does.
    if (KeyCode == forms::vbKeyEscape && Shift == 0) {
        // Zeroing KeyCode stops the key from going on to the focused control.
        KeyCode = 0;
        cancel_Click();
    }
}

void ProxysettingForm::Form_KeyUp(int& KeyCode, int Shift) {
    // Alt+I, Alt+S and Alt+C match the '&' letters in the captions Get IE settings, Save Settings
    // and Close, and act when the key is released.
    if (IsAltLetter(KeyCode, Shift, 'I')) {
        KeyCode = 0;
        GetIESettings();
    } else if (IsAltLetter(KeyCode, Shift, 'S')) {
        KeyCode = 0;
        SaveProxySettings();
    } else if (IsAltLetter(KeyCode, Shift, 'C')) {
        KeyCode = 0;
        cancel_Click();
    }
}

void ProxysettingForm::Form_MouseMove(int, int, float, float) {
    // Moving over the body resets every button to its normal look.
    buttonLooks(nullptr);
}
