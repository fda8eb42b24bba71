// The item-set procedures of Transfer that no window calls, and the backup-side helpers they
// use: emptying sets, filling the scheduled-backup set from a backup set, walking an older
// tree into the item sets, and the session file the transfer log copies into.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "../support/TestSupport.h"
#include "backupside/BackupSets.h"
#include "backupside/clsProgressDisplay.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/Runtime.h"
#include "platform/TextFile.h"
#include "restore/LegacyTreeView.h"

using namespace testing_support;

namespace {
const QChar kSep(8);

QStringList items(const StringCollection& c) {
    return c.items();
}
QStringList keys(const StringCollection& c) {
    QStringList out;
    for (int i = 1; i <= c.Count(); ++i) out << c.Key(i);
    return out;
}
// The trace lines written while f runs.
QStringList traced(const std::function<void()>& f) {
    const int before = TraceLines().size();
    f();
    return TraceLines().mid(before);
}
}  // namespace

TEST(UnwiredItemSets, ClearingTheDirectoryContentSets) {
    colLocalDirContent.Add("a");
    colLocalDirContent.Add("b");
    EXPECT_EQ(
        traced([] { Transfer->Trf_ClearEnumLocalDirContent(); }),
        (QStringList{"Enter Trf_ClearEnumLocalDirContent", "Exit Trf_ClearEnumLocalDirContent"}));
    EXPECT_EQ(colLocalDirContent.Count(), 0);
    // Empty already: enter and exit, nothing else. (The trace keeps the lines trimmed.)
    EXPECT_EQ(
        traced([] { Transfer->Trf_ClearEnumRemoteDirContent(); }),
        (QStringList{"Enter Trf_ClearEnumRemoteDirContent", "Exit Trf_ClearEnumRemoteDirContent"}));
}

TEST(UnwiredItemSets, BackupSetRecordsFillTheScheduledSet) {
    EXPECT_EQ(GetBackSetName("Daily" + QString(kSep) + "/home/ann/"), "Daily");
    EXPECT_EQ(GetBackSetName("no separator"), "");

    colBacksetData.Add("Weekly" + QString(kSep) + "/srv/");
    colBacksetData.Add("Daily" + QString(kSep) + "/home/ann/Docs/" + kSep + "/home/ann/a.txt");
    colBacksetData.Add("Daily" + QString(kSep) + "/second/match/");
    colBackupItemSet.Add("D_/old");
    colSchBackupItemSet.Add("F_/old");

    EXPECT_TRUE(Transfer->Trf_FillBackupSetEnum("Daily"));
    EXPECT_EQ(items(colSchBackupItemSet), (QStringList{"D_/home/ann/Docs", "F_/home/ann/a.txt"}));
    EXPECT_EQ(keys(colSchBackupItemSet), (QStringList{"1", "2"}));
    EXPECT_EQ(colBackupItemSet.Count(), 0);
    EXPECT_TRUE(TraceLines().contains("Exit Trf_PutTransferSetAsBackupSet"));

    // Names compare exactly; a name no record has empties both sets and adds nothing.
    const QStringList lines =
        traced([] { EXPECT_FALSE(Transfer->Trf_FillBackupSetEnum("daily")); });
    EXPECT_EQ(colSchBackupItemSet.Count(), 0);
    EXPECT_TRUE(lines.contains("Enter Trf_FillBackupSetEnum daily"));
    EXPECT_FALSE(lines.contains("Exit Trf_PutTransferSetAsBackupSet"));
}

TEST(UnwiredItemSets, TheRemoteSizeOfAKey) {
    struct {
        QString key;
        double added;
        QString trace;
    } cases[] = {
        {"x~1024#srv/a.txt", 1024, ""},
        {"x~ 2048 #srv/a.txt", 2048, ""},
        {"x~#srv/a.txt", 0, ""},
        {"x~   #srv/a.txt", 0, ""},
        {"5000000000#srv/a.txt", 5000000000.0, ""},  // no "~": from the start
        {"x~12", 0, "5Invalid procedure call or argument"},
        {"x#srv~12", 0, "5Invalid procedure call or argument"},
        {"x~1k#srv", 0, "13Type mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        dRestoreSetSize = 0;
        const QStringList lines =
            traced([&] { clsProgressDisplay->time_getremotetrfsetsize(c.key); });
        EXPECT_EQ(dRestoreSetSize, c.added);
        EXPECT_EQ(lines, c.trace.isEmpty() ? QStringList{} : QStringList{c.trace});
    }
}

TEST(UnwiredItemSets, WalkingTheLocalTree) {
    LegacyTreeView t;
    t.Name = "LocalTreeView";
    const int root = t.Add(0, "RDesktop", "mycomp", "My Computer");
    const int home = t.Add(root, "/home", "folder", "My Computer//home", true);
    t.Add(home, "/home/inner", "folder", "My Computer//home/inner", true);  // not visited
    const int usr = t.Add(root, "/usr", "open", "My Computer//usr");
    t.Add(usr, "/usr/a.txt", "file", "My Computer//usr/a.txt", true);
    t.Add(usr, "/usr/odd", "mycomp", "My Computer//usr/odd", true);  // no item for this image
    t.Add(root, "/data", "Drive", "My Computer//data", true);

    Transfer->Trf_TraverseTree(nullptr, t, root);
    const QStringList expected{"D_/home/", "F_/usr/a.txt", "D_/data/"};
    EXPECT_EQ(items(colBackupItemSet), expected);
    EXPECT_EQ(keys(colBackupItemSet), (QStringList{"/home2", "/usr/a.txt5", "/data7"}));
    EXPECT_EQ(items(colSchBackupItemSet), expected);

    // While a job runs only the scheduled-backup set is filled.
    colBackupItemSet.Clear();
    colSchBackupItemSet.Clear();
    bRestoreRunning = true;
    Transfer->Trf_TraverseTree(nullptr, t, root);
    bRestoreRunning = false;
    EXPECT_EQ(colBackupItemSet.Count(), 0);
    EXPECT_EQ(items(colSchBackupItemSet), expected);

    // A key already in a set ends that level of the walk with a trace line; the level above
    // goes on.
    colBackupItemSet.Clear();
    colSchBackupItemSet.Clear();
    colSchBackupItemSet.Add("F_/usr/a.txt", "/usr/a.txt5");
    const QStringList lines = traced([&] { Transfer->Trf_TraverseTree(nullptr, t, root); });
    ASSERT_EQ(lines.size(), 1) << lines.join("|").toStdString();
    EXPECT_TRUE(lines[0].startsWith("Traverse tree 457  This key is already associated"));
    EXPECT_EQ(items(colSchBackupItemSet), (QStringList{"F_/usr/a.txt", "D_/home/", "D_/data/"}));

    // Another tree's name adds nothing; an index that is no node is traced.
    t.Name = "SomeTree";
    colSchBackupItemSet.Clear();
    Transfer->Trf_TraverseTree(nullptr, t, root);
    EXPECT_EQ(colSchBackupItemSet.Count(), 0);
    EXPECT_EQ(traced([&] { Transfer->Trf_TraverseTree(nullptr, t, 99); }),
              QStringList{"Traverse tree 35600  Index out of bounds"});
}

TEST(UnwiredItemSets, WalkingTheRemoteTree) {
    iWebDavServerLen = 4;
    LegacyTreeView t;
    t.Name = "RemoteTreeView";
    const int root = t.Add(0, "root", "folder", "root");
    t.Add(root, "k~0#srv1/users/ann/Files/Docs/", "folder", "", true);
    t.Add(root, "k~1500#srv1/users/ann/Files/b.txt ", "file", "", true);
    const int sub = t.Add(root, "k~0#srv1/users/ann/Files/Sub/", "open", "");
    t.Add(sub, "k~500#srv1/users/ann/Files/Sub/c.txt", "file", "", true);
    t.Add(root, "k~700#srv1/users/ann/Files/d.txt", "file", "");  // unchecked file: skipped

    dRestoreSetSize = 0;
    Transfer->Trf_TraverseTree(nullptr, t, root);
    // The key is cut as it stands (a trailing blank stays); the size is read from it trimmed.
    EXPECT_EQ(items(colRestoreItemSet),
              (QStringList{"D_/users/ann/Files/Docs/", "F_/users/ann/Files/b.txt ",
                           "F_/users/ann/Files/Sub/c.txt"}));
    EXPECT_EQ(keys(colRestoreItemSet).last(), "/users/ann/Files/Sub/c.txt5");
    EXPECT_EQ(dRestoreSetSize, 2000);
}

TEST(UnwiredItemSets, SessionFileTakesTheTransferLogLines) {
    platform::SetNow(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)));
    const QString name = "Restore 03-07-2024  14-05-09.txt";
    const QString path = DataFolder() + "/Session/" + name;
    const QStringList lines = traced([] { Transfer->Trf_CreateSession("Restore"); });
    EXPECT_EQ(lines, (QStringList{"Enter Trf_CreateSession()", "exit Trf_CreateSession()" + name}));
    EXPECT_EQ(strSessionFileName, name);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(FileBytes(path), "");  // created empty
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());

    Options->Opt_WriteInto_TransferLog("Restored é € 中", 1);
    const QByteArray first = FileBytes(path);
    ASSERT_TRUE(first.startsWith("\xFF\xFE"));  // the mark before the first UTF-16 line
    EXPECT_TRUE(platform::ReadAllText(path).endsWith("Restored é € 中\r\n"));

    // The same type in the same second: the same name, and the file is kept as it is.
    Transfer->Trf_CreateSession("Restore");
    EXPECT_EQ(strSessionFileName, name);
    EXPECT_EQ(FileBytes(path), first);

    // After a reset the lines go to the transfer log alone.
    EXPECT_EQ(traced([] { Transfer->Trf_ResetSession(); }),
              (QStringList{"Enter Trf_ResetSession()", "Exit Trf_ResetSession()"}));
    Options->Opt_WriteInto_TransferLog("not copied", 0);
    EXPECT_EQ(FileBytes(path), first);

    // A type that is not part of one file name opens no session.
    for (const QString& bad : {QString("../x"), QString("a/b"), QString("..")}) {
        Transfer->Trf_CreateSession(bad);
        EXPECT_EQ(strSessionFileName, "");
    }
    EXPECT_EQ(QDir(DataFolder() + "/Session").entryList(QDir::Files), QStringList{name});
    platform::SetNow(QDateTime());
}
