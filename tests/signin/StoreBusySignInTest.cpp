// Signing in while another program holds the account store's lock: the sign-in waits for it a
// bounded time with the window painted, then says that the store is busy and keeps what was
// typed; Esc or Cancel give the wait up at once.
#include <gtest/gtest.h>

#include <QTest>

#include "../support/StoreLockHolder.h"
#include "../support/TestSupport.h"
#include "SignInScripts.h"
#include "WaitingSignIn.h"
#include "browser/Ruzud.h"
#include "components/engine/LocalStore.h"
#include "core/MesgBox.h"
#include "core/ServiceSettings.h"
#include "core/modGeneral.h"
#include "signin/Login.h"
#include "signin/SignIn.h"
#include "signin/WebRequest.h"

using namespace testing_support;

namespace {

// Long enough for any wait that ends to end; a wait without end fails the test at this time.
constexpr int kHolderSafetyMs = 3 * LocalStore::kLockWaitMs;

class StoreBusySignIn : public ::testing::Test {
  protected:
    void SetUp() override {
        LocalStore store(StoreFolderSetting());
        QString err;
        ASSERT_TRUE(store.Create(&err)) << err.toStdString();
        StoreAccount a;
        a.name = "ann";
        a.passwordHash = LocalStore::HashPassword("ann-pw-€1");
        a.email = "ann@example.com";
        a.quotaBytes = 1LL << 30;
        ASSERT_TRUE(store.AddAccount(a, &err)) << err.toStdString();
        InstallWebClientDefaults();
        SetProductTitles();
    }

    // Signs in with the typed name and password; once the sign-in waits for the store (the
    // window shows only Cancel live) and has repainted, act runs.
    signin_test::WaitingSignIn signIn(const std::function<void()>& act = [] {}) {
        return signin_test::SignInAndWhileWaiting(
            "ann", "ann-pw-€1",
            [] {
                return Login.IsLoaded() && Login->window()->isEnabled() &&
                       !Login->txtUserName->widget()->isEnabled() &&
                       Login->cmdCancel->widget()->isEnabled();
            },
            act);
    }

    // The sign-in found the store busy: one message says so, within the store's wait and a
    // little more, and the window is the user's again with the name and password as typed.
    void expectBusyAndNothingLost(const signin_test::WaitingSignIn& run) {
        EXPECT_TRUE(run.paintedWhileWaiting);
        EXPECT_TRUE(run.onlyCancelLive);
        EXPECT_FALSE(run.ended);
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{kStoreBusyText});
        EXPECT_GE(run.ms, LocalStore::kLockWaitMs);
        EXPECT_LE(run.ms, LocalStore::kLockWaitMs + 2000);
        ASSERT_TRUE(Login.IsLoaded());
        EXPECT_TRUE(Login->Enabled());
        EXPECT_TRUE(Login->txtUserName->widget()->isEnabled());
        EXPECT_EQ(Login->txtUserName->Text(), "ann");
        EXPECT_EQ(Login->txtPassword->Text(), "ann-pw-€1");
        EXPECT_FALSE(Ruzud.exists() && Ruzud.instance()->Visible());
        EXPECT_EQ(EndRequests(), 0);
    }
};

}  // namespace

// The account lookup of the local store waits for a program stopped in the middle of a change.
// After the message the user signs in again once the store is free.
TEST_F(StoreBusySignIn, LookupSaysTheStoreIsBusyAndTheNextTryGoesThrough) {
    for (int i = 0; i < 3; ++i) MesgBoxForm::QueueAnswer(0);
    {
        StoreLockHolder holder(StoreFolderSetting(), true, kHolderSafetyMs);
        ASSERT_TRUE(holder.Holding());
        holder.Stop();
        expectBusyAndNothingLost(signIn());
        EXPECT_FALSE(holder.KilledBySafety());
    }
    MesgBoxForm::AnsweredTexts().clear();
    QTest::keyClick(Login->txtPassword->widget(), Qt::Key_Return);
    EXPECT_FALSE(Login.IsLoaded()) << MesgBoxForm::AnsweredTexts().join('|').toStdString();
    EXPECT_TRUE(Ruzud.instance()->Visible());
}

// The account server answers (scripted), and the engine's own sign-in finds the store busy: one
// wait and one message, not one for each engine instance and the account-status check.
TEST_F(StoreBusySignIn, EngineSignInSaysTheStoreIsBusyOnce) {
    signin_test::WebScript web;
    signin_test::EngineScript unused;
    signin_test::Install(&web, &unused);
    SetServiceEngineFactory(nullptr);  // the engine over the local store
    web.Add(signin_test::kAccountPath, "kestrix:ann:ann-pw-€1:1073741824");
    MesgBoxForm::QueueAnswer(0);
    StoreLockHolder holder(StoreFolderSetting(), true, kHolderSafetyMs);
    ASSERT_TRUE(holder.Holding());
    const signin_test::WaitingSignIn run = signIn();
    EXPECT_EQ(web.CallsTo(signin_test::kAccountPath), 1);
    expectBusyAndNothingLost(run);
    EXPECT_FALSE(holder.KilledBySafety());
}

// Esc, or a click on Cancel, while the sign-in waits for the store gives the wait up at once:
// no message follows, an Enter meanwhile starts nothing, and Cancel does what it does before the
// first sign-in (the program ends).
TEST_F(StoreBusySignIn, EscOrCancelGiveTheWaitUpAtOnce) {
    StoreLockHolder holder(StoreFolderSetting(), true, kHolderSafetyMs);
    ASSERT_TRUE(holder.Holding());
    for (const signin_test::CancelWay& c : signin_test::CancelWays()) {
        SCOPED_TRACE(c.what);
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueueAnswer(0);  // a message would be answered, not waited on
        const int before = EndRequests();
        const signin_test::WaitingSignIn run = signIn(c.act);
        EXPECT_TRUE(run.paintedWhileWaiting);
        EXPECT_TRUE(run.onlyCancelLive);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(EndRequests(), before + 1);
        EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty())
            << MesgBoxForm::AnsweredTexts().join('|').toStdString();
        EXPECT_LT(run.ms, LocalStore::kLockWaitMs) << "the wait ran to its end";
        MesgBoxForm::QueuedAnswers().clear();
    }
    EXPECT_FALSE(holder.KilledBySafety());
}
