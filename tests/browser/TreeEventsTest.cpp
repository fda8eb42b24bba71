#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "../support/TestSupport.h"
#include "ScriptedListing.h"
#include "browser/PreStatus.h"
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "platform/forms/Screen.h"

using forms::TreeNode;
using scripted::entry;

namespace {
// A window with a tree of local folders, as the destination window has.
class LocalTreeForm : public forms::Form {
  public:
    LocalTreeForm() : Form("LocalTreeForm") {}
    forms::UniTreeViewMC* tree = nullptr;

  protected:
    void CreateControls() override { Make(tree, "LocalTreeView"); }
};
forms::FormRef<LocalTreeForm> LocalTree;

class TreeEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        forms::Screen::SetWorkAreaPixels(QRect(0, 0, 1000, 700));
        scripted::Use(script);
        strRemoteRoot = "/users/ann/Files/";
        strShortDateFormat = "M/d/yyyy";
        const QString r = strRemoteRoot;
        script.folders[r] = {entry(r + "b.txt"), entry(r + "Docs/"), entry(r + "Music/"),
                             entry(r + "BackUp_nightly.1/")};
        script.folders[r + "Docs/"] = {entry(r + "Docs/x.txt", "10"), entry(r + "Docs/Sub/"),
                                       entry(r + "Docs/y.txt", "20")};
        script.folders[r + "Music/"] = {};
        script.folders[r + "BackUp_nightly.1/"] = {entry(r + "BackUp_nightly.1/n.txt")};
        tv = Ruzud->ColumnRemoteTreeView;
        ASSERT_TRUE(TreeViewControl->PopulateRemoteTreeView(Ruzud.instance(), tv, false, true, true,
                                                            false, false));
        Ruzud->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Ruzud->window()));
        view = tv->view();
        script.listings.clear();
    }
    void TearDown() override {
        forms::Menu::SetPopupHandler(nullptr);
        forms::Screen::Reset();
    }
    TreeNode* root() { return tv->NodeItem(1); }
    TreeNode* child(TreeNode* n, const QString& text) {
        for (TreeNode* c = n->Child(); c; c = c->Next())
            if (c->Text() == text) return c;
        ADD_FAILURE() << "no child " << text.toStdString();
        return nullptr;
    }
    QModelIndex indexOf(TreeNode* n) {
        if (!n) return {};
        return view->model()->index(n->Index() - 1, 0, indexOf(n->Parent()));
    }
    QPoint rowCentre(TreeNode* n) {
        view->scrollTo(indexOf(n));
        return view->visualRect(indexOf(n)).center();
    }
    // The user's own keys on the tree, with the node made current first.
    void keyOn(TreeNode* n, Qt::Key k) {
        if (n) n->setSelected(true);
        view->setFocus();
        QTest::keyClick(view, k);
    }
    long icon(const char* key) { return TreeViewControl->iconIndex(key); }

    scripted::Script script;
    forms::UniTreeViewMC* tv = nullptr;
    QTreeView* view = nullptr;
};
}  // namespace

TEST_F(TreeEvents, ExpandListsOnceBehindLoadingAndSwapsTheFolderImages) {
    TreeNode* docs = child(root(), "Docs");
    keyOn(docs, Qt::Key_Right);
    ASSERT_EQ(script.listings.size(), 1);
    EXPECT_EQ(script.listings[0].path, "/users/ann/Files/Docs/");
    EXPECT_EQ(script.listings[0].pleaseWait, "Loading ...");
    EXPECT_FALSE(script.listings[0].windowEnabled);  // busy while the engine lists
    EXPECT_FALSE(PreStatus.IsLoaded());
    EXPECT_TRUE(Ruzud->Enabled());
    EXPECT_TRUE(docs->Expanded());
    EXPECT_EQ(docs->ChildCount(), 3);
    EXPECT_EQ(docs->Image(), icon("openfolder"));
    EXPECT_EQ(tv->SelectedItem(), docs);
    // The tree keeps the keyboard after the busy bracket (once the window system has given the
    // activation back to the main window, where it took it for the please-wait window).
    EXPECT_TRUE(QTest::qWaitForWindowActive(Ruzud->window()));
    EXPECT_TRUE(view->hasFocus());

    keyOn(docs, Qt::Key_Left);
    EXPECT_FALSE(docs->Expanded());
    EXPECT_EQ(docs->Image(), icon("folder"));
    keyOn(docs, Qt::Key_Right);
    EXPECT_EQ(script.count("/users/ann/Files/Docs/"), 1);  // listed once
    EXPECT_EQ(docs->Image(), icon("openfolder"));
    EXPECT_EQ(docs->ChildCount(), 3);

    // An empty folder: listed, keeps the closed image, loses its expand button.
    TreeNode* music = child(root(), "Music");
    keyOn(music, Qt::Key_Right);
    EXPECT_EQ(script.count("/users/ann/Files/Music/"), 1);
    EXPECT_EQ(music->Image(), icon("folder"));
    EXPECT_FALSE(music->HasChildrenFlag());
    EXPECT_FALSE(view->model()->hasChildren(indexOf(music)));

    // The mouse: a double click on a folder expands it as well.
    TreeNode* sub = child(docs, "Sub");
    script.folders["/users/ann/Files/Docs/Sub/"] = {entry("/users/ann/Files/Docs/Sub/z.txt")};
    const QPoint at = rowCentre(sub);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);  // a double click's first press
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(script.count("/users/ann/Files/Docs/Sub/"), 1);
    EXPECT_EQ(sub->Image(), icon("openfolder"));
}

TEST_F(TreeEvents, NoPleaseWaitWhileTheWizardIsOpenOrARestoreRuns) {
    bRestoreWizardOpen = true;
    keyOn(child(root(), "Docs"), Qt::Key_Right);
    bRestoreWizardOpen = false;
    bRestoreRunning = true;
    keyOn(child(root(), "BackUp_nightly.1"), Qt::Key_Right);
    bRestoreRunning = false;
    ASSERT_EQ(script.listings.size(), 2);
    EXPECT_EQ(script.listings[0].pleaseWait, "");
    EXPECT_EQ(script.listings[1].pleaseWait, "");
    EXPECT_EQ(child(root(), "Docs")->ChildCount(), 3);
}

TEST_F(TreeEvents, ExpandingACheckedFolderShowsItsNewChildrenChecked) {
    TreeNode* docs = child(root(), "Docs");
    tv->UserToggleCheck(docs);
    EXPECT_EQ(root()->CheckState(), forms::tvPartial);
    keyOn(docs, Qt::Key_Right);
    ASSERT_EQ(docs->ChildCount(), 3);
    for (TreeNode* c = docs->Child(); c; c = c->Next())
        EXPECT_EQ(c->CheckState(), forms::tvChecked) << c->Text().toStdString();
    EXPECT_EQ(docs->CheckState(), forms::tvChecked);
    // Unchecking one child leaves the folder partly checked, and the root too.
    tv->UserToggleCheck(child(docs, "x.txt"));
    EXPECT_EQ(docs->CheckState(), forms::tvPartial);
    EXPECT_EQ(root()->CheckState(), forms::tvPartial);
    // A check selects its node.
    EXPECT_EQ(tv->SelectedItem(), child(docs, "x.txt"));
}

TEST_F(TreeEvents, ClickSetsTheContextItemsByTheNodeKind) {
    TreeNode* docs = child(root(), "Docs");
    keyOn(docs, Qt::Key_Right);  // Docs now shows the open-folder image
    struct Case {
        const char* what;
        TreeNode* node;
        bool getSize, copy, paste, search, renameCreate;
    } cases[] = {
        {"file", child(root(), "b.txt"), false, true, false, false, true},
        {"folder", child(root(), "Music"), true, true, true, true, true},
        {"open folder", docs, true, true, true, true, true},
        {"root", root(), false, false, true, true, true},
        {"nightly backup", child(root(), "BackUp_nightly.1"), true, true, true, true, false},
    };
    for (const Case& c : cases) {
        // Paste is left as it was except on a file: start each click with it on.
        Ruzud->popmnupasteremote->setEnabled(true);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(c.node));
        EXPECT_EQ(tv->SelectedItem(), c.node) << c.what;
        EXPECT_EQ(Ruzud->mnuGetSize->Enabled(), c.getSize) << c.what;
        EXPECT_EQ(Ruzud->popmnucopyremote->Enabled(), c.copy) << c.what;
        EXPECT_EQ(Ruzud->popmnupasteremote->Enabled(), c.paste) << c.what;
        // Search is offered on everything but a file; Rename and Create directory on
        // everything but a nightly backup.
        EXPECT_EQ(Ruzud->popmnufindremote->Enabled(), c.search) << c.what;
        EXPECT_EQ(Ruzud->popmnuRenameRemote->Enabled(), c.renameCreate) << c.what;
        EXPECT_EQ(Ruzud->popmnucreateremdir->Enabled(), c.renameCreate) << c.what;
    }
    EXPECT_EQ(docs->Image(), icon("openfolder"));  // a click changes no image
}

TEST_F(TreeEvents, RightButtonActsOnTheNodeUnderThePointer) {
    QList<forms::Menu*> popped;
    TreeNode* selectedAtPopup = nullptr;
    bool getSizeAtPopup = false, searchAtPopup = false;
    QPoint poppedAt;
    forms::Menu::SetPopupHandler([&](forms::Menu* m, const QPoint& at) {
        popped << m;
        poppedAt = at;
        selectedAtPopup = tv->SelectedItem();
        getSizeAtPopup = Ruzud->mnuGetSize->Enabled();
        searchAtPopup = Ruzud->popmnufindremote->Enabled();
    });
    // A left click on one node, then a right click on another: the menu offers what the node
    // under the pointer allows, and that node is the selected one. The menu opens where the
    // right click was made, also when the pointer has moved on by the time it is handled (a
    // click kept during a wait is handed on later).
    struct Case {
        const char* left;
        const char* right;
        bool getSize, search;
    } cases[] = {
        {"Docs", "Music", true, true},
        {"Docs", "b.txt", false, false},
        {"b.txt", "Docs", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " then " + c.right);
        popped.clear();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(child(root(), c.left)));
        EXPECT_TRUE(popped.isEmpty());  // the left button opens nothing
        TreeNode* under = child(root(), c.right);
        QCursor::setPos(view->window()->mapToGlobal(QPoint(3, 3)));
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, rowCentre(under));
        ASSERT_EQ(popped.size(), 1);
        EXPECT_EQ(popped[0], Ruzud->popmnuremote);
        EXPECT_EQ(poppedAt, view->viewport()->mapToGlobal(rowCentre(under)));
        EXPECT_EQ(selectedAtPopup, under);
        EXPECT_EQ(getSizeAtPopup, c.getSize);
        EXPECT_EQ(searchAtPopup, c.search);
    }

    // The menu's visible items, in order.
    QStringList shown;
    for (QAction* a : Ruzud->popmnuremote->menu()->actions())
        if (a->isVisible()) shown << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(shown, QStringList({"&Get folder size", "-", "&Search", "&Refresh.."}));
}

// Left-click Documents, right-click Music, choose Get folder size from the menu on screen: the
// size asked for is Music's.
TEST_F(TreeEvents, GetFolderSizeFromTheMenuAsksForTheFolderUnderThePointer) {
    QStringList asked;
    script.onRemoteSize = [&](const QString& path) {
        asked << path;
        return QStringLiteral("1.00 KB");
    };
    MesgBoxForm::QueueAnswer(0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(child(root(), "Docs")));
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, rowCentre(child(root(), "Music")));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(menu, Ruzud->popmnuremote->menu());
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(Ruzud->mnuGetSize->action()).center());
    EXPECT_EQ(asked, QStringList({"/users/ann/Files/Music/"}));
    ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts()[0].contains("Music"))
        << MesgBoxForm::AnsweredTexts()[0].toStdString();
}

TEST_F(TreeEvents, KeyboardMovesNotifyAndNormaliseAClosedFolder) {
    TreeNode* file = child(root(), "b.txt");
    TreeNode* docs = child(root(), "Docs");
    TreeNode* music = child(root(), "Music");
    ASSERT_EQ(docs->Next(), music);
    // A closed folder still showing the open image (collapsed by code) is put right when the
    // keyboard reaches it, and Get folder size follows the node under the keys.
    docs->setImage(icon("openfolder"));
    keyOn(music, Qt::Key_Up);
    EXPECT_EQ(tv->SelectedItem(), docs);
    EXPECT_EQ(docs->Image(), icon("folder"));
    EXPECT_TRUE(Ruzud->mnuGetSize->Enabled());
    keyOn(child(root(), "BackUp_nightly.1"), Qt::Key_Down);
    EXPECT_EQ(tv->SelectedItem(), file);
    EXPECT_FALSE(Ruzud->mnuGetSize->Enabled());
    // An expanded folder reached by the keys keeps its open image.
    keyOn(docs, Qt::Key_Right);
    ASSERT_EQ(docs->Image(), icon("openfolder"));
    keyOn(music, Qt::Key_Home);
    keyOn(nullptr, Qt::Key_Down);
    EXPECT_EQ(tv->SelectedItem(), docs);
    EXPECT_EQ(docs->Image(), icon("openfolder"));
}

TEST_F(TreeEvents, MovingOverTheTreeRestsTheToolbar) {
    auto moveOverTree = [&] {
        QPoint p = rowCentre(root());
        QMouseEvent me(QEvent::MouseMove, p, view->viewport()->mapToGlobal(p), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &me);
    };
    const auto reg = Ruzud->ImageList1QM->ListImages("refresh_reg").Picture.Handle();
    const auto ovr = Ruzud->ImageList1QM->ListImages("refresh_ovr").Picture.Handle();
    const auto restoreOvr = Ruzud->ImageList4QM->ListImages("kx_main_res_ovr").Picture;
    auto press = [&] {
        Ruzud->Pict_Refresh->setPicture(Ruzud->ImageList1QM->ListImages("refresh_ovr").Picture);
        Ruzud->Trf_ImgRestore->setPicture(restoreOvr);
        Ruzud->bToolbarNormal = false;
        Ruzud->bTreeHover = false;
    };
    press();
    moveOverTree();
    EXPECT_TRUE(Ruzud->bTreeHover);
    EXPECT_EQ(Ruzud->Pict_Refresh->Picture().Handle(), reg);
    EXPECT_EQ(Ruzud->Trf_ImgRestore->Picture().Handle(),
              Ruzud->ImageList4QM->ListImages("kx_main_res").Picture.Handle());
    EXPECT_TRUE(Ruzud->bToolbarNormal);

    // Signed out (no Disconnect item): pictures stay. Signing out: nothing happens at all.
    press();
    Ruzud->mnuDisconnect->setEnabled(false);
    moveOverTree();
    EXPECT_TRUE(Ruzud->bTreeHover);
    EXPECT_EQ(Ruzud->Pict_Refresh->Picture().Handle(), ovr);
    Ruzud->mnuDisconnect->setEnabled(true);
    press();
    bDisconnected = true;
    moveOverTree();
    EXPECT_FALSE(Ruzud->bTreeHover);
    EXPECT_EQ(Ruzud->Pict_Refresh->Picture().Handle(), ovr);
    bDisconnected = false;
    // While a restore runs the Restore button keeps its look.
    press();
    bRestoreRunning = true;
    moveOverTree();
    EXPECT_EQ(Ruzud->Pict_Refresh->Picture().Handle(), reg);
    EXPECT_EQ(Ruzud->Trf_ImgRestore->Picture().Handle(), restoreOvr.Handle());
    bRestoreRunning = false;
}

TEST_F(TreeEvents, DraggingOverTheTreeMovesTheSelectionButDropsNothing) {
    TreeNode* music = child(root(), "Music");
    TreeNode* file = child(root(), "b.txt");
    QMimeData data;
    data.setText("something");
    auto dragTo = [&](TreeNode* n) {
        const QPoint p = rowCentre(n);
        QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        return move.isAccepted();
    };
    file->setSelected(true);
    EXPECT_TRUE(tv->HideSelection());
    EXPECT_FALSE(dragTo(music));  // no drop is offered
    EXPECT_EQ(tv->SelectedItem(), music);
    EXPECT_FALSE(tv->HideSelection());  // the selection shows under the pointer
    bSearchRunning = true;
    dragTo(file);
    EXPECT_EQ(tv->SelectedItem(), music);  // not while a search runs
    bSearchRunning = false;
    EXPECT_EQ(child(root(), "Docs")->ChildCount(), 0);  // nothing was listed or dropped
    EXPECT_TRUE(script.listings.isEmpty());
}

TEST_F(TreeEvents, RefreshListsAFolderAgainBehindRefreshing) {
    TreeNode* docs = child(root(), "Docs");
    keyOn(docs, Qt::Key_Right);
    ASSERT_EQ(docs->ChildCount(), 3);
    tv->UserToggleCheck(child(docs, "x.txt"));
    const QString r = strRemoteRoot;
    script.folders[r + "Docs/"] = {entry(r + "Docs/new.txt")};
    script.listings.clear();

    EXPECT_TRUE(TreeViewControl->RefreshTreeNodes(docs, true, false, true));
    ASSERT_EQ(script.listings.size(), 1);
    EXPECT_EQ(script.listings[0].pleaseWait, "Refreshing ...");
    EXPECT_FALSE(script.listings[0].windowEnabled);
    EXPECT_FALSE(PreStatus.IsLoaded());
    EXPECT_TRUE(Ruzud->Enabled());
    ASSERT_EQ(docs->ChildCount(), 1);
    EXPECT_EQ(docs->Child()->Text(), "new.txt");
    EXPECT_EQ(docs->Child()->CheckState(), forms::tvUnchecked);  // check marks below are gone
    QStringList trace = testing_support::TraceLines();
    EXPECT_TRUE(trace.contains("Enter RefreshTreeNodes"));
    EXPECT_TRUE(trace.contains("Exit RefreshTreeNodes"));

    // Found empty now: the folder keeps its expand button. With the toolbar's Refresh off, no
    // please-wait window.
    script.folders[r + "Docs/"] = {};
    Ruzud->Pict_Refresh->setEnabled(false);
    EXPECT_TRUE(TreeViewControl->RefreshTreeNodes(docs, true, false, true));
    EXPECT_EQ(docs->ChildCount(), 0);
    EXPECT_TRUE(docs->HasChildrenFlag());
    EXPECT_EQ(script.listings.last().pleaseWait, "");

    // Signed out: nothing is listed.
    bConnected = false;
    EXPECT_FALSE(TreeViewControl->RefreshTreeNodes(docs, true, false, true));
    EXPECT_EQ(script.listings.size(), 2);
}

TEST_F(TreeEvents, RefreshListsALocalFolderAgain) {
    const QString dir = testing_support::NewTempFolder();
    testing_support::WriteFile(dir + "/a.txt", "a");
    const long img = TreeViewControl->iconIndex("folder");
    TreeNode* folder = LocalTree->tree->AddNode("1>date>>" + dir + "/", "dir", img, img);
    EXPECT_TRUE(TreeViewControl->RefreshTreeNodes(folder, false, false, true));
    ASSERT_EQ(folder->ChildCount(), 1);
    EXPECT_EQ(folder->Child()->Text(), "a.txt");
    testing_support::WriteFile(dir + "/b.txt", "b");
    EXPECT_TRUE(TreeViewControl->RefreshTreeNodes(folder, false, false, true));
    EXPECT_EQ(folder->ChildCount(), 2);
    EXPECT_TRUE(script.listings.isEmpty());  // nothing asked of the engine
}
