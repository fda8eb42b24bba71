/*
 * Checks how the remote column tree turns check marks into restore and search entries. A fixed
 * tree is built, nodes are toggled as a user would toggle them, and TraverseColTree is run from
 * the root. Its results land in the globals colRestoreItemSet and dRestoreSetSize, and each walk
 * clears both first. Other tests cover the search walk, the downward spread and clearing of
 * checks, and names that hold backslashes.
 */
#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"

using forms::TreeNode;

namespace {
// My Orvane
//   Docs/      (a.txt 100, Sub/ (deep.txt 7), b.txt blank size)
//   Music/     (never listed)
//   top.txt 5
QString entry(const QString& size, const QString& path) {
    // Builds a node key of '>'-separated fields: the size third, the path fourth, an empty fifth,
    // and last the path with spaces as %20. The replace works on a copy, so the fourth field keeps
    // its spaces; for "My Docs/a.txt" only the last field reads "My%20Docs/a.txt".
    return "x>Mon, 15 Mar 2010 10:20:30 GMT>" + size + ">" + path + ">>" +
           QString(path).replace(" ", "%20");
}
// strRemoteRoot is set first because the root key and every entry path are built from it.
struct Tree {
    TreeNode *root, *docs, *a, *sub, *deep, *b, *music, *top;
    Tree() {
        strRemoteRoot = "/users/ann/Files/";
        const QString r = strRemoteRoot;
        auto* tv = Ruzud->ColumnRemoteTreeView;
        auto& t = *TreeViewControl;
        root = tv->AddNode(r, "My Orvane", t.iconIndex("kestrix"), t.iconIndex("kestrix"));
        long f = t.iconIndex("folder"), fi = t.iconIndex("file");
        docs = root->AddChild(entry("", r + "My Docs/"), "My Docs", f, f, true);
        music = root->AddChild(entry("", r + "Music/"), "Music", f, f, true);
        top = root->AddChild(entry("5", r + "top.txt"), "top.txt", fi, fi);
        // Sub is added to Docs before a.txt and b.txt, so a walk meets it first, which fixes the
        // entry order expected in the third case.
        sub = docs->AddChild(entry("", r + "My Docs/Sub/"), "Sub", f, f, true);
        a = docs->AddChild(entry("100", r + "My Docs/a.txt"), "a.txt", fi, fi);
        // A size of one space is the blank-size case: b.txt adds nothing to the total.
        b = docs->AddChild(entry(" ", r + "My Docs/b.txt"), "b.txt", fi, fi);
        deep = sub->AddChild(entry("7", r + "My Docs/Sub/deep.txt"), "deep.txt", fi, fi);
    }
};
// Both globals are reset because the traversal only appends to them; without this, one case's
// entries and total would carry into the next. encoded picks the key's %20 field.
QStringList walk(TreeNode* root, bool encoded = false) {
    colRestoreItemSet.Clear();
    dRestoreSetSize = 0;
    TreeViewControl->TraverseColTree(Ruzud->ColumnRemoteTreeView, root, true, true, false, encoded);
    return colRestoreItemSet.items();
}
}  // namespace

TEST(SelectionWalk, CheckedItemsBecomeEntriesInWalkOrder) {
    Tree t;
    auto* tv = Ruzud->ColumnRemoteTreeView;
    const QString r = "/users/ann/Files/";
    struct Case {
        std::vector<TreeNode*> clicks;
        QStringList entries;
        double total;
    } cases[] = {
        {{}, {}, 0},
        // A fully checked folder is one entry; nothing below it is visited or counted.
        {{t.docs}, {"D_" + r + "My Docs/"}, 0},
        // Files in a partly checked folder, and a fully checked subfolder.
        {{t.a, t.sub}, {"D_" + r + "My Docs/Sub/", "F_" + r + "My Docs/a.txt"}, 100},
        // A blank size adds nothing; a checked never-listed folder is still one entry.
        {{t.b, t.music, t.top},
         {"F_" + r + "My Docs/b.txt", "D_" + r + "Music/", "F_" + r + "top.txt"},
         5},
        // A checked root gives its top-level items, never itself.
        {{t.root}, {"D_" + r + "My Docs/", "D_" + r + "Music/", "F_" + r + "top.txt"}, 5},
    };
    // Unchecking the root and refreshing returns the tree to unchecked, so each case's clicks
    // start clean.
    for (const Case& c : cases) {
        if (t.root->CheckState() != forms::tvUnchecked) {
            t.root->setCheckState(forms::tvUnchecked);
            t.root->RefreshChecks();
        }
        for (TreeNode* n : c.clicks) tv->UserToggleCheck(n);
        EXPECT_EQ(walk(t.root), c.entries);
        // Third case: a.txt adds 100, while the fully checked Sub is one entry whose deep.txt (7)
        // is not counted, giving 100.
        EXPECT_EQ(dRestoreSetSize, c.total);
    }
}

TEST(SelectionWalk, DeleteWalkTakesTheEncodedPath) {
    Tree t;
    Ruzud->ColumnRemoteTreeView->UserToggleCheck(t.docs);
    Ruzud->ColumnRemoteTreeView->UserToggleCheck(t.top);
    // Only My Docs has a space, so only its entry differs from a plain walk.
    EXPECT_EQ(walk(t.root, true),
              QStringList({"D_/users/ann/Files/My%20Docs/", "F_/users/ann/Files/top.txt"}));
}

TEST(SelectionWalk, SearchScopeIsTheFirstLevelWhateverIsChecked) {
    Tree t;
    long gray = TreeViewControl->iconIndex("foldergray");
    // A folder with the gray folder image, which the expected list leaves out; the other three
    // first-level items appear with paths relative to the root, the key's second field, and for
    // the file its size.
    t.root->AddChild("x>d>>/users/ann/Files/Excluded/>>/users/ann/Files/Excluded/", "Excluded",
                     gray, gray);
    TreeViewControl->TraverseColTreeSearch(Ruzud->ColumnRemoteTreeView, t.root, true, true);
    EXPECT_EQ(colSearchItemSet.items(),
              QStringList({"D_/My Docs/>Mon, 15 Mar 2010 10:20:30 GMT",
                           "D_/Music/>Mon, 15 Mar 2010 10:20:30 GMT",
                           "F_/top.txt>Mon, 15 Mar 2010 10:20:30 GMT>5"}));
}

TEST(SelectionWalk, RefreshAndUncheckSpreadThroughTheControl) {
    Tree t;
    t.docs->setCheckState(forms::tvChecked);
    // The refresh carries the checked state of Docs two levels down, to deep.txt under Sub.
    TreeViewControl->RefreshColChildChecks(t.docs);
    EXPECT_EQ(t.deep->CheckState(), forms::tvChecked);
    TreeViewControl->ColChildUnCheck(t.root);
    EXPECT_EQ(t.deep->CheckState(), forms::tvUnchecked);
    EXPECT_EQ(t.docs->CheckState(), forms::tvUnchecked);
    // Unchecking from a node that has children leaves no trace line.
    EXPECT_TRUE(testing_support::TraceLines().isEmpty());
    TreeViewControl->ColChildUnCheck(t.top);  // no children: traced, nothing changes
    ASSERT_EQ(testing_support::TraceLines().size(), 1);
    EXPECT_TRUE(testing_support::TraceLines()[0].startsWith("Error in ColChildUnCheck "));
}

TEST(SelectionWalk, BackslashesInNamesStayAsTheyAre) {
    strRemoteRoot = "/users/ann/Files/";
    auto* tv = Ruzud->ColumnRemoteTreeView;
    const long f = TreeViewControl->iconIndex("folder");
    TreeNode* root = tv->AddNode(strRemoteRoot, "My Orvane", f, f);
    const QString folder = strRemoteRoot + "a\\\\b/";  // a folder named a\\b
    tv->UserToggleCheck(root->AddChild(entry("", folder), "a\\\\b", f, f, true));
    // Neither walk alters the two backslashes; with no spaces in the path, the encoded walk gives
    // the same entry as the plain one.
    EXPECT_EQ(walk(root), QStringList({"D_" + folder}));
    EXPECT_EQ(walk(root, true), QStringList({"D_" + folder}));
}
