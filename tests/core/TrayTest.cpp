#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/modGeneralTray.h"
#include "platform/TrayIcon.h"
#include "platform/forms/Screen.h"

using namespace forms;

namespace {
class Tray : public ::testing::Test {
  protected:
    void SetUp() override {
        strProductTitle = "Orvane for Quillmere";
        Screen::SetWorkAreaPixels(QRect(10, 20, 800, 600));
        Ruzud->Move(1500, 1500, 12000, 8000);
        Ruzud->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Ruzud->window()));
        hwnd = Ruzud->hWnd();
    }
    void TearDown() override { Screen::Reset(); }
    void trayClick(unsigned mouseMessage) {
        platform::SimulateTrayMouse(mouseMessage);
        QApplication::processEvents();
    }
    HWND hwnd = nullptr;
};
}  // namespace

TEST_F(Tray, AddingPutsTheIconUpAndChainsTheHooks) {
    AddToTray(Ruzud.instance(), Ruzud->mnuTray);
    EXPECT_TRUE(platform::TrayIconPresent());
    EXPECT_EQ(platform::TrayIconTip(), "Orvane for Quillmere");
    EXPECT_EQ(platform::TrayIconHandle(),
              Ruzud->ImageList1QM->ListImages("kx_blue").Picture.Handle());
    EXPECT_EQ(GetWindowProc(hwnd), &MaximizeWndProc);
    EXPECT_EQ(TrayState.lpPrevMaxProc, &MainWndProc);
    EXPECT_EQ(TrayState.lpPrevMainProc, &TrayWndProc);
    EXPECT_EQ(TrayState.lpPrevTrayProc, &DefWindowProc);
    EXPECT_EQ(TrayState.objTrayMenu, Ruzud->mnuTray);

    // Dragging the edges stops at 500 x 500 pixels; the window's own resize handler then
    // keeps it at 10100 x 8000 twips.
    QApplication::processEvents();
    EXPECT_EQ(hwnd->minimumSize(), QSize(500, 500));
    hwnd->resize(300, 200);
    EXPECT_EQ(hwnd->size(), QSize(10100 / 15, 8000 / 15));

    // A second call changes nothing (it would chain the hooks onto themselves).
    AddToTray(Ruzud.instance(), Ruzud->mnuTray);
    EXPECT_EQ(TrayState.lpPrevTrayProc, &DefWindowProc);

    SetTrayTip(QString(200, 't'));
    EXPECT_EQ(platform::TrayIconTip(), QString(127, 't'));
}

TEST_F(Tray, LeftClickMinimizesOrRestoresAndRightClickPopsTheMenu) {
    AddToTray(Ruzud.instance(), Ruzud->mnuTray);
    trayClick(WM_LBUTTONUP);
    EXPECT_EQ(Ruzud->WindowState(), vbMinimized);
    trayClick(WM_LBUTTONUP);
    EXPECT_EQ(Ruzud->WindowState(), vbNormal);
    EXPECT_TRUE(QTest::qWaitForWindowActive(hwnd));

    // While a restore runs the window comes back without taking the focus.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    bRestoreRunning = true;
    trayClick(WM_LBUTTONUP);
    trayClick(WM_LBUTTONUP);
    EXPECT_EQ(Ruzud->WindowState(), vbNormal);
    QTest::qWait(50);
    EXPECT_FALSE(hwnd->isActiveWindow());
    bRestoreRunning = false;

    // A right click pops up the tray menu whatever the window state; other mouse events on
    // the icon do nothing.
    for (int state : {vbNormal, vbMinimized}) {
        Ruzud->setWindowState(state);
        trayClick(WM_RBUTTONUP);
        QWidget* popped = QApplication::activePopupWidget();
        EXPECT_EQ(popped, Ruzud->mnuTray->menu()) << state;
        if (popped) popped->close();
        EXPECT_EQ(Ruzud->WindowState(), state);
    }
    trayClick(WM_LBUTTONDBLCLK);
    EXPECT_EQ(Ruzud->WindowState(), vbMinimized);
}

TEST_F(Tray, MaximizeCommandFillsTheWorkAreaInsteadOfTheSystemMaximize) {
    AddToTray(Ruzud.instance(), Ruzud->mnuTray);
    const long long maxMax = Ruzud->ImageList1QM->ListImages("kx_max_max").Picture.Handle();

    EXPECT_EQ(SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0), 0);
    EXPECT_TRUE(Ruzud->vbBMaximized);
    EXPECT_EQ(Ruzud->WindowState(), vbNormal);
    EXPECT_EQ(QRect(Ruzud->Left(), Ruzud->Top(), Ruzud->Width(), Ruzud->Height()),
              QRect(150, 300, 12000, 9000));
    EXPECT_EQ(Ruzud->PicMax->Picture().Handle(), maxMax);
    QStringList trace = testing_support::TraceLines();
    EXPECT_TRUE(trace.contains("Left = 10top = 20Width = 800Height = 600"));
    EXPECT_TRUE(trace.contains("LeftXY = 10topXY = 20WidthXY = 800HeightXY = 600"));

    // The window system's own maximize (a double click on a title, the task bar) goes the
    // same way.
    Ruzud->vbBMaximized = false;
    Ruzud->Move(1500, 1500, 9000, 8000);
    hwnd->setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(Ruzud->WindowState(), vbNormal);
    EXPECT_TRUE(Ruzud->vbBMaximized);
    EXPECT_EQ(Ruzud->Width(), 12000);

    // Any other command is passed on, even one that differs only in its low bits.
    Ruzud->vbBMaximized = false;
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE + 2, 0);
    EXPECT_FALSE(Ruzud->vbBMaximized);
    EXPECT_EQ(Ruzud->WindowState(), vbMaximized);
    // The window system reports each state change back later; the window's resize handler
    // lets those reports run, so they are let run here, before the next step.
    QApplication::processEvents();
    SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(Ruzud->WindowState(), vbNormal);
    QApplication::processEvents();

    // A minimized window: a maximize only restores it, and a close restores it as well.
    for (WPARAM command : {SC_MAXIMIZE, SC_CLOSE}) {
        Ruzud->setWindowState(vbMinimized);
        SendMessage(hwnd, WM_SYSCOMMAND, command, 0);
        EXPECT_EQ(Ruzud->WindowState(), vbNormal) << command;
        EXPECT_FALSE(Ruzud->vbBMaximized) << command;
        EXPECT_TRUE(Ruzud.IsLoaded()) << command;
    }
}

TEST_F(Tray, UnhookingAndRemovingGiveTheWindowBackItsProcedure) {
    RemoveFromTray();  // nothing added yet: nothing changes
    EXPECT_EQ(GetWindowProc(hwnd), &DefWindowProc);
    UnsubclassMainWindow();
    EXPECT_EQ(GetWindowProc(hwnd), &DefWindowProc);

    AddToTray(Ruzud.instance(), Ruzud->mnuTray);
    QApplication::processEvents();
    EXPECT_EQ(hwnd->minimumSize(), QSize(500, 500));
    UnsubclassMainWindow();
    QApplication::processEvents();
    EXPECT_EQ(GetWindowProc(hwnd), &TrayWndProc);
    EXPECT_EQ(hwnd->minimumSize(), QSize(0, 0));
    trayClick(WM_LBUTTONUP);
    EXPECT_EQ(Ruzud->WindowState(), vbMinimized);

    RemoveFromTray();
    EXPECT_FALSE(platform::TrayIconPresent());
    EXPECT_EQ(GetWindowProc(hwnd), &DefWindowProc);
    trayClick(WM_LBUTTONUP);
    EXPECT_EQ(Ruzud->WindowState(), vbMinimized);
    QStringList trace = testing_support::TraceLines();
    EXPECT_EQ(trace.count("Enter RemoveFromTray"), 2);
    EXPECT_EQ(trace.count("Exit RemoveFromTray"), 2);
}

// The tray menu's Maximize (and a maximize from the window system) remembers where the window
// was, so that the maximize button puts it back there, also when it was minimized first.
TEST_F(Tray, RestoringAfterTheTrayMaximizePutsTheWindowBackInItsPlace) {
    AddToTray(Ruzud.instance(), Ruzud->mnuTray);
    auto bounds = [] {
        return QRect(Ruzud->Left(), Ruzud->Top(), Ruzud->Width(), Ruzud->Height());
    };
    auto restoreWithTheMaximizeButton = [] {
        QTest::mousePress(Ruzud->PicMax->widget(), Qt::LeftButton);
        QTest::mouseRelease(Ruzud->PicMax->widget(), Qt::LeftButton);
    };
    // Right-clicks the tray icon and chooses Maximize with its access key.
    auto trayMaximize = [&] {
        QTimer chooser;
        int tries = 0;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (popup == Ruzud->mnuTray->menu()) QTest::keyClick(popup, Qt::Key_X);
            if (popup || ++tries > 250) chooser.stop();
        });
        chooser.start(20);
        trayClick(WM_RBUTTONUP);
        EXPECT_TRUE(QTest::qWaitFor([] { return Ruzud->vbBMaximized; }));
        EXPECT_EQ(bounds(), QRect(150, 300, 12000, 9000));  // the work area
    };
    const QRect place(2250, 1800, 10500, 8100);

    Ruzud->Move(place.x(), place.y(), place.width(), place.height());
    trayMaximize();
    restoreWithTheMaximizeButton();
    EXPECT_FALSE(Ruzud->vbBMaximized);
    EXPECT_EQ(bounds(), place);

    // Minimized from the tray first: back to where it was before it was minimized.
    Ruzud->mnuTrayMinimize->Click();
    ASSERT_EQ(Ruzud->WindowState(), vbMinimized);
    trayMaximize();
    restoreWithTheMaximizeButton();
    EXPECT_EQ(bounds(), place);

    // A second maximize while maximized keeps the place of the first.
    trayMaximize();
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    restoreWithTheMaximizeButton();
    EXPECT_EQ(bounds(), place);
    // The window system's maximize remembers the place as well.
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(Ruzud->vbBMaximized);
    restoreWithTheMaximizeButton();
    EXPECT_EQ(bounds(), place);
}
