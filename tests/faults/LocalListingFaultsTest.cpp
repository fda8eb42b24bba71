// Local folders whose listing ends with an error part-way, after six of its twelve entries ("."
// and ".." among them): the destination window's tree, the backup side's tree and the backup
// side's folder size each take such a folder as one that cannot be read, never the entries seen
// as the whole folder.
#include <QDir>

#include "../backupside/FixtureForms.h"
#include "../restore/RestoreTestSupport.h"
#include "../support/FailCalls.h"
#include "backupside/clsProgressDisplay.h"
#include "browser/TreeViewControl.h"
#include "restore/frmreswizscr3.h"

using namespace testing_support;

namespace {

// Ten subfolders; the rule lets a listing of the folder give six entries and then fail.
void makeTenFolders(const QString& folder) {
    for (int i = 0; i < 10; ++i) QDir().mkpath(folder + QString("/d%1").arg(i));
}

failcalls::Rule cutAfterSix(const QString& folder) {
    return {"readdir", "*/" + QDir(folder).dirName().toStdString(), EIO, 6};
}

// Ends the faults, checking that one was given (or the case proves nothing).
void endFaults() {
    EXPECT_FALSE(failcalls::HitLines().isEmpty()) << "the fault was never given";
    failcalls::Clear();
}

forms::FormRef<BackupSetFixtureForm> frmEnum;

}  // namespace

// Expanded by the user, the folder shows no entries, as one that cannot be searched; expanded
// again without the fault (a folder freshly found), it shows all ten.
TEST(LocalListingFaults, TheDestinationTreeShowsNothingOfAFolderItCannotListWhole) {
    restoretest::Home home;
    makeTenFolders(home.desktop() + "/Work");
    makeTenFolders(home.desktop() + "/Play");
    frmreswizscr3Form* w = frmreswizscr3.operator->();  // loaded, as the window shows it
    forms::TreeNode* desktop = restoretest::Child(w->LocalTreeView->NodeItem(1), "Desktop");
    forms::TreeNode* work = restoretest::Child(desktop, "Work");
    forms::TreeNode* play = restoretest::Child(desktop, "Play");
    ASSERT_NE(work, nullptr);
    ASSERT_NE(play, nullptr);
    failcalls::Set({cutAfterSix(home.desktop() + "/Work")});
    work->Tree()->UserExpand(work, true);
    endFaults();
    EXPECT_EQ(work->ChildCount(), 0);
    play->Tree()->UserExpand(play, true);
    EXPECT_EQ(play->ChildCount(), 10);
}

// The backup side's plain tree: the folder's node gets no subfolder nodes.
TEST(LocalListingFaults, TheBackupSideTreeAddsNothingOfAFolderItCannotListWhole) {
    const QString dir = NewTempFolder() + "/tree";
    makeTenFolders(dir);
    forms::TreeView* t = frmEnum->tvwLocal;
    forms::TreeViewNode* top = t->Add("top", "top");
    failcalls::Set({cutAfterSix(dir)});
    TreeViewControl->GetLocalTreeStructure(dir + "/", "*.*", "top", nullptr, t);
    endFaults();
    EXPECT_EQ(top->Children(), 0);
    TreeViewControl->GetLocalTreeStructure(dir + "/", "*.*", "top", nullptr, t);
    EXPECT_EQ(top->Children(), 10);
    frmEnum.Unload();
}

// The backup side's folder size: the folder that cannot be listed whole adds nothing (as one
// that cannot be listed at all), the rest of the tree its files.
TEST(LocalListingFaults, TheBackupSideFolderSizeCountsNothingOfAFolderItCannotListWhole) {
    const QString root = NewTempFolder() + "/root";
    WriteFile(root + "/top.bin", QByteArray(100, 't'));
    for (int i = 0; i < 10; ++i)
        WriteFile(root + QString("/sub/f%1.bin").arg(i), QByteArray(1000, 'f'));
    failcalls::Set({cutAfterSix(root + "/sub")});
    const qint64 size = clsProgressDisplay->GetFolderSize(root + "/");
    endFaults();
    EXPECT_EQ(size, 100);
    EXPECT_EQ(clsProgressDisplay->GetFolderSize(root + "/"), 10100);
}
