// The way into an account's change lock (its gate users/<account>/changes.gate, made when it is
// missing, then the lock users/<account>/changes.lock) when one of its system calls fails, at
// each occurrence in turn, once or from then on (a file system that stays broken), for a shared
// taker (an import) and an exclusive one (a rename). A step either succeeds whole or fails,
// saying why, with the account's files as they were; the used space is true or unknown, never
// wrong; and nobody is left locked out: once the calls work again the next step gets the account
// at once.
#include <QDir>
#include <QFile>
#include <cstdio>

#include "../components/ChildProgram.h"
#include "../components/EngineTestSupport.h"
#include "../support/FailCalls.h"

using namespace enginetest;
using failcalls::Rule;

namespace {

// Imports a folder with one file into In/ (ok, or the error).
bool Import(const TestStore& ts, const QString& name, QString* error) {
    const QString source = testing_support::NewTempFolder() + "/source";
    testing_support::WriteFile(source + "/" + name, "imported");
    LocalStore store(ts.folder);
    ImportReport report;
    const bool ok = store.ImportFolder("alice", source, {"In"}, report, error);
    return ok && report.added == 1 && report.failed == 0;
}

}  // namespace

TEST(ChangeLockFaults, EachCallOfTheWayInFailingFailsClosedAndLocksNobodyOut) {
    struct Call {
        const char* call;
        const char* path;
        bool makesTheGate;  // a call of making the gate: only where it is missing
    } calls[] = {
        {"open", "*/users/alice/changes.gate", false},
        {"flock", "*/users/alice/changes.gate", false},
        {"flock", "*/users/alice/changes.lock", false},
        {"close", "*/users/alice/changes.gate", false},
        {"openat", "*/users/alice/.", true},
        {"fstat", "*/users/alice/#*", true},
        {"linkat", "*/users/alice/changes.gate", true},
    };
    int runs = 0, succeeded = 0, failed = 0;
    for (const Call& call : calls) {
        for (const bool gateThere : {true, false}) {
            if (gateThere && call.makesTheGate) continue;
            for (const bool rename : {false, true}) {
                for (const int times : {1, -1}) {
                    int given = 0;
                    for (int skip = 0;; ++skip, ++given) {
                        SCOPED_TRACE(std::string(call.call) + " " + call.path + ", " +
                                     (gateThere ? "gate there" : "gate missing") + ", " +
                                     (rename ? "rename" : "import") + ", " +
                                     (times == 1 ? "once" : "from then on") + " after " +
                                     std::to_string(skip));
                        TestStore ts;
                        ts.put("A/f.txt", "f now");
                        testing_support::WriteFile(ts.versions() + "/A/f (2023-01-01 00-00-00).txt",
                                                   "f first");
                        auto e = SignedIn();
                        const QString gate = ts.folder + "/users/alice/changes.gate";
                        ASSERT_TRUE(QFileInfo::exists(gate));
                        if (!gateThere) {
                            ASSERT_TRUE(QFile::remove(gate));
                        }
                        const auto files = Tree(ts.files()), versions = Tree(ts.versions());
                        const std::vector<Rule> rules{{call.call, call.path, EIO, skip, times}};
                        bool ok;
                        QString error;
                        QString from = "/users/alice/Files/A/f.txt",
                                to = "/users/alice/Files/A/g.txt";
                        failcalls::Set(rules);
                        if (rename) {
                            ok = e->RenameItem(from, to, false);
                            error = e->GetErrorText();
                        } else {
                            ok = Import(ts, "new.txt", &error);
                        }
                        const QStringList hits = failcalls::HitLines();
                        failcalls::Clear();
                        if (hits.isEmpty()) break;  // past the last occurrence
                        ++runs;
                        if (ok) {
                            ++succeeded;
                            EXPECT_TRUE(Tree(ts.files()).count(rename ? "A/g.txt" : "In/new.txt"));
                        } else {
                            ++failed;
                            EXPECT_TRUE(error.contains("cannot be locked: input/output error"))
                                << error.toStdString();
                            EXPECT_EQ(Tree(ts.files()), files);
                            EXPECT_EQ(Tree(ts.versions()), versions);
                        }
                        const qint64 recorded = Recorded(ts.folder);
                        EXPECT_TRUE(recorded == -1 || recorded == OnDisk(ts.folder)) << recorded;
                        // The calls work again: the next steps get the account at once, and the
                        // figure is counted true.
                        QString err;
                        EXPECT_TRUE(Import(ts, "after.txt", &err)) << err.toStdString();
                        if (rename && ok) from = to;
                        to = "/users/alice/Files/A/h.txt";
                        EXPECT_TRUE(e->RenameItem(from, to, false))
                            << e->GetErrorText().toStdString();
                        EXPECT_EQ(Tree(ts.versions()).count("A/h (2023-01-01 00-00-00).txt"), 1u);
                        SignedIn();
                        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
                    }
                    std::printf("%s %s, %s, %s, %s: %d occurrence(s)\n", call.call, call.path,
                                gateThere ? "gate there" : "gate missing",
                                rename ? "rename" : "import", times == 1 ? "once" : "from then on",
                                given);
                }
            }
        }
    }
    std::printf("runs with a fault given: %d (%d succeeded, %d failed closed)\n", runs, succeeded,
                failed);
    EXPECT_GT(failed, 0);
}
