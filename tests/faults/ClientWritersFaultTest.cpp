// The client's file writers under a failed system call: a settings file, the stored proxy
// password and the autostart entry are replaced only by a new file that was written, flushed
// to the disk and closed without an error; on any failure the old file stays byte for byte,
// no temporary is left, and the failure is said (the proxy window stays open and tells the
// user, and never leaves old and new proxy values together in the profile). A link in a path
// file's place stays until the new file is whole; run as root, a user's file whose owner cannot
// be kept is not replaced. An appended log line whose flush fails is an error, not a line
// silently lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>

#include "../support/FailCalls.h"
#include "../support/TestSupport.h"
#include "ReadFaults.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/Autostart.h"
#include "platform/FlagFiles.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "restore/frmProgressDisplay.h"
#include "signin/Login.h"
#include "signin/Proxysetting.h"

using namespace testing_support;

namespace {

// The ways the new file's making can fail: its write (ENOSPC), its flush to the disk, its
// close, its rename over the old one.
struct Failure {
    const char* call;
    int error;
};
const Failure kFailures[] = {{"write", ENOSPC}, {"fsync", EIO}, {"close", EIO}, {"rename", EIO}};

// The names in the folder, hidden ones included, but for the trace file.
QStringList namesIn(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.removeAll("TraceFile.txt");
    return names;
}

}  // namespace

// The stored proxy password (a path file): the old one stays whole whatever step fails.
TEST(ClientWritersFault, APathFileIsReplacedOnlyByAWholeNewOne) {
    platform::CreateOwnerOnlyFolder(DataFolder());
    const QString path = DataFolder() + "/KXProxyUser.txt";
    for (const Failure& f : kFailures) {
        SCOPED_TRACE(f.call);
        ASSERT_TRUE(WritePathFile(QString(), Transfer->EncryptPwd("old-pw"), 5));
        const QByteArray before = FileBytes(path);
        const QStringList namesBefore = namesIn(DataFolder());
        failcalls::Set({{f.call, "*KXProxyUser.txt*", f.error}});
        EXPECT_FALSE(WritePathFile(QString(), Transfer->EncryptPwd("new-pw"), 5));
        const int hits = failcalls::Hits();
        failcalls::Clear();
        EXPECT_GT(hits, 0) << "the call never failed";
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_EQ(namesIn(DataFolder()), namesBefore) << "a temporary was left";
        EXPECT_FALSE(TraceLines()
                         .filter("Error in WritePathFile: KXProxyUser.txt was not written")
                         .isEmpty());
    }
    EXPECT_TRUE(WritePathFile(QString(), Transfer->EncryptPwd("new-pw"), 5));
    EXPECT_EQ(ReadPathFile(QString(), 5), "new-pw");
}

// A symbolic link in a path file's place (the kept password of an account, the proxy
// password): a write that fails at any step leaves the link as it was, and the file it leads to
// is never written; the write that goes through puts a file of its own in the link's place.
TEST(ClientWritersFault, ALinkInAPathFilesPlaceStaysUntilTheNewFileIsWhole) {
    platform::CreateOwnerOnlyFolder(DataFolder());
    platform::CreateOwnerOnlyFolder(DataFolder() + "/ann");
    const QString elsewhere = NewTempFolder() + "/kept.txt";
    WriteFile(elsewhere, "elsewhere");
    struct PathFile {
        const char* what;
        QString key, path;
        short type;
    } files[] = {{"kept password", "ann", DataFolder() + "/ann/ann.txt", 1},
                 {"proxy password", QString(), DataFolder() + "/KXProxyUser.txt", 5}};
    for (const PathFile& p : files) {
        ASSERT_TRUE(QFile::link(elsewhere, p.path)) << p.what;
        for (const Failure& f : kFailures) {
            SCOPED_TRACE(std::string(p.what) + ", " + f.call);
            failcalls::Set(
                {{f.call, QFile::encodeName(QFileInfo(p.path).path() + "/.*").toStdString(),
                  f.error}});
            EXPECT_FALSE(WritePathFile(p.key, Transfer->EncryptPwd("new-pw"), p.type));
            const int hits = failcalls::Hits();
            failcalls::Clear();
            EXPECT_GT(hits, 0) << "the call never failed";
            EXPECT_EQ(QFileInfo(p.path).symLinkTarget(), elsewhere) << "the link is gone";
            EXPECT_EQ(FileBytes(elsewhere), "elsewhere");
        }
        EXPECT_TRUE(WritePathFile(p.key, Transfer->EncryptPwd("new-pw"), p.type));
        EXPECT_FALSE(QFileInfo(p.path).isSymLink());
        EXPECT_EQ(FileBytes(elsewhere), "elsewhere");
    }
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("ann", true), "new-pw");
    EXPECT_EQ(ReadPathFile(QString(), 5), "new-pw");
}

// The autostart entry: the old entry stays whole whatever step fails, and the write raises.
TEST(ClientWritersFault, TheAutostartEntryIsReplacedOnlyByAWholeNewOne) {
    const QString config = NewTempFolder();
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(config).constData(), 1);
    const QString folder = platform::AutostartFolder();
    const QString entry = folder + "/KXWIN.desktop";
    platform::WriteAutostartEntry("KXWIN", "Old title", "/opt/old/OrvaneQMRestore_100");
    const QByteArray before = FileBytes(entry);
    ASSERT_TRUE(before.contains("Old title"));
    for (const Failure& f : kFailures) {
        SCOPED_TRACE(f.call);
        failcalls::Set({{f.call, "*/autostart/*KXWIN.desktop*", f.error}});
        EXPECT_NE(VbErrorNumberOf([] {
                      platform::WriteAutostartEntry("KXWIN", "New title",
                                                    "/opt/new/OrvaneQMRestore_100");
                  }),
                  0);
        const int hits = failcalls::Hits();
        failcalls::Clear();
        EXPECT_GT(hits, 0) << "the call never failed";
        EXPECT_EQ(FileBytes(entry), before);
        EXPECT_EQ(namesIn(folder), QStringList{"KXWIN.desktop"});
    }
    // The client's own call answers false with a trace line.
    failcalls::Set({{"fsync", "*/autostart/*KXWIN.desktop*", EIO}});
    EXPECT_FALSE(AddRunEntry());
    const int hits = failcalls::Hits();
    failcalls::Clear();
    EXPECT_GT(hits, 0) << "the call never failed";
    EXPECT_EQ(FileBytes(entry), before);
    const QStringList trace = TraceLines();
    const qsizetype at = trace.indexOf("Error while writing into registry. ");
    ASSERT_GE(at, 0) << trace.join("\n").toStdString();
    ASSERT_LT(at + 1, trace.size());
    EXPECT_EQ(trace[at + 1], "Reason: Device I/O error  57");
}

// A line appended to a log whose write fails raises instead of being lost without a word: a
// full disk as "Disk full" (61), any other failure as a device error (57). A write that stops
// part-way through the line (5 bytes, then a full disk) leaves no piece of it, so the lines
// written afterwards stay whole UTF-16 characters.
TEST(ClientWritersFault, AnAppendWhoseFlushFailsRaises) {
    const QString log = NewTempFolder() + "/log.txt";
    platform::AppendUtf16Line(log, "first");
    const QByteArray before = FileBytes(log);
    struct Case {
        int error;
        long bytes;  // what the write carries before it fails (-1: nothing)
        int number;
    } cases[] = {{ENOSPC, -1, 61}, {EIO, -1, 57}, {ENOSPC, 5, 61}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.error) + " after " + std::to_string(c.bytes));
        failcalls::Set({{"write", "*/log.txt", c.error, 0, -1, c.bytes}});
        EXPECT_EQ(VbErrorNumberOf([&] { platform::AppendUtf16Line(log, "second"); }), c.number);
        const QStringList hits = failcalls::HitLines();
        failcalls::Clear();
        EXPECT_FALSE(hits.isEmpty()) << "the fault was never given";
        if (c.bytes > 0) {
            EXPECT_TRUE(hits.contains(QString("write %1: cut at 5 bytes").arg(log)))
                << hits.join('|').toStdString();
        }
        EXPECT_EQ(FileBytes(log), before);
    }
    platform::AppendUtf16Line(log, "third");
    EXPECT_EQ(platform::ReadAllText(log), "first\r\nthird\r\n");
}

// Whether a text file is new (and gets the byte-order mark) is asked of the open file: a look
// at the path that fails leaves the file in one piece with one mark, and a look at the open
// file that fails raises and appends nothing.
TEST(ClientWritersFault, ALookAtALogThatFailsIsNeverTakenForANewFile) {
    const QString log = NewTempFolder() + "/log.txt";
    platform::AppendUtf16Line(log, "first");
    failcalls::Set({{"statx", "*/log.txt", EIO}, {"stat", "*/log.txt", EIO},
                    {"lstat", "*/log.txt", EIO}, {"fstatat", "*/log.txt", EIO}});
    platform::AppendUtf16Line(log, "second");
    failcalls::Clear();
    EXPECT_EQ(FileBytes(log).count(QByteArray("\xFF\xFE", 2)), 1);
    EXPECT_EQ(platform::ReadAllText(log), "first\r\nsecond\r\n");
    const QByteArray before = FileBytes(log);
    failcalls::Set({{"fstat", "*/log.txt", EIO}});
    EXPECT_EQ(VbErrorNumberOf([&] { platform::AppendUtf16Line(log, "third"); }), 57);
    const QStringList hits = failcalls::HitLines();
    failcalls::Clear();
    EXPECT_FALSE(hits.isEmpty()) << "the fault was never given";
    EXPECT_EQ(FileBytes(log), before);
}

// Root rewrites a user's files (uid 4242) and cannot give the new file its owner: the give
// (fchown) fails, or the look at the new file (fstat) that tells whose it is. Every writer says
// that it did not store, the file stays the user's, byte for byte, with its mode, and no
// temporary is left, so the user's own later writes still go through.
TEST(ClientWritersFault, RunByRootAUsersFileThatCannotStayTheirsIsNotReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    constexpr uid_t kUid = 4242;
    constexpr gid_t kGid = 4343;
    platform::CreateOwnerOnlyFolder(DataFolder());
    platform::CreateOwnerOnlyFolder(DataFolder() + "/ann");
    const QString flag = DataFolder() + "/ann/flag.txt";
    const QString text = DataFolder() + "/ann/notes.txt";
    struct Writer {
        const char* what;
        QString path;
        std::function<bool()> old, write;
    } writers[] = {
        {"settings", DataFolder() + "/orvane.ini",
         [] { return Transfer->Trf_WriteUserProfile("UserName", "ann"); },
         [] { return Transfer->Trf_WriteUserProfile("UserName", "bob"); }},
        {"registry", DataFolder() + "/registry.ini",
         [] { return WriteProfileToRegistry("CurrLogin", "ann"); },
         [] { return WriteProfileToRegistry("CurrLogin", "bob"); }},
        {"login forms", DataFolder() + "/ann/loginforms.ini",
         [] {
             return platform::WritePrivateProfileString("Orvane", "Forms", "ann@example.com",
                                                        DataFolder() + "/ann/loginforms.ini");
         },
         [] {
             return platform::WritePrivateProfileString("Orvane", "Forms", "ann@example.org",
                                                        DataFolder() + "/ann/loginforms.ini");
         }},
        {"details", DataFolder() + "/OrvaneDetails.ini",
         [] { return Transfer->Trf_WriteKXDetails("UniMessage", "1"); },
         [] { return Transfer->Trf_WriteKXDetails("UniMessage", "2"); }},
        {"flag file", flag,
         [&] {
             WriteFile(flag, QByteArray("\xFF\xFE", 2) + platform::ToUtf16LE("1\r\n"));
             return true;
         },
         [&] { return platform::WriteFirstChar(flag, "2"); }},
        {"text file", text,
         [&] { return VbErrorNumberOf([&] { platform::WriteAllUtf16(text, "old"); }) == 0; },
         [&] { return VbErrorNumberOf([&] { platform::WriteAllUtf16(text, "new"); }) == 0; }},
        {"kept password", DataFolder() + "/ann/ann.txt",
         [] { return Transfer->Trf_WriteUserProfile("ann", "old-pw", true); },
         [] { return Transfer->Trf_WriteUserProfile("ann", "new-pw", true); }},
        {"proxy password", DataFolder() + "/KXProxyUser.txt",
         [] { return WritePathFile(QString(), Transfer->EncryptPwd("old-pw"), 5); },
         [] { return WritePathFile(QString(), Transfer->EncryptPwd("new-pw"), 5); }},
    };
    int cases = 0;
    for (const Writer& w : writers) {
        ASSERT_TRUE(w.old()) << w.what;
        const QByteArray raw = QFile::encodeName(w.path);
        ASSERT_EQ(::chown(raw.constData(), kUid, kGid), 0) << w.what;
        ASSERT_EQ(::chmod(raw.constData(), 0640), 0) << w.what;
        const QByteArray before = FileBytes(w.path);
        const QString folder = QFileInfo(w.path).path();
        const QStringList names = namesIn(folder);
        const std::string temporaries =
            QFile::encodeName(folder + "/." + QFileInfo(w.path).fileName() + ".*").toStdString();
        for (const failcalls::Rule& rule : {failcalls::Rule{"fchown", temporaries, EPERM},
                                            failcalls::Rule{"fstat", temporaries, EIO}}) {
            SCOPED_TRACE(std::string(w.what) + ", " + rule.call + " fails");
            ++cases;
            failcalls::Set({rule});
            const bool stored = w.write();
            const int hits = failcalls::Hits();
            failcalls::Clear();
            EXPECT_GT(hits, 0) << "the call never failed";
            EXPECT_FALSE(stored) << "the writer says it stored";
            EXPECT_EQ(FileBytes(w.path), before);
            struct stat st {};
            ASSERT_EQ(::lstat(raw.constData(), &st), 0);
            EXPECT_EQ(st.st_uid, kUid);
            EXPECT_EQ(st.st_gid, kGid);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
            EXPECT_EQ(namesIn(folder), names) << "a temporary was left";
        }
        // Without the failure the new content goes in, and the file stays the user's.
        EXPECT_TRUE(w.write()) << w.what;
        EXPECT_NE(FileBytes(w.path), before) << w.what;
        struct stat st {};
        ASSERT_EQ(::lstat(raw.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kUid) << w.what;
    }
    std::printf("root writer cases: %d\n", cases);
}

namespace {

bool proxyWindowUp() {
    return Proxysetting.exists() && Proxysetting->IsShownModal() && Proxysetting->Visible();
}

void typeInto(forms::TextBox* box, const QString& text) {
    box->SetFocus();
    box->setText(QString());
    TypeText(box->widget(), text);
}

// The proxy window opened from the sign-in window, a new proxy, user and password typed and
// Save clicked with the rules in force; a window left open is closed with its Close button.
struct ProxySave {
    bool ran = false, stayed = false;
    int hits = 0;
    QByteArray profileAfterSave, passwordAfterSave;
    QStringList said, traced;
};

ProxySave saveNewProxy(const std::vector<failcalls::Rule>& rules) {
    const QString profile = DataFolder() + "/orvane.ini";
    const QString password = DataFolder() + "/KXProxyUser.txt";
    ProxySave r;
    if (!Login.instance()->Visible()) Login->Show();
    const qsizetype traceBefore = TraceLines().size();
    QTimer::singleShot(0, [&] {
        r.ran = proxyWindowUp();
        if (!r.ran) return;
        ProxysettingForm* w = Proxysetting.instance();
        typeInto(w->IPText, "new.proxy");
        typeInto(w->ProxyPort, "3128");
        // The stored user's fields open as a click on their box's caption opens them.
        QTest::mouseClick(w->Label6->widget(), Qt::LeftButton, {}, QPoint(4, 4));
        typeInto(w->sUsername, "new-user@proxy");
        typeInto(w->sPassword, QString::fromUtf8("new-pw €#!"));
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueueAnswer(0);
        failcalls::Set(rules);
        QTest::mouseClick(w->lbl_OK->widget(), Qt::LeftButton, {}, QPoint(4, 4));
        r.hits = failcalls::Hits();
        failcalls::Clear();
        r.said = MesgBoxForm::AnsweredTexts();
        r.profileAfterSave = FileBytes(profile);
        r.passwordAfterSave = FileBytes(password);
        r.stayed = proxyWindowUp();
        if (r.stayed) {
            EXPECT_EQ(w->IPText->Text(), "new.proxy");
            EXPECT_EQ(w->sUsername->Text(), "new-user@proxy");
            QTest::mouseClick(w->lbl_Cancel->widget(), Qt::LeftButton, {}, QPoint(4, 4));
        }
    });
    QTest::mouseClick(Login->Setting->widget(), Qt::LeftButton, {}, QPoint(10, 10));
    MesgBoxForm::QueuedAnswers().clear();
    r.traced = TraceLines().mid(traceBefore);
    // A Save hides the window and keeps it loaded; the next opening starts from the stores.
    if (!r.stayed && Proxysetting.IsLoaded()) Proxysetting.Unload();
    return r;
}

}  // namespace

// The proxy window's Save with each call it makes on the profile (orvane.ini), the password
// file (KXProxyUser.txt) or their temporaries failing: the k-th such call once, and every call
// from the k-th on (a disk that stays full), for every k the Save reaches. The profile never
// holds old and new proxy values together: after the Save, and after the Close that follows a
// failed one, each file is byte for byte the old one or the new one. Nothing stored: the user is
// told the proxy was not saved. The profile stored but not the password (whose failure also
// kept the profile from being put back): the user is told just that, and the trace says the
// profile was not put back. The trace gives the system's reason, and no temporary stays.
TEST(ClientWritersFault, TheProxyWindowStoresTheProxyWholeOrNotAtAllWhicheverCallFails) {
    platform::CreateOwnerOnlyFolder(DataFolder());
    const QString profile = DataFolder() + "/orvane.ini";
    const QString password = DataFolder() + "/KXProxyUser.txt";
    // The sign-in window makes its profile values when it loads, before the proxy is set.
    Login->Show();
    Transfer->Trf_WriteProxyProfile("ProxyName", "old.proxy");
    Transfer->Trf_WriteProxyProfile("ProxyPort", "8080");
    Transfer->Trf_WriteProxyProfile("ProxyUser", "old-user");
    ASSERT_TRUE(WritePathFile(QString(), Transfer->EncryptPwd("old-pw"), 5));
    const QByteArray oldProfile = FileBytes(profile), oldPassword = FileBytes(password);
    // The new files, from a Save without a failure.
    const ProxySave clean = saveNewProxy({});
    ASSERT_TRUE(clean.ran) << "the proxy window did not open";
    ASSERT_FALSE(clean.stayed);
    const QStringList names = namesIn(DataFolder());
    const QByteArray newProfile = FileBytes(profile), newPassword = FileBytes(password);
    ASSERT_NE(newProfile, oldProfile);
    ASSERT_NE(newPassword, oldPassword);
    ASSERT_TRUE(newProfile.contains("ProxyName=new.proxy"));

    const QString notSaved =
        "The proxy server settings could not be saved; the proxy stored "
        "before is kept. The trace file tells why.";
    const QString passwordNotSaved =
        "The proxy address, port and user name were saved, but the proxy password could not "
        "be: the password stored before is kept. The trace file tells why.";
    // Both files and their temporaries ("orvane.ini", "KXProxyUser.txt", ".orvane.ini.x3k9q1"),
    // and no other file of the data folder (the trace file least of all).
    const std::string files = "*/OrvaneQM/*[vU][as][ne][er][.]*";
    const char* calls[] = {"lstat",  "stat",     "statx",  "fstat",   "open",   "openat",
                           "read",   "write",    "fsync",  "close",   "fchmod", "fchown",
                           "rename", "renameat", "unlink", "unlinkat"};
    int cases = 0, whole = 0, none = 0, profileOnly = 0;
    QStringList perCall;
    for (const char* call : calls) {
        const int casesBefore = cases;
        const int error = std::string(call) == "write" ? ENOSPC : EIO;
        for (const int times : {1, -1}) {
            for (int k = 0;; ++k) {
                SCOPED_TRACE(std::string(call) + (times == 1 ? " once at call " : " from call ") +
                             std::to_string(k));
                WriteFile(profile, oldProfile);
                WriteFile(password, oldPassword);
                ::chmod(QFile::encodeName(password).constData(), 0600);
                const ProxySave r = saveNewProxy({{call, files, error, k, times}});
                ASSERT_TRUE(r.ran) << "the proxy window did not open";
                if (r.hits == 0) break;  // past the Save's last such call
                ++cases;
                if (r.stayed) {
                    EXPECT_FALSE(Proxysetting.IsLoaded()) << "Close left the window open";
                }
                EXPECT_EQ(FileBytes(profile), r.profileAfterSave) << "Close changed the profile";
                EXPECT_EQ(FileBytes(password), r.passwordAfterSave) << "Close changed the password";
                EXPECT_EQ(namesIn(DataFolder()), names) << "a temporary was left";
                const bool profileNew = r.profileAfterSave == newProfile;
                const bool passwordNew = r.passwordAfterSave == newPassword;
                EXPECT_TRUE(profileNew || r.profileAfterSave == oldProfile)
                    << "the profile holds a mix:\n"
                    << r.profileAfterSave.toStdString();
                EXPECT_TRUE(passwordNew || r.passwordAfterSave == oldPassword);
                const bool putBackFailed = !r.traced.filter("was not put back").isEmpty();
                if (profileNew && passwordNew) {
                    ++whole;
                    EXPECT_FALSE(r.stayed);
                    EXPECT_EQ(r.said, QStringList{});
                } else if (!profileNew && !passwordNew) {
                    ++none;
                    EXPECT_TRUE(r.stayed);
                    EXPECT_EQ(r.said, QStringList{notSaved});
                    EXPECT_FALSE(putBackFailed);
                } else {
                    ++profileOnly;
                    EXPECT_TRUE(profileNew) << "the password was stored without its proxy";
                    EXPECT_TRUE(r.stayed);
                    EXPECT_EQ(r.said, QStringList{passwordNotSaved});
                    EXPECT_TRUE(putBackFailed) << r.traced.join("\n").toStdString();
                }
                if (r.stayed) {
                    const QString reason = QString::fromLocal8Bit(std::strerror(error));
                    EXPECT_FALSE(r.traced.filter(reason).isEmpty())
                        << "no system reason: " << r.traced.join("\n").toStdString();
                }
            }
        }
        if (cases > casesBefore) perCall << QString("%1 %2").arg(call).arg(cases - casesBefore);
    }
    std::printf(
        "proxy Save sweep: %d cases (%d stored whole, %d nothing stored, %d all but the "
        "password); by call: %s\n",
        cases, whole, none, profileOnly, qPrintable(perCall.join(", ")));
    EXPECT_GT(none, 0);
    EXPECT_GT(profileOnly, 0) << "no case kept the profile from being put back";
}

// The proxy window's Save of a proxy with a password while service.ini, which names the
// scrambler's key, cannot be read whole (a read fails at once or part way, or the file ends
// early): the password is not kept under any other key. The user is told why, the window stays
// open, and nothing of the proxy is stored. Once the file reads again, the Save keeps the
// password with the key the settings name.
TEST(ClientWritersFault, TheProxyWindowKeepsNoPasswordWithoutTheSettingsKey) {
    platform::CreateOwnerOnlyFolder(DataFolder());
    const QByteArray service = "[Service]\nScramblerKey=ZYXWVUT\nSmtpServer=smtp.example\n";
    WriteFile(DataFolder() + "/service.ini", service);
    const QString profile = DataFolder() + "/orvane.ini";
    const QString password = DataFolder() + "/KXProxyUser.txt";
    Login->Show();
    Transfer->Trf_WriteProxyProfile("ProxyName", "old.proxy");
    Transfer->Trf_WriteProxyProfile("ProxyPort", "8080");
    Transfer->Trf_WriteProxyProfile("ProxyUser", "old-user");
    ASSERT_TRUE(WritePathFile(QString(), Transfer->EncryptPwd("old-pw"), 5));
    const QByteArray oldProfile = FileBytes(profile), oldPassword = FileBytes(password);
    for (const readfaults::ReadFault& f : readfaults::Ways(20)) {
        SCOPED_TRACE(f.what);
        const ProxySave r = saveNewProxy({f.Rule("*/service.ini")});
        ASSERT_TRUE(r.ran) << "the proxy window did not open";
        EXPECT_GT(r.hits, 0);
        EXPECT_TRUE(r.stayed);
        EXPECT_EQ(r.said, QStringList{"The proxy password cannot be kept: the service settings "
                                      "(service.ini) cannot be read. The trace file tells why."});
        EXPECT_EQ(FileBytes(profile), oldProfile);
        EXPECT_EQ(FileBytes(password), oldPassword);
        EXPECT_FALSE(r.traced.filter("Error reading the service settings").isEmpty());
    }
    const ProxySave r = saveNewProxy({});
    EXPECT_FALSE(r.stayed);
    EXPECT_EQ(ReadPathFile(QString(), 5), QString::fromUtf8("new-pw €#!"));
    // Kept with the settings' key: the default key reads it back as something else.
    WriteFile(DataFolder() + "/service.ini", "[Service]\n");
    EXPECT_NE(ReadPathFile(QString(), 5), QString::fromUtf8("new-pw €#!"));
}

// The progress window's auto-pause box with orvane.ini's new copy failing to be written: the
// user is told, and the box shows what is stored (unticked), not a choice that was lost.
TEST(ClientWritersFault, TheAutoPauseBoxSaysItWasNotSavedAndShowsWhatIsStored) {
    platform::CreateOwnerOnlyFolder(DataFolder());
    const QString profile = DataFolder() + "/orvane.ini";
    Transfer->Trf_WriteUserProfile("AUTOPAUSECHECK", "0");
    bBackupRunning = true;
    frmProgressDisplayForm* w = frmProgressDisplay.operator->();
    w->Show();
    ASSERT_EQ(w->chkbandwidth->Value(), 0);
    strProductTitle = "Orvane for Quillmere - Zazavez Azivizo";
    const QByteArray before = FileBytes(profile);
    MesgBoxForm::AnsweredTexts().clear();
    MesgBoxForm::QueueAnswer(0);
    failcalls::Set({{"write", "*/*orvane.ini*", ENOSPC}});
    QTest::keyClick(w->window(), Qt::Key_A, Qt::AltModifier);
    const int hits = failcalls::Hits();
    failcalls::Clear();
    MesgBoxForm::QueuedAnswers().clear();
    EXPECT_GT(hits, 0);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList{"The bandwidth setting could not be saved. The trace file tells why."});
    EXPECT_EQ(w->chkbandwidth->Value(), 0);
    EXPECT_EQ(FileBytes(profile), before);
    EXPECT_FALSE(TraceLines().filter("Error in Trf_WriteUserProfile AUTOPAUSECHECK").isEmpty());
}
