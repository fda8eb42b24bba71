// The client's own files under a failed system call: a settings or registry file whose read
// fails is never written over, a service.ini that cannot be read gives no value at once, a
// session log or kept password that cannot be deleted is said, and a runtime folder that cannot
// be looked at stops the start instead of sending the lock elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <thread>

#include "../reports/SessionLogWindowSupport.h"
#include "../restore/RestoreTestSupport.h"
#include "../support/FailCalls.h"
#include "../support/TestSupport.h"
#include "ReadFaults.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/ServiceSettings.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/FlagFiles.h"
#include "platform/IniFile.h"
#include "platform/SingleInstance.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/forms/UniListView.h"
#include "reports/SessionLogs.h"
#include "reports/frmSessionLog.h"
#include "signin/Login.h"
#include "signin/SignIn.h"

using namespace testing_support;

namespace {

// An orvane.ini as a signed-in client leaves it.
const QByteArray kProfile =
    "[Orvane]\nFILEVER=0\nUserName=alice\nEmailUserName=alice@example.org\nSSLKey=1\n"
    "StatusKey=1\n\n[DateFormat]\nDateFormat=MM/dd/yyyy\n\n[Proxy]\nProxyName=proxy.example\n"
    "ProxyPort=3128\n";

QString profilePath() {
    return DataFolder() + "/orvane.ini";
}

bool traced(const QString& text) {
    return !TraceLines().filter(text).isEmpty();
}

using readfaults::ReadFault;

// Whether the fault was really given to this process's reads.
bool readFaultGiven() {
    return readfaults::Given(failcalls::HitLines());
}

}  // namespace

// A read of orvane.ini or registry.ini that fails at once or part way, or that ends before the
// file's size: the write that would follow answers false and leaves the file byte for byte,
// with a trace line that names the file and the error; a read of a key says that the file could
// not be read, never taking part of the file for the whole.
TEST(ClientFilesFault, ASettingsFileWhoseReadFailedIsNeverWrittenOver) {
    platform::CreateOwnerOnlyFolder(DataFolder());
    const QString registry = DataFolder() + "/registry.ini";
    const QByteArray registryBytes =
        "[HKEY_CURRENT_USER\\Software\\OVZav]\nTempFolder=sz:/tmp/orvane\n"
        "VSSTEMPPATH=sz:/tmp/vss\nCurrLogin=sz:alice\n";
    struct Case {
        const char* what;
        const char* pattern;
        std::function<bool()> write;
        const char* traceLine;  // %1: the file and why it could not be read
    } cases[] = {
        {"WritePrivateProfileString", "*/orvane.ini",
         [] {
             return platform::WritePrivateProfileString("Orvane", "FILEVER", "0", profilePath());
         },
         nullptr},
        {"Trf_WriteUserProfile", "*/orvane.ini",
         [] { return Transfer->Trf_WriteUserProfile("FILEVER", "0"); },
         "Error in Trf_WriteUserProfile FILEVER was not stored: %1"},
        {"WriteProfileToRegistry", "*/registry.ini",
         [] { return WriteProfileToRegistry("CurrLogin", "bob"); },
         "registry code 5, CurrLogin was not written (%1)"},
    };
    for (const ReadFault& f : readfaults::Ways(60)) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + f.what);
            WriteFile(profilePath(), kProfile);
            WriteFile(registry, registryBytes);
            const QString file =
                QString(c.pattern).endsWith("orvane.ini") ? profilePath() : registry;
            const QByteArray before = FileBytes(file);
            failcalls::Set({f.Rule(c.pattern)});
            EXPECT_FALSE(c.write());
            const bool given = readFaultGiven();
            failcalls::Clear();
            EXPECT_TRUE(given) << "the read never failed";
            EXPECT_EQ(FileBytes(file), before);
            if (c.traceLine) {
                EXPECT_TRUE(traced(QString(c.traceLine)
                                       .arg(file + " could not be read: " +
                                            f.Why("Input/output error", QFileInfo(file).size()))))
                    << TraceLines().join("\n").toStdString();
            }
        }
        // A read of a key from the file that cannot be read is traced, not taken for a missing
        // key, and gives no value from the part that was read.
        for (const char* key : {"UserName", "ProxyPort"}) {
            failcalls::Set({f.Rule("*/orvane.ini")});
            const QString value = std::string(key) == "UserName"
                                      ? Transfer->Trf_ReadUserProfile(key)
                                      : Transfer->Trf_ReadProxyProfile(key);
            EXPECT_TRUE(readFaultGiven()) << key;
            failcalls::Clear();
            EXPECT_EQ(value, "") << key;
            EXPECT_TRUE(traced(QString("Error reading %1: ").arg(key) + profilePath() +
                               " could not be read: " +
                               f.Why("Input/output error", QFileInfo(profilePath()).size())))
                << TraceLines().join("\n").toStdString();
        }
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("UserName"), "alice");
        EXPECT_EQ(Transfer->Trf_ReadProxyProfile("ProxyPort"), "3128");
    }
}

// Every read of service.ini failing: the settings raise within a second, giving no value (not
// the defaults either).
TEST(ClientFilesFault, AServiceIniThatCannotBeReadRaisesAtOnce) {
    platform::CreateOwnerOnlyFolder(DataFolder());
    WriteFile(DataFolder() + "/service.ini", "[Service]\nWebHost=www.elsewhere.example\n");
    failcalls::Set({{"read", "*/service.ini", EIO}});
    std::atomic<bool> done{false};
    QString answer, error;
    std::thread reader([&] {
        try {
            answer = AccountWebSiteHost();
        } catch (const std::exception& e) {
            error = ErrDescription(e);
        }
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 1000) std::this_thread::yield();
    const bool answered = done;
    const int hits = failcalls::Hits();
    // Reads that succeed again let a reader that never stopped come to the file's end.
    failcalls::Clear();
    reader.join();
    EXPECT_TRUE(answered) << "no answer within a second";
    EXPECT_GT(hits, 0);
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(error.startsWith("The service settings (service.ini) cannot be read. "))
        << error.toStdString();
}

// A log whose delete fails (unlink EIO or EBUSY, or a look at it denied) keeps its row, in the
// pop-up Delete and in the Delete button alike, and the user is told which log and why.
TEST(ClientFilesFault, ASessionLogThatCannotBeDeletedKeepsItsRowAndIsNamed) {
    struct Case {
        const char* call;
        int error;
        const char* reason;
    } cases[] = {
        {"unlink", EIO, "Path/File access error (Input/output error)"},
        {"unlink", EBUSY, "Path/File access error (Device or resource busy)"},
        {"lstat", EACCES, "Permission denied"},
    };
    for (const Case& c : cases) {
        for (const bool button : {false, true}) {
            SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.error) +
                         (button ? ", Delete button" : ", pop-up Delete"));
            QDir(SessionFolder()).removeRecursively();
            QDir().mkpath(SessionFolder());
            const QStringList names =
                sessionlogtest::writeLogs(3);  // newest first  // newest first
            for (const QString& n : names) WriteFile(SessionFolder() + "/" + n, "log");
            sessionlogtest::Window x;
            ASSERT_EQ(x.rows(), names);
            MesgBoxForm::AnsweredTexts().clear();
            MesgBoxForm::QueueAnswer(0);
            // One failure: the listing that the Delete button makes afterwards looks again.
            failcalls::Set({{c.call, "*/" + names[1].toStdString(), c.error, 0, 1}});
            if (button) {
                x.check(1);
                x.check(2);
                QTest::keyClick(x.w->window(), Qt::Key_D, Qt::AltModifier);
            } else {
                x.clickRow(2);
                x.w->mnudelete_Click();
            }
            const int hits = failcalls::Hits();
            failcalls::Clear();
            EXPECT_GT(hits, 0);
            EXPECT_TRUE(QFile::exists(SessionFolder() + "/" + names[1]));
            EXPECT_EQ(x.rows(), button ? QStringList({names[1], names[2]}) : names);
            EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
                      QStringList({"The session log \"" + names[1] +
                                   "\" could not be deleted. Reason: " + c.reason}));
            MesgBoxForm::QueuedAnswers().clear();
            x.w->Unload();
        }
    }
}

// Clear transfer log answered Yes with the log's delete failing (unlink EIO): the log stays and,
// after the question, the user is told that it could not be deleted and why; the same for the
// error log's clearing.
TEST(ClientFilesFault, ALogThatCannotBeClearedIsSaid) {
    struct Case {
        const char* what;
        QString path;
        std::function<void()> clear;
        QString question, told;
    } cases[] = {
        {"transfer log", TransferLogPath(), [] { Ruzud->mnuCleartr->Click(); },
         "Do you want to delete the log?",
         "The log could not be deleted. Reason: Device I/O error"},
        {"error log", ErrorLogPath(), [] { Options->Opt_Clear_ErrorLog(); },
         "Do you want to delete the error log?",
         "The error log could not be deleted. Reason: Device I/O error"},
    };
    platform::CreateOwnerOnlyFolder(DataFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.path, "\xFF\xFEl\0o\0g\0");
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueueAnswer(6);  // Yes
        MesgBoxForm::QueueAnswer(0);
        failcalls::Set({{"unlink", "*/" + QFileInfo(c.path).fileName().toStdString(), EIO}});
        c.clear();
        const int hits = failcalls::Hits();
        failcalls::Clear();
        MesgBoxForm::QueuedAnswers().clear();
        EXPECT_GT(hits, 0) << "the fault was never given";
        EXPECT_TRUE(QFile::exists(c.path));
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList({c.question, c.told}));
        EXPECT_TRUE(traced("57Device I/O error")) << TraceLines().join("\n").toStdString();
    }
}

// "Remember" unticked and the kept password's file cannot be removed: the removal answers
// false and is traced, and the file is still there for the next sign-in to read.
TEST(ClientFilesFault, AKeptPasswordThatCannotBeRemovedIsSaid) {
    platform::CreateOwnerOnlyFolder(DataFolder());
    ASSERT_TRUE(WritePathFile("alice", Transfer->EncryptPwd("secret"), 1));
    const QString kept = DataFolder() + "/alice/alice.txt";
    ASSERT_TRUE(QFile::exists(kept));
    failcalls::Set({{"unlink", "*/alice/alice.txt", EIO}});
    EXPECT_FALSE(RemovePathFile("alice", 1));
    const int hits = failcalls::Hits();
    failcalls::Clear();
    EXPECT_GT(hits, 0);
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(
        traced("Error in RemovePathFile: alice.txt was not removed. Reason: 75  "
               "Path/File access error"))
        << TraceLines().join("\n").toStdString();
    EXPECT_TRUE(RemovePathFile("alice", 1));
    EXPECT_FALSE(QFile::exists(kept));
}

// A sign-in by e-mail address with "Remember" ticked whose record of the address (the account's
// loginforms.ini) cannot be written: the password is not kept under that address, and the user
// is told that the sign-in details were not saved. A later sign-in by name without "Remember"
// then leaves no password kept under any address the account was signed in with.
TEST(ClientFilesFault, APasswordIsNeverKeptUnderAnAddressThatWasNotRecorded) {
    const restoretest::Store store(std::map<QString, QByteArray>{{"a.txt", "a"}});
    platform::CreateOwnerOnlyFolder(DataFolder());
    const QString email = "ann@example.org";
    const QString keptUnderAddress = DataFolder() + "/" + email + "/" + email + ".txt";
    for (const char* call : {"write", "rename"}) {
        SCOPED_TRACE(call);
        for (int i = 0; i < 4; ++i) MesgBoxForm::QueueAnswer(0);
        MesgBoxForm::AnsweredTexts().clear();
        Login->txtUserName->setText(email);
        Login->txtPassword->setText(restoretest::kPassword);
        failcalls::Set({{call, "*/ann/*loginforms.ini*", ENOSPC}});
        ASSERT_TRUE(LoginToServer("ann", restoretest::kPassword, 0, 1));
        const int hits = failcalls::Hits();
        failcalls::Clear();
        EXPECT_GT(hits, 0) << "the fault was never given";
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{kPasswordNotStoredText});
        EXPECT_FALSE(QFileInfo::exists(keptUnderAddress));
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("ann", true), restoretest::kPassword);
        EXPECT_TRUE(traced("Error in rememberPassword: the password is not kept under " + email))
            << TraceLines().join("\n").toStdString();

        MesgBoxForm::AnsweredTexts().clear();
        Login->txtUserName->setText("ann");
        ASSERT_TRUE(LoginToServer("ann", restoretest::kPassword, 0, 0));
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList());
        EXPECT_FALSE(QFileInfo::exists(keptUnderAddress));
        EXPECT_FALSE(QFileInfo::exists(DataFolder() + "/ann/ann.txt"));
        MesgBoxForm::QueuedAnswers().clear();
    }
    // Recorded, the address keeps the password until a sign-in without "Remember" forgets it.
    Login->txtUserName->setText(email);
    ASSERT_TRUE(LoginToServer("ann", restoretest::kPassword, 0, 1));
    EXPECT_EQ(Transfer->Trf_ReadUserProfile(email, true), restoretest::kPassword);
    Login->txtUserName->setText("ann");
    ASSERT_TRUE(LoginToServer("ann", restoretest::kPassword, 0, 0));
    EXPECT_FALSE(QFileInfo::exists(keptUnderAddress));
}

// One failed look at $XDG_RUNTIME_DIR: no lock is taken anywhere else, and the start fails
// with a reason, as when the lock file cannot be opened.
TEST(ClientFilesFault, ARuntimeFolderThatCannotBeLookedAtStopsTheStart) {
    const QString runtime = NewTempFolder(), home = NewTempFolder();
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    platform::SetInstanceLockFolder({});
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
    ::setenv("HOME", QFile::encodeName(home).constData(), 1);
    failcalls::Set({{"lstat", runtime.toStdString(), EIO, 0, 1}});
    int err = 0;
    QString reason;
    const platform::InstanceLock got =
        platform::AcquireInstanceLock("Global\\OrvaneforQuillmere", &err, &reason);
    const int hits = failcalls::Hits();
    failcalls::Clear();
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(got, platform::InstanceLock::Failed);
    EXPECT_TRUE(reason.contains(runtime + ": Input/output error")) << reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home + "/.cache/orvane-lock"));
    EXPECT_FALSE(QFileInfo::exists(home + "/.orvane-lock"));
    // Looked at again without the failure, the runtime folder holds the lock.
    EXPECT_EQ(platform::AcquireInstanceLock("Global\\OrvaneforQuillmere"),
              platform::InstanceLock::Acquired);
    EXPECT_TRUE(QFileInfo::exists(runtime + "/Global_OrvaneforQuillmere.lock"));
}

// A flag file of two pages (6,012 bytes) whose read fails at once, fails on its second page or
// ends after its first: WriteFirstChar answers false with the read's error and the file stays
// byte for byte; WriteFirstBit traces the file and the error.
TEST(ClientFilesFault, AFlagFileThatCannotBeReadWholeIsNeverWrittenOver) {
    const QString flag = NewTempFolder() + "/scheduleData.txt";
    QString text = "1\r\n";
    while (text.size() < 3005) text += "last run 05/06/2024 € 中\r\n";
    const QByteArray bytes = QByteArray("\xFF\xFE", 2) + platform::ToUtf16LE(text.left(3005));
    ASSERT_EQ(bytes.size(), 6012);
    // The second page failing, or the file ending after the first.
    for (const ReadFault& f : readfaults::Ways(4096)) {
        SCOPED_TRACE(f.what);
        WriteFile(flag, bytes);
        failcalls::Set({f.Rule("*/scheduleData.txt")});
        errno = 0;
        EXPECT_FALSE(platform::WriteFirstChar(flag, "2"));
        EXPECT_EQ(errno, EIO);
        Options->WriteFirstBit(flag, "2");
        EXPECT_TRUE(readFaultGiven());
        failcalls::Clear();
        EXPECT_EQ(FileBytes(flag), bytes);
        EXPECT_TRUE(
            traced("Error in WriteFirstBit: " + flag + " was not changed: Input/output error"))
            << TraceLines().join("\n").toStdString();
    }
    EXPECT_TRUE(platform::WriteFirstChar(flag, "2"));
    EXPECT_EQ(FileBytes(flag).mid(2, 2), QByteArray("2\0", 2));
    EXPECT_EQ(FileBytes(flag).mid(4), bytes.mid(4));
}

// A service.ini whose read fails at once, fails in the middle of the store folder's value, or
// ends there: no value of the file is taken, nor a default in its place (the store folder is
// never a cut path, nor the default store): the reader raises, saying that the service settings
// cannot be read, and the trace names the file and the error. A missing service.ini gives the
// defaults.
TEST(ClientFilesFault, AServiceIniThatCannotBeReadWholeGivesNoValueOfIt) {
    platform::CreateOwnerOnlyFolder(DataFolder());
    const QString service = DataFolder() + "/service.ini";
    const QByteArray bytes =
        "[Service]\nStoreFolder=/srv/orvane/MyStoreFolder\nWebHost=www.elsewhere.example\n";
    const long mark = bytes.indexOf("MyStoreFolder") + 5;  // "/srv/orvane/MySto"
    WriteFile(service, bytes);
    ASSERT_EQ(StoreFolderSetting(), "/srv/orvane/MyStoreFolder");
    for (const ReadFault& f : readfaults::Ways(mark)) {
        SCOPED_TRACE(f.what);
        failcalls::Set({f.Rule("*/service.ini")});
        QString folder, error;
        try {
            folder = StoreFolderSetting();
        } catch (const std::exception& e) {
            error = ErrDescription(e);
        }
        EXPECT_TRUE(readFaultGiven());
        failcalls::Clear();
        EXPECT_EQ(folder, "");
        const QString why =
            service + " could not be read: " + f.Why("Input/output error", bytes.size());
        EXPECT_EQ(error, "The service settings (service.ini) cannot be read. " + why);
        EXPECT_TRUE(traced("Error reading the service settings: " + why))
            << TraceLines().join("\n").toStdString();
    }
    QFile::remove(service);
    EXPECT_EQ(StoreFolderSetting(), AppPath() + "/OrvaneStore");
    EXPECT_EQ(AccountWebSiteHost(), "www.orvane-quillmere.example");
}
