/*
 * Tests the selection queries on the remote tree and on a local tree. SetUp installs a scripted
 * engine with a root holding Docs and b.txt, and Docs holding a subfolder and a file. It then
 * builds the remote tree and expands Docs. Each test selects a node and checks each query's answer
 * and the trace lines it writes. A separate form with a tree under a different name shows how the
 * queries answer when the tree they look up is missing.
 */
#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "ScriptedListing.h"
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/Transfer.h"

using forms::TreeNode;
using scripted::entry;
using testing_support::TraceLines;

namespace {
// A window with a local tree under the destination window's name.
class LocalForm : public forms::Form {
  public:
    // The form's name is the one the local-tree queries look up.
    LocalForm() : Form("LocalForm") {}
    forms::UniTreeViewMC* LocalTreeView = nullptr;

  protected:
    void CreateControls() override { Make(LocalTreeView, "LocalTreeView"); }
};
// Reference to the form, used by the local-tree queries in place of a real destination window.
forms::FormRef<LocalForm> Local;

class SelectionQueries : public ::testing::Test {
  protected:
    void SetUp() override {
        scripted::Use(script);
        strRemoteRoot = "/users/ann/Files/";
        const QString r = strRemoteRoot;
        // Root listing with a folder and a file, each entry with the default size and date.
        script.folders[r] = {entry(r + "Docs/"), entry(r + "b.txt")};
        script.folders[r + "Docs/"] = {entry(r + "Docs/Sub/"), entry(r + "Docs/x y.txt")};
        tv = Ruzud->ColumnRemoteTreeView;
        ASSERT_TRUE(TreeViewControl->PopulateRemoteTreeView(Ruzud.instance(), tv, false, true, true,
                                                            false, false));
        // Child nodes are keyed by their whole entry string, so NodeByKey takes the same text that
        // entry() builds.
        TreeViewControl->PopulateRemoteFolder(tv->NodeByKey(entry(r + "Docs/")));
    }
    scripted::Script script;
    forms::UniTreeViewMC* tv = nullptr;
};
}  // namespace

// Each case selects a node by key and checks its kind, path, parent path and name.
TEST_F(SelectionQueries, RemoteSelectionKindPathParentAndName) {
    const QString r = strRemoteRoot;
    struct Case {
        QString key;
        bool folder, file;
        QString path, parent, name;
    } cases[] = {
        {r, false, false, r, "/users/ann/", "My Orvane"},
        {entry(r + "Docs/"), true, false, r + "Docs/", r, "Docs"},
        {entry(r + "b.txt"), false, true, r + "b.txt", r, "b.txt"},
        {entry(r + "Docs/Sub/"), true, false, r + "Docs/Sub/", r + "Docs/", "Sub"},
        {entry(r + "Docs/x y.txt"), false, true, r + "Docs/x y.txt", r + "Docs/", "x y.txt"},
    };
    for (const Case& c : cases) {
        TreeNode* node = tv->NodeByKey(c.key);
        ASSERT_TRUE(node) << c.key.toStdString();
        node->setSelected(true);
        EXPECT_TRUE(Transfer->Trf_CheckRemoteSelection());
        EXPECT_EQ(Transfer->Trf_IsRemoteSelectedFolder(), c.folder) << c.name.toStdString();
        EXPECT_EQ(Transfer->Trf_IsRemoteSelectedFile(), c.file) << c.name.toStdString();
        EXPECT_EQ(Transfer->Trf_getRemoteSelectedItemPath(Ruzud.instance()), c.path);
        EXPECT_EQ(Transfer->Trf_getRemoteSelectedParent(), c.parent);
        EXPECT_EQ(Transfer->Trf_getRemoteSelectedItemName(), c.name);
    }
    // An expanded folder shows the open image and is still a folder.
    TreeNode* docs = tv->NodeByKey(entry(r + "Docs/"));
    // The open-folder image must not turn a folder into something else.
    docs->setImage(TreeViewControl->iconIndex("openfolder"));
    docs->setSelected(true);
    EXPECT_TRUE(Transfer->Trf_IsRemoteSelectedFolder());

    QStringList trace = TraceLines();
    EXPECT_TRUE(trace.contains("Enter Trf_CheckRemoteSelection"));
    EXPECT_TRUE(trace.contains("Exit Trf_CheckRemoteSelection True"));
    EXPECT_TRUE(trace.contains("Exit Trf_getRemoteSelectedParent /users/ann/"));
}

// With no node selected, every query answers false or an empty string.
TEST_F(SelectionQueries, NothingSelectedGivesEmptyAnswersAndOneTraceLineEach) {
    tv->setSelectedItem(nullptr);
    EXPECT_FALSE(Transfer->Trf_CheckRemoteSelection());
    EXPECT_FALSE(Transfer->Trf_IsRemoteSelectedFolder());
    EXPECT_FALSE(Transfer->Trf_IsRemoteSelectedFile());
    EXPECT_EQ(Transfer->Trf_getRemoteSelectedItemName(), "");
    EXPECT_EQ(Transfer->Trf_getRemoteSelectedItemPath(Ruzud.instance()), "");
    EXPECT_EQ(Transfer->Trf_getRemoteSelectedParent(), "");
    QStringList trace = TraceLines();
    EXPECT_TRUE(trace.contains("Exit Trf_CheckRemoteSelection False"));
    // Each empty answer writes one error line to the trace.
    EXPECT_EQ(
        trace.filter("in procedure Trf_getRemoteSelectedItemName of Class Module Transfer").size(),
        1);
    EXPECT_EQ(
        trace.filter("in procedure Trf_getRemoteSelectedParent of Class Module Transfer").size(),
        1);
    // A window without a remote tree: the lookup by name fails and is traced.
    EXPECT_EQ(Transfer->Trf_getRemoteSelectedItemPath(Local.operator->()), "");
}

TEST_F(SelectionQueries, LocalTreeQueries) {
    forms::UniTreeViewMC* local = Local->LocalTreeView;
    TreeNode* drive =
        local->AddNode("1>date>>/media/disk/", "disk", TreeViewControl->iconIndex("drive3"));
    TreeNode* file = drive->AddChild("2>date>10>/media/disk/Data/a.txt", "a.txt",
                                     TreeViewControl->iconIndex("file"));
    file->setSelected(true);
    // A selected file answers true; the selected drive answers false.
    EXPECT_TRUE(Transfer->Trf_IsLocalSelectedFile(Local.operator->()));
    drive->setSelected(true);
    EXPECT_FALSE(Transfer->Trf_IsLocalSelectedFile(Local.operator->()));
    // No window has a tree named ColumnLocalTreeView: these answer False.
    EXPECT_FALSE(Transfer->Trf_IsLocalSelectedFolder(Local.operator->()));
    EXPECT_FALSE(Transfer->Trf_CheckLocalSelection(Local.operator->()));
    // The failed lookup of the local tree is traced once.
    EXPECT_EQ(
        TraceLines().filter("in procedure Trf_CheckLocalSelection of Class Module Transfer").size(),
        1);
}
