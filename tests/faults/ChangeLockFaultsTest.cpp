// The way into an account's change lock (its gate users/<account>/changes.gate, made when it is
// missing, then the lock users/<account>/changes.lock) when one of its system calls fails, at
// each occurrence in turn, once or from then on (a file system that stays broken), for a shared
// taker (an import) and an exclusive one (a rename), with the gate there or missing, and with
// another program holding the gate or the lock until the step waits for it (so that the calls
// of a wait are reached too). A step either succeeds whole or fails,
// saying why, with the account's files as they were; the used space is true or unknown, never
// wrong; and nobody is left locked out: once the calls work again the next step gets the account
// at once.
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>

#include "../components/ChildProgram.h"
#include "../components/EngineTestSupport.h"
#include "../support/FailCalls.h"

using namespace enginetest;
using failcalls::Rule;

namespace {

// Imports a folder with one file into alice's In/ (ok, or the error).
bool Import(const QString& store, const QString& name, QString* error) {
    const QString source = testing_support::NewTempFolder() + "/source";
    testing_support::WriteFile(source + "/" + name, "imported");
    LocalStore s(store);
    ImportReport report;
    const bool ok = s.ImportFolder("alice", source, {"In"}, report, error);
    return ok && report.added == 1 && report.failed == 0;
}

// A fresh copy of the store, the engine's store from now on (its passwords' hashes are the
// template's, so signing in to it derives no key again).
QString CopyOf(const QString& store) {
    const QString copy = testing_support::NewTempFolder() + "/store";
    EXPECT_EQ(QProcess::execute("cp", {"-a", store, copy}), 0);
    SetEngineStoreFolder(copy);
    return copy;
}

// In a child: holds the lock file it was given exclusively until another program waits for it.
void RunHolder() {
    const QByteArray path = QFile::encodeName(qEnvironmentVariable(kChildArg));
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0) return Say("failed");
    Say("holding");
    // A waiter shows in /proc/locks as "N: -> FLOCK ADVISORY WRITE <pid> <dev>:<inode> ...".
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino));
    for (;;) {
        QFile locks("/proc/locks");
        if (!locks.open(QIODevice::ReadOnly)) return Say("failed");
        for (const QByteArray& line : locks.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() > 6 && f[1] == "->" && f[6].endsWith(inode)) {
                ::close(fd);
                return Say("released");
            }
        }
        QThread::msleep(1);
    }
}

enum class State { GateThere, GateMissing, GateHeld, LockHeld };

const char* Text(State s) {
    switch (s) {
        case State::GateThere:
            return "gate there";
        case State::GateMissing:
            return "gate missing";
        case State::GateHeld:
            return "gate held by another program";
        case State::LockHeld:
            return "lock held by another program";
    }
    return "";
}

}  // namespace

TEST(ChangeLockFaults, EachCallOfTheWayInFailingFailsClosedAndLocksNobodyOut) {
    if (qEnvironmentVariable(kChildRole) == "holder") return RunHolder();
    struct Call {
        const char* call;
        const char* path;
        bool makesTheGate;  // a call of making the gate: only where it is missing
    } calls[] = {
        {"open", "*/users/alice/changes.gate", false},
        {"flock", "*/users/alice/changes.gate", false},
        {"flock", "*/users/alice/changes.lock", false},
        {"close", "*/users/alice/changes.gate", false},
        // A gate made now keeps the name of its making ("#<inode> (deleted)") on its descriptor.
        {"openat", "*/users/alice/.", true},
        {"fstat", "*/users/alice/#*", true},
        {"linkat", "*/users/alice/changes.gate", true},
        {"flock", "*/users/alice/#*", true},
        {"close", "*/users/alice/#*", true},
    };
    // Alice's A/f.txt with an earlier version, her account counted.
    TestStore ts;
    ts.put("A/f.txt", "f now");
    testing_support::WriteFile(ts.versions() + "/A/f (2023-01-01 00-00-00).txt", "f first");
    SignedIn();
    ASSERT_TRUE(QFileInfo::exists(ts.folder + "/users/alice/changes.gate"));
    int runs = 0, succeeded = 0, failed = 0;
    for (const Call& call : calls) {
        for (const State state :
             {State::GateThere, State::GateMissing, State::GateHeld, State::LockHeld}) {
            if (call.makesTheGate != (state == State::GateMissing)) continue;
            for (const bool rename : {false, true}) {
                for (const int times : {1, -1}) {
                    int given = 0;
                    for (int skip = 0;; ++skip, ++given) {
                        SCOPED_TRACE(std::string(call.call) + " " + call.path + ", " + Text(state) +
                                     ", " + (rename ? "rename" : "import") + ", " +
                                     (times == 1 ? "once" : "from then on") + " after " +
                                     std::to_string(skip));
                        const QString store = CopyOf(ts.folder);
                        const QString files = store + "/users/alice/Files",
                                      versions = store + "/users/alice/Versions";
                        auto e = SignedIn();
                        const QString account = store + "/users/alice/";
                        if (state == State::GateMissing) {
                            ASSERT_TRUE(QFile::remove(account + "changes.gate"));
                        }
                        std::unique_ptr<QProcess> holder;
                        if (state == State::GateHeld || state == State::LockHeld) {
                            holder =
                                StartChild("holder", store,
                                           account + (state == State::GateHeld ? "changes.gate"
                                                                               : "changes.lock"));
                            ASSERT_TRUE(ReadUntil(*holder,
                                                  [](const QString& l) { return l == "holding"; }));
                        }
                        const auto filesBefore = Tree(files), versionsBefore = Tree(versions);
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
                            ok = Import(store, "new.txt", &error);
                        }
                        const QStringList hits = failcalls::HitLines();
                        failcalls::Clear();
                        // A step that failed before it waited leaves the holder holding.
                        if (holder && holder->state() == QProcess::Running) {
                            ::kill(pid_t(holder->processId()), SIGKILL);
                            holder->waitForFinished(-1);
                        }
                        if (hits.isEmpty()) break;  // past the last occurrence
                        ++runs;
                        if (ok) {
                            ++succeeded;
                            EXPECT_TRUE(Tree(files).count(rename ? "A/g.txt" : "In/new.txt"));
                        } else {
                            ++failed;
                            EXPECT_TRUE(error.contains("cannot be locked: input/output error"))
                                << error.toStdString();
                            EXPECT_EQ(Tree(files), filesBefore);
                            EXPECT_EQ(Tree(versions), versionsBefore);
                        }
                        const qint64 recorded = Recorded(store);
                        EXPECT_TRUE(recorded == -1 || recorded == OnDisk(store)) << recorded;
                        // The calls work again: the next steps get the account at once, and the
                        // figure is counted true.
                        QString err;
                        EXPECT_TRUE(Import(store, "after.txt", &err)) << err.toStdString();
                        if (rename && ok) from = to;
                        to = "/users/alice/Files/A/h.txt";
                        EXPECT_TRUE(e->RenameItem(from, to, false))
                            << e->GetErrorText().toStdString();
                        EXPECT_EQ(Tree(versions).count("A/h (2023-01-01 00-00-00).txt"), 1u);
                        SignedIn();
                        EXPECT_EQ(Recorded(store), OnDisk(store));
                    }
                    std::printf("%s %s, %s, %s, %s: %d occurrence(s)\n", call.call, call.path,
                                Text(state), rename ? "rename" : "import",
                                times == 1 ? "once" : "from then on", given);
                }
            }
        }
    }
    std::printf("runs with a fault given: %d (%d succeeded, %d failed closed)\n", runs, succeeded,
                failed);
    EXPECT_GT(failed, 0);
}

// A recount that cannot take the change lock keeps no figure; the engine log gives the true
// reason: another step at work, or the lock that could not be reached.
TEST(ChangeLockFaults, ARecountThatCannotLockTheAccountSaysWhy) {
    TestStore ts;
    ts.put("A/f.txt", "f now");
    auto e = SignedIn();
    const QString log = DataFolder() + "/EngineLog.txt";
    struct Case {
        const char* what;
        bool fault;  // the gate's open fails; else another program holds the lock
        const char* reason;
    } cases[] = {
        {"the gate cannot be opened", true,
         "not kept: the account's files cannot be locked: input/output error"},
        {"another step holds the lock", false,
         "not kept: another step changes the account's files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(log);
        int held = -1;
        if (c.fault) {
            failcalls::Set({{"open", "*/users/alice/changes.gate", EIO, 0, -1}});
        } else {
            held = ::open(QFile::encodeName(ts.folder + "/users/alice/changes.lock").constData(),
                          O_RDWR | O_CLOEXEC);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::flock(held, LOCK_SH), 0);
        }
        QString action = "KXDiskSpaceUpdate";
        const short answered = e->AccountAction(action);
        failcalls::Clear();
        if (held >= 0) ::close(held);
        EXPECT_EQ(answered, 1) << e->GetErrorText().toStdString();
        const QString text = QString::fromUtf8(testing_support::FileBytes(log));
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
    }
}
