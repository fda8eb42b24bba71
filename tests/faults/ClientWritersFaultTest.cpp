// The client's file writers under a failed system call: a settings file, the stored proxy
// password and the autostart entry are replaced only by a new file that was written, flushed
// to the disk and closed without an error; on any failure the old file stays byte for byte,
// no temporary is left, and the failure is said (the proxy window stays open and tells the
// user). An appended log line whose flush fails is an error, not a line silently lost.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QTimer>

#include "../support/FailCalls.h"
#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/Autostart.h"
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
};

ProxySave saveNewProxy(const std::vector<failcalls::Rule>& rules) {
    const QString profile = DataFolder() + "/orvane.ini";
    const QString password = DataFolder() + "/KXProxyUser.txt";
    ProxySave r;
    if (!Login.instance()->Visible()) Login->Show();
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
    return r;
}

}  // namespace

// The proxy window's Save with any of its four writes failing (the profile's new copy for the
// address, the port or the user, or the password file's write or flush): the user is told that
// the settings were not saved, the window stays open with what was typed, and nothing of the
// Save is stored: the profile and the password file are the old ones byte for byte, after the
// failed Save and after the Close that follows it.
TEST(ClientWritersFault, TheProxyWindowSaysSettingsWereNotSavedAndStaysOpen) {
    platform::CreateOwnerOnlyFolder(DataFolder());
    const QString profile = DataFolder() + "/orvane.ini";
    const QString password = DataFolder() + "/KXProxyUser.txt";
    // The sign-in window makes its profile values when it loads, before the proxy is set.
    Login->Show();
    // Each value goes into a new copy of the profile of its own, written by one call.
    const std::string copy = "*/.orvane.ini.*";
    struct Case {
        const char* what;
        failcalls::Rule rule;
    } cases[] = {
        {"address write ENOSPC", {"write", copy, ENOSPC, 0, 1}},
        {"port write ENOSPC", {"write", copy, ENOSPC, 1, 1}},
        {"user write ENOSPC", {"write", copy, ENOSPC, 2, 1}},
        {"password write ENOSPC", {"write", "*KXProxyUser.txt*", ENOSPC}},
        {"password fsync EIO", {"fsync", "*KXProxyUser.txt*", EIO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transfer->Trf_WriteProxyProfile("ProxyName", "old.proxy");
        Transfer->Trf_WriteProxyProfile("ProxyPort", "8080");
        Transfer->Trf_WriteProxyProfile("ProxyUser", "old-user");
        ASSERT_TRUE(WritePathFile(QString(), Transfer->EncryptPwd("old-pw"), 5));
        const QByteArray profileBefore = FileBytes(profile), passwordBefore = FileBytes(password);
        const ProxySave r = saveNewProxy({c.rule});
        ASSERT_TRUE(r.ran) << "the proxy window did not open";
        EXPECT_EQ(r.hits, 1) << "the call did not fail once";
        EXPECT_TRUE(r.stayed) << "the window closed as if saved";
        EXPECT_FALSE(Proxysetting.IsLoaded()) << "Close left the window open";
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
                  QStringList{"The proxy server and dial-up settings could not be saved. The "
                              "trace file tells why."});
        EXPECT_EQ(r.profileAfterSave, profileBefore);
        EXPECT_EQ(r.passwordAfterSave, passwordBefore);
        EXPECT_EQ(FileBytes(profile), profileBefore);
        EXPECT_EQ(FileBytes(password), passwordBefore);
    }
    // The same Save without a failure stores all of it.
    const ProxySave r = saveNewProxy({});
    ASSERT_TRUE(r.ran);
    EXPECT_FALSE(r.stayed);
    EXPECT_EQ(Transfer->Trf_ReadProxyProfile("ProxyName"), "new.proxy");
    EXPECT_EQ(Transfer->Trf_ReadProxyProfile("ProxyPort"), "3128");
    EXPECT_EQ(Transfer->Trf_ReadProxyProfile("ProxyUser"), "new-user@proxy");
    EXPECT_EQ(ReadPathFile(QString(), 5), QString::fromUtf8("new-pw €#!"));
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
