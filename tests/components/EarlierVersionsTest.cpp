// A file's earlier versions stay under its name whatever two programs do to the account at
// once (a rename of the file and of its folder, an import or a folder delete and a rename of the
// folder above), and when a rename is killed between moving the item and moving its versions.
#include <signal.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <set>

#include "ChildProgram.h"
#include "EngineTestSupport.h"

using namespace enginetest;

namespace {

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

// The paths below a folder (folders end with "/").
std::set<QString> Paths(const QString& root) {
    std::set<QString> out;
    for (const auto& [path, bytes] : Tree(root)) out.insert(path);
    return out;
}

// Runs one step of a child, by its name, over the child's store; says "ok" or why it failed.
void RunStep(const QString& step) {
    const QString root = "/users/alice/Files/";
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
    QString from, to;
    bool done = false;
    if (step == "rename file") {
        from = root + "A/f.txt", to = root + "A/g.txt";
        done = e->RenameItem(from, to, false);
    } else if (step == "rename file in B") {
        from = root + "B/f.txt", to = root + "B/g.txt";
        done = e->RenameItem(from, to, false);
    } else if (step == "rename folder") {
        from = root + "A/", to = root + "B/";
        done = e->RenameItem(from, to, true);
    } else if (step == "delete folder") {
        from = root + "A/Sub/";
        done = e->DeleteFolder(from, false, false);
    }
    Say(done ? "ok" : "failed: " + e->GetErrorText());
}

// In a child: the step stops at its point (when given) until the test says go.
void RunChild() {
    const QStringList arg = qEnvironmentVariable(kChildArg).split('|');
    if (arg.size() > 1 && !arg[1].isEmpty())
        LocalStore::SetStepPointObserver([&](const QString& point) {
            if (point != arg[1]) return;
            Say("paused");
            WaitForGo();
        });
    RunStep(arg[0]);
}

const QString kItemMoved = "rename: the item moved";

}  // namespace

// One program's step is stopped right between its two sides (the item, then its versions),
// and the other program's step is started there. The second waits until the first is done,
// and both succeed: every earlier version is under its file's name in the end.
TEST(EarlierVersions, TwoProgramsAtOnceLeaveEveryVersionUnderItsFilesName) {
    if (!qEnvironmentVariable(kChildRole).isEmpty()) return RunChild();
    struct Case {
        const char* what;
        QString first, point, second;
        std::set<QString> files, versions;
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
         "folder delete: the files are removed",
         "rename folder",
         {"B/", "B/f.txt", "top.txt"},
         {"B/", "B/f (2023-01-01 00-00-00).txt", "B/f (2023-02-01 00-00-00).txt"}},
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
        EXPECT_EQ(secondEnd.isEmpty() ? EndOf(*second) : secondEnd, "ok");
        second->waitForFinished(-1);
        EXPECT_TRUE(waited) << "the second step ran in the middle of the first";
        EXPECT_EQ(Paths(ts.files()), c.files);
        EXPECT_EQ(Paths(ts.versions()), c.versions);
        EXPECT_FALSE(QFileInfo::exists(ts.folder + "/users/alice/moves.txt"));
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
        {"a file rename, then a sign-in",
         "rename file",
         true,
         {"A/", "A/g.txt", "A/Sub/", "A/Sub/s.txt", "top.txt"},
         {"A/", "A/g (2023-01-01 00-00-00).txt", "A/g (2023-02-01 00-00-00).txt", "A/Sub/",
          "A/Sub/s (2023-03-01 00-00-00).txt"}},
        {"a file rename, then a copy",
         "rename file",
         false,
         {"A/", "A/g.txt", "A/Sub/", "A/Sub/s.txt", "top.txt", "top copy.txt"},
         {"A/", "A/g (2023-01-01 00-00-00).txt", "A/g (2023-02-01 00-00-00).txt", "A/Sub/",
          "A/Sub/s (2023-03-01 00-00-00).txt"}},
        {"a folder rename, then a sign-in",
         "rename folder",
         true,
         {"B/", "B/f.txt", "B/Sub/", "B/Sub/s.txt", "top.txt"},
         {"B/", "B/f (2023-01-01 00-00-00).txt", "B/f (2023-02-01 00-00-00).txt", "B/Sub/",
          "B/Sub/s (2023-03-01 00-00-00).txt"}},
        {"a folder rename, then a copy",
         "rename folder",
         false,
         {"B/", "B/f.txt", "B/Sub/", "B/Sub/s.txt", "top.txt", "top copy.txt"},
         {"B/", "B/f (2023-01-01 00-00-00).txt", "B/f (2023-02-01 00-00-00).txt", "B/Sub/",
          "B/Sub/s (2023-03-01 00-00-00).txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        FillAccount(ts);
        auto before = SignedIn();
        std::unique_ptr<QProcess> rename =
            StartChild("rename", ts.folder, c.rename + "|" + kItemMoved);
        ASSERT_TRUE(ReadUntil(*rename, [](const QString& l) { return l == "ready"; }));
        Go(*rename);
        ASSERT_TRUE(ReadUntil(*rename, [](const QString& l) { return l == "paused"; }));
        ::kill(pid_t(rename->processId()), SIGKILL);
        rename->waitForFinished(-1);
        // The kill came between the two sides: the item has its new name, its versions not.
        ASSERT_TRUE(Paths(ts.files()).count(c.rename == "rename file" ? "A/g.txt" : "B/f.txt"));
        ASSERT_NE(Paths(ts.versions()), c.versions);
        if (c.signIn) {
            SignedIn();
        } else {
            QString from = "/users/alice/Files/top.txt", to = "/users/alice/Files/top copy.txt";
            EXPECT_TRUE(before->CopyItem(from, to)) << before->GetErrorText().toStdString();
        }
        EXPECT_EQ(Paths(ts.files()), c.files);
        EXPECT_EQ(Paths(ts.versions()), c.versions);
        EXPECT_FALSE(QFileInfo::exists(ts.folder + "/users/alice/moves.txt"));
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
    }
}
