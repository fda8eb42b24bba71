// Restores of the local-store engine: byte-identical results, progress calls, the stop
// protocol, session logs, the confinement of every item and of every write, and an engine
// released from inside its own callback.
#include <signal.h>
#include <unistd.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include "EngineTestSupport.h"
#include "platform/Runtime.h"

using namespace enginetest;

namespace {

short restore(IServiceEngine& e, const QStringList& items, const QString& dest,
              const QString& user = "alice", double* totalOut = nullptr) {
    StringCollection set;
    for (const QString& i : items) set.Add(i);
    double total = 0;
    bool orig = false;
    short r = e.Restore(set, total, user, kPassword, dest, false, false, false, 0, orig);
    if (totalOut) *totalOut = total;
    return r;
}

QStringList sessionLogs() {
    QDir d(DataFolder() + "/Session");
    return d.entryList(QDir::Files, QDir::Name);
}

QString readUtf8(const QString& path) {
    return QString::fromUtf8(testing_support::FileBytes(path));
}

QStringList partFiles(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString p = it.next();
        if (p.contains(".orvane-")) out << p;
    }
    return out;
}

}  // namespace

TEST(EngineRestore, MixedSetIsByteIdenticalWithProgressSessionLogAndDetails) {
    TestStore ts;
    InstallMonitor();
    ts.put("docs/a.txt", "alpha");
    ts.put("docs/nested/deeper/b.txt", Pattern(70000, 1));
    ts.put("docs/nested/empty.txt", "");
    ts.mkdir("docs/empty folder");
    ts.put("other/single.txt", "single", 1600000000);
    ts.put("other/not chosen.txt", "no");
    ts.put("zero.bin", "");
    ts.put("big.bin", Pattern(20 << 20, 2));
    auto e = SignedIn();
    const QString dest = testing_support::NewTempFolder() + "/restore here";
    QDir().mkpath(dest);
    double total = 0;
    ASSERT_EQ(restore(*e,
                      {"D_/users/alice/Files/docs/", "F_/users/alice/Files/other/single.txt",
                       "F_/users/alice/Files/zero.bin", "F_/users/alice/Files/big.bin"},
                      dest, "alice", &total),
              1)
        << e->GetErrorText().toStdString();

    auto got = Tree(dest);
    auto want = Tree(ts.files());
    want.erase("other/not chosen.txt");
    EXPECT_EQ(got, want);
    EXPECT_EQ(QFileInfo(dest + "/other/single.txt").lastModified().toSecsSinceEpoch(), 1600000000);
    EXPECT_TRUE(partFiles(dest).isEmpty());
    const double expectTotal = 5 + 70000 + 6 + (20 << 20);
    EXPECT_EQ(total, expectTotal);

    // Progress: a preparation view first, then transfer calls with sizes, ending at 100 %.
    const auto& calls = Script().progress;
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls.front().preCall, 1);
    bool sawBigMidway = false;
    for (const MonitorCall& c : calls) {
        if (c.preCall != 0) continue;
        EXPECT_EQ(c.engNumber, 1);
        EXPECT_EQ(c.totalFileSize, expectTotal);
        EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(c.elapsed).hasMatch())
            << c.elapsed.toStdString();
        EXPECT_LE(c.totalBuffer, expectTotal);
        if (c.fileName == "big.bin") {
            EXPECT_EQ(c.fileSize, double(20 << 20));
        }
        if (c.fileName == "big.bin" && c.fileBuff > 0 && c.fileBuff < c.fileSize)
            sawBigMidway = true;
    }
    EXPECT_TRUE(sawBigMidway);
    EXPECT_EQ(calls.back().preCall, 0);
    EXPECT_EQ(calls.back().totalProg, 100);
    EXPECT_EQ(calls.back().totalBuffer, expectTotal);
    for (const MonitorCall& c : calls) EXPECT_NE(c.fileName.toLower(), "?stop");

    // Session log: "Restore mm-dd-yyyy  HH-MM-SS.txt", named in the details file.
    QStringList logs = sessionLogs();
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(QRegularExpression("^Restore \\d\\d-\\d\\d-\\d{4}  \\d\\d-\\d\\d-\\d\\d\\.txt$")
                    .match(logs[0])
                    .hasMatch())
        << logs[0].toStdString();
    const QString logPath = DataFolder() + "/Session/" + logs[0];
    const QString log = readUtf8(logPath);
    for (const char* f : {"docs/a.txt", "docs/nested/deeper/b.txt", "docs/nested/empty.txt",
                          "other/single.txt", "zero.bin", "big.bin"})
        EXPECT_TRUE(log.contains(QString("Restored:  ") + f)) << f;
    const QString details = readUtf8(DataFolder() + "/OrvaneDetails.ini");
    EXPECT_TRUE(details.contains("[Orvane]"));
    EXPECT_TRUE(details.contains("SessionFileRestore=" + logPath)) << details.toStdString();
}

TEST(EngineRestore, StopDuringABigFileReportsStopOnceAndLeavesNoPartialFile) {
    TestStore ts;
    InstallMonitor();
    ts.put("a.txt", "first");
    ts.put("big.bin", Pattern(24 << 20, 3));
    ts.put("z.txt", "last");
    // Stop as soon as the big file is under way.
    Script().goOn = [](const MonitorCall& c) {
        return !(c.fileName == "big.bin" && c.fileBuff > 0);
    };
    auto e = SignedIn();
    const QString dest = testing_support::NewTempFolder();
    short r = restore(*e, {"D_/users/alice/Files/"}, dest);
    EXPECT_NE(r, 1);
    int stops = 0;
    for (const MonitorCall& c : Script().progress) stops += c.fileName.toLower() == "?stop";
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(Script().progress.back().fileName, "?stop");
    EXPECT_EQ(testing_support::FileBytes(dest + "/a.txt"), "first");
    EXPECT_FALSE(QFileInfo::exists(dest + "/big.bin"));
    EXPECT_FALSE(QFileInfo::exists(dest + "/z.txt"));
    EXPECT_TRUE(partFiles(dest).isEmpty());
    EXPECT_FALSE(e->GetErrorText().isEmpty());
    QStringList logs = sessionLogs();
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(readUtf8(DataFolder() + "/Session/" + logs[0]).contains("stopped by the user"));
}

TEST(EngineRestore, AnEarlierLogOfTheSameSecondIsNeverOverwritten) {
    TestStore ts;
    ts.put("a.txt", "a");
    platform::SetNow(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    auto e = SignedIn();
    ASSERT_EQ(restore(*e, {"F_/users/alice/Files/a.txt"}, testing_support::NewTempFolder()), 1);
    const QString first = DataFolder() + "/Session/Restore 03-05-2024  10-20-30.txt";
    const QByteArray firstBytes = testing_support::FileBytes(first);
    ASSERT_FALSE(firstBytes.isEmpty());
    ASSERT_EQ(restore(*e, {"F_/users/alice/Files/a.txt"}, testing_support::NewTempFolder()), 1);
    EXPECT_EQ(sessionLogs(), (QStringList{"Restore 03-05-2024  10-20-30.txt",
                                          "Restore 03-05-2024  10-20-31.txt"}));
    EXPECT_EQ(testing_support::FileBytes(first), firstBytes);
    platform::SetNow(QDateTime());
}

TEST(EngineRestore, TraversalTableIsRefusedAndNothingIsWrittenOutside) {
    TestStore ts;
    ts.put("docs/ok.txt", "ok");
    ts.put("docs/inner/deep.txt", "deep");
    ts.put("sub/keep.txt", "keep");
    ts.put("secret.txt", "bob's", 1709634030, "bob");
    const QString base = testing_support::NewTempFolder();
    const QString dest = base + "/dest";
    const QString outside = base + "/outside";
    QDir().mkpath(dest);
    QDir().mkpath(outside);
    testing_support::WriteFile(outside + "/victim.txt", "untouched");
    // Links planted in the destination, pointing out of it.
    ASSERT_EQ(symlink(QFile::encodeName(outside).constData(),
                      QFile::encodeName(dest + "/docs").constData()),
              0);
    QDir().mkpath(dest + "/sub");
    ASSERT_EQ(symlink(QFile::encodeName(outside + "/victim.txt").constData(),
                      QFile::encodeName(dest + "/sub/keep.txt").constData()),
              0);

    auto e = SignedIn();
    const QStringList refused = {
        "F_/users/alice/Files/../x",
        "F_/users/alice/Files/../../bob/Files/secret.txt",
        "F_/users/alice/Files/docs/../../bob/Files/secret.txt",
        "F_/users/alice/Files/docs/./ok.txt",
        "F_..",
        "F_../x",
        "F_a/../../x",
        "F_/etc/passwd",
        "F_" + QDir::rootPath() + "tmp",
        "F_/users/alice/Files/%2e%2e/%2e%2e/bob/Files/secret.txt",
        "F_/users/alice/Files/docs%2F..%2F..%2F..%2Fbob%2FFiles%2Fsecret.txt",
        "F_/users/alice/Files/%2E%2E",
        "D_/users/bob/Files/",
        "F_/users/bob/Files/secret.txt",
        "F_/users/%62ob/Files/secret.txt",
        "D_/users/alice/Files/../",
        "F_/users/alice/Files/docs//ok.txt",
        "F_/users/alice/Files/tab\tname",
        "X_/users/alice/Files/docs/ok.txt",
    };
    QStringList items = refused;
    items << "D_/users/alice/Files/docs/"
          << "F_/users/alice/Files/sub/keep.txt";
    short r = restore(*e, items, dest);
    EXPECT_EQ(r, 2) << "some items fail, none is reported restored";
    // Nothing outside the destination changed; the links were not followed.
    EXPECT_EQ(Tree(outside), (std::map<QString, QByteArray>{{"victim.txt", "untouched"}}));
    EXPECT_TRUE(QFileInfo(dest + "/docs").isSymLink());
    EXPECT_TRUE(QFileInfo(dest + "/sub/keep.txt").isSymLink());
    QStringList entries =
        QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(entries, (QStringList{"dest", "outside"}));
    // No file of bob's reached the destination, and nothing else was written there.
    auto tree = Tree(dest);
    for (const auto& [path, bytes] : tree) EXPECT_NE(bytes, "bob's") << path.toStdString();
    EXPECT_EQ(tree.size(), 3u) << "dest holds only the two links and the folder sub/";
    EXPECT_TRUE(partFiles(dest).isEmpty());
    const QString log = readUtf8(DataFolder() + "/Session/" + sessionLogs().value(0));
    EXPECT_EQ(log.count("Failed:"), refused.size() + 5) << log.toStdString();
}

TEST(EngineRestore, RestoreForAnotherAccountOrWithoutDestinationIsRefused) {
    TestStore ts;
    ts.put("a.txt", "a");
    auto e = SignedIn();
    EXPECT_EQ(restore(*e, {"F_/users/alice/Files/a.txt"}, testing_support::NewTempFolder(), "bob"),
              0);
    EXPECT_FALSE(e->GetErrorText().isEmpty());
    EXPECT_EQ(
        restore(*e, {"F_/users/alice/Files/a.txt"}, testing_support::NewTempFolder() + "/missing"),
        0);
    EXPECT_FALSE(e->GetErrorText().isEmpty());
    // An engine that was never signed in signs in with the credentials it is given.
    LocalServiceEngine fresh;
    const QString dest = testing_support::NewTempFolder();
    StringCollection set;
    set.Add("F_/users/alice/Files/a.txt");
    double total = 0;
    bool orig = false;
    EXPECT_EQ(
        fresh.Restore(set, total, "alice", "wrong password", dest, false, false, false, 0, orig),
        0);
    EXPECT_FALSE(QFileInfo::exists(dest + "/a.txt"));
    EXPECT_EQ(fresh.Restore(set, total, "alice", kPassword, dest, false, false, false, 0, orig), 1);
    EXPECT_EQ(testing_support::FileBytes(dest + "/a.txt"), "a");
}

namespace {
std::unique_ptr<IServiceEngine> gEngine;
}

TEST(EngineRestore, EngineReleasedOrSignedOutInsideACallbackSurvives) {
    TestStore ts;
    InstallMonitor();
    ts.put("a.txt", Pattern(3 << 20, 4));
    ts.put("b.txt", "b");
    gEngine = SignedIn();
    // Exit from inside the first transfer callback: the engine object is destroyed.
    Script().goOn = [](const MonitorCall& c) {
        if (c.preCall == 0) gEngine.reset();
        return true;
    };
    const QString dest = testing_support::NewTempFolder();
    StringCollection set;
    set.Add("D_/users/alice/Files/");
    double total = 0;
    bool orig = false;
    IServiceEngine* raw = gEngine.get();
    short r = raw->Restore(set, total, "alice", kPassword, dest, false, false, false, 0, orig);
    EXPECT_NE(r, 1);
    EXPECT_EQ(gEngine, nullptr);
    EXPECT_TRUE(partFiles(dest).isEmpty());

    // Signing out inside a callback ends the restore the same way; the engine stays usable.
    auto e = SignedIn();
    LocalServiceEngine* keep = e.get();
    Script().progress.clear();
    Script().goOn = [keep](const MonitorCall& c) {
        if (c.preCall == 0) keep->Disconnect();
        return true;
    };
    EXPECT_NE(restore(*e, {"D_/users/alice/Files/"}, testing_support::NewTempFolder()), 1);
    EXPECT_TRUE(e->Login("alice", kPassword, false));

    // The listing's callback may release the engine as well.
    gEngine = SignedIn();
    Script().cancelRefresh = [](const QString&) {
        gEngine.reset();
        return false;
    };
    QString root = "/users/alice/Files/";
    StringCollection entries, snaps;
    raw = gEngine.get();
    EXPECT_FALSE(raw->GetDirContents(root, entries, snaps));
    EXPECT_EQ(entries.Count(), 0);
}

namespace {
std::unique_ptr<LocalServiceEngine> gClosing;
}

// The session closed from inside a callback (the client's Exit signs out and releases the
// engine, then ends the process there): the log is whole on disk before the close returns,
// with every file restored so far and its ending (a Stop's, or the finished one when the close
// comes in the closing call), and nothing is written or restored after it.
TEST(EngineRestore, ASessionClosedMidRestoreHasItsWholeLogOnDiskAtOnce) {
    TestStore ts;
    InstallMonitor();
    constexpr int kFiles = 40;
    auto name = [](int i) { return QString("d/f%1.txt").arg(i, 2, 10, QChar('0')); };
    for (int i = 0; i < kFiles; ++i) ts.put(name(i), "x");
    const QString engineLog = DataFolder() + "/EngineLog.txt";
    auto signOutAndRelease = [] {
        gClosing->Disconnect();
        gClosing.reset();
    };
    const QString stopped = "The restore was stopped by the user\\. 25 files restored";
    const struct {
        const char* name;
        std::function<void()> close;
        int atFile;  // closed when this file starts; kFiles: in the closing call
        QString ending, engineLine;
    } cases[] = {
        {"signed out, then released", signOutAndRelease, 25, stopped,
         "Restore stopped: 25 files restored"},
        {"released", [] { gClosing.reset(); }, 25, stopped, "Restore stopped: 25 files restored"},
        {"signed in anew", [] { EXPECT_TRUE(gClosing->Login("alice", kPassword, false)); }, 25,
         stopped, "Restore stopped: 25 files restored"},
        {"signed out in the closing call", signOutAndRelease, kFiles,
         "Restore finished \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\. 40 files restored",
         "Restore finished: 40 files restored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(DataFolder() + "/Session").removeRecursively();
        const qsizetype engineLogBefore = testing_support::FileBytes(engineLog).size();
        auto newEngineLines = [&] {
            return QString::fromUtf8(testing_support::FileBytes(engineLog).mid(engineLogBefore));
        };
        gClosing = SignedIn();
        QString logAtClose, engineLogAtClose;
        bool closed = false;
        Script().goOn = [&](const MonitorCall& m) {
            const bool due = c.atFile < kFiles ? m.preCall == 0 && m.fileName == name(c.atFile)
                                               : m.totalProg == 100 && m.fileProg == 100;
            if (!closed && due) {
                closed = true;
                c.close();
                const QStringList logs = sessionLogs();
                EXPECT_EQ(logs.size(), 1);
                if (!logs.isEmpty()) logAtClose = readUtf8(DataFolder() + "/Session/" + logs[0]);
                engineLogAtClose = newEngineLines();
            }
            return true;
        };
        const QString dest = testing_support::NewTempFolder();
        LocalServiceEngine* raw = gClosing.get();
        restore(*raw, {"D_/users/alice/Files/d/"}, dest);
        EXPECT_TRUE(closed);

        QStringList restored;
        for (const QString& line : logAtClose.split('\n'))
            if (line.startsWith("Restored:  ")) restored << line.section("  ", 1, 1);
        QStringList expected;
        for (int i = 0; i < c.atFile; ++i) expected << name(i);
        EXPECT_EQ(restored, expected);
        EXPECT_TRUE(QRegularExpression("\n\n" + c.ending +
                                       " \\(.+\\), 0 failed, in \\d\\d:\\d\\d:\\d\\d\\.\n$")
                        .match(logAtClose)
                        .hasMatch())
            << logAtClose.right(300).toStdString();
        EXPECT_EQ(engineLogAtClose.count(c.engineLine), 1) << engineLogAtClose.toStdString();
        // Nothing was added to either log, nor restored, after the close.
        const QStringList logs = sessionLogs();
        EXPECT_EQ(logs.size(), 1);
        if (!logs.isEmpty()) {
            EXPECT_EQ(readUtf8(DataFolder() + "/Session/" + logs[0]), logAtClose);
        }
        EXPECT_EQ(Tree(dest + "/d").size(), size_t(c.atFile));
        EXPECT_EQ(newEngineLines().count("Restore "), 1) << newEngineLines().toStdString();
        gClosing.reset();
    }
}

namespace {

// A restore killed with SIGKILL part-way, in a child process. The child restores the small
// files d/f0000.txt ... of a store of its own into <folder>/dest and stops inside a progress
// call until it is killed: between two files, in the middle of one long copy, or after files
// kept coming for a while.
constexpr char kKilledFolder[] = "ORVANE_KILLED_RESTORE_FOLDER";  // set in the child only
constexpr char kKilledCase[] = "ORVANE_KILLED_RESTORE_CASE";
// What a kill may lose of the session log: the lines of its last half second.
constexpr qint64 kLogLagMs = 500;

struct KilledRestore {
    const char* name;
    int files;          // small files, restored first
    bool large;         // then d/z-large.bin, whose copy is held after its first chunk
    int holdAtFile;     // or the restore is held when this small file starts
    int killAfterSeen;  // files in the destination when the kill is prepared
};
const KilledRestore kKilled[] = {
    {"between two files", 2000, false, 1180, 1180},
    {"in the middle of one long copy", 300, true, -1, 300},
    {"while files keep coming", 6000, false, 5999, 1500},
};

QString SmallName(int i) {
    return QString("f%1.txt").arg(i, 4, 10, QChar('0'));
}

void RestoreUntilKilled(const QString& folder, const KilledRestore& k) {
    TestStore ts;
    InstallMonitor();
    for (int i = 0; i < k.files; ++i) ts.put("d/" + SmallName(i), "x");
    if (k.large) ts.put("d/z-large.bin", Pattern(24 << 20, 3));
    testing_support::WriteFile(folder + "/data", DataFolder().toUtf8());
    Script().goOn = [&](const MonitorCall& m) {
        const bool hold = k.large ? m.fileName == "d/z-large.bin" && m.fileBuff > 0
                                  : m.fileName == "d/" + SmallName(k.holdAtFile);
        while (hold) ::pause();
        return true;
    };
    auto e = SignedIn();
    QDir().mkpath(folder + "/dest");
    restore(*e, {"D_/users/alice/Files/d/"}, folder + "/dest");
    ADD_FAILURE() << "the restore ended before it was killed";
}

// The files restored so far: what has its final name in the destination.
QStringList RestoredFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The files the session log under the data folder lists as restored.
QStringList ListedInSessionLog(const QString& data) {
    QStringList listed;
    const QStringList logs = QDir(data + "/Session").entryList(QDir::Files);
    if (logs.size() != 1) return listed;
    for (const QString& line : readUtf8(data + "/Session/" + logs[0]).split('\n'))
        if (line.startsWith("Restored:  d/")) listed << line.section("  ", 1, 1).mid(2);
    return listed;
}

}  // namespace

// A restore killed part-way: its session log lists every file restored more than the last
// half second before the kill, whether lines kept coming or one long copy held the restore.
TEST(EngineRestore, AKilledRestoreHasEveryFileButTheLastHalfSecondsInItsLog) {
    if (qEnvironmentVariableIsSet(kKilledFolder)) {
        for (const KilledRestore& k : kKilled)
            if (qEnvironmentVariable(kKilledCase) == k.name)
                RestoreUntilKilled(qEnvironmentVariable(kKilledFolder), k);
        return;
    }
    for (const KilledRestore& k : kKilled) {
        SCOPED_TRACE(k.name);
        QTemporaryDir top;
        QProcess child;
        testing_support::StartCaseAgain(child, {{kKilledFolder, top.path()}, {kKilledCase, k.name}},
                                        top.path() + "/tmp");
        const QString dest = top.path() + "/dest/d";
        // The kill is prepared once the destination holds the files; the child is given up
        // (and the case fails) if it ends first or takes a minute.
        QElapsedTimer waited;
        waited.start();
        QStringList seen;
        while ((seen = RestoredFiles(dest)).size() < k.killAfterSeen) {
            ASSERT_FALSE(child.waitForFinished(1)) << "the child ended";
            ASSERT_LT(waited.elapsed(), 60000) << seen.size() << " files restored";
        }
        // Every file seen restored has its line on disk within the half second: the kill
        // comes when they are all listed, at the latest when that time is up.
        QElapsedTimer since;
        since.start();
        const QString data = QString::fromUtf8(testing_support::FileBytes(top.path() + "/data"));
        auto allListed = [&] {
            const QStringList listed = ListedInSessionLog(data);
            return std::all_of(seen.begin(), seen.end(),
                               [&](const QString& f) { return listed.contains(f); });
        };
        while (!allListed() && since.elapsed() < kLogLagMs) child.waitForFinished(5);
        ASSERT_EQ(child.state(), QProcess::Running);
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(-1);
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        const QStringList listed = ListedInSessionLog(data);
        QStringList missing;
        for (const QString& f : seen)
            if (!listed.contains(f)) missing << f;
        EXPECT_TRUE(missing.isEmpty())
            << missing.size() << " of the " << seen.size()
            << " files restored before the last half second are not in the log (it lists "
            << listed.size() << ")";
        // What the log lists was restored, whole.
        const QStringList present = RestoredFiles(dest);
        for (const QString& f : listed) EXPECT_TRUE(present.contains(f)) << f.toStdString();
    }
}

TEST(EngineRestore, ThePasswordIsNeverWrittenToAnyFile) {
    TestStore ts;
    InstallMonitor();
    const QString pw = "Zq7-unique-Pw-4711";
    ts.add("dora", pw, AccountStatus::Active, 1 << 30);
    ts.put("f.txt", "content", 1709634030, "dora");
    auto e = SignedIn("dora", pw);
    StringCollection set;
    set.Add("F_/users/dora/Files/f.txt");
    set.Add("F_/users/dora/Files/missing.txt");
    double total = 0;
    bool orig = false;
    e->Restore(set, total, "dora", pw, testing_support::NewTempFolder(), false, false, false, 0,
               orig);
    QString p = "/", u = "dora", pwCopy = pw;
    e->SearchItem(p, u, pwCopy);
    e->Login("dora", "not-" + pw, false);
    e->GetAccountStatus("dora", pw);
    const QByteArray utf8 = pw.toUtf8();
    QByteArray utf16;
    for (QChar c : pw) utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    for (const QString& root : {platform::ProgramFolder(), ts.folder}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QByteArray bytes = testing_support::FileBytes(path);
            ++files;
            EXPECT_FALSE(bytes.contains(utf8)) << path.toStdString();
            EXPECT_FALSE(bytes.contains(utf16)) << path.toStdString();
        }
        EXPECT_GT(files, 0);
    }
}
