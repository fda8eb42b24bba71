// The main window's menu tree and the handlers of its items, on a signed-in account.
#include <QFile>

#include "../restore/RestoreTestSupport.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/Runtime.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"

using namespace restoretest;
using namespace testing_support;
using forms::Menu;
using forms::TreeNode;

namespace {
using Item = Menu* RuzudForm::*;

// Design of the tree: item, caption, parent (nullptr for a top-level menu), visible, enabled
// once the window has loaded (the items of windows still to come are off).
struct Row {
    // Member pointer into RuzudForm, read as r->*row.item, so every row must name a Menu* member
    // of the form.
    Item item;
    // The member's own spelling, filled in by M(x), which the test compares with Name(): each
    // item's design name must equal its member name.
    const char* name;
    // A caption of "-" marks a separator row; separators are actions too and count in the order
    // check.
    const char* caption;
    // Rows with nullptr here never enter the children map, so the place and order of top-level
    // menus are not checked; only the items under a parent are.
    Item parent;
    // Both are read straight after the form loads, before any sign-in, so they are the design
    // state. The fixture's calls (SetUp switches mnuDisconnect on) change some of them later.
    bool visible, enabled;
};
// Expands to two initializers, the member pointer and its name as a string, e.g. M(mnuTray) gives
// &RuzudForm::mnuTray, "mnuTray", so a row's name cannot drift from its member.
#define M(x) &RuzudForm::x, #x
// Row order is checked: each parent's items are compared with its menu's actions in table order,
// so a row moved here must also move in the form, and the reverse.
const Row kTree[] = {
    {M(mnuTray), "PopUp", nullptr, false, true},
    {M(mnuTrayMinimize), "Minimize", &RuzudForm::mnuTray, true, true},
    {M(mnuTrayMaximize), "Ma&ximize", &RuzudForm::mnuTray, true, true},
    {M(mnuTraySep), "-", &RuzudForm::mnuTray, true, true},
    {M(mnuTrayClose), "&Exit", &RuzudForm::mnuTray, true, true},
    {M(mnuTraySize), "&Size", &RuzudForm::mnuTray, false, true},
    {M(mnuTrayMove), "&Move", &RuzudForm::mnuTray, false, true},
    // (the tray items follow the window's state: a normal window has nothing to restore)
    {M(mnuTrayRestore), "&Restore", &RuzudForm::mnuTray, false, false},
    {M(popmnuremote), "popRemote", nullptr, false, true},
    {M(popmnucutremote), "Cut", &RuzudForm::popmnuremote, false, true},
    {M(popmnucopyremote), "Copy", &RuzudForm::popmnuremote, false, true},
    {M(popmnupasteremote), "Paste", &RuzudForm::popmnuremote, false, false},
    {M(popmnudelremote), "&Delete", &RuzudForm::popmnuremote, false, true},
    {M(mnuGetSize), "&Get folder size", &RuzudForm::popmnuremote, true, false},
    {M(popmnuRenameRemote), "&Rename", &RuzudForm::popmnuremote, false, true},
    {M(popmnucreateremdir), "&Create directory", &RuzudForm::popmnuremote, false, true},
    {M(popmnuremsep), "-", &RuzudForm::popmnuremote, true, true},
    {M(popmnuviewremote), "&Directory Info..", &RuzudForm::popmnuremote, false, true},
    {M(popmnuViewremdirinfo), "&View", &RuzudForm::popmnuviewremote, true, false},
    {M(popmnuvhideremdirinfo), "&Hide", &RuzudForm::popmnuviewremote, true, false},
    {M(popmnufindremote), "&Search", &RuzudForm::popmnuremote, true, true},
    {M(popmnurefremote), "&Refresh..", &RuzudForm::popmnuremote, true, true},
    {M(mnuHelp), "&Help", nullptr, false, true},
    {M(mnuLocal1), "Help Topics", &RuzudForm::mnuHelp, true, true},
    {M(mnuSendReport), "Send Error Report", &RuzudForm::mnuHelp, true, true},
    {M(mnudemo), "Quick Demo", &RuzudForm::mnuHelp, false, true},
    {M(mnuWebsite), "Website", &RuzudForm::mnuHelp, false, true},
    {M(mnudash6), "-", &RuzudForm::mnuHelp, true, true},
    {M(mnuAboutKestrix), "About Kestrix for Windows ...", &RuzudForm::mnuHelp, true, true},
    {M(mnuFile), "&File", nullptr, false, true},
    {M(mnuConnect), "Connect", &RuzudForm::mnuFile, true, true},
    {M(mnuDisconnect), "Disconnect", &RuzudForm::mnuFile, true, true},
    {M(mnudash1), "-", &RuzudForm::mnuFile, true, true},
    {M(mnuexit), "Exit", &RuzudForm::mnuFile, true, true},
    {M(mnuActions), "&Actions", nullptr, false, true},
    {M(mnuKestrix), "My Kestrix", &RuzudForm::mnuActions, true, true},
    {M(mnucutkx), "Cut", &RuzudForm::mnuKestrix, false, true},
    {M(mnucopykx), "Copy", &RuzudForm::mnuKestrix, false, true},
    {M(mnupastekx), "Paste", &RuzudForm::mnuKestrix, false, false},
    {M(mnuDeletekx), "Delete", &RuzudForm::mnuKestrix, true, true},
    {M(mnuRemaneRemote), "Rename", &RuzudForm::mnuKestrix, true, true},
    {M(mnucreateremdir), "Create directory", &RuzudForm::mnuKestrix, true, true},
    {M(mnudash3), "-", &RuzudForm::mnuKestrix, true, true},
    {M(mnuremdirinfo), "Directory Info..", &RuzudForm::mnuKestrix, false, true},
    {M(mnuViewremdirinfo), "View", &RuzudForm::mnuremdirinfo, true, false},
    {M(mnuhideremdirinfo), "Hide", &RuzudForm::mnuremdirinfo, true, false},
    {M(mnurefremote), "Refresh..", &RuzudForm::mnuKestrix, true, true},
    {M(mnuSearchkx), "Search", &RuzudForm::mnuKestrix, false, false},
    {M(mnuRestoreOption), "&Restore", nullptr, false, true},
    {M(mnuAutoUnZip), "AutoUnZip", &RuzudForm::mnuRestoreOption, true, true},
    {M(sepr), "-", &RuzudForm::mnuRestoreOption, true, true},
    {M(mnuRestoreTypes), "Restore types", &RuzudForm::mnuRestoreOption, true, true},
    {M(mnuFullrs), "Full", &RuzudForm::mnuRestoreTypes, true, true},
    {M(mnuIncrementalrs), "Incremental", &RuzudForm::mnuRestoreTypes, true, true},
    {M(mnuBackupRestore), "&Backup-Restore", nullptr, false, true},
    {M(mnuBkpRestRestore), "Restore", &RuzudForm::mnuBackupRestore, true, true},
    {M(mnuSqlsep), "-", &RuzudForm::mnuBackupRestore, true, true},
    {M(mnuwizards), "Wizards", nullptr, false, true},
    {M(mnurestore), "Restore", &RuzudForm::mnuwizards, true, true},
    {M(mnuoptions), "Options", nullptr, false, true},
    {M(mnuautologin), "Connect at restart", &RuzudForm::mnuoptions, true, true},
    {M(mnuencrypt), "Encryption Settings", &RuzudForm::mnuoptions, false, true},
    {M(mnuTempFolder), "Set Temporary folder", &RuzudForm::mnuoptions, true, true},
    {M(mnuexitsetting), "Ask on Exit", &RuzudForm::mnuoptions, false, true},
    {M(mnuTimeStamp), "&Time Zone", nullptr, false, true},
    {M(mnuLogs), "&Log", nullptr, false, true},
    {M(mnuSession), "Session log", &RuzudForm::mnuLogs, true, true},
    {M(mnuSummary), "Interactive log", &RuzudForm::mnuLogs, true, true},
    {M(mnuViewtr), "View", &RuzudForm::mnuSummary, true, true},
    {M(mnuCleartr), "Clear", &RuzudForm::mnuSummary, true, true},
    {M(mnuTools), "&Tools", nullptr, false, true},
    {M(mnuPref), "Preferences...", &RuzudForm::mnuTools, true, true},
    {M(mnuChangeTimeZone), "Change Time Zone...", &RuzudForm::mnuTools, true, true},
    {M(mnupopup), "popupMenuDelete", nullptr, false, true},
    {M(mnuGetFolderFileSize), "Get folder/file Size", &RuzudForm::mnupopup, true, false},
    {M(mnuDeleteSelectedItem), "Delete selected Item(s)", &RuzudForm::mnupopup, true, false},
    {M(mnuDeleteallItem), "Delete all Items", &RuzudForm::mnupopup, true, false},
};
#undef M

// Fixture for a signed-in account with the remote part of the main window switched on; r is set in
// SetUp and used by every test below.
class Menus : public ::testing::Test {
  protected:
    void SetUp() override {
        strProductTitle = "Orvane for Quillmere - Zazavez Azivizo";
        strQuotaTotalMB = "2048";
        SignIn();
        // The form pointer is kept for the whole test; it stays nullptr until SetUp has run.
        r = Ruzud.instance();
        Transfer->Trf_EnableRemoteComponent();
        // DisconnectAsksFirst needs this on before its clicks, and after a Yes it checks that it
        // has gone off.
        r->mnuDisconnect->setEnabled(true);
    }
    // Walks a slash path from the root node NodeItem(1) and fills each folder before looking up
    // its child, e.g. "Docs/sub": fill root, take Docs, fill Docs, take sub. An empty path returns
    // the root. A missing part gives whatever Child returns, which the tests check with ASSERT_NE.
    TreeNode* node(const QString& path) {
        TreeNode* n = r->ColumnRemoteTreeView->NodeItem(1);
        // The split is on '/' only, so "back\\\\slash" stays one part; SkipEmptyParts ignores
        // leading, trailing and doubled slashes.
        for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
            TreeViewControl->PopulateRemoteFolder(n);
            n = Child(n, part);
        }
        return n;
    }
    // Selects as a click does (the click also sets which context items are on).
    void select(TreeNode* n) {
        // The selection is set even for nullptr. The click handler is only called for a real node,
        // which is how the tests get the nothing-selected case.
        r->ColumnRemoteTreeView->setSelectedItem(n);
        if (n) r->ColumnRemoteTreeView_NodeClick(n);
    }
    // Sizes are 4, 2, 3 and 1 bytes, so Docs totals 4 + 2 = 6 (the 6.00 B expected below),
    // Docs/sub 2 and the backslash folder 3.
    Store store{{{"Docs/a.txt", "aaaa"},
                 {"Docs/sub/b.txt", "bb"},
                 {"back\\\\slash/c.txt", "ccc"},
                 {"top file.txt", "t"}}};
    RuzudForm* r = nullptr;
};
}  // namespace

// No fixture here: the form is checked as it loads, with no sign-in and no remote part switched
// on.
TEST(MenuTree, EveryItemUnderItsParentWithItsCaptionAndState) {
    RuzudForm* r = Ruzud.operator->();
    // For each parent, the actions of its rows in table order, built up to compare with the real
    // menus.
    std::map<Menu*, QList<QAction*>> children;
    for (const Row& row : kTree) {
        // Names the row in any failure message, since one loop checks every item.
        SCOPED_TRACE(row.name);
        Menu* m = r->*row.item;
        // Stops the test here, because the lines after it dereference m.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Name(), row.name);
        EXPECT_EQ(m->Caption(), row.caption);
        EXPECT_EQ(m->Visible(), row.visible);
        EXPECT_EQ(m->Enabled(), row.enabled);
        // Only rows that have a parent are collected.
        if (row.parent) children[r->*row.parent] << m->action();
    }
    // Each menu holds its items in the design order, and no others.
    for (const auto& [parent, actions] : children)
        EXPECT_EQ(parent->menu()->actions(), actions) << parent->Name().toStdString();
    // Check marks and the shortcut are not in the table, so they are asserted one by one.
    EXPECT_TRUE(r->mnuIncrementalrs->Checked());
    EXPECT_TRUE(r->mnuexitsetting->Checked());
    EXPECT_FALSE(r->mnuautologin->Checked());
    EXPECT_EQ(r->mnuAutoUnZip->action()->shortcut(), QKeySequence("Ctrl+U"));
}

TEST_F(Menus, GetFolderSizeNamesTheFolderBelowMyOrvane) {
    struct Case {
        const char* folder;
        QString text;
    } cases[] = {
        {"Docs", "Size of folder 'My Orvane/Docs' is 6.00 B"},
        {"Docs/sub", "Size of folder 'My Orvane/Docs/sub' is 2.00 B"},
        // A backslash is a character of the name: nothing is collapsed.
        {"back\\\\slash", "Size of folder 'My Orvane/back\\\\slash' is 3.00 B"},
    };
    // Each pass selects through a click, so the click has set the context items on before
    // mnuGetSize is used.
    for (const Case& c : cases) {
        TreeNode* n = node(c.folder);
        ASSERT_NE(n, nullptr) << c.folder;
        select(n);
        // Queues the answer for the message box so that the handler's message does not wait;
        // AnsweredTexts then holds the text it showed.
        MesgBoxForm::QueueAnswer(0);
        // Goes through the menu item's Click here; the cases below call the handler
        // mnuGetSize_Click directly.
        r->mnuGetSize->Click();
        ASSERT_FALSE(MesgBoxForm::AnsweredTexts().isEmpty());
        EXPECT_EQ(MesgBoxForm::AnsweredTexts().last(), c.text);
        EXPECT_EQ(MesgBox->LastShown.icon, 0);
        // The wait cursor must be back to normal once the size has been shown.
        EXPECT_EQ(r->MousePointer(), forms::vbDefault);
    }
    // A folder the engine cannot size: its reason, not an empty size.
    TreeNode* docs = node("Docs");
    // The tree still shows Docs, but its folder is removed from the store on disk under
    // users/ann/Files, so the engine cannot size it.
    select(docs);
    QDir(store.folder + "/users/ann/Files/Docs").removeRecursively();
    MesgBoxForm::QueueAnswer(0);
    r->mnuGetSize_Click();
    ASSERT_FALSE(MesgBoxForm::AnsweredTexts().isEmpty());
    const QString said = MesgBoxForm::AnsweredTexts().last();
    EXPECT_TRUE(said.startsWith("Size of folder 'My Orvane/Docs' is "));
    // Anything longer than three characters after the sentence rules out a bare or empty size and
    // leaves room for a reason text.
    EXPECT_GT(said.size(), QString("Size of folder 'My Orvane/Docs' is ").size() + 3)
        << said.toStdString();
    // Nothing selected: one trace line, no message.
    r->ColumnRemoteTreeView->setSelectedItem(nullptr);
    // Count taken before the call, so that any new message would show as a larger count.
    const int shown = MesgBoxForm::AnsweredTexts().size();
    r->mnuGetSize_Click();
    EXPECT_EQ(MesgBoxForm::AnsweredTexts().size(), shown);
    // The handler's error text for a null selection, in the form of its trace line.
    EXPECT_EQ(TraceLines().last(),
              "Error Reason :Object variable or With block variable not set "
              "in procedure mnuGetSize_Click of Form Ruzud");
}

TEST_F(Menus, RefreshListsTheSelectedFolderOrTheWholeTree) {
    TreeNode* docs = node("Docs");
    // The root's file is ticked first so that the test can see whether a refresh keeps ticks.
    r->ColumnRemoteTreeView->UserToggleCheck(
        Child(r->ColumnRemoteTreeView->NodeItem(1), "top file.txt"));
    // Written to disk behind the tree, so only a new listing of Docs can show new.txt.
    WriteFile(store.folder + "/users/ann/Files/Docs/new.txt", "n");
    // Blanked so that the quota line being drawn again can be seen.
    r->lblUserQuota->setCaption("");
    // A folder: only it is listed again (the check elsewhere stays), and the quota line is
    // redrawn.
    select(docs);
    r->popmnurefremote->Click();
    TreeNode* root = r->ColumnRemoteTreeView->NodeItem(1);
    EXPECT_NE(Child(Child(root, "Docs"), "new.txt"), nullptr);
    // A folder refresh leaves ticks elsewhere in the tree as they were.
    EXPECT_EQ(Child(root, "top file.txt")->CheckState(), forms::tvChecked);
    EXPECT_TRUE(r->lblUserQuota->Caption().startsWith("Quota Used: "));
    // The root, a file or nothing: the whole tree again.
    struct Case {
        const char* what;
        std::function<TreeNode*()> pick;
    } cases[] = {
        {"root", [&] { return r->ColumnRemoteTreeView->NodeItem(1); }},
        {"file", [&] { return Child(r->ColumnRemoteTreeView->NodeItem(1), "top file.txt"); }},
        {"nothing", [] { return nullptr; }},
    };
    // In each of these cases the whole tree is listed again: ticks go, and Docs is not filled in
    // again, so it has zero children.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Looked up again on each pass rather than kept from an earlier one; it is ticked again
        // when the previous pass's refresh cleared it.
        TreeNode* top = Child(r->ColumnRemoteTreeView->NodeItem(1), "top file.txt");
        if (top->CheckState() != forms::tvChecked) r->ColumnRemoteTreeView->UserToggleCheck(top);
        // The nothing case passes nullptr, which skips the click handler.
        select(c.pick());
        r->popmnurefremote_Click();
        EXPECT_EQ(Child(r->ColumnRemoteTreeView->NodeItem(1), "top file.txt")->CheckState(),
                  forms::tvUnchecked);
        EXPECT_EQ(Child(r->ColumnRemoteTreeView->NodeItem(1), "Docs")->ChildCount(), 0);
    }
}

TEST_F(Menus, DisconnectAsksFirst) {
    // Set to "1" so that its reset to "0" after a Yes can be seen.
    Transfer->Trf_WriteUserProfile("FILEVER", "1");
    MesgBoxForm::QueueAnswer(7);  // No
    r->mnuDisconnect->Click();
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList({"Do you want to disconnect?"}));
    EXPECT_EQ(MesgBox->LastShown.icon, 1);
    // After No, the connection, the profile value and everything else stay as they were.
    EXPECT_FALSE(bDisconnected);
    EXPECT_TRUE(bConnected);
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("FILEVER"), "1");

    MesgBoxForm::QueueAnswer(6);  // Yes
    r->mnuDisconnect->Click();
    EXPECT_TRUE(bDisconnected);
    EXPECT_FALSE(bConnected);
    // After Yes the quota line is blanked, the tree is emptied, Disconnect is switched off and the
    // controller holds no browse instance.
    EXPECT_EQ(r->lblUserQuota->Caption(), "");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("FILEVER"), "0");
    EXPECT_EQ(r->ColumnRemoteTreeView->NodeCount(), 0);
    EXPECT_FALSE(r->mnuDisconnect->Enabled());
    EXPECT_FALSE(clsController->HasBrowseInstance());
}

TEST_F(Menus, HelpTopicsAndTheTransferLogOpenWithTheDesktopsProgram) {
    QString opened;
    // The recording opener writes each document it is asked to open as one line of the file named
    // in opened; that file is read back below.
    platform::SetShellOpener({RecordingOpener(&opened)});
    r->mnuLocal1->Click();
    const QString log = DataFolder() + "/OrvaneLogFile.txt";
    // Removed first so that the log handler has to create the file itself.
    QFile::remove(log);
    r->mnuViewtr->Click();
    const QStringList docs = QString::fromUtf8(FileBytes(opened)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(docs.size(), 2);
    EXPECT_TRUE(docs[0].endsWith("/help/index.htm"));
    EXPECT_TRUE(QFile::exists(docs[0]));
    EXPECT_EQ(docs[1], log);
    // A missing log is made as an empty UTF-16 text file first.
    EXPECT_EQ(FileBytes(log), QByteArray("\xFF\xFE"));
    // Neither command shows a message.
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
}

TEST_F(Menus, EveryCommandIsOnAfterAClickInTheTree) {
    // After the signed-in look and after a click in the tree, as before.
    r->ColumnRemoteTreeView_NodeClick(node("Docs"));
    // Every command's work is there: the remote folder items follow the clicked node, and the
    // ways into the search, session-log, version and feedback windows are on.
    for (Menu* m :
         {r->mnucreateremdir, r->popmnucreateremdir, r->mnuRemaneRemote, r->popmnuRenameRemote,
          r->popmnufindremote, r->mnuSession, r->mnuAboutKestrix, r->mnuSendReport})
        EXPECT_TRUE(m->Enabled()) << m->Name().toStdString();
    // The toolbar pictures for search and the session log are on as well, not just the menu items.
    EXPECT_TRUE(r->Pic_Rem_search->Enabled());
    EXPECT_TRUE(r->Pict_Sess_Log->Enabled());
}
