// Signing in from the sign-in window, against the local store, while accounts.ini or the service
// settings cannot be read whole.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>

#include "../support/FailCalls.h"
#include "../support/TestSupport.h"
#include "ReadFaults.h"
#include "browser/Ruzud.h"
#include "components/engine/LocalStore.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/ServiceSettings.h"
#include "core/Transfer.h"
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

namespace {

// The root folder's entries in the main window's tree.
QStringList rootEntries() {
    QStringList names;
    forms::TreeNode* root = Ruzud->ColumnRemoteTreeView->NodeItem(1);
    for (int i = 0; root && i < root->ChildCount(); ++i) names << root->ChildItem(i + 1)->Text();
    return names;
}

// A store with the account ann and one file of the backup.
void makeStore(const QString& folder, const QString& file) {
    LocalStore store(folder);
    QString err;
    ASSERT_TRUE(store.Create(&err)) << err.toStdString();
    StoreAccount a;
    a.name = "ann";
    a.passwordHash = LocalStore::HashPassword("ann-pw-€1#");
    a.email = "ann@example.com";
    a.quotaBytes = 1LL << 30;
    ASSERT_TRUE(store.AddAccount(a, &err)) << err.toStdString();
    const QString src = NewTempFolder();
    WriteFile(src + "/" + file, "x\n");
    ImportReport report;
    ASSERT_TRUE(store.ImportFolder("ann", src, {}, report, &err)) << err.toStdString();
}

}  // namespace

// A sign-in with "Remember" ticked, with service.ini naming its own store and scrambler key,
// while service.ini cannot be read whole (a read fails at once or part way, the file ends early,
// its open or the look at the open file fails): the k-th such call of the sign-in once, and
// every call from the k-th on, for every k the sign-in reaches. No default takes a value's place: the sign-in stops, saying that the service
// settings cannot be read, or it signs in to the store the settings name (never the default one
// beside the program) and keeps the password scrambled with the settings' key, or keeps none and
// says that the sign-in details could not be saved. A kept password always reads back as typed.
TEST(SignInFault, AServiceIniThatCannotBeReadIsNeverTakenForTheDefaults) {
    const QString configured = NewTempFolder() + "/store";
    makeStore(configured, "configured.txt");
    // The default store has the same account, with other files.
    makeStore(AppPath() + "/OrvaneStore", "default-store.txt");
    const QByteArray service =
        "[Service]\nStoreFolder=" + QFile::encodeName(configured) + "\nScramblerKey=ZYXWVUT\n";
    const long mark = service.indexOf("/store") + 3;  // inside the store folder's value
    WriteFile(DataFolder() + "/service.ini", service);
    InstallWebClientDefaults();
    SetProductTitles();
    const QString password = QString::fromUtf8("ann-pw-€1#");
    const QString notSaved =
        "You are signed in, but your sign-in details could not be saved, so "
        "they may not be filled in at the next sign-in. The trace file tells "
        "why.";
    const QString cannotRead =
        "The service settings (service.ini) cannot be read. The sign-in "
        "cannot go on without them. The trace file tells why.";
    // The ways a read of the file is not the file, and an open or a look at the open file that
    // fails; each at the k-th such call once, and from the k-th call on.
    struct Fault {
        std::string what;
        failcalls::Rule rule;
    };
    std::vector<Fault> faults;
    for (const readfaults::ReadFault& way : readfaults::Ways(mark))
        faults.push_back({way.what, way.Rule("*/service.ini")});
    faults.push_back({"an open fails", {"open", "*/service.ini", EIO}});
    faults.push_back({"a look at the open file fails", {"fstat", "*/service.ini", EIO}});
    int stopped = 0, kept = 0, notKept = 0;
    for (const Fault& fault : faults) {
        for (const int times : {1, -1}) {
            for (int k = 0;; ++k) {
                SCOPED_TRACE(fault.what + (times == 1 ? ", once at call " : ", from call ") +
                             std::to_string(k));
                RemovePathFile("ann", 1);
                Login->Show(forms::vbModeless);
                Login->ChkRemPasswd->setValue(1);
                Login->txtUserName->setText("");
                TypeText(Login->txtUserName->widget(), "ann");
                Login->txtPassword->setText("");
                TypeText(Login->txtPassword->widget(), password);
                MesgBoxForm::AnsweredTexts().clear();
                for (int i = 0; i < 3; ++i) MesgBoxForm::QueueAnswer(0);
                failcalls::Rule rule = fault.rule;
                rule.skip = k;
                rule.times = times;
                failcalls::Set({rule});
                QTest::keyClick(Login->txtPassword->widget(), Qt::Key_Return);
                const QStringList hits = failcalls::HitLines();
                failcalls::Clear();
                MesgBoxForm::QueuedAnswers().clear();
                if (hits.isEmpty()) break;  // past the sign-in's last such call
                if (rule.call == "read" && !readfaults::Given(hits)) continue;
                const QString keptNow = Transfer->Trf_ReadUserProfile("ann", true);
                if (Login.IsLoaded()) {
                    ++stopped;
                    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{cannotRead});
                    EXPECT_EQ(keptNow, "");
                    EXPECT_FALSE(
                        TraceLines().filter("Error reading the service settings").isEmpty());
                    continue;
                }
                EXPECT_EQ(rootEntries(), QStringList{"configured.txt"}) << "another store";
                if (keptNow == password) {
                    ++kept;
                    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{});
                } else {
                    ++notKept;
                    EXPECT_EQ(keptNow, "") << "a password that reads back as another";
                    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{notSaved});
                }
            }
        }
    }
    std::printf(
        "service.ini sign-in sweep: %d stopped, %d signed in and kept, %d signed in "
        "and not kept\n",
        stopped, kept, notKept);
    EXPECT_GT(stopped, 0);
    EXPECT_GT(notKept, 0) << "no fault met the scrambler's key";
}
