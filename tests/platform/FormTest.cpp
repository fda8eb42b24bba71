/*
 * Tests forms::Form through FormRef globals. Reaching a form with "->" loads it hidden, Unload
 * destroys its controls but keeps its other members, and Form_QueryUnload can cancel an unload or
 * report the close box. Further tests cover modal Show, the twip-to-pixel geometry of forms and
 * controls, and menus that are disabled or opened beneath a modal window. One test covers the
 * window and control of a form unloaded inside its own event handler, which must stay alive until
 * that event has been delivered.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "platform/Runtime.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Screen.h"

namespace {
// A form with one label, a label array with a hole at index 1, and a top menu with one item. It
// counts its load, query-unload and unload events so the tests can tell which ran and how often.
class DemoForm : public forms::Form {
  public:
    DemoForm() : Form("DemoForm") {}
    forms::Label* lblA = nullptr;
    std::vector<forms::Label*> lblArr;
    forms::Menu* mnuTop = nullptr;
    forms::Menu* mnuItem = nullptr;
    int loads = 0, unloads = 0, queries = 0;
    // Starts at -1 so a test can tell whether Form_QueryUnload ran at all.
    int lastMode = -1;
    // Copied into Cancel on every query, so a nonzero value makes Unload and the close box refuse.
    int cancelQuery = 0;
    QString kept;  // the form's own variable, outlives the window

  protected:
    void CreateControls() override {
        Make(lblA, "lblA");
        // Only indices 0 and 2 are made; the first test expects an array of size 3 with a null
        // slot at 1.
        MakeIndexed(lblArr, 0, "lblArr", nullptr, 0);
        MakeIndexed(lblArr, 2, "lblArr", nullptr, 2);
        Make(mnuTop, "mnuTop", "&Top");
        // Passing mnuTop makes mnuItem an entry of mnuTop's menu, which the pop-up test clicks.
        Make(mnuItem, "mnuItem", "&Item", mnuTop);
    }
    void Form_Load() override { ++loads; }
    void Form_QueryUnload(int& Cancel, int UnloadMode) override {
        ++queries;
        lastMode = UnloadMode;
        Cancel = cancelQuery;
    }
    void Form_Unload(int&) override { ++unloads; }
};
// Going through "->" loads the form if needed, while instance() reaches the object without loading
// it, as the first test relies on after Unload.
forms::FormRef<DemoForm> Demo;

// A window whose activation, or a label's click, runs a handler that lets events run.
class PumpingForm : public forms::Form {
  public:
    PumpingForm() : Form("PumpingForm") {}
    forms::Label* lblA = nullptr;
    std::function<void()> onActivate;

  protected:
    void CreateControls() override {
        Make(lblA, "lblA");
        // 1500 by 450 twips gives a label large enough that the click at pixel (5, 5) lands on it.
        lblA->Move(0, 0, 1500, 450);
    }
    void Form_Activate() override {
        // Calls a copy of onActivate, so the callable stays alive even if onActivate is reassigned
        // while it runs.
        if (auto f = onActivate) f();
    }
};
forms::FormRef<PumpingForm> Pumping;

// A form with no controls, used only as the modal window in the menu test.
class PlainForm : public forms::Form {
  public:
    PlainForm() : Form("PlainForm") {}
};
forms::FormRef<PlainForm> Plain;
}  // namespace

TEST(Form, TouchingLoadsAndUnloadKeepsVariables) {
    EXPECT_FALSE(Demo.IsLoaded());
    Demo->lblA->setCaption("&Save && go");  // touching a control loads the form hidden
    EXPECT_TRUE(Demo.IsLoaded());
    EXPECT_FALSE(Demo.instance()->Visible());
    EXPECT_EQ(Demo.instance()->loads, 1);
    // In the label's text the single & is dropped as an accelerator mark and && shows as one &,
    // while Caption() gives back the string as it was set.
    EXPECT_EQ(Demo->lblA->label()->text(), "Save & go");
    EXPECT_EQ(Demo->lblA->Caption(), "&Save && go");
    ASSERT_EQ(Demo->lblArr.size(), 3u);
    EXPECT_EQ(Demo->lblArr[1], nullptr);
    EXPECT_EQ(Demo->lblArr[2]->Index(), 2);

    Demo.instance()->kept = "still here";
    // A successful Unload returns true, nulls each control pointer and empties the array, but the
    // instance and its plain members live on.
    EXPECT_TRUE(Demo.Unload());
    EXPECT_EQ(Demo.instance()->lblA, nullptr);
    EXPECT_TRUE(Demo.instance()->lblArr.empty());
    EXPECT_EQ(Demo.instance()->kept, "still here");
    EXPECT_EQ(Demo.instance()->unloads, 1);
    // The same object now counts 2 loads, so a reload runs Form_Load again on the kept instance.
    EXPECT_EQ(Demo->loads, 2);  // "->" loads it again
    EXPECT_EQ(forms::Form::LoadedForms().size(), 1u);
}

TEST(Form, QueryUnloadCanCancelAndCloseBoxPassesItsMode) {
    Demo->Show();
    // With cancelQuery set, Unload returns false and Form_Unload never runs.
    Demo.instance()->cancelQuery = 1;
    EXPECT_FALSE(Demo.Unload());
    EXPECT_TRUE(Demo.IsLoaded());
    EXPECT_EQ(Demo.instance()->unloads, 0);
    Demo.instance()->cancelQuery = 0;
    // Closing the window goes through the same query with UnloadMode vbFormControlMenu, and with
    // Cancel cleared the form unloads.
    Demo.instance()->window()->close();  // the close box
    EXPECT_EQ(Demo.instance()->lastMode, forms::vbFormControlMenu);
    EXPECT_FALSE(Demo.IsLoaded());
}

TEST(Form, ModalShowReturnsWhenHiddenOrUnloaded) {
    // Pass 0 ends the modal wait with Unload and pass 1 with Hide; only after Hide is the form
    // still loaded.
    for (int hide = 0; hide < 2; ++hide) {
        bool ranInside = false;
        // A zero-time timer fires inside the modal loop, because Show(vbModal) does not return
        // until the form is hidden or unloaded.
        QTimer::singleShot(0, [&] {
            ranInside = Demo.instance()->IsShownModal() && Demo.instance()->Visible();
            if (hide)
                Demo.instance()->Hide();
            else
                Demo.Unload();
        });
        Demo->Show(forms::vbModal);
        EXPECT_TRUE(ranInside);
        EXPECT_FALSE(Demo.instance()->IsShownModal());
        EXPECT_EQ(Demo.IsLoaded(), hide == 1);
    }
}

TEST(Form, GeometryInTwipsFollowsTwipsPerPixel) {
    // At the default 15 twips per pixel, 7500 by 4500 twips become 500 by 300 pixels.
    Demo->Move(1500, 3000, 7500, 4500);
    QRect g = Demo.instance()->window()->geometry();
    EXPECT_EQ(g.width(), 500);
    EXPECT_EQ(g.height(), 300);
    Demo->lblA->Move(150, 300, 1500, 450);
    EXPECT_EQ(Demo->lblA->widget()->geometry(), QRect(10, 20, 100, 30));
    // Width reads back in twips, not in pixels.
    EXPECT_EQ(Demo->lblA->Width(), 1500);
    // At 10 twips per pixel the same Move gives 150/10 = 15, 300/10 = 30, 1500/10 = 150 and 450/10
    // = 45. Reset restores the scale so later tests see the default.
    forms::Screen::SetTwipsPerPixel(10, 10);  // 144 dots per inch
    Demo->lblA->Move(150, 300, 1500, 450);
    EXPECT_EQ(Demo->lblA->widget()->geometry(), QRect(15, 30, 150, 45));
    forms::Screen::Reset();
}

TEST(Form, MenusClickOnlyWhenEnabledAndLastUnloadNotifies) {
    int clicks = 0;
    Demo->mnuItem->onClick = [&] { ++clicks; };
    // Triggering the action runs onClick once; Click on the disabled item does not, so the count
    // stays 1.
    Demo->mnuItem->action()->trigger();
    Demo->mnuItem->setEnabled(false);
    Demo->mnuItem->Click();
    EXPECT_EQ(clicks, 1);
    Demo->mnuItem->setVisible(false);
    EXPECT_FALSE(Demo->mnuItem->Visible());
    Demo->mnuItem->setChecked(true);
    EXPECT_TRUE(Demo->mnuItem->Checked());

    int allGone = 0;
    // Unloading Demo leaves no form loaded, which calls the handler once. It is cleared afterwards
    // because the lambda captures a local that goes out of scope.
    forms::Form::SetAllUnloadedHandler([&] { ++allGone; });
    Demo.Unload();
    EXPECT_EQ(allGone, 1);
    forms::Form::SetAllUnloadedHandler(nullptr);
}

// A handler that lets events run, during which the form is unloaded (as a Close click in the
// pumps of a search that runs in the window's activation), still has the window and the
// control it was called for after further pumps: they go once its event has been delivered.
TEST(Form, WidgetsOfAFormUnloadedDuringItsOwnEventGoOnceThatEventIsDelivered) {
    // The QPointers turn null when their widgets are deleted, which is how the test sees when the
    // window and label go.
    struct Seen {
        bool ran = false, unloaded = false, windowKept = false, controlKept = false;
        QPointer<QWidget> window, label;
    };
    auto unloadWhilePumping = [](Seen& seen) {
        seen.ran = true;
        seen.window = Pumping.instance()->window();
        seen.label = Pumping.instance()->lblA->widget();
        // The unload is posted so that it runs inside the pumps below, as a Close click would.
        QTimer::singleShot(0, [] { Pumping.Unload(); });
        // At most 100 pumps, stopping as soon as the form reports unloaded.
        for (int i = 0; i < 100 && Pumping.IsLoaded(); ++i) platform::DoEvents();
        seen.unloaded = !Pumping.IsLoaded();
        // Pumps at the handler's own level, after the unload.
        platform::DoEvents();
        platform::DoEvents();
        seen.windowKept = !seen.window.isNull();
        seen.controlKept = !seen.label.isNull();
    };
    struct Case {
        const char* event;
        std::function<void(Seen&)> arm;
        std::function<void()> deliver;
    } cases[] = {
        {"the window's activation",
         [&](Seen& seen) { Pumping.instance()->onActivate = [&] { unloadWhilePumping(seen); }; },
         [] { Pumping->Show(); }},
        {"a click on a label",
         [&](Seen& seen) {
             // Cleared so that showing the form in this case does not also run the handler from
             // its activation.
             Pumping.instance()->onActivate = nullptr;
             Pumping->lblA->onClick = [&] { unloadWhilePumping(seen); };
         },
         [] {
             Pumping->Show();
             QTest::mouseClick(Pumping->lblA->widget(), Qt::LeftButton, {}, QPoint(5, 5));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Seen seen;
        c.arm(seen);
        c.deliver();
        // Waits, letting events run, until the handler has been entered by the chosen event.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.ran; }));
        EXPECT_TRUE(seen.unloaded);
        EXPECT_TRUE(seen.windowKept);
        EXPECT_TRUE(seen.controlKept);
        // And then they go.
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen.window.isNull() && seen.label.isNull(); }));
    }
}

// A modal window closes the pop-up menus that are open; while it waits no menu of a window
// beneath it opens and nothing chosen in one runs. Without one a menu shows and returns at once.
TEST(Form, NoMenuOpensOrRunsBeneathAModalWindow) {
    int clicks = 0;
    Demo->Show();
    Demo->mnuItem->onClick = [&] { ++clicks; };
    // The pop-up menu that holds mnuItem's action, used for both the click and the visibility
    // checks.
    QMenu* menu = Demo->mnuTop->menu();
    auto clickItem = [menu] {
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(Demo->mnuItem->action()).center());
    };
    int hidden = 0;
    // The callback runs when the pop-up closes; hidden counts those closings.
    Demo->mnuTop->Popup(QPoint(10, 10), [&] { ++hidden; });
    ASSERT_TRUE(menu->isVisible());
    bool openUnderModal = true, poppedUnderModal = true;
    int hiddenAtModal = -1;
    // Runs inside Plain's modal wait. The menu opened before must already be closed (hidden 1),
    // neither the click nor trigger() may run onClick, and a new Popup must stay closed.
    QTimer::singleShot(0, [&] {
        openUnderModal = menu->isVisible();
        hiddenAtModal = hidden;
        clickItem();
        Demo->mnuItem->action()->trigger();
        Demo->mnuTop->Popup(QPoint(10, 10), [&] { ++hidden; });
        poppedUnderModal = menu->isVisible();
        Plain.Unload();
    });
    Plain->Show(forms::vbModal);
    EXPECT_FALSE(openUnderModal);
    EXPECT_EQ(hiddenAtModal, 1);
    EXPECT_FALSE(poppedUnderModal);
    EXPECT_EQ(hidden, 2);  // a pop-up refused beneath the modal window counts as closed
    EXPECT_EQ(clicks, 0);

    // With no modal window, the pop-up stays open and hidden does not change until a click on the
    // item runs onClick and closes the menu.
    Demo->mnuTop->Popup(QPoint(10, 10), [&] { ++hidden; });
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(hidden, 2);
    clickItem();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(hidden, 3);
    EXPECT_FALSE(menu->isVisible());
}
