// The used space the store keeps for an account stays true: a copy or delete that cannot lock
// the store changes nothing, a copy, delete or import killed part-way leaves a figure that the
// next step or sign-in makes true, and two programs changing one account at once end with the
// true figure.
#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <atomic>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "../support/StoreLockHolder.h"
#include "ChildProgram.h"
#include "EngineTestSupport.h"

using namespace enginetest;

namespace {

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

// Whether the process has a file open whose path satisfies `wanted`: a bare look at its open
// files, quick enough to see a copy that takes a few tens of milliseconds.
bool HasOpen(pid_t pid, const std::function<bool(const QByteArray&)>& wanted) {
    DIR* d = ::opendir(QString("/proc/%1/fd").arg(pid).toUtf8().constData());
    if (!d) return false;
    bool seen = false;
    while (const dirent* e = ::readdir(d)) {
        char target[4096];
        const ssize_t n = ::readlinkat(::dirfd(d), e->d_name, target, sizeof target - 1);
        if (n > 0 && wanted(QByteArray(target, int(n)))) {
            seen = true;
            break;
        }
    }
    ::closedir(d);
    return seen;
}

// Sets the account's quota in the store.
void SetQuota(const TestStore& ts, qint64 bytes, const QString& account = "alice") {
    LocalStore s(ts.folder);
    QString err;
    ASSERT_TRUE(s.ChangeAccount(
        account,
        [&](StoreAccount& a, QString*) {
            a.quotaBytes = bytes;
            return true;
        },
        &err))
        << err.toStdString();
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
        // A step that ended first has no id any more: kill(0) would end this test's whole
        // process group (the test runner and every test beside it).
        if (partWay) ::kill(pid_t(child->processId()), SIGKILL);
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
        const QByteArray within = QFile::encodeName(account) + "/";
        auto copying = [&] {
            return HasOpen(pid, [&](const QByteArray& t) {
                return t.startsWith(within) && (t.endsWith(".part") || t.contains("/Incoming/"));
            });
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

// One program deletes a folder (1,000 small files and 20 of 1 MB) while a second one moves
// 1 MB files into it or out of it, at its first file or half-way through; and one program
// counts the used space again while a second moves a 1 MB file from a folder the count has not
// reached into one it has walked. A move is alone on the account, so it waits for the delete or
// the count to end (and a move into or out of the deleted folder then finds nothing to move).
// Afterwards the recorded figure is the account's true used space or not known, never a wrong
// one; the next sign-in makes it true.
TEST(UsedSpace, MovesDuringADeleteOrACountLeaveNoWrongFigure) {
    const QString role = qEnvironmentVariable(kChildRole);
    if (role == "delete") {
        const int pauseAt = qEnvironmentVariable(kChildArg).toInt();
        InstallMonitor();
        int seen = 0;
        Script().cancelDelete = [&](const QString&) {
            if (++seen == pauseAt) {
                Say("paused");
                WaitForGo();
            }
            return false;
        };
        auto e = ChildEngine();
        QString victim = "/users/alice/Files/Victim/";
        Say(e->DeleteFolder(victim, false, false) ? "deleted" : "failed: " + e->GetErrorText());
        return;
    }
    if (role == "recount") {
        QStringList entered;
        LocalStore::SetCountWalkObserver([&](const QString&, const QString& folder) {
            if (!folder.startsWith("Files/")) return;
            entered << folder.mid(6);
            if (entered.size() == 2) {
                Say("walking " + entered.join(' '));
                WaitForGo();
            }
        });
        auto e = ChildEngine();
        QString action = "KXDiskSpaceUpdate";
        Say(e->AccountAction(action) == 1 ? "counted" : "failed: " + e->GetErrorText());
        return;
    }
    if (role == "move") {
        auto e = ChildEngine();
        Say("ready");
        WaitForGo();
        std::string list;
        std::getline(std::cin, list);
        for (const QString& m : QString::fromStdString(list).split(';')) {
            QString from = "/users/alice/Files/" + m.section('>', 0, 0),
                    to = "/users/alice/Files/" + m.section('>', 1, 1);
            if (!e->RenameItem(from, to, false)) {
                Say("failed: " + e->GetErrorText());
                return;
            }
        }
        Say("moved");
        return;
    }

    constexpr int kSmall = 1000, kBig = 20, kMB = 1000000;
    auto moves = [](const QString& pattern, int n) {
        QStringList out;
        for (int i = 0; i < n; ++i) out << pattern.arg(i, 2, 10, QChar('0'));
        return out.join(';');
    };
    struct Case {
        const char* what;
        const char* step;
        int pauseAt;  // the delete's item at which the moves are made
        bool into;
    } cases[] = {
        {"moves into the folder at its first file", "delete", 1, true},
        {"moves into the folder half-way", "delete", kSmall / 2, true},
        {"moves out of the folder at its first file", "delete", 1, false},
        {"moves out of the folder half-way", "delete", kSmall / 2, false},
        {"a move between two folders during a count", "recount", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        const bool deleting = QString(c.step) == "delete";
        if (deleting) {
            FillFolder(ts, "Victim", kSmall, 2048);
            for (int i = 0; i < kBig; ++i) {
                ts.put(QString("Victim/z%1.bin").arg(i, 2, 10, QChar('0')), Pattern(kMB, i));
                ts.put(QString("Outside/m%1.bin").arg(i, 2, 10, QChar('0')), Pattern(kMB, 50 + i));
            }
        } else {
            for (int i = 0; i < 10; ++i) {
                ts.put(QString("A/a%1.bin").arg(i, 2, 10, QChar('0')), Pattern(kMB, i));
                ts.put(QString("B/b%1.bin").arg(i, 2, 10, QChar('0')), Pattern(kMB, 20 + i));
            }
        }
        {
            auto e = SignedIn();
            ASSERT_FALSE(e->GetQuotaInfo().isEmpty()) << e->GetErrorText().toStdString();
            ASSERT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
        }
        // The mover signs in first, so that its moves need nothing but the moves themselves.
        std::unique_ptr<QProcess> mover = StartChild("move", ts.folder);
        ASSERT_TRUE(ReadUntil(*mover, [](const QString& l) { return l == "ready"; }));
        std::unique_ptr<QProcess> step = StartChild(c.step, ts.folder, QString::number(c.pauseAt));
        QString walking;
        ASSERT_TRUE(ReadUntil(*step, [&](const QString& l) {
            walking = l;
            return l == "paused" || l.startsWith("walking ");
        })) << "the step ended before the moves";
        QString moveList;
        if (deleting) {
            moveList = c.into ? moves("Outside/m%1.bin>Victim/m%1.bin", kBig)
                              : moves("Victim/z%1.bin>Outside/z%1.bin", kBig);
        } else {
            // From the folder the count is about to enter into the one it has walked.
            const QStringList names = walking.split(' ');
            ASSERT_EQ(names.size(), 3) << walking.toStdString();
            const QString walked = names[1], next = names[2];
            const QString file = QString("%1%2.bin").arg(next.toLower()).arg(0, 2, 10, QChar('0'));
            moveList = next + "/" + file + ">" + walked + "/" + file;
        }
        Go(*mover);
        mover->write(moveList.toUtf8() + "\n");
        mover->waitForBytesWritten(-1);
        // The moves wait for the step to be done with the files.
        QString moved;
        const bool waited = WaitsForALockOrEnds(
            *mover, [](const QString& l) { return l == "moved" || l.startsWith("failed"); },
            &moved);
        Go(*step);
        const QString stepEnd = EndOf(*step);
        const QString moverEnd = moved.isEmpty() ? EndOf(*mover) : moved;
        mover->waitForFinished(-1);
        EXPECT_TRUE(waited) << "the moves did not wait: " << moverEnd.toStdString();
        if (deleting) {
            EXPECT_TRUE(moverEnd.startsWith("failed: ") && moverEnd.contains("does not exist"))
                << moverEnd.toStdString();
        } else {
            EXPECT_EQ(moverEnd, "moved");
        }
        EXPECT_TRUE(stepEnd == "counted" || stepEnd.startsWith("deleted") ||
                    stepEnd.contains("not deleted completely"))
            << stepEnd.toStdString();

        const qint64 recorded = Recorded(ts.folder), onDisk = OnDisk(ts.folder);
        EXPECT_TRUE(recorded == -1 || recorded == onDisk)
            << "recorded " << recorded << " with " << onDisk << " on disk";
        auto e = SignedIn();
        EXPECT_FALSE(e->GetQuotaInfo().isEmpty()) << e->GetErrorText().toStdString();
        EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder)) << "after the next sign-in";
    }
}

// Copies that each fit the account's quota, but not together, run at the same time: a second
// copy begins while the first is still putting its 30,000,000 bytes together (the first
// program is stopped there). With 42,000,000 bytes stored and a quota of 80 MiB only one of
// them may succeed; with 120 MiB both do. The figure is true afterwards.
TEST(UsedSpace, CopiesAtWorkTogetherNeverTakeTheAccountPastItsQuota) {
    if (qEnvironmentVariable(kChildRole) == "copy") {
        auto e = ChildEngine();
        QString from = "/users/alice/Files/Src/",
                to = "/users/alice/Files/" + qEnvironmentVariable(kChildArg) + "/";
        Say(e->CopyItem(from, to) ? "copied" : "failed: " + e->GetErrorText());
        return;
    }
    struct Case {
        const char* what;
        qint64 quota;
        bool bothFit;
    } cases[] = {
        {"quota 80 MiB", 80LL << 20, false},
        {"quota 120 MiB", 120LL << 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first copy is caught while it copies; one that got through before it was seen is
        // run again over a fresh store.
        bool caught = false;
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            TestStore ts;
            SetQuota(ts, c.quota);
            ts.put("base.bin", Pattern(12000000, 1));
            FillFolder(ts, "Src", 30, 1000000);
            auto e = SignedIn();
            ASSERT_FALSE(e->GetQuotaInfo().isEmpty()) << e->GetErrorText().toStdString();
            ASSERT_EQ(Recorded(ts.folder), 42000000);
            std::unique_ptr<QProcess> first = StartChild("copy", ts.folder, "First");
            const pid_t pid = pid_t(first->processId());
            const QByteArray incoming = QFile::encodeName(ts.folder) + "/users/alice/Incoming/";
            auto copying = [&] {
                return HasOpen(pid, [&](const QByteArray& t) { return t.startsWith(incoming); });
            };
            while (!caught && !first->waitForFinished(0)) {
                if (copying()) {
                    ::kill(pid, SIGSTOP);
                    caught = true;
                }
            }
            if (!caught) {
                first->waitForFinished(-1);
                continue;
            }
            QString from = "/users/alice/Files/Src/", to = "/users/alice/Files/Second/";
            const bool second = e->CopyItem(from, to);
            const QString why = e->GetErrorText();
            ::kill(pid, SIGCONT);
            EXPECT_EQ(EndOf(*first), "copied");
            EXPECT_EQ(second, c.bothFit) << why.toStdString();
            if (!c.bothFit) {
                EXPECT_TRUE(why.contains("not enough space")) << why.toStdString();
                EXPECT_FALSE(QFileInfo::exists(ts.files() + "/Second"));
            }
            EXPECT_FALSE(e->GetQuotaInfo().isEmpty()) << e->GetErrorText().toStdString();
            EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
            EXPECT_EQ(OnDisk(ts.folder), c.bothFit ? 102000000 : 72000000);
            EXPECT_LE(OnDisk(ts.folder), c.quota);
        }
        ASSERT_TRUE(caught) << "the first copy always ended before it was seen";
    }
}

// While one program counts an account's used space (a sign-in that finds the figure unknown),
// with its walk of the account's folders under way: the store's lock is free, so the store tool
// changes another account and lists the store at once, and a second program signs in to the
// same account and shows its quota line; a copy in that account waits for the count without
// holding the store. When the count is done the figure is true.
TEST(UsedSpace, OneAccountsCountHoldsNoOtherProgram) {
    const QString role = qEnvironmentVariable(kChildRole);
    if (role == "sign-in") {
        bool once = false;
        LocalStore::SetCountWalkObserver([&](const QString&, const QString&) {
            if (once) return;
            once = true;
            Say("walking");
            WaitForGo();
        });
        auto e = ChildEngine();
        Say(e->GetQuotaInfo().isEmpty() ? "failed: " + e->GetErrorText() : "signed in");
        return;
    }
    if (role == "copy") {
        auto e = ChildEngine();
        QString from = "/users/alice/Files/A/f00000.bin", to = "/users/alice/Files/A/copy.bin";
        Say(e->CopyItem(from, to) ? "copied" : "failed: " + e->GetErrorText());
        return;
    }
    TestStore ts;
    FillFolder(ts, "A", 50, 4096);
    FillFolder(ts, "B", 50, 4096);
    ASSERT_EQ(Recorded(ts.folder), -1) << "the account was counted before";
    std::unique_ptr<QProcess> counting = StartChild("sign-in", ts.folder);
    ASSERT_TRUE(ReadUntil(*counting, [](const QString& l) { return l == "walking"; }));

    const QByteArray lockPath = QFile::encodeName(ts.folder + "/accounts.lock");
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const int taken = ::flock(fd, LOCK_EX | LOCK_NB);
    EXPECT_EQ(taken, 0) << "the store's lock is held during the walk";
    ::close(fd);

    // A copy in the counted account waits for the count, holding nothing of the store.
    std::unique_ptr<QProcess> copy = StartChild("copy", ts.folder);
    QString copyEnd;
    while (!WaitsForALock(copy->processId()) && copy->state() != QProcess::NotRunning)
        copy->waitForFinished(1);
    auto tool = [&](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ORVANE_BIN_DIR) + "/orvane-store", args);
        p.waitForFinished(-1);
        EXPECT_EQ(p.exitCode(), 0)
            << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    tool({"set-account", ts.folder, "bob", "--quota", "3G"});
    EXPECT_TRUE(tool({"list", ts.folder}).contains("quota=3221225472"));
    {
        auto e = SignedIn();
        EXPECT_FALSE(e->GetQuotaInfo().isEmpty()) << e->GetErrorText().toStdString();
    }
    Go(*counting);
    EXPECT_EQ(EndOf(*counting), "signed in");
    copyEnd = EndOf(*copy);
    // The copy's wait has its bound: on a slow machine it may have run out meanwhile.
    EXPECT_TRUE(copyEnd == "copied" || copyEnd.contains("busy")) << copyEnd.toStdString();
    EXPECT_EQ(QFileInfo::exists(ts.files() + "/A/copy.bin"), copyEnd == "copied");
    auto e = SignedIn();
    EXPECT_FALSE(e->GetQuotaInfo().isEmpty());
    EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
}

// Figures in accounts.ini that cannot be a real size (at or near the largest integer, beyond
// any file system, negative) count as not known: the sign-in counts the account again, a copy's
// quota check is made against the true figure (a copy of 5 MB in an account of 6 MB is refused
// with a quota of 4 MiB and goes through with 1 GiB) and the figure stays true.
TEST(UsedSpace, FiguresThatCannotBeRealSizesAreNotKnown) {
    struct Case {
        const char* figures;
    } cases[] = {
        {"used=9223372036854775807"},
        {"used=9223372036854775000"},
        {"used=1152921504606846977"},
        {"used=-5"},
        {"usedbase=9223372036854775807\nusedadd=9223372036854775807\nusedmark=0123456789abcdef"},
        {"usedbase=1000000\nusedadd=-3\nusedmark=0123456789abcdef"},
    };
    for (const Case& c : cases) {
        for (const qint64 quota : {4LL << 20, 1LL << 30}) {
            SCOPED_TRACE(std::string(c.figures) + " quota " + std::to_string(quota));
            TestStore ts;
            SetQuota(ts, quota);
            ts.put("a.bin", Pattern(1000000, 1));
            ts.put("Src/five.bin", Pattern(5000000, 3));
            QString text =
                QString::fromUtf8(testing_support::FileBytes(ts.folder + "/accounts.ini"));
            text.replace("[alice]\n", QString("[alice]\n%1\n").arg(c.figures));
            testing_support::WriteFile(ts.folder + "/accounts.ini", text.toUtf8());
            auto e = SignedIn();
            EXPECT_EQ(Recorded(ts.folder), 6000000) << "after the sign-in";
            QString from = "/users/alice/Files/Src/five.bin", to = "/users/alice/Files/copy.bin";
            const bool fits = quota > 11000000;
            EXPECT_EQ(e->CopyItem(from, to), fits) << e->GetErrorText().toStdString();
            EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
            EXPECT_EQ(OnDisk(ts.folder), fits ? 11000000 : 6000000);
        }
    }
}

// An import whose step cannot begin (the store is held by another program, or the account's
// change lock cannot be made) changes nothing: not even the folders it was to import into.
TEST(UsedSpace, AnImportThatCannotBeginMakesNothing) {
    const QString source = testing_support::NewTempFolder() + "/import";
    testing_support::WriteFile(source + "/a.txt", "alpha");
    struct Case {
        const char* what;
        bool holdStore;
    } cases[] = {{"the store is held", true}, {"the change lock cannot be made", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        std::optional<testing_support::StoreLockHolder> holder;
        if (c.holdStore) {
            holder.emplace(ts.folder, true, 6 * LocalStore::kLockWaitMs);
            ASSERT_TRUE(holder->Holding());
        } else {
            ASSERT_TRUE(QDir().mkpath(ts.folder + "/users/alice/changes.lock"));
        }
        const auto before = Tree(ts.folder + "/users/alice");
        QProcess tool;
        tool.start(QStringLiteral(ORVANE_BIN_DIR) + "/orvane-store",
                   {"import", ts.folder, "alice", source, "--to", "New/Deep"});
        ASSERT_TRUE(tool.waitForFinished(-1));
        EXPECT_NE(tool.exitCode(), 0);
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_TRUE(c.holdStore ? err.contains("busy") : err.contains("cannot be locked"))
            << err.toStdString();
        EXPECT_EQ(Tree(ts.folder + "/users/alice"), before);
        EXPECT_FALSE(QFileInfo::exists(ts.files() + "/New"));
        EXPECT_FALSE(QFileInfo::exists(ts.versions() + "/New"));
        if (holder) {
            EXPECT_FALSE(holder->KilledBySafety());
        }
    }
}

// Another program holds the store when a step that changed files comes to record its end (a
// delete of a folder, paused after its first file while the store is taken): the step waits the
// store's bound, its files stay deleted, and the figure stays marked unknown, never the figure
// from before. Once the store is free the next sign-in records the true figure.
TEST(UsedSpace, AStoreHeldWhenAStepEndsLeavesTheFigureUnknownNotWrong) {
    if (qEnvironmentVariable(kChildRole) == "delete") {
        InstallMonitor();
        bool paused = false;
        Script().cancelDelete = [&](const QString&) {
            if (!paused) {
                paused = true;
                Say("paused");
                WaitForGo();
            }
            return false;
        };
        auto e = ChildEngine();
        QString victim = "/users/alice/Files/Victim/";
        Say(e->DeleteFolder(victim, false, false) ? "deleted" : "failed: " + e->GetErrorText());
        return;
    }
    TestStore ts;
    FillFolder(ts, "Victim", 50, 4096);
    ts.put("keep.txt", "kept");
    {
        auto e = SignedIn();
        ASSERT_FALSE(e->GetQuotaInfo().isEmpty()) << e->GetErrorText().toStdString();
        ASSERT_EQ(Recorded(ts.folder), 50 * 4096 + 4);
    }
    std::unique_ptr<QProcess> child = StartChild("delete", ts.folder);
    ASSERT_TRUE(ReadUntil(*child, [](const QString& l) { return l == "paused"; }));
    {
        testing_support::StoreLockHolder holder(ts.folder, true, 6 * LocalStore::kLockWaitMs);
        ASSERT_TRUE(holder.Holding());
        Go(*child);
        EXPECT_EQ(EndOf(*child), "deleted");
        EXPECT_FALSE(holder.KilledBySafety());
    }
    EXPECT_FALSE(QFileInfo::exists(ts.files() + "/Victim"));
    EXPECT_EQ(Recorded(ts.folder), -1) << "a figure was recorded without the store";
    auto e = SignedIn();
    EXPECT_EQ(Recorded(ts.folder), 4);
    EXPECT_EQ(Recorded(ts.folder), OnDisk(ts.folder));
}

// The folder listings of this program: a listing of the folder marked here ends with an error
// (EIO, as a failing disk gives) after a few entries, as if the rest could not be read.
namespace {
std::atomic<ino_t> failingFolder{0};
constexpr int kEntriesBeforeFailure = 3;  // "." and ".." among them
std::mutex listingsLock;
std::map<DIR*, int> listed;
}  // namespace

extern "C" struct dirent* readdir(DIR* d) {
    using Real = struct dirent* (*)(DIR*);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "readdir"));
    struct stat st {};
    if (failingFolder != 0 && ::fstat(::dirfd(d), &st) == 0 && st.st_ino == failingFolder) {
        std::lock_guard<std::mutex> hold(listingsLock);
        if (listed[d]++ >= kEntriesBeforeFailure) {
            listed.erase(d);
            errno = EIO;
            return nullptr;
        }
    }
    return real(d);
}

// A folder whose listing fails part-way holds entries that were not counted: a recount (the
// engine's disk-space update, as Recalculate asks for) and the sign-in's count leave the figure
// unknown, never the sum of what was read. Once the folder reads whole again the figure is true.
TEST(UsedSpace, AListingThatFailsPartWayLeavesTheFigureUnknown) {
    for (const char* folder : {"", "/Docs"}) {
        SCOPED_TRACE(std::string("the listing of Files") + folder + " fails");
        TestStore ts;
        ts.put("top.bin", Pattern(321000, 1));
        for (int i = 0; i < 4; ++i) ts.put(QString("Docs/d%1.txt").arg(i), Pattern(2, i));
        ts.put("z.bin", Pattern(8, 2));
        {
            auto e = SignedIn();
            ASSERT_FALSE(e->GetQuotaInfo().isEmpty()) << e->GetErrorText().toStdString();
            ASSERT_EQ(Recorded(ts.folder), 321016);
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(ts.files() + folder).constData(), &st), 0);
        failingFolder = st.st_ino;
        auto e = SignedIn();
        QString action = "KXDiskSpaceUpdate";
        e->AccountAction(action);
        EXPECT_EQ(Recorded(ts.folder), -1) << "a part count was kept by the recount";
        SignedIn();  // finds the figure unknown and counts again
        EXPECT_EQ(Recorded(ts.folder), -1) << "a part count was kept by the sign-in";
        failingFolder = 0;
        e->AccountAction(action);
        EXPECT_EQ(Recorded(ts.folder), 321016);
    }
}
