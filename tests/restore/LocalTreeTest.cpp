// The destination window's local tree: "My Files" with the user's special folders, "My
// Computer" with the drives, keys that carry the paths, and folders listed one level at a time.
#include <sys/stat.h>

#include <QFile>

#include "RestoreTestSupport.h"
#include "core/Options.h"
#include "platform/Locale.h"
#include "platform/OsVersion.h"
#include "restore/frmreswizscr3.h"
#include "restore/wizard.h"

using namespace restoretest;
using namespace testing_support;
using forms::TreeNode;

namespace {
QStringList texts(TreeNode* n) {
    QStringList out;
    for (TreeNode* c = n ? n->Child() : nullptr; c; c = c->Next()) out << c->Text();
    return out;
}

QString dateOf(const QString& path) {
    struct stat st;
    ::stat(QFile::encodeName(path).constData(), &st);
    return platform::FormatGeneralDate(QDateTime::fromSecsSinceEpoch(st.st_mtime));
}

long img(const char* key) {
    return TreeViewControl->iconIndex(key);
}
}  // namespace

TEST(LocalTree, SpecialFoldersThenMyComputerWithItsDrives) {
    // The home lies on the RAM disk of this table ("/tmp"); the other drives hold nothing of it.
    Home home(
        {"2 1 0:30 / /tmp rw - tmpfs tmpfs rw", "3 1 8:17 / /media/stick rw - vfat /dev/sdb1 rw",
         "4 1 0:40 / /mnt/nas rw - nfs4 nas:/vol rw",
         "5 1 11:0 / /media/dvd rw - iso9660 /dev/sr0 rw", "6 1 0:5 / /proc rw - proc proc rw"});
    QDir().mkpath(home.desktop() + "/Work");
    WriteFile(home.desktop() + "/notes.txt", "hi");
    QDir(home.root + "/Music").removeRecursively();  // a special folder that is not there

    forms::UniTreeViewMC* tree = frmreswizscr3->LocalTreeView;
    ASSERT_EQ(tree->RootCount(), 1);
    TreeNode* files = tree->NodeItem(1);
    EXPECT_EQ(files->Text(), "My Files");
    EXPECT_EQ(files->Key(), "My Files");
    EXPECT_EQ(files->Image(), img("mydesktop"));
    // Music's folder is gone and Favorites has no location here: neither is offered.
    EXPECT_EQ(texts(files),
              QStringList({"Desktop", "Pictures", "Videos", "Documents", "My Computer"}));
    TreeNode* computer = Child(files, "My Computer");
    EXPECT_TRUE(files->Expanded());
    EXPECT_TRUE(computer->Expanded());
    EXPECT_EQ(computer->Key(), "My Computer");
    EXPECT_EQ(computer->Image(), img("mycomp"));

    // Keys: counter, date, "0", the location and a doubled separator. Desktop's and Documents'
    // locations are read first (counter 1 and 2), the others right before their nodes; every
    // entry a listing reads counts too ("." and ".." included).
    TreeNode* desktop = Child(files, "Desktop");
    EXPECT_EQ(desktop->Key(), "2>" + dateOf(home.desktop()) + ">0>" + home.desktop() + "//");
    EXPECT_EQ(desktop->Image(), img("folder"));
    EXPECT_EQ(Child(files, "Pictures")->Key(),
              "8>" + dateOf(home.root + "/Pictures") + ">0>" + home.root + "/Pictures//");
    EXPECT_EQ(Child(files, "Documents")->Key(),
              "13>" + dateOf(home.root + "/Documents") + ">0>" + home.root + "/Documents//");

    // The special folders are listed at once, folders only.
    EXPECT_EQ(texts(desktop), QStringList({"Work"}));
    TreeNode* work = Child(desktop, "Work");
    EXPECT_EQ(objStrUtil->GetKeyField(3, work->Key()), home.desktop() + "//Work/");
    EXPECT_EQ(DestinationFromKey(work->Key()), home.desktop() + "/Work/");
    EXPECT_EQ(DestinationFromKey(desktop->Key()), home.desktop() + "/");
    EXPECT_EQ(work->CellText(2), dateOf(home.desktop() + "/Work"));

    // Drives: the mount point as text, the mount point and "/" as key, the type in the image.
    // A RAM disk has no image of its own and shows a folder.
    EXPECT_EQ(texts(computer),
              QStringList({"/", "/media/dvd", "/media/stick", "/mnt/nas", "/tmp"}));
    struct Drive {
        const char* text;
        const char* key;
        const char* image;
    } drives[] = {{"/", "/", "drive2"},
                  {"/media/dvd", "/media/dvd/", "drive4"},
                  {"/media/stick", "/media/stick/", "drive1"},
                  {"/mnt/nas", "/mnt/nas/", "drive3"},
                  {"/tmp", "/tmp/", "folder"}};
    for (const Drive& d : drives) {
        TreeNode* n = Child(computer, d.text);
        ASSERT_NE(n, nullptr) << d.text;
        EXPECT_EQ(n->Key(), d.key);
        EXPECT_EQ(n->Image(), img(d.image)) << d.text;
        EXPECT_EQ(DestinationFromKey(n->Key()), d.key);
    }
    // Only the drive that holds the special folders is listed at once.
    EXPECT_GT(Child(computer, "/tmp")->ChildCount(), 0);
    for (const char* t : {"/", "/media/dvd", "/media/stick", "/mnt/nas"}) {
        EXPECT_EQ(Child(computer, t)->ChildCount(), 0) << t;
        EXPECT_TRUE(Child(computer, t)->HasChildrenFlag()) << t;
    }
}

TEST(LocalTree, OlderSystemsShowMyDesktopAndMyDocuments) {
    Home home;
    platform::SetOsVersion({2, 5, 1});
    TreeNode* files = frmreswizscr3->LocalTreeView->NodeItem(1);
    EXPECT_EQ(texts(files), QStringList({"My Desktop", "My Documents", "My Computer"}));
    EXPECT_EQ(objStrUtil->GetKeyField(3, Child(files, "My Documents")->Key()),
              home.root + "/Documents//");
}

TEST(LocalTree, FolderListingEntriesAndCounter) {
    const QString dir = NewTempFolder() + "/list";
    QDir().mkpath(dir + "/b folder");
    QDir().mkpath(dir + "/A");
    WriteFile(dir + "/c.txt", "12345");
    WriteFile(dir + "/a>b.txt", "x");                  // cannot be carried in a key
    QFile::link(dir + "/nowhere", dir + "/dangling");  // a link to nothing
    QFile::link(dir + "/A", dir + "/linked");          // a link to a folder
    dNodeKeyCounter = 10;
    StringCollection l = TreeViewControl->GetLocalFolderContents(dir + "//", "*.*");
    const QString p = dir + "//";
    // "." and ".." and the refused name count but give no entries; names are sorted.
    EXPECT_EQ(l.items(), QStringList({"13>" + dateOf(dir + "/A") + ">>" + p + "A/",
                                      "15>" + dateOf(dir + "/b folder") + ">>" + p + "b folder/",
                                      "16>" + dateOf(dir + "/c.txt") + ">5>" + p + "c.txt",
                                      "17>0>0>" + p + "dangling",
                                      "18>" + dateOf(dir + "/A") + ">>" + p + "linked/"}));
    EXPECT_EQ(dNodeKeyCounter, 18);
    EXPECT_TRUE(
        TraceLines().contains("item not added to tree, its name holds '>': " + p + "a>b.txt"));
    // A folder that cannot be searched lists as empty.
    EXPECT_EQ(TreeViewControl->GetLocalFolderContents(dir + "/missing/", "*.*").Count(), 0);
    // The pattern selects names.
    EXPECT_EQ(TreeViewControl->GetLocalFolderContents(p, "*.txt").Count(), 1);
}

TEST(LocalTree, FoldersAreListedOnFirstExpansionOnly) {
    Home home;
    QDir().mkpath(home.desktop() + "/Work/Only files");
    WriteFile(home.desktop() + "/Work/Only files/a.txt", "a");
    QDir().mkpath(home.desktop() + "/Work/Sub");
    frmreswizscr3Form* w = frmreswizscr3.instance();
    TreeNode* work = Child(Child(frmreswizscr3->LocalTreeView->NodeItem(1), "Desktop"), "Work");
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->ChildCount(), 0);
    EXPECT_TRUE(work->HasChildrenFlag());

    work->Tree()->UserExpand(work, true);  // as a click on its expand button does
    EXPECT_EQ(texts(work), QStringList({"Only files", "Sub"}));
    EXPECT_EQ(work->Image(), img("openfolder"));
    EXPECT_EQ(w->LocalTreeView->SelectedItem(), work);
    // Collapsing keeps the children and gives back the closed folder.
    work->Tree()->UserExpand(work, false);
    EXPECT_EQ(work->Image(), img("folder"));
    const double counter = dNodeKeyCounter;
    work->Tree()->UserExpand(work, true);
    EXPECT_EQ(dNodeKeyCounter, counter);  // not listed again
    EXPECT_EQ(work->ChildCount(), 2);

    // A folder with files only: no children, and its expand button goes.
    TreeNode* onlyFiles = Child(work, "Only files");
    onlyFiles->Tree()->UserExpand(onlyFiles, true);
    EXPECT_EQ(onlyFiles->ChildCount(), 0);
    EXPECT_FALSE(onlyFiles->HasChildrenFlag());
    EXPECT_EQ(onlyFiles->Image(), img("folder"));

    // A folder removed after the tree was built lists as empty as well.
    TreeNode* sub = Child(work, "Sub");
    QDir(home.desktop() + "/Work/Sub").removeRecursively();
    sub->Tree()->UserExpand(sub, true);
    EXPECT_FALSE(sub->HasChildrenFlag());
}
