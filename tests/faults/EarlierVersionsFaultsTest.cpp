// A rename, a folder delete and the completion of what a killed one recorded, with each system
// call they make on the store failed in turn: every earlier version ends under its file's name
// (or removed with its folder), the used space is true or unknown, and the next step of the
// account works. Also what their messages say when the account cannot be looked at, and a
// rename that cannot be taken back whole.
#include <sys/file.h>

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <iostream>
#include <set>

#include "../components/ChildProgram.h"
#include "../components/EarlierVersionsFixture.h"
#include "../components/EngineTestSupport.h"
#include "../support/FailCalls.h"

using namespace enginetest;
using namespace versionsfixture;
using failcalls::Rule;

namespace {

// Puts alice's files back as they start (A/f.txt with two earlier versions, A/Sub/s.txt with
// one, top.txt), with no record, and counts them.
void Refill(const TestStore& ts) {
    const QString account = ts.folder + "/users/alice";
    for (const char* gone : {"/Files", "/Versions", "/Incoming"})
        ASSERT_TRUE(QDir(account + gone).removeRecursively());
    for (const QString& f : QDir(account).entryList({"moves.txt*"}, QDir::AllEntries))
        ASSERT_TRUE(QFile::remove(account + "/" + f));
    ts.put("A/f.txt", "f now");
    ts.put("A/Sub/s.txt", "s now");
    ts.put("top.txt", "top");
    const QString v = ts.versions() + "/A/";
    testing_support::WriteFile(v + "f (2023-01-01 00-00-00).txt", "f first");
    testing_support::WriteFile(v + "f (2023-02-01 00-00-00).txt", "f second");
    testing_support::WriteFile(v + "Sub/s (2023-03-01 00-00-00).txt", "s first");
    LocalStore store(ts.folder);
    qint64 used = 0;
    QString err;
    bool stored = false;
    ASSERT_TRUE(store.RecountUsedBytes("alice", &used, &err, &stored) && stored)
        << err.toStdString();
}

// What a step killed at one of its points leaves, made through the steps' own calls: the step
// begins alone, records what it is about to do, does the first part of it, and ends without
// finishing (as a kill ends it).
void KilledFileRenameAfterItsItemMoved(const TestStore& ts) {
    LocalStore::FileChange change(ts.folder, "alice");
    QString err;
    ASSERT_TRUE(change.Begin({}, &err, 0, true)) << err.toStdString();
    const QStringList files{"Files", "A"}, versions{"Versions", "A"};
    ASSERT_TRUE(change.RecordMoves({{files + QStringList{"f.txt"}, files + QStringList{"g.txt"}},
                                    {versions + QStringList{"f (2023-01-01 00-00-00).txt"},
                                     versions + QStringList{"g (2023-01-01 00-00-00).txt"}},
                                    {versions + QStringList{"f (2023-02-01 00-00-00).txt"},
                                     versions + QStringList{"g (2023-02-01 00-00-00).txt"}}},
                                   &err))
        << err.toStdString();
    ASSERT_TRUE(QFile::rename(ts.files() + "/A/f.txt", ts.files() + "/A/g.txt"));
}

void KilledFolderRenameBeforeItsItemMoved(const TestStore& ts) {
    LocalStore::FileChange change(ts.folder, "alice");
    QString err;
    ASSERT_TRUE(change.Begin({}, &err, 0, true)) << err.toStdString();
    ASSERT_TRUE(change.RecordMoves(
        {{{"Files", "A"}, {"Files", "B"}}, {{"Versions", "A"}, {"Versions", "B"}}}, &err))
        << err.toStdString();
}

void KilledFolderDeleteAfterItsFiles(const TestStore& ts) {
    LocalStore::FileChange change(ts.folder, "alice");
    QString err;
    ASSERT_TRUE(change.Begin({}, &err, 0, true)) << err.toStdString();
    ASSERT_TRUE(change.RecordRemovals({{"Files", "A", "Sub"}, {"Versions", "A", "Sub"}}, &err))
        << err.toStdString();
    ASSERT_TRUE(QDir(ts.files() + "/A/Sub").removeRecursively());
}

bool Copy(LocalServiceEngine& e, const QString& to) {
    QString from = kRoot + "top.txt", target = kRoot + to;
    return e.CopyItem(from, target);
}

// One step with every fault in turn.
struct Scenario {
    const char* what;
    std::function<void(const TestStore&)> killed;  // what a killed step left first, or none
    std::function<bool(LocalServiceEngine&)> step;
    // The ends the account may have after the step and the next one (the copies left out).
    std::vector<std::pair<std::set<QString>, std::set<QString>>> ends;
};

// How each call is failed: with EIO, with ENOSPC where the call can meet a full disk, and the
// reads cut part-way (failing, or ending early).
struct Way {
    const char* call;
    int error;
    long bytes = -1;
};
const Way kWays[] = {
    {"open", EIO},        {"open", ENOSPC},         {"openat", EIO},
    {"openat", ENOSPC},   {"fstatat", EIO},         {"statx", EIO},
    {"fstat", EIO},       {"readdir", EIO},         {"read", EIO},
    {"read", EIO, 8},     {"read", 0, 8},           {"write", EIO},
    {"write", ENOSPC},    {"fsync", EIO},           {"fsync", ENOSPC},
    {"close", EIO},       {"rename", EIO},          {"renameat", EIO},
    {"renameat", ENOSPC}, {"renameat2", EIO},       {"renameat2", ENOSPC},
    {"unlink", EIO},      {"unlinkat", EIO},        {"mkdirat", EIO},
    {"mkdirat", ENOSPC},  {"linkat", EIO},          {"fchmod", EIO},
    {"futimens", EIO},    {"copy_file_range", EIO}, {"copy_file_range", ENOSPC},
    {"ftruncate", EIO},
};

// Runs the scenario with each way at each occurrence, once and from then on; returns how many
// cases gave a fault.
int Sweep(const Scenario& sc) {
    TestStore ts;
    Refill(ts);
    auto e = SignedIn();
    int cases = 0;
    for (const Way& way : kWays) {
        for (const int times : {1, -1}) {
            for (int n = 0;; ++n) {
                const std::string label = std::string(sc.what) + ": " + way.call + " " +
                                          std::to_string(way.error) +
                                          (way.bytes >= 0 ? " cut" : "") + " at " +
                                          std::to_string(n) + (times == 1 ? " once" : " on");
                SCOPED_TRACE(label);
                Refill(ts);
                if (sc.killed) sc.killed(ts);
                if (::testing::Test::HasFatalFailure()) return cases;
                failcalls::Set({{way.call, QFile::encodeName(ts.folder).toStdString() + "/*",
                                 way.error, n, times, way.bytes}});
                sc.step(*e);
                const QStringList hits = failcalls::HitLines();
                failcalls::Clear();
                if (hits.isEmpty()) break;  // past the call's last occurrence
                ++cases;
                const qint64 after = Recorded(ts.folder);
                EXPECT_TRUE(after == -1 || after == OnDisk(ts.folder)) << after;
                // The next step works, and leaves everything where it belongs.
                EXPECT_TRUE(Copy(*e, "next.txt")) << e->GetErrorText().toStdString();
                std::set<QString> files = Paths(ts.files());
                EXPECT_EQ(files.erase("next.txt"), 1u);
                files.erase("top copy.txt");
                const std::set<QString> versions = Paths(ts.versions());
                bool known = false;
                for (const auto& [f, v] : sc.ends) known = known || (files == f && versions == v);
                EXPECT_TRUE(known)
                    << "files: " << QStringList(files.begin(), files.end()).join(", ").toStdString()
                    << "; versions: "
                    << QStringList(versions.begin(), versions.end()).join(", ").toStdString();
                EXPECT_FALSE(QFileInfo::exists(ts.folder + "/users/alice/moves.txt"));
                EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
                if (::testing::Test::HasFailure()) return cases;
            }
        }
    }
    std::cout << "sweep: " << sc.what << ": " << cases << " cases" << std::endl;
    return cases;
}

}  // namespace

TEST(EarlierVersionsFaults, ARenameWithEachCallFailedInTurnKeepsTheVersionsWithTheItem) {
    const Scenario scenarios[] = {
        {"a file rename",
         {},
         [](LocalServiceEngine& e) {
             QString from = kRoot + "A/f.txt", to = kRoot + "A/g.txt";
             return e.RenameItem(from, to, false);
         },
         {{kFiles, kVersions}, {kFilesRenamed, kVersionsRenamed}}},
        {"a folder rename",
         {},
         [](LocalServiceEngine& e) {
             QString from = kRoot + "A/", to = kRoot + "B/";
             return e.RenameItem(from, to, true);
         },
         {{kFiles, kVersions}, {kFilesMoved, kVersionsMoved}}},
    };
    for (const Scenario& sc : scenarios) EXPECT_GT(Sweep(sc), 0) << sc.what;
}

TEST(EarlierVersionsFaults, ANewFolderWithEachCallFailedInTurnLeavesTheAccountWhole) {
    const Scenario sc{"a new folder",
                      {},
                      [](LocalServiceEngine& e) {
                          QString path = kRoot + "A/New/";
                          return e.CreateDir(path);
                      },
                      {{kFiles, kVersions}, {With(kFiles, {"A/New/"}), kVersions}}};
    EXPECT_GT(Sweep(sc), 0);
}

TEST(EarlierVersionsFaults, AFolderDeleteWithEachCallFailedInTurnRemovesTheVersionsWithTheFolder) {
    const Scenario sc{"a folder delete",
                      {},
                      [](LocalServiceEngine& e) {
                          QString path = kRoot + "A/Sub/";
                          return e.DeleteFolder(path, false, false);
                      },
                      // A delete that stopped part-way: the folder keeps what it still holds, and
                      // every earlier version.
                      {{kFiles, kVersions},
                       {{"A/", "A/f.txt", "A/Sub/", "top.txt"}, kVersions},
                       {kFilesSubDeleted, kVersionsSubDeleted}}};
    EXPECT_GT(Sweep(sc), 0);
}

TEST(EarlierVersionsFaults, ACompletionWithEachCallFailedInTurnIsFinishedByTheNextStep) {
    const auto copy = [](LocalServiceEngine& e) { return Copy(e, "top copy.txt"); };
    const Scenario scenarios[] = {
        {"the completion of a file rename killed after its item moved",
         KilledFileRenameAfterItsItemMoved,
         copy,
         {{kFilesRenamed, kVersionsRenamed}}},
        {"the completion of a folder rename killed before its item moved",
         KilledFolderRenameBeforeItsItemMoved,
         copy,
         {{kFiles, kVersions}}},
        {"the completion of a folder delete killed after its files",
         KilledFolderDeleteAfterItsFiles,
         copy,
         {{kFilesSubDeleted, kVersionsSubDeleted}}},
    };
    for (const Scenario& sc : scenarios) EXPECT_GT(Sweep(sc), 0) << sc.what;
}

// A look at the account that fails where no record is: the account's folder cannot be opened,
// or the record's place cannot be looked at. The message says that, never that a record was not
// found or could not be completed.
TEST(EarlierVersionsFaults, AFailedLookAtTheAccountIsSaidForWhatItIs) {
    struct Case {
        const char* what;
        Rule rule;
        QString why;
    } cases[] = {
        {"the account's folder cannot be opened",
         {"openat", "*/users/alice", EIO},
         "The folder of the account \"alice\" cannot be opened: input/output error."},
        {"the record's place cannot be looked at",
         {"fstatat", "*/users/alice/moves.txt", EIO},
         "Whether a rename or folder delete in the account \"alice\" was interrupted cannot be "
         "told: users/alice/moves.txt cannot be looked at: input/output error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        Refill(ts);
        auto e = SignedIn();
        failcalls::Set({c.rule});
        QString action = "KXDiskSpaceUpdate";
        EXPECT_EQ(e->AccountAction(action), 0);
        EXPECT_FALSE(failcalls::HitLines().isEmpty());
        failcalls::Clear();
        EXPECT_EQ(e->GetErrorText(), "The used space could not be counted: " + c.why);
        EXPECT_EQ(Paths(ts.files()), kFiles);
        EXPECT_EQ(e->AccountAction(action), 1) << e->GetErrorText().toStdString();
    }
}

// A rename whose second earlier version cannot be moved, and which then cannot take back all it
// moved (a version, or the item itself): its record stays, though the used space is known
// again, and the next step, alone on the account, puts every version where the item is.
TEST(EarlierVersionsFaults, ARenameNotTakenBackWholeIsCompletedByTheNextStep) {
    struct Case {
        const char* what;
        Rule stuck;
        std::set<QString> files, versions;
    } cases[] = {
        {"a version cannot be moved back",
         {"renameat2", "*/Versions/A/g (*", EIO},
         kFiles,
         kVersions},
        {"the item cannot be moved back",
         {"renameat2", "*/Files/A/g.txt", EIO},
         kFilesRenamed,
         kVersionsRenamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        Refill(ts);
        auto e = SignedIn();
        failcalls::Set(
            {{"renameat2", "*/Versions/A/f (2023-02-01 00-00-00).txt", EIO, 0, 1}, c.stuck});
        QString from = kRoot + "A/f.txt", to = kRoot + "A/g.txt";
        EXPECT_FALSE(e->RenameItem(from, to, false));
        EXPECT_EQ(failcalls::Hits(), 2);
        failcalls::Clear();
        EXPECT_EQ(e->GetErrorText(),
                  "\"/users/alice/Files/A/f.txt\" cannot be renamed: its earlier versions cannot "
                  "be moved: input/output error.");
        ASSERT_TRUE(QFileInfo::exists(ts.folder + "/users/alice/moves.txt"));
        ASSERT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
        EXPECT_TRUE(Copy(*e, "next.txt")) << e->GetErrorText().toStdString();
        std::set<QString> files = Paths(ts.files());
        files.erase("next.txt");
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(Paths(ts.versions()), c.versions);
        EXPECT_FALSE(QFileInfo::exists(ts.folder + "/users/alice/moves.txt"));
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
    }
}

namespace {

struct ToolRun {
    int code = -1;
    QString out, err;
};

ToolRun StoreTool(const QStringList& args, const std::vector<Rule>& rules = {},
                  const QString& hitFile = {}) {
    QProcess p;
    if (!rules.empty()) p.setProcessEnvironment(failcalls::ChildEnvironment(rules, hitFile));
    p.start(QStringLiteral(ORVANE_BIN_DIR) + "/orvane-store", args);
    EXPECT_TRUE(p.waitForStarted()) << "build the orvane-store program first";
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

// A completion that an error of the disk keeps failing (an earlier version that cannot be
// moved): the step fails, and its message names the store tool's command that sets the record
// aside. The command does so only while no step is at work on the account and only when there is
// a record; afterwards the account's steps go on, with the versions where they were. The tool's
// own steps set a damaged record aside and say so.
TEST(EarlierVersionsFaults, ARecordThatStaysOutOfReachIsSetAsideByTheStoreTool) {
    TestStore ts;
    Refill(ts);
    auto e = SignedIn();
    KilledFileRenameAfterItsItemMoved(ts);
    const QString record = ts.folder + "/users/alice/moves.txt";
    const QByteArray recorded = testing_support::FileBytes(record);
    failcalls::Set({{"renameat2", "*/Versions/A/f (*", EIO}});
    EXPECT_FALSE(Copy(*e, "next.txt"));
    EXPECT_EQ(e->GetErrorText(),
              "An interrupted rename or folder delete in the account \"alice\" cannot be "
              "completed: \"Versions/A/f (2023-01-01 00-00-00).txt\" cannot be moved: "
              "input/output error. The next step that changes the account's files tries again; "
              "\"orvane-store set-aside-record " +
                  ts.folder + " alice\" lets the account's steps go on without it.");
    // While another step is at work, nothing is set aside.
    {
        ASSERT_TRUE(QFileInfo::exists(record));
        const QByteArray lock = QFile::encodeName(ts.folder + "/users/alice/changes.lock");
        const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC);
        ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        const ToolRun busy = StoreTool({"set-aside-record", ts.folder, "alice"});
        ::close(fd);
        EXPECT_EQ(busy.code, 1);
        EXPECT_EQ(busy.err,
                  "orvane-store: Another step changes the files of the account "
                  "\"alice\"; nothing was set aside. Try again in a moment.\n");
        EXPECT_EQ(testing_support::FileBytes(record), recorded);
    }
    const ToolRun aside = StoreTool({"set-aside-record", ts.folder, "alice"});
    EXPECT_EQ(aside.code, 0) << aside.err.toStdString();
    const QStringList names =
        QDir(ts.folder + "/users/alice").entryList({"moves.txt.set-aside-*"}, QDir::Files);
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(aside.out,
              "Set the record of an interrupted rename or folder delete of alice aside "
              "as " +
                  ts.folder + "/users/alice/" + names[0] +
                  "; what it names that was not in place yet stays where it is.\n");
    EXPECT_EQ(testing_support::FileBytes(ts.folder + "/users/alice/" + names[0]), recorded);
    EXPECT_TRUE(Copy(*e, "next.txt")) << e->GetErrorText().toStdString();
    failcalls::Clear();
    EXPECT_EQ(Paths(ts.files()),
              std::set<QString>({"A/", "A/g.txt", "A/Sub/", "A/Sub/s.txt", "next.txt", "top.txt"}));
    EXPECT_EQ(Paths(ts.versions()), kVersions);
    EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
    const ToolRun none = StoreTool({"set-aside-record", ts.folder, "alice"});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err,
              "orvane-store: The account \"alice\" holds no record of an interrupted "
              "rename or folder delete.\n");
    // The tool's import meets a damaged record: it sets it aside, says so, and imports.
    testing_support::WriteFile(record, "damaged");
    const QString source = testing_support::NewTempFolder() + "/source";
    testing_support::WriteFile(source + "/i.txt", "imported");
    const ToolRun import = StoreTool({"import", ts.folder, "alice", source});
    EXPECT_EQ(import.code, 0) << import.err.toStdString();
    EXPECT_TRUE(
        import.err.startsWith("orvane-store: The record of an interrupted rename or folder "
                              "delete in the account \"alice\" is damaged: it was set "
                              "aside as " +
                              ts.folder + "/users/alice/moves.txt.set-aside-"))
        << import.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_EQ(testing_support::FileBytes(ts.files() + "/i.txt"), "imported");
}

// The store tool's set-aside with each call it makes on the store failed in turn, once and from
// then on: the record is either where it was or set aside whole, never both nor neither, and
// the account's next step works.
TEST(EarlierVersionsFaults, ASetAsideWithEachCallFailedInTurnKeepsTheRecordWhole) {
    TestStore ts;
    Refill(ts);
    auto e = SignedIn();
    const QString account = ts.folder + "/users/alice";
    const QByteArray bytes = "Files/A/f.txt\tFiles/A/g.txt\n";
    int cases = 0;
    for (const Way& way : kWays) {
        for (const int times : {1, -1}) {
            for (int n = 0;; ++n) {
                SCOPED_TRACE(std::string(way.call) + " " + std::to_string(way.error) + " at " +
                             std::to_string(n) + (times == 1 ? " once" : " on"));
                for (const QString& f : QDir(account).entryList({"moves.txt*"}, QDir::Files))
                    ASSERT_TRUE(QFile::remove(account + "/" + f));
                testing_support::WriteFile(account + "/moves.txt", bytes);
                const QString hitFile = testing_support::NewTempFolder() + "/hits";
                const ToolRun run =
                    StoreTool({"set-aside-record", ts.folder, "alice"},
                              {{way.call, QFile::encodeName(ts.folder).toStdString() + "/*",
                                way.error, n, times, way.bytes}},
                              hitFile);
                if (testing_support::FileBytes(hitFile).isEmpty()) break;
                ++cases;
                const QStringList aside = QDir(account).entryList({"moves.txt.set-aside-*"});
                const bool stayed = QFileInfo::exists(account + "/moves.txt");
                EXPECT_EQ(run.code == 0, !stayed) << run.err.toStdString();
                EXPECT_EQ(aside.size(), stayed ? 0 : 1);
                EXPECT_EQ(testing_support::FileBytes(
                              account + "/" + (stayed ? QString("moves.txt") : aside.value(0))),
                          bytes);
                EXPECT_TRUE(Copy(*e, "next.txt")) << e->GetErrorText().toStdString();
                QString next = kRoot + "next.txt";
                long status = 0;
                EXPECT_TRUE(e->DeleteItem(next, status)) << e->GetErrorText().toStdString();
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
    std::cout << "sweep: the store tool's set-aside: " << cases << " cases" << std::endl;
    EXPECT_GT(cases, 0);
}
