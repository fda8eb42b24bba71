// The store tool when one system call fails for one chosen file: an import that cannot list
// or look at all of its source, or cannot give a stored file its time, reports what failed and
// exits non-zero; a change of accounts.ini whose new content cannot be put on disk leaves the
// old file as it was and exits non-zero.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <map>

#include "../components/ChildProgram.h"
#include "../components/EngineTestSupport.h"
#include "../support/FailCalls.h"
#include "../support/TestSupport.h"
#include "ReadFaults.h"

using failcalls::Rule;
using testing_support::FileBytes;
using testing_support::NewTempFolder;
using testing_support::WriteFile;

namespace {

struct ToolRun {
    int code = -1;
    QString out, err;
    QStringList hits;  // the failures given
};

// The real store tool, with the rules in force in it (given at least once unless mayMiss).
ToolRun Tool(const QStringList& args, const std::vector<Rule>& rules = {}, bool mayMiss = false) {
    const QString hitFile = NewTempFolder() + "/hits";
    QProcess p;
    p.setProcessEnvironment(failcalls::ChildEnvironment(rules, hitFile));
    p.start(QStringLiteral(ORVANE_BIN_DIR) + "/orvane-store", args);
    EXPECT_TRUE(p.waitForStarted()) << "build the orvane-store program first";
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    ToolRun r{p.exitCode(),
              QString::fromUtf8(p.readAllStandardOutput()),
              QString::fromUtf8(p.readAllStandardError()),
              {}};
    r.hits = QString::fromUtf8(FileBytes(hitFile)).split('\n', Qt::SkipEmptyParts);
    if (!rules.empty() && !mayMiss) {
        EXPECT_FALSE(r.hits.isEmpty()) << "the fault was never given";
    }
    return r;
}

// A store with the account "erin".
QString NewStore() {
    const QString store = NewTempFolder() + "/store";
    EXPECT_EQ(Tool({"create", store}).code, 0);
    const ToolRun add =
        Tool({"add-account", store, "erin", "--email", "erin@example.org", "--quota", "1G"});
    EXPECT_EQ(add.code, 0) << add.err.toStdString();
    return store;
}

// Stored files below the account's files root, relative path -> modified time.
std::map<QString, qint64> Stored(const QString& store) {
    std::map<QString, qint64> out;
    const QString root = store + "/users/erin/Files/";
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out[it.filePath().mid(root.size())] = it.fileInfo().lastModified().toSecsSinceEpoch();
    }
    return out;
}

}  // namespace

// An import of a folder of ten files whose listing is cut short, one of whose files cannot be
// looked at, or one of whose stored copies cannot get its time: the import names what failed,
// counts it and exits non-zero; what it stored carries the source's time. When only the count of
// the source before the import misses a file, what no longer fits that count is refused for
// that reason, not for a folder that grew.
TEST(StoreToolFaults, AnImportThatCannotReadOrSetAnEntryReportsItFailed) {
    struct Case {
        const char* what;
        Rule rule;
        QString message;  // the line naming what failed
    } cases[] = {
        {"the listing of Docs ends with an error after three files",
         {"readdir", "*/source/Docs", EIO, 5},
         "Docs/: cannot read the folder: input/output error"},
        {"Docs/f3.txt cannot be looked at",
         {"fstatat", "*/source/Docs/f3.txt", EIO},
         "Docs/f3.txt: cannot be read: input/output error"},
        {"Docs/f3.txt cannot be looked at by the first count alone",
         {"fstatat", "*/source/Docs/f3.txt", EIO, 0, 1},
         "Docs/f9.txt: a part of the folder could not be read when its size was counted before "
         "the import; not imported"},
        {"the first stored file's time cannot be set",
         {"futimens", "*/users/erin/Files/Docs/*", EIO, 0, 1},
         "Docs/f0.txt: its modified time cannot be set: input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString store = NewStore();
        const QString source = NewTempFolder() + "/source";
        for (int i = 0; i < 10; ++i) {
            const QString path = source + QString("/Docs/f%1.txt").arg(i);
            WriteFile(path, QByteArray(100 + i, 'a' + char(i)));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(1620000000),
                                      QFile::FileModificationTime));
        }
        const ToolRun r = Tool({"import", store, "erin", source}, {c.rule});
        EXPECT_NE(r.code, 0) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains("orvane-store: " + c.message + "\n")) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(" 1 failed.")) << r.out.toStdString();
        for (const auto& [rel, mtime] : Stored(store))
            EXPECT_EQ(mtime, 1620000000) << rel.toStdString();
    }
}

// A second import of the same ten files, where the read that compares Docs/f3.txt with its
// stored copy fails: the source's or the stored file's, at once, part way, or ending before the
// file's size. Unchanged content cannot be told from changed then: the file fails, named with
// the reason, and nothing of it is stored (no earlier version of the same content), so the
// used space stays the account's true figure.
TEST(StoreToolFaults, AnImportThatCannotCompareAFileFailsItAndKeepsNoVersion) {
    const QString source = NewTempFolder() + "/source";
    for (int i = 0; i < 10; ++i)
        WriteFile(source + QString("/Docs/f%1.txt").arg(i), enginetest::Pattern(3000, i));
    struct Side {
        const char* what;
        QString pattern;
        QString said;  // before the reason
    } sides[] = {
        {"the source", "*/source/Docs/f3.txt", "Docs/f3.txt: cannot be read: "},
        {"the stored file", "*/users/erin/Files/Docs/f3.txt",
         "Docs/f3.txt: the stored file cannot be read: "},
    };
    for (const Side& side : sides) {
        for (const readfaults::ReadFault& f : readfaults::Ways(1000)) {
            SCOPED_TRACE(std::string(side.what) + ": " + f.what);
            const QString store = NewStore();
            ASSERT_EQ(Tool({"import", store, "erin", source}).code, 0);
            const auto filesBefore = enginetest::Tree(store + "/users/erin/Files");
            // Only the comparison's read fails: a copy made afterwards reads the file whole.
            const ToolRun r = Tool({"import", store, "erin", source},
                                   {{"read", side.pattern.toStdString(), f.error, 0, 1, f.bytes}});
            EXPECT_NE(r.code, 0) << r.out.toStdString();
            EXPECT_TRUE(r.err.contains("orvane-store: " + side.said +
                                       f.Why("input/output error", 3000) + "\n"))
                << r.err.toStdString();
            EXPECT_TRUE(
                r.out.contains(" 0 replaced (earlier content kept as a version), 9 "
                               "unchanged, 0 skipped, 1 failed."))
                << r.out.toStdString();
            EXPECT_EQ(enginetest::Tree(store + "/users/erin/Versions"),
                      (std::map<QString, QByteArray>{}));
            EXPECT_EQ(enginetest::Tree(store + "/users/erin/Files"), filesBefore);
            EXPECT_EQ(enginetest::Recorded(store, "erin"), enginetest::OnDisk(store, "erin"));
        }
    }
}

// set-account and import, each with the flush (fsync) or the close of accounts.ini's new
// content failing: the tool says so and exits non-zero, accounts.ini stays byte for byte as it
// was, and no temporary of it is left.
TEST(StoreToolFaults, AnAccountsFileThatCannotBePutOnDiskIsNotReplaced) {
    for (const char* call : {"fsync", "close"}) {
        const QString source = NewTempFolder() + "/source";
        WriteFile(source + "/a.txt", "alpha");
        const QStringList runs[] = {{"set-account", "STORE", "erin", "--quota", "2G"},
                                    {"import", "STORE", "erin", source}};
        for (QStringList args : runs) {
            SCOPED_TRACE(std::string(call) + " during " + args[0].toStdString());
            const QString store = NewStore();
            args[1] = store;
            const QByteArray before = FileBytes(store + "/accounts.ini");
            ASSERT_TRUE(before.contains("[erin]"));
            const ToolRun r = Tool(args, {{call, "*/accounts.ini.*.tmp", EIO}});
            EXPECT_NE(r.code, 0) << r.out.toStdString();
            EXPECT_TRUE(
                r.err.contains("Cannot write " + store + "/accounts.ini: input/output error"))
                << r.err.toStdString();
            EXPECT_FALSE(r.out.contains("Updated the account")) << r.out.toStdString();
            EXPECT_EQ(FileBytes(store + "/accounts.ini"), before);
            EXPECT_EQ(QDir(store).entryList({"accounts.ini.*"}, QDir::AllEntries | QDir::Hidden),
                      QStringList());
        }
    }
}

// add-account and set-account over an accounts.ini of four accounts that cannot be read whole,
// with the fault put at each read of the file in turn: a read that fails at once, one that
// fails after the first 270 bytes, and a file that ends there before its size. Every run the
// fault reached says the store cannot be read and why, exits non-zero and writes nothing: every
// account stays as it was, byte for byte.
TEST(StoreToolFaults, AnAccountsFileThatCannotBeReadWholeIsNeverWrittenOver) {
    const QStringList runs[] = {
        {"add-account", "STORE", "dave", "--email", "dave@example.org", "--quota", "1G"},
        {"set-account", "STORE", "erin", "--quota", "3G"},
    };
    for (const readfaults::ReadFault& c : readfaults::Ways(270)) {
        for (QStringList args : runs) {
            int given = 0;
            for (int skip = 0; skip < 20; ++skip) {
                SCOPED_TRACE(std::string(c.what) + " during " + args[0].toStdString() + ", after " +
                             std::to_string(skip) + " reads");
                const QString store = NewStore();
                for (const char* name : {"alice", "bob", "carol"}) {
                    const ToolRun add = Tool({"add-account", store, name, "--email",
                                              QString(name) + "@example.org", "--quota", "2G"});
                    ASSERT_EQ(add.code, 0) << add.err.toStdString();
                }
                const QByteArray before = FileBytes(store + "/accounts.ini");
                ASSERT_GT(before.size(), 270);
                args[1] = store;
                const ToolRun r = Tool(args, {c.Rule("*/accounts.ini", skip)}, true);
                if (r.hits.isEmpty()) break;  // past the last read
                if (!readfaults::Given(r.hits)) continue;
                ++given;
                EXPECT_NE(r.code, 0) << r.out.toStdString();
                EXPECT_TRUE(r.err.contains("The account store " + store +
                                           " cannot be read: accounts.ini: " +
                                           c.Why("input/output error", before.size()) + "."))
                    << r.err.toStdString();
                EXPECT_FALSE(r.out.contains("the account")) << r.out.toStdString();
                EXPECT_EQ(FileBytes(store + "/accounts.ini"), before);
            }
            EXPECT_GE(given, 2) << "the command read accounts.ini fewer than twice";
        }
    }
}

// set-password on a terminal whose echo cannot be turned back on after the password was read:
// the password is set, and the tool says that the terminal stays silent and how to mend it.
TEST(StoreToolFaults, ATerminalLeftWithoutEchoIsSaid) {
    const QString store = NewStore();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));
    const int slave = ::open(QFile::encodeName(terminal).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    const QString hitFile = NewTempFolder() + "/hits";
    QProcess p;
    // Turning the echo off goes through; turning it back on fails.
    p.setProcessEnvironment(
        failcalls::ChildEnvironment({{"tcsetattr", "/dev/pts/*", EIO, 1}}, hitFile));
    p.setStandardInputFile(terminal);
    p.start(QStringLiteral(ORVANE_BIN_DIR) + "/orvane-store", {"set-password", store, "erin"});
    ASSERT_TRUE(p.waitForStarted());
    // Typed once the terminal no longer echoes (what is typed before that is thrown away).
    termios now{};
    while (::tcgetattr(slave, &now) == 0 && (now.c_lflag & ECHO) && !p.waitForFinished(10)) {
    }
    ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    const QByteArray typed = "erins-new-pw\n";
    ASSERT_EQ(::write(master, typed.constData(), size_t(typed.size())), typed.size());
    ASSERT_TRUE(p.waitForFinished(60000));
    ::close(slave);
    ::close(master);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_FALSE(QString::fromUtf8(FileBytes(hitFile)).isEmpty()) << "the fault was never given";
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("Set the password of erin.")) << out.toStdString();
    EXPECT_TRUE(
        err.contains("orvane-store: the terminal cannot be set to show the typing again "
                     "(input/output error); the password was read. \"stty echo\" shows "
                     "the typing again.\n"))
        << err.toStdString();
    LocalStore s(store);
    QString why;
    ASSERT_TRUE(s.Load(&why)) << why.toStdString();
    EXPECT_TRUE(LocalStore::VerifyPassword("erins-new-pw", s.Find("erin")->passwordHash));
}

namespace {

// The user and group whose store root changes.
constexpr uid_t kStoreUid = 4242;
constexpr gid_t kStoreGid = 4343;

// The store tool, as a copy the store's user can reach, run as that user.
ToolRun ToolAsOwner(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    testing_support::RunAs(p, kStoreUid, kStoreGid);
    p.start(testing_support::CopyOthersCanRun(QStringLiteral(ORVANE_BIN_DIR) + "/orvane-store"),
            args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return ToolRun{p.exitCode(),
                   QString::fromUtf8(p.readAllStandardOutput()),
                   QString::fromUtf8(p.readAllStandardError()),
                   {}};
}

void GiveToOwner(const QString& folder) {
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kStoreUid, kStoreGid), 0);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), kStoreUid, kStoreGid), 0);
}

// The entries of the folder (itself included) that do not belong to the store's user.
QStringList NotTheOwners(const QString& folder) {
    QStringList out;
    auto check = [&](const QString& path) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != kStoreUid ||
            st.st_gid != kStoreGid)
            out << QDir(folder).relativeFilePath(path);
    };
    check(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) check(it.next());
    return out;
}

}  // namespace

// Root changes a user's store (the store tool, or the engine run as root), and what it makes
// cannot be given to the store's owner: a rewritten accounts.ini, a new lock file of the store
// or of the account, or every item an import or the engine makes (the store folder cannot be
// looked at). The step fails and leaves nothing of it: everything in the store stays the user's,
// who then imports into it, as a copy of the tool they can reach, as before.
TEST(StoreToolFaults, RunByRootWhatCannotBeGivenToTheStoresOwnerIsNotMade) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can change another user's store";
    struct Case {
        const char* what;
        QStringList args;  // STORE and SOURCE stand for the store and a source folder; none: engine
        std::vector<Rule> rules;
        QString removed;  // made new by the step
        QString error;    // what the step says (a part of it)
    } cases[] = {
        {"accounts.ini cannot keep its owner",
         {"set-account", "STORE", "erin", "--quota", "2G"},
         {{"fchown", "*/store/accounts.ini.*.tmp", EIO}},
         "",
         "/accounts.ini: input/output error"},
        {"a new account lock cannot be given",
         {"import", "STORE", "erin", "SOURCE"},
         {{"fchown", "*/users/erin/changes.lock", EIO}, {"fchown", "*/users/erin/#*", EIO}},
         "users/erin/changes.lock",
         "cannot be locked: input/output error"},
        {"the store folder cannot be looked at for a new store lock",
         {"set-account", "STORE", "erin", "--quota", "2G"},
         {{"stat", "*/store", EIO}},
         "accounts.lock",
         "cannot be locked: input/output error"},
        {"the store folder cannot be looked at for an import",
         {"import", "STORE", "erin", "SOURCE"},
         {{"fstat", "*/store", EIO}},
         "",
         "cannot be opened: input/output error"},
        {"the store folder cannot be looked at for the engine's new folder",
         {},
         {{"fstat", "*/store", EIO}},
         "",
         "cannot be opened: input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The user's store and source folder, where the user can reach them.
        const QString base = testing_support::NewFolderOthersCanReach();
        const QString store = base + "/store", source = base + "/source";
        WriteFile(source + "/Docs/a.txt", "alpha");
        WriteFile(source + "/b.txt", "bee");
        GiveToOwner(base);
        for (const QStringList& args :
             {QStringList{"create", store},
              QStringList{"add-account", store, "erin", "--email", "erin@example.org", "--quota",
                          "1G", "--password-stdin"},
              QStringList{"import", store, "erin", source}}) {
            const ToolRun r = ToolAsOwner(args, "erins-password\n");
            ASSERT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        }
        WriteFile(source + "/b.txt", "bee, changed");
        WriteFile(source + "/New/c.txt", "sea");
        GiveToOwner(source);
        if (!c.removed.isEmpty()) {
            ASSERT_TRUE(QFile::remove(store + "/" + c.removed));
        }
        const QByteArray accountsBefore = FileBytes(store + "/accounts.ini");
        const auto filesBefore = enginetest::Tree(store + "/users/erin/Files");

        QString said;
        bool failed = false;
        if (c.args.isEmpty()) {
            SetEngineStoreFolder(store);
            auto e = enginetest::SignedIn("erin", "erins-password");
            failcalls::Set(c.rules);
            QString folder = "/users/erin/Files/Made by root/";
            failed = !e->CreateDir(folder);
            EXPECT_FALSE(failcalls::HitLines().isEmpty()) << "the fault was never given";
            failcalls::Clear();
            said = e->GetErrorText();
        } else {
            QStringList args = c.args;
            args.replaceInStrings("STORE", store).replaceInStrings("SOURCE", source);
            const ToolRun r = Tool(args, c.rules);
            failed = r.code != 0;
            said = r.err;
        }
        EXPECT_TRUE(failed) << said.toStdString();
        EXPECT_TRUE(said.contains(c.error)) << said.toStdString();
        EXPECT_EQ(NotTheOwners(store), QStringList());
        EXPECT_EQ(FileBytes(store + "/accounts.ini"), accountsBefore);
        EXPECT_EQ(enginetest::Tree(store + "/users/erin/Files"), filesBefore);
        if (!c.removed.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(store + "/" + c.removed));
        }
        // The user goes on with the store.
        const ToolRun after = ToolAsOwner({"import", store, "erin", source});
        EXPECT_EQ(after.code, 0) << after.err.toStdString();
        EXPECT_EQ(FileBytes(store + "/users/erin/Files/New/c.txt"), "sea");
    }
}

// Root changes a user's store whose accounts.ini (mode 0640) cannot be looked at when its new
// content is about to take the old file's owner and mode, or at any other look at it: the
// change is not made and the tool says why; accounts.ini stays as it was, its bytes, owner and
// mode. A run whose failing look did not matter made the change, and the file kept both.
TEST(StoreToolFaults, RunByRootAnAccountsFileThatCannotBeLookedAtKeepsItsOwnerAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can change another user's store";
    int looks = 0, failed = 0;
    for (int skip = 0;; ++skip) {
        SCOPED_TRACE("after " + std::to_string(skip) + " looks");
        const QString base = testing_support::NewFolderOthersCanReach();
        GiveToOwner(base);
        const QString store = base + "/store";
        ASSERT_EQ(ToolAsOwner({"create", store}).code, 0);
        const ToolRun add = ToolAsOwner(
            {"add-account", store, "erin", "--email", "erin@example.org", "--quota", "1G"});
        ASSERT_EQ(add.code, 0) << add.err.toStdString();
        const QString accounts = store + "/accounts.ini";
        ASSERT_EQ(::chmod(QFile::encodeName(accounts).constData(), 0640), 0);
        const QByteArray before = FileBytes(accounts);
        const ToolRun r = Tool({"set-account", store, "erin", "--quota", "2G"},
                               {{"lstat", "*/store/accounts.ini", EIO, skip, 1}}, true);
        if (r.hits.isEmpty()) break;  // past the last look
        ++looks;
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(accounts).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(st.st_uid, kStoreUid);
        EXPECT_EQ(st.st_gid, kStoreGid);
        if (r.code == 0) {
            EXPECT_TRUE(r.out.contains("Updated the account erin.")) << r.out.toStdString();
            EXPECT_TRUE(FileBytes(accounts).contains("quota=2147483648"));
            continue;
        }
        ++failed;
        EXPECT_TRUE(r.err.contains("Cannot write " + accounts + ": input/output error"))
            << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("Updated the account")) << r.out.toStdString();
        EXPECT_EQ(FileBytes(accounts), before);
    }
    std::printf("looks at accounts.ini failed in turn: %d; the change failed after %d\n", looks,
                failed);
    EXPECT_GE(failed, 2) << "the write looked at accounts.ini fewer than twice";
}
