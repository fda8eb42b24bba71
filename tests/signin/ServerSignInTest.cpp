// The server sign-in: retries, the server-location lookup, account status messages and what a
// successful sign-in records.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "../support/TestSupport.h"
#include "SignInScripts.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "core/modGeneralTray.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "platform/TrayIcon.h"
#include "signin/Login.h"
#include "signin/SignIn.h"
#include "signin/clsController.h"

using namespace signin_test;
using namespace testing_support;

namespace {
// Appended after a blank line ("\r\n\r\n") to the status-3 messages that are not a message-login
// case; see AccountStatusMessages.
const QString kHint =
    "Login may also fail if firewall settings do not allow necessary privileges for the "
    "application to run. If you are behind a proxy server, make sure to set the proxy server "
    "settings under 'Settings'.";

// Each test gets the scripted web and engine replies, ten queued "0" answers so no message box
// blocks, default text-box values and an owner-only data folder.
class ServerSignIn : public ::testing::Test {
  protected:
    void SetUp() override {
        Install(&w, &e);
        for (int i = 0; i < 10; ++i) MesgBoxForm::QueueAnswer(0);
        Login->txtUserName->setText("ann");
        Login->txtPassword->setText("secret");
        ASSERT_TRUE(platform::CreateOwnerOnlyFolder(DataFolder()));
    }
    QStringList shown() const { return MesgBoxForm::AnsweredTexts(); }
    // Counts the trace lines of the form "Trying login for the N time", one per attempt.
    int tries() const {
        return TraceLines().filter(QRegularExpression("^Trying login for the \\d+ time$")).size();
    }
    // Engine calls whose text contains "alternate", that is, sign-ins by the alternate method.
    QStringList alternate() const { return e.calls.filter("alternate"); }
    QString serverFile() const { return DataFolder() + "/ann/orvaneserver.ini"; }
    // Reads a key from the [Orvane] section of the account's server file. A missing key gives "".
    QString serverValue(const QString& key) const {
        return platform::GetPrivateProfileString("Orvane", key, "", 256, serverFile());
    }

    // Installed by address in SetUp, so the loops below can reassign e = EngineScript() and the
    // installed script changes with it.
    WebScript w;
    EngineScript e;
};
}  // namespace

// bConnected is cleared first to show a blank name still sets it. The name is treated as empty
// after trimming, and nothing is called, shown or written.
TEST_F(ServerSignIn, BlankAccountNameReturnsAtOnce) {
    bConnected = false;
    EXPECT_FALSE(LoginToServer("   ", "pw", 1, 1));
    EXPECT_TRUE(bConnected);
    EXPECT_TRUE(e.calls.isEmpty());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(Transfer->Trf_ReadUserProfile("SSLKey").isEmpty());
}

// A refused engine sign-in shows one message: the account's closing when the engine gives
// that as the reason, else the engine's error text.
TEST_F(ServerSignIn, EngineRefusalShowsItsReason) {
    // Status 1 and 2 produce the closing messages built around the account name. Other statuses
    // prefix message 506 to the engine's error, and an empty error gives message 507 alone.
    struct Case {
        QString error;
        short status;
        QString message;
    } cases[] = {
        {"Your account has been canceled.", 1, GetMessageText(513) + "ann" + GetMessageText(514)},
        {"Your account has expired.", 2, GetMessageText(515) + "ann" + GetMessageText(516)},
        {"Your username or password is incorrect.", 5,
         GetMessageText(506) + "Your username or password is incorrect."},
        {"The account store cannot be read.", 3,
         GetMessageText(506) + "The account store cannot be read."},
        {"", 3, GetMessageText(507)},
    };
    // The spaces show that the closing messages use the trimmed name "ann".
    Login->txtUserName->setText(" ann ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        e = EngineScript();
        e.loginOk = {false};
        e.errorText = c.error;
        e.accountStatus = c.status;
        // Cleared each time so the previous case's engine error cannot carry into this one.
        strEngineError.clear();
        MesgBoxForm::AnsweredTexts().clear();
        EXPECT_FALSE(LoginToServer("ann", "pw", 1, 0));
        EXPECT_EQ(shown(), QStringList{c.message});
        // A refused sign-in never lists folders, yet SSLKey is still written as "1".
        EXPECT_EQ(e.listings, 0);
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("SSLKey"), "1");
    }
}

// Each row scripts an engine error and list results, then checks the attempt count. For example,
// "five tries" gives 4 alternate calls: 2 on each of the last two tries. The revocation row is
// alternate from the first try, so 5 tries give 10 calls. A set proxy or a wrong-password error
// stops after one try, and an empty error after two.
TEST_F(ServerSignIn, RetryMatrix) {
    struct Case {
        const char* what;
        QString error;
        bool proxy;
        QList<bool> listOk;
        int tries;
        int alternateSignIns;  // engine Login calls with the alternate method
        bool result;
    } cases[] = {
        {"first try fills", "x", false, {true}, 1, 0, true},
        {"third try fills", "timeout", false, {false, false, true}, 3, 0, true},
        {"five tries, the last two alternate", "timeout", false, {false}, 5, 4, false},
        {"proxy set: one try", "timeout", true, {false}, 1, 0, false},
        {"no error text: two tries", "", false, {false}, 2, 0, false},
        {"wrong password: one try",
         "Your username or password is incorrect.",
         false,
         {false},
         1,
         0,
         false},
        {"revocation: alternate from the first try",
         "error 12057 revocation",
         false,
         {false},
         5,
         10,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The trace file is deleted so tries() and the trace filters count this case alone.
        if (platform::FileExists(TraceFilePath())) platform::DeleteFile(TraceFilePath());
        e = EngineScript();
        e.errorText = c.error;
        e.listOk = c.listOk;
        e.accountStatus = 0;  // no status message
        w.calls.clear();
        strEngineError.clear();
        Transfer->Trf_WriteProxyProfile("ProxyName", c.proxy ? "proxy.example" : "");
        EXPECT_EQ(LoginToServer("ann", "pw", 0, 0), c.result);
        EXPECT_EQ(tries(), c.tries);
        EXPECT_EQ(alternate().size(), c.alternateSignIns);
        // The server lookup follows the first failed try, once.
        EXPECT_EQ(w.CallsTo(kLocationPath), c.listOk.first() ? 0 : 1);
        // With no error text, the trace records reaching the second iteration.
        if (QString(c.what).startsWith("no error")) {
            EXPECT_TRUE(TraceLines().contains("Login IterationNumber  = 2"));
        }
        // The revocation line is traced once per attempt, but only when the error contains 12057.
        const bool certificate = c.error.contains("12057");
        EXPECT_EQ(TraceLines().filter("Security certificate revocation failed : 12057").size(),
                  certificate ? c.tries : 0);
    }
}

// The third scripted engine Login fails. The only message shown is 508 followed by the engine
// error, and the revocation line also reaches the transfer log.
TEST_F(ServerSignIn, FailedAlternateSignInEndsWithItsMessage) {
    e.listOk = {false};
    e.errorText = "12057";
    e.loginOk = {true, true, false};
    EXPECT_FALSE(LoginToServer("ann", "pw", 0, 0));
    EXPECT_EQ(shown(), QStringList{GetMessageText(508) + "12057"});
    EXPECT_TRUE(platform::ReadAllText(TransferLogPath())
                    .contains("Security certificate revocation failed : 12057"));

    MesgBoxForm::AnsweredTexts().clear();
    e = EngineScript();
    e.listOk = {false};
    e.errorText = "x";
    e.loginOk = {true, true, false};  // the fourth try's alternate sign-in fails
    strEngineError.clear();
    EXPECT_FALSE(LoginToServer("ann", "pw", 0, 0));
    EXPECT_EQ(shown(), QStringList{GetMessageText(508) + "x"});
}

// The abort flag is set before the call, so the loop ends after the first try. The status-4
// message still appears.
TEST_F(ServerSignIn, AbortBetweenTriesEndsTheLoopAndStatusStillSpeaks) {
    e.listOk = {false};
    e.errorText = "timeout";
    e.accountStatus = 4;
    bLoginAbort = true;
    EXPECT_FALSE(LoginToServer("ann", "pw", 0, 0));
    EXPECT_EQ(tries(), 1);
    EXPECT_EQ(shown(), QStringList{GetMessageText(568)});
}

// Status 1 and 2 close the account. Status 3 gives 512 for a message login, 511 plus error plus
// hint for a credential error, and 510 plus hint with no error. Statuses 4 and 5 give 568 and 569.
// Statuses 0 and 7 show nothing.
TEST_F(ServerSignIn, AccountStatusMessages) {
    struct Case {
        short code;
        bool messageLogin;
        QString error;
        QString message;  // "" for none
    } cases[] = {
        {1, false, "x", GetMessageText(513) + "ann" + GetMessageText(514)},
        {2, false, "x", GetMessageText(515) + "ann" + GetMessageText(516)},
        {3, true, "x", GetMessageText(512)},
        {3, false, "Your username or password is incorrect.",
         GetMessageText(511) + "Your username or password is incorrect.\r\n\r\n" + kHint},
        {3, false, "", GetMessageText(510) + "\r\n\r\n" + kHint},
        {4, false, "Your username or password is incorrect.", GetMessageText(568)},
        {5, false, "Your username or password is incorrect.", GetMessageText(569)},
        {0, false, "x", ""},
        {7, false, "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        e = EngineScript();
        e.listOk = {false};
        e.accountStatus = c.code;
        e.messageLogin = c.messageLogin;
        e.errorText = c.error;
        strEngineError.clear();
        MesgBoxForm::AnsweredTexts().clear();
        // A leftover node shows that a failed sign-in empties the remote tree.
        Ruzud->ColumnRemoteTreeView->AddNode("k", "left over");
        EXPECT_FALSE(LoginToServer("ann", "pw", 0, 0));
        EXPECT_EQ(shown(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(Ruzud->ColumnRemoteTreeView->NodeCount(), 0);
        EXPECT_TRUE(e.calls.contains("Status"));
    }
}

// The text boxes hold padded values. Every recorded value comes back trimmed: the engine password
// is saved under the account name, and the typed one under the address that was typed.
TEST_F(ServerSignIn, SuccessRecordsTheAccount) {
    Login->txtUserName->setText("  Ann@Example.com ");
    Login->txtPassword->setText(" typed-pw ");
    // Preset so the test can show that an address sign-in keeps the looked-up display name.
    strDisplayUserName = "looked up";
    strQuotaTotalMB = "100";
    ASSERT_TRUE(LoginToServer("ann", "engine-pw", 1, 1));
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("EmailUserName"), "Ann@Example.com");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("UserName"), "ann");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("UserName_View"), "Ann@Example.com");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("ann", true), "engine-pw");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("Ann@Example.com", true), "typed-pw");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("SSLKey"), "1");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("StatusKey"), "1");
    EXPECT_EQ(strUserName, "ann");
    EXPECT_EQ(strPassword, "engine-pw");
    EXPECT_EQ(strLoginName, "Ann@Example.com");
    EXPECT_EQ(strDisplayUserName, "looked up");  // an address keeps the looked-up name
    EXPECT_EQ(strRemoteRoot, "/users/ann/Files/");
    EXPECT_EQ(strBacksetDataFile, "OrvaneQM/ann/BacksetData.txt");
    EXPECT_TRUE(platform::FolderExists(DataFolder() + "/ann"));
    EXPECT_TRUE(platform::ReadAllText(TransferLogPath()).contains("Ann@Example.com has logged in"));
    EXPECT_EQ(iLoginCount, 1);
    EXPECT_TRUE(Ruzud->mnuDisconnect->Enabled());
    EXPECT_FALSE(Ruzud->mnuConnect->Enabled());
    EXPECT_TRUE(Ruzud->mnuViewremdirinfo->Enabled());
    EXPECT_TRUE(Ruzud->Trf_ImgRestore->Enabled());
    EXPECT_EQ(Ruzud->ColumnRemoteTreeView->NodeCount(), 2);  // the root and its folder
    // The caption's total, 100 MB, comes from strQuotaTotalMB set above.
    EXPECT_EQ(Ruzud->lblUserQuota->Caption(), "Quota Used: 10 MB Out of 100 MB");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("TotalSpace"), "100 MB");
    // The first try filled the tree: no server lookup, no server file.
    EXPECT_EQ(w.CallsTo(kLocationPath), 0);
    EXPECT_FALSE(platform::FileExists(serverFile()));
    // Two sign-ins of the engine, both standard.
    EXPECT_EQ(e.calls.filter("Login ").size(), 2);
    EXPECT_TRUE(alternate().isEmpty());
}

// With the last argument 1 the password is saved and StatusKey is "1". With 0 the saved password
// is removed, no ann.txt file is left, and StatusKey is "0".
TEST_F(ServerSignIn, PasswordsAreKeptOnlyWhenRemembered) {
    Login->txtUserName->setText("ann");
    Login->txtPassword->setText("typed");
    ASSERT_TRUE(LoginToServer("ann", "typed", 0, 1));
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("ann", true), "typed");
    ASSERT_TRUE(LoginToServer("ann", "typed", 0, 0));
    EXPECT_TRUE(Transfer->Trf_ReadUserProfile("ann", true).isEmpty());
    EXPECT_FALSE(platform::FileExists(DataFolder() + "/ann/ann.txt"));
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("StatusKey"), "0");
    // A plain name is also the display name.
    EXPECT_EQ(strDisplayUserName, "ann");
}

// A sign-in without "Remember" forgets the account's password under every login form it was
// remembered under: the name and the e-mail addresses used before.
TEST_F(ServerSignIn, NotRememberingForgetsEveryLoginFormOfTheAccount) {
    // Signing in by address with Remember saves the password under both the address and the
    // account name.
    const QString email = "ann@example.org";
    Login->txtUserName->setText(email);
    Login->txtPassword->setText("typed");
    ASSERT_TRUE(LoginToServer("ann", "typed", 0, 1));
    ASSERT_EQ(Transfer->Trf_ReadUserProfile(email, true), "typed");
    ASSERT_EQ(Transfer->Trf_ReadUserProfile("ann", true), "typed");
    // Another account's address stays remembered.
    Transfer->Trf_WriteUserProfile("bob@example.org", "bobs", true);

    Login->txtUserName->setText("ann");
    ASSERT_TRUE(LoginToServer("ann", "typed", 0, 0));
    EXPECT_TRUE(Transfer->Trf_ReadUserProfile("ann", true).isEmpty());
    EXPECT_TRUE(Transfer->Trf_ReadUserProfile(email, true).isEmpty());
    EXPECT_FALSE(platform::FileExists(DataFolder() + "/" + email + "/" + email + ".txt"));
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("bob@example.org", true), "bobs");
}

// "Remember" keeps a password with "€" and the other signs of Windows-1252; one whose scrambled
// form cannot be kept is not remembered, and the user is told so.
TEST_F(ServerSignIn, RememberKeepsEuroSignsAndSaysWhenItCannot) {
    // "€" and "Š" exist in Windows-1252 but not in Latin-1, so they test the wider character set.
    const QString euro = QString::fromUtf8("Prix-100€-Š");
    Login->txtPassword->setText(euro);
    ASSERT_TRUE(LoginToServer("ann", euro, 0, 1));
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("ann", true), euro);
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();

    // "µ" first scrambles to a line feed with the default key.
    const QString unkept = QString::fromUtf8("µ-password");
    Login->txtPassword->setText(unkept);
    ASSERT_TRUE(LoginToServer("ann", unkept, 0, 1));
    EXPECT_TRUE(Transfer->Trf_ReadUserProfile("ann", true).isEmpty());
    EXPECT_EQ(shown(), QStringList{kPasswordNotRememberedText});
}

// iLoginCount reaches 2 after two successes, but only the first success puts the tray icon up.
TEST_F(ServerSignIn, TrayIconGoesUpOnTheFirstSuccessOnly) {
    ASSERT_FALSE(platform::TrayIconPresent());
    ASSERT_TRUE(LoginToServer("ann", "pw", 0, 0));
    EXPECT_TRUE(platform::TrayIconPresent());
    RemoveFromTray();
    ASSERT_FALSE(platform::TrayIconPresent());
    ASSERT_TRUE(LoginToServer("ann", "pw", 0, 0));
    EXPECT_FALSE(platform::TrayIconPresent());
    EXPECT_EQ(iLoginCount, 2);
}

// A reply needs at least five space-separated fields. SERVERNAME comes from the first, RSYNCSERVER
// from the second and WEBDAVSERVER from the fifth. QUOTASERVER is the fifth field, or "local" when
// the first is the www host. A trailing CRLF is dropped, and four fields or an empty reply write
// no file.
TEST_F(ServerSignIn, ServerLookupWritesTheServerFile) {
    struct Case {
        QString reply;
        bool written;
        QString quotaServer;
    } cases[] = {
        {"a b c d e", true, "e"},
        {"www.orvane-quillmere.example b c d e", true, "local"},
        {"a b c d e\r\n", true, "e"},
        {"a b c d", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        QFile::remove(serverFile());
        e = EngineScript();
        // The first list fails, which triggers the server lookup once, and the second attempt
        // succeeds.
        e.listOk = {false, true};
        e.errorText = "timeout";
        w.calls.clear();
        w.Add(kLocationPath, c.reply);
        ASSERT_TRUE(LoginToServer("ann", "pw", 0, 0));
        ASSERT_EQ(w.CallsTo(kLocationPath), 1);
        EXPECT_EQ(w.calls.last().query, "user=ann");
        EXPECT_EQ(platform::FileExists(serverFile()), c.written);
        if (!c.written) continue;
        EXPECT_EQ(serverValue("SERVERNAME"), c.reply.split(' ').first());
        EXPECT_EQ(serverValue("RSYNCSERVER"), "b");
        EXPECT_EQ(serverValue("WEBDAVSERVER"), "e");
        EXPECT_EQ(serverValue("QUOTASERVER"), c.quotaServer);
        EXPECT_EQ(strWebDavServer, "e");
        // Length of "e", the WebDAV server name.
        EXPECT_EQ(iWebDavServerLen, 1);
    }
}

// A "CACHE ACCESS DENIED." error on the first lookup repeats the lookup once. The second call
// records "Cache Access Denied." as its errorIn, and its reply fills the file.
TEST_F(ServerSignIn, ServerLookupRepeatsOnceForACacheRefusal) {
    e.listOk = {false, true};
    e.errorText = "timeout";
    w.Add(kLocationPath, "", "CACHE ACCESS DENIED.");
    w.Add(kLocationPath, "a b c d e");
    ASSERT_TRUE(LoginToServer("ann", "pw", 0, 0));
    ASSERT_EQ(w.CallsTo(kLocationPath), 2);
    EXPECT_EQ(w.calls[1].errorIn, "Cache Access Denied.");
    EXPECT_EQ(serverValue("WEBDAVSERVER"), "e");
}

// Without the data folder, the write fails with error 76 in the trace and creates no account
// folder. Arguments are trimmed, and a "../x" account name writes nothing outside the application
// folder.
TEST_F(ServerSignIn, ServerFileNeedsTheDataFolder) {
    QDir(DataFolder()).removeRecursively();
    WriteUserServerProfile("SERVERNAME", "a", "ann");
    EXPECT_FALSE(platform::FolderExists(DataFolder() + "/ann"));
    EXPECT_TRUE(TraceLines().filter("Error in WriteUserServerProfile 76").size() == 1);
    ASSERT_TRUE(platform::CreateOwnerOnlyFolder(DataFolder()));
    WriteUserServerProfile(" SERVERNAME ", " a ", " ann ");
    EXPECT_EQ(serverValue("SERVERNAME"), "a");
    WriteUserServerProfile("SERVERNAME", "a", "../x");
    EXPECT_FALSE(platform::FileExists(AppPath() + "/x/orvaneserver.ini"));
}

// A "/" in the typed name, or ".." as the account, is refused with the standard refusal. There are
// no engine calls and no SSLKey.
TEST_F(ServerSignIn, UnsafeNamesStopBeforeAnythingIsWritten) {
    Login->txtUserName->setText("a/b");
    EXPECT_FALSE(LoginToServer("ann", "pw", 1, 1));
    Login->txtUserName->setText("ann");
    EXPECT_FALSE(LoginToServer("..", "pw", 1, 1));
    EXPECT_EQ(shown(), (QStringList{kLoginRefusedText, kLoginRefusedText}));
    EXPECT_TRUE(e.calls.isEmpty());
    EXPECT_TRUE(Transfer->Trf_ReadUserProfile("SSLKey").isEmpty());
}
