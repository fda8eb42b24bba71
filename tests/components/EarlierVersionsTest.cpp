// A file's earlier versions stay under its name whatever two programs do to the account at
// once (a rename of the file and of its folder, an import or a folder delete and a rename of the
// folder above), when a rename or a folder delete is killed at any of its points, and whatever
// the record of a killed step meets afterwards: a taken name, a folder another program made, a
// record that is damaged. No such state stops the account's steps.
#include <signal.h>
#include <sys/file.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <set>

#include "ChildProgram.h"
#include "EarlierVersionsFixture.h"
#include "EngineTestSupport.h"

using namespace enginetest;
using namespace versionsfixture;

namespace {

const QString kMovesRecord = "/users/alice/moves.txt";

// A/f.txt with two earlier versions, A/Sub/s.txt with one, and top.txt; the account counted.
void FillAccount(const TestStore& ts) {
    ts.put("A/f.txt", "f now");
    ts.put("A/Sub/s.txt", "s now", 1704067200);  // 2024-01-01 00:00:00
    ts.put("top.txt", "top");
    const QString v = ts.versions() + "/A/";
    testing_support::WriteFile(v + "f (2023-01-01 00-00-00).txt", "f first");
    testing_support::WriteFile(v + "f (2023-02-01 00-00-00).txt", "f second");
    testing_support::WriteFile(v + "Sub/s (2023-03-01 00-00-00).txt", "s first");
    auto e = SignedIn();
    ASSERT_FALSE(e->GetQuotaInfo().isEmpty()) << e->GetErrorText().toStdString();
}

QString EngineLog() {
    return QString::fromUtf8(testing_support::FileBytes(DataFolder() + "/EngineLog.txt"));
}

// Runs a step by its name; false (the engine's error kept) when it fails.
bool RunNamed(LocalServiceEngine& e, const QString& step) {
    QString from, to;
    if (step == "rename file") {
        from = kRoot + "A/f.txt", to = kRoot + "A/g.txt";
        return e.RenameItem(from, to, false);
    }
    if (step == "rename file in B") {
        from = kRoot + "B/f.txt", to = kRoot + "B/g.txt";
        return e.RenameItem(from, to, false);
    }
    if (step == "rename folder") {
        from = kRoot + "A/", to = kRoot + "B/";
        return e.RenameItem(from, to, true);
    }
    if (step == "delete folder") {
        from = kRoot + "A/Sub/";
        return e.DeleteFolder(from, false, false);
    }
    if (step == "delete folder B") {
        from = kRoot + "B/";
        return e.DeleteFolder(from, false, false);
    }
    if (step == "copy") {
        from = kRoot + "top.txt", to = kRoot + "top copy.txt";
        return e.CopyItem(from, to);
    }
    if (step == "create folder") {
        from = kRoot + "A/New/";
        return e.CreateDir(from);
    }
    ADD_FAILURE() << "no step " << step.toStdString();
    return false;
}

// Runs one step of a child, by its name, over the child's store; says "ok" or why it failed.
void RunStep(const QString& step) {
    if (step == "import") {
        const QString source = testing_support::NewTempFolder() + "/source";
        testing_support::WriteFile(source + "/s.txt", "s newer");
        LocalStore store(qEnvironmentVariable(kChildStore));
        ImportReport report;
        QString err;
        const bool ok = store.ImportFolder("alice", source, {"A", "Sub"}, report, &err);
        Say(ok && report.failed == 0 ? "ok" : "failed: " + err + " " + report.messages.join("; "));
        return;
    }
    auto e = ChildEngine();
    Say("ready");
    WaitForGo();
    const bool done = RunNamed(*e, step);
    Say(done ? "ok" : "failed: " + e->GetErrorText());
}

// In a child: "step|point|n". The step stops at the n-th time (1 unless given) it reaches its
// point (when given) until the test says go.
void RunChild() {
    const QStringList arg = qEnvironmentVariable(kChildArg).split('|');
    const int at = arg.size() > 2 ? arg[2].toInt() : 1;
    int reached = 0;
    if (arg.size() > 1 && !arg[1].isEmpty())
        LocalStore::SetStepPointObserver([&](const QString& point) {
            if (point != arg[1] || ++reached != at) return;
            Say("paused");
            WaitForGo();
        });
    RunStep(arg[0]);
}

// Runs a step in a child and kills it (SIGKILL) at the n-th time it reaches the point (its
// sign-in's completion of a record included): "killed", or the child's last line when it ended
// before it got there.
QString KilledAt(const TestStore& ts, const QString& step, const QString& point, int at = 1) {
    std::unique_ptr<QProcess> child =
        StartChild("killed", ts.folder, step + "|" + point + "|" + QString::number(at));
    QString seen, end;
    auto until = [&](const QString& l) {
        if (l == "ok" || l.startsWith("failed")) end = l;
        if (l == "ready" || l == "paused") seen = l;
        return !end.isEmpty() || !seen.isEmpty();
    };
    bool stopped = ReadUntil(*child, until);
    if (stopped && seen == "ready") {
        Go(*child);
        seen.clear();
        stopped = ReadUntil(*child, until);
    }
    if (stopped && seen == "paused") {
        ::kill(pid_t(child->processId()), SIGKILL);
        child->waitForFinished(-1);
        return "killed";
    }
    child->waitForFinished(-1);
    return end.isEmpty() ? EndOf(*child) : end;
}

const QString kMovesRecorded = "rename: the moves are recorded";
const QString kItemMoved = "rename: the item moved";
const QString kVersionMoved = "rename: a version moved";
const QString kRemovalRecorded = "folder delete: the removal is recorded";
const QString kFilesRemoved = "folder delete: the files are removed";
const QString kEntryDone = "completion: an entry is done";

}  // namespace

// One program's step is stopped right between two of its sides (the record and the item, the
// item and its versions), and the other program's step is started there. The second waits
// until the first is done, and then finds its items by their names as they are then: every
// earlier version is under its file's name in the end.
TEST(EarlierVersions, TwoProgramsAtOnceLeaveEveryVersionUnderItsFilesName) {
    if (!qEnvironmentVariable(kChildRole).isEmpty()) return RunChild();
    struct Case {
        const char* what;
        QString first, point, second;
        std::set<QString> files, versions;
        QString secondEnd = "ok";
    } cases[] = {
        {"a file rename, and a rename of its folder",
         "rename file",
         kItemMoved,
         "rename folder",
         {"B/", "B/g.txt", "B/Sub/", "B/Sub/s.txt", "top.txt"},
         {"B/", "B/g (2023-01-01 00-00-00).txt", "B/g (2023-02-01 00-00-00).txt", "B/Sub/",
          "B/Sub/s (2023-03-01 00-00-00).txt"}},
        {"a folder rename, and a rename of a file in it by its new name",
         "rename folder",
         kItemMoved,
         "rename file in B",
         {"B/", "B/g.txt", "B/Sub/", "B/Sub/s.txt", "top.txt"},
         {"B/", "B/g (2023-01-01 00-00-00).txt", "B/g (2023-02-01 00-00-00).txt", "B/Sub/",
          "B/Sub/s (2023-03-01 00-00-00).txt"}},
        {"an import that replaces a file, and a rename of the folder above it",
         "import",
         "import: the target folder is open",
         "rename folder",
         {"B/", "B/f.txt", "B/Sub/", "B/Sub/s.txt", "top.txt"},
         {"B/", "B/f (2023-01-01 00-00-00).txt", "B/f (2023-02-01 00-00-00).txt", "B/Sub/",
          "B/Sub/s (2023-03-01 00-00-00).txt", "B/Sub/s (2024-01-01 00-00-00).txt"}},
        {"a folder delete, and a rename of the folder above it",
         "delete folder",
         kFilesRemoved,
         "rename folder",
         {"B/", "B/f.txt", "top.txt"},
         {"B/", "B/f (2023-01-01 00-00-00).txt", "B/f (2023-02-01 00-00-00).txt"}},
        // The delete found A/Sub before it waited; once it may begin, A/Sub is B/Sub.
        {"a folder rename before its item moved, and a delete of a folder in it by its old name",
         "rename folder", kMovesRecorded, "delete folder", kFilesMoved, kVersionsMoved,
         "failed: \"/users/alice/Files/A/Sub/\" does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        FillAccount(ts);
        std::unique_ptr<QProcess> first = StartChild("first", ts.folder, c.first + "|" + c.point);
        if (c.first != "import") {
            ASSERT_TRUE(ReadUntil(*first, [](const QString& l) { return l == "ready"; }));
            Go(*first);
        }
        ASSERT_TRUE(ReadUntil(*first, [](const QString& l) { return l == "paused"; }))
            << "the first step ended before its point";
        std::unique_ptr<QProcess> second = StartChild("second", ts.folder, c.second);
        ASSERT_TRUE(ReadUntil(*second, [](const QString& l) { return l == "ready"; }));
        Go(*second);
        // The second step waits for the first to be done with the account, or (where nothing
        // orders the two) runs in the first one's middle.
        QString secondEnd;
        const bool waited = WaitsForALockOrEnds(
            *second, [](const QString& l) { return l == "ok" || l.startsWith("failed"); },
            &secondEnd);
        Go(*first);
        EXPECT_EQ(EndOf(*first), "ok");
        EXPECT_EQ(secondEnd.isEmpty() ? EndOf(*second) : secondEnd, c.secondEnd);
        second->waitForFinished(-1);
        EXPECT_TRUE(waited) << "the second step ran in the middle of the first";
        EXPECT_EQ(Paths(ts.files()), c.files);
        EXPECT_EQ(Paths(ts.versions()), c.versions);
        EXPECT_FALSE(QFileInfo::exists(ts.folder + kMovesRecord));
        const qint64 recorded = Recorded(ts.folder);
        EXPECT_TRUE(recorded == -1 || recorded == OnDisk(ts.folder)) << recorded;
    }
}

// A rename of a file, or of its folder, is killed right after it moved the item, before it
// moved the item's earlier versions. The next sign-in, or the next step of a program signed in
// before, puts the versions under the item's new name.
TEST(EarlierVersions, ARenameKilledBetweenItsTwoSidesIsCompletedByTheNextStepOrSignIn) {
    if (!qEnvironmentVariable(kChildRole).isEmpty()) return RunChild();
    struct Case {
        const char* what;
        QString rename;
        bool signIn;
        std::set<QString> files, versions;
    } cases[] = {
        {"a file rename, then a sign-in", "rename file", true, kFilesRenamed, kVersionsRenamed},
        {"a file rename, then a copy", "rename file", false, With(kFilesRenamed, {"top copy.txt"}),
         kVersionsRenamed},
        {"a folder rename, then a sign-in", "rename folder", true, kFilesMoved, kVersionsMoved},
        {"a folder rename, then a copy", "rename folder", false,
         With(kFilesMoved, {"top copy.txt"}), kVersionsMoved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        FillAccount(ts);
        auto before = SignedIn();
        ASSERT_EQ(KilledAt(ts, c.rename, kItemMoved), "killed");
        // The kill came between the two sides: the item has its new name, its versions not.
        ASSERT_TRUE(Paths(ts.files()).count(c.rename == "rename file" ? "A/g.txt" : "B/f.txt"));
        ASSERT_NE(Paths(ts.versions()), c.versions);
        if (c.signIn) {
            SignedIn();
        } else {
            EXPECT_TRUE(RunNamed(*before, "copy")) << before->GetErrorText().toStdString();
        }
        EXPECT_EQ(Paths(ts.files()), c.files);
        EXPECT_EQ(Paths(ts.versions()), c.versions);
        EXPECT_FALSE(QFileInfo::exists(ts.folder + kMovesRecord));
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
    }
}

// A rename to names some earlier versions have already: the kept versions of a deleted file with
// the same stamps, or the versions of a folder whose delete was killed. The rename is refused
// before it records anything, or the killed delete is finished first; either way every later
// step of the account works, and each earlier version ends under its own file's name.
TEST(EarlierVersions, ARenameToNamesThatVersionsHoldNeverStopsTheAccount) {
    if (!qEnvironmentVariable(kChildRole).isEmpty()) return RunChild();
    struct Case {
        const char* what;
        std::function<void(const TestStore&)> before;
        QString rename;
        QString renameEnd;  // the rename, killed after its item moved if it gets there
        std::set<QString> files, versions;
    } cases[] = {
        {"the kept versions of a deleted file",
         [](const TestStore& ts) {
             testing_support::WriteFile(ts.versions() + "/A/g (2023-01-01 00-00-00).txt",
                                        "g deleted");
         },
         "rename file",
         "failed: \"/users/alice/Files/A/f.txt\" cannot be renamed: its earlier version \"f "
         "(2023-01-01 00-00-00).txt\" cannot take the name \"g (2023-01-01 00-00-00).txt\", "
         "which another earlier version has.",
         kFiles, With(kVersions, {"A/g (2023-01-01 00-00-00).txt"})},
        {"the versions of a folder whose delete was killed",
         [](const TestStore& ts) {
             ts.put("B/h.txt", "h now");
             testing_support::WriteFile(ts.versions() + "/B/f (2023-01-01 00-00-00).txt", "h");
             ASSERT_EQ(KilledAt(ts, "delete folder B", kFilesRemoved), "killed");
         },
         "rename folder", "killed", kFilesMoved, kVersionsMoved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        FillAccount(ts);
        ts.put("C/c.txt", "c");
        c.before(ts);
        EXPECT_EQ(KilledAt(ts, c.rename, kItemMoved), c.renameEnd);
        // Every kind of step that changes the account's files works afterwards.
        auto e = SignedIn();
        QString action = "KXDiskSpaceUpdate";
        EXPECT_EQ(e->AccountAction(action), 1) << e->GetErrorText().toStdString();
        EXPECT_TRUE(RunNamed(*e, "copy")) << e->GetErrorText().toStdString();
        QString from = kRoot + "top copy.txt", to = kRoot + "top 2.txt";
        EXPECT_TRUE(e->RenameItem(from, to, false)) << e->GetErrorText().toStdString();
        long status = 0;
        EXPECT_TRUE(e->DeleteItem(to, status)) << e->GetErrorText().toStdString();
        from = kRoot + "C/";
        EXPECT_TRUE(e->DeleteFolder(from, false, false)) << e->GetErrorText().toStdString();
        from = kRoot + "New/";
        EXPECT_TRUE(e->CreateDir(from)) << e->GetErrorText().toStdString();
        const QString source = testing_support::NewTempFolder() + "/source";
        testing_support::WriteFile(source + "/i.txt", "imported");
        LocalStore store(ts.folder);
        ImportReport report;
        QString err;
        EXPECT_TRUE(store.ImportFolder("alice", source, {"New"}, report, &err))
            << err.toStdString();
        EXPECT_EQ(Paths(ts.files()), With(c.files, {"New/", "New/i.txt"}));
        EXPECT_EQ(Paths(ts.versions()), With(c.versions, {"New/"}));
        EXPECT_FALSE(QFileInfo::exists(ts.folder + kMovesRecord));
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
    }
}

// A record that cannot be used, as a person or the disk may leave it: damaged, empty, cut in a
// line, or not a file at all. The next step sets it aside under a name the engine log gives,
// moves nothing it names, and goes on.
TEST(EarlierVersions, ARecordThatCannotBeUsedIsSetAsideAndTheAccountGoesOn) {
    struct Case {
        const char* what;
        QByteArray bytes;  // empty with folder: a folder in the record's place
        bool folder = false;
    } cases[] = {
        {"damaged", "mv A/f.txt A/g.txt\n"},
        {"empty", ""},
        {"cut in a line", "move\tFiles/A/f.txt\tFiles/A/g.txt\t2049:1234\nmove\tVersions/A/f"},
        {"cut in a line, of the earlier format", "Files/A/f.txt\tFiles/A/g.txt\nVersions/A/f"},
        {"naming a path outside its area", "Files/A/f.txt\tFiles/A/g.txt\n../x\tVersions/A/y\n"},
        {"a folder", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        ts.put("A/g.txt", "g now");  // a second item, for the record to name
        FillAccount(ts);
        auto e = SignedIn();
        const QString record = ts.folder + kMovesRecord;
        if (c.folder)
            QDir().mkpath(record + "/inside");
        else
            testing_support::WriteFile(record, c.bytes);
        QFile::remove(DataFolder() + "/EngineLog.txt");
        EXPECT_TRUE(RunNamed(*e, "copy")) << e->GetErrorText().toStdString();
        EXPECT_EQ(Paths(ts.files()), With(kFiles, {"A/g.txt", "top copy.txt"}));
        EXPECT_EQ(Paths(ts.versions()), kVersions);
        EXPECT_FALSE(QFileInfo::exists(record));
        const QStringList aside =
            QDir(ts.folder + "/users/alice").entryList({"moves.txt.set-aside-*"}, QDir::AllEntries);
        ASSERT_EQ(aside.size(), 1);
        if (!c.folder) {
            EXPECT_EQ(testing_support::FileBytes(ts.folder + "/users/alice/" + aside[0]), c.bytes);
        }
        EXPECT_TRUE(EngineLog().contains("is damaged: it was set aside as " + ts.folder +
                                         "/users/alice/" + aside[0]))
            << EngineLog().toStdString();
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
    }
}

// A record of the earlier format (as a rename killed before this one was written may have left)
// whose moves meet taken names: a file's earlier version of the same stamp, and a folder of
// earlier versions. Each version keeps a free name beside its file and nothing is lost.
TEST(EarlierVersions, ACompletionThatMeetsATakenNameGivesTheVersionAFreeName) {
    struct Case {
        const char* what;
        QString itemFrom, itemTo;  // below Files
        QByteArray record;
        std::map<QString, QByteArray> taken;  // versions there before, below Versions
        std::map<QString, QByteArray> versions;
    } cases[] = {
        {"a file rename",
         "A/f.txt",
         "A/g.txt",
         "Files/A/f.txt\tFiles/A/g.txt\n"
         "Versions/A/f%20%282023-01-01%2000-00-00%29.txt\tVersions/A/"
         "g%20%282023-01-01%2000-00-00%29.txt\n"
         "Versions/A/f%20%282023-02-01%2000-00-00%29.txt\tVersions/A/"
         "g%20%282023-02-01%2000-00-00%29.txt\n",
         {{"A/g (2023-01-01 00-00-00).txt", "g deleted"}},
         {{"A/g (2023-01-01 00-00-00).txt", "g deleted"},
          {"A/g (2023-01-01 00-00-01).txt", "f first"},
          {"A/g (2023-02-01 00-00-00).txt", "f second"},
          {"A/Sub/s (2023-03-01 00-00-00).txt", "s first"}}},
        {"a folder rename",
         "A",
         "B",
         "Files/A\tFiles/B\nVersions/A\tVersions/B\n",
         {{"B/f (2023-01-01 00-00-00).txt", "B's deleted f"},
          {"B/x (2022-01-01 00-00-00).txt", "x"}},
         {{"B/f (2023-01-01 00-00-00).txt", "B's deleted f"},
          {"B/f (2023-01-01 00-00-01).txt", "f first"},
          {"B/f (2023-02-01 00-00-00).txt", "f second"},
          {"B/Sub/s (2023-03-01 00-00-00).txt", "s first"},
          {"B/x (2022-01-01 00-00-00).txt", "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        for (const auto& [rel, bytes] : c.taken)
            testing_support::WriteFile(ts.versions() + "/" + rel, bytes);
        FillAccount(ts);
        auto e = SignedIn();
        ASSERT_TRUE(QDir().rename(ts.files() + "/" + c.itemFrom, ts.files() + "/" + c.itemTo));
        testing_support::WriteFile(ts.folder + kMovesRecord, c.record);
        QFile::remove(DataFolder() + "/EngineLog.txt");
        EXPECT_TRUE(RunNamed(*e, "copy")) << e->GetErrorText().toStdString();
        std::map<QString, QByteArray> versions;
        for (const auto& [rel, bytes] : Tree(ts.versions()))
            if (!rel.endsWith('/')) versions[rel] = bytes;
        EXPECT_EQ(versions, c.versions);
        EXPECT_FALSE(QFileInfo::exists(ts.folder + kMovesRecord));
        EXPECT_TRUE(
            EngineLog().contains("was given a free name where an interrupted rename put "
                                 "it, its own being taken: \"Versions/" +
                                 c.itemTo.section('/', 0, 0).section('.', 0, 0)))
            << EngineLog().toStdString();
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
    }
}

// A rename killed after it recorded its moves, before its item moved; then, before any step
// completes the record, a folder appears at the item's new name: made by a second program signed
// in before the kill, or by one that takes no lock at all. The completion keeps the earlier
// versions with the item under its old name; the new folder gets none.
TEST(EarlierVersions, ARenameKilledBeforeItsItemMovedKeepsTheVersionsWithTheItem) {
    if (!qEnvironmentVariable(kChildRole).isEmpty()) return RunChild();
    struct Case {
        const char* what;
        QString rename;
        QString made;   // the folder that appears, below Files
        bool byEngine;  // made by the second program's engine, else by hand
    } cases[] = {
        {"a folder rename, then a folder of the new name", "rename folder", "B", true},
        {"a file rename, then a folder named like the new file", "rename file", "A/g.txt", true},
        {"a folder rename, then a folder made without a lock", "rename folder", "B", false},
        {"a file rename, then a folder made without a lock", "rename file", "A/g.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        FillAccount(ts);
        auto second = SignedIn();
        ASSERT_EQ(KilledAt(ts, c.rename, kMovesRecorded), "killed");
        ASSERT_TRUE(QFileInfo::exists(ts.folder + kMovesRecord));
        if (c.byEngine) {
            QString path = kRoot + c.made + "/";
            EXPECT_TRUE(second->CreateDir(path)) << second->GetErrorText().toStdString();
        } else {
            ASSERT_TRUE(QDir().mkdir(ts.files() + "/" + c.made));
        }
        EXPECT_TRUE(RunNamed(*second, "copy")) << second->GetErrorText().toStdString();
        EXPECT_EQ(Paths(ts.files()), With(kFiles, {c.made + "/", "top copy.txt"}));
        EXPECT_EQ(Paths(ts.versions()), kVersions);
        EXPECT_FALSE(QFileInfo::exists(ts.folder + kMovesRecord));
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
    }
}

// A folder delete killed once the folder's files are gone, before its earlier versions went:
// the next step removes them, so a new folder of that name (made, or a folder renamed to it)
// and a new file with a deleted file's name show no earlier versions, and the used space no
// longer counts them. One killed before it removed anything leaves the folder whole.
TEST(EarlierVersions, AFolderDeleteKilledPartWayLeavesNoVersionsToANewItemOfItsName) {
    if (!qEnvironmentVariable(kChildRole).isEmpty()) return RunChild();
    struct Case {
        const char* what;
        QString point;
        QString next;  // the step after the kill: "create" A/Sub, or "rename" C to A/Sub
        std::set<QString> files, versions;
    } cases[] = {
        {"killed after the files, then a new folder", kFilesRemoved, "create",
         With(kFilesSubDeleted, {"A/Sub/", "A/Sub/s.txt", "C/", "C/c.txt"}), kVersionsSubDeleted},
        {"killed after the files, then a folder renamed to its name", kFilesRemoved, "rename",
         With(kFilesSubDeleted, {"A/Sub/", "A/Sub/c.txt", "A/Sub/s.txt"}), kVersionsSubDeleted},
        {"killed before the files", kRemovalRecorded, "none",
         With(kFiles, {"C/", "C/c.txt", "top copy.txt"}), kVersions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        FillAccount(ts);
        ts.put("C/c.txt", "c");
        auto e = SignedIn();
        ASSERT_EQ(KilledAt(ts, "delete folder", c.point), "killed");
        if (c.next == "create") {
            QString path = kRoot + "A/Sub/";
            EXPECT_TRUE(e->CreateDir(path)) << e->GetErrorText().toStdString();
        } else if (c.next == "rename") {
            QString from = kRoot + "C/", to = kRoot + "A/Sub/";
            EXPECT_TRUE(e->RenameItem(from, to, true)) << e->GetErrorText().toStdString();
        } else {
            EXPECT_TRUE(RunNamed(*e, "copy")) << e->GetErrorText().toStdString();
        }
        if (c.next != "none") {
            QString from = kRoot + "top.txt", to = kRoot + "A/Sub/s.txt";
            EXPECT_TRUE(e->CopyItem(from, to)) << e->GetErrorText().toStdString();
            bool on = true;
            ASSERT_EQ(e->EnableVersioning(on), 1);
            QString path = kRoot + "A/Sub/";
            StringCollection entries, snapshots;
            ASSERT_TRUE(e->GetDirContents(path, entries, snapshots))
                << e->GetErrorText().toStdString();
            EXPECT_EQ(snapshots.Count(), 0);
        }
        EXPECT_EQ(Paths(ts.files()), c.files);
        EXPECT_EQ(Paths(ts.versions()), c.versions);
        EXPECT_FALSE(QFileInfo::exists(ts.folder + kMovesRecord));
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
    }
}

// A record is there while another step is at work on the account (it holds the change lock
// shared). A step that begins then waits until it is alone and completes the record first: when
// it ends, every earlier version is with its item.
TEST(EarlierVersions, AStepThatFindsARecordWaitsToBeAloneAndCompletesItFirst) {
    if (!qEnvironmentVariable(kChildRole).isEmpty()) return RunChild();
    TestStore ts;
    FillAccount(ts);
    ASSERT_EQ(KilledAt(ts, "rename file", kItemMoved), "killed");
    // Another step at work: the change lock held shared.
    const QByteArray lockPath = QFile::encodeName(ts.folder + "/users/alice/changes.lock");
    int other = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    std::unique_ptr<QProcess> step = StartChild("step", ts.folder, "create folder");
    ASSERT_TRUE(ReadUntil(*step, [](const QString& l) { return l == "ready"; }));
    Go(*step);
    QString end;
    const bool waited = WaitsForALockOrEnds(
        *step, [](const QString& l) { return l == "ok" || l.startsWith("failed"); }, &end);
    EXPECT_TRUE(waited) << "the step began beside the record: " << end.toStdString();
    if (!waited) {
        // What it left when it ended, while the other step was still at work.
        EXPECT_EQ(Paths(ts.versions()), kVersionsRenamed);
    }
    ::close(other);
    if (waited) {
        EXPECT_EQ(EndOf(*step), "ok");
    }
    step->waitForFinished(-1);
    EXPECT_EQ(Paths(ts.files()), With(kFilesRenamed, {"A/New/"}));
    EXPECT_EQ(Paths(ts.versions()), kVersionsRenamed);
    EXPECT_FALSE(QFileInfo::exists(ts.folder + kMovesRecord));
}

// A kill at every step point of a rename, a folder delete and a completion of each: the next
// step of a program signed in before puts every earlier version with its item (or removes it
// with its folder), the used space is true, and no record stays.
TEST(EarlierVersions, AKillAtEveryStepPointLeavesEveryVersionWithItsItem) {
    if (!qEnvironmentVariable(kChildRole).isEmpty()) return RunChild();
    struct Case {
        QString before;  // a step killed at its point first (the record to complete), or ""
        QString beforePoint;
        QString step, point;
        int at;
        std::set<QString> files, versions;
    } cases[] = {
        {"", "", "rename file", kMovesRecorded, 1, kFiles, kVersions},
        {"", "", "rename file", kItemMoved, 1, kFilesRenamed, kVersionsRenamed},
        {"", "", "rename file", kVersionMoved, 1, kFilesRenamed, kVersionsRenamed},
        {"", "", "rename folder", kMovesRecorded, 1, kFiles, kVersions},
        {"", "", "rename folder", kItemMoved, 1, kFilesMoved, kVersionsMoved},
        {"", "", "delete folder", kRemovalRecorded, 1, kFiles, kVersions},
        {"", "", "delete folder", kFilesRemoved, 1, kFilesSubDeleted, kVersionsSubDeleted},
        {"rename file", kItemMoved, "copy", kEntryDone, 1, kFilesRenamed, kVersionsRenamed},
        {"rename file", kItemMoved, "copy", kEntryDone, 2, kFilesRenamed, kVersionsRenamed},
        {"delete folder", kFilesRemoved, "copy", kEntryDone, 1, kFilesSubDeleted,
         kVersionsSubDeleted},
    };
    int kills = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.before + " " + c.step + " at " + c.point + " " + QString::number(c.at))
                         .toStdString());
        TestStore ts;
        FillAccount(ts);
        auto next = SignedIn();
        if (!c.before.isEmpty()) {
            ASSERT_EQ(KilledAt(ts, c.before, c.beforePoint), "killed");
        }
        ASSERT_EQ(KilledAt(ts, c.step, c.point, c.at), "killed");
        ++kills;
        EXPECT_TRUE(RunNamed(*next, "copy")) << next->GetErrorText().toStdString();
        EXPECT_EQ(Paths(ts.files()), With(c.files, {"top copy.txt"}));
        EXPECT_EQ(Paths(ts.versions()), c.versions);
        EXPECT_FALSE(QFileInfo::exists(ts.folder + kMovesRecord));
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
    }
    EXPECT_EQ(kills, 10);
}
