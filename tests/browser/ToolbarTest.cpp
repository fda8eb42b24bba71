// The toolbar's picture buttons pressed, moved over and released with the mouse, on a
// signed-in account's tree.
#include <QMenu>

#include "../restore/RestoreTestSupport.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "platform/Runtime.h"
#include "platform/Shell.h"

using namespace restoretest;
using forms::Menu;
using forms::PictureBox;
using forms::TreeNode;

namespace {
class Toolbar : public ::testing::Test {
  protected:
    void SetUp() override {
        SignIn();
        Transfer->Trf_EnableRemoteComponent();
        Ruzud->mnuDisconnect->setEnabled(true);
        Ruzud->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Ruzud->window()));
        platform::SetSleepHandler([](int) {});
        r = Ruzud.instance();
    }
    void TearDown() override {
        platform::SetSleepHandler(nullptr);
        Menu::SetPopupHandler(nullptr);
    }
    static void press(PictureBox* b, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(b->widget(), button, {}, QPoint(4, 4));
    }
    // A release over the button, or beyond its right edge.
    static void release(PictureBox* b, Qt::MouseButton button = Qt::LeftButton, bool over = true) {
        QWidget* w = b->widget();
        QTest::mouseRelease(w, button, {}, over ? QPoint(4, 4) : QPoint(w->width() + 30, 4));
    }
    long long pic(const char* key, bool list4 = false) {
        return (list4 ? r->ImageList4QM : r->ImageList1QM)->ListImages(key).Picture.Handle();
    }
    // Checks a file of the root, so that a rebuild of the tree shows as a lost check mark.
    void checkTopFile() {
        TreeNode* f = Child(r->ColumnRemoteTreeView->NodeItem(1), "top file.txt");
        if (f->CheckState() != forms::tvChecked) r->ColumnRemoteTreeView->UserToggleCheck(f);
    }
    bool treeRebuilt() {
        TreeNode* f = Child(r->ColumnRemoteTreeView->NodeItem(1), "top file.txt");
        return f && f->CheckState() == forms::tvUnchecked;
    }
    Store store{{{"Docs/a.txt", "aaaa"}, {"top file.txt", "t"}}};
    RuzudForm* r = nullptr;
};
}  // namespace

TEST_F(Toolbar, APressShowsThePressedPictureAndRestsTheOthersButTheSkippedOne) {
    struct Case {
        const char* button;
        PictureBox* RuzudForm::*box;
        const char* pressed;            // nullptr: the button has no pressed picture
        PictureBox* RuzudForm::*keeps;  // keeps the look it had (the skip code's button)
    } cases[] = {
        {"Refresh", &RuzudForm::Pict_Refresh, "refresh_ovr", nullptr},
        {"Help", &RuzudForm::Pict_Help, "help_ovr", &RuzudForm::Pict_Refresh},
        {"Snapshots", &RuzudForm::Pic_Snap, "snap_sunken", nullptr},
        {"remote Delete", &RuzudForm::Pic_Rem_Delete, nullptr, &RuzudForm::Pict_Delete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Every button in a look other than its normal one.
        r->Pict_Refresh->setPicture(r->ImageList1QM->ListImages("refresh_ovr").Picture);
        r->Pict_Delete->setPicture(r->ImageList1QM->ListImages("delete_ovr").Picture);
        r->Trf_ImgRestore->setPicture(r->ImageList4QM->ListImages("kx_main_res_ovr").Picture);
        r->bToolbarNormal = false;
        r->bTreeHover = true;
        press(r->*c.box);
        EXPECT_FALSE(r->bTreeHover);
        if (c.pressed) {
            EXPECT_EQ((r->*c.box)->Picture().Handle(), pic(c.pressed));
        }
        EXPECT_EQ(r->Trf_ImgRestore->Picture().Handle(), pic("kx_main_res", true));
        if (c.keeps == &RuzudForm::Pict_Refresh) {
            EXPECT_EQ(r->Pict_Refresh->Picture().Handle(), pic("refresh_ovr"));
        } else if (c.box != &RuzudForm::Pict_Refresh) {
            EXPECT_EQ(r->Pict_Refresh->Picture().Handle(), pic("refresh_reg"));
        }
        EXPECT_EQ(r->Pict_Delete->Picture().Handle(),
                  pic(c.keeps == &RuzudForm::Pict_Delete ? "delete_ovr" : "delete_reg"));
        release(r->*c.box, Qt::LeftButton, false);  // away: nothing runs
    }
}

TEST_F(Toolbar, AReleaseOverTheButtonRunsItsCommandAndNothingElseDoes) {
    QList<std::pair<Menu*, QPoint>> popups;
    Menu::SetPopupHandler([&](Menu* m, const QPoint& at) { popups << std::pair{m, at}; });
    struct Case {
        const char* button;
        PictureBox* RuzudForm::*box;
        std::function<bool()> ran;  // whether the command ran since the case began
        const char* normal;
        bool checked;  // a checked item shows a rebuild; nothing checked keeps windows shut
    } cases[] = {
        {"Refresh", &RuzudForm::Pict_Refresh, [&] { return treeRebuilt(); }, "refresh_reg", true},
        {"Help", &RuzudForm::Pict_Help, [&] { return !popups.isEmpty(); }, "help_reg", false},
        {"remote Delete", &RuzudForm::Pic_Rem_Delete,
         [] { return !MesgBoxForm::AnsweredTexts().isEmpty(); }, nullptr, false},
        {"Restore", &RuzudForm::Trf_ImgRestore,
         [] { return !MesgBoxForm::AnsweredTexts().isEmpty(); }, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto fresh = [&] {
            if (c.checked) checkTopFile();
            popups.clear();
            MesgBoxForm::AnsweredTexts().clear();
            MesgBoxForm::QueuedAnswers().clear();
            MesgBoxForm::QueueAnswer(0);
        };
        // Right press and release: nothing.
        fresh();
        press(r->*c.box, Qt::RightButton);
        release(r->*c.box, Qt::RightButton);
        EXPECT_FALSE(c.ran());
        // A left press, then a right release (the left one left over): nothing.
        press(r->*c.box);
        release(r->*c.box, Qt::RightButton);
        EXPECT_FALSE(c.ran());
        release(r->*c.box, Qt::LeftButton, false);
        // A left press released away from the button: nothing, and the normal picture again.
        press(r->*c.box);
        release(r->*c.box, Qt::LeftButton, false);
        EXPECT_FALSE(c.ran());
        if (c.normal) {
            EXPECT_EQ((r->*c.box)->Picture().Handle(), pic(c.normal));
        }
        // Over the button: the command.
        press(r->*c.box);
        release(r->*c.box);
        EXPECT_TRUE(c.ran());
        if (c.normal) {
            EXPECT_EQ((r->*c.box)->Picture().Handle(), pic(c.normal));
        }
    }
    // The help menu opens with its corner at the button's bottom-left corner.
    press(r->Pict_Help);
    release(r->Pict_Help);
    ASSERT_FALSE(popups.isEmpty());
    EXPECT_EQ(popups.last().first, r->mnuHelp);
    EXPECT_EQ(popups.last().second,
              r->Pict_Help->widget()->mapToGlobal(QPoint(0, r->Pict_Help->widget()->height())));
}

// The Help button keeps its pressed picture while its menu is open, and shows its normal one
// when the menu closes, however it closes.
TEST_F(Toolbar, TheHelpButtonLooksPressedWhileItsMenuIsOpen) {
    QString opened;
    platform::SetShellOpener({testing_support::RecordingOpener(&opened)});
    QMenu* menu = r->mnuHelp->menu();
    struct Case {
        const char* closedBy;
        std::function<void()> close;
    } cases[] = {
        {"Esc", [menu] { QTest::keyClick(menu, Qt::Key_Escape); }},
        {"a click elsewhere",
         [this] {
             // Through the window system, as a click of the mouse comes.
             QWidget* tree = r->ColumnRemoteTreeView->view()->viewport();
             QTest::mouseClick(r->window()->windowHandle(), Qt::LeftButton, {},
                               tree->mapTo(r->window(), QPoint(40, 40)));
         }},
        {"Help Topics chosen",
         [this, menu] {
             QTest::mouseClick(menu, Qt::LeftButton, {},
                               menu->actionGeometry(r->mnuLocal1->action()).center());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closedBy);
        press(r->Pict_Help);
        release(r->Pict_Help);
        ASSERT_TRUE(menu->isVisible());
        EXPECT_EQ(r->Pict_Help->Picture().Handle(), pic("help_ovr"));
        c.close();
        EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }));
        EXPECT_EQ(r->Pict_Help->Picture().Handle(), pic("help_reg"));
    }
    // Only the chosen item ran.
    const QStringList docs =
        QString::fromUtf8(testing_support::FileBytes(opened)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(docs.size(), 1);
    EXPECT_TRUE(docs[0].endsWith("/help/index.htm"));
}

TEST_F(Toolbar, AfterAResizeARightClickOnRefreshDoesNothing) {
    press(r->Pict_Refresh);
    release(r->Pict_Refresh, Qt::LeftButton, false);
    r->setWidth(r->Width() + 300);
    checkTopFile();
    press(r->Pict_Refresh, Qt::RightButton);
    release(r->Pict_Refresh, Qt::RightButton);
    EXPECT_FALSE(treeRebuilt());
    EXPECT_FALSE(r->bRefreshPressed);
}

TEST_F(Toolbar, MovingOverAButtonShowsTheHand) {
    const long long hand = r->ImageList4Zav->ListImages("hand").Picture.Handle();
    for (PictureBox* b : {r->Pict_Refresh, r->Pict_Help, r->Pic_Snap}) {
        QTest::mouseMove(b->widget(), QPoint(5, 5));
        EXPECT_EQ(b->MousePointer(), forms::vbCustom) << b->Name().toStdString();
        EXPECT_EQ(b->MouseIcon().Handle(), hand);
        EXPECT_EQ(b->widget()->cursor().shape(), Qt::BitmapCursor);
    }
    // The remote pane's buttons show it only after the mouse has been over the tree.
    r->bTreeHover = false;
    QTest::mouseMove(r->Pic_Rem_Delete->widget(), QPoint(5, 5));
    EXPECT_NE(r->Pic_Rem_Delete->MousePointer(), forms::vbCustom);
    r->bTreeHover = true;
    QTest::mouseMove(r->Pic_Rem_Delete->widget(), QPoint(6, 6));
    EXPECT_EQ(r->Pic_Rem_Delete->MousePointer(), forms::vbCustom);
    // The snapshots button names what a click does.
    Transfer->Trf_WriteUserProfile("FILEVER", "1");
    QTest::mouseMove(r->Pic_Snap->widget(), QPoint(7, 7));
    EXPECT_EQ(r->Pic_Snap->ToolTipText(), "Hide Snapshots");
    Transfer->Trf_WriteUserProfile("FILEVER", "0");
    QTest::mouseMove(r->Pic_Snap->widget(), QPoint(8, 8));
    EXPECT_EQ(r->Pic_Snap->ToolTipText(), "Show Snapshots");
}

TEST_F(Toolbar, RestoreHoverAndResetsFollowTheJobAndTheConnection) {
    QTest::mouseMove(r->Trf_ImgRestore->widget(), QPoint(5, 5));
    EXPECT_EQ(r->Trf_ImgRestore->Picture().Handle(), pic("kx_main_res_ovr", true));
    EXPECT_FALSE(r->bToolbarNormal);
    // Moving over the tree rests it.
    QTest::mouseMove(r->ColumnRemoteTreeView->view()->viewport(), QPoint(20, 20));
    EXPECT_EQ(r->Trf_ImgRestore->Picture().Handle(), pic("kx_main_res", true));
    EXPECT_TRUE(r->bToolbarNormal);

    // While a restore runs: no hover look, and a reset leaves the button alone.
    bRestoreRunning = true;
    QTest::mouseMove(r->Trf_ImgRestore->widget(), QPoint(6, 6));
    EXPECT_EQ(r->Trf_ImgRestore->Picture().Handle(), pic("kx_main_res", true));
    r->Trf_ImgRestore->setPicture(r->ImageList4QM->ListImages("kx_main_res_ovr").Picture);
    r->bToolbarNormal = false;
    r->ResetToolbarImages(0);
    EXPECT_EQ(r->Trf_ImgRestore->Picture().Handle(), pic("kx_main_res_ovr", true));
    // ... and the snapshots button switches nothing.
    press(r->Pic_Snap);
    release(r->Pic_Snap);
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("FILEVER"), "");
    bRestoreRunning = false;

    // Signed out (Disconnect off): no reset touches a picture, disabled ones included.
    Transfer->Trf_DisableRemoteComponent(true);
    r->bToolbarNormal = false;
    r->ResetToolbarImages(0);
    EXPECT_EQ(r->Pict_Refresh->Picture().Handle(), pic("refresh_disable"));
    EXPECT_EQ(r->Pic_Snap->Picture().Handle(), pic("snap_disable"));
}

TEST_F(Toolbar, WithSnapshotsShownTheResetShowsTheSunkenButton) {
    Transfer->Trf_WriteUserProfile("FILEVER", "1");
    r->Pic_Snap->setToolTipText("Show Snapshots");
    r->bToolbarNormal = false;
    r->ResetToolbarImages(0);
    EXPECT_EQ(r->Pic_Snap->Picture().Handle(), pic("snap_sunken"));
    EXPECT_EQ(r->Pic_Snap->ToolTipText(), "Hide Snapshots");
    // The tooltip changes only with the picture.
    r->Pic_Snap->setToolTipText("x");
    r->bToolbarNormal = false;
    r->ResetToolbarImages(0);
    EXPECT_EQ(r->Pic_Snap->ToolTipText(), "x");
}
