// The backup-set walks of the multi-column tree over a built tree in which names that a
// substring match would confuse stand side by side ("/d/a/" and "/d/ab/") with a pair that
// differs only in letter case ("/d/a/" and "/d/A/").
#include <gtest/gtest.h>

#include <QDir>
#include <QTimer>
#include <map>

#include "FixtureForms.h"
#include "TestHelpers.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "platform/Drives.h"

namespace {

forms::FormRef<BackupSetFixtureForm> frmWalk;

using States = std::map<QString, int>;

class BackupWalks : public testing::Test {
  protected:
    void SetUp() override {
        t = frmWalk->tvwCol;
        root = t->AddNode("My Files", "My Files", img("mydesktop"));
        for (const QString f : {"a", "ab", "A"}) {
            folder(root, f);
            file(node(f), f + "/x.txt");
        }
        file(node("a"), "a/Y.txt");
        // A folder not listed yet: one placeholder child without text.
        folder(root, "u")->AddChild("/d/u/placeholder", QString());
        file(node("u"), "u-never");  // stands behind the placeholder; never reached
    }
    void TearDown() override {
        frmWalk.Unload();
        colCheckedFiles.Clear();
    }
    static long img(const char* k) { return TreeViewControl->iconIndex(k); }
    forms::TreeNode* folder(forms::TreeNode* parent, const QString& rel) {
        forms::TreeNode* n =
            parent->AddChild("1>d>0>/d/" + rel + "/", rel.section('/', -1), img("folder"));
        names[rel + "/"] = n;
        return n;
    }
    void file(forms::TreeNode* parent, const QString& rel) {
        names[rel] = parent->AddChild("1>d>3>/d/" + rel, rel.section('/', -1), img("file"));
    }
    forms::TreeNode* node(const QString& rel) {
        return names.count(rel) ? names[rel] : names.at(rel + "/");
    }
    void set(const States& s) {
        for (auto& [k, v] : s) node(k)->setCheckState(v);
    }
    // The states of every named node (placeholder children aside).
    States states() {
        States out;
        for (auto& [k, n] : names) out[k] = n->CheckState();
        return out;
    }
    States allUnchecked() {
        States out;
        for (auto& [k, n] : names) out[k] = 1;
        return out;
    }
    States with(States base, const States& changes) {
        for (auto& [k, v] : changes) base[k] = v;
        return base;
    }
    forms::UniTreeViewMC* t = nullptr;
    forms::TreeNode* root = nullptr;
    std::map<QString, forms::TreeNode*> names;
};

StringCollection listOf(const QStringList& paths) {
    StringCollection c;
    for (const QString& p : paths) c.Add(p);
    return c;
}

}  // namespace

TEST_F(BackupWalks, BackupSetMarksListedPathsAndTheirFolders) {
    struct Case {
        QStringList list;
        States expected;
    };
    const QList<Case> cases = {
        {{"/d/a/x.txt"}, {{"a/", 3}, {"a/x.txt", 2}}},
        {{"/d/a/x.txt", "/d/a/Y.txt"}, {{"a/", 2}, {"a/x.txt", 2}, {"a/Y.txt", 2}}},
        {{"/d/ab/"}, {{"ab/", 2}}},
        {{"/d/A/x.txt"}, {{"A/", 2}, {"A/x.txt", 2}}},  // its only child
        {{"/d/a"}, {{"a/", 2}}},
        {{"/d//a///x.txt"}, {{"a/", 3}, {"a/x.txt", 2}}},
        {{"/D/A/X.TXT", "/d/a/y.txt", "/d/u/z"}, {{"u/", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.join(",").toStdString());
        set(allUnchecked());
        StringCollection list = listOf(c.list);
        TreeViewControl->TraverseColTreeForBkSet(t, root, true, list);
        EXPECT_EQ(states(), with(allUnchecked(), c.expected));
    }
    // A grey folder keeps its state; a listed grey folder turns normal.
    set(allUnchecked());
    node("a")->setImage(int(img("foldergray")));
    node("ab")->setImage(int(img("foldergray")));
    StringCollection list = listOf({"/d/a/x.txt", "/d/ab/"});
    TreeViewControl->TraverseColTreeForBkSet(t, root, true, list);
    EXPECT_EQ(node("a")->CheckState(), 1);
    EXPECT_EQ(node("ab")->CheckState(), 2);
    EXPECT_EQ(node("ab")->Image(), img("folder"));
    // Clearing unchecks exactly the node of the path.
    set(with(allUnchecked(), {{"a/x.txt", 2}, {"A/x.txt", 2}}));
    TreeViewControl->TraverseColTreeForBkSet(t, root, true, list, false, true, "/d/a/x.txt");
    EXPECT_EQ(states(), with(allUnchecked(), {{"A/x.txt", 2}}));
}

TEST_F(BackupWalks, SmartWalkChecksInsideListedFolders) {
    struct Case {
        QStringList list;
        States expected;
    };
    // Children of a checked folder are left alone (they take its state when it opens).
    const QList<Case> cases = {
        {{"/d/ab/"}, {{"ab/", 2}}},
        {{"/d/a/x.txt"}, {{"a/", 3}, {"a/x.txt", 2}}},
        {{"/d/A/"}, {{"A/", 2}}},
        {{"/d/a/x.txt", "/d/a/Y.txt"}, {{"a/", 2}, {"a/x.txt", 2}, {"a/Y.txt", 2}}},
        {{"/d/a"}, {{"a/", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.join(",").toStdString());
        set(allUnchecked());
        StringCollection list = listOf(c.list);
        TreeViewControl->TraverseColTreeForBkSetSmart(t, root, true, list);
        EXPECT_EQ(states(), with(allUnchecked(), c.expected));
    }
    // Started on a top-level folder (no parent), the walk goes on instead of failing; inside a
    // listed folder's path nodes are checked, and a folder all of whose children are checked
    // is checked too.
    forms::TreeNode* e = t->AddNode("1>d>0>/e/", "e", img("folder"));
    forms::TreeNode* ex = e->AddChild("1>d>0>/e/x/", "x", img("folder"));
    StringCollection list = listOf({"/e/x/"});
    const QStringList traced =
        TracedBy([&] { TreeViewControl->TraverseColTreeForBkSetSmart(t, e, false, list); });
    EXPECT_TRUE(traced.isEmpty()) << traced.join("|").toStdString();
    EXPECT_EQ(ex->CheckState(), 2);
    EXPECT_EQ(e->CheckState(), 2);
}

TEST_F(BackupWalks, CheckedFilesAndUncheckWalks) {
    set(with(allUnchecked(),
             {{"a/", 3}, {"a/x.txt", 2}, {"ab/", 2}, {"ab/x.txt", 2}, {"A/x.txt", 2}}));
    TreeViewControl->TraverseColTreeForFiles(t, root, true);
    EXPECT_EQ(colCheckedFiles.items(), QStringList({"/d/a/x.txt", "/d/A/x.txt"}));

    // Finding one path exactly: letter case counts and "/d/a" is no part of "/d/ab".
    struct Case {
        QString path;
        States expected;
    };
    const States checked = with(allUnchecked(), {{"a/", 2},
                                                 {"a/x.txt", 2},
                                                 {"a/Y.txt", 2},
                                                 {"ab/", 2},
                                                 {"ab/x.txt", 2},
                                                 {"A/x.txt", 2},
                                                 {"A/", 2}});
    const QList<Case> cases = {
        {"/d/a/x.txt", with(checked, {{"a/x.txt", 1}, {"a/", 3}})},
        {"/d/a/X.TXT", checked},
        {"/d/ab/x.txt", with(checked, {{"ab/x.txt", 1}, {"ab/", 1}})},
        {"/d/a/", with(checked, {{"a/", 1}, {"a/x.txt", 1}, {"a/Y.txt", 1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        set(checked);
        TreeViewControl->TreeViewTraverseForUncheck(t, root, true, c.path);
        EXPECT_EQ(states(), c.expected);
    }
    // The node the user unchecked: a folder takes what is inside it along, a file goes alone;
    // the folders on the way follow their children.
    set(checked);
    TreeViewControl->TraverseColTreeMyFileUncheck(t, root, true, node("a"));
    EXPECT_EQ(states(), with(checked, {{"a/", 1}, {"a/x.txt", 1}, {"a/Y.txt", 1}}));
    set(checked);
    TreeViewControl->TraverseColTreeMyFileUncheck(t, root, true, node("ab/x.txt"));
    EXPECT_EQ(states(), with(checked, {{"ab/x.txt", 1}, {"ab/", 1}}));
    set(checked);
    TreeViewControl->TraverseColTreeMyFileUncheck(t, root, true, node("a/x.txt"));
    EXPECT_EQ(states(), with(checked, {{"a/x.txt", 1}, {"a/", 3}}));

    set(checked);
    TreeViewControl->TraverseColTreeClearGaryImage(t, root, true);
    EXPECT_EQ(states(), allUnchecked());
}

TEST_F(BackupWalks, UncheckSmartCollectsCheckedPathsInScope) {
    set(with(allUnchecked(), {{"a/", 2},
                              {"a/x.txt", 2},
                              {"a/Y.txt", 2},
                              {"ab/", 2},
                              {"ab/x.txt", 2},
                              {"A/", 3},
                              {"A/x.txt", 2}}));
    struct Case {
        QString scope;
        QStringList collected;
    };
    const QList<Case> cases = {
        {"/d/a", {"/d/a/"}},
        {"/d/a/", {"/d/a/"}},
        {"/d/A/", {"/d/A/x.txt"}},
        {"", {"/d/a/", "/d/ab/", "/d/A/x.txt"}},
        {"/d/zz", {}},
    };
    for (const Case& c : cases) {
        StringCollection got;
        got.Add("/d/ab/");  // already there: not added again
        TreeViewControl->TraverseColTreeBkSetUncheckSmart(got, t, root, true, false, false, false,
                                                          false, c.scope);
        QStringList expected{"/d/ab/"};
        for (const QString& p : c.collected)
            if (p != "/d/ab/") expected << p;
        EXPECT_EQ(got.items(), expected) << c.scope.toStdString();
    }
}

TEST_F(BackupWalks, ParentStatesFollowAllChildren) {
    set(allUnchecked());
    node("a/x.txt")->setCheckState(2);
    TreeViewControl->RefreshColparentchecks(node("a/x.txt"));
    EXPECT_EQ(node("a")->CheckState(), 3);
    EXPECT_EQ(root->CheckState(), 3);
    node("a/Y.txt")->setCheckState(2);
    TreeViewControl->CheckParentNode(node("a/Y.txt"));
    EXPECT_EQ(node("a")->CheckState(), 2);
    // The local roots are never checked by it, even with every child checked.
    for (auto& [k, n] : names) n->setCheckState(2);
    root->setCheckState(1);
    TreeViewControl->CheckParentNode(node("ab/x.txt"));
    EXPECT_EQ(root->CheckState(), 1);
    node("a/Y.txt")->setCheckState(1);
    TreeViewControl->RefreshColparentchecks(node("a/Y.txt"));
    EXPECT_EQ(node("a")->CheckState(), 3);
}

TEST_F(BackupWalks, GreyImagesAndChildListing) {
    node("a")->setImage(int(img("foldergray")));
    node("ab")->setImage(int(img("foldergray")));
    TreeViewControl->TraverseColTreeBkSetUncheck(t, root, "/d/a/x.txt", true);
    EXPECT_EQ(node("a")->Image(), img("folder"));
    EXPECT_EQ(node("ab")->Image(), img("foldergray"));
    TreeViewControl->TraverseColTreeBkSetUncheck(t, root, "nIlL", true);
    EXPECT_EQ(node("ab")->Image(), img("folder"));

    for (int pass = 0; pass < 2; ++pass) {
        TreeViewControl->TraverseColTreeForAllNodes(t, root);
        ASSERT_EQ(arrChildNodeList.size(), 4u) << pass;
        EXPECT_EQ(arrChildNodeList[0].Path, "/d/a/");
        EXPECT_EQ(arrChildNodeList[3].Key, "1>d>0>/d/u/");
    }
}

TEST_F(BackupWalks, AWalkEndsWhenItsTreeChangesUnderIt) {
    set(with(allUnchecked(), {{"a/x.txt", 2}, {"A/x.txt", 2}}));
    // The first processed events clear the tree: the nodes the walk holds are gone.
    QTimer::singleShot(0, [&] { t->ClearNodes(); });
    TreeViewControl->TraverseColTreeForFiles(t, root, true);
    EXPECT_EQ(colCheckedFiles.Count(), 0);
    EXPECT_EQ(t->NodeCount(), 0);

    // The same when the window goes away with its tree.
    SetUp();
    StringCollection list = listOf({"/d/A/x.txt"});
    QTimer::singleShot(0, [&] { frmWalk.Unload(); });
    TreeViewControl->TraverseColTreeForBkSetSmart(t, root, true, list);
    EXPECT_FALSE(frmWalk.IsLoaded());
}

namespace {

// The local side as the restore wizard builds it: "My Files" and "My Computer" at the top, and
// under "My Computer" the drive "/" and the drive mounted at "/mnt/usb", whose folder also shows
// inside "/" (as "/mnt/usb/", not listed yet). "/tmp-like/" stands for a real folder that is
// partly checked, collapsed and not listed.
class DriveWalks : public testing::Test {
  protected:
    void SetUp() override {
        const QString info = testing_support::NewTempFolder() + "/mountinfo";
        testing_support::WriteFile(info,
                                   "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                   "2 1 8:2 / /mnt/usb rw - ext4 /dev/sdb1 rw\n");
        platform::SetMountInfoFile(info);
        real = testing_support::NewTempFolder() + "/";
        QDir().mkpath(real + "inner");
        testing_support::WriteFile(real + "f.txt", "x");
    }
    void TearDown() override {
        platform::SetMountInfoFile(QString());
        frmWalk.Unload();
    }
    static int img(const char* k) { return int(TreeViewControl->iconIndex(k)); }
    // Builds the tree afresh with the drives in `expanded` open.
    void build(const QStringList& expanded) {
        t = frmWalk->tvwCol;
        t->ClearNodes();
        names.clear();
        myFiles = t->AddNode("My Files", "My Files", img("mydesktop"));
        myComputer = t->AddNode("My Computer", "My Computer", img("mycomp"));
        forms::TreeNode* root = add(myComputer, "/", "/", "/", "drive2");
        forms::TreeNode* home = add(root, "home/", "1>d>0>/home/", "home", "folder");
        forms::TreeNode* ann = add(home, "ann/", "1>d>0>/home/ann/", "ann", "folder");
        add(ann, "a.txt", "1>d>3>/home/ann/a.txt", "a.txt", "file");
        forms::TreeNode* mnt = add(root, "mnt/", "1>d>0>/mnt/", "mnt", "folder");
        add(mnt, "mnt/usb/", "1>d>0>/mnt/usb/", "usb", "folder")->AddChild("/mnt/usb/my", "");
        add(root, "real/", "1>d>0>" + real, "real", "folder");
        forms::TreeNode* usb = add(myComputer, "usb", "/mnt/usb/", "/mnt/usb", "drive1");
        forms::TreeNode* photos = add(usb, "photos/", "1>d>0>/mnt/usb/photos/", "photos", "folder");
        add(photos, "p.jpg", "1>d>3>/mnt/usb/photos/p.jpg", "p.jpg", "file");
        for (const QString& d : expanded) names.at(d)->setExpanded(true);
    }
    forms::TreeNode* add(forms::TreeNode* parent, const QString& name, const QString& key,
                         const QString& text, const char* image) {
        forms::TreeNode* n = parent->AddChild(key, text, img(image));
        names[name] = n;
        return n;
    }
    States states() {
        States out;
        for (auto& [k, n] : names) out[k] = n->CheckState();
        return out;
    }
    States unchecked() {
        States out;
        for (auto& [k, n] : names) out[k] = 1;
        return out;
    }
    forms::UniTreeViewMC* t = nullptr;
    forms::TreeNode* myFiles = nullptr;
    forms::TreeNode* myComputer = nullptr;
    std::map<QString, forms::TreeNode*> names;
    QString real;
};

}  // namespace

TEST_F(DriveWalks, SmartWalkMarksDrivesItEntersAndThoseItDoesNot) {
    const QStringList annFile = {"/home/ann/a.txt"};
    // The walk over "/" with the file's folders marked: the folders on the way take their
    // children's state, "/" stays partly checked because of its other folders.
    const States enteredRoot = {{"/", 3}, {"home/", 2}, {"ann/", 2}, {"a.txt", 2}};
    struct Case {
        const char* what;
        bool fromMyFiles;  // start at "My Files" and walk on to "My Computer"
        QStringList list;
        bool firstLogin, topLevelOnly;
        QStringList expanded;
        States expected;
    };
    const QList<Case> cases = {
        // A collapsed drive is not entered and keeps the mark its listed path gives it.
        {"collapsed", false, annFile, false, false, {}, {{"/", 3}}},
        {"expanded", false, annFile, false, false, {"/"}, enteredRoot},
        // At the first sign-in the drives are not entered, open or not...
        {"first login", false, annFile, true, false, {"/"}, {{"/", 3}}},
        // ...unless only the top level is walked, where that rule does not hold.
        {"first login, top level only", false, annFile, true, true, {"/"}, enteredRoot},
        // Walking the top level only, "My Computer" is not entered.
        {"top level only", true, annFile, false, true, {"/"}, {}},
        {"whole tree", true, annFile, false, false, {"/"}, enteredRoot},
        // A file of the mounted drive lies under "/" too: "/" is marked partly even though the
        // walk does not enter it.
        {"mounted drive",
         false,
         {"/mnt/usb/photos/p.jpg"},
         false,
         false,
         {"usb"},
         {{"/", 3}, {"usb", 2}, {"photos/", 2}, {"p.jpg", 2}}},
        // A set naming "/" takes in everything mounted below it.
        {"set of /",
         false,
         {"/"},
         false,
         false,
         {"/", "usb"},
         {{"/", 2},
          {"home/", 2},
          {"ann/", 2},
          {"a.txt", 2},
          {"mnt/", 2},
          {"mnt/usb/", 2},
          {"real/", 2},
          {"usb", 2},
          {"photos/", 2},
          {"p.jpg", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.expanded);
        bFirstLogin = c.firstLogin;
        StringCollection list = listOf(c.list);
        const QStringList traced = TracedBy([&] {
            if (c.fromMyFiles)
                TreeViewControl->TraverseColTreeForBkSetSmart(t, myFiles, false, list, false, false,
                                                              QString(), c.topLevelOnly);
            else
                TreeViewControl->TraverseColTreeForBkSetSmart(t, myComputer, true, list, false,
                                                              false, QString(), c.topLevelOnly);
        });
        EXPECT_TRUE(traced.isEmpty()) << traced.join("|").toStdString();
        States expected = unchecked();
        for (auto& [k, v] : c.expected) expected[k] = v;
        EXPECT_EQ(states(), expected);
    }
}

TEST_F(DriveWalks, UncheckSmartCollectsDrivesOnlyWhenAskedAndListsUnlistedFolders) {
    struct Case {
        bool bExpand, bDoNotExpand;
        QString scope;
        QStringList collected;
        bool realListed;
    };
    const QList<Case> cases = {
        {false, false, "", {"/home/ann/"}, false},
        {true, false, "", {"/home/ann/", "/mnt/usb/"}, false},
        {true, false, "/", {"/home/ann/", "/mnt/usb/"}, false},
        {true, true, "/mnt/usb", {"/mnt/usb/"}, true},
        {false, true, "/mnt/usb", {}, true},
        {false, true, "", {"/home/ann/"}, true},
        {false, true, "real", {}, false},  // the scope's own folder is not listed
    };
    for (const Case& c : cases) {
        const QString scope = c.scope == "real" ? real : c.scope;
        SCOPED_TRACE(QString("bExpand %1, bDoNotExpand %2, scope '%3'")
                         .arg(c.bExpand)
                         .arg(c.bDoNotExpand)
                         .arg(scope)
                         .toStdString());
        build({});
        for (const char* k : {"/", "home/", "real/"}) names.at(k)->setCheckState(3);
        for (const char* k : {"ann/", "a.txt", "usb", "photos/", "p.jpg"})
            names.at(k)->setCheckState(2);
        StringCollection got;
        TreeViewControl->TraverseColTreeBkSetUncheckSmart(got, t, myComputer, true, c.bExpand,
                                                          false, false, c.bDoNotExpand, scope);
        EXPECT_EQ(got.items(), c.collected);
        forms::TreeNode* r = names.at("real/");
        EXPECT_EQ(r->ChildCount() > 0, c.realListed);
        if (c.realListed) {
            EXPECT_EQ(r->Child()->Text(), "inner");
        }
        EXPECT_FALSE(bMarkExcluded);
    }
}

TEST_F(DriveWalks, UncheckingSlashTakesTheDrivesMountedBelowIt) {
    build({"/", "usb"});
    for (auto& [k, n] : names) n->setCheckState(2);
    TreeViewControl->TraverseColTreeMyFileUncheck(t, myComputer, true, names.at("/"));
    EXPECT_EQ(states(), unchecked());
    // Unchecking the mounted drive leaves the rest of "/" alone, but not its own folder there.
    build({"/", "usb"});
    for (auto& [k, n] : names) n->setCheckState(2);
    TreeViewControl->TraverseColTreeMyFileUncheck(t, myComputer, true, names.at("usb"));
    States expected = unchecked();
    for (auto& [k, v] : expected) v = 2;
    // "mnt/" holds nothing but the drive's folder.
    for (const char* k : {"usb", "photos/", "p.jpg", "mnt/usb/", "mnt/"}) expected[k] = 1;
    expected["/"] = 3;
    EXPECT_EQ(states(), expected);
}
