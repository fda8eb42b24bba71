// The sign-in window: what it restores and writes at load, its commands and keys, and the
// sign-in procedure against a scripted account server and engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "../support/TestSupport.h"
#include "SignInScripts.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/ServiceSettings.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "platform/forms/Screen.h"
#include "signin/Login.h"
#include "signin/Proxysetting.h"
#include "signin/SignIn.h"
#include "signin/clsController.h"
#include "signin/frmSelectUserName.h"

using namespace signin_test;
using namespace testing_support;

namespace {
// Added after message 510, separated by a blank line (CR LF twice), when the address lookup gets
// no usable reply.
const QString kHint =
    "Login may also fail if firewall settings do not allow necessary privileges for the "
    "application to run. If you are behind a proxy server, make sure to set the proxy server "
    "settings under 'Settings'.";

bool pickerUp() {
    // True only while the picker is shown modally; used as the condition for WhenUp, so a callback
    // can answer the picker while enter() is still blocked by it.
    return frmSelectUserName.exists() && frmSelectUserName.instance()->IsShownModal();
}

QString profileText() {
    const QString p = DataFolder() + "/orvane.ini";
    // Empty when the profile does not exist, so a before-and-after comparison also notices the
    // file being created.
    return platform::FileExists(p) ? QString::fromUtf8(FileBytes(p)) : QString();
}

class LoginWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Installs the scripted web server and engine; the ten queued answers keep every message
        // box in a test from waiting for a person.
        Install(&w, &e);
        for (int i = 0; i < 10; ++i) MesgBoxForm::QueueAnswer(0);
        SetProductTitles();
        platform::CreateOwnerOnlyFolder(DataFolder());
    }
    // Resets the scale that LayoutAbove96DotsPerInch changes, so it does not carry over into other
    // tests.
    void TearDown() override { forms::Screen::Reset(); }
    // Opens the window with the name and password typed in.
    LoginForm* open(const QString& name = {}, const QString& password = {}) {
        Login->Show(forms::vbModeless);
        Login->txtUserName->setText(name);
        Login->txtPassword->setText(password);
        return Login.instance();
    }
    void enter(QWidget* target = nullptr) {
        // With no target, the key goes to the window itself.
        QTest::keyClick(target ? target : Login->window(), Qt::Key_Return);
    }
    QStringList shown() const { return MesgBoxForm::AnsweredTexts(); }
    // The window is usable again after a sign-in that did not go through.
    void expectReleased() {
        ASSERT_TRUE(Login.IsLoaded());
        EXPECT_TRUE(Login->Enabled());
        EXPECT_EQ(Login->MousePointer(), 0);
        EXPECT_FALSE(Login->Animation1->Visible());
        EXPECT_FALSE(Login->Animation1->IsPlaying());
        EXPECT_TRUE(Login->Setting->Enabled());
        EXPECT_TRUE(Login->cmdCancel->Enabled());
    }

    WebScript w;
    EngineScript e;
};
}  // namespace

TEST_F(LoginWindow, FirstRunDefaults) {
    LoginForm* f = open();
    EXPECT_EQ(f->ChkRemPasswd->Value(), 1);
    EXPECT_EQ(f->chk_ssllogin->Value(), 1);
    EXPECT_TRUE(f->txtUserName->Text().isEmpty());
    EXPECT_TRUE(f->txtPassword->Text().isEmpty());
    // The first load writes a TempFolder key with an empty value.
    EXPECT_TRUE(profileText().contains("TempFolder="));
    EXPECT_TRUE(Transfer->Trf_ReadUserProfile("TempFolder").isEmpty());
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("outgoingserver"), ServiceSetting("SmtpServer"));
    EXPECT_FALSE(ServiceSetting("SmtpServer").isEmpty());
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("desktopnotify"), "0");
    EXPECT_TRUE(bSkipActivateRefresh);
    EXPECT_FALSE(bLoginAbort);
    // The window's size follows its background picture; the clip is ready and hidden.
    EXPECT_EQ(f->Height(), f->picbkgrd->Height());
    // The window is 8 twips wider than its background picture and exactly as tall.
    EXPECT_EQ(f->Width(), f->picbkgrd->Width() + 8);
    EXPECT_GT(f->picbkgrd->Width(), f->ChkRemPasswd->Left() + f->ChkRemPasswd->Width());
    EXPECT_TRUE(f->Animation1->IsOpen());
    EXPECT_EQ(f->Animation1->ClipName(), "ConnectionQM");
    EXPECT_FALSE(f->Animation1->Visible());
    EXPECT_EQ(f->txtPassword->PasswordChar(), "*");
    EXPECT_EQ(f->lbl_cmdOK->Caption(), "&Login");
    EXPECT_EQ(f->Setting->ToolTipText(), "Modify proxy settings and Dial-up settings");
}

TEST_F(LoginWindow, EveryTypedCharacterReachesTheBoxes) {
    LoginForm* f = open();
    for (const QString& sample : TypingSamples()) {
        for (forms::TextBox* box : {f->txtUserName, f->txtPassword}) {
            // Each box is cleared before each sample, so a mismatch belongs to that sample alone.
            box->setText({});
            TypeText(box->widget(), sample);
            EXPECT_EQ(box->Text(), sample) << box->Name().toStdString();
        }
    }
    // Typing started nothing: no sign-in, no message.
    EXPECT_TRUE(Login.IsLoaded());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(LoginWindow, ReadIniRestoresTheRememberedSignIn) {
    struct Case {
        QString status, view, secret, ssl;
        int remember;
        QString name, password;
        int sslBox;
    } cases[] = {
        {"1", "ann@example.com", "pw1", "0", 1, "ann@example.com", "pw1", 0},
        {"1", "ann", "", "1", 1, "ann", "", 1},            // no secure value: name only
        {"0", "ann", "pw1", "", 0, "", "", 1},             // not remembered: boxes cleared
        {"", "ann", "pw1", "", 1, "preset", "preset", 1},  // never stored: boxes as they were
        // Not a box state: the box keeps its state (checked), so the name is restored.
        {"7", "ann", "pw1", "x", 1, "ann", "pw1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString() + "/" + c.view.toStdString());
        Transfer->Trf_WriteUserProfile("StatusKey", c.status);
        Transfer->Trf_WriteUserProfile("UserName_View", c.view);
        Transfer->Trf_WriteUserProfile("SSLKey", c.ssl);
        RemovePathFile(c.view, 1);
        // The secret is stored under the name itself, in the secure store given by the third
        // argument.
        if (!c.secret.isEmpty()) Transfer->Trf_WriteUserProfile(c.view, c.secret, true);
        // The preset values show which fields ReadIni leaves alone; both check boxes start
        // checked.
        Login->txtUserName->setText("preset");
        Login->txtPassword->setText("preset");
        Login->ChkRemPasswd->setValue(1);
        Login->chk_ssllogin->setValue(1);
        Login->ReadIni();
        EXPECT_EQ(Login->ChkRemPasswd->Value(), c.remember);
        EXPECT_EQ(Login->txtUserName->Text(), c.name);
        EXPECT_EQ(Login->txtPassword->Text(), c.password);
        // SSLKey "0" unchecks the box; "1", "" and "x" all leave it checked.
        EXPECT_EQ(Login->chk_ssllogin->Value(), c.sslBox);
    }
}

TEST_F(LoginWindow, DesktopNotifyDefaultOnlyForEmptyOrFalse) {
    Ruzud->Show();  // so that closing the sign-in window does not end the program
    for (auto [stored, after] :
         {std::pair<QString, QString>{"false", "false"}, {"False", "0"}, {"1", "1"}, {"", "0"}}) {
        // Unloads first, so each Show goes through the load again.
        Login.Unload();
        Transfer->Trf_WriteUserProfile("desktopnotify", stored);
        Transfer->Trf_WriteUserProfile("outgoingserver", "mail.example");
        Login->Show();
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("desktopnotify"), after) << stored.toStdString();
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("outgoingserver"), "mail.example");
    }
}

TEST_F(LoginWindow, CancelBeforeAnySignInEndsTheProgramAndWritesNothing) {
    open("ann", "pw");
    const QString before = profileText();
    // Cancel requests the end of the program, which shows here as a throw, and the profile is left
    // byte for byte as it was.
    EXPECT_ANY_THROW(Login->cmdCancel->onMouseUp(1, 0, 0, 0));
    EXPECT_EQ(EndRequests(), 1);
    EXPECT_TRUE(bLoginAbort);
    EXPECT_EQ(profileText(), before);
    // A right-button release is no cancel.
    Login->cmdCancel->onMouseUp(2, 0, 0, 0);
    EXPECT_EQ(EndRequests(), 1);
}

TEST_F(LoginWindow, EscapeKeyCancels) {
    open();
    // Escape works like Cancel: one end request.
    EXPECT_ANY_THROW(QTest::keyClick(Login->window(), Qt::Key_Escape));
    EXPECT_EQ(EndRequests(), 1);
}

TEST_F(LoginWindow, CancelAfterASignInOnlyClosesTheWindow) {
    // iLoginCount 1 marks an earlier sign-in; with the main window shown, Cancel only unloads this
    // window and sets bDisconnected.
    iLoginCount = 1;
    Ruzud->Show();
    open();
    Login->lbl_cmdCancel->onMouseUp(1, 0, 0, 0);
    EXPECT_EQ(EndRequests(), 0);
    EXPECT_FALSE(Login.IsLoaded());
    EXPECT_TRUE(bDisconnected);
}

TEST_F(LoginWindow, ClosingWhileTheMainWindowIsHiddenEndsTheProgram) {
    open();
    // Closing the window while the main window is hidden ends the program, and it counts as a
    // disconnect too.
    EXPECT_ANY_THROW(Login.Unload());
    EXPECT_EQ(EndRequests(), 1);
    EXPECT_TRUE(bDisconnected);
}

TEST_F(LoginWindow, EachPressStartsOneSignIn) {
    // A Windows-edition reply ends every sign-in after one request.
    for (int i = 0; i < 8; ++i) w.Add(kAccountPath, "windows_user");
    LoginForm* f = open("ann", "pw");
    // A right click starts nothing. The left click, a middle click on the caption, Enter on the
    // check box, on the face and in the password box, and Alt+L each send exactly one request.
    QTest::mouseClick(f->cmdOK->widget(), Qt::RightButton);
    EXPECT_EQ(w.calls.size(), 0);
    QTest::mouseClick(f->cmdOK->widget(), Qt::LeftButton);
    EXPECT_EQ(w.calls.size(), 1);
    QTest::mouseClick(f->lbl_cmdOK->widget(), Qt::MiddleButton);
    EXPECT_EQ(w.calls.size(), 2);
    enter(f->chk_ssllogin->widget());
    EXPECT_EQ(w.calls.size(), 3);
    enter(f->cmdOK->widget());
    EXPECT_EQ(w.calls.size(), 4);
    enter(f->txtPassword->widget());
    EXPECT_EQ(w.calls.size(), 5);
    QTest::keyClick(f->window(), Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(w.calls.size(), 6);
    // Each refused sign-in shows one message, six in all.
    EXPECT_EQ(shown().size(), 6);
    expectReleased();
}

TEST_F(LoginWindow, SettingsCommandOpensTheSettingsWindowOverThisOne) {
    int opened = 0;
    forms::Form* owner = nullptr;
    // Replaces the settings window with a counter, so the test sees each opening and the owner
    // passed in without a window coming up.
    LoginForm::SetSettingsWindowOpener([&](forms::Form* o) {
        ++opened;
        owner = o;
    });
    LoginForm* f = open();
    QTest::keyClick(f->window(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(owner, f);
    f->Setting->onMouseUp(2, 0, 0, 0);
    EXPECT_EQ(opened, 1);
    f->lbl_Setting->onMouseUp(1, 0, 0, 0);
    EXPECT_EQ(opened, 2);
    // Opening the settings window leaves no Login click armed.
    EXPECT_FALSE(f->bOkClickArmed);
    // Restores the real opener, so other tests get the settings window.
    LoginForm::SetSettingsWindowOpener(nullptr);
}

// Space presses the picture button that shows the focus mark, as a click does; Enter stays
// the window's command to sign in, whichever face has the mark.
TEST_F(LoginWindow, SpacePressesThePictureButtonWithTheFocusMark) {
    for (int i = 0; i < 4; ++i) w.Add(kAccountPath, "windows_user");
    LoginForm* f = open("ann", "pw");
    // Moves the mark with Tab from the password box to the face.
    auto tabTo = [&](forms::PictureBox* face) {
        // Tab only moves the focus in the active window, so the helper waits for activation and
        // returns false rather than send keys to the wrong widget.
        f->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(f->window())) return false;
        f->txtPassword->SetFocus();
        // At most three Tabs from the password box reach any of the three faces.
        for (int i = 0; i < 3 && !face->widget()->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return face->widget()->hasFocus();
    };
    auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    ASSERT_TRUE(tabTo(f->cmdOK));
    press(Qt::Key_Space);
    EXPECT_EQ(w.calls.size(), 1) << "Space on Login signs in";
    for (forms::PictureBox* face : {f->cmdCancel, f->Setting}) {
        ASSERT_TRUE(tabTo(face));
        // Enter on Cancel or Settings still signs in and does not cancel: two more requests, no
        // end request.
        press(Qt::Key_Return);
    }
    EXPECT_EQ(w.calls.size(), 3) << "Enter signs in wherever the mark is";
    EXPECT_EQ(EndRequests(), 0);

    // The settings window opens over this one and answers its own keys: Alt+C closes it.
    bool settingsShown = false, closedByItsKey = false;
    // With the real opener, Space on Settings shows Proxysetting modally; the callback checks it
    // is visible and a transient of this window, closes it with Alt+C, and falls back to
    // cancel_Click so the modal loop still ends if the key did nothing.
    WhenUp([] { return Proxysetting.exists() && Proxysetting.instance()->IsShownModal(); },
           [&] {
               QWindow* shown = Proxysetting->window()->windowHandle();
               settingsShown = Proxysetting->window()->isVisible() && shown &&
                               shown->transientParent() == f->window()->windowHandle();
               QTest::keyClick(Proxysetting->window(), Qt::Key_C, Qt::AltModifier);
               closedByItsKey = !Proxysetting.IsLoaded() || !Proxysetting->window()->isVisible();
               if (!closedByItsKey) Proxysetting->cancel_Click();
           });
    ASSERT_TRUE(tabTo(f->Setting));
    press(Qt::Key_Space);
    EXPECT_TRUE(settingsShown);
    EXPECT_TRUE(closedByItsKey);
    // The name box has the window's focus (the window takes it back when it is active again).
    EXPECT_EQ(f->window()->focusWidget(), f->txtUserName->widget());
    EXPECT_EQ(w.calls.size(), 3);

    ASSERT_TRUE(tabTo(f->cmdCancel));
    // Space on the Cancel face ends the program as a click would, and sends no request.
    EXPECT_ANY_THROW(press(Qt::Key_Space));
    EXPECT_EQ(EndRequests(), 1);
    EXPECT_TRUE(bLoginAbort);
    EXPECT_EQ(w.calls.size(), 3);
}

TEST_F(LoginWindow, MissingNameOrPasswordIsAskedFor) {
    open("", "pw");
    enter();
    // An empty name gives message 502 and sends nothing.
    EXPECT_EQ(shown(), QStringList{GetMessageText(502)});
    open("  ", "");
    enter();
    // The messages add up across attempts: the second one adds only 503, for the empty password;
    // no request is made in either attempt.
    EXPECT_EQ(shown(), (QStringList{GetMessageText(502), GetMessageText(503)}));
    EXPECT_TRUE(w.calls.isEmpty());
    expectReleased();
}

TEST_F(LoginWindow, EmailAddressLookupFailures) {
    struct Case {
        QString typed;
        QList<WebAnswer> replies;
        QString message;
        int requests;
    } cases[] = {
        {"ann@example", {}, GetMessageText(230), 0},
        {"ann@example.com", {{"", ""}}, GetMessageText(510) + "\r\n\r\n" + kHint, 1},
        {"ann@example.com",
         {{"401 Unauthorized", ""}},
         GetMessageText(510) + "\r\n\r\n" + kHint,
         1},
        {"ann@example.com", {{"Not found\n", ""}}, GetMessageText(227), 1},
        {"ann@example.com", {{"  ", ""}}, GetMessageText(227), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        w.calls.clear();
        w.answers.clear();
        for (const WebAnswer& a : c.replies) w.Add(kEmailNamesPath, a.reply, a.error);
        MesgBoxForm::AnsweredTexts().clear();
        strEngineError.clear();
        open(c.typed, "pw");
        enter();
        EXPECT_EQ(shown(), QStringList{c.message});
        EXPECT_EQ(w.calls.size(), c.requests);
        expectReleased();
    }
    ASSERT_FALSE(w.calls.isEmpty());
    // In the query, "@" is sent as %40 and "." as %2E.
    EXPECT_EQ(w.calls.last().query, "email=ann%40example%2Ecom");
}

TEST_F(LoginWindow, CacheRefusalAsksTheLookupHost) {
    // A "Cache Access Denied." error sends a second request to the lookup host's kEmailUserPath,
    // with the address in lower case; its name, "ann", is then used to sign in.
    w.Add(kEmailNamesPath, "", "Cache Access Denied.");
    w.Add(kEmailUserPath, "ann");
    w.Add(kAccountPath, "windows_user");
    open("Ann@Example.com", "pw");
    enter();
    ASSERT_EQ(w.calls.size(), 3);
    EXPECT_EQ(w.calls[1].host, LookupHostName());
    EXPECT_EQ(w.calls[1].path, kEmailUserPath);
    EXPECT_EQ(w.calls[1].query, "email=ann%40example%2Ecom");
    EXPECT_EQ(w.calls[1].errorIn, "Cache Access Denied.");
    EXPECT_EQ(w.calls[2].query, "user=ann&pass=pw");
}

TEST_F(LoginWindow, OneAccountForTheAddressSignsInWithIt) {
    // A single name in the reply signs in directly, with no picker.
    w.Add(kEmailNamesPath, "ann\n");
    w.Add(kAccountPath, "ok");
    open("Ann@Example.com", "pw");
    enter();
    ASSERT_FALSE(Login.IsLoaded());
    EXPECT_EQ(w.calls[1].query, "user=ann&pass=pw");
    EXPECT_EQ(strDisplayUserName, "ann");  // the reply without its line end
    EXPECT_EQ(strUserName, "ann");
    // The name the user typed is what the profile keeps.
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("UserName_View"), "Ann@Example.com");
    // CurrLogin records the account name, not the address that was typed.
    EXPECT_EQ(ReadProfilefromRegistry("CurrLogin"), "ann");
}

TEST_F(LoginWindow, SeveralAccountsOpenThePicker) {
    w.Add(kEmailNamesPath, "ann bob\n");
    w.Add(kAccountPath, "windows_user");
    bool wasUp = false;
    // Two names open the picker, with the animation hidden; picking the second puts "bob" in the
    // name box, and the sign-in goes on as bob.
    testing_support::WhenUp(pickerUp, [&] {
        frmSelectUserNameForm* p = frmSelectUserName.instance();
        wasUp = true;
        EXPECT_EQ(p->Combo1->ListCount(), 2);
        EXPECT_FALSE(Login->Animation1->Visible());
        p->Combo1->setListIndex(1);
        QTest::keyClick(p->Combo1->widget(), Qt::Key_Return);
    });
    open("shared@example.com", "pw");
    enter();
    EXPECT_TRUE(wasUp);
    EXPECT_EQ(Login->txtUserName->Text(), "bob");
    EXPECT_EQ(w.calls.last().query, "user=bob&pass=pw");
}

// E-mail lookup replies end with CR LF or LF from a real server; the line end is no part of
// the reply.
TEST_F(LoginWindow, EmailLookupRepliesAreReadWithoutTheirLineEnd) {
    // Notes the names of the picker when it comes up, and closes it.
    QStringList pickerItems;
    // WhenUp acts once, so each use needs its own call; the callback notes the items and closes
    // the picker with Escape.
    auto notePicker = [&] {
        testing_support::WhenUp(pickerUp, [&] {
            frmSelectUserNameForm* p = frmSelectUserName.instance();
            for (int i = 0; i < p->Combo1->ListCount(); ++i) pickerItems << p->Combo1->List(i);
            QTest::keyClick(p->Combo1->widget(), Qt::Key_Escape);
        });
    };
    notePicker();
    w.Add(kEmailNamesPath, "Not found\r\n");
    open("nobody@example.com", "pw");
    enter();
    // "Not found\r\n" counts as "Not found": message 227, and no picker.
    EXPECT_EQ(shown(), QStringList{GetMessageText(227)});
    EXPECT_TRUE(pickerItems.isEmpty());

    // Sets a new watch only if the first one was used.
    if (!pickerItems.isEmpty()) notePicker();  // the first one has been used up
    pickerItems.clear();
    w.Add(kEmailNamesPath, "ann bob\r\n");
    open("shared@example.com", "pw");
    enter();
    // The CR LF is stripped, so the last item is "bob" and not "bob\r".
    EXPECT_EQ(pickerItems, (QStringList{"ann", "bob"}));
    expectReleased();
}

TEST_F(LoginWindow, ClosedPickerEndsTheSignIn) {
    w.Add(kEmailNamesPath, "ann bob");
    testing_support::WhenUp(
        pickerUp, [] { QTest::keyClick(frmSelectUserName->Combo1->widget(), Qt::Key_Escape); });
    open("shared@example.com", "pw");
    enter();
    EXPECT_EQ(w.calls.size(), 1);
    EXPECT_EQ(Login->txtUserName->Text(), "shared@example.com");
    EXPECT_TRUE(shown().isEmpty());
    expectReleased();
}

TEST_F(LoginWindow, SuccessShowsTheMainWindowAndRecordsTheSignIn) {
    // The reply's fields become the engine's account and password; the last field, 1073741824,
    // shows up as strQuotaTotalMB "1024" (1073741824 / 1048576 = 1024).
    w.Add(kAccountPath, "kestrix:ann:engine-pw:1073741824");
    Transfer->Trf_WriteUserProfile("bkupmode", "");
    bDisconnected = true;
    // The spaces around the name are trimmed: CurrLogin and the per-user folder use "ann".
    open(" ann ", "pw");
    enter();
    EXPECT_FALSE(Login.IsLoaded());
    EXPECT_TRUE(Ruzud.instance()->Visible());
    EXPECT_TRUE(Ruzud->ColumnRemoteTreeView->Visible());
    EXPECT_EQ(Ruzud->ColumnRemoteTreeView->NodeCount(), 2);
    // A first sign-in sets iLoginCount to 1, clears bDisconnected, and turns an empty bkupmode
    // into "0".
    EXPECT_EQ(iLoginCount, 1);
    EXPECT_FALSE(bDisconnected);
    EXPECT_FALSE(bFirstLogin);
    EXPECT_EQ(platform::GetPrivateProfileString("Orvane", "FirstLogin", "", 256,
                                                DataFolder() + "/ann/orvaneserver.ini"),
              "1");
    EXPECT_EQ(ReadProfilefromRegistry("CurrLogin"), "ann");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("bkupmode"), "0");
    EXPECT_EQ(strQuotaTotalMB, "1024");
    // The engine was initialised once for the program folder, then signed in twice.
    EXPECT_EQ(e.calls.first(), "Init 1  OrvaneQM");
    EXPECT_TRUE(e.calls.contains("Login ann engine-pw standard"));
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("Session"), "1");
}

TEST_F(LoginWindow, LaterSignInKeepsTheFirstSignInSettings) {
    // A later sign-in only counts up: bDisconnected stays true and bkupmode stays empty.
    iLoginCount = 1;
    Ruzud->Show();
    bDisconnected = true;
    Transfer->Trf_WriteUserProfile("bkupmode", "");
    w.Add(kAccountPath, "ok");
    open("ann", "pw");
    enter();
    EXPECT_FALSE(Login.IsLoaded());
    EXPECT_EQ(iLoginCount, 2);
    EXPECT_TRUE(bDisconnected);
    EXPECT_TRUE(Transfer->Trf_ReadUserProfile("bkupmode").isEmpty());
}

TEST_F(LoginWindow, FailedSignInGivesTheWindowBack) {
    w.Add(kAccountPath, "ok");
    // The account server accepts, but the engine refuses the sign-in; message 506 is followed
    // directly by the engine's text, and both boxes keep what was typed.
    e.loginOk = {false};
    e.errorText = "Your username or password is incorrect.";
    open("ann", "wrong");
    enter();
    EXPECT_EQ(shown(), QStringList{GetMessageText(506) + e.errorText});
    expectReleased();
    EXPECT_EQ(Login->txtUserName->Text(), "ann");
    EXPECT_EQ(Login->txtPassword->Text(), "wrong");
    EXPECT_FALSE(Ruzud.instance()->Visible());
}

// Whatever the width of the fonts at hand, a label's text ends before its field and the check
// boxes' texts end within the fields' right edge.
TEST_F(LoginWindow, CaptionsKeepClearOfTheFields) {
    LoginForm* f = open();
    for (auto [label, field] :
         {std::pair<forms::Label*, forms::Control*>{f->lblUsername, f->txtUserName},
          {f->lblPassword, f->txtPassword}}) {
        // The caption is measured in pixels with the label's own font, because positions are in
        // twips and must be converted to compare.
        const int textPx = QFontMetrics(label->label()->font()).horizontalAdvance(label->Caption());
        EXPECT_LT(forms::TwipsToPxX(label->Left()) + textPx, forms::TwipsToPxX(field->Left()))
            << label->Name().toStdString();
        EXPECT_LE(label->Left() + label->Width(), field->Left());
    }
    const int fieldsRightPx = forms::TwipsToPxX(f->txtPassword->Left() + f->txtPassword->Width());
    for (forms::CheckBox* c : {f->chk_ssllogin, f->ChkRemPasswd})
        EXPECT_LE(forms::TwipsToPxX(c->Left()) + c->box()->sizeHint().width(), fieldsRightPx)
            << c->Name().toStdString();
}

TEST_F(LoginWindow, LayoutAbove96DotsPerInch) {
    // 12 twips per pixel is 1440 / 12 = 120 dots per inch, a factor of 1.25 over 96; for example,
    // the name box's Left is 2910 / 1.25 = 2328.
    forms::Screen::SetTwipsPerPixel(12, 12);  // 120 dots per inch
    LoginForm* f = open();
    const int pic = 480 * 12;  // the background picture's width before the layout divides it
    // (5760 + 15) / 1.25 = 4620, plus 1215 gives a width of 5835.
    EXPECT_EQ(f->Width(), int(VbRound((pic + 15) / 1.25)) + 1215);
    EXPECT_EQ(f->txtUserName->Left(), int(VbRound(2910 / 1.25)));
    EXPECT_EQ(f->txtUserName->Width(), int(VbRound(3705 / 1.25)));
    EXPECT_EQ(f->Animation1->Left(), int(VbRound(1215 / 1.25)));
    // These sizes and positions are fixed and do not follow the factor.
    EXPECT_EQ(f->Animation1->Width(), 580);
    EXPECT_EQ(f->Animation1->Height(), 580);
    EXPECT_EQ(f->lblUsername->Left(), 500);
    EXPECT_EQ(f->lblUsername->Width(), 1825);
    EXPECT_EQ(f->lblPassword->Left(), 1575);
    EXPECT_EQ(f->ChkRemPasswd->Left(), f->txtPassword->Left());
    EXPECT_EQ(f->chk_ssllogin->Left(), f->txtPassword->Left());
    EXPECT_EQ(f->ChkRemPasswd->Width(), 3000);
    EXPECT_EQ(f->ChkRemPasswd->Height(), 400);
    // 315 / 1.25 = 252, less 50, gives a height of 202.
    EXPECT_EQ(f->chk_ssllogin->Height(), int(VbRound(315 / 1.25)) - 50);
}
