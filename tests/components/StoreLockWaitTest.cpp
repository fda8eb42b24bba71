// Waits for the store's lock against another program that takes it again the moment it lets it
// go: the wait is answered by the kernel, so it is not starved. A rename waits for an account's
// steps the same way: steps that begin while it waits queue behind it.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <iostream>
#include <string>

#include "ChildProgram.h"
#include "EngineTestSupport.h"

using namespace enginetest;

namespace {

// A second process that holds the store's lock for about 2 ms at a time and takes it again at
// once, for as long as it lives.
class EagerWriter {
  public:
    explicit EagerWriter(const QString& store) {
        const QByteArray path = QFile::encodeName(store + "/accounts.lock");
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls that are safe after a fork of a threaded process.
            const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
            bool told = false;
            for (;;) {
                if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
                if (!told) {
                    (void)!::write(ready[1], "1", 1);
                    told = true;
                }
                const timespec hold{0, 2000000};
                ::nanosleep(&hold, nullptr);
                ::flock(fd, LOCK_UN);
            }
        }
        ::close(ready[1]);
        char c = 0;
        running_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~EagerWriter() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    bool Running() const { return running_; }

  private:
    pid_t pid_ = -1;
    bool running_ = false;
};

}  // namespace

// Against a writer that holds the lock 2 ms and retakes it at once, every read and every change
// gets the lock within the store's bound, and the change is written.
TEST(StoreLockWait, AWriterThatRetakesTheLockAtOnceDoesNotStarveTheWait) {
    TestStore ts;
    EagerWriter writer(ts.folder);
    ASSERT_TRUE(writer.Running());
    QStringList took;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        QElapsedTimer clock;
        clock.start();
        LocalStore store(ts.folder);
        QString err;
        const bool ok = i % 2 == 0 ? store.Load(&err)
                                   : store.ChangeAccount(
                                         "alice",
                                         [&](StoreAccount& a, QString*) {
                                             a.email = QString("alice%1@example.org").arg(i);
                                             return true;
                                         },
                                         &err);
        took << QString::number(clock.elapsed());
        EXPECT_TRUE(ok) << err.toStdString();
        EXPECT_FALSE(store.Busy());
    }
    std::printf("ms to take the lock: %s\n", took.join(' ').toUtf8().constData());
    LocalStore after(ts.folder);
    QString err;
    ASSERT_TRUE(after.Load(&err)) << err.toStdString();
    EXPECT_EQ(after.Find("alice")->email, "alice9@example.org");
}

namespace {

const QString kImportHolds = "import: the target folder is open";

// In a child: imports a folder of its own into the account each time the test says go, holding
// the account (its step begun) until the test says go again. Ends when the test closes its input.
void RunCopier() {
    const QString source = testing_support::NewTempFolder() + "/source";
    testing_support::WriteFile(source + "/c.txt", "copied in turns");
    LocalStore::SetStepPointObserver([](const QString& point) {
        if (point != kImportHolds) return;
        Say("holding");
        WaitForGo();
    });
    std::string line;
    while (std::getline(std::cin, line)) {
        LocalStore store(qEnvironmentVariable(kChildStore));
        ImportReport report;
        QString err;
        const bool ok =
            store.ImportFolder("alice", source, {qEnvironmentVariable(kChildArg)}, report, &err);
        Say(ok && report.failed == 0 ? "done" : "failed: " + err);
    }
}

// In a child: renames A/f.txt to A/g.txt when the test says go.
void RunRenamer() {
    auto e = ChildEngine();
    Say("ready");
    WaitForGo();
    QString from = "/users/alice/Files/A/f.txt", to = "/users/alice/Files/A/g.txt";
    Say(e->RenameItem(from, to, false) ? "ok" : "failed: " + e->GetErrorText());
}

}  // namespace

// Two programs copy into one account in turns, each beginning its next copy while the other's is
// still at work, so that some copy always holds the account; a third program renames a file of
// it meanwhile. The copies that begin while the rename waits wait behind it: the rename gets the
// account once the copy at work when it asked is done, within its bound, and succeeds.
TEST(StoreLockWait, CopiesInTurnsDoNotStarveARenameThatWaits) {
    const QString role = qEnvironmentVariable(kChildRole);
    if (role == "copier") return RunCopier();
    if (role == "renamer") return RunRenamer();
    TestStore ts;
    ts.put("A/f.txt", "f now");
    testing_support::WriteFile(ts.versions() + "/A/f (2023-01-01 00-00-00).txt", "f first");
    std::unique_ptr<QProcess> copier[2] = {StartChild("copier", ts.folder, "In 1"),
                                           StartChild("copier", ts.folder, "In 2")};
    Go(*copier[0]);
    ASSERT_TRUE(ReadUntil(*copier[0], [](const QString& l) { return l == "holding"; }));
    std::unique_ptr<QProcess> renamer = StartChild("renamer", ts.folder);
    ASSERT_TRUE(ReadUntil(*renamer, [](const QString& l) { return l == "ready"; }));
    QElapsedTimer waited;
    waited.start();
    Go(*renamer);
    QString renamed;
    auto renameEnded = [&](const QString& l) { return l == "ok" || l.startsWith("failed"); };
    ASSERT_TRUE(WaitsForALockOrEnds(*renamer, renameEnded, &renamed))
        << "the rename did not wait for the copy at work: " << renamed.toStdString();
    // Turns: the idle program begins a copy, then the one at work ends its own. A copy that got
    // the account while the rename waits keeps it from the rename; one that waits queues
    // behind it.
    int holder = 0, turns = 0, queued = -1;
    for (;;) {
        const int idle = 1 - holder;
        Go(*copier[idle]);
        QString said;
        const bool waits = WaitsForALockOrEnds(
            *copier[idle],
            [](const QString& l) { return l == "holding" || l.startsWith("failed"); }, &said);
        ASSERT_TRUE(waits || said == "holding") << said.toStdString();
        Go(*copier[holder]);
        ASSERT_TRUE(ReadUntil(*copier[holder], [](const QString& l) { return l == "done"; }));
        holder = idle;
        if (waits) {
            queued = idle;
            break;
        }
        ++turns;
        // The rename gave up meanwhile (the copies kept the account from it all along).
        if (renamer->waitForReadyRead(0) || renamer->state() == QProcess::NotRunning) break;
    }
    const QString end = renamed.isEmpty() ? EndOf(*renamer) : renamed;
    const qint64 ms = waited.elapsed();
    std::printf("copies that got the account while the rename waited: %d; rename after %lld ms\n",
                turns, ms);
    EXPECT_EQ(end, "ok");
    EXPECT_EQ(turns, 0) << "copies that began after the rename got the account before it";
    EXPECT_LE(ms, LocalStore::kLockWaitMs);
    // The copy still under way (the one that queued behind the rename, or the one at work when
    // the rename gave up) ends.
    if (queued < 0) Go(*copier[holder]);
    EXPECT_TRUE(ReadUntil(*copier[holder], [&](const QString& l) {
        if (l == "holding") Go(*copier[holder]);
        return l == "done" || l.startsWith("failed");
    }));
    for (auto& c : copier) {
        c->closeWriteChannel();
        c->waitForFinished(-1);
    }
    const auto files = Tree(ts.files()), versions = Tree(ts.versions());
    EXPECT_TRUE(files.count("A/g.txt") && !files.count("A/f.txt"));
    EXPECT_TRUE(versions.count("A/g (2023-01-01 00-00-00).txt"));
    SignedIn();
    EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
}

namespace {

const QString kInGate = "change lock: in the gate";
const QString kTaken = "change lock: taken";
const QString kItemMoved = "rename: the item moved";

// In a child: one step on the account, by its kind ("import": a file of its own into In/;
// "rename": A/f.txt to A/g.txt), begun when the test says go. It stops the first time it reaches
// its point (when given) until the test says go again.
void RunLockStep() {
    const QStringList arg = qEnvironmentVariable(kChildArg).split('|');
    const QString kind = arg[0], point = arg.value(1);
    std::unique_ptr<LocalServiceEngine> e;
    if (kind == "rename") e = ChildEngine();  // signed in before its point counts
    bool stopped = false;
    LocalStore::SetStepPointObserver([&](const QString& p) {
        if (p != point || stopped) return;
        stopped = true;
        Say("paused");
        WaitForGo();
    });
    Say("ready");
    WaitForGo();
    if (kind == "import") {
        const QString source = testing_support::NewTempFolder() + "/source";
        testing_support::WriteFile(source + QString("/c%1.txt").arg(::getpid()), "imported");
        LocalStore store(qEnvironmentVariable(kChildStore));
        ImportReport report;
        QString err;
        const bool ok = store.ImportFolder("alice", source, {"In"}, report, &err);
        Say(ok && report.added == 1 ? "ok" : "failed: " + err);
        return;
    }
    QString from = "/users/alice/Files/A/f.txt", to = "/users/alice/Files/A/g.txt";
    Say(e->RenameItem(from, to, false) ? "ok" : "failed: " + e->GetErrorText());
}

// A child step started and told to begin; it stops at its point, or waits for a lock.
struct Step {
    std::unique_ptr<QProcess> child;
    QElapsedTimer began;
};

Step Begin(const QString& store, const QString& kind, const QString& point = {}) {
    Step s{StartChild("lockstep", store, kind + "|" + point), {}};
    EXPECT_TRUE(ReadUntil(*s.child, [](const QString& l) { return l == "ready"; }));
    s.began.start();
    Go(*s.child);
    return s;
}

// The step ends well; one that waited (bounded) did so within the bound of its wait.
bool EndsOk(Step& s, bool bounded) {
    QString end;
    EXPECT_TRUE(ReadUntil(*s.child, [&](const QString& l) {
        end = l;
        return l == "ok" || l.startsWith("failed");
    }));
    EXPECT_EQ(end, "ok");
    if (bounded) {
        EXPECT_LE(s.began.elapsed(), LocalStore::kLockWaitMs) << "its wait outlived its bound";
    }
    s.child->waitForFinished(-1);
    return end == "ok";
}

}  // namespace

// A program taking the account's change lock is killed at each point of the way: holding the
// gate, holding the gate and the lock, holding the lock past the gate, waiting for the gate, and
// waiting for the lock in the gate, shared (an import) and exclusive (a rename). Another step
// that waits meanwhile gets the account once the holder that is left lets it go, within its
// bound, and afterwards every step gets the account at once: nobody is left locked out.
TEST(StoreLockWait, ATakerOfTheChangeLockKilledAnywhereLeavesNobodyLockedOut) {
    if (qEnvironmentVariable(kChildRole) == "lockstep") return RunLockStep();
    struct Case {
        const char* what;
        QString blocker, blockerPoint;  // a step that holds what the victim waits for
        QString victim, victimPoint;    // no point: the victim waits for a lock when killed
        QString follower;               // begins after the victim and waits
    } cases[] = {
        {"an import holding the gate", "", "", "import", kInGate, "rename"},
        {"a rename holding the gate and the lock", "", "", "rename", kTaken, "import"},
        {"an import holding the gate and the lock beside another import", "import", kImportHolds,
         "import", kTaken, "rename"},
        {"an import holding the lock past the gate", "", "", "import", kImportHolds, "rename"},
        {"an import waiting for the gate", "import", kInGate, "import", "", "rename"},
        {"a rename waiting for the gate", "import", kInGate, "rename", "", "import"},
        {"an import waiting in the gate for a rename", "rename", kItemMoved, "import", "",
         "import"},
        {"a rename waiting in the gate for an import", "import", kImportHolds, "rename", "",
         "import"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        ts.put("A/f.txt", "f now");
        testing_support::WriteFile(ts.versions() + "/A/f (2023-01-01 00-00-00).txt", "f first");
        SignedIn();
        Step blocker;
        if (!c.blocker.isEmpty()) {
            blocker = Begin(ts.folder, c.blocker, c.blockerPoint);
            ASSERT_TRUE(ReadUntil(*blocker.child, [](const QString& l) { return l == "paused"; }));
        }
        Step victim = Begin(ts.folder, c.victim, c.victimPoint);
        QString said;
        if (c.victimPoint.isEmpty()) {
            ASSERT_TRUE(WaitsForALockOrEnds(
                *victim.child, [](const QString&) { return true; }, &said))
                << said.toStdString();
        } else {
            ASSERT_TRUE(ReadUntil(*victim.child, [](const QString& l) { return l == "paused"; }));
        }
        Step follower = Begin(ts.folder, c.follower);
        ASSERT_TRUE(WaitsForALockOrEnds(
            *follower.child, [](const QString&) { return true; }, &said))
            << "the follower did not wait: " << said.toStdString();
        ::kill(pid_t(victim.child->processId()), SIGKILL);
        victim.child->waitForFinished(-1);
        if (blocker.child) {
            Go(*blocker.child);
            EXPECT_TRUE(EndsOk(blocker, false));
        }
        EXPECT_TRUE(EndsOk(follower, true));
        // Nobody holds the account now: the next steps begin at once.
        {
            LocalStore store(ts.folder);
            ImportReport report;
            QString err;
            const QString more = testing_support::NewTempFolder() + "/more";
            testing_support::WriteFile(more + "/after.txt", "after");
            EXPECT_TRUE(store.ImportFolder("alice", more, {"In"}, report, &err))
                << err.toStdString();
        }
        SignedIn();
        const bool renamed = Tree(ts.files()).count("A/g.txt");
        EXPECT_EQ(renamed, c.victim != "rename");
        EXPECT_EQ(
            Tree(ts.versions())
                .count(renamed ? "A/g (2023-01-01 00-00-00).txt" : "A/f (2023-01-01 00-00-00).txt"),
            1u);
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
    }
}
