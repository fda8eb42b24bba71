/*
 * Tests for the main window, which loads hidden and is placed in twips against a fixed screen work
 * area. The fixture sets the work area before each test, so the positions the tests expect are
 * exact. It also undoes any screen or popup overrides afterwards. The tests cover the layout when
 * the window loads and at 120 dots per inch, and the band pixels at the right edge. They also
 * cover the minimum size, maximize and minimize through the window buttons and the tray menu with
 * the enabled state of each tray item, caption dragging, closing with and without a running
 * restore, and what one activation does.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "core/modGeneralTray.h"
#include "platform/AppPaths.h"
#include "platform/Runtime.h"
#include "platform/TrayIcon.h"
#include "platform/forms/Screen.h"
#include "platform/forms/WindowProc.h"
#include "restore/frmProgressDisplay.h"

using namespace forms;
using testing_support::EndRequests;

namespace {
// Work area 800 x 600 pixels at (10, 20): 12000 x 9000 twips at (150, 300).
class MainWindow : public ::testing::Test {
  protected:
    // At 15 twips per pixel this work area gives the maximized bounds QRect(150, 300, 12000, 9000)
    // that several tests below expect.
    void SetUp() override { Screen::SetWorkAreaPixels(QRect(10, 20, 800, 600)); }
    // Resets the popup handler that the activation test installs, and any twips-per-pixel change,
    // so that the next test starts from the defaults.
    void TearDown() override {
        Menu::SetPopupHandler(nullptr);
        Screen::Reset();
    }
    // Waits for the window to be exposed, so that later grabs and synthetic mouse events reach a
    // mapped window. The ASSERT returns only from this helper, not from the test.
    void show() {
        Ruzud->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Ruzud->window()));
    }
    // Bounds in twips, read from the form's own properties, not from the Qt geometry.
    QRect bounds() { return QRect(Ruzud->Left(), Ruzud->Top(), Ruzud->Width(), Ruzud->Height()); }
    // A press and release at the widget's centre, which is QTest's default position. The button
    // chosen decides whether the control reacts.
    void release(Control* c, Qt::MouseButton b) {
        QTest::mousePress(c->widget(), b);
        QTest::mouseRelease(c->widget(), b);
    }
    // Compares handles, so a match means the control shows that same image from the list, not just
    // a picture that looks alike.
    long long picture(ImageList* list, const char* key) {
        return list->ListImages(key).Picture.Handle();
    }
    // Tray items: Maximize, Minimize, Move, Restore, Size, Exit.
    QString trayStates() {
        // One character per item, in the order of the list below. For example, "111011" means
        // every item is enabled except Restore.
        QString s;
        for (Menu* m : {Ruzud->mnuTrayMaximize, Ruzud->mnuTrayMinimize, Ruzud->mnuTrayMove,
                        Ruzud->mnuTrayRestore, Ruzud->mnuTraySize, Ruzud->mnuTrayClose})
            s += m->Enabled() ? '1' : '0';
        return s;
    }
};
}  // namespace

// Ruzud is loaded here through its accessor, without Show, which is why the window is still hidden
// below.
TEST_F(MainWindow, LoadsCentredInTheWorkAreaWithItsControlsPlaced) {
    RuzudForm* r = Ruzud.operator->();
    // Centred in the work area: left = 150 + (12000 - 11100) / 2 = 600 and top = 300 + (9000 -
    // 8000) / 2 = 800.
    EXPECT_EQ(bounds(), QRect(600, 800, 11100, 8000));
    EXPECT_FALSE(r->Visible());  // loaded hidden
    EXPECT_EQ(r->Caption(), "Orvane for Quillmere");
    EXPECT_EQ(r->Tag, "Orvane for Zav - Zazavez  Azivizo");
    EXPECT_TRUE(r->window()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(r->BackColor(), 0xF6F6F6u);
    EXPECT_EQ(platform::AppTitle(), "Orvane for Quillmere - Zazavez Azivizo");
    EXPECT_EQ(r->Icon().Handle(), picture(r->ImageList4QM, "quillmere_ico"));

    // Title band: logo, version text beside it, window buttons at the right.
    EXPECT_EQ(r->imgLogo->Picture().Handle(), picture(r->ImageList4QM, "qm_app_icon"));
    EXPECT_EQ(QPoint(r->imgLogo->Left(), r->imgLogo->Top()), QPoint(60, 60));
    EXPECT_EQ(r->lblCapbar->Width(), 11100);
    // The three window buttons line up right to left, starting 100 twips inside the right edge,
    // each touching the next.
    EXPECT_EQ(r->PicClose->Left(), 11100 - r->PicClose->Width() - 100);
    EXPECT_EQ(r->PicMax->Left(), r->PicClose->Left() - r->PicMax->Width());
    EXPECT_EQ(r->PicMin->Left(), r->PicMax->Left() - r->PicMin->Width());
    EXPECT_EQ(r->PicMax->Picture().Handle(), picture(r->ImageList1QM, "kx_max"));
    EXPECT_EQ(r->PicMax->ToolTipText(), "Maximize");

    // Toolbar, quota line, search box, tree, Restore button.
    for (PictureBox* b : {r->Pict_Refresh, r->Pict_Sess_Log, r->Pic_Snap, r->Pict_Help})
        EXPECT_EQ(b->Top(), 585) << b->Name().toStdString();
    EXPECT_FALSE(r->Pict_Delete->Visible());
    EXPECT_EQ(r->Pict_Help->Picture().Handle(), picture(r->ImageList1QM, "help_reg"));
    EXPECT_EQ(r->ColumnRemoteTreeView->Top(), 2350);
    EXPECT_EQ(r->ColumnRemoteTreeView->Left(), 75);
    // The tree is 11100 - 260 = 10840 wide and 8000 - 2350 - 1035 = 4615 high.
    EXPECT_EQ(r->ColumnRemoteTreeView->Width(), 11100 - 260);
    EXPECT_EQ(r->ColumnRemoteTreeView->Height(), 8000 - 2350 - 1035);
    // 75 + 10840 = 10915 is the tree's right edge. The search picture ends there, and the text box
    // ends 100 twips left of the picture.
    const int treeRight = 75 + 11100 - 260;
    EXPECT_EQ(r->Pic_Rem_search->Left() + r->Pic_Rem_search->Width(), treeRight);
    EXPECT_EQ(r->txtSearchText->Width(), 2130);
    EXPECT_EQ(r->txtSearchText->Left() + 2130 + 100, r->Pic_Rem_search->Left());
    // The Restore button ends 50 twips inside the tree's right edge and starts 600 twips above the
    // window's bottom.
    EXPECT_EQ(r->Trf_ImgRestore->Left() + r->Trf_ImgRestore->Width(), treeRight - 50);
    EXPECT_EQ(r->Trf_ImgRestore->Top(), 8000 - 600);
    EXPECT_EQ(r->Trf_ImgRestore->Picture().Handle(), picture(r->ImageList4QM, "kx_main_res"));
    EXPECT_EQ(r->lblrecalculate->Left(), 75);
    EXPECT_EQ(r->KXDiskPBar->Left(), 700);
    for (Control* c :
         std::initializer_list<Control*>{r->lblrecalculate, r->Pic_Rem_Delete, r->Pic_Rem_search})
        EXPECT_EQ(c->Top(), 1730) << c->Name().toStdString();
    EXPECT_EQ(r->KXDiskPBar->Top(), 1825);
    EXPECT_EQ(r->txtSearchText->Top(), 1810);

    // The tree's columns, and the menu check that the settings give.
    QAbstractItemModel* m = r->ColumnRemoteTreeView->view()->model();
    // ASSERT, because the header check below reads column 2.
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Modified Date");
    EXPECT_TRUE(r->mnuexitsetting->Checked());
    EXPECT_FALSE(r->mnuautologin->Checked());
}

TEST_F(MainWindow, AboveNinetySixDotsPerInchTheRowsSitHigherUntilTheNextLayout) {
    Screen::SetTwipsPerPixel(12, 12);  // 120 dots per inch
    RuzudForm* r = Ruzud.operator->();
    const int h = r->Height();
    // At 120 dots per inch the load leaves the rows placed from the height: the toolbar at 475,
    // the quota row at 1140 and the tree at 1650.
    EXPECT_EQ(h, 8000);
    for (PictureBox* b : {r->Pict_Refresh, r->Pict_Sess_Log, r->Pic_Snap, r->Pict_Help})
        EXPECT_EQ(b->Top(), h - 7525) << b->Name().toStdString();
    EXPECT_EQ(r->lblrecalculate->Top(), h - 6860);
    EXPECT_EQ(r->KXDiskPBar->Top(), h - 6860);
    EXPECT_EQ(r->txtSearchText->Top(), h - 6860);
    // The search box is 45 twips shorter than 330 at this density.
    EXPECT_EQ(r->txtSearchText->Height(), 330 - 45);
    EXPECT_EQ(r->ColumnRemoteTreeView->Top(), h - 6350);
    EXPECT_EQ(r->Trf_ImgRestore->Top(), r->ScaleHeight() - 650);
    // The next layout pass puts the tree and the quota row at their large-font places.
    r->setWidth(12000);
    EXPECT_EQ(r->ColumnRemoteTreeView->Top(), 1900);
    EXPECT_EQ(r->lblrecalculate->Top(), 1380);
    EXPECT_EQ(r->ColumnRemoteTreeView->Height(), h - 1900 - 1035);
}

// The top band (header and toolbar) runs to the window's right edge without a line inside it:
// in every row, each pixel near the edge that no control covers (the caption bar is a clear
// label over the band) has the colour of the last column. Checked at several widths (the band's
// right end falls on fractions of a pixel).
void expectBandEvenUpToTheRightEdge(const std::vector<int>& widths) {
    for (int width : widths) {
        // The width is in twips. At 15 twips per pixel, 12345 gives 823 pixels and 10100 gives
        // 673.33, so the band's right end falls on a fraction of a pixel there.
        Ruzud->Move(1500, 1500, width, 8000);
        QWidget* w = Ruzud->window();
        const QImage shot = w->grab().toImage();
        // The band's height is the pixel height of the right-border image. The ASSERT stops the
        // loop from passing with almost no rows checked.
        const int bandRows = Ruzud->ImageList1QM->ListImages("kx_right_bdr").Picture.PixelHeight();
        ASSERT_GT(bandRows, 100);
        // Any child except the caption label counts as covering a pixel. The caption label is
        // transparent, so the band shows through it.
        auto covered = [&](int x, int y) {
            QWidget* c = w->childAt(x, y);
            return c && c != Ruzud->lblCapbar->widget();
        };
        const int last = shot.width() - 1;
        int compared = 0;
        for (int y = 0; y < bandRows; ++y) {
            if (covered(last, y)) continue;
            // Twelve columns just left of the last one are each compared with the last column's
            // pixel in the same row.
            for (int x = last - 12; x < last; ++x) {
                if (covered(x, y)) continue;
                ++compared;
                ASSERT_EQ(shot.pixel(x, y), shot.pixel(last, y))
                    << "width " << width << ": column " << x << " (" << last - x
                    << " px inside the edge), row " << y;
            }
        }
        // On average at least six pixels per row must have been compared, so the check cannot pass
        // by skipping nearly everything as covered.
        EXPECT_GT(compared, bandRows * 6);
    }
}

TEST_F(MainWindow, TheTopBandHasNoLineInsideTheRightEdge) {
    show();
    expectBandEvenUpToTheRightEdge({11100, 12345, 10100});
}

TEST_F(MainWindow, TheTopBandHasNoLineInsideTheRightEdgeAbove96DotsPerInch) {
    Screen::SetTwipsPerPixel(12, 12);  // 120 dots per inch
    show();
    expectBandEvenUpToTheRightEdge({11100});
}

TEST_F(MainWindow, ResizeKeepsTheMinimumAndSetsTheTrayItems) {
    show();
    Ruzud->Move(1500, 1500, 9000, 7000);
    // The requested 9000 x 7000 is raised to the minimum of 10100 x 8000, and the tree follows
    // with 10100 - 260.
    EXPECT_EQ(bounds(), QRect(1500, 1500, 10100, 8000));
    EXPECT_EQ(Ruzud->ColumnRemoteTreeView->Width(), 10100 - 260);
    EXPECT_EQ(trayStates(), "111011");  // normal
    // After the resize, only the Refresh flag is cleared.
    Ruzud->bRefreshPressed = Ruzud->bSessLogPressed = Ruzud->bSnapPressed = true;
    Ruzud->Move(1500, 1500, 11000, 8500);
    EXPECT_FALSE(Ruzud->bRefreshPressed);
    EXPECT_TRUE(Ruzud->bSessLogPressed);  // these two survive a resize
    EXPECT_TRUE(Ruzud->bSnapPressed);

    // Program maximize, then minimize, then back.
    release(Ruzud->PicMax, Qt::LeftButton);
    EXPECT_TRUE(Ruzud->vbBMaximized);
    // When maximized, Minimize, Restore and Exit are enabled.
    EXPECT_EQ(trayStates(), "010101");
    release(Ruzud->PicMin, Qt::LeftButton);
    EXPECT_EQ(Ruzud->WindowState(), vbMinimized);
    // When minimized, Maximize, Restore and Exit are enabled.
    EXPECT_EQ(trayStates(), "100101");
    // The width stays at the maximized 12000 while the window is minimized.
    EXPECT_EQ(Ruzud->Width(), 12000);  // a minimized window is not resized
}

TEST_F(MainWindow, MaximizeTogglesBetweenTheWorkAreaAndTheSavedBounds) {
    show();
    Ruzud->Move(1500, 1500, 10500, 8200);
    RuzudForm* r = Ruzud.operator->();
    release(r->PicMax, Qt::RightButton);
    release(r->PicMax, Qt::MiddleButton);
    EXPECT_FALSE(r->vbBMaximized);  // only the left button maximizes
    // Cleared first, so the check further down shows that maximizing sets it.
    bSkipActivateRefresh = false;
    release(r->PicMax, Qt::LeftButton);
    EXPECT_TRUE(r->vbBMaximized);
    // Maximizing moves the window over the work area. The window state stays normal.
    EXPECT_EQ(r->WindowState(), vbNormal);
    EXPECT_EQ(bounds(), QRect(150, 300, 12000, 9000));
    EXPECT_EQ(r->PicMax->Picture().Handle(), picture(r->ImageList1QM, "kx_max_max"));
    EXPECT_EQ(r->PicMax->ToolTipText(), "Restore down");
    EXPECT_TRUE(bSkipActivateRefresh);
    EXPECT_EQ(r->ColumnRemoteTreeView->Width(), 12000 - 260);  // laid out for the new size

    // A double click on the caption restores, with Refresh and Snapshots on again afterwards.
    QTest::mouseDClick(r->lblCapbar->widget(), Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_FALSE(r->vbBMaximized);
    EXPECT_EQ(bounds(), QRect(1500, 1500, 10500, 8200));
    EXPECT_EQ(r->PicMax->Picture().Handle(), picture(r->ImageList1QM, "kx_max"));
    EXPECT_EQ(r->PicMax->ToolTipText(), "Maximize");
    EXPECT_TRUE(r->Pict_Refresh->Enabled());
    EXPECT_TRUE(r->Pic_Snap->Enabled());

    // The tray's Maximize fills the work area; the maximize button brings the window back.
    r->mnuTrayMaximize->Click();
    EXPECT_TRUE(r->vbBMaximized);
    EXPECT_EQ(trayStates(), "010101");
    EXPECT_EQ(bounds(), QRect(150, 300, 12000, 9000));
    release(r->PicMax, Qt::LeftButton);
    EXPECT_EQ(bounds(), QRect(1500, 1500, 10500, 8200));
}

TEST_F(MainWindow, MinimizingComesBackAsItWent) {
    show();
    RuzudForm* r = Ruzud.operator->();
    release(r->PicMin, Qt::RightButton);
    EXPECT_EQ(r->WindowState(), vbNormal);  // the right button does nothing
    // Unlike the maximize button, the middle button also minimizes.
    release(r->PicMin, Qt::MiddleButton);
    EXPECT_EQ(r->WindowState(), vbMinimized);
    // Brings the window back as the window system would, for example from the taskbar.
    r->setWindowState(vbNormal);
    // A normal window comes back normal: the next maximize click maximizes.
    EXPECT_FALSE(r->vbBMaximized);
    EXPECT_EQ(trayStates(), "111011");
    release(r->PicMax, Qt::LeftButton);
    EXPECT_TRUE(r->vbBMaximized);
    EXPECT_EQ(bounds(), QRect(150, 300, 12000, 9000));
    // A maximized window comes back maximized: the next click restores.
    release(r->PicMin, Qt::LeftButton);
    r->setWindowState(vbNormal);
    EXPECT_TRUE(r->vbBMaximized);
    EXPECT_EQ(trayStates(), "010101");
    release(r->PicMax, Qt::LeftButton);
    EXPECT_FALSE(r->vbBMaximized);
    // The window restores to the bounds it had before maximizing, not to the work area.
    EXPECT_NE(bounds(), QRect(150, 300, 12000, 9000));

    // The tray's Minimize clears the flag.
    r->vbBMaximized = true;
    r->mnuTrayMinimize->Click();
    EXPECT_EQ(r->WindowState(), vbMinimized);
    EXPECT_FALSE(r->vbBMaximized);
    r->mnuTrayRestore->Click();
    EXPECT_EQ(r->WindowState(), vbNormal);
}

TEST_F(MainWindow, CaptionDragsWithTheLeftButtonOnly) {
    show();
    Ruzud->Move(1500, 1500);
    QWidget* cap = Ruzud->lblCapbar->widget();
    auto drag = [&](Qt::MouseButton b) {
        const QPoint from(300, 10), to(340, 30);
        QTest::mousePress(cap, b, {}, from);
        // The move events report b as the held button, as a real drag with that button would.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(cap->mapToGlobal(to)),
                         Qt::NoButton, b, Qt::NoModifier);
        QApplication::sendEvent(cap, &move);
        QMouseEvent move2(QEvent::MouseMove, QPointF(to + QPoint(5, 5)),
                          QPointF(cap->mapToGlobal(to + QPoint(5, 5))), Qt::NoButton, b,
                          Qt::NoModifier);
        QApplication::sendEvent(cap, &move2);
        QTest::mouseRelease(cap, b, {}, to);
    };
    const QPoint before = Ruzud->window()->pos();
    drag(Qt::RightButton);
    EXPECT_EQ(Ruzud->window()->pos(), before);
    drag(Qt::LeftButton);
    EXPECT_NE(Ruzud->window()->pos(), before);
}

TEST_F(MainWindow, ClosingWithoutAJobEndsTheProgram) {
    show();
    // Tray icon added, so that the end of the test can show closing removes it.
    AddToTray(Ruzud.instance(), Ruzud->mnuTray);
    platform::CreateOwnerOnlyFolder(DataFolder());
    // Set to "1" first, so that closing can be seen writing "0".
    Transfer->Trf_WriteUserProfile("FILEVER", "1");
    release(Ruzud->PicClose, Qt::RightButton);
    // The right button on Close requests no end.
    EXPECT_EQ(EndRequests(), 0);
    release(Ruzud->PicClose, Qt::LeftButton);
    EXPECT_GE(EndRequests(), 1);
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("FILEVER"), "0");
    EXPECT_TRUE(Ruzud.IsLoaded());  // the window itself is never unloaded
    // The hooks are off again and the tray icon is gone.
    EXPECT_EQ(GetWindowProc(Ruzud->hWnd()), &DefWindowProc);
    EXPECT_FALSE(platform::TrayIconPresent());
}

TEST_F(MainWindow, ClosingDuringARestoreAsksFirst) {
    show();
    // Marks a restore as running, so closing must ask before ending.
    bRestoreRunning = true;
    MesgBoxForm::QueueAnswer(7);  // No
    Ruzud->mnuTrayClose->Click();
    // Exactly one question was asked, and it was answered No from the queue.
    ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts()[0],
              "This operation will abruptly stop the file transfer that is underway.\r\n"
              "Do you want to proceed? ");
    EXPECT_EQ(EndRequests(), 0);
    // After the No, the progress display and the main window both stay up.
    EXPECT_TRUE(frmProgressDisplay.IsLoaded() && frmProgressDisplay->Visible());
    EXPECT_TRUE(Ruzud->Visible());

    MesgBoxForm::QueueAnswer(6);  // Yes: the system's close command goes the same way
    // A close event sent to the window goes through the same question as the tray's Exit.
    QCloseEvent close;
    QApplication::sendEvent(Ruzud->window(), &close);
    EXPECT_GE(EndRequests(), 1);
}

TEST_F(MainWindow, ActivationSkipsOneRepaintWhenAskedAndTrayRightClickPopsTheTrayMenu) {
    show();
    // One activation uses up the skip flag.
    bSkipActivateRefresh = true;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(Ruzud->window(), &activate);
    EXPECT_FALSE(bSkipActivateRefresh);
    // While disconnected, activation leaves the flag as it was.
    bDisconnected = true;
    bSkipActivateRefresh = true;
    QApplication::sendEvent(Ruzud->window(), &activate);
    EXPECT_TRUE(bSkipActivateRefresh);  // no session: nothing happens
    bDisconnected = false;

    Menu* popped = nullptr;
    // The handler records the menu instead of opening a popup, so the test does not block on it.
    Menu::SetPopupHandler([&](Menu* m, const QPoint&) { popped = m; });
    // Called directly, in place of a real right-click on the tray icon.
    Ruzud->SysTrayMouseEventHandler();
    EXPECT_EQ(popped, Ruzud->mnuTray);
    QStringList shown;
    // Only visible actions are listed, with separators as "-", so hidden tray items do not appear.
    for (QAction* a : Ruzud->mnuTray->menu()->actions())
        if (a->isVisible()) shown << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(shown, QStringList({"Minimize", "Ma&ximize", "-", "&Exit"}));
}
