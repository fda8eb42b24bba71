/*
 * Drives the modal input box from a zero-delay timer that askAndDo arms before calling
 * ShowInputMessage. The timer fires inside that call, once the box is up, so each test acts on the
 * box while it waits. The callback notes whether the box is still loaded and unloads it if so; the
 * caller then reads the shared strInputBoxResult. Cases cover keys, mouse buttons, clicks through
 * the window system, typed samples, the opening layout with its hover image, and queued texts that
 * answer without showing the box.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/FrmInputBox.h"
#include "core/Globals.h"

namespace {
// Asks with the default text, runs act once the box is up and reports what the caller sees.
// A box still up after act is closed with Unload.
struct Outcome {
    QString result;
    bool stayedOpen = false;
};
Outcome askAndDo(const QString& defaultText, const std::function<void(FrmInputBoxForm*)>& act,
                 const QString& callerValue = QString()) {
    // The main window is loaded at start-up, before any box can open (its load lets pending
    // messages run, which would answer a box that is still loading).
    Ruzud->Load();
    Outcome o;
    bool ran = false;
    // Presetting the shared result shows whether an action leaves the caller's value untouched.
    strInputBoxResult = callerValue;
    // A zero-delay timer fires only when events are processed, which happens inside
    // ShowInputMessage, so box is the one just shown.
    QTimer::singleShot(0, [&] {
        FrmInputBoxForm* box = FrmInputBox.instance();
        // ran is true only if the box was modal and visible when the callback ran.
        ran = box->IsShownModal() && box->Visible();
        EXPECT_TRUE(QTest::qWaitForWindowActive(box->window()));
        act(box);
        o.stayedOpen = box->IsLoaded();
        // A box the action left open is unloaded here, so each case ends with the box gone before
        // the next one asks.
        if (o.stayedOpen) box->Unload();
    });
    FrmInputBox->ShowInputMessage("Enter the name of the folder", "Title", defaultText);
    // Checked after the call, this proves the callback ran during ShowInputMessage.
    EXPECT_TRUE(ran);
    o.result = strInputBoxResult;
    return o;
}

void key(FrmInputBoxForm* b, Qt::Key k, Qt::KeyboardModifiers m = {}) {
    QTest::keyClick(b->txtbksetname->widget(), k, m);
}
// A click through the window system at a point of the window (in twips), reaching whatever
// control lies on top there.
void clickAt(FrmInputBoxForm* b, int xTwips, int yTwips, Qt::MouseButton mb = Qt::LeftButton) {
    // Divides by 15 twips per pixel; for example, 6400 and 345 twips give the point (426, 23).
    QTest::mouseClick(b->window()->windowHandle(), mb, {}, QPoint(xTwips / 15, yTwips / 15));
}
}  // namespace

TEST(InputBox, AnswersByKeysAndButtons) {
    using Act = std::function<void(FrmInputBoxForm*)>;
    auto type = [](const QString& t) {
        return Act([t](FrmInputBoxForm* b) { QTest::keyClicks(b->txtbksetname->widget(), t); });
    };
    // The second action runs only if the first left the box loaded, so nothing acts on a box that
    // has already closed.
    auto then = [](Act a, Act b) {
        return Act([a, b](FrmInputBoxForm* f) {
            a(f);
            if (f->IsLoaded()) b(f);
        });
    };
    Act altC = [](FrmInputBoxForm* b) { key(b, Qt::Key_C, Qt::AltModifier); };
    Act okClick = [](FrmInputBoxForm* b) {
        QTest::mouseClick(b->lbl_OK->widget(), Qt::LeftButton);
    };
    struct Case {
        const char* what;
        QString defaultText, callerValue;
        Act act;
        bool stays;
        QString result;
    } cases[] = {
        {"typing replaces the selected default, Alt+C accepts", "New folder", "",
         then(type("Photos"), altC), false, "Photos"},
        {"Enter accepts", "New folder", "", [](FrmInputBoxForm* b) { key(b, Qt::Key_Return); },
         false, "New folder"},
        {"the accept button", "Docs", "", okClick, false, "Docs"},
        {"the accept button's edge, middle button", "Docs", "",
         [](FrmInputBoxForm* b) {
             // (2, 2) lies just inside the button's edge, away from its caption label.
             QTest::mouseClick(b->OK->widget(), Qt::MiddleButton, {}, QPoint(2, 2));
         },
         false, "Docs"},
        {"right button on the accept button", "Docs", "",
         [](FrmInputBoxForm* b) { QTest::mouseClick(b->lbl_OK->widget(), Qt::RightButton); }, true,
         ""},
        {"blanks stay", "", "", then(type("  a b  "), okClick), false, "  a b  "},
        {"an empty field gives the empty text", "", "x", okClick, false, ""},
        {"C without Alt types", "", "",
         then(type("c"), [](FrmInputBoxForm* b) { EXPECT_EQ(b->txtbksetname->Text(), "c"); }), true,
         ""},
        {"Ctrl+Alt+C", "Docs", "",
         [](FrmInputBoxForm* b) { key(b, Qt::Key_C, Qt::AltModifier | Qt::ControlModifier); }, true,
         ""},
        {"Shift+Alt+C", "Docs", "",
         [](FrmInputBoxForm* b) { key(b, Qt::Key_C, Qt::AltModifier | Qt::ShiftModifier); }, true,
         ""},
        {"Alt+keypad 3 (code of c)", "Docs", "",
         [](FrmInputBoxForm* b) { key(b, Qt::Key_3, Qt::AltModifier | Qt::KeypadModifier); }, true,
         ""},
        // The close box only closes: the caller's value stays.
        {"close box", "Docs", "kept", [](FrmInputBoxForm* b) { clickAt(b, 6400, 200); }, false,
         "kept"},
        // The label under the close box shows below it: its uncovered edge cancels.
        {"uncovered edge of MsgClose", "Docs", "kept",
         [](FrmInputBoxForm* b) { clickAt(b, 6400, 345); }, false, ""},
        {"uncovered edge of MsgClose, right button", "Docs", "kept",
         [](FrmInputBoxForm* b) { clickAt(b, 6400, 345, Qt::RightButton); }, true, "kept"},
    };
    for (const Case& c : cases) {
        Outcome o = askAndDo(c.defaultText, c.act, c.callerValue);
        EXPECT_EQ(o.stayedOpen, c.stays) << c.what;
        EXPECT_EQ(o.result, c.result) << c.what;
    }
}

TEST(InputBox, EveryTypedCharacterIsAnswered) {
    for (const QString& sample : testing_support::TypingSamples()) {
        Outcome o = askAndDo("New folder", [&](FrmInputBoxForm* b) {
            testing_support::TypeText(b->txtbksetname->widget(), sample);
            key(b, Qt::Key_Return);
        });
        EXPECT_FALSE(o.stayedOpen);
        EXPECT_EQ(o.result, sample);
    }
}

TEST(InputBox, OpensWithItsLayoutAndTheDefaultSelected) {
    askAndDo("Report 2024", [](FrmInputBoxForm* b) {
        EXPECT_EQ(b->lblMulMes->Caption(), "Enter the name of the folder");
        EXPECT_EQ(b->lblTitle->Caption(), "Title");
        EXPECT_EQ(b->lblTitle->Top(), 110);
        EXPECT_EQ(b->lblTitle->Width(), 3500);
        EXPECT_EQ(b->lblTitle->ForeColor(), 0xFFFFFFu);
        EXPECT_TRUE(b->PicClose->Visible());
        EXPECT_EQ(b->PicClose->Picture().Handle(),
                  Ruzud->ImageList1QM->ListImages("kx_close").Picture.Handle());
        EXPECT_EQ(b->OK->Picture().Handle(),
                  Ruzud->ImageList4QM->ListImages("button_enb").Picture.Handle());
        EXPECT_EQ(b->lbl_OK->Caption(), "&Close");
        EXPECT_FALSE(b->Cancel->Visible());
        EXPECT_EQ(b->Width(), 6750);
        EXPECT_EQ(b->Height(), 2550);
        EXPECT_TRUE(b->txtbksetname->widget()->hasFocus());
        EXPECT_EQ(b->txtbksetname->SelStart(), 0);
        // 11 is the length of "Report 2024", so the whole default text is selected.
        EXPECT_EQ(b->txtbksetname->SelLength(), 11);
        // Rounded to the input box's margins: 450 + 0.75 and 170 + 1.25.
        QRect r = b->WindowRegion().boundingRect();
        EXPECT_EQ(r.right() + 1, 451);
        EXPECT_EQ(r.bottom() + 1, 171);
        // Hover: over the accept button's caption it lights up.
        QPoint p = b->lbl_OK->widget()->rect().center();
        // A move event sent straight to the caption's widget stands in for moving the pointer over
        // it.
        QMouseEvent me(QEvent::MouseMove, p, b->lbl_OK->widget()->mapToGlobal(p), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b->lbl_OK->widget(), &me);
        EXPECT_EQ(b->OK->Picture().Handle(),
                  Ruzud->ImageList4QM->ListImages("button_ovr").Picture.Handle());
        // 16777215 is 0xFFFFFF, the same value checked for the title colour.
        EXPECT_EQ(b->lbl_OK->ForeColor(), 16777215u);
    });
    EXPECT_TRUE(bSkipActivateRefresh);
}

TEST(InputBox, QueuedTextsAnswerWithoutAPerson) {
    // Each ShowInputMessage takes the next queued text without showing the box; the queued empty
    // text replaces "stale" with an empty result.
    FrmInputBoxForm::QueueText("Holiday");
    FrmInputBoxForm::QueueText("");
    strInputBoxResult.clear();
    FrmInputBox->ShowInputMessage("Enter the new name", "Title", "");
    EXPECT_EQ(strInputBoxResult, "Holiday");
    strInputBoxResult = "stale";
    FrmInputBox->ShowInputMessage("Enter the new name for file/folder ", "Title", "a.txt");
    EXPECT_EQ(strInputBoxResult, "");
    EXPECT_EQ(FrmInputBoxForm::AskedPrompts(),
              (QStringList{"Enter the new name", "Enter the new name for file/folder "}));
    // The queue is used up and the box was never loaded, while both prompts were recorded in the
    // order asked.
    EXPECT_FALSE(FrmInputBox.IsLoaded());
    EXPECT_TRUE(FrmInputBoxForm::QueuedTexts().empty());
}
