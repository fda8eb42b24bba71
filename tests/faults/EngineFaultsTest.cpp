// The engine when one system call fails for one chosen file or folder of the store or of the
// destination: a listing cut short, an entry that cannot be looked at, a time or mode that
// cannot be set, an earlier version that cannot be moved or removed, a session log that cannot
// be written. Each step reports what it could not do, and the used space it keeps is true or
// unknown, never a figure from partial work.
#include <sys/stat.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "../components/EngineTestSupport.h"
#include "../support/FailCalls.h"
#include "ReadFaults.h"
#include "components/engine/StoreFs.h"

using namespace enginetest;
using failcalls::Rule;

namespace {

constexpr int kFiles = 10;

// Docs/f0.txt ... Docs/f9.txt (2021 times, mode 644) and top.txt.
void FillDocs(const TestStore& ts) {
    for (int i = 0; i < kFiles; ++i) {
        const QString path =
            ts.put(QString("Docs/f%1.txt").arg(i), Pattern(1000 + i, i), 1620000000);
        ::chmod(QFile::encodeName(path).constData(), 0644);
    }
    ts.put("top.txt", "top", 1620000000);
}

// Ends the faults, checking that at least one was given (or the test proves nothing).
void EndFaults() {
    EXPECT_FALSE(failcalls::HitLines().isEmpty()) << "the fault was never given";
    failcalls::Clear();
}

QString EngineLog() {
    return QString::fromUtf8(testing_support::FileBytes(DataFolder() + "/EngineLog.txt"));
}

// The used bytes accounts.ini records for alice (-1: not counted).
qint64 Recorded(const TestStore& ts) {
    LocalStore s(ts.folder);
    QString err;
    EXPECT_TRUE(s.Load(&err)) << err.toStdString();
    const std::optional<StoreAccount> a = s.Find("alice");
    return a ? a->usedBytes : -2;
}

// The bytes of alice's files and earlier versions, summed from disk.
qint64 OnDisk(const TestStore& ts) {
    qint64 total = 0;
    for (const QString& area : {ts.files(), ts.versions()}) {
        QDirIterator it(area, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (!it.fileInfo().isSymLink()) total += it.fileInfo().size();
        }
    }
    return total;
}

struct RestoreRun {
    short status = 0;
    QString error;
    QString dest;
    QString log;  // the session log
};

// A restore of Docs (and the items `more`) from a fresh store into a fresh folder, with the
// rules in force.
RestoreRun RestoreDocs(const std::vector<Rule>& rules, const QStringList& more = {}) {
    QDir(DataFolder() + "/Session").removeRecursively();
    TestStore ts;
    FillDocs(ts);
    auto e = SignedIn();
    RestoreRun r;
    r.dest = testing_support::NewTempFolder() + "/dest";
    QDir().mkpath(r.dest);
    StringCollection set;
    set.Add("D_/users/alice/Files/Docs/");
    for (const QString& item : more) set.Add(item);
    double total = 0;
    bool orig = false;
    failcalls::Set(rules);
    r.status = e->Restore(set, total, "alice", kPassword, r.dest, false, false, false, 0, orig);
    EndFaults();
    r.error = e->GetErrorText();
    const QStringList logs = QDir(DataFolder() + "/Session").entryList(QDir::Files);
    if (logs.size() == 1)
        r.log = QString::fromUtf8(
            testing_support::FileBytes(DataFolder() + "/Session/" + logs.first()));
    return r;
}

}  // namespace

// A restore of Docs whose listing is cut short, one of whose files cannot be looked at, or one
// of whose copies cannot get its time or its mode: the restore is not complete, the error says
// so and the session log names what failed; no file is restored with a wrong time or mode.
TEST(EngineFaults, ARestoreCountsWhatItCouldNotReadOrSetAsFailed) {
    struct Case {
        const char* what;
        Rule rule;
        QString failedLine;  // the session log's line for it
        int failedFile;      // the one file of Docs not restored; -1: the folder failed whole
    } cases[] = {
        {"the listing of Docs ends with an error after three files",
         {"readdir", "*/Files/Docs", EIO, 5},
         "Failed:    Docs/  Reason: input/output error",
         -1},
        {"Docs/f3.txt cannot be looked at",
         {"fstatat", "*/Files/Docs/f3.txt", EIO},
         "Failed:    Docs/f3.txt  Reason: input/output error",
         3},
        {"the first copy's time cannot be set",
         {"futimens", "*/dest/Docs/*", EIO, 0, 1},
         "Failed:    Docs/f0.txt  Reason: its modified time cannot be set: input/output error",
         0},
        {"the first copy's mode cannot be set",
         {"fchmod", "*/dest/Docs/*", EIO, 0, 1},
         "Failed:    Docs/f0.txt  Reason: its permissions cannot be set: input/output error",
         0},
    };
    // The copies are made owner-only and given their mode afterwards.
    ::umask(077);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RestoreRun r = RestoreDocs({c.rule});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.error, "1 item(s) could not be restored; the session log names them.");
        EXPECT_TRUE(r.log.contains(c.failedLine + "\n")) << r.log.toStdString();
        EXPECT_TRUE(r.log.contains(", 1 failed, in ")) << r.log.toStdString();
        // Every file that could be read and set is restored, whole: its bytes, its 2021 time
        // and its mode; the one that failed is not there.
        for (int i = 0; i < kFiles; ++i) {
            const QString rel = QString("Docs/f%1.txt").arg(i);
            const QFileInfo got(r.dest + "/" + rel);
            const bool restored = c.failedFile >= 0 && i != c.failedFile;
            EXPECT_EQ(got.exists(), restored) << rel.toStdString();
            if (!restored) continue;
            EXPECT_EQ(testing_support::FileBytes(got.filePath()), Pattern(1000 + i, i))
                << rel.toStdString();
            EXPECT_EQ(got.lastModified().toSecsSinceEpoch(), 1620000000) << rel.toStdString();
            struct stat st {};
            ::stat(QFile::encodeName(got.filePath()).constData(), &st);
            EXPECT_EQ(st.st_mode & 0777, 0644u) << rel.toStdString();
            EXPECT_TRUE(r.log.contains("Restored:  " + rel)) << rel.toStdString();
        }
    }
}

// A session log that cannot be written (the disk full, or its close failing) is said in the
// engine log, and the restore's error does not send the user to it for the names of what
// failed (an item that is not in the backup).
TEST(EngineFaults, ASessionLogThatCannotBeWrittenIsSaidAndNotPointedTo) {
    for (const char* call : {"write", "close"}) {
        SCOPED_TRACE(call);
        const RestoreRun r = RestoreDocs(
            {{call, "*/Session/Restore *", std::string(call) == "write" ? ENOSPC : EIO}},
            {"F_/users/alice/Files/missing.txt"});
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.error.contains("the session log names them")) << r.error.toStdString();
        EXPECT_TRUE(r.error.startsWith("1 item(s) could not be restored")) << r.error.toStdString();
        EXPECT_TRUE(
            EngineLog().contains("Error: the session log " + DataFolder() + "/Session/Restore "))
            << EngineLog().toStdString();
    }
}

// Browsing a folder whose listing is cut short, or one of whose entries cannot be looked at,
// fails with the unreadable-folder error instead of showing part of it.
TEST(EngineFaults, ABrowseOfAFolderThatCannotBeListedWholeFails) {
    for (const Rule& rule :
         {Rule{"readdir", "*/Files/Docs", EIO, 5}, Rule{"fstatat", "*/Files/Docs/f3.txt", EIO}}) {
        SCOPED_TRACE(rule.call);
        TestStore ts;
        FillDocs(ts);
        auto e = SignedIn();
        failcalls::Set({rule});
        QString path = "/users/alice/Files/Docs/";
        StringCollection entries, snaps;
        EXPECT_FALSE(e->GetDirContents(path, entries, snaps));
        EndFaults();
        EXPECT_EQ(e->GetErrorText(),
                  "The folder \"/users/alice/Files/Docs/\" cannot be read: input/output error.");
        EXPECT_EQ(entries.Count(), 0);
    }
}

// A search through a folder whose listing is cut short, one of whose entries cannot be looked
// at, or whose earlier versions cannot be read, logs what it cannot read, as it does for a
// folder it cannot open.
TEST(EngineFaults, ASearchLogsWhatItCannotRead) {
    struct Case {
        Rule rule;
        QString logged;
    } cases[] = {
        {{"readdir", "*/Files/Docs", EIO, 5},
         "Search: \"Docs/\" cannot be read: input/output error"},
        {{"fstatat", "*/Files/Docs/f3.txt", EIO},
         "Search: \"Docs/f3.txt\" cannot be read: input/output error"},
        // A versions folder that exists but cannot be opened holds earlier versions all the same.
        {{"openat", "*/users/alice/Versions", EIO},
         "Search: the earlier versions in \"Docs/\" cannot be read: input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule.call);
        QFile::remove(DataFolder() + "/EngineLog.txt");
        TestStore ts;
        FillDocs(ts);
        auto e = SignedIn();
        bool snapshots = true;
        ASSERT_EQ(e->EnableVersioning(snapshots), 1);
        failcalls::Set({c.rule});
        QString path = "/", user = "alice", pw = kPassword;
        EXPECT_TRUE(e->SearchItem(path, user, pw)) << e->GetErrorText().toStdString();
        EndFaults();
        EXPECT_TRUE(EngineLog().contains(c.logged)) << EngineLog().toStdString();
    }
}

// A folder copy that cannot look at an entry of its source, cannot open a file of a subfolder,
// or cannot set a copied file's time, fails, says what failed by its path in the copied folder
// (never by the name the copy is put together under) and leaves no copy; one that cannot count
// all of what it copied leaves the used space unknown or true, never the part it could count.
TEST(EngineFaults, AFolderCopyFailsOnWhatItCannotReadOrSetAndKeepsNoPartCount) {
    struct Case {
        const char* what;
        Rule rule;
        QString why;            // after "cannot be copied: " (a pattern); empty: the copy is made
        bool countCut = false;  // the fault is aimed at the count of what was copied
    } cases[] = {
        // The look of the copy's own listing, after the look of the size count before it.
        {"a source file cannot be looked at",
         {"fstatat", "*/Files/Docs/f3.txt", EIO, 1},
         "input/output error"},
        {"a file of a subfolder cannot be opened",
         {"openat", "*/Files/Docs/Sub/s.txt", EIO},
         "Sub/s\\.txt: input/output error"},
        {"a copied file's time cannot be set",
         {"futimens", "*/Incoming/*", EIO, 0, 1},
         "(f\\d|Sub/s)\\.txt: its modified time cannot be set: input/output error"},
        {"the copy cannot be counted whole",
         {"fstatat", "*/Incoming/*/f3.txt", EIO, 1, 1},
         "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        FillDocs(ts);
        ts.put("Docs/Sub/s.txt", "sub", 1620000000);
        auto e = SignedIn();
        ASSERT_EQ(Recorded(ts), OnDisk(ts));
        failcalls::Set({c.rule});
        QString from = "/users/alice/Files/Docs/", to = "/users/alice/Files/Copy/";
        const bool copied = e->CopyItem(from, to);
        // Aimed past the copy's own look at the name it writes, the one failure is the count's.
        if (c.countCut) {
            EXPECT_EQ(failcalls::Hits(), 1);
        }
        EndFaults();
        EXPECT_EQ(copied, c.why.isEmpty()) << e->GetErrorText().toStdString();
        if (c.why.isEmpty()) {
            EXPECT_EQ(Tree(ts.files() + "/Copy"), Tree(ts.files() + "/Docs"));
            for (const auto& [rel, bytes] : Tree(ts.files() + "/Copy")) {
                if (rel.endsWith('/')) continue;
                EXPECT_EQ(QFileInfo(ts.files() + "/Copy/" + rel).lastModified().toSecsSinceEpoch(),
                          1620000000);
            }
        } else {
            const QRegularExpression wanted(QRegularExpression::anchoredPattern(
                QRegularExpression::escape("\"/users/alice/Files/Docs/\" cannot be copied: ") +
                c.why + "\\."));
            EXPECT_TRUE(wanted.match(e->GetErrorText()).hasMatch())
                << e->GetErrorText().toStdString();
            EXPECT_FALSE(QFileInfo::exists(ts.files() + "/Copy"));
        }
        const qint64 recorded = Recorded(ts);
        // A count that met its fault is not kept: the figure is counted from disk instead.
        if (c.countCut) {
            EXPECT_EQ(recorded, OnDisk(ts));
        } else {
            EXPECT_TRUE(recorded == -1 || recorded == OnDisk(ts)) << recorded << " " << OnDisk(ts);
        }
    }
}

// A rename of a file with four earlier versions whose versions folder cannot be listed whole,
// or one of whose versions cannot be moved: the file and all its versions keep the old name,
// and the rename says it failed.
TEST(EngineFaults, ARenameThatCannotMoveEveryEarlierVersionChangesNothing) {
    struct Case {
        const char* what;
        Rule rule;
        QString why;
    } cases[] = {
        {"the versions listing ends with an error",
         {"readdir", "*/Versions/Docs", EIO, 4},
         "its earlier versions cannot be read: input/output error"},
        {"the second version cannot be moved",
         {"renameat2", "*/Versions/Docs/r (*", EIO, 1, 1},
         "its earlier versions cannot be moved: input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        ts.put("Docs/r.txt", "current");
        for (int i = 0; i < 4; ++i)
            testing_support::WriteFile(
                ts.versions() + "/Docs/" + LocalStore::VersionName("r.txt", 1600000000 + i * 86400),
                Pattern(100 + i, i));
        const auto filesBefore = Tree(ts.files());
        const auto versionsBefore = Tree(ts.versions());
        auto e = SignedIn();
        failcalls::Set({c.rule});
        QString from = "/users/alice/Files/Docs/r.txt", to = "/users/alice/Files/Docs/n.txt";
        EXPECT_FALSE(e->RenameItem(from, to, false));
        EndFaults();
        EXPECT_EQ(e->GetErrorText(),
                  "\"/users/alice/Files/Docs/r.txt\" cannot be renamed: " + c.why + ".");
        EXPECT_EQ(Tree(ts.files()), filesBefore);
        EXPECT_EQ(Tree(ts.versions()), versionsBefore);
    }
}

// A folder delete that cannot remove one earlier version of its files says so, and the used
// space it keeps subtracts what it did remove: it equals the disk or is unknown.
TEST(EngineFaults, AFolderDeleteThatLeavesAnEarlierVersionSaysSoAndKeepsTheFigureTrue) {
    TestStore ts;
    ts.put("Docs/a.txt", Pattern(20000, 1));
    ts.put("Docs/b.txt", Pattern(5000, 2));
    ts.put("keep.txt", Pattern(1500, 3));
    testing_support::WriteFile(
        ts.versions() + "/Docs/" + LocalStore::VersionName("a.txt", 1600000000), Pattern(7000, 4));
    testing_support::WriteFile(
        ts.versions() + "/Docs/" + LocalStore::VersionName("b.txt", 1600000000), Pattern(3000, 5));
    auto e = SignedIn();
    ASSERT_EQ(Recorded(ts), OnDisk(ts));
    // The versions go in name order: a's goes, b's stays.
    failcalls::Set({{"unlinkat", "*/Versions/Docs/b (*", EIO}});
    QString path = "/users/alice/Files/Docs/";
    EXPECT_FALSE(e->DeleteFolder(path, false, false));
    EndFaults();
    EXPECT_TRUE(
        e->GetErrorText().startsWith("\"/users/alice/Files/Docs/\" was not deleted completely: its "
                                     "earlier versions were not all removed: "))
        << e->GetErrorText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(ts.files() + "/Docs"));
    EXPECT_EQ(OnDisk(ts), 1500 + 3000);
    const qint64 recorded = Recorded(ts);
    EXPECT_TRUE(recorded == -1 || recorded == OnDisk(ts)) << recorded;
}

namespace {

using readfaults::ReadFault;

// Name, password hash, e-mail and quota of every account of the store, as one text each.
QStringList Accounts(const TestStore& ts) {
    LocalStore s(ts.folder);
    QString err;
    EXPECT_TRUE(s.Load(&err)) << err.toStdString();
    QStringList out;
    for (const char* name : {"alice", "bob", "carol"})
        if (const std::optional<StoreAccount> a = s.Find(name))
            out << QString("%1 %2 %3 %4")
                       .arg(a->name, a->passwordHash, a->email)
                       .arg(a->quotaBytes);
    return out;
}

}  // namespace

// A signed-in user's copy while accounts.ini cannot be read whole, the fault put at each read
// of the file in turn and the part read ending inside bob's password: the copy never writes
// the accounts it could read over the file (every account is kept as it was), and a step whose
// own reading of the store failed fails with the store's reason, which the engine log names.
TEST(EngineFaults, ACopyOverAnAccountsFileThatCannotBeReadWholeKeepsEveryAccount) {
    for (int way = 0; way < 3; ++way) {
        TestStore ts;
        ts.add("carol", "carols-password", AccountStatus::Active, 1LL << 30);
        ts.put("a.txt", "alpha");
        auto e = SignedIn();
        const QStringList accounts = Accounts(ts);
        ASSERT_EQ(accounts.size(), 3);
        int given = 0, failed = 0;
        for (int skip = 0; skip < 40; ++skip) {
            // The used figures change with each step, and with them where bob's password is.
            const QByteArray now = testing_support::FileBytes(ts.folder + "/accounts.ini");
            const long mark = now.indexOf("password=", now.indexOf("[bob]")) + 20;
            ASSERT_GT(mark, 100);
            const ReadFault f = readfaults::Ways(mark)[way];
            SCOPED_TRACE(std::string(f.what) + ", after " + std::to_string(skip) + " reads");
            failcalls::Set({f.Rule("*/accounts.ini", skip)});
            QString from = "/users/alice/Files/a.txt",
                    to = QString("/users/alice/Files/copy%1.txt").arg(skip);
            const bool copied = e->CopyItem(from, to);
            const QStringList hits = failcalls::HitLines();
            failcalls::Clear();
            if (hits.isEmpty()) break;  // past the last read
            if (!readfaults::Given(hits)) continue;
            ++given;
            EXPECT_EQ(Accounts(ts), accounts);
            if (copied) continue;  // the fault met the count after the copy: it stays unknown
            ++failed;
            // The file may have changed in the step before the read that failed: its size is
            // left open.
            const QString reason = QRegularExpression::escape("The account store " + ts.folder +
                                                              " cannot be read: accounts.ini: ") +
                                   f.WhyPattern("input/output error");
            EXPECT_TRUE(QRegularExpression("^" + reason).match(e->GetErrorText()).hasMatch())
                << e->GetErrorText().toStdString();
            EXPECT_TRUE(QRegularExpression("Error: " + reason).match(EngineLog()).hasMatch())
                << EngineLog().toStdString();
            EXPECT_FALSE(QFileInfo::exists(ts.files() + QString("/copy%1.txt").arg(skip)));
        }
        EXPECT_GE(given, 2);
        EXPECT_GE(failed, 1) << "no step failed on the fault";
    }
}

// A sign-in over an accounts.ini that cannot be read whole says that the store cannot be read
// (never that the name or password is wrong), and the engine log names the file and the error.
TEST(EngineFaults, ASignInOverAnAccountsFileThatCannotBeReadWholeSaysTheStoreCannotBeRead) {
    for (const ReadFault& f : readfaults::Ways(270)) {
        SCOPED_TRACE(f.what);
        TestStore ts;
        const qint64 size = QFileInfo(ts.folder + "/accounts.ini").size();
        ASSERT_GT(size, 270);
        auto e = std::make_unique<LocalServiceEngine>();
        QString folder = platform::ProgramFolder(), user = "alice", app = "OrvaneQM";
        int mode = 1;
        e->Init(folder, mode, user, app);
        failcalls::Set({f.Rule("*/accounts.ini")});
        EXPECT_FALSE(e->Login("alice", kPassword, false));
        EXPECT_TRUE(readfaults::Given(failcalls::HitLines()));
        failcalls::Clear();
        EXPECT_EQ(e->GetErrorText(), "The account store cannot be read.");
        EXPECT_TRUE(EngineLog().contains(
            "The account store " + ts.folder +
            " cannot be read: accounts.ini: " + f.Why("input/output error", size) + "."))
            << EngineLog().toStdString();
        EXPECT_TRUE(e->Login("alice", kPassword, false)) << e->GetErrorText().toStdString();
    }
}

// A restore start whose OrvaneDetails.ini (two sections, four keys) cannot be read whole: the
// file is not written over, the engine log names it and the error, and the restore goes on.
TEST(EngineFaults, ARestoreStartNeverWritesOverADetailsFileItCannotReadWhole) {
    const QString details = DataFolder() + "/OrvaneDetails.ini";
    const QByteArray bytes =
        "[Orvane]\r\nSessionFileBackup=/home/ann/OrvaneQM/Session/Backup 1.txt\r\n"
        "SessionFileRestore=/home/ann/OrvaneQM/Session/Restore 1.txt\r\n\r\n"
        "[Schedule]\r\nLastRun=05/06/2024 10:11:12\r\nNextRun=06/06/2024 10:11:12\r\n";
    struct Case {
        std::string what;
        Rule rule;
        QString why;
    };
    std::vector<Case> cases;
    for (const ReadFault& f : readfaults::Ways(60))
        cases.push_back(
            {f.what, f.Rule("*/OrvaneDetails.ini"), f.Why("input/output error", bytes.size())});
    // One that is there but cannot be opened is no missing file either.
    cases.push_back(
        {"it cannot be opened", {"openat", "*/OrvaneDetails.ini", EIO}, "input/output error"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::CreateOwnerOnlyFolder(DataFolder()));
        testing_support::WriteFile(details, bytes);
        const RestoreRun r = RestoreDocs({c.rule});
        EXPECT_EQ(testing_support::FileBytes(details), bytes);
        EXPECT_TRUE(EngineLog().contains("Error: the details file cannot be written: " + details +
                                         " cannot be read: " + c.why))
            << EngineLog().toStdString();
        EXPECT_TRUE(r.log.contains(QString("%1 files restored").arg(kFiles)))
            << r.log.toStdString();
    }
}

// A restore start whose data folder cannot be opened to read OrvaneDetails.ini: the file cannot
// be told from none, so it is not written over; the engine log says why, and the restore goes on.
TEST(EngineFaults, ARestoreStartWhoseDataFolderCannotBeOpenedLeavesTheDetailsFileWhole) {
    const QString details = DataFolder() + "/OrvaneDetails.ini";
    const QByteArray bytes =
        "[Orvane]\r\nSessionFileRestore=/home/ann/OrvaneQM/Session/Restore 1.txt\r\n\r\n"
        "[Schedule]\r\nLastRun=05/06/2024 10:11:12\r\n";
    ASSERT_TRUE(platform::CreateOwnerOnlyFolder(DataFolder()));
    testing_support::WriteFile(details, bytes);
    // The session log's own open of the folder goes through first.
    const RestoreRun r = RestoreDocs({{"open", DataFolder().toStdString(), EIO, 1}});
    EXPECT_EQ(testing_support::FileBytes(details), bytes);
    EXPECT_TRUE(EngineLog().contains("Error: the details file cannot be written: " + details +
                                     " cannot be read: its folder cannot be opened: "
                                     "input/output error"))
        << EngineLog().toStdString();
    EXPECT_TRUE(r.log.contains(QString("%1 files restored").arg(kFiles))) << r.log.toStdString();
}

// The quota line's figure when one file of the account cannot be looked at: the count that
// misses it is no figure of the account, whether the quota line counts and keeps it, counts it
// while another step is at work, or counts it again after the count could not be kept. No
// figure is shown, the error says why, and the stored figure stays unknown.
TEST(EngineFaults, AQuotaFigureFromACountCutShortIsNotShown) {
    struct Case {
        const char* what;
        std::vector<Rule> more;
        bool stepAtWork;
    } cases[] = {
        {"the count is kept", {}, false},
        {"another step is at work", {}, true},
        {"the count cannot be kept", {{"rename", "*/accounts.ini.*.tmp", EIO}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        ts.put("Docs/big.bin", Pattern(3 << 20, 1));
        ts.put("small.txt", "small");
        std::vector<Rule> rules{{"fstatat", "*/Files/Docs/big.bin", EIO}};
        rules.insert(rules.end(), c.more.begin(), c.more.end());
        failcalls::Set(rules);
        // The sign-in's own count misses the file too, so the figure stays unknown.
        auto e = SignedIn();
        LocalStore::FileChange other(ts.folder, "alice");
        if (c.stepAtWork) {
            QString err;
            ASSERT_TRUE(other.Begin({}, &err)) << err.toStdString();
        }
        EXPECT_EQ(e->GetQuotaInfo(), "");
        EXPECT_EQ(e->GetErrorText(),
                  "The used space of the account is not known: a part of its files cannot be "
                  "read.");
        if (c.stepAtWork) other.Finish(0, nullptr);
        for (const Rule& r : rules)
            EXPECT_TRUE(
                failcalls::HitLines().join("").contains(QString::fromStdString(r.call) + " "))
                << r.call << " was never failed";
        EndFaults();
        EXPECT_EQ(Recorded(ts), -1);
        // Once the file can be looked at, the true figure is shown.
        EXPECT_EQ(e->GetQuotaInfo(), "3/2048");
    }
}

// The account's versions folder exists but cannot be opened (an input/output error, too many
// open files): a file or folder rename, a folder delete, a delete of an earlier version and a
// listing with file snapshots fail with that error and change nothing, where each took the
// earlier versions as none (or, for the version, failed on a folder it never had).
TEST(EngineFaults, AVersionsFolderThatCannotBeOpenedIsNotTakenAsNone) {
    struct Step {
        const char* what;
        std::function<bool(LocalServiceEngine&)> run;
        QString error;
    } steps[] = {
        {"a file rename",
         [](LocalServiceEngine& e) {
             QString from = "/users/alice/Files/Docs/r.txt", to = "/users/alice/Files/Docs/n.txt";
             return e.RenameItem(from, to, false);
         },
         "\"/users/alice/Files/Docs/r.txt\" cannot be renamed: its earlier versions cannot be "
         "read: %1."},
        {"a folder rename",
         [](LocalServiceEngine& e) {
             QString from = "/users/alice/Files/Docs/", to = "/users/alice/Files/Papers/";
             return e.RenameItem(from, to, true);
         },
         "\"/users/alice/Files/Docs/\" cannot be renamed: its earlier versions cannot be read: "
         "%1."},
        {"a folder delete",
         [](LocalServiceEngine& e) {
             QString path = "/users/alice/Files/Docs/";
             return e.DeleteFolder(path, false, false);
         },
         "\"/users/alice/Files/Docs/\" cannot be deleted: its earlier versions cannot be read: "
         "%1."},
        {"a delete of an earlier version",
         [](LocalServiceEngine& e) {
             QString path = "/users/alice/Files/Docs/r (2020-09-13 12-26-40).txt";
             long status = 0;
             return e.DeleteItem(path, status);
         },
         "\"/users/alice/Files/Docs/r (2020-09-13 12-26-40).txt\" cannot be used: %1."},
        {"a listing with snapshots",
         [](LocalServiceEngine& e) {
             bool on = true;
             e.EnableVersioning(on);
             QString path = "/users/alice/Files/Docs/";
             StringCollection entries, snaps;
             return e.GetDirContents(path, entries, snaps);
         },
         "The folder \"/users/alice/Files/Docs/\" cannot be read: %1."},
    };
    for (const Step& step : steps) {
        for (const int err : {EIO, EMFILE}) {
            SCOPED_TRACE(std::string(step.what) + " " + std::to_string(err));
            TestStore ts;
            ts.put("Docs/r.txt", "current");
            for (int i = 0; i < 2; ++i)
                testing_support::WriteFile(
                    ts.versions() + "/Docs/" +
                        LocalStore::VersionName("r.txt", 1600000000 + i * 86400),
                    Pattern(100 + i, i));
            auto e = SignedIn();
            const auto filesBefore = Tree(ts.files());
            const auto versionsBefore = Tree(ts.versions());
            failcalls::Set({{"openat", "*/users/alice/Versions", err}});
            EXPECT_FALSE(step.run(*e));
            EndFaults();
            EXPECT_EQ(e->GetErrorText(), step.error.arg(storefs::ErrnoText(err)));
            EXPECT_EQ(Tree(ts.files()), filesBefore);
            EXPECT_EQ(Tree(ts.versions()), versionsBefore);
        }
    }
}

// A restore into a folder whose listing ends with an error part-way, where it looks for the
// temporary copies a killed restore left: the engine log says that they may not all be gone,
// and the restore goes on.
TEST(EngineFaults, ALeftoverRemovalWhoseListingFailsPartWaySaysSo) {
    TestStore ts;
    FillDocs(ts);
    auto e = SignedIn();
    const QString dest = testing_support::NewTempFolder() + "/dest";
    for (const char* old : {"old1.txt", "old2.txt", "old3.txt", ".orvane-0123456789abcdef.part"})
        testing_support::WriteFile(dest + "/Docs/" + old, "old");
    StringCollection set;
    set.Add("D_/users/alice/Files/Docs/");
    double total = 0;
    bool orig = false;
    // "." and ".." and two names, then the error.
    failcalls::Set({{"readdir", "*/dest/Docs", EIO, 4}});
    EXPECT_EQ(e->Restore(set, total, "alice", kPassword, dest, false, false, false, 0, orig), 1)
        << e->GetErrorText().toStdString();
    EndFaults();
    EXPECT_TRUE(
        EngineLog().contains("Error: what an interrupted restore left in \"Docs\" could "
                             "not all be removed: input/output error"))
        << EngineLog().toStdString();
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(testing_support::FileBytes(dest + QString("/Docs/f%1.txt").arg(i)),
                  Pattern(1000 + i, i));
}
