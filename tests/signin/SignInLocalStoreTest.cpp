// Signing in from the sign-in window against the local store, with nothing scripted: the
// in-process lookups of the host "local" and the local engine.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "../support/TestSupport.h"
#include "WaitingSignIn.h"
#include "browser/Ruzud.h"
#include "components/engine/LocalStore.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/ServiceSettings.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "signin/Login.h"
#include "signin/SignIn.h"
#include "signin/WebRequest.h"
#include "signin/frmSelectUserName.h"

using namespace testing_support;

namespace {
class SignInLocalStore : public ::testing::Test {
  protected:
    void SetUp() override {
        LocalStore store(StoreFolderSetting());
        QString err;
        ASSERT_TRUE(store.Create(&err)) << err.toStdString();
        add(store, "ann", "ann-pw-1", "shared@example.com", "Standard");
        add(store, "bob", "bob-pw-1", "shared@example.com", "Standard");
        add(store, "win", "win-pw-1", "win@example.com", "Windows");
        const QString src = NewTempFolder();
        QDir().mkpath(src + "/Documents");
        WriteFile(src + "/Documents/report.txt", "quarterly\n");
        WriteFile(src + "/notes.txt", "n\n");
        ImportReport report;
        ASSERT_TRUE(store.ImportFolder("ann", src, {}, report, &err)) << err.toStdString();
        // As at start-up.
        InstallWebClientDefaults();
        SetProductTitles();
        for (int i = 0; i < 5; ++i) MesgBoxForm::QueueAnswer(0);
    }
    void add(LocalStore& store, const QString& name, const QString& pw, const QString& email,
             const QString& edition) {
        StoreAccount a;
        a.name = name;
        a.passwordHash = LocalStore::HashPassword(pw);
        a.email = email;
        a.edition = edition;
        a.quotaBytes = 2147483648LL;
        QString err;
        ASSERT_TRUE(store.AddAccount(a, &err)) << err.toStdString();
    }
    void signIn(const QString& name, const QString& password) {
        Login->Show(forms::vbModeless);
        Login->txtUserName->setText(name);
        Login->txtPassword->setText(password);
        QTest::keyClick(Login->window(), Qt::Key_Return);
    }
    QStringList rootChildren() {
        QStringList names;
        forms::TreeNode* root = Ruzud->ColumnRemoteTreeView->NodeItem(1);
        for (int i = 0; root && i < root->ChildCount(); ++i)
            names << root->ChildItem(i + 1)->Text();
        return names;
    }
};
}  // namespace

TEST_F(SignInLocalStore, AccountSignsInAndItsRootIsListed) {
    const qint64 derivationsBefore = LocalStore::KeyDerivations();
    signIn("ANN", "ann-pw-1");
    // The account lookup and both engine instances checked the password; its key was derived
    // once, and nothing of it is remembered after the sign-in.
    EXPECT_EQ(LocalStore::KeyDerivations() - derivationsBefore, 1);
    ASSERT_FALSE(Login.IsLoaded()) << MesgBoxForm::AnsweredTexts().join("|").toStdString();
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
    EXPECT_TRUE(Ruzud.instance()->Visible());
    // The account lookup gave the stored name, the quota in megabytes.
    EXPECT_EQ(strUserName, "ann");
    EXPECT_EQ(strQuotaTotalMB, "2048");
    EXPECT_EQ(Ruzud->ColumnRemoteTreeView->NodeItem(1)->Text(), "My Orvane");
    EXPECT_EQ(rootChildren(), (QStringList{"Documents", "notes.txt"}));
    EXPECT_TRUE(Ruzud->lblUserQuota->Caption().endsWith("Out of 2,048 MB"));
    // The remembered password is kept scrambled, never in the profile file.
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("ANN", true), "ann-pw-1");
    EXPECT_FALSE(QString::fromUtf8(FileBytes(DataFolder() + "/orvane.ini")).contains("ann-pw-1"));
    EXPECT_FALSE(platform::ReadAllText(TraceFilePath()).contains("ann-pw-1"));
}

TEST_F(SignInLocalStore, WrongPasswordAndWindowsAccountsAreRefused) {
    signIn("ann", "wrong");
    ASSERT_TRUE(Login.IsLoaded());
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{kLoginRefusedText});
    signIn("win", "win-pw-1");
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), (QStringList{kLoginRefusedText, kWindowsAccountText}));
    EXPECT_TRUE(Login->Enabled());
    EXPECT_FALSE(Ruzud.instance()->Visible());
    EXPECT_EQ(iLoginCount, 0);
}

// A canceled or expired account with its right password is told so, in one message.
TEST_F(SignInLocalStore, ClosedAccountsGetOneMessageThatSaysWhy) {
    LocalStore store(StoreFolderSetting());
    QString err;
    ASSERT_TRUE(store.Load(&err)) << err.toStdString();
    add(store, "cal", "cal-pw-1", "cal@example.com", "Standard");
    add(store, "eve", "eve-pw-1", "eve@example.com", "Standard");
    StoreAccount cal = *store.Find("cal");
    cal.status = AccountStatus::Canceled;
    StoreAccount eve = *store.Find("eve");
    eve.status = AccountStatus::Expired;
    ASSERT_TRUE(store.UpdateAccount(cal, &err)) << err.toStdString();
    ASSERT_TRUE(store.UpdateAccount(eve, &err)) << err.toStdString();
    signIn("cal", "cal-pw-1");
    EXPECT_EQ(
        MesgBoxForm::AnsweredTexts(),
        QStringList{"Unable to connect to the server. Reason: account 'cal' has been canceled."});
    MesgBoxForm::AnsweredTexts().clear();
    signIn("eve", "eve-pw-1");
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList{"Unable to connect to the server. Reason: account 'eve' has expired."});
    EXPECT_TRUE(Login->Enabled());
    EXPECT_EQ(iLoginCount, 0);
}

TEST_F(SignInLocalStore, SharedAddressLetsTheUserPick) {
    QTimer* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t] {
        if (!frmSelectUserName.exists() || !frmSelectUserName.instance()->IsShownModal()) return;
        t->stop();
        t->deleteLater();
        frmSelectUserNameForm* p = frmSelectUserName.instance();
        EXPECT_EQ(p->Combo1->ListCount(), 2);
        p->Combo1->setListIndex(1);  // bob
        QTest::keyClick(p->Combo1->widget(), Qt::Key_Return);
    });
    t->start();
    signIn("Shared@Example.com", "bob-pw-1");
    ASSERT_FALSE(Login.IsLoaded()) << MesgBoxForm::AnsweredTexts().join("|").toStdString();
    EXPECT_EQ(strUserName, "bob");
    EXPECT_EQ(ReadProfilefromRegistry("CurrLogin"), "bob");
}

// An account whose used space is not known (files that came another way) is counted by the
// sign-in, a walk of all its folders. While the walk is under way (held at its first folder
// until the window has been seen to repaint, at most a few seconds) the sign-in window keeps
// painting as it does while it waits for a server or the store's lock; the sign-in then goes
// through and the count is kept.
TEST_F(SignInLocalStore, TheWindowStaysPaintedWhileTheSignInCountsTheAccount) {
    LocalStore store(StoreFolderSetting());
    add(store, "cid", "cid-pw-€1", "cid@example.com", "Standard");
    WriteFile(StoreFolderSetting() + "/users/cid/Files/Docs/a.bin", QByteArray(300000, 'a'));
    WriteFile(StoreFolderSetting() + "/users/cid/Files/b.bin", QByteArray(2000, 'b'));
    std::atomic<bool> walking{false}, seen{false};
    LocalStore::SetCountWalkObserver([&](const QString&, const QString&) {
        if (seen) return;
        walking = true;
        QElapsedTimer waited;
        waited.start();
        while (!seen && waited.elapsed() < 3000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        walking = false;
        seen = true;
    });
    const signin_test::WaitingSignIn run = signin_test::SignInAndWhileWaiting(
        "cid", "cid-pw-€1", [&] { return bool(walking); }, [&] { seen = true; });
    LocalStore::SetCountWalkObserver(nullptr);
    EXPECT_TRUE(run.paintedWhileWaiting);
    EXPECT_FALSE(run.ended);
    EXPECT_FALSE(Login.IsLoaded()) << MesgBoxForm::AnsweredTexts().join('|').toStdString();
    QString err;
    ASSERT_TRUE(store.Load(&err)) << err.toStdString();
    EXPECT_EQ(store.Find("cid")->usedBytes, 302000);
}
