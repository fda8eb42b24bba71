// The used space the store keeps for an account stays true: a copy or delete that cannot lock
// the store changes nothing, a copy, delete or import killed part-way leaves a figure that the
// next step or sign-in makes true, and two programs changing one account at once end with the
// true figure.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <memory>

#include "../support/StoreLockHolder.h"
#include "EngineTestSupport.h"

using namespace enginetest;

namespace {

// Set in a child that this test program starts: what it does, and over which store.
constexpr char kChildRole[] = "ORVANE_USED_SPACE_ROLE";
constexpr char kChildStore[] = "ORVANE_USED_SPACE_STORE";

// The used bytes accounts.ini records for the account (-1: not counted).
qint64 Recorded(const QString& store, const QString& account = "alice") {
    LocalStore s(store);
    QString err;
    EXPECT_TRUE(s.Load(&err)) << err.toStdString();
    const std::optional<StoreAccount> a = s.Find(account);
    return a ? a->usedBytes : -2;
}

// The bytes of the account's regular files and earlier versions, summed from disk.
qint64 OnDisk(const QString& store, const QString& account = "alice") {
    qint64 total = 0;
    for (const char* area : {"/Files", "/Versions"}) {
        QDirIterator it(store + "/users/" + account + area, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (!it.fileInfo().isSymLink()) total += it.fileInfo().size();
        }
    }
    return total;
}

// Files copied or deleted before a step is killed.
constexpr int kKillAfter = 300;

// Regular files anywhere below a folder.
int FilesBelow(const QString& folder) {
    int n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// Waits until the account's folder holds kKillAfter more files than before; false when the
// program ended first.
bool GrowsBy(QProcess& program, const QString& account, int filesBefore) {
    while (FilesBelow(account) < filesBefore + kKillAfter)
        if (program.waitForFinished(0)) return false;
    return true;
}

void FillFolder(const TestStore& ts, const QString& rel, int files, int bytes) {
    for (int i = 0; i < files; ++i)
        ts.put(QString("%1/f%2.bin").arg(rel).arg(i, 5, 10, QChar('0')), Pattern(bytes, i));
}

// Starts this test case again as a child in a role over the store. It says what it does on its
// standard output, one line at a time.
std::unique_ptr<QProcess> StartChild(const QString& role, const QString& store) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildRole, role);
    env.insert(kChildStore, store);
    child->setProcessChannelMode(QProcess::SeparateChannels);
    EXPECT_TRUE(testing_support::StartThisCaseAgain(*child, env));
    return child;
}

// Reads the child's lines until one satisfies done; false when the child ended first.
bool ReadUntil(QProcess& child, const std::function<bool(const QString&)>& done) {
    for (;;) {
        while (child.canReadLine())
            if (done(QString::fromUtf8(child.readLine()).trimmed())) return true;
        if (!child.waitForReadyRead(1000) && child.state() == QProcess::NotRunning) return false;
    }
}

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The engine of a child, signed in as alice over the store it was given.
std::unique_ptr<LocalServiceEngine> ChildEngine() {
    SetEngineStoreFolder(qEnvironmentVariable(kChildStore));
    return SignedIn();
}

}  // namespace

// Another program holds the store's lock for longer than the wait. A copy then cannot check the
// account's quota (1 MiB, with 600 KiB stored, so a second copy would not fit) and a delete
// cannot record its step: each fails, saying that the store is busy, and nothing is stored,
// removed or counted. Once the store is free, the copy is refused for the quota and the delete
// goes through with the count right.
TEST(UsedSpace, ACopyOrDeleteThatCannotLockTheStoreFailsBusyAndChangesNothing) {
    TestStore ts;
    ts.add("quinn", "quinn-pw-1", AccountStatus::Active, 1 << 20);
    ts.put("big.bin", Pattern(600 * 1024, 1), 1709634030, "quinn");
    ts.put("Docs/a.txt", "alpha", 1709634030, "quinn");
    auto e = SignedIn("quinn", "quinn-pw-1");
    ASSERT_EQ(e->GetQuotaInfo(), "1/1");
    const qint64 before = OnDisk(ts.folder, "quinn");
    ASSERT_EQ(Recorded(ts.folder, "quinn"), before);
    const auto treeBefore = Tree(ts.files("quinn"));

    const QString big = "/users/quinn/Files/big.bin", copy = "/users/quinn/Files/copy.bin",
                  docs = "/users/quinn/Files/Docs/";
    struct Step {
        const char* what;
        std::function<bool()> run;
    } steps[] = {
        {"copy",
         [&] {
             QString from = big, to = copy;
             return e->CopyItem(from, to);
         }},
        {"delete of a file",
         [&] {
             QString path = big;
             long status = 0;
             return e->DeleteItem(path, status);
         }},
        {"delete of a folder",
         [&] {
             QString path = docs;
             return e->DeleteFolder(path, false, false);
         }},
        {"delete of a file as a folder's",
         [&] {
             QString path = big;
             return e->DeleteFolder(path, false, true);
         }},
    };
    {
        testing_support::StoreLockHolder holder(ts.folder, true, 6 * LocalStore::kLockWaitMs);
        ASSERT_TRUE(holder.Holding());
        for (Step& s : steps) {
            SCOPED_TRACE(s.what);
            EXPECT_FALSE(s.run());
            EXPECT_TRUE(e->GetErrorText().contains("busy")) << e->GetErrorText().toStdString();
            EXPECT_EQ(Tree(ts.files("quinn")), treeBefore);
        }
        EXPECT_FALSE(holder.KilledBySafety());
    }
    EXPECT_EQ(Recorded(ts.folder, "quinn"), before);

    EXPECT_FALSE(steps[0].run());
    EXPECT_TRUE(e->GetErrorText().contains("not enough space")) << e->GetErrorText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(ts.files("quinn") + "/copy.bin"));
    EXPECT_TRUE(steps[1].run()) << e->GetErrorText().toStdString();
    EXPECT_EQ(Recorded(ts.folder, "quinn"), OnDisk(ts.folder, "quinn"));
    EXPECT_EQ(Recorded(ts.folder, "quinn"), 5);
}

// A copy of a folder, a delete of a folder and an import by the store tool, each killed with
// SIGKILL part-way: the next sign-in records the account's true used space, the next step keeps
// it true, and a killed copy leaves no part of itself in the account.
TEST(UsedSpace, AStepKilledPartWayLeavesATrueFigureForTheNextSignIn) {
    const QString role = qEnvironmentVariable(kChildRole);
    if (role == "copy") {
        auto e = ChildEngine();
        Say("copying");
        QString from = "/users/alice/Files/Big/", to = "/users/alice/Files/Copy/";
        Say(e->CopyItem(from, to) ? "copied" : "failed");
        return;
    }
    if (role == "delete") {
        InstallMonitor();
        Script().cancelDelete = [](const QString& item) {
            Say("deleting " + item);
            return false;
        };
        auto e = ChildEngine();
        QString big = "/users/alice/Files/Big/";
        Say(e->DeleteFolder(big, false, false) ? "deleted" : "failed");
        return;
    }

    constexpr int kFiles = 3000;
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QProcess>(const TestStore&)> start;
        // Waits until the step is part-way; false when it ended before.
        std::function<bool(QProcess&, const QString& account, int filesBefore)> partWay;
    } cases[] = {
        {"copy of a folder", [](const TestStore& ts) { return StartChild("copy", ts.folder); },
         [](QProcess& child, const QString& account, int filesBefore) {
             if (!ReadUntil(child, [](const QString& l) { return l == "copying"; })) return false;
             return GrowsBy(child, account, filesBefore);
         }},
        {"delete of a folder", [](const TestStore& ts) { return StartChild("delete", ts.folder); },
         [](QProcess& child, const QString&, int) {
             int seen = 0;
             return ReadUntil(child, [&](const QString& l) {
                 return l.startsWith("deleting ") && ++seen == kKillAfter;
             });
         }},
        {"import by the store tool",
         [](const TestStore& ts) {
             const QString source = testing_support::NewTempFolder() + "/import";
             for (int i = 0; i < kFiles; ++i)
                 testing_support::WriteFile(source + QString("/In/g%1.bin").arg(i),
                                            Pattern(4096, i));
             auto tool = std::make_unique<QProcess>();
             tool->start(QStringLiteral(ORVANE_BIN_DIR) + "/orvane-store",
                         {"import", ts.folder, "alice", source});
             EXPECT_TRUE(tool->waitForStarted(-1));
             return tool;
         },
         [](QProcess& tool, const QString& account, int filesBefore) {
             return GrowsBy(tool, account, filesBefore);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        FillFolder(ts, "Big", kFiles, 2048);
        ts.put("keep.txt", "kept");
        {
            auto e = SignedIn();
            ASSERT_FALSE(e->GetQuotaInfo().isEmpty()) << e->GetErrorText().toStdString();
            ASSERT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
        }
        const auto filesBefore = Tree(ts.files());
        std::unique_ptr<QProcess> child = c.start(ts);
        const QString account = ts.folder + "/users/alice";
        const bool partWay = c.partWay(*child, account, FilesBelow(account));
        ::kill(pid_t(child->processId()), SIGKILL);
        child->waitForFinished(-1);
        ASSERT_TRUE(partWay) << "the step ended before it was killed: "
                             << child->readAllStandardError().toStdString();
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit);

        auto e = SignedIn();
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder)) << "after the sign-in";
        if (QString(c.what).startsWith("copy")) {
            EXPECT_EQ(Tree(ts.files()), filesBefore) << "a part of the killed copy is left";
        }
        QString from = "/users/alice/Files/keep.txt", to = "/users/alice/Files/keep 2.txt";
        ASSERT_TRUE(e->CopyItem(from, to)) << e->GetErrorText().toStdString();
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder)) << "after the next step";
    }
}

// This process and a second one copy and delete in one account at the same time, and this one
// also has the used space counted again now and then (as the quota line's Recalculate does).
// When both are done, the figure the quota line is given is the account's true used space.
TEST(UsedSpace, TwoProgramsChangingOneAccountEndWithTheTrueFigure) {
    constexpr int kRounds = 40;
    if (qEnvironmentVariable(kChildRole) == "churn") {
        auto e = ChildEngine();
        for (int i = 0; i < kRounds; ++i) {
            QString from = "/users/alice/Files/Tree/", to = "/users/alice/Files/Tree child/";
            QString big = "/users/alice/Files/big.bin", bigCopy = "/users/alice/Files/big child";
            long status = 0;
            const bool ok = e->CopyItem(from, to) && e->DeleteFolder(to, false, false) &&
                            e->CopyItem(big, bigCopy) && e->DeleteItem(bigCopy, status);
            Say(ok ? QString("round %1").arg(i) : "failed: " + e->GetErrorText());
            if (!ok) return;
        }
        return;
    }
    InstallMonitor();
    TestStore ts;
    FillFolder(ts, "Tree", 200, 8192);
    ts.put("big.bin", Pattern(4 << 20, 7));
    ts.put("small.bin", Pattern(100000, 8));
    auto e = SignedIn();
    std::unique_ptr<QProcess> child = StartChild("churn", ts.folder);
    // This one works while the other has rounds left, so that its changes end the run.
    int rounds = 0;
    QString failure;
    auto more = [&] {
        while (child->canReadLine()) {
            const QString line = QString::fromUtf8(child->readLine()).trimmed();
            if (line.startsWith("round ")) ++rounds;
            if (line.startsWith("failed")) failure = line;
        }
        return rounds < kRounds - 5 && failure.isEmpty() && child->state() != QProcess::NotRunning;
    };
    int ownRounds = 0;
    while (more()) {
        QString from = "/users/alice/Files/small.bin", to = "/users/alice/Files/small parent";
        long status = 0;
        ASSERT_TRUE(e->CopyItem(from, to)) << e->GetErrorText().toStdString();
        QString action = "KXDiskSpaceUpdate";
        EXPECT_EQ(e->AccountAction(action), 1) << e->GetErrorText().toStdString();
        ASSERT_TRUE(e->DeleteItem(to, status)) << e->GetErrorText().toStdString();
        ++ownRounds;
        child->waitForReadyRead(0);
    }
    ASSERT_TRUE(child->waitForFinished(-1));
    more();
    EXPECT_EQ(rounds, kRounds) << failure.toStdString();
    EXPECT_GT(ownRounds, 0);
    EXPECT_FALSE(e->GetQuotaInfo().isEmpty()) << e->GetErrorText().toStdString();
    EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
    EXPECT_EQ(OnDisk(ts.folder), 200 * 8192 + (4 << 20) + 100000);
}

// The store tool run by root on a user's store: the change lock that its import makes belongs to
// the store folder's owner and is owner-only.
TEST(UsedSpace, TheChangeLockAnImportMakesBelongsToTheStoreFoldersOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run the store tool on another's store";
    constexpr uid_t kUid = 4242;
    constexpr gid_t kGid = 4343;
    TestStore ts;
    QDirIterator it(ts.folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    ASSERT_EQ(::chown(QFile::encodeName(ts.folder).constData(), kUid, kGid), 0);
    while (it.hasNext())
        ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), kUid, kGid), 0);
    const QString lock = ts.folder + "/users/alice/changes.lock";
    ASSERT_FALSE(QFileInfo::exists(lock));
    const QString source = testing_support::NewTempFolder() + "/import";
    testing_support::WriteFile(source + "/a.txt", "alpha");
    QProcess tool;
    tool.start(QStringLiteral(ORVANE_BIN_DIR) + "/orvane-store",
               {"import", ts.folder, "alice", source});
    ASSERT_TRUE(tool.waitForFinished(-1));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, kUid);
    EXPECT_EQ(st.st_gid, kGid);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Recorded(ts.folder), 5);
}

// The store tool is killed while an import puts the new content of a changed file in place.
// Nothing half-made is left among the account's files (the current file stays whole, with its
// old content), and what the import left in its Incoming folder goes at the next step.
TEST(UsedSpace, AnImportKilledWhileItReplacesAFileLeavesNothingHalfMadeInTheFiles) {
    constexpr qint64 kSize = 96LL << 20;
    const QByteArray current = Pattern(kSize, 1);
    const QString source = testing_support::NewTempFolder() + "/import";
    testing_support::WriteFile(source + "/Big/big.bin", Pattern(kSize, 2));
    // The copy of the new content is caught through the tool's open files; a tool that got
    // through before it was seen is run again over a fresh store.
    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
        TestStore ts;
        ts.put("Big/big.bin", current);
        const QString account = ts.folder + "/users/alice";
        QProcess tool;
        tool.start(QStringLiteral(ORVANE_BIN_DIR) + "/orvane-store",
                   {"import", ts.folder, "alice", source});
        ASSERT_TRUE(tool.waitForStarted(-1));
        const pid_t pid = pid_t(tool.processId());
        const QByteArray fds = QString("/proc/%1/fd").arg(pid).toUtf8();
        const QByteArray within = QFile::encodeName(account) + "/";
        // A bare look at the tool's open files, quick enough to see a copy that takes a few
        // tens of milliseconds.
        auto copying = [&] {
            DIR* d = ::opendir(fds.constData());
            if (!d) return false;
            bool seen = false;
            while (const dirent* e = ::readdir(d)) {
                char target[4096];
                const ssize_t n = ::readlinkat(::dirfd(d), e->d_name, target, sizeof target - 1);
                if (n <= 0) continue;
                const QByteArray t(target, int(n));
                if (t.startsWith(within) && (t.endsWith(".part") || t.contains("/Incoming/"))) {
                    seen = true;
                    break;
                }
            }
            ::closedir(d);
            return seen;
        };
        while (!caught && !tool.waitForFinished(0)) {
            if (copying()) {
                ::kill(pid, SIGKILL);
                caught = true;
            }
        }
        tool.waitForFinished(-1);
        if (!caught) continue;
        ASSERT_EQ(tool.exitStatus(), QProcess::CrashExit);
        const std::map<QString, QByteArray> files = Tree(ts.files());
        QStringList names;
        for (const auto& [name, bytes] : files) names << name;
        EXPECT_EQ(names, (QStringList{"Big/", "Big/big.bin"}));
        EXPECT_TRUE(files.count("Big/big.bin") && files.at("Big/big.bin") == current)
            << "the current file is not whole";

        auto e = SignedIn();
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder)) << "after the sign-in";
        EXPECT_TRUE(QDir(account + "/Incoming")
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty())
            << "the import's leftovers stay in Incoming";
    }
    ASSERT_TRUE(caught) << "the import always ended before its copy was seen";
}
