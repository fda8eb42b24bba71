// The please-wait window: its place, names and look, Close and Alt+C, the minimized rule, the
// layout above 96 dots per inch, and the strip that keeps moving while the thread waits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "../support/TestSupport.h"
#include "browser/PreStatus.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "platform/Runtime.h"
#include "platform/forms/Screen.h"

using forms::Screen;

namespace {
// A mouse move over a widget, delivered to it (the test screen cannot tell which of two
// overlapping windows lies under a moved cursor).
void moveOver(QWidget* w, QPoint at) {
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class PleaseWait : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::SetWorkAreaPixels(QRect(0, 0, 1200, 900));
        strProductTitle = "Orvane for Quillmere - Zazavez Azivizo";
    }
    void TearDown() override {
        platform::SetSleepHandler(nullptr);
        Screen::Reset();
    }
    // Shows the main window and the please-wait window over it, as a listing does.
    PreStatusForm* showOverMain() {
        Ruzud->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Ruzud->window()));
        Ruzud->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Ruzud->window()));
        PreStatus->Show(forms::vbModeless);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(PreStatus->window()));
        return PreStatus.instance();
    }
};
}  // namespace

TEST_F(PleaseWait, OpensOverTheMainWindowWithItsNamesAndLook) {
    PreStatusForm* p = showOverMain();
    EXPECT_EQ(p->lblTitle->Caption(), strProductTitle);
    EXPECT_EQ(p->lblTitle->ForeColor(), 0xFFFFFFu);
    EXPECT_EQ(p->lbl_comcancel->Caption(), "&Close");
    EXPECT_EQ(p->comcancel->ToolTipText(), "Close");
    EXPECT_FALSE(p->bCancelRequested);
    EXPECT_EQ(QSize(p->Width(), p->Height()), QSize(5865, 2880));
    EXPECT_EQ(QRect(p->status->Left(), p->status->Top(), p->status->Width(), p->status->Height()),
              QRect(1170, 1110, 3135, 495));
    EXPECT_EQ(p->comcancel->Picture().Handle(),
              Ruzud->ImageList4QM->ListImages("button_enb").Picture.Handle());
    // The strip plays its own clip.
    EXPECT_EQ(p->Animation1->ClipName(), "prestatus");
    EXPECT_TRUE(p->Animation1->IsPlaying());
    // Centred over the main window, not at the screen's corner.
    const QRect main = Ruzud->window()->frameGeometry();
    const QRect wait = p->window()->frameGeometry();
    EXPECT_LE(std::abs(wait.center().x() - main.center().x()), 1);
    EXPECT_LE(std::abs(wait.center().y() - main.center().y()), 1);
    // Rounded corners: the corner pixel is outside the region, the middle inside.
    const QRegion region = p->WindowRegion();
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_TRUE(region.contains(QPoint(wait.width() / 2, wait.height() / 2)));
}

TEST_F(PleaseWait, CloseAndAltCAskTheListingToStopUntilTheWindowIsLoadedAgain) {
    struct Case {
        const char* how;
        std::function<void(PreStatusForm*)> act;
        bool asks;
    } cases[] = {
        {"left click on the button",
         [](PreStatusForm* p) { QTest::mouseClick(p->comcancel->widget(), Qt::LeftButton); }, true},
        {"right click on the caption",
         [](PreStatusForm* p) { QTest::mouseClick(p->lbl_comcancel->widget(), Qt::RightButton); },
         true},
        {"Alt+C",
         [](PreStatusForm* p) { QTest::keyClick(p->window(), Qt::Key_C, Qt::AltModifier); }, true},
        {"C without Alt", [](PreStatusForm* p) { QTest::keyClick(p->window(), Qt::Key_C); }, false},
        {"release away from the button",
         [](PreStatusForm* p) {
             QWidget* b = p->comcancel->widget();
             QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->width() + 40, 5));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        PreStatusForm* p = showOverMain();
        EXPECT_FALSE(p->UpdateProcess("/Docs/a.txt"));
        c.act(p);
        EXPECT_EQ(p->bCancelRequested, c.asks);
        // The window stays up; the next callback carries the answer and the item.
        EXPECT_TRUE(p->Visible());
        EXPECT_EQ(p->UpdateProcess("/Docs/b & c.txt"), c.asks);
        EXPECT_EQ(p->status->Caption(), "/Docs/b & c.txt");
        PreStatus.Unload();
    }
    // A callback after an unload loads a fresh, hidden window that asks nothing.
    EXPECT_FALSE(PreStatus->UpdateProcess("x"));
    EXPECT_FALSE(PreStatus->Visible());
}

TEST_F(PleaseWait, HoverLookOnTheCaptionAndRestOnTheWindow) {
    PreStatusForm* p = showOverMain();
    moveOver(p->lbl_comcancel->widget(), QPoint(5, 5));
    EXPECT_EQ(p->comcancel->Picture().Handle(),
              Ruzud->ImageList4QM->ListImages("button_ovr").Picture.Handle());
    EXPECT_EQ(p->lbl_comcancel->ForeColor(), 0xFFFFFFu);
    moveOver(p->window(), QPoint(20, 100));
    EXPECT_EQ(p->comcancel->Picture().Handle(),
              Ruzud->ImageList4QM->ListImages("button_enb").Picture.Handle());
    EXPECT_EQ(p->lbl_comcancel->ForeColor(), 0u);
}

TEST_F(PleaseWait, OpensMinimizedWhenTheMainWindowIs) {
    Ruzud->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Ruzud->window()));
    Ruzud->setWindowState(forms::vbMinimized);
    PreStatus->Show(forms::vbModeless);
    EXPECT_EQ(PreStatus->WindowState(), forms::vbMinimized);
}

TEST_F(PleaseWait, AboveNinetySixDotsPerInchEveryPlaceShrinks) {
    Screen::SetTwipsPerPixel(12, 12);  // 120 dots per inch: factor 1.25
    PreStatusForm* p = PreStatus.operator->();
    EXPECT_EQ(QSize(p->Width(), p->Height()), QSize(4690, 2300));
    EXPECT_EQ(p->lblTitle->Width(), 3675);
    EXPECT_EQ(QRect(p->status->Left(), p->status->Top(), p->status->Width(), p->status->Height()),
              QRect(936, 888, 2508, 396));
    EXPECT_EQ(QPoint(p->comcancel->Left(), p->comcancel->Top()), QPoint(3216, 1836));
    PreStatus.Unload();
    // At 96 the design places stay.
    Screen::SetTwipsPerPixel(15, 15);
    p = PreStatus.operator->();
    EXPECT_EQ(QSize(p->Width(), p->Height()), QSize(5865, 2880));
    EXPECT_EQ(p->lblTitle->Width(), 4470);
}

TEST_F(PleaseWait, TheStripMovesThroughAWaitWithoutRunningOtherEvents) {
    PreStatusForm* p = showOverMain();
    QList<int> slept;
    QList<int> frames;
    platform::SetSleepHandler([&](int ms) {
        slept << ms;
        frames << p->Animation1->Frame();
    });
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    PauseKeepingPleaseWaitAlive(2000);
    EXPECT_FALSE(timerRan);  // nothing else ran during the wait
    int total = 0;
    for (int ms : slept) {
        EXPECT_LE(ms, PreStatusForm::kAnimationStepMs);
        total += ms;
    }
    EXPECT_EQ(total, 2000);
    // A new frame after every slice.
    for (int i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], (frames[i - 1] + 1) % p->Animation1->FrameCount()) << i;
    QTest::qWait(0);
    EXPECT_TRUE(timerRan);
}
