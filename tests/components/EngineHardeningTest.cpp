// The restore under a hostile or failing machine: store items that change kind or size while
// they are copied, leftovers of an interrupted restore, a destination inside the store, and
// links planted in the data folder.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "EngineTestSupport.h"
#include "components/engine/StoreFs.h"

using namespace enginetest;

namespace {

short restore(IServiceEngine& e, const QStringList& items, const QString& dest) {
    StringCollection set;
    for (const QString& i : items) set.Add(i);
    double total = 0;
    bool orig = false;
    return e.Restore(set, total, "alice", kPassword, dest, false, false, false, 0, orig);
}

// A restore of item to dest, refused (0, "inside the backup store") or failing its item (2).
struct StoreCase {
    QString dest, item;
    short result;
};

// Restores each case and checks its result, the refusal's reason, and that the store is as it was.
template <size_t N>
void expectStoreKeptFrom(const TestStore& ts, const StoreCase (&cases)[N]) {
    auto e = SignedIn();
    const auto before = Tree(ts.folder);
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.dest.toStdString());
        EXPECT_EQ(restore(*e, {c.item}, c.dest), c.result);
        if (c.result == 0) {
            EXPECT_TRUE(e->GetErrorText().contains("inside the backup store"))
                << e->GetErrorText().toStdString();
        }
        EXPECT_EQ(Tree(ts.folder), before);
    }
}

QString sessionLog() {
    const QStringList logs = QDir(DataFolder() + "/Session").entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(logs.size(), 1);
    return QString::fromUtf8(
        testing_support::FileBytes(DataFolder() + "/Session/" + logs.value(0)));
}

QStringList partFiles(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (p.contains(".orvane-")) out << p;
    }
    return out;
}

QByteArray raw(const QString& path) {
    return QFile::encodeName(path);
}

}  // namespace

// While the first file is copied, the second is replaced by something that is not a regular
// file: its copy fails at once with the reason, and the restore goes on.
TEST(EngineHardening, AStoreItemSwappedForASpecialFileFailsWithoutWaiting) {
    struct Case {
        const char* what;
        std::function<int(const QByteArray&)> make;
        const char* reason;
        bool needsRoot;
    } cases[] = {
        {"named pipe", [](const QByteArray& p) { return ::mkfifo(p.constData(), 0600); },
         "it is a named pipe (FIFO), not a regular file", false},
        {"character device",
         [](const QByteArray& p) { return ::mknod(p.constData(), S_IFCHR | 0600, makedev(1, 3)); },
         "it is a character device, not a regular file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::getuid() != 0) continue;
        TestStore ts;
        InstallMonitor();
        Script().progress.clear();
        ts.put("a.txt", "first");
        const QString swapped = ts.put("b.txt", "second");
        ts.put("c.txt", "third");
        bool done = false;
        Script().goOn = [&](const MonitorCall& call) {
            if (!done && call.preCall == 0 && call.fileName == "a.txt") {
                done = true;
                EXPECT_EQ(::unlink(raw(swapped).constData()), 0);
                EXPECT_EQ(c.make(raw(swapped)), 0);
            }
            return true;
        };
        auto e = SignedIn();
        const QString dest = testing_support::NewTempFolder();
        EXPECT_EQ(restore(*e, {"D_/users/alice/Files/"}, dest), 2);
        EXPECT_TRUE(done);
        EXPECT_EQ(Tree(dest),
                  (std::map<QString, QByteArray>{{"a.txt", "first"}, {"c.txt", "third"}}));
        const QString log = sessionLog();
        EXPECT_TRUE(log.contains(QString("Failed:    b.txt  Reason: the backup copy cannot be "
                                         "read: ") +
                                 c.reason))
            << log.toStdString();
        QDir(DataFolder() + "/Session").removeRecursively();
    }
}

// A file that changes size while it is copied is a failed item, never "Restored", and its
// temporary file goes.
TEST(EngineHardening, AFileThatShrinksOrGrowsDuringItsCopyFails) {
    struct Case {
        const char* what;
        qint64 newSize;
        const char* reason;
    } cases[] = {
        {"shrinks", 10 << 20, "the file shrank while it was copied"},
        {"grows", 41 << 20, "the file grew while it was copied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore ts;
        InstallMonitor();
        Script().progress.clear();
        const QString big = ts.put("big.bin", Pattern(40 << 20, 5));
        ts.put("z.txt", "last");
        bool changed = false;
        Script().goOn = [&](const MonitorCall& call) {
            if (!changed && call.fileName == "big.bin" && call.fileBuff > 0) {
                changed = true;
                EXPECT_EQ(::truncate(raw(big).constData(), c.newSize), 0);
            }
            return true;
        };
        auto e = SignedIn();
        const QString dest = testing_support::NewTempFolder();
        EXPECT_EQ(restore(*e, {"D_/users/alice/Files/"}, dest), 2);
        EXPECT_TRUE(changed);
        EXPECT_EQ(Tree(dest), (std::map<QString, QByteArray>{{"z.txt", "last"}}));
        EXPECT_TRUE(partFiles(dest).isEmpty());
        const QString log = sessionLog();
        EXPECT_TRUE(log.contains(QString("Failed:    big.bin  Reason: ") + c.reason))
            << log.toStdString();
        EXPECT_FALSE(log.contains("Restored:  big.bin")) << log.toStdString();
        QDir(DataFolder() + "/Session").removeRecursively();
    }
}

// Temporary files that a killed restore left in a folder are removed by the next restore that
// writes there; anything else of a like name (a folder, a link, another user's file, a name
// off the pattern) stays.
TEST(EngineHardening, LeftoversOfAKilledRestoreAreRemovedByTheNextOne) {
    TestStore ts;
    ts.put("docs/a.txt", "alpha");
    ts.put("top.txt", "top");
    auto e = SignedIn();
    const QString base = testing_support::NewTempFolder();
    const QString dest = base + "/dest", outside = base + "/outside.txt";
    testing_support::WriteFile(outside, "untouched");
    const QString ours1 = ".orvane-0123456789abcdef.part", ours2 = ".orvane-00000000000000ff.part";
    testing_support::WriteFile(dest + "/docs/" + ours1, "half a copy");
    testing_support::WriteFile(dest + "/" + ours2, "");
    const QStringList kept = {"docs/.orvane-0123456789ABCDEF.part", "docs/.orvane-0123.part",
                              "docs/.orvane-0123456789abcdef.part.txt",
                              "docs/orvane-0123456789abcdef.part"};
    for (const QString& k : kept) testing_support::WriteFile(dest + "/" + k, "mine");
    QDir().mkpath(dest + "/docs/.orvane-1111111111111111.part");
    ASSERT_EQ(::symlink(raw(outside).constData(),
                        raw(dest + "/docs/.orvane-2222222222222222.part").constData()),
              0);
    const QString others = dest + "/docs/.orvane-3333333333333333.part";
    testing_support::WriteFile(others, "another user's");
    const bool root = ::getuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(raw(others).constData(), 65534, 65534), 0);
    }

    ASSERT_EQ(restore(*e, {"D_/users/alice/Files/docs/", "F_/users/alice/Files/top.txt"}, dest), 1)
        << e->GetErrorText().toStdString();
    auto tree = Tree(dest);
    EXPECT_EQ(tree.count("docs/" + ours1), 0u);
    EXPECT_EQ(tree.count(ours2), 0u);
    EXPECT_EQ(tree["docs/a.txt"], "alpha");
    EXPECT_EQ(tree["top.txt"], "top");
    for (const QString& k : kept) EXPECT_EQ(tree[k], "mine") << k.toStdString();
    EXPECT_TRUE(QFileInfo(dest + "/docs/.orvane-1111111111111111.part").isDir());
    EXPECT_TRUE(QFileInfo(dest + "/docs/.orvane-2222222222222222.part").isSymLink());
    if (root) {
        EXPECT_EQ(tree["docs/.orvane-3333333333333333.part"], "another user's");
    }
    EXPECT_EQ(testing_support::FileBytes(outside), "untouched");
    const QString log = sessionLog();
    EXPECT_TRUE(log.contains("Removed:   docs/" + ours1)) << log.toStdString();
    EXPECT_TRUE(log.contains("Removed:   " + ours2)) << log.toStdString();
}

// A restore never writes into the backup: a destination inside the store (also through a
// link), the store itself, or a folder of the restore that is the store, are refused.
TEST(EngineHardening, ADestinationInsideTheStoreIsRefused) {
    TestStore ts;
    ts.put("docs/a.txt", "alpha");
    ts.put("store/b.txt", "a backup folder named like the store's folder");
    const QString link = testing_support::NewTempFolder() + "/into-store";
    ASSERT_EQ(::symlink(raw(ts.files()).constData(), raw(link).constData()), 0);
    const QString parent = QFileInfo(ts.folder).path();
    const StoreCase cases[] = {
        {ts.files() + "/docs", "D_/users/alice/Files/docs/", 0},
        {ts.files(), "F_/users/alice/Files/docs/a.txt", 0},
        {ts.folder, "D_/users/alice/Files/docs/", 0},
        {link, "D_/users/alice/Files/docs/", 0},
        // The store's parent is no part of the backup, but its folder "store" is the store.
        {parent, "D_/users/alice/Files/store/", 2},
    };
    expectStoreKeptFrom(ts, cases);
}

// A mount that shows a folder of the store somewhere else (a bind mount of the account's
// files) reaches the backup all the same: a destination in it, or one holding it, is refused.
// The mounts are made in a mount namespace of this test's own process.
TEST(EngineHardening, ABindMountOfAStoreFolderIsTheStoreToo) {
    if (::unshare(CLONE_NEWNS) != 0)
        GTEST_SKIP() << "no private mount namespace can be made here (it needs CAP_SYS_ADMIN): "
                     << std::strerror(errno);
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "the mounts cannot be kept private: " << std::strerror(errno);
    TestStore ts;
    ts.put("docs/a.txt", "alpha");
    const QString outside = testing_support::NewTempFolder();
    const QString boundFiles = outside + "/files", holder = outside + "/holder";
    ASSERT_TRUE(QDir().mkpath(boundFiles));
    ASSERT_TRUE(QDir().mkpath(holder + "/docs"));
    ASSERT_EQ(::mount(raw(ts.files()).constData(), raw(boundFiles).constData(), nullptr, MS_BIND,
                      nullptr),
              0)
        << std::strerror(errno);
    ASSERT_EQ(::mount(raw(ts.files() + "/docs").constData(), raw(holder + "/docs").constData(),
                      nullptr, MS_BIND, nullptr),
              0)
        << std::strerror(errno);
    const StoreCase cases[] = {
        {boundFiles, "D_/users/alice/Files/docs/", 0},
        {boundFiles + "/docs", "F_/users/alice/Files/docs/a.txt", 0},
        // The holder is no part of the backup, but its folder "docs" shows the store's.
        {holder, "D_/users/alice/Files/docs/", 2},
    };
    expectStoreKeptFrom(ts, cases);
}

// Links in the data folder in the place of the Session folder, the engine log or the details
// file are never written through.
TEST(EngineHardening, LinksInTheDataFolderAreNotFollowed) {
    for (const QString name : {"Session", "EngineLog.txt", "OrvaneDetails.ini"}) {
        SCOPED_TRACE(name.toStdString());
        TestStore ts;
        ts.put("a.txt", "alpha");
        const QString outside = testing_support::NewTempFolder();
        testing_support::WriteFile(outside + "/victim.txt", "untouched");
        const QString target = name == "Session" ? outside : outside + "/victim.txt";
        QDir(DataFolder()).removeRecursively();
        QDir().mkpath(DataFolder());
        ASSERT_EQ(::symlink(raw(target).constData(), raw(DataFolder() + "/" + name).constData()),
                  0);
        auto e = SignedIn();
        const QString dest = testing_support::NewTempFolder();
        EXPECT_NE(restore(*e, {"F_/users/alice/Files/a.txt"}, dest), 0);
        EXPECT_EQ(testing_support::FileBytes(dest + "/a.txt"), "alpha");
        EXPECT_EQ(Tree(outside), (std::map<QString, QByteArray>{{"victim.txt", "untouched"}}));
        const QString engineLog =
            QString::fromUtf8(testing_support::FileBytes(DataFolder() + "/EngineLog.txt"));
        EXPECT_TRUE(engineLog.contains("Signed in as alice")) << engineLog.toStdString();
        if (name == "Session") {
            EXPECT_TRUE(QFileInfo(DataFolder() + "/Session").isSymLink());
            EXPECT_TRUE(engineLog.contains("symbolic link")) << engineLog.toStdString();
        } else {
            EXPECT_FALSE(QFileInfo(DataFolder() + "/" + name).isSymLink());
        }
        e.reset();
    }
}

// A copy is given its final name only when complete, by this process or an unprivileged user,
// whichever way the file written without a name is named: directly, or through /proc (kernels
// that refuse the direct way). Every way leaves the final file with its bytes and nothing else.
TEST(EngineHardening, CopiesAreNamedWhenCompleteByAnyUser) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray source(50000, 'q');
    const QString src = tmp.path() + "/source.bin";
    testing_support::WriteFile(src, source);
    ASSERT_EQ(::chmod(raw(tmp.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(raw(src).constData(), 0644), 0);

    struct Case {
        const char* name;
        bool unprivileged;
        bool throughProc;
    };
    for (const Case& c : {Case{"self", false, false}, Case{"nobody", true, false},
                          Case{"self-proc", false, true}, Case{"nobody-proc", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.unprivileged && ::geteuid() != 0) continue;  // only root can become another user
        const QString dest = tmp.path() + "/" + c.name;
        ASSERT_TRUE(QDir().mkpath(dest));
        ASSERT_EQ(::chmod(raw(dest).constData(), 0777), 0);
        // The copy runs in a child, so that the unprivileged one can drop its rights.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (c.unprivileged && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
            if (c.throughProc) storefs::NameUnnamedFilesThroughProc();
            storefs::Fd in(::open(raw(src).constData(), O_RDONLY | O_CLOEXEC));
            storefs::Fd dir(::open(raw(dest).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!in.ok() || !dir.ok()) ::_exit(3);
            storefs::CopyOptions opt;
            opt.freshFolder = true;
            QString why;
            const auto r = storefs::CopyFileInto(in.get(), storefs::StatFd(in.get()), dir.get(),
                                                 "copy.bin", opt, {}, &why);
            ::_exit(r == storefs::CopyResult::Done ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(testing_support::FileBytes(dest + "/copy.bin"), source);
        EXPECT_EQ(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"copy.bin"});
        struct stat st {};
        ASSERT_EQ(::stat(raw(dest + "/copy.bin").constData(), &st), 0);
        EXPECT_EQ(st.st_uid, c.unprivileged ? 65534u : ::geteuid());
    }
}
