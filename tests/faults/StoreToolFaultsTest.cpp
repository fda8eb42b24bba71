// The store tool when one system call fails for one chosen file: an import that cannot list
// or look at all of its source, or cannot give a stored file its time, reports what failed and
// exits non-zero; a change of accounts.ini whose new content cannot be put on disk leaves the
// old file as it was and exits non-zero.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <map>

#include "../support/FailCalls.h"
#include "../support/TestSupport.h"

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

// The real store tool, with the rules in force in it.
ToolRun Tool(const QStringList& args, const std::vector<Rule>& rules = {}) {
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
    if (!rules.empty()) {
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
// counts it and exits non-zero; what it stored carries the source's time.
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
