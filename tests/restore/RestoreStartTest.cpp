// The destination check and the start of a restore from the destination window: refusals,
// the options handed to the engine, what follows the engine's answer, and the session log.
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "../support/NullEngine.h"
#include "RestoreTestSupport.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/IniFile.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "remoteops/frmSearchRemote.h"
#include "reports/SessionLogs.h"
#include "restore/frmProgressDisplay.h"
#include "restore/frmreswizscr3.h"
#include "restore/wizard.h"

using namespace restoretest;
using namespace testing_support;
using forms::TreeNode;

namespace {

// A scripted engine: records the restore call and answers as set.
struct Script {
    // Returned by Restore; the cases in WhatTheUserIsToldAfterTheEngine set 1 for a completed
    // restore, 2 when some items failed and 0 when it was stopped, and the messages that follow
    // depend on it.
    short status = 1;
    // Handed back by GetErrorText; the messages and the transfer log quote only its first line
    // after "Reason:", as the "stopped" case shows with its two-line text.
    QString error = "engine error";
    // When set, Restore still records its arguments, writes the log name and runs during before it
    // throws, so the failure comes after the details file already names a session log.
    bool throws = false;
    // Written as the details file's session log, as the engine does. Null: a new log in the
    // Session folder, of a name of its own, as each restore's log is.
    QString sessionPath;
    // Run inside Restore after the details file is written and before it returns or throws;
    // AFailureInsideTheStart uses it to unload the destination window mid-restore.
    std::function<void()> during;
    // Counts Restore calls. Tests compare it before and after a press to prove that no restore
    // began, and its value numbers the default log's name.
    int restores = 0;
    // The arguments of the last call. Their defaults are the opposite of what the wizard passes
    // (true flags, reserved -1), so a false or 0 seen afterwards can only have come from the call.
    QString destination;
    bool uncompress = false, incremental = true, mirror = true, original = true;
    int reserved = -1;
    QStringList items;
};
// Global because the factory builds engines with no arguments. SetUp points it at the fixture's
// own Script for each test.
Script* script = nullptr;

// Stands in the engine's place through the factory and overrides only the restore call and its
// error text.
class ScriptedEngine : public NullEngine {
  public:
    // Records the items, destination and flags, picks the session log's name, stores it in the
    // details file and then answers as the script says. original is a reference but is only read
    // here.
    short Restore(StringCollection& items, double&, const QString&, const QString&,
                  const QString& dest, bool uncompress, bool incremental, bool mirror, int reserved,
                  bool& original) override {
        ++script->restores;
        script->items = items.items();
        script->destination = dest;
        script->uncompress = uncompress;
        script->incremental = incremental;
        script->mirror = mirror;
        script->reserved = reserved;
        script->original = original;
        // A null sessionPath makes a fresh name per call, two digits wide with zero padding. For
        // example, the third call makes "Restore 01-02-2024  10-00-03.txt" in the Session folder.
        QString log = script->sessionPath;
        if (log.isNull()) {
            log = DataFolder() + QString("/Session/Restore 01-02-2024  10-00-%1.txt")
                                     .arg(script->restores, 2, 10, QLatin1Char('0'));
            QDir().mkpath(DataFolder() + "/Session");
        }
        // A file is written only for the made-up name. A given sessionPath goes into the details
        // file as it stands, so tests can name missing files, files outside the folder or links.
        if (script->sessionPath.isNull()) WriteFile(log, "log");
        // The details file is loaded, changed and saved again, so its other keys stay as they
        // were. Only SessionFileRestore changes.
        platform::IniDocument ini =
            platform::IniDocument::Load(DataFolder() + "/OrvaneDetails.ini");
        ini.SetValue("Orvane", "SessionFileRestore", log);
        ini.Save(DataFolder() + "/OrvaneDetails.ini");
        // Runs after the log name is stored, so a window closed here still leaves a log for the
        // program to find.
        if (script->during) script->during();
        if (script->throws) throw VbError(5, "engine failed");
        return script->status;
    }
    QString GetErrorText() override { return script->error; }
};

class RestoreStart : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets a new fixture and so a fresh Script with default answers. The global
        // pointer must be reset here, or it would point into the previous test's fixture.
        script = &s;
        // Each engine the program asks for is a new ScriptedEngine. All of them report to the same
        // script.
        SetServiceEngineFactory(
            []() -> std::unique_ptr<IServiceEngine> { return std::make_unique<ScriptedEngine>(); });
        // ASSERT stops the test right here when login fails. Nothing below runs without a
        // logged-in user.
        ASSERT_TRUE(clsController->Cont_login("ann", "pw"));
        // Made before the window is built so the tree lists Desktop/Work. Most tests restore into
        // it.
        QDir().mkpath(home.desktop() + "/Work");
        // These pointers belong to this window instance. Tests that unload the window must fetch
        // them again, as several below do.
        w = frmreswizscr3.instance();
        tree = frmreswizscr3->LocalTreeView;
        // The first top node is the one the cases call "My Files". Child looks its children up by
        // name.
        files = tree->NodeItem(1);
        desktop = Child(files, "Desktop");
    }
    // Fills the restore set as the main window's Restore does.
    void fillSet() {
        // One item and a size of 5. Tests later see Count 1 while the wizard is kept, and Count 0
        // with size 0 once a restore has left it.
        colRestoreItemSet.Clear();
        colRestoreItemSet.Add("F_/users/ann/Files/a.txt");
        dRestoreSetSize = 5;
    }
    // Selects the node and presses Restore; returns the message texts shown.
    QStringList pressRestore(TreeNode* node) {
        // Any earlier texts are cleared and four answers are queued, enough for every message one
        // press can raise. The answers left over are dropped so they cannot carry into the next
        // case.
        tree->setSelectedItem(node);
        MesgBoxForm::AnsweredTexts().clear();
        for (int i = 0; i < 4; ++i) MesgBoxForm::QueueAnswer(7);
        w->wiz_res3_next_Click();
        MesgBoxForm::QueuedAnswers().clear();
        return MesgBoxForm::AnsweredTexts();
    }
    Script s;
    Home home;
    frmreswizscr3Form* w = nullptr;
    forms::UniTreeViewMC* tree = nullptr;
    TreeNode* files = nullptr;
    TreeNode* desktop = nullptr;
};

// Texts compared exactly. k133 is the log question asked after a restore has run; the minimized
// case expects a variant with a space before the line breaks.
const QString k129 = "Select the folder/drive under 'My Files' to restore your data.";
const QString k131 =
    "Unable to continue with the restore operation. Ensure that disk is not full or write "
    "protected.";
const QString k133 = "Do you want to view the logs for the restore operation now?\r\n\r\n";

// Records the names of entries made in a folder or any folder below it, through whichever path
// they were made (the watches are on the folders themselves), also when they are removed again.
class EntriesMade {
  public:
    // Non-blocking, so names() stops reading once the queue is empty instead of waiting for more
    // events.
    explicit EntriesMade(const QString& root) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0) << std::strerror(errno);
        // inotify watches one folder at a time. The root and each folder below it, hidden ones
        // included, get their own watch. A folder made later is itself recorded as a name but is
        // not watched.
        watch(root);
        QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) watch(it.next());
    }
    ~EntriesMade() { ::close(fd_); }
    // Every name made since the watch began.
    QStringList names() {
        // Aligned for inotify_event so the cast below reads each event header at a proper address.
        alignas(inotify_event) char buf[64 * 1024];
        // Reading goes on until read returns 0 or fails, which a non-blocking descriptor does once
        // the queue is empty. Names gather across calls.
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                // Events about the watched folder itself carry no name (len 0) and are skipped.
                if (e->len) names_ << QString::fromUtf8(e->name);
                // len counts the name with its padding, so header plus len reaches the next event.
                p += sizeof(inotify_event) + e->len;
            }
        }
        return names_;
    }

  private:
    // Only creations and moves into a folder are watched. IN_ONLYDIR refuses paths that are not
    // folders, and IN_DONT_FOLLOW watches a link rather than its target. A failed watch fails the
    // test without stopping it.
    void watch(const QString& folder) {
        EXPECT_GE(::inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                                      IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW),
                  0)
            << folder.toStdString();
    }
    int fd_;
    QStringList names_;
};
}  // namespace

TEST_F(RestoreStart, RefusedDestinationsStartNothing) {
    // A read-only folder in the desktop, and a read-only drive of its own.
    const QString readOnly = home.desktop() + "/ReadOnly";
    const QString roDrive = NewTempFolder() + "/rodrive";
    QDir().mkpath(readOnly);
    QDir().mkpath(roDrive);
    // MakeReadOnly returns an empty text on success, or the reason it could not. The test is
    // skipped only when the first folder cannot be made read-only.
    const QString why = MakeReadOnly(readOnly);
    if (!why.isEmpty())
        GTEST_SKIP() << "cannot make a folder read-only here: " << why.toStdString();
    ASSERT_EQ(MakeReadOnly(roDrive), "");
    // The program's own writability check must already see the folder as read-only. Otherwise the
    // case below would test nothing.
    ASSERT_FALSE(objStrUtil->IsFolderWritable(readOnly));
    // Appends a mountinfo line that makes roDrive a mount point with the ro option. The tree
    // should then show it under My Computer as a read-only drive.
    WriteFile(home.mountinfo, FileBytes(home.mountinfo) + "9 1 0:77 / " + roDrive.toUtf8() +
                                  " ro - ext4 /dev/vdz rw\n");
    // The window is built again so its tree shows the new mount and the ReadOnly folder. Every
    // node pointer from SetUp is stale after Unload.
    frmreswizscr3.Unload();
    bExitingWizard = true;  // closing keeps the set (an earlier wizard has been left)
    w = frmreswizscr3.instance();
    tree = frmreswizscr3->LocalTreeView;
    files = tree->NodeItem(1);
    desktop = Child(files, "Desktop");

    TreeNode* pictures = Child(files, "Pictures");
    StringCollection fileEntry;
    // A file entry under Pictures, so the tree holds a file node for the "a file" case to select.
    fileEntry.Add("99>1/1/2024>12>" + home.root + "/Pictures//photo.jpg");
    TreeViewControl->addChildNodes(pictures, fileEntry, false, false);
    TreeNode* photo = Child(pictures, "photo.jpg");
    ASSERT_NE(photo, nullptr);
    // The node is taken while Work still exists, and the folder is then removed. The tree keeps a
    // node whose folder is gone.
    TreeNode* missing = Child(desktop, "Work");
    QDir(home.desktop() + "/Work").removeRecursively();
    // Drive nodes under My Computer are named by their full path.
    TreeNode* roDriveNode = Child(Child(files, "My Computer"), roDrive);
    ASSERT_NE(roDriveNode, nullptr);
    TreeNode* roFolder = Child(desktop, "ReadOnly");
    ASSERT_NE(roFolder, nullptr);

    // messages lists the expected texts in order. logLine is the expected information line in the
    // transfer log, and empty means no "Unable to continue" line may appear.
    struct Case {
        const char* what;
        TreeNode* node;
        bool emptySet;
        QStringList messages;
        QString logLine;
    } cases[] = {
        {"nothing selected",
         nullptr,
         false,
         {k129, "Click on a folder/drive under 'My Files' to restore your data."},
         ""},
        {"nothing selected, nothing to restore",
         nullptr,
         true,
         {k129, "Select\"'My Orvane'\"contents for restore "},
         ""},
        {"My Computer", Child(files, "My Computer"), false, {k129}, ""},
        {"My Files", files, false, {k129}, ""},
        {"a file", photo, false, {k129}, ""},
        {"a read-only folder",
         roFolder,
         false,
         {k131},
         "Unable to continue the restore operation. Check the permissions of the destination "
         "folder : " +
             readOnly + "/"},
        {"a read-only drive",
         roDriveNode,
         false,
         {k131},
         "Unable to continue the restore operation. Make sure that the disk is not full or write "
         "protected."},
        // Not the disk's fault: the folder is said to be unavailable.
        {"a folder removed after the tree was built",
         missing,
         false,
         {home.desktop() + "/Work/ folder is not available "},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.emptySet)
            colRestoreItemSet.Clear();
        else
            fillSet();
        // The transfer log is deleted before each case, so the checks below see only this case's
        // lines.
        if (platform::FileExists(TransferLogPath())) platform::DeleteFile(TransferLogPath());
        EXPECT_EQ(pressRestore(c.node), c.messages);
        if (c.logLine.isEmpty())
            EXPECT_FALSE(TransferLog().contains("Unable to continue"));
        else
            EXPECT_TRUE(Logged("Information : ", c.logLine)) << TransferLog().toStdString();
        // Whatever the refusal, no engine call was made, the set is kept or stays empty, and the
        // window stays loaded with Restore enabled for another try.
        EXPECT_EQ(s.restores, 0);
        EXPECT_EQ(colRestoreItemSet.Count(), c.emptySet ? 0 : 1);
        EXPECT_FALSE(bRestoreRunning);
        EXPECT_TRUE(w->IsLoaded());
        EXPECT_TRUE(w->wiz_res3_next->Enabled());
    }
}

// A destination inside the backup store is refused with one message before anything is
// written there (the check that the folder can be written makes a probe file): the store's
// folder, a folder inside it, one reached through a link, and a folder of it shown elsewhere by
// a bind mount.
TEST_F(RestoreStart, ADestinationInsideTheStoreIsRefusedBeforeAnythingIsWrittenThere) {
    Store store(std::map<QString, QByteArray>{{"docs/a.txt", "alpha"}});
    // nodeOf drops the last character of each path before taking its name. The paths are therefore
    // expected to end in a separator; for example "…/docs/" gives the node "docs".
    const FoldersInsideTheStore inside(store);
    const QStringList& destinations = inside.paths;
    // The destinations shown in the tree, under "Music". A restore that started (as it must
    // not) leaves the window, which is then built again for the next case.
    auto nodeOf = [&](const QString& d) -> TreeNode* {
        // Fetched anew on each call, because a restore that started would have unloaded the
        // window.
        w = frmreswizscr3.instance();
        tree = frmreswizscr3->LocalTreeView;
        TreeNode* music = Child(tree->NodeItem(1), "Music");
        if (!music) return nullptr;
        // Entries are added once per window build. A rebuilt window starts with an empty Music
        // node and gets them again.
        if (music->ChildCount() == 0) {
            StringCollection entries;
            for (const QString& each : destinations) entries.Add("1>1/1/2024>0>" + each);
            TreeViewControl->addChildNodes(music, entries, false, false);
        }
        return Child(music, QFileInfo(d.chopped(1)).fileName());
    };
    // A snapshot of the store's contents. After each refused press it must match exactly.
    const auto before = Tree(store.folder);
    for (const QString& d : destinations) {
        SCOPED_TRACE(d.toStdString());
        TreeNode* node = nodeOf(d);
        ASSERT_NE(node, nullptr);
        fillSet();
        const int restores = s.restores;
        // Watching starts just before the press, so only names made by this press count. A probe
        // file made and then removed would still show up.
        EntriesMade made(store.folder);
        // Exactly one message, naming the destination. The empty names list then shows that no
        // probe file was made.
        EXPECT_EQ(pressRestore(node), QStringList{kDestinationInStoreText.arg(d)});
        EXPECT_EQ(made.names(), QStringList{});
        EXPECT_EQ(Tree(store.folder), before);
        EXPECT_EQ(s.restores, restores);
        EXPECT_EQ(colRestoreItemSet.Count(), 1);
        EXPECT_TRUE(w->IsLoaded() && w->wiz_res3_next->Enabled());
    }
}

TEST_F(RestoreStart, ValidationTable) {
    TreeNode* pictures = Child(files, "Pictures");
    StringCollection fileEntry;
    fileEntry.Add("99>1/1/2024>12>" + home.root + "/Pictures//photo.jpg");
    TreeViewControl->addChildNodes(pictures, fileEntry, false, false);
    TreeNode* work = Child(desktop, "Work");
    // The "/" drive under My Computer. The case "a drive, without any drive check" is valid even
    // with an unreadable mount table.
    TreeNode* root = Child(Child(files, "My Computer"), "/");
    const QString gone = home.root + "/Videos";
    // Never created, so reading this mount table fails.
    const QString unreadableTable = NewTempFolder() + "/no-table";
    struct Case {
        const char* what;
        TreeNode* node;
        bool emptySet;
        QString table;  // mount table to use ("" keeps the home's)
        QStringList messages;
        bool valid;
    } cases[] = {
        {"empty set", work, true, "", {"Select\"'My Orvane'\"contents for restore "}, false},
        {"no selection",
         nullptr,
         false,
         "",
         {"Click on a folder/drive under 'My Files' to restore your data."},
         false},
        {"My Computer",
         Child(files, "My Computer"),
         false,
         "",
         {"Click on a folder/drive under 'My Files' to restore your data."},
         false},
        {"a file",
         Child(pictures, "photo.jpg"),
         false,
         "",
         {"Click on a folder/drive under 'My Files' to restore your data."},
         false},
        {"a missing folder",
         Child(files, "Videos"),
         false,
         "",
         {gone + "/ folder is not available "},
         false},
        {"no drive holds it",
         work,
         false,
         unreadableTable,
         {"Selected drive does not exist."},
         false},
        {"a folder below a special folder", work, false, "", {}, true},
        {"a drive, without any drive check", root, false, unreadableTable, {}, true},
        {"My Files", files, false, "", {}, true},
    };
    // Removed after the case list has taken the Videos node, so that node points at a missing
    // folder.
    QDir(gone).removeRecursively();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for every case, so a case using the home's table is not left with the unreadable one
        // from an earlier case.
        platform::SetMountInfoFile(c.table.isEmpty() ? home.mountinfo : c.table);
        if (c.emptySet)
            colRestoreItemSet.Clear();
        else
            fillSet();
        tree->setSelectedItem(c.node);
        MesgBoxForm::AnsweredTexts().clear();
        // One answer queued per expected message. A valid case queues none.
        for (int i = 0; i < c.messages.size(); ++i) MesgBoxForm::QueueAnswer(0);
        EXPECT_EQ(Transfer->Trf_validateRestoreData(w), c.valid);
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), c.messages);
        // The last trace line joins the result to the name with no space, as in "Exit
        // Trf_validateRestoreDataTrue".
        EXPECT_EQ(TraceLines().last(),
                  QString("Exit Trf_validateRestoreData") + (c.valid ? "True" : "False"));
        // Validation leaves the selection as it found it.
        EXPECT_EQ(tree->SelectedItem(), c.node);
    }
}

// The older tree's drop check is called directly with a LegacyTreeNode. The first field chooses
// the rule, and the full path starts with "My Computer/".
TEST_F(RestoreStart, TheOlderTreesDropCheck) {
    const QString extra = NewTempFolder();
    // /media/absent is listed in the mount table and is expected to be reported as not ready.
    // /media/none is not listed and is expected to be reported as not existing.
    WriteFile(home.mountinfo,
              FileBytes(home.mountinfo) + "7 1 8:33 / /media/absent rw - vfat /dev/sdc1 rw\n");
    struct Case {
        LegacyTreeNode node;
        QStringList messages;
        bool valid;
    } cases[] = {
        {{"file", "My Computer/" + extra + "/a.txt"},
         {"Click on a folder/drive under 'My Files' to restore your data."},
         false},
        {{"mycomp", "My Computer"},
         {"Click on a folder/drive under 'My Files' to restore your data."},
         false},
        {{"folder", "My Computer/" + extra + "/gone/"},
         {extra + "/gone/ folder is not available "},
         false},
        {{"open", "My Computer/" + extra + "/"}, {}, true},
        {{"Drive", "My Computer//media/absent"},
         {"Selected /media/absent  drive is not ready. "},
         false},
        {{"CDROM", "My Computer//media/none"}, {"The selected drive does not exist."}, false},
        {{"Drive", "My Computer//"}, {}, true},
        {{"something", "My Computer/x"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node.FullPath.toStdString());
        MesgBoxForm::AnsweredTexts().clear();
        for (int i = 0; i < c.messages.size(); ++i) MesgBoxForm::QueueAnswer(0);
        EXPECT_EQ(Transfer->Trf_validateDnDRestoreData(c.node), c.valid);
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), c.messages);
        EXPECT_EQ(TraceLines().last(),
                  QString("Exit Trf_validateDnDRestoreData") + (c.valid ? "True" : "False"));
    }
}

// A missing, empty, "0" or unreadable UNCOMP value means no uncompressing. Both "1" and "-1" turn
// it on.
TEST_F(RestoreStart, TheEngineGetsTheCollapsedPathAndTheOptions) {
    struct Case {
        const char* uncomp;  // nullptr: not stored
        bool uncompress;
    } cases[] = {{nullptr, false}, {"", false},  {"0", false},
                 {"1", true},      {"-1", true}, {"abc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uncomp ? c.uncomp : "(none)");
        // The case that writes nothing comes first, so no earlier write is still stored when it
        // runs.
        if (c.uncomp) Transfer->Trf_WriteUserProfile("UNCOMP", c.uncomp);
        // A completed restore unloads the window, so every case after the first builds it again.
        if (!frmreswizscr3.IsLoaded()) {
            w = frmreswizscr3.instance();
            tree = frmreswizscr3->LocalTreeView;
            desktop = Child(tree->NodeItem(1), "Desktop");
        }
        fillSet();
        const int before = s.restores;
        // The log question is the only message; its queued answer does not open the log.
        EXPECT_EQ(pressRestore(Child(desktop, "Work")), QStringList({k133}));
        ASSERT_EQ(s.restores, before + 1);
        EXPECT_EQ(s.uncompress, c.uncompress);
        EXPECT_EQ(s.destination, home.desktop() + "/Work/");
        EXPECT_EQ(s.items, QStringList({"F_/users/ann/Files/a.txt"}));
        // The wizard always passes false flags and 0, unlike Script's defaults, so each of these
        // checks shows the value came from the call.
        EXPECT_FALSE(s.incremental);
        EXPECT_FALSE(s.mirror);
        EXPECT_EQ(s.reserved, 0);
        EXPECT_FALSE(s.original);
        EXPECT_EQ(strRestoreDestPath, home.desktop() + "/Work/");
        // The wizard is left: sets empty, window gone, flags clear.
        EXPECT_EQ(colRestoreItemSet.Count(), 0);
        EXPECT_EQ(dRestoreSetSize, 0);
        EXPECT_FALSE(bRestoreRunning);
        EXPECT_FALSE(frmreswizscr3.IsLoaded());
        EXPECT_TRUE(bExitingWizard);
    }
}

TEST_F(RestoreStart, WhatTheUserIsToldAfterTheEngine) {
    const QString notCompleted = "The restore was not completed.";
    const QString failedItems = "2 item(s) could not be restored; the session log names them.";
    const QString stopped = "The restore was stopped by the user.";
    struct Case {
        const char* what;
        short status;
        bool throws;
        QString error;
        QStringList messages;
        QString errorLine;  // the transfer log's error line ("" for none)
    } cases[] = {
        {"completed", 1, false, "", {k133}, ""},
        {"some items failed",
         2,
         false,
         failedItems,
         {notCompleted + "\r\nReason: " + failedItems, k133},
         notCompleted + " Reason: " + failedItems},
        {"stopped",
         0,
         false,
         stopped + "\r\nsecond line",
         {notCompleted + "\r\nReason: " + stopped, k133},
         notCompleted + " Reason: " + stopped},
        {"the engine call failed", 0, true, "stale", {notCompleted, k133}, notCompleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The older error set here must not surface. When the call throws, the message gives no
        // reason at all, neither that text nor "stale".
        s.status = c.status;
        s.throws = c.throws;
        s.error = c.error;
        strEngineError = "an older error";
        if (!frmreswizscr3.IsLoaded()) {
            w = frmreswizscr3.instance();
            tree = frmreswizscr3->LocalTreeView;
            desktop = Child(tree->NodeItem(1), "Desktop");
        }
        fillSet();
        if (platform::FileExists(TransferLogPath())) platform::DeleteFile(TransferLogPath());
        EXPECT_EQ(pressRestore(Child(desktop, "Work")), c.messages);
        // "Completed the Restore." is logged only when the case expects no error line. Each
        // outcome logs exactly one of the two.
        EXPECT_EQ(Logged("Information : ", "Completed the Restore."), c.errorLine.isEmpty());
        if (c.errorLine.isEmpty())
            EXPECT_FALSE(TransferLog().contains("Error       : "));
        else
            EXPECT_TRUE(Logged("Error       : ", c.errorLine)) << TransferLog().toStdString();
        // After every outcome the running flag is cleared, the set is empty, both windows are gone
        // and the main window's pointer is back to 0.
        EXPECT_FALSE(bRestoreRunning);
        EXPECT_EQ(colRestoreItemSet.Count(), 0);
        EXPECT_FALSE(frmProgressDisplay.IsLoaded());
        EXPECT_FALSE(frmreswizscr3.IsLoaded());
        EXPECT_EQ(Ruzud->MousePointer(), 0);
    }
}

TEST_F(RestoreStart, AFailureInsideTheStartLeavesEverythingUsable) {
    // The destination window goes away while the engine runs.
    s.during = [] { frmreswizscr3.Unload(); };
    fillSet();
    // Closing the window mid-restore ends the start without any message, yet the engine was still
    // called once.
    EXPECT_EQ(pressRestore(Child(desktop, "Work")), QStringList());
    EXPECT_EQ(s.restores, 1);
    EXPECT_FALSE(bRestoreRunning);
    // No job is still counted as in progress. A later restore can therefore start, as the second
    // half shows.
    EXPECT_FALSE(JobProgressCheck());
    EXPECT_EQ(Ruzud->MousePointer(), 0);
    // The failure is recorded only in the trace, under the form's procedure name.
    EXPECT_TRUE(TraceLines().contains(
        "Error in procedure ConfiremRestore of form frmreswizscr3. Reason: The window was closed "
        "during the restore"));
    // The window opens again, usable.
    s.during = nullptr;
    // A fresh instance and tree, since the old one was unloaded during the engine call.
    w = frmreswizscr3.instance();
    tree = frmreswizscr3->LocalTreeView;
    fillSet();
    EXPECT_EQ(pressRestore(Child(Child(tree->NodeItem(1), "Desktop"), "Work")),
              QStringList({k133}));
    EXPECT_EQ(s.restores, 2);
}

TEST_F(RestoreStart, MinimizedMainWindowAndRestoresFromTheSearchWindow) {
    // Minimized: the other question, and the window stays loaded but hidden.
    Ruzud->Show();
    // Minimized, the question text differs. The window is then hidden rather than unloaded, though
    // the set is still emptied.
    Ruzud->setWindowState(forms::vbMinimized);
    fillSet();
    EXPECT_EQ(
        pressRestore(Child(desktop, "Work")),
        QStringList({"Do you want to view the logs for the restore operation now? \r\n\r\n"}));
    EXPECT_TRUE(frmreswizscr3.IsLoaded());
    EXPECT_FALSE(w->Visible());
    EXPECT_TRUE(w->Enabled());
    EXPECT_EQ(colRestoreItemSet.Count(), 0);
    Ruzud->setWindowState(forms::vbNormal);

    // From the search window: it comes back after the question, and only when it closes does
    // the destination window go.
    bRestoreFromSearch = true;
    bool searchShown = false, destinationLoadedMeanwhile = false;
    // A zero-interval timer runs inside the modal loop. Once the search window is shown modally,
    // it records whether the destination window is still loaded and hides the search window so the
    // press can finish.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!frmSearchRemote.IsLoaded() || !frmSearchRemote->IsShownModal()) return;
        searchShown = true;
        destinationLoadedMeanwhile = frmreswizscr3.IsLoaded();
        frmSearchRemote->Hide();
    });
    watch.start();
    fillSet();
    EXPECT_EQ(pressRestore(Child(Child(tree->NodeItem(1), "Desktop"), "Work")),
              QStringList({k133}));
    EXPECT_TRUE(searchShown);
    EXPECT_TRUE(destinationLoadedMeanwhile);
    // The flag is cleared once the search window has closed, and only then is the destination
    // window unloaded.
    EXPECT_FALSE(bRestoreFromSearch);
    EXPECT_FALSE(frmreswizscr3.IsLoaded());
}

TEST_F(RestoreStart, OnlyASessionLogInTheSessionFolderIsOpened) {
    QString args;
    {
        const QString dir = NewTempFolder();
        args = dir + "/args";
        WriteFile(dir + "/o.sh",
                  QString("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(args).toUtf8());
        QFile::setPermissions(dir + "/o.sh", QFile::ReadOwner | QFile::ExeOwner);
        platform::SetShellOpener({dir + "/o.sh"});
    }
    const QString session = DataFolder() + "/Session";
    QDir().mkpath(session + "/sub");
    const QString good = session + "/Restore 01-02-2024  10-00-00.txt";
    WriteFile(good, "log");
    WriteFile(session + "/sub/nested.txt", "log");
    const QString outside = NewTempFolder() + "/secret.txt";
    WriteFile(outside, "secret");
    // A link inside Session pointing at a file outside it. The link is refused even though its
    // name sits in the folder.
    QFile::link(outside, session + "/link.txt");
    struct Case {
        QString path;
        bool opened;
    } cases[] = {{good, true},
                 {session + "/sub/nested.txt", true},
                 {session + "/../Session/" + QFileInfo(good).fileName(), true},
                 {outside, false},
                 {session + "/link.txt", false},
                 {session + "/missing.txt", false},
                 {session, false},
                 {session + "/../orvane.ini", false},
                 {"", false},
                 {"relative.txt", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsSessionLogFile(c.path), c.opened) << c.path.toStdString();
    // A link in the place of the Session folder itself leads elsewhere: nothing is opened
    // through it, not even a file of a log's name.
    ASSERT_TRUE(QDir().rename(session, session + ".real"));
    ASSERT_TRUE(QFile::link(session + ".real", session));
    EXPECT_FALSE(IsSessionLogFile(good));
    EXPECT_FALSE(IsSessionLogFile(session + "/sub/nested.txt"));
    ASSERT_TRUE(QFile::remove(session));
    ASSERT_TRUE(QDir().rename(session + ".real", session));

    // Through a restore into Desktop/Work, answering Yes to the log (and OK to a message).
    auto restoreWithLog = [&](const QString& sessionPath) {
        s.sessionPath = sessionPath;
        w = frmreswizscr3.instance();
        tree = frmreswizscr3->LocalTreeView;
        fillSet();
        tree->setSelectedItem(Child(Child(tree->NodeItem(1), "Desktop"), "Work"));
        MesgBoxForm::QueueAnswer(6);
        MesgBoxForm::QueueAnswer(0);
        MesgBoxForm::AnsweredTexts().clear();
        w->wiz_res3_next_Click();
        MesgBoxForm::QueuedAnswers().clear();
    };
    // Yes opens the named log.
    restoreWithLog(good);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{k133});
    // The opener received the good log's path exactly once.
    EXPECT_EQ(QString::fromUtf8(FileBytes(args)), good + "\n");
    // The user asked for the log: each way it cannot be opened is told, naming the reason; a
    // name outside opens nothing.
    const QString gone = NewTempFolder() + "/missing opener";
    struct Told {
        QString sessionPath, opener, reason;
    } told[] = {
        {outside, "", "It is not a session log in the Session folder."},
        {session + "/missing.txt", "", "File not found"},
        {good, gone,
         "The program that opens files and web pages (" + gone +
             ") is not installed or could not be started. On Debian it comes with the package "
             "xdg-utils."},
    };
    for (const Told& t : told) {
        // The opener stays set for later cases; only the last case changes it.
        if (!t.opener.isEmpty()) platform::SetShellOpener({t.opener});
        restoreWithLog(t.sessionPath);
        const QString prefix =
            t.opener.isEmpty() ? "Unable to open the session log " : "Unable to open the file ";
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
                  (QStringList{k133, prefix + t.sessionPath + "\r\nReason: " + t.reason}));
    }
    // None of the failed attempts reached the opener, since args still holds just the first path.
    EXPECT_EQ(QString::fromUtf8(FileBytes(args)), good + "\n");
    EXPECT_TRUE(TraceLines().contains("Session log not opened: " + outside));
    // A restore that names no log is not offered one.
    restoreWithLog("");
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList{"There is no session log of this restore to view.\r\nReason: the "
                          "restore named no session log of its own"});
}
