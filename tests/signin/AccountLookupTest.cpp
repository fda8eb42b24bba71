// The account and e-mail lookups of a sign-in, against a scripted account server and engine.
#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "SignInScripts.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/TextFile.h"
#include "signin/Login.h"
#include "signin/SignIn.h"

using namespace signin_test;
using namespace testing_support;

namespace {
class AccountLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        Install(&w, &e);
        for (int i = 0; i < 10; ++i) MesgBoxForm::QueueAnswer(0);
    }
    // The messages shown so far.
    QStringList shown() const { return MesgBoxForm::AnsweredTexts(); }
    // The engine sign-ins made (user, password, method).
    QStringList logins() const { return e.calls.filter("Login "); }

    WebScript w;
    EngineScript e;
};
}  // namespace

TEST_F(AccountLookup, ReplyFormsDecideNameAndPassword) {
    struct Case {
        QString reply;
        bool refused;
        QString message;  // shown when refused
        QString login;    // the engine sign-in when not refused
        QString quota;    // strQuotaTotalMB afterwards (it starts as "777")
    } cases[] = {
        {"", true, kLoginRefusedText, "", "777"},
        {"windows_user", true, kWindowsAccountText, "", "777"},
        {"WINDOWS_USER", true, kWindowsAccountText, "", "777"},
        {"Windows_User", true, kWindowsAccountText, "", "777"},
        {"windows_user_x", false, "", "Login ann typed standard", "777"},
        {"kestrix:acct:pw:1073741824", false, "", "Login acct pw standard", "1024"},
        {"xKESTRIXx:acct:pw:1500000000", false, "", "Login acct pw standard", "1430.51147460938"},
        {"kestrix:acct", false, "", "Login acct typed standard", "777"},
        {"kestrix:acct:pw:lots", false, "", "Login acct pw standard", "lots"},
        {"ok", false, "", "Login ann typed standard", "777"},
        // A reply's line end, as real servers send it, is no part of it.
        {"windows_user\r\n", true, kWindowsAccountText, "", "777"},
        {"kestrix:acct:pw:1073741824\r\n", false, "", "Login acct pw standard", "1024"},
        {"kestrix:acct:pw:1073741824\n", false, "", "Login acct pw standard", "1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        w.calls.clear();
        w.answers.clear();
        e.calls.clear();
        MesgBoxForm::AnsweredTexts().clear();
        strQuotaTotalMB = "777";
        w.Add(kAccountPath, c.reply);
        w.Add(kAccountPath, c.reply);  // the repeat after an empty reply
        std::optional<bool> r = LoginStep1("ann", "typed", 1, 1);
        EXPECT_EQ(strQuotaTotalMB, c.quota);
        if (c.refused) {
            EXPECT_FALSE(r.has_value());
            EXPECT_EQ(shown(), QStringList{c.message});
            EXPECT_TRUE(logins().isEmpty());
        } else {
            ASSERT_TRUE(r.has_value());
            EXPECT_TRUE(*r);
            ASSERT_FALSE(logins().isEmpty());
            EXPECT_EQ(logins().first(), c.login);
            EXPECT_EQ(strCurrentScreen, "Main");
        }
    }
}

TEST_F(AccountLookup, QueryValuesAreEncodedAndLineFeedsDropped) {
    w.Add(kAccountPath, "windows_user");
    LoginStep1("an\nn lee", " p&w=1 ", 0, 0);
    ASSERT_EQ(w.calls.size(), 1);
    EXPECT_EQ(w.calls[0].host, "local");
    EXPECT_EQ(w.calls[0].path, kAccountPath);
    EXPECT_EQ(w.calls[0].query, "user=ann%20lee&pass=p%26w%3D1");
}

// The password goes to the account server only over HTTPS, to the host "local" or to a plain
// http:// server on this machine; to any other plain http:// server the sign-in stops before
// a request is made, and says why.
TEST_F(AccountLookup, ThePasswordIsNeverSentInClear) {
    struct {
        QString host;
        bool sent;
    } cases[] = {
        {"local", true},
        {"accounts.orvane-quillmere.test", true},
        {"https://accounts.orvane-quillmere.test", true},
        {"http://127.0.0.1:9", true},
        {"http://accounts.orvane-quillmere.test", false},
        {"http://192.0.2.7:8080", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        platform::CreateOwnerOnlyFolder(DataFolder());
        WriteFile(DataFolder() + "/service.ini", ("[Service]\nAccountServer=" + c.host).toUtf8());
        w.calls.clear();
        MesgBoxForm::AnsweredTexts().clear();
        for (int i = 0; i < 3; ++i) MesgBoxForm::QueueAnswer(0);
        w.Add(kAccountPath, "windows_user");
        LoginStep1("ann", "pw", 0, 0);
        EXPECT_EQ(w.CallsTo(kAccountPath), c.sent ? 1 : 0);
        const QString shown = MesgBoxForm::AnsweredTexts().value(0);
        if (c.sent)
            EXPECT_EQ(shown, kWindowsAccountText);
        else
            EXPECT_TRUE(shown.contains("stopped before anything was sent") &&
                        shown.contains(c.host) && shown.contains("https://"))
                << shown.toStdString();
        w.answers.clear();
    }
}

TEST_F(AccountLookup, AtMostThreeAccountRequests) {
    // Empty, then refused by a proxy cache, then answered: three requests, the third with the
    // proxy's text going in.
    w.Add(kAccountPath, "");
    w.Add(kAccountPath, "", "cache access denied.");
    w.Add(kAccountPath, "windows_user");
    w.Add(kAccountPath, "ok");
    LoginStep1("ann", "pw", 0, 0);
    ASSERT_EQ(w.CallsTo(kAccountPath), 3);
    EXPECT_EQ(w.calls[0].errorIn, "");
    EXPECT_EQ(w.calls[1].errorIn, "");
    EXPECT_EQ(w.calls[2].errorIn, "Cache Access Denied.");
    EXPECT_EQ(shown(), QStringList{kWindowsAccountText});

    // A refusal of the first request alone: the repeat for its empty reply starts with a
    // cleared error text, and when that one answers nothing the sign-in ends after two.
    w.calls.clear();
    w.answers.clear();
    MesgBoxForm::AnsweredTexts().clear();
    w.Add(kAccountPath, "", "Cache Access Denied.");
    w.Add(kAccountPath, "");
    w.Add(kAccountPath, "ok");
    LoginStep1("ann", "pw", 0, 0);
    EXPECT_EQ(w.CallsTo(kAccountPath), 2);
    EXPECT_EQ(w.calls[1].errorIn, "");
    EXPECT_EQ(shown(), QStringList{kLoginRefusedText});
}

TEST_F(AccountLookup, SessionStartsOnlyAfterTheAccountServerAccepts) {
    w.Add(kAccountPath, "");
    LoginStep1("ann", "pw", 0, 0);
    EXPECT_TRUE(Transfer->Trf_ReadUserProfile("Session").isEmpty());
    EXPECT_TRUE(strLoadingOption.isEmpty());

    w.Add(kAccountPath, "ok");
    LoginStep1("ann", "pw", 0, 0);
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("Session"), "1");
    EXPECT_EQ(strLoadingOption, "1");
    EXPECT_EQ(strProductTitle, "Orvane for Quillmere - Zazavez Azivizo");
    EXPECT_TRUE(
        platform::ReadAllText(TransferLogPath()).contains("Program version being used: 1.0.0"));
}

TEST_F(AccountLookup, EmailAddressResolvedBySecondLookup) {
    struct Case {
        QString name;
        QString reply;
        bool ended;       // the sign-in ends without the server sign-in
        QString message;  // "" for none
        QString login;    // engine sign-in, "" for none
    } cases[] = {
        {"Ann@Example.com", "ann", false, "", "Login ann pw standard"},
        {"Ann@Example.com", "  ann\n", false, "", "Login ann pw standard"},
        {"Ann@Example.com", "", false,
         GetMessageText(498) + "Ann@Example.com" + GetMessageText(526), ""},
        {"Ann@Example.com", "Too Many Rows", true, GetMessageText(499), ""},
        {"ann@example", "ann", false, GetMessageText(500), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + " / " + c.reply).toStdString());
        w.calls.clear();
        w.answers.clear();
        e.calls.clear();
        MesgBoxForm::AnsweredTexts().clear();
        w.Add(kAccountPath, "ok");
        w.Add(kEmailUserPath, c.reply);
        std::optional<bool> r = LoginStep1(c.name, "pw", 0, 0);
        EXPECT_EQ(r.has_value(), !c.ended);
        if (r) {
            EXPECT_EQ(*r, !c.login.isEmpty());
        }
        EXPECT_EQ(shown(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(logins().isEmpty() ? QString() : logins().first(), c.login);
        if (c.name == "Ann@Example.com") {
            ASSERT_EQ(w.CallsTo(kEmailUserPath), 1);
            EXPECT_EQ(w.calls.last().query, "email=ann%40example%2Ecom");
        } else {
            EXPECT_EQ(w.CallsTo(kEmailUserPath), 0);
        }
    }
}

TEST_F(AccountLookup, EmailLookupFollowsTheCacheRuleOnce) {
    w.Add(kAccountPath, "ok");
    w.Add(kEmailUserPath, "", "Cache Access Denied.");
    w.Add(kEmailUserPath, "ann");
    std::optional<bool> r = LoginStep1("ann@example.com", "pw", 0, 0);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(*r);
    ASSERT_EQ(w.CallsTo(kEmailUserPath), 2);
    EXPECT_EQ(w.calls.last().errorIn, "Cache Access Denied.");
    EXPECT_EQ(logins().first(), "Login ann pw standard");
}

TEST_F(AccountLookup, NamesThatCannotNameAFolderStopTheSignIn) {
    struct Case {
        QString accountReply, emailReply, typed;
    } cases[] = {
        {"kestrix:../x:pw:1", "", "ann"}, {"kestrix:a/b:pw:1", "", "ann"},
        {"kestrix:..:pw:1", "", "ann"},   {"ok", "../../etc", "ann@example.com"},
        {"ok", "", "ann/../../x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accountReply.toStdString() + " " + c.emailReply.toStdString());
        w.answers.clear();
        e.calls.clear();
        MesgBoxForm::AnsweredTexts().clear();
        w.Add(kAccountPath, c.accountReply);
        w.Add(kEmailUserPath, c.emailReply);
        EXPECT_FALSE(LoginStep1(c.typed, "pw", 0, 0).has_value());
        EXPECT_EQ(shown(), QStringList{kLoginRefusedText});
        EXPECT_TRUE(logins().isEmpty());
    }
    // Nothing of the account was written: no folder named by the refused names, no profile
    // values of a sign-in.
    EXPECT_FALSE(platform::FolderExists(AppPath() + "/x"));
    EXPECT_FALSE(platform::FolderExists(DataFolder() + "/a"));
    EXPECT_TRUE(Transfer->Trf_ReadUserProfile("UserName").isEmpty());
    EXPECT_TRUE(Transfer->Trf_ReadUserProfile("SSLKey").isEmpty());
}
