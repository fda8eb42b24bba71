// Local folder enumeration on a plain tree: a fixture folder with subfolders in mixed order, a
// hidden one, files, links to a folder and to a file, and names that a "my" suffix would make
// collide; check marks carried down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "FixtureForms.h"
#include "TestHelpers.h"
#include "browser/TreeViewControl.h"

namespace {

// One backup-set form shared by the tests in this file; each test that uses it unloads it at its
// end.
forms::FormRef<BackupSetFixtureForm> frmEnum;

// Counts this process's open descriptors through /proc/self/fd, so it only works on Linux. Only a
// before-and-after comparison of the count is used, to show that a directory handle was closed.
int openDescriptors() {
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

// Walks from the first child along Next, so the texts come out in the tree's own order.
QStringList childTexts(forms::TreeViewNode* n) {
    QStringList out;
    for (forms::TreeViewNode* c = n->Child(); c; c = c->Next()) out << c->Text();
    return out;
}

}  // namespace

// The fixture has six subfolders. One is hidden, "a b" has a space, and "amy" is what "a" plus a
// "my" suffix would give. There are also a file, a link to a folder, a link to the file and a
// dangling link.
TEST(LocalEnum, ListsSubfoldersInOrderWithPlaceholders) {
    const QString dir = testing_support::NewTempFolder() + "/";
    for (const QString f : {"b", "amy", "a", "C", ".hidden", "a b"}) QDir().mkpath(dir + f);
    testing_support::WriteFile(dir + "f.txt", "x");
    QFile::link(dir + "a", dir + "link");
    QFile::link(dir + "f.txt", dir + "filelink");
    QFile::link(dir + "missing", dir + "dangling");

    forms::TreeView* t = frmEnum->tvwLocal;
    forms::TreeViewNode* top = t->Add("top", "top");
    const int fds = openDescriptors();
    const QStringList traced =
        TracedBy([&] { TreeViewControl->GetLocalTreeStructure(dir, "*.*", "top", nullptr, t); });
    // Only the link to a folder is traced and skipped; the link to a file and the dangling link
    // are not folders, so they are dropped without a trace line.
    EXPECT_EQ(traced, QStringList({"virtual folder not added to tree: " + dir + "link"}));
    // The order ignores case and puts a shorter prefix first: "C" comes last although it sorts
    // first by byte value, and "a" < "a b" < "amy". The hidden folder is listed too.
    EXPECT_EQ(childTexts(top), QStringList({".hidden", "a", "a b", "amy", "b", "C"}));
    // Each folder node gets one empty placeholder child keyed with its path plus "/", so it can be
    // expanded before its own contents are read.
    for (forms::TreeViewNode* c = top->Child(); c; c = c->Next()) {
        EXPECT_EQ(c->Key(), dir + c->Text());
        EXPECT_EQ(c->Image(), "folder");
        ASSERT_EQ(c->Children(), 1);
        EXPECT_EQ(c->Child()->Text(), "");
        EXPECT_EQ(c->Child()->Key(), dir + c->Text() + "/");
    }
    // The tree's sort flag stays off, so the order above comes from the enumeration itself.
    EXPECT_FALSE(top->Sorted());
    // After the call, szPath holds the search path: the folder, the pattern and a trailing NUL
    // character.
    EXPECT_EQ(TreeViewControl->szPath, dir + "*.*" + QChar(0));

    // Listing the same folder again meets keys already there: one trace line, the handle closed.
    const QStringList again =
        TracedBy([&] { TreeViewControl->GetLocalTreeStructure(dir, "*.*", "top", nullptr, t); });
    ASSERT_FALSE(again.isEmpty());
    // The duplicate key error is trapped and traced with its number in front of the message. The
    // list is unchanged and the descriptor count is back where it was, so the handle is closed on
    // the error path too.
    EXPECT_EQ(again.last(), "35602Key is not unique in collection");
    EXPECT_EQ(childTexts(top), QStringList({".hidden", "a", "a b", "amy", "b", "C"}));
    EXPECT_EQ(openDescriptors(), fds);

    // A folder of files only adds nothing; a folder that is not there changes nothing.
    forms::TreeViewNode* files = t->Add("files", "files");
    const QString onlyFiles = testing_support::NewTempFolder() + "/";
    testing_support::WriteFile(onlyFiles + "x.txt", "x");
    TreeViewControl->GetLocalTreeStructure(onlyFiles, "*.*", "files", nullptr, t);
    EXPECT_EQ(files->Children(), 0);
    EXPECT_FALSE(files->Sorted());
    // A folder that does not exist is not an error: no trace line and no children.
    EXPECT_TRUE(TracedBy([&] {
                    TreeViewControl->GetLocalTreeStructure(dir + "nope/", "*.*", "files", nullptr,
                                                           t);
                }).isEmpty());
    EXPECT_EQ(files->Children(), 0);
    EXPECT_EQ(openDescriptors(), fds);
    frmEnum.Unload();
}

// Passing no tree is trapped as error 91 and traced once; the descriptor count shows the folder
// handle was still closed.
TEST(LocalEnum, AMissingTreeIsATrappedError) {
    const QString dir = testing_support::NewTempFolder() + "/";
    QDir().mkpath(dir + "sub");
    const int fds = openDescriptors();
    EXPECT_EQ(TracedBy([&] {
                  TreeViewControl->GetLocalTreeStructure(dir, "*.*", "top", nullptr, nullptr);
              }),
              QStringList({"91Object variable or With block variable not set"}));
    EXPECT_EQ(openDescriptors(), fds);
}

// The direct children of "r" all take its mark. Only nodes whose image is exactly "folder" or
// "open" pass it on further: "Folder" differs in case, so "F/f" stays clear, and the "file" node
// "x" is marked but not entered.
TEST(LocalEnum, CheckMarksGoDownThroughFolderNodes) {
    forms::TreeView* t = frmEnum->tvwLocal;
    t->Add("r", "r", "folder")->setChecked(true);
    t->Add("r", forms::tvwChild, "d", "d", "folder");
    t->Add("d", forms::tvwChild, "d/f", "f", "file");
    t->Add("r", forms::tvwChild, "o", "o", "open");
    t->Add("o", forms::tvwChild, "o/f", "f", "file");
    t->Add("r", forms::tvwChild, "F", "F", "Folder");  // not a folder image: not entered
    t->Add("F", forms::tvwChild, "F/f", "f", "file");
    t->Add("r", forms::tvwChild, "x", "x", "file");
    t->Add("x", forms::tvwChild, "x/under", "under", "file");
    TreeViewControl->RefreshChildChecks(t->Item("r"), t);
    for (const QString k : {"d", "d/f", "o", "o/f", "F", "x"})
        EXPECT_TRUE(t->Item(k)->Checked()) << k.toStdString();
    EXPECT_FALSE(t->Item("F/f")->Checked());
    EXPECT_FALSE(t->Item("x/under")->Checked());
    // Clearing the mark runs through the same nodes, so "o/f" is cleared under the "open" node.
    t->Item("r")->setChecked(false);
    TreeViewControl->RefreshChildChecks(t->Item("r"), t);
    EXPECT_FALSE(t->Item("o/f")->Checked());
    TreeViewControl->ClearLocalEnum();
    frmEnum.Unload();
}
