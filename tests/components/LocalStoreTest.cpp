// The local store: password hashes, version names, path parts, and the store tool and demo
// seed script run end to end as programs.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>
#include <map>
#include <optional>
#include <thread>

#include "../support/StoreLockHolder.h"
#include "EngineTestSupport.h"
#include "components/engine/RemotePath.h"

using namespace enginetest;

TEST(LocalStore, PasswordHashesAreSaltedAndVerified) {
    const QString h1 = LocalStore::HashPassword("correct horse");
    const QString h2 = LocalStore::HashPassword("correct horse");
    EXPECT_NE(h1, h2);
    EXPECT_TRUE(h1.startsWith("pbkdf2-sha256$"));
    EXPECT_FALSE(h1.contains("correct horse"));
    EXPECT_TRUE(LocalStore::VerifyPassword("correct horse", h1));
    EXPECT_TRUE(LocalStore::VerifyPassword("correct horse", h2));
    EXPECT_FALSE(LocalStore::VerifyPassword("correct horsE", h1));
    EXPECT_FALSE(LocalStore::VerifyPassword("", h1));
    for (QString bad : {QString(), QString("plain"), QString("pbkdf2-sha256$10$c2FsdA==$a2V5"),
                        QString("md5$120000$c2FsdA==$a2V5")})
        EXPECT_FALSE(LocalStore::VerifyPassword("x", bad)) << bad.toStdString();
}

// A hash written by the store before its key derivation moved to OpenSSL still matches.
TEST(LocalStore, HashesOfEarlierStoresStillVerify) {
    const QString earlier = QStringLiteral(
        "pbkdf2-sha256$120000$CTz5FyO+Bvgj5oSC4u6yew==$OlTlYRz/"
        "DWvVdcpc5Le4cMJHujVSdPyNnLN+dYuXnTc=");
    const QString password = QString::fromUtf8("Pässwörd€ 日本 #1");
    EXPECT_TRUE(LocalStore::VerifyPassword(password, earlier));
    EXPECT_FALSE(LocalStore::VerifyPassword(password + " ", earlier));
    LocalStore::ForgetVerifiedPasswords();

    // An account line of that store signs in.
    TestStore ts;
    QString accounts = QString::fromUtf8(testing_support::FileBytes(ts.folder + "/accounts.ini"));
    accounts.replace(QRegularExpression("password=[^\n]*"), "password=" + earlier);
    testing_support::WriteFile(ts.folder + "/accounts.ini", accounts.toUtf8());
    LocalServiceEngine e(ts.folder);
    EXPECT_TRUE(e.Login("alice", password, false)) << e.GetErrorText().toStdString();
}

// A password that matched a stored hash is remembered (as a keyed digest) until the store is
// told to forget, so the steps of one sign-in derive the key once; a wrong one never is.
TEST(LocalStore, AVerifiedPasswordIsDerivedOncePerSignIn) {
    const QString h1 = LocalStore::HashPassword("correct horse");
    const QString h2 = LocalStore::HashPassword("correct horse");
    LocalStore::ForgetVerifiedPasswords();
    struct Step {
        QString password, hash;
        bool forgetFirst, matches;
        int derived;
    } steps[] = {
        {"correct horse", h1, false, true, 1},   // checked: derived
        {"correct horse", h1, false, true, 0},   // remembered
        {"correct horsE", h1, false, false, 1},  // a wrong password is derived every time
        {"correct horsE", h1, false, false, 1},
        {"correct horse", h2, false, true, 1},  // another hash (another salt)
        {"correct horse", h1, true, true, 1},   // forgotten: derived again
    };
    for (const Step& st : steps) {
        if (st.forgetFirst) LocalStore::ForgetVerifiedPasswords();
        const qint64 before = LocalStore::KeyDerivations();
        EXPECT_EQ(LocalStore::VerifyPassword(st.password, st.hash), st.matches)
            << st.password.toStdString();
        EXPECT_EQ(LocalStore::KeyDerivations() - before, st.derived) << st.password.toStdString();
    }
}

TEST(LocalStore, VersionNamesRoundTrip) {
    struct {
        QString original, version;
    } cases[] = {{"report.txt", "report (2024-03-05 10-20-30).txt"},
                 {"archive.tar.gz", "archive.tar (2024-03-05 10-20-30).gz"},
                 {".bashrc", ".bashrc (2024-03-05 10-20-30)"},
                 {"noext", "noext (2024-03-05 10-20-30)"},
                 {"trailing.", "trailing. (2024-03-05 10-20-30)"}};
    for (const auto& c : cases) {
        EXPECT_EQ(LocalStore::VersionName(c.original, 1709634030), c.version);
        qint64 stamp = 0;
        EXPECT_EQ(LocalStore::OriginalOfVersion(c.version, &stamp).value_or("-"), c.original);
        EXPECT_EQ(stamp, 1709634030);
    }
    for (QString not_ : {QString("report.txt"), QString("report (2024-13-05 10-20-30).txt"),
                         QString("report (2024-03-05 10-20-30).tar.gz")})
        EXPECT_FALSE(LocalStore::OriginalOfVersion(not_)) << not_.toStdString();
}

TEST(RemotePath, FullPathsAreConfinedToTheAccount) {
    struct {
        QString path;
        bool ok;
    } cases[] = {{"/users/alice/Files/", true},
                 {"/users/alice/Files", true},
                 {"/users/Alice/Files/a/b.txt", true},
                 {"/users/%61lice/Files/a", true},
                 {"/users/alice/Files/a%20b/", true},
                 {"/users/alice/Files/100%", true},
                 {"/users/bob/Files/a", false},
                 {"/users/alice/files/a", false},
                 {"/users/alice/Versions/a", false},
                 {"/users/alice/Files/..", false},
                 {"/users/alice/Files/a/../../b", false},
                 {"/users/alice/Files/./a", false},
                 {"/users/alice/Files/%2e%2e/x", false},
                 {"/users/alice/Files/a%2Fb", false},
                 {"/users/alice/Files/a%00b", false},
                 {"/users/alice/Files/a//b", false},
                 {"/users/alice/Files/a\nb", false},
                 {"users/alice/Files/a", false},
                 {"/etc/passwd", false},
                 {"", false}};
    for (const auto& c : cases) {
        QString err;
        auto p = remotepath::ParseFull(c.path, "alice", &err);
        EXPECT_EQ(bool(p), c.ok) << c.path.toStdString() << " " << err.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(err.isEmpty());
            EXPECT_FALSE(err.contains('\n'));
        }
    }
    // One reading per path: the plain form as written, the encoded form (its account name
    // escaped) decoded once.
    auto p = remotepath::ParseFull("/users/alice/Files/my%20docs/a.txt", "alice", nullptr);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->parts, (QStringList{"my%20docs", "a.txt"}));
    EXPECT_FALSE(p->folderForm);
    const QString encoded = remotepath::EncodedFullPath("alice", {"my docs", "100%"}, true);
    EXPECT_EQ(encoded, "/users/%61%6C%69%63%65/Files/my%20docs/100%25/");
    p = remotepath::ParseFull(encoded, "alice", nullptr);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->parts, (QStringList{"my docs", "100%"}));
    EXPECT_TRUE(p->folderForm);
    EXPECT_EQ(p->shown, "/users/alice/Files/my docs/100%/");
    // Bytes that are no UTF-8 text are a name as written, never once escaped.
    EXPECT_TRUE(remotepath::ParseFull("/users/alice/Files/%FF", "alice", nullptr));
    EXPECT_FALSE(remotepath::ParseFull("/users/%61lice/Files/%FF", "alice", nullptr));
    EXPECT_FALSE(remotepath::ParseFull("/users/%61lice/Files/a%2Fb", "alice", nullptr));
}

namespace {

struct ToolRun {
    int code;
    QString out, err;
};

// The store tool (program, when given, is a copy of it); with asUid set, run as that user and
// its group alone.
ToolRun tool(const QStringList& args, const QByteArray& stdinBytes = {},
             std::optional<uid_t> asUid = std::nullopt, gid_t asGid = 0,
             const QString& program = QStringLiteral(ORVANE_BIN_DIR) + "/orvane-store") {
    QProcess p;
    if (asUid) testing_support::RunAs(p, *asUid, asGid);
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted()) << "build the orvane-store program first";
    p.write(stdinBytes);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

TEST(StoreTool, CreateAddPasswordFromStdinAndImportTwiceKeepingAVersion) {
    const QString base = testing_support::NewTempFolder();
    const QString store = base + "/store";
    ASSERT_EQ(tool({"create", store}).code, 0);
    EXPECT_EQ(QFileInfo(store).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    ToolRun add =
        tool({"add-account", store, "erin", "--email", "erin@example.org", "--quota", "2G"});
    ASSERT_EQ(add.code, 0) << add.err.toStdString();
    EXPECT_NE(
        tool({"add-account", store, "ERIN", "--email", "x@example.org", "--quota", "1G"}).code, 0);
    EXPECT_NE(
        tool({"add-account", store, "../evil", "--email", "x@example.org", "--quota", "1G"}).code,
        0);
    // Passwords never come from the command line.
    ToolRun argv = tool({"set-password", store, "erin", "--password=hunter2hunter2"});
    EXPECT_EQ(argv.code, 2);
    EXPECT_EQ(tool({"set-password", store, "erin"}, "short\n").code, 1);
    ASSERT_EQ(tool({"set-password", store, "erin"}, "erins-password\n").code, 0);
    EXPECT_FALSE(testing_support::FileBytes(store + "/accounts.ini").contains("erins-password"));

    const QString src = base + "/src";
    testing_support::WriteFile(src + "/notes/a.txt", "first");
    SetMtime(src + "/notes/a.txt", 1704067200);
    testing_support::WriteFile(src + "/b.txt", "bee");
    ASSERT_EQ(symlink("/etc/passwd", QFile::encodeName(src + "/link").constData()), 0);
    ToolRun first = tool({"import", store, "erin", src});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("2 added")) << first.out.toStdString();
    EXPECT_TRUE(first.err.contains("link")) << "the link is reported as skipped";
    testing_support::WriteFile(src + "/notes/a.txt", "second");
    ToolRun second = tool({"import", store, "erin", src});
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.contains("1 replaced")) << second.out.toStdString();
    EXPECT_TRUE(second.out.contains("1 unchanged")) << second.out.toStdString();

    const QString files = store + "/users/erin/Files";
    EXPECT_EQ(testing_support::FileBytes(files + "/notes/a.txt"), "second");
    EXPECT_EQ(testing_support::FileBytes(store +
                                         "/users/erin/Versions/notes/a (2024-01-01 00-00-00).txt"),
              "first");
    EXPECT_FALSE(QFileInfo::exists(files + "/link"));
    EXPECT_TRUE(tool({"list", store})
                    .out.contains("erin  email=erin@example.org  quota=2147483648  used=14"));
    EXPECT_EQ(tool({"has-account", store, "erin"}).code, 0);
    EXPECT_EQ(tool({"has-account", store, "nobody"}).code, 1);
    EXPECT_NE(tool({"import", store, "erin", src, "--to", "../outside"}).code, 0);
    EXPECT_NE(tool({"import", store, "erin", base}).code, 0) << "a folder holding the store";
    EXPECT_NE(tool({"import", store, "erin", files}).code, 0) << "a folder inside the store";

    // The engine signs in with the password given on standard input and shows the version.
    SetEngineStoreFolder(store);
    auto e = SignedIn("erin", "erins-password");
    bool on = true;
    ASSERT_EQ(e->EnableVersioning(on), 1);
    QString notes = "/users/erin/Files/notes/";
    StringCollection entries, snaps;
    ASSERT_TRUE(e->GetDirContents(notes, entries, snaps));
    EXPECT_EQ(entries.Count(), 2);
    EXPECT_EQ(snaps.Count(), 1);
}

// The store tool and a signed-in engine rewrite accounts.ini at the same time: the engine
// copies and deletes in a loop (each step writes the used space back), while the tool, a
// process of its own, changes the status a thousand times and the password now and then. Every
// change the tool reported is found afterwards, and so is the engine's last used space.
TEST(StoreTool, ChangesAreNotLostWhileAnEngineCopiesAndDeletes) {
    InstallMonitor();
    TestStore ts;
    ts.put("a.txt", Pattern(4096, 1));
    QString err;
    qint64 used = 0;
    ASSERT_TRUE(ts.store.RecountUsedBytes("alice", &used, &err)) << err.toStdString();
    ASSERT_EQ(used, 4096);

    std::atomic<bool> stop{false};
    std::atomic<int> engineSteps{0};
    std::thread engine([&] {
        auto e = SignedIn();
        while (!stop) {
            QString from = "/users/alice/Files/a.txt", to = "/users/alice/Files/b.txt";
            long status = 0;
            EXPECT_TRUE(e->CopyItem(from, to)) << e->GetErrorText().toStdString();
            EXPECT_TRUE(e->DeleteItem(to, status)) << e->GetErrorText().toStdString();
            ++engineSteps;
        }
    });
    while (engineSteps == 0) std::this_thread::yield();

    int lostStatus = 0, lostPassword = 0;
    QString password = kPassword;
    for (int round = 0; round < 1000; ++round) {
        const bool canceled = round % 2 == 0;
        ToolRun r =
            tool({"set-account", ts.folder, "alice", "--status", canceled ? "canceled" : "active"});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        if (round % 100 == 50) {
            password = QStringLiteral("password-of-round-%1").arg(round);
            ASSERT_EQ(tool({"set-password", ts.folder, "alice"}, password.toUtf8() + "\n").code, 0);
        }
        LocalStore now(ts.folder);
        ASSERT_TRUE(now.Load(&err)) << err.toStdString();
        const StoreAccount a = *now.Find("alice");
        if (a.status != (canceled ? AccountStatus::Canceled : AccountStatus::Active)) ++lostStatus;
        if (round % 100 == 50 && !LocalStore::VerifyPassword(password, a.passwordHash))
            ++lostPassword;
    }
    stop = true;
    engine.join();
    EXPECT_EQ(lostStatus, 0) << "status changes undone by the engine";
    EXPECT_EQ(lostPassword, 0) << "password changes undone by the engine";
    LocalStore after(ts.folder);
    ASSERT_TRUE(after.Load(&err)) << err.toStdString();
    EXPECT_EQ(after.Find("alice")->status, AccountStatus::Active);
    EXPECT_TRUE(LocalStore::VerifyPassword(password, after.Find("alice")->passwordHash));
    EXPECT_EQ(after.Find("alice")->usedBytes, 4096) << "the engine's own updates are kept too";
}

namespace {
// The store tool given at most limitMs; one still running then is killed.
struct TimedToolRun {
    int code = -1;
    QString err;
    qint64 ms = 0;
    bool finished = false;
};

TimedToolRun toolWithin(int limitMs, const QStringList& args) {
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(ORVANE_BIN_DIR) + "/orvane-store", args);
    EXPECT_TRUE(p.waitForStarted());
    p.closeWriteChannel();
    TimedToolRun r;
    r.finished = p.waitForFinished(limitMs);
    r.ms = clock.elapsed();
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.code = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Who owns a file, and its permission bits.
struct Owner {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool operator==(const Owner&) const = default;
};
void PrintTo(const Owner& o, std::ostream* os) {
    *os << o.uid << ':' << o.gid << " mode " << std::oct << o.mode << std::dec;
}

// A user and group that own the stores of the tests run by root.
constexpr uid_t kStoreUid = 4242;
constexpr gid_t kStoreGid = 4343;

Owner ownerOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return Owner{st.st_uid, st.st_gid, st.st_mode & 07777};
}

// Gives the folder and everything in it to the stores' user.
void giveAway(const QString& folder) {
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kStoreUid, kStoreGid), 0);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), kStoreUid, kStoreGid), 0);
}

// The owner and mode of the folder (".") and of every entry below it, by path.
std::map<QString, Owner> ownersBelow(const QString& folder) {
    std::map<QString, Owner> out{{".", ownerOf(folder)}};
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out[QDir(folder).relativeFilePath(path)] = ownerOf(path);
    }
    return out;
}

// Every entry of the store that root changed has the owner and mode of the same entry in the
// store the user changed with the same steps, and both have the same entries.
void expectAlike(const std::map<QString, Owner>& made, const std::map<QString, Owner>& wanted) {
    for (const auto& [path, owner] : made) {
        if (!wanted.count(path)) {
            ADD_FAILURE() << path.toStdString() << " only in the store root made";
        } else {
            EXPECT_EQ(owner, wanted.at(path)) << path.toStdString() << " in the store root made";
        }
    }
    for (const auto& [path, owner] : wanted)
        EXPECT_TRUE(made.count(path)) << path.toStdString() << " only in the store the user made";
}

// A folder for a test run by root: a copy of the store tool that the stores' user may run, and
// a source folder with a file at the top and one in a subfolder (its modified time set).
struct RootTestFolder {
    // The tool and the test program run as the stores' user: copies that user can reach.
    QString base = testing_support::NewFolderOthersCanReach();
    QString program = base + "/orvane-store";
    QString src = base + "/src";
    RootTestFolder() {
        EXPECT_TRUE(QFile::copy(QStringLiteral(ORVANE_BIN_DIR) + "/orvane-store", program));
        testing_support::WriteFile(src + "/top.txt", "top");
        testing_support::WriteFile(src + "/a/x.txt", "first x");
        SetMtime(src + "/a/x.txt", 1704067200);
    }
};
}  // namespace

// Another program holds the store's lock and is stopped in the middle of its change. A read
// and a change by the store tool each wait the store's bound and then fail, saying that the
// store is busy; nothing changes, and the stopped writer's temporary file stays, as it may
// still be at work on it. Once the lock is free a change goes through, and the temporary files
// that writers killed mid-write left behind are removed with it (only names such writes make).
TEST(StoreTool, ABusyStoreIsWaitedForWithinTheBoundAndNothingIsLost) {
    TestStore ts;
    const QString accounts = ts.folder + "/accounts.ini";
    const QByteArray before = testing_support::FileBytes(accounts);
    const QString leftover = ts.folder + "/accounts.ini.0badf00d.tmp";
    const QString notOurs = ts.folder + "/accounts.ini.notes.tmp";
    testing_support::WriteFile(leftover, "[alice]\npassword=pbkdf2");
    testing_support::WriteFile(notOurs, "kept");
    {
        testing_support::StoreLockHolder holder(ts.folder, true, 4 * LocalStore::kLockWaitMs);
        ASSERT_TRUE(holder.Holding());
        holder.Stop();
        for (const QStringList& args :
             {QStringList{"list", ts.folder},
              QStringList{"set-account", ts.folder, "alice", "--status", "canceled"}}) {
            SCOPED_TRACE(args.first().toStdString());
            const TimedToolRun r = toolWithin(LocalStore::kLockWaitMs + 2000, args);
            // What the tool saw says something of the store only while the other program held
            // its lock all along.
            QString why;
            ASSERT_TRUE(holder.StillHolding(&why)) << why.toStdString();
            ASSERT_TRUE(r.finished) << "still waiting " << r.ms << " ms after it started";
            EXPECT_EQ(r.code, 1);
            EXPECT_GE(r.ms, LocalStore::kLockWaitMs);
            EXPECT_TRUE(r.err.contains("is busy")) << r.err.toStdString();
            // It says what happened: the wait ran its course while the lock stayed taken.
            EXPECT_TRUE(r.err.contains("the wait ran out after 5 seconds")) << r.err.toStdString();
        }
        EXPECT_EQ(testing_support::FileBytes(accounts), before);
        EXPECT_TRUE(QFileInfo::exists(leftover));
        EXPECT_FALSE(holder.KilledBySafety());
    }
    const ToolRun changed = tool({"set-account", ts.folder, "alice", "--status", "canceled"});
    ASSERT_EQ(changed.code, 0) << changed.err.toStdString();
    EXPECT_TRUE(tool({"list", ts.folder}).out.contains("status=canceled"));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(notOurs));
    const QStringList temporaries =
        QDir(ts.folder).entryList({"accounts.ini.*.tmp"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(temporaries, QStringList{"accounts.ini.notes.tmp"});
}

// The store tool run by root on another user's store leaves it that user's: a rewritten
// accounts.ini keeps its owner, group and mode, the lock file is left as it was, and a lock or
// accounts file made new belongs to the store folder's owner.
TEST(StoreTool, RunByRootTheStoreStaysItsOwners) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run the store tool on another's store";
    constexpr uid_t kUid = kStoreUid;
    constexpr gid_t kGid = kStoreGid;

    const QString store = testing_support::NewTempFolder() + "/store";
    ASSERT_EQ(tool({"create", store}).code, 0);
    ASSERT_EQ(
        tool({"add-account", store, "erin", "--email", "erin@example.org", "--quota", "1G"}).code,
        0);
    giveAway(store);
    ASSERT_EQ(::chmod(QFile::encodeName(store + "/accounts.ini").constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(store + "/accounts.lock").constData(), 0644), 0);

    const ToolRun rewrite = tool({"set-account", store, "erin", "--quota", "2G"});
    ASSERT_EQ(rewrite.code, 0) << rewrite.err.toStdString();
    ASSERT_TRUE(testing_support::FileBytes(store + "/accounts.ini").contains("quota=2147483648"));
    EXPECT_EQ(ownerOf(store + "/accounts.ini"), (Owner{kUid, kGid, 0640}));
    EXPECT_EQ(ownerOf(store + "/accounts.lock"), (Owner{kUid, kGid, 0644}));

    ASSERT_TRUE(QFile::remove(store + "/accounts.lock"));
    ASSERT_EQ(tool({"list", store}).code, 0);
    EXPECT_EQ(ownerOf(store + "/accounts.lock"), (Owner{kUid, kGid, 0600}));

    const QString fresh = testing_support::NewTempFolder() + "/fresh";
    ASSERT_TRUE(QDir().mkpath(fresh));
    ASSERT_EQ(::chmod(QFile::encodeName(fresh).constData(), 0700), 0);
    giveAway(fresh);
    ASSERT_EQ(tool({"create", fresh}).code, 0);
    for (const char* name : {"/accounts.ini", "/accounts.lock"})
        EXPECT_EQ(ownerOf(fresh + name), (Owner{kUid, kGid, 0600})) << name;
}

// Everything the store tool run by root makes inside a user's store is that user's, with the
// modes a run of the user's own gives. The same steps build two stores in folders of the
// user: one run by root, one run as the user (create, add an account, import a tree of nested
// folders, import it again with a file changed so that its earlier version is kept, import
// below a target folder that does not exist yet). Every entry of the whole store has the same
// owner, group and mode in both. The user's own tool then reads and changes the account that
// root's runs made.
TEST(StoreTool, RunByRootEverythingItMakesInAStoreIsTheOwners) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run the store tool on another's store";
    const RootTestFolder folder;
    const QString &base = folder.base, &program = folder.program, &src = folder.src;
    testing_support::WriteFile(src + "/a/b/c/deep.txt", "deep");
    testing_support::WriteFile(src + "/a/run.sh", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(QFile::encodeName(src + "/a/run.sh").constData(), 0750), 0);
    ASSERT_TRUE(QDir().mkpath(src + "/empty"));
    giveAway(base);
    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0700), 0);

    const QStringList steps[] = {
        {"create", "STORE"},
        {"add-account", "STORE", "erin", "--email", "erin@example.org", "--quota", "1G"},
        {"import", "STORE", "erin", src},
        {"import", "STORE", "erin", src},  // after x.txt changed: the first content is a version
        {"import", "STORE", "erin", src + "/a", "--to", "later/on"},
    };
    auto build = [&](const QString& store, std::optional<uid_t> as) {
        ASSERT_EQ(::mkdir(QFile::encodeName(store).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(store).constData(), kStoreUid, kStoreGid), 0);
        testing_support::WriteFile(src + "/a/x.txt", "first x");
        SetMtime(src + "/a/x.txt", 1704067200);
        for (const QStringList& step : steps) {
            if (&step == &steps[3]) testing_support::WriteFile(src + "/a/x.txt", "second x");
            QStringList args = step;
            args.replaceInStrings(QRegularExpression("^STORE$"), store);
            const ToolRun r = tool(args, {}, as, kStoreGid, program);
            ASSERT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        }
    };
    const QString byRoot = base + "/by-root", byOwner = base + "/by-owner";
    build(byRoot, std::nullopt);
    build(byOwner, kStoreUid);

    const std::map<QString, Owner> made = ownersBelow(byRoot);
    const std::map<QString, Owner> wanted = ownersBelow(byOwner);
    for (const char* path :
         {"users/erin/Files/a/b/c/deep.txt", "users/erin/Versions/a/x (2024-01-01 00-00-00).txt",
          "users/erin/Files/later/on/run.sh", "users/erin/Versions/later/on", "accounts.lock"})
        EXPECT_TRUE(wanted.count(path)) << path << " is missing from the store the user made";
    for (const auto& [path, owner] : wanted)
        EXPECT_EQ(Owner({owner.uid, owner.gid, 0}), Owner({kStoreUid, kStoreGid, 0}))
            << path.toStdString() << " in the store the user made";
    expectAlike(made, wanted);

    // The user reads and changes what root made: a file replaced deep down (its version kept
    // in a versions folder root made), a new folder inside one of root's, the account's record.
    testing_support::WriteFile(src + "/a/b/c/deep.txt", "deeper");
    testing_support::WriteFile(src + "/a/b/c/d/new.txt", "new");
    giveAway(src);
    const ToolRun again = tool({"import", byRoot, "erin", src}, {}, kStoreUid, kStoreGid, program);
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains("1 added, 1 replaced")) << again.out.toStdString();
    const ToolRun change =
        tool({"set-account", byRoot, "erin", "--quota", "2G"}, {}, kStoreUid, kStoreGid, program);
    EXPECT_EQ(change.code, 0) << change.err.toStdString();
    const ToolRun list = tool({"list", byRoot}, {}, kStoreUid, kStoreGid, program);
    EXPECT_EQ(list.code, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains("quota=2147483648")) << list.out.toStdString();
    for (const ToolRun* r : {&again, &change, &list})
        EXPECT_FALSE(r->err.contains("permission denied")) << r->err.toStdString();
}

namespace {
// What a child of the engine-as-root test does, over the store ORVANE_ENGINE_STORE, signed in
// as erin; it says how each step went on its standard output.
void runEngineRole(const QString& role) {
    SetEngineStoreFolder(qEnvironmentVariable("ORVANE_ENGINE_STORE"));
    auto e = SignedIn("erin", "erins-password");
    const QString root = "/users/erin/Files/";
    auto say = [&](const char* step, bool ok) {
        std::printf("%s %s%s\n", ok ? "ok" : "failed", step,
                    ok ? "" : (": " + e->GetErrorText()).toUtf8().constData());
        std::fflush(stdout);
    };
    if (role == "steps") {
        QString dir = root + "New/";
        say("create", e->CreateDir(dir));
        QString from = root + "a/", to = root + "a copy/";
        say("copy folder", e->CopyItem(from, to));
        from = root + "top.txt", to = root + "top copy.txt";
        say("copy file", e->CopyItem(from, to));
        from = root + "a/x.txt", to = root + "New/x.txt";
        say("move", e->RenameItem(from, to, false));
    } else if (role == "after") {
        QString copy = root + "a copy/";
        say("delete", e->DeleteFolder(copy, false, false));
        QString from = root + "top.txt", to = root + "top 2.txt";
        say("copy", e->CopyItem(from, to));
    }
    QString action = "KXDiskSpaceUpdate";
    say("count", e->AccountAction(action) == 1);
}
}  // namespace

// The engine run by root on a user's store, as the store tool may be: everything it makes (the
// change lock, the Incoming folder, copies of folders and files, a new folder, the folder that
// earlier versions move into) belongs to the store folder's owner with the modes a run as that
// owner gives, so the same steps run by root and by the user leave two stores alike. The user
// then deletes the folder root's engine copied, copies through the Incoming folder root's
// engine made, and the count stays true. A folder the user cannot read (root's, made some other
// way) leaves the user's count unknown, not short.
TEST(LocalStore, TheEngineRunByRootGivesWhatItMakesToTheStoresOwner) {
    const QString role = qEnvironmentVariable("ORVANE_ENGINE_ROLE");
    if (!role.isEmpty()) return runEngineRole(role);
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run the engine on another's store";
    const RootTestFolder folder;
    const QString &base = folder.base, &program = folder.program, &src = folder.src;
    testing_support::WriteFile(src + "/a/b/deep.txt", "deep");
    ASSERT_TRUE(QDir().mkpath(base + "/tmp"));
    giveAway(base);
    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0700), 0);

    // A child of this case, run as root or as the user.
    auto run = [&](const QString& role, const QString& store, bool asUser) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVANE_ENGINE_ROLE", role);
        env.insert("ORVANE_ENGINE_STORE", store);
        env.insert("TMPDIR", base + "/tmp");
        child.setProcessChannelMode(QProcess::SeparateChannels);
        EXPECT_TRUE(asUser ? testing_support::StartThisCaseAgainAs(child, env, kStoreUid, kStoreGid)
                           : testing_support::StartThisCaseAgain(child, env));
        child.waitForFinished(-1);
        QStringList said;
        for (const QByteArray& l : child.readAllStandardOutput().split('\n'))
            if (l.startsWith("ok ") || l.startsWith("failed ")) said << QString::fromUtf8(l);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        return said;
    };
    auto build = [&](const QString& store, bool asUser) {
        ASSERT_EQ(::mkdir(QFile::encodeName(store).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(store).constData(), kStoreUid, kStoreGid), 0);
        testing_support::WriteFile(src + "/a/x.txt", "first x");
        SetMtime(src + "/a/x.txt", 1704067200);
        giveAway(src);
        for (const QStringList& args :
             {QStringList{"create", store},
              QStringList{"add-account", store, "erin", "--email", "erin@example.org", "--quota",
                          "1G", "--password-stdin"},
              QStringList{"import", store, "erin", src}}) {
            const ToolRun r = tool(args, "erins-password\n", kStoreUid, kStoreGid, program);
            ASSERT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        }
        testing_support::WriteFile(src + "/a/x.txt", "second x");
        giveAway(src);
        ASSERT_EQ(tool({"import", store, "erin", src}, {}, kStoreUid, kStoreGid, program).code, 0);
        // What the engine is to make itself.
        ASSERT_TRUE(QDir(store + "/users/erin/Incoming").removeRecursively());
        ASSERT_TRUE(QFile::remove(store + "/users/erin/changes.lock"));
        const QStringList said = run("steps", store, asUser);
        EXPECT_EQ(said, (QStringList{"ok create", "ok copy folder", "ok copy file", "ok move",
                                     "ok count"}));
    };
    const QString byRoot = base + "/by-root", byOwner = base + "/by-owner";
    build(byRoot, false);
    build(byOwner, true);

    const std::map<QString, Owner> made = ownersBelow(byRoot);
    const std::map<QString, Owner> wanted = ownersBelow(byOwner);
    for (const char* path :
         {"users/erin/changes.lock", "users/erin/Incoming", "users/erin/Files/a copy/b/deep.txt",
          "users/erin/Files/top copy.txt", "users/erin/Files/New/x.txt",
          "users/erin/Versions/New/x (2024-01-01 00-00-00).txt"})
        EXPECT_TRUE(wanted.count(path)) << path << " is missing from the store the user changed";
    expectAlike(made, wanted);

    // The user works on what root's engine made.
    EXPECT_EQ(run("after", byRoot, true), (QStringList{"ok delete", "ok copy", "ok count"}));
    LocalStore store(byRoot);
    QString err;
    ASSERT_TRUE(store.Load(&err)) << err.toStdString();
    qint64 onDisk = 0;
    QDirIterator it(byRoot + "/users/erin", QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("/Files/") || path.contains("/Versions/")) onDisk += it.fileInfo().size();
    }
    EXPECT_EQ(store.Find("erin")->usedBytes, onDisk);
    EXPECT_FALSE(QFileInfo::exists(byRoot + "/users/erin/Files/a copy"));

    // A folder of root's that the user cannot read: the user's count is not kept.
    testing_support::WriteFile(byRoot + "/users/erin/Files/Hidden/h.bin", QByteArray(1000, 'h'));
    ASSERT_EQ(::chmod(QFile::encodeName(byRoot + "/users/erin/Files/Hidden").constData(), 0700), 0);
    EXPECT_EQ(run("count", byRoot, true), QStringList{"ok count"});
    ASSERT_TRUE(store.Load(&err)) << err.toStdString();
    EXPECT_EQ(store.Find("erin")->usedBytes, -1) << "a count that missed a folder was kept";
}

TEST(StoreTool, DemoSeedScriptIsIdempotent) {
    const QString store = testing_support::NewTempFolder() + "/OrvaneStore";
    const QString script =
        QDir::cleanPath(QStringLiteral(ORVANE_TEST_DATA) + "/../../scripts/seed-demo-store.sh");
    auto seed = [&]() {
        QProcess p;
        p.start("bash", {script, ORVANE_BIN_DIR, store});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    seed();
    const auto firstTree = Tree(store);
    seed();
    EXPECT_EQ(Tree(store), firstTree);
    // An account that exists is left as it is: what the user deleted from it (a file, and a
    // whole folder) does not come back with the next run.
    const QString files = store + "/users/demo/Files/";
    ASSERT_TRUE(QFile::remove(files + "Music/playlist.m3u"));
    ASSERT_TRUE(QDir(files + "Documents").removeRecursively());
    const auto afterDelete = Tree(store);
    seed();
    EXPECT_EQ(Tree(store), afterDelete);
    EXPECT_FALSE(QFile::exists(files + "Music/playlist.m3u"));
    EXPECT_FALSE(QFile::exists(files + "Documents/budget.txt"));
    QStringList versions;
    for (const auto& [path, bytes] : firstTree)
        if (path.startsWith("users/demo/Versions/") && !path.endsWith('/')) versions << path;
    EXPECT_EQ(versions.size(), 1);

    SetEngineStoreFolder(store);
    auto e = SignedIn("demo", "demo1234");
    EXPECT_EQ(e->GetQuotaInfo(), "0/2048");
    LocalStore s(store);
    ASSERT_TRUE(s.Load(nullptr));
    EXPECT_EQ(s.Find("demo")->email, "demo@orvane-quillmere.example");
}

// Passwords the sign-in could never carry to the account lookup and back are refused with the
// reason, by add-account and set-password alike; the store is left as it was.
TEST(StoreTool, PasswordsTheSignInCannotCarryAreRefused) {
    const QString store = testing_support::NewTempFolder() + "/store";
    ASSERT_EQ(tool({"create", store}).code, 0);
    ASSERT_EQ(tool({"add-account", store, "erin", "--email", "erin@example.org", "--quota", "1G",
                    "--password-stdin"},
                   "first-password\n")
                  .code,
              0);
    struct Case {
        QString password;
        const char* reason;  // "" = accepted
    } cases[] = {
        {"pass:word-1", "\":\""},
        {":leading-colon", "\":\""},
        {" leading-blank", "blank"},
        {"trailing-blank ", "blank"},
        {"cjk-漢字-password", "Windows-1252"},
        {"emoji-\U0001F600-pw", "Windows-1252"},
        {"cyrillic-пароль", "Windows-1252"},
        {"tab\tinside-pw", "control"},
        {"Zoë-€uro-pass#1", ""},
        {"inner blank pw", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        const QByteArray before = testing_support::FileBytes(store + "/accounts.ini");
        const QByteArray in = c.password.toUtf8() + "\n";
        const QString fresh = QString("user%1").arg(n++);
        ToolRun add = tool({"add-account", store, fresh, "--email", fresh + "@example.org",
                            "--quota", "1G", "--password-stdin"},
                           in);
        ToolRun set = tool({"set-password", store, "erin"}, in);
        if (*c.reason) {
            for (const ToolRun& r : {add, set}) {
                EXPECT_EQ(r.code, 1);
                EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
                EXPECT_FALSE(r.err.contains(c.password)) << "a password is never shown";
            }
            EXPECT_EQ(testing_support::FileBytes(store + "/accounts.ini"), before);
        } else {
            EXPECT_EQ(add.code, 0) << add.err.toStdString();
            EXPECT_EQ(set.code, 0) << set.err.toStdString();
            SetEngineStoreFolder(store);
            SignedIn("erin", c.password);
            SignedIn(fresh, c.password);
        }
    }
}

// accounts.ini: an account without a valid status is not active (and the engine log says
// why); a damaged file is refused whole with a clear error, never read as far as it goes.
TEST(LocalStore, AccountsFileWithoutStatusOrDamagedIsNeverReadAsActive) {
    const QString hash = LocalStore::HashPassword(kPassword);
    const QString alice = "[alice]\npassword=" + hash + "\nemail=a@example.org\nquota=1024\n";
    const QString bob = "[bob]\npassword=" + hash + "\nemail=b@example.org\nquota=1024\n";
    struct Case {
        const char* what;
        QString text;
        const char* error;          // "" = the file loads
        AccountStatus aliceStatus;  // when it loads
        const char* note;           // engine-log line when it loads ("" = none)
    } cases[] = {
        {"complete", alice + "status=active\n" + bob + "status=canceled\n", "",
         AccountStatus::Active, ""},
        {"cut before the status line", bob + "status=canceled\n" + alice, "", AccountStatus::Other,
         "has no status"},
        {"unknown status", alice + "status=paused\n", "", AccountStatus::Other,
         "unknown status \"paused\""},
        {"empty status", alice + "status=\n", "", AccountStatus::Other, "unknown status"},
        {"status in upper case", alice + "status=ACTIVE\n", "", AccountStatus::Active, ""},
        {"garbage line", alice + "status=active\n\x01\x02garbage\n", "line 6", {}, ""},
        {"entry before any section", "status=active\n" + alice, "outside any account", {}, ""},
        {"duplicate section",
         alice + "status=canceled\n" + alice + "status=active\n",
         "a second time",
         {},
         ""},
        {"duplicate section in other case",
         alice + "status=canceled\n[ALICE]\nstatus=active\n",
         "a second time",
         {},
         ""},
        {"duplicate key", alice + "status=canceled\nstatus=active\n", "a second time", {}, ""},
        {"section that names no account", "[../x]\nstatus=active\n", "no valid account", {}, ""},
    };
    TestStore ts;
    const QString file = ts.folder + "/accounts.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::WriteFile(file, c.text.toUtf8());
        LocalStore s(ts.folder);
        QString err;
        QStringList notes;
        const bool loaded = s.Load(&err, &notes);
        QFile::remove(DataFolder() + "/EngineLog.txt");
        LocalServiceEngine e;
        QString folder = platform::ProgramFolder(), u = "alice", app = "OrvaneQM";
        int mode = 1;
        e.Init(folder, mode, u, app);
        const bool signedIn = e.Login("alice", kPassword, false);
        const QString engineLog =
            QString::fromUtf8(testing_support::FileBytes(DataFolder() + "/EngineLog.txt"));
        if (*c.error) {
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(err.contains("damaged") && err.contains(c.error)) << err.toStdString();
            EXPECT_TRUE(s.Accounts().isEmpty());
            EXPECT_FALSE(s.Find("alice"));
            EXPECT_FALSE(signedIn);
            EXPECT_TRUE(engineLog.contains(c.error)) << engineLog.toStdString();
            continue;
        }
        ASSERT_TRUE(loaded) << err.toStdString();
        ASSERT_TRUE(s.Find("alice"));
        EXPECT_EQ(s.Find("alice")->status, c.aliceStatus);
        EXPECT_EQ(signedIn, c.aliceStatus == AccountStatus::Active);
        if (*c.note) {
            EXPECT_EQ(notes.size(), 1);
            EXPECT_TRUE(notes.value(0).contains(c.note)) << notes.value(0).toStdString();
            EXPECT_TRUE(engineLog.contains(c.note)) << engineLog.toStdString();
        } else {
            EXPECT_TRUE(notes.isEmpty()) << notes.join("|").toStdString();
        }
    }
}

// A named pipe in the place of accounts.ini is refused at once, with the reason, by the store
// and by the engine's sign-in; the pipe stays as it was.
TEST(LocalStore, AFifoInThePlaceOfTheAccountsFileIsRefusedWithoutWaiting) {
    TestStore ts;
    const QString file = ts.folder + "/accounts.ini";
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    bool loaded = true;
    QString err;
    EXPECT_TRUE(testing_support::ReturnsWithoutAWriter(file, [&] {
        LocalStore s(ts.folder);
        loaded = s.Load(&err);
    })) << "the store waited for a writer";
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(err.contains("not a regular file")) << err.toStdString();
    bool signedIn = true;
    EXPECT_TRUE(testing_support::ReturnsWithoutAWriter(file, [&] {
        LocalServiceEngine e;
        signedIn = e.Login("alice", kPassword, false);
    })) << "the sign-in waited for a writer";
    EXPECT_FALSE(signedIn);
    EXPECT_TRUE(QFileInfo(file).exists() && !QFileInfo(file).isFile());
}
