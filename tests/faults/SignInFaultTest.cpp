// Signing in from the sign-in window, against the local store, while accounts.ini cannot be read
// whole.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include "../support/FailCalls.h"
#include "../support/TestSupport.h"
#include "ReadFaults.h"
#include "browser/Ruzud.h"
#include "components/engine/LocalStore.h"
#include "core/MesgBox.h"
#include "core/ServiceSettings.h"
#include "core/modGeneral.h"
#include "signin/Login.h"
#include "signin/WebRequest.h"

using namespace testing_support;

// Every read of accounts.ini failing, one failing after its first 100 bytes, or the file ending
// there: the user is told that the account store cannot be read, never that the name or the
// password is wrong; the trace names the file and the error, and the window keeps what was
// typed. So for a sign-in with the e-mail address. Once the file reads again, the same sign-in
// goes through.
TEST(SignInFault, ASignInOverAnAccountsFileThatCannotBeReadWholeSaysTheStoreCannotBeRead) {
    LocalStore store(StoreFolderSetting());
    QString err;
    ASSERT_TRUE(store.Create(&err)) << err.toStdString();
    StoreAccount a;
    a.name = "ann";
    a.passwordHash = LocalStore::HashPassword("ann-pw-€1#");
    a.email = "ann@example.com";
    a.quotaBytes = 1LL << 30;
    ASSERT_TRUE(store.AddAccount(a, &err)) << err.toStdString();
    const QString accounts = StoreFolderSetting() + "/accounts.ini";
    const qint64 size = QFileInfo(accounts).size();
    ASSERT_GT(size, 100);
    InstallWebClientDefaults();
    SetProductTitles();
    Login->Show(forms::vbModeless);
    TypeText(Login->txtUserName->widget(), "ann");
    TypeText(Login->txtPassword->widget(), "ann-pw-€1#");
    for (const readfaults::ReadFault& c : readfaults::Ways(100)) {
        SCOPED_TRACE(c.what);
        // The lookup is sent twice; for the file that ends early the second meets its end at
        // once.
        const QString why = c.error != 0
                                ? QString("input/output error")
                                : QString("only (100|0) of its %1 bytes could be read").arg(size);
        MesgBoxForm::AnsweredTexts().clear();
        for (int i = 0; i < 3; ++i) MesgBoxForm::QueueAnswer(0);
        failcalls::Set({c.Rule("*/accounts.ini")});
        QTest::keyClick(Login->txtPassword->widget(), Qt::Key_Return);
        const QStringList hits = failcalls::HitLines();
        failcalls::Clear();
        EXPECT_TRUE(readfaults::Given(hits)) << "the fault was never given";
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{"The account store cannot be read."});
        ASSERT_TRUE(Login.IsLoaded());
        EXPECT_EQ(Login->txtUserName->Text(), "ann");
        EXPECT_EQ(Login->txtPassword->Text(), "ann-pw-€1#");
        const QRegularExpression traceLine(
            QRegularExpression::escape(
                "Error in the account lookup: The account store cannot be read. The account "
                "store " +
                StoreFolderSetting() + " cannot be read: accounts.ini: ") +
            why + "\\.$");
        EXPECT_FALSE(TraceLines().filter(traceLine).isEmpty())
            << TraceLines().join("\n").toStdString();
        MesgBoxForm::QueuedAnswers().clear();
    }
    // The same for a sign-in with the account's e-mail address, whose own lookup comes first.
    Login->txtUserName->setText("");
    TypeText(Login->txtUserName->widget(), "ann@example.com");
    MesgBoxForm::AnsweredTexts().clear();
    for (int i = 0; i < 3; ++i) MesgBoxForm::QueueAnswer(0);
    failcalls::Set({{"read", "*/accounts.ini", EIO}});
    QTest::keyClick(Login->txtPassword->widget(), Qt::Key_Return);
    EXPECT_GT(failcalls::Hits(), 0);
    failcalls::Clear();
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{"The account store cannot be read."});
    MesgBoxForm::QueuedAnswers().clear();
    MesgBoxForm::AnsweredTexts().clear();
    QTest::keyClick(Login->txtPassword->widget(), Qt::Key_Return);
    EXPECT_FALSE(Login.IsLoaded()) << MesgBoxForm::AnsweredTexts().join('|').toStdString();
    EXPECT_TRUE(Ruzud.instance()->Visible());
}
