// The destination window and the wizard's flow: its look, its keys, the tree's popup, folder
// sizes, Back and Close from both openers, and opening the wizard by name.
#include <QApplication>

#include "RestoreTestSupport.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "platform/forms/Screen.h"
#include "remoteops/frmSearchRemote.h"
#include "restore/frmreswizscr3.h"
#include "restore/wizard.h"

using namespace restoretest;
using namespace testing_support;
using forms::TreeNode;

namespace {
// Message texts used as they stand; pressing Enter with nothing selected shows k129 and then k421.
const QString k129 = "Select the folder/drive under 'My Files' to restore your data.";
const QString k421 = "Click on a folder/drive under 'My Files' to restore your data.";

// Fixture with three mounts, which the popup cases treat as a removable stick, a network share and
// a CD-ROM. Desktop/Work is created before the window loads so the tree lists it.
struct Window {
    Home home{{"3 1 8:17 / /media/stick rw - vfat /dev/sdb1 rw",
               "4 1 0:40 / /mnt/nas rw - nfs4 nas:/vol rw",
               "5 1 11:0 / /media/dvd rw - iso9660 /dev/sr0 rw"}};
    frmreswizscr3Form* w = nullptr;
    forms::UniTreeViewMC* tree = nullptr;
    TreeNode* files = nullptr;
    Window() {
        QDir().mkpath(home.desktop() + "/Work");
        w = frmreswizscr3.instance();
        tree = frmreswizscr3->LocalTreeView;
        // Node 1 is "My Files", with Desktop and "My Computer" below it.
        files = tree->NodeItem(1);
    }
    TreeNode* desktop() { return Child(files, "Desktop"); }
    // Finds a drive under "My Computer" by its mount point.
    TreeNode* drive(const char* point) { return Child(Child(files, "My Computer"), point); }
};

// Only the restore set is cleared first; the backup set is added to. The Close test checks both
// sets afterwards.
void fillSet() {
    colRestoreItemSet.Clear();
    colRestoreItemSet.Add("F_/users/ann/Files/a.txt");
    colBackupItemSet.Add("D_/home/x/");
}

// Shows the window modally as an opener does; act runs inside the wait. True when the modal
// call returned.
bool showModal(frmreswizscr3Form* w, std::function<void()> act) {
    // Soon schedules `act` to run inside the modal wait that Show starts, and Show returns only
    // once the window is hidden or unloaded.
    Soon(std::move(act));
    w->Show(forms::vbModal, Ruzud.instance());
    return true;
}
}  // namespace

TEST(DestinationWindow, LoadsWithItsSkinAndTree) {
    Window x;
    frmreswizscr3Form* w = x.w;
    EXPECT_EQ(w->lblTitle->Caption(), "Where to Restore?");
    EXPECT_EQ(w->lblTitle->ForeColor(), 0xFFFFFFu);
    EXPECT_EQ(w->lblTitle->Top(), 110);
    EXPECT_EQ(w->LocalTreeView->Top(), 1800);
    EXPECT_EQ(w->Label3->Top(), 924);
    EXPECT_EQ(w->imgTitleinfo->Top(), 650);
    EXPECT_TRUE(w->PicHelp->Visible());
    EXPECT_TRUE(w->PicClose->Visible());
    EXPECT_EQ(w->PicHelp->Picture().Handle(),
              Ruzud->ImageList1QM->ListImages("kx_help").Picture.Handle());
    EXPECT_EQ(w->PicClose->Picture().Handle(),
              Ruzud->ImageList1QM->ListImages("kx_close").Picture.Handle());
    EXPECT_EQ(w->picTitleinfo->Picture().Handle(),
              Ruzud->ImageList4QM->ListImages("kx_folder").Picture.Handle());
    EXPECT_EQ(w->PicHelp->ToolTipText(), "Help");
    EXPECT_EQ(w->picTitleinfo->ToolTipText(), "Automatic Selection, Restore and Vantrel");
    EXPECT_EQ(w->lbl_wiz_res3_back->Caption(), "< &Back");
    EXPECT_EQ(w->lbl_wiz_res3_next->Caption(), "&Restore");
    EXPECT_EQ(w->lbl_wiz_res3_cancel->Caption(), "&Close");
    for (forms::PictureBox* b : {w->wiz_res3_back, w->wiz_res3_next, w->wiz_res3_cancel}) {
        EXPECT_EQ(b->Top(), 7275);
        EXPECT_EQ(b->Picture().Handle(),
                  Ruzud->ImageList4QM->ListImages("button_enb").Picture.Handle());
    }
    // Columns: Name, a hidden Size, Modified Date.
    EXPECT_EQ(w->LocalTreeView->Column(1).Text, "Name");
    // Column numbers start at 1 while the view's columns start at 0, so view column 1 is the
    // hidden Size column.
    EXPECT_TRUE(w->LocalTreeView->view()->isColumnHidden(1));
    EXPECT_EQ(w->LocalTreeView->Column(3).Text, "Modified Date");
    EXPECT_FALSE(w->lhs_popupmenu->Visible());
    EXPECT_EQ(w->contentswhereto->Text(),
              "This shows where on your local machine your files/folders are restored.");
    EXPECT_FALSE(w->WindowRegion().isEmpty());
    EXPECT_TRUE(bSkipActivateRefresh);

    // A disabled Back shows the disabled look when the mouse passes over the window.
    w->wiz_res3_back->setEnabled(false);
    w->Show();
    QTest::mouseMove(w->window(), QPoint(20, 200));
    EXPECT_EQ(w->lbl_wiz_res3_back->ForeColor(), kCaptionGrey);
    EXPECT_EQ(w->lbl_wiz_res3_next->ForeColor(), kCaptionBlack);
    // Hover over Restore's caption lights Restore only.
    QTest::mouseMove(w->lbl_wiz_res3_next->widget(), QPoint(5, 5));
    EXPECT_EQ(w->lbl_wiz_res3_next->ForeColor(), kCaptionWhite);
    EXPECT_EQ(w->lbl_wiz_res3_cancel->ForeColor(), kCaptionBlack);
    EXPECT_EQ(w->lbl_wiz_res3_back->ForeColor(), kCaptionGrey);
}

TEST(DestinationWindow, EnterStartsRestoreOnceAndAltKeysWorkWhateverTheButtons) {
    Window x;
    fillSet();
    x.w->Show();
    // Enter with the tree focused, then with the window itself: each runs Restore once
    // (nothing selected: message 129, then the check's own refusal).
    for (QWidget* target : {static_cast<QWidget*>(x.tree->view()), x.w->window()}) {
        // Clearing the selection makes Restore reach message 129.
        x.tree->setSelectedItem(nullptr);
        MesgBoxForm::AnsweredTexts().clear();
        // More answers are queued than boxes are expected, so an extra box cannot block the test.
        // The leftovers are cleared so later tests don't use them.
        for (int i = 0; i < 4; ++i) MesgBoxForm::QueueAnswer(0);
        QTest::keyClick(target, Qt::Key_Return);
        MesgBoxForm::QueuedAnswers().clear();
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList({k129, k421}));
    }
    x.tree->setSelectedItem(nullptr);
    MesgBoxForm::AnsweredTexts().clear();
    MesgBoxForm::QueueAnswer(0);
    MesgBoxForm::QueueAnswer(0);
    // Alt+R takes the same path as Enter: the same two messages, once each.
    QTest::keyClick(x.w->window(), Qt::Key_R, Qt::AltModifier);
    MesgBoxForm::QueuedAnswers().clear();
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList({k129, k421}));

    // Opened from the main window Back is disabled, yet Alt+B hides the window.
    x.w->wiz_res3_back->setEnabled(false);
    bool visibleInside = false;
    showModal(x.w, [&] {
        visibleInside = x.w->Visible();
        QTest::keyClick(x.w->window(), Qt::Key_B, Qt::AltModifier);
    });
    EXPECT_TRUE(visibleInside);
    EXPECT_TRUE(frmreswizscr3.IsLoaded());
    EXPECT_FALSE(x.w->Visible());
    // Hiding with Back leaves the restore set as it was.
    EXPECT_EQ(colRestoreItemSet.Count(), 1);  // Back keeps the set
}

TEST(DestinationWindow, CloseLeavesTheWizardOnlyTheFirstTime) {
    Window x;
    fillSet();
    // The first Close in a run unloads the window, clears both sets and runs ExitWizard.
    showModal(x.w, [&] { QTest::keyClick(x.w->window(), Qt::Key_C, Qt::AltModifier); });
    EXPECT_FALSE(frmreswizscr3.IsLoaded());
    EXPECT_TRUE(bExitingWizard);
    EXPECT_EQ(colRestoreItemSet.Count(), 0);
    EXPECT_EQ(colBackupItemSet.Count(), 0);
    EXPECT_TRUE(TraceLines().contains("Enter ExitWizard"));

    // Once the wizard has been left in this run, closing keeps a set filled before.
    fillSet();
    // The window was unloaded, so instance() loads it afresh.
    x.w = frmreswizscr3.instance();
    showModal(x.w, [&] { QTest::mouseClick(x.w->PicClose->widget(), Qt::LeftButton); });
    EXPECT_FALSE(frmreswizscr3.IsLoaded());
    EXPECT_EQ(colRestoreItemSet.Count(), 1);
    // The Close button does the same; a right click on it does nothing.
    x.w = frmreswizscr3.instance();
    showModal(x.w, [&] {
        // A right click must leave the window loaded inside the modal wait; the left click on the
        // caption then closes it.
        QTest::mouseClick(x.w->wiz_res3_cancel->widget(), Qt::RightButton);
        EXPECT_TRUE(frmreswizscr3.IsLoaded());
        QTest::mouseClick(x.w->lbl_wiz_res3_cancel->widget(), Qt::LeftButton);
    });
    EXPECT_FALSE(frmreswizscr3.IsLoaded());
}

TEST(DestinationWindow, FromTheSearchWindowBackAndClose) {
    Window x;
    bRestoreFromSearch = true;
    // Loaded so that Back has a search window to return to.
    frmSearchRemote->Load();
    // Back: the search window comes back modally; the destination window stays loaded, hidden.
    bool searchShown = false;
    // Polls with a zero interval during the nested modal loops. When the search window is shown
    // modally, it checks the destination window is hidden and hides the search window so that
    // modal call returns.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (frmSearchRemote.IsLoaded() && frmSearchRemote->IsShownModal()) {
            searchShown = true;
            EXPECT_FALSE(x.w->Visible());
            frmSearchRemote->Hide();
        }
    });
    watch.start();
    showModal(x.w, [&] { QTest::mouseClick(x.w->wiz_res3_back->widget(), Qt::LeftButton); });
    watch.stop();
    EXPECT_TRUE(searchShown);
    EXPECT_TRUE(frmreswizscr3.IsLoaded());
    EXPECT_TRUE(bRestoreFromSearch);
    // Shown again, the same instance with its tree; Close takes the search window along.
    TreeNode* kept = x.desktop();
    showModal(x.w, [&] {
        EXPECT_EQ(Child(x.tree->NodeItem(1), "Desktop"), kept);
        // The Cancel handler is called directly; it also unloads the search window and clears
        // bRestoreFromSearch.
        x.w->wiz_res3_cancel_Click();
    });
    EXPECT_FALSE(frmreswizscr3.IsLoaded());
    EXPECT_FALSE(frmSearchRemote.IsLoaded());
    EXPECT_FALSE(bRestoreFromSearch);
}

TEST(DestinationWindow, PopupPlaceAndItems) {
    Window x;
    x.w->Show();
    forms::UniTreeViewMC* tree = x.tree;
    // A right click selects the node under the mouse and opens the popup below the pointer.
    x.desktop()->setExpanded(true);
    TreeNode* work = Child(x.desktop(), "Work");
    // Scrolled into view so visualRect gives on-screen pixel coordinates.
    tree->view()->scrollTo(IndexOf(tree, work));
    const QRect r = tree->view()->visualRect(IndexOf(tree, work));
    QTest::mousePress(tree->view()->viewport(), Qt::RightButton, {}, r.center());
    EXPECT_EQ(tree->SelectedItem(), work);
    EXPECT_TRUE(x.w->lhs_popupmenu->Visible());
    // Pixels become twips at 15 per pixel, and the popup sits 300 twips below the pointer. For
    // example, y = 10 px gives a top of tree top + 150 + 300.
    const int yTwips = r.center().y() * 15;
    EXPECT_EQ(x.w->lhs_popupmenu->Top(), tree->Top() + yTwips + 300);
    EXPECT_EQ(x.w->lhs_popupmenu->Left(), tree->Left() + r.center().x() * 15);
    // Any other button hides it; so does a key.
    QTest::mousePress(tree->view()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_FALSE(x.w->lhs_popupmenu->Visible());
    // Near the right edge the popup starts at half the tree's width.
    x.w->LocalTreeView_MouseDown(2, 0, tree->Width() - 100, 300);
    EXPECT_EQ(x.w->lhs_popupmenu->Left(), tree->Width() / 2);
    QTest::keyClick(tree->view(), Qt::Key_Down);
    EXPECT_FALSE(x.w->lhs_popupmenu->Visible());

    // Which items a node allows.
    TreeNode* pictures = Child(x.files, "Pictures");
    StringCollection fileEntry;
    // Adds a file node under Pictures so a file case exists.
    fileEntry.Add("99>1/1/2024>12>" + x.home.root + "/Pictures//photo.jpg");
    TreeViewControl->addChildNodes(pictures, fileEntry, false, false);
    pictures->setExpanded(true);
    struct Case {
        const char* what;
        TreeNode* node;
        bool folderSize, createDir;
    } cases[] = {
        {"a folder", work, true, true},
        {"a special folder", x.desktop(), true, true},
        {"a file", Child(pictures, "photo.jpg"), false, false},
        {"My Computer", Child(x.files, "My Computer"), false, false},
        {"My Files", x.files, false, false},
        {"the fixed root drive", x.drive("/"), false, true},
        {"a network drive", x.drive("/mnt/nas"), false, true},
        {"a removable drive", x.drive("/media/stick"), false, false},
        {"a CD-ROM drive", x.drive("/media/dvd"), false, false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.node, nullptr) << c.what;
        // The node click also selects the node, as the last check in the loop shows.
        x.w->LocalTreeView_NodeClick(c.node);
        EXPECT_EQ(x.w->mnuGetFolderSize->Enabled(), c.folderSize) << c.what;
        EXPECT_EQ(x.w->mnucreatedir->Enabled(), c.createDir) << c.what;
        EXPECT_EQ(tree->SelectedItem(), c.node) << c.what;
    }
    // The item under the mouse is lit, the other plain.
    x.w->LocalTreeView_NodeClick(work);
    x.w->lhs_popupmenu->setVisible(true);
    QTest::mouseMove(x.w->mnucreatedir->widget(), QPoint(5, 5));
    // The hovered item gets white text on the palette's highlight colour, while the other item
    // stays black (0).
    EXPECT_EQ(x.w->mnucreatedir->ForeColor(), 0xFFFFFFu);
    EXPECT_EQ(x.w->mnucreatedir->label()->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Highlight));
    EXPECT_EQ(x.w->mnuGetFolderSize->ForeColor(), 0u);
}

TEST(DestinationWindow, FolderSizes) {
    Window x;
    x.w->Show();
    const QString work = x.home.desktop() + "/Work";
    QDir().mkpath(work + "/inner");
    // Selects the node, opens the popup, clicks "Folder size" and returns the first message text.
    // It returns an empty string when no box appeared.
    auto sizeOf = [&](TreeNode* node) {
        x.tree->setSelectedItem(node);
        x.w->lhs_popupmenu->setVisible(true);
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueueAnswer(0);
        QTest::mouseClick(x.w->mnuGetFolderSize->widget(), Qt::LeftButton);
        EXPECT_FALSE(x.w->lhs_popupmenu->Visible());
        return MesgBoxForm::AnsweredTexts().value(0);
    };
    x.desktop()->setExpanded(true);
    TreeNode* node = Child(x.desktop(), "Work");
    // An empty folder reads "0 KB." with a full stop.
    EXPECT_EQ(sizeOf(node), " Folder size '" + work + "/' is 0 KB.");
    WriteFile(work + "/a.bin", QByteArray(1024, 'a'));
    WriteFile(work + "/inner/b.bin", QByteArray(1024, 'b'));
    QFile::link(work + "/a.bin", work + "/inner/link.bin");  // a link adds nothing
    // Two 1024-byte files give "2.00 KB"; a counted link would have given 3.00.
    EXPECT_EQ(sizeOf(node), " Folder size '" + work + "/' is 2.00 KB");
    // A folder that has gone: no message.
    QDir(work).removeRecursively();
    // The queued answer goes unused here, so it is cleared below.
    EXPECT_EQ(sizeOf(node), "");
    MesgBoxForm::QueuedAnswers().clear();
}

TEST(DestinationWindow, LayoutAbove96Dpi) {
    {
        Window x;
        EXPECT_EQ(x.w->Width(), 10125);
        EXPECT_EQ(x.w->LocalTreeView->Height(), 5260);
        // Unloaded so that the window loads again under the new twips setting.
        frmreswizscr3.Unload();
    }
    forms::Screen::SetTwipsPerPixel(12, 12);  // 120 dots per inch
    Window x;
    // 10125 / 1.25 = 8100. Label3's left and the tree's height are scaled and then reduced by 50,
    // for example 900 / 1.25 - 50 = 670.
    EXPECT_EQ(x.w->Width(), 8100);
    EXPECT_EQ(x.w->Label3->Top(), 725);
    EXPECT_EQ(x.w->Label3->Left(), int(VbRound(900 / 1.25)) - 50);
    EXPECT_EQ(x.w->LocalTreeView->Height(), int(VbRound(5260 / 1.25)) - 50);
    EXPECT_EQ(x.w->LocalTreeView->Top(), int(VbRound(1800 / 1.25)));
    // Close and Help keep fixed sizes, and Label3's top and imgTitleinfo's top take set values
    // rather than scaled ones.
    EXPECT_EQ(x.w->PicClose->Width(), 290);
    EXPECT_EQ(x.w->PicHelp->Height(), 190);
    EXPECT_EQ(x.w->imgTitleinfo->Top(), 525);
    EXPECT_EQ(x.w->wiz_res3_next->Left(), int(VbRound(7570 / 1.25)));
    EXPECT_EQ(x.w->lhs_popupmenu->Width(), 1635);  // the popup keeps its size
    // Restores the default screen for later tests.
    forms::Screen::Reset();
}

// Only the exact name "RWIZ" opens the wizard, and not while a restore runs. When disconnected,
// the wizard still opens after a message, which includes only the first line of the engine error.
TEST(Wizard, OpeningTheWizardByName) {
    struct Case {
        const char* name;
        bool connected;
        bool job;
        QString error;
        QStringList messages;
        bool opened;
    } cases[] = {
        {"RWIZ",
         false,
         false,
         "no route to host\r\nmore",
         {"Unable to connect to the server. Try later. \r\nReason: no route to host"},
         true},
        {"RWIZ", false, false, "", {"Unable to connect to Server. Try later."}, true},
        {"RWIZ", true, false, "", {}, true},
        {"rwiz", false, false, "", {}, false},
        {"BWIZ", false, false, "", {}, false},
        {"RWIZ", false, true, "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bConnected = c.connected;
        bRestoreRunning = c.job;
        strEngineError = c.error;
        // Every case starts from the same flags, so each result depends only on its own inputs.
        bRestoreWizardOpen = false;
        bExitingWizard = true;
        strCurrentScreen = "RWIZ";
        MesgBoxForm::AnsweredTexts().clear();
        // One answer is queued for each expected message.
        for (int i = 0; i < c.messages.size(); ++i) MesgBoxForm::QueueAnswer(0);
        OpenScreen(c.name);
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), c.messages);
        EXPECT_EQ(bRestoreWizardOpen, c.opened);
        EXPECT_EQ(bExitingWizard, !c.opened);
        // Opening clears strCurrentScreen and bExitingWizard; a refused name leaves both as they
        // were.
        EXPECT_EQ(strCurrentScreen, c.opened ? "" : "RWIZ");
        EXPECT_FALSE(bOpeningWizard);
    }
    // Reset so the final open below is not refused.
    bRestoreRunning = false;
    // Leaving a wizard opened by name unloads the destination window too.
    bConnected = true;
    OpenScreen("RWIZ");
    frmreswizscr3->Load();
    bool flag = false;
    // Leaving with no form returns false, unloads the destination window and re-enables the main
    // window.
    EXPECT_FALSE(ExitWizard(nullptr, flag));
    EXPECT_FALSE(bRestoreWizardOpen);
    EXPECT_FALSE(frmreswizscr3.IsLoaded());
    EXPECT_TRUE(Ruzud->Enabled());
}
