/*
 * Drives the message box form both through its planning functions and through real showings.
 * PlanMessageText, MessageLineCount and LayoutMesgBox are checked with numbers alone. The rest
 * call MesgBox->MessageBox, which blocks in a modal loop, so each of those tests schedules its
 * checks and its answer on a zero-delay QTimer that fires once the box is up. An answer can
 * instead be queued with MesgBoxForm::QueueAnswer; the box then lays itself out, records what it
 * would show in LastShown and returns without waiting. Sizes are in twips unless converted with
 * forms::TwipsToPxX/Y.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QTimer>
#include <functional>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/ServiceSettings.h"
#include "core/WindowKit.h"
#include "core/modGeneral.h"
#include "platform/Shell.h"
#include "platform/forms/Screen.h"
#include "signin/Login.h"

namespace {
// A text of n characters in words, as messages are.
QString wordsOf(int n) {
    // Repeats the 45-character sentence enough times and cuts the result to n: for n = 100 that is
    // 100 / 45 + 1 = 3 copies (135 characters) cut to 100.
    return QStringLiteral("The quick brown fox jumps over the lazy dog. ")
        .repeated(n / 45 + 1)
        .left(n);
}
const QString k100 = wordsOf(100);  // a text of 100 characters goes into the large label

// Shows a box and, once it is up and waiting, runs act on it. Reports the answer and whether
// the box was still up after act (it is then closed with the form's own Unload).
struct Outcome {
    // Stays -1 until MessageBox returns a value.
    int answer = -1;
    bool stayedOpen = false;
};
Outcome showAndDo(int style, const std::function<void(MesgBoxForm*)>& act,
                  const QString& text = k100, int icon = 1) {
    // The main window is loaded at start-up, before any box can open (its load lets pending
    // messages run, which would answer a box that is still loading).
    Ruzud->Load();
    Outcome o;
    bool ran = false;
    // The zero-delay timer fires only once MessageBox's modal loop processes events, so ran
    // records whether the box was really up. If act leaves the form loaded, Unload closes it;
    // without that MessageBox would never return and the test would hang.
    QTimer::singleShot(0, [&] {
        MesgBoxForm* box = MesgBox.instance();
        ran = box->IsShownModal() && box->Visible();
        act(box);
        o.stayedOpen = box->IsLoaded();
        if (o.stayedOpen) box->Unload();
    });
    // Blocks here until the box closes; the value returned is the box's answer.
    o.answer = MesgBox->MessageBox(text, icon, style, QStringLiteral("Title"));
    EXPECT_TRUE(ran) << "the box was not up when the timer ran";
    return o;
}

void key(MesgBoxForm* box, Qt::Key k, Qt::KeyboardModifiers m = {}) {
    // Sends the key to the form's top window rather than to one of its controls.
    QTest::keyClick(box->window(), k, m);
}
void click(forms::Control* c, Qt::MouseButton b = Qt::LeftButton) {
    // Clicks the centre of the control's widget with the chosen mouse button.
    QTest::mouseClick(c->widget(), b);
}
void moveOver(forms::Control* c, Qt::MouseButtons held = Qt::NoButton) {
    // Builds a move at the control's centre with the given buttons held; sendEvent delivers it at
    // once, so the hover state can be checked on the next line.
    QPoint p = c->widget()->rect().center();
    QMouseEvent me(QEvent::MouseMove, p, c->widget()->mapToGlobal(p), Qt::NoButton, held,
                   Qt::NoModifier);
    QApplication::sendEvent(c->widget(), &me);
}
}  // namespace

TEST(MesgBox, TextGoesIntoTheLabelItsLengthChooses) {
    const QString br = QStringLiteral("\r\n");
    // Up to 50 characters use the small label. From 51 to 125 the text gets two leading line
    // breaks and height 1000, from 126 to 225 one break and height 1230, and from 226 to 274 no
    // break and height 1230. From 275 on the height is -1, as it is for the small label.
    struct Case {
        int n;
        bool small;
        QString prefix;
        int height;
    } cases[] = {
        {0, true, "", -1},          {50, true, "", -1},         {51, false, br + br, 1000},
        {74, false, br + br, 1000}, {75, false, br + br, 1000}, {125, false, br + br, 1000},
        {126, false, br, 1230},     {174, false, br, 1230},     {175, false, br, 1230},
        {225, false, br, 1230},     {226, false, "", 1230},     {274, false, "", 1230},
        {275, false, "", -1},       {600, false, "", -1},
    };
    for (const Case& c : cases) {
        // Only the length is varied here; the text must come back unchanged behind the prefix.
        const QString text(c.n, 'a');
        MessageTextPlan plan = PlanMessageText(text);
        EXPECT_EQ(plan.small, c.small) << c.n;
        EXPECT_EQ(plan.text, c.prefix + text) << c.n;
        EXPECT_EQ(plan.height, c.height) << c.n;
    }
    // Lines: n / 50 with halves to even.
    for (auto [n, lines] : {std::pair{75, 2}, {125, 2}, {175, 4}, {225, 4}, {275, 6}, {76, 2}})
        EXPECT_EQ(MessageLineCount(n), lines) << n;
}

TEST(MesgBox, LayoutArithmetic) {
    // Each row gives the label's top, width and height, the button count, whether the small label
    // is used and the title width, then the expected window size, label top, strip top and width,
    // and button lefts. In the large rows the window is 1910 wider than the label (5190 + 1910 =
    // 7100), the strip is 100 narrower than the window and starts where the label ends (200 + 1000
    // = 1200), and neighbouring buttons are 1245 apart. A single button sits 547.5 left of the
    // strip's middle: 7000 / 2 - 547.5 = 2952.5, and in the narrow row 2905 / 2 - 547.5 = 905.
    struct Case {
        const char* what;
        double labelTop, labelWidth, labelHeight;
        int nButtons;
        bool small;
        double titleWidth;
        double width, height, labelTopAfter, stripTop, stripWidth;
        std::vector<double> lefts;
    } cases[] = {
        // Large label, second pass (label already at 200): height = 465 + h + 200 + 495.
        {"100 chars, OK", 200, 5190, 1000, 1, false, 0, 7100, 2160, 200, 1200, 7000, {2952.5}},
        {"Yes/No", 200, 5190, 1000, 2, false, 0, 7100, 2160, 200, 1200, 7000, {2600, 3845}},
        {"three", 200, 5190, 1230, 3, false, 0, 7100, 2390, 200, 1430, 7000, {2100, 3345, 4590}},
        // The first pass finds the label at its designed top.
        {"first pass", 585, 5190, 1000, -1, false, 0, 7100, 2545, 200, 1200, 7000, {}},
        {"6+ lines", 200, 5190, 1755, 1, false, 0, 7100, 2915, 200, 1955, 7000, {2952.5}},
        // A label narrower than a button is widened to the button.
        {"narrow", 200, 600, 1000, 1, false, 0, 3005, 2160, 200, 1200, 2905, {905}},
        // Short text: centred on the icon (615-975), the strip below the icon.
        {"short", 585, 3000, 195, 1, true, 0, 4910, 2160, 697.5, 1200, 4810, {1857.5}},
        // The title and a row of three need room.
        {"short, 3 buttons",
         585,
         1200,
         195,
         3,
         true,
         0,
         4620,
         2160,
         697.5,
         1200,
         4520,
         {860, 2105, 3350}},
        {"long title", 585, 1200, 195, 1, true, 4500, 5225, 2160, 697.5, 1200, 5125, {2015}},
    };
    for (const Case& c : cases) {
        MesgBoxLayoutInput in;
        in.labelTop = c.labelTop;
        in.labelWidth = c.labelWidth;
        in.labelHeight = c.labelHeight;
        in.nButtons = c.nButtons;
        in.smallText = c.small;
        in.titleWidth = c.titleWidth;
        // LayoutMesgBox takes only the input struct, so each row is checked without showing a
        // form; EXPECT_DOUBLE_EQ covers the half twips such as 2952.5 and 697.5.
        MesgBoxLayout out = LayoutMesgBox(in);
        EXPECT_DOUBLE_EQ(out.windowWidth, c.width) << c.what;
        EXPECT_DOUBLE_EQ(out.windowHeight, c.height) << c.what;
        EXPECT_DOUBLE_EQ(out.labelTop, c.labelTopAfter) << c.what;
        EXPECT_DOUBLE_EQ(out.stripTop, c.stripTop) << c.what;
        EXPECT_DOUBLE_EQ(out.stripWidth, c.stripWidth) << c.what;
        ASSERT_EQ(out.buttonLeft.size(), c.lefts.size()) << c.what;
        for (size_t i = 0; i < c.lefts.size(); ++i)
            EXPECT_DOUBLE_EQ(out.buttonLeft[i], c.lefts[i]) << c.what << " button " << i;
    }
}

TEST(MesgBox, AnsweredBoxStillLaysItselfOut) {
    // With an answer queued, MessageBox returns it at once with no modal loop, yet the box still
    // lays itself out and leaves the form unloaded.
    MesgBoxForm::QueueAnswer(6);
    EXPECT_EQ(MesgBox->MessageBox(k100, 1, 2, "Title"), 6);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{k100});
    EXPECT_FALSE(MesgBox.IsLoaded());
    // LastShown holds the final layout of a 100-character Yes/No box: two leading line breaks,
    // height 465 + 1000 + 200 + 495 = 2160, and the two buttons at 2600 and 3845, as in
    // LayoutArithmetic.
    const MesgBoxForm::Shown& s = MesgBox.instance()->LastShown;
    EXPECT_EQ(s.text, "\r\n\r\n" + k100);
    EXPECT_FALSE(s.small);
    EXPECT_EQ(s.width, 7100);
    EXPECT_EQ(s.height, 2160);
    EXPECT_EQ(s.labelTop, 200);
    EXPECT_EQ(s.stripTop, 1200);
    EXPECT_EQ(s.stripWidth, 7000);
    EXPECT_EQ(s.iconTop, 615);
    EXPECT_EQ(s.captions, (QStringList{"&Yes", "&No"}));
    EXPECT_EQ(s.buttonLeft, (std::vector<int>{2600, 3845}));
    // The rounding follows the final layout: 7100 x 2160 twips is 473 x 144 pixels, and the
    // message box's margins are 0.5 and 0.75.
    EXPECT_EQ(s.regionRight, 474);
    EXPECT_EQ(s.regionBottom, 145);
    EXPECT_EQ(MesgBox.instance()->result, 6);
}

TEST(MesgBox, KeysClicksAndTheCloseBoxAnswerAsTheirSetSays) {
    using Act = std::function<void(MesgBoxForm*)>;
    // Each helper builds an action for showAndDo: alt presses a letter with Alt held, button
    // clicks a caption label, face clicks the button picture at (2, 2) outside its caption, and
    // closeBox clicks the close box with a chosen mouse button.
    auto enter = [](MesgBoxForm* b) { key(b, Qt::Key_Return); };
    auto alt = [](Qt::Key k) { return Act([k](MesgBoxForm* b) { key(b, k, Qt::AltModifier); }); };
    auto button = [](int i, Qt::MouseButton mb = Qt::LeftButton) {
        return Act([i, mb](MesgBoxForm* b) { click(b->lbl_cmdButton[i], mb); });
    };
    auto face = [](int i) {  // the button's edge, outside its caption
        return Act([i](MesgBoxForm* b) {
            QTest::mouseClick(b->cmdButton[i]->widget(), Qt::LeftButton, {}, QPoint(2, 2));
        });
    };
    auto closeBox = [](Qt::MouseButton mb) {
        return Act([mb](MesgBoxForm* b) { click(b->MsgClose, mb); });
    };
    // The rows give these answers: OK 0, Cancel 2, Retry 4, Ignore 5, Yes 6, No 7. Set 0 is OK
    // alone, 1 OK/Cancel and 2 Yes/No; set 3 has OK first and Retry third, and set 4 is OK, Cancel
    // and Ignore. Enter gives the first button except in set 1, where it gives Cancel, and the
    // close box gives the set's Cancel or No. A right click closes an OK-only box but leaves a
    // Yes/No box open. Escape, a letter without Alt, Shift+Alt, and Alt with F10 or keypad slash
    // are all ignored, so the box stays open and showAndDo's Unload yields 0.
    struct Case {
        const char* what;
        int style;
        Act act;
        bool stays;
        int answer;
    } cases[] = {
        {"OK: Enter", 0, enter, false, 0},
        {"OK: Alt+O", 0, alt(Qt::Key_O), false, 0},
        {"OK: click", 0, button(0), false, 0},
        {"OK: close box", 0, closeBox(Qt::LeftButton), false, 0},
        {"OK: right button on close box", 0, closeBox(Qt::RightButton), false, 0},
        {"OK: Alt+N", 0, alt(Qt::Key_N), true, 0},
        {"OK: Escape", 0, [](MesgBoxForm* b) { key(b, Qt::Key_Escape); }, true, 0},
        {"OK/Cancel: Enter is Cancel", 1, enter, false, 2},
        {"OK/Cancel: Alt+O", 1, alt(Qt::Key_O), false, 0},
        {"OK/Cancel: Alt+C", 1, alt(Qt::Key_C), false, 2},
        {"OK/Cancel: close box", 1, closeBox(Qt::LeftButton), false, 2},
        {"Yes/No: Enter", 2, enter, false, 6},
        {"Yes/No: Alt+Y", 2, alt(Qt::Key_Y), false, 6},
        {"Yes/No: Alt+N", 2, alt(Qt::Key_N), false, 7},
        {"Yes/No: click Yes", 2, button(0), false, 6},
        {"Yes/No: click No", 2, button(1), false, 7},
        {"Yes/No: click the face of No", 2, face(1), false, 7},
        {"Yes/No: close box", 2, closeBox(Qt::LeftButton), false, 7},
        {"Yes/No: right button on close box", 2, closeBox(Qt::RightButton), true, 0},
        {"Yes/No: right button on Yes", 2, button(0, Qt::RightButton), true, 0},
        {"Yes/No: N without Alt", 2, [](MesgBoxForm* b) { key(b, Qt::Key_N); }, true, 0},
        {"Yes/No: Shift+Alt+Y", 2,
         [](MesgBoxForm* b) { key(b, Qt::Key_Y, Qt::AltModifier | Qt::ShiftModifier); }, true, 0},
        {"Yes/No: Alt+F10 (code of y)", 2, alt(Qt::Key_F10), true, 0},
        {"OK: Alt+keypad slash (code of o)", 0,
         [](MesgBoxForm* b) { key(b, Qt::Key_Slash, Qt::AltModifier | Qt::KeypadModifier); }, true,
         0},
        {"Retry set: Enter", 3, enter, false, 0},
        {"Retry set: click Ok", 3, button(0), false, 0},
        {"Retry set: Alt+R", 3, alt(Qt::Key_R), false, 4},
        {"Retry set: click Retry", 3, button(2), false, 4},
        {"Retry set: close box", 3, closeBox(Qt::LeftButton), false, 2},
        {"Ignore set: Alt+O", 4, alt(Qt::Key_O), false, 0},
        {"Ignore set: Alt+I", 4, alt(Qt::Key_I), false, 5},
        {"Ignore set: click Ignore", 4, button(2), false, 5},
        {"Ignore set: click Cancel", 4, button(1), false, 2},
        {"Ignore set: Alt+R", 4, alt(Qt::Key_R), true, 0},
    };
    for (const Case& c : cases) {
        Outcome o = showAndDo(c.style, c.act);
        EXPECT_EQ(o.stayedOpen, c.stays) << c.what;
        EXPECT_EQ(o.answer, c.answer) << c.what;
        // The form's result field must agree with the returned value, including 0 for a box
        // unloaded without any answer.
        EXPECT_EQ(MesgBox.instance()->result, c.answer) << c.what;
    }
}

TEST(MesgBox, ABoxClosedWithoutAnswerNeverReturnsThePreviousAnswer) {
    // The first box leaves result at 6; the second, closed from its close box, must return 0
    // rather than the earlier 6.
    EXPECT_EQ(showAndDo(2, [](MesgBoxForm* b) { key(b, Qt::Key_Y, Qt::AltModifier); }).answer, 6);
    EXPECT_EQ(showAndDo(0, [](MesgBoxForm* b) { click(b->MsgClose); }).answer, 0);
}

TEST(MesgBox, EachBoxStartsFromItsDesignAndShowsItsSetAndIcon) {
    // Set 4 with icon 3 and 200 characters. That length falls in the 126-225 band (label height
    // 1230), so the window is 465 + 1230 + 200 + 495 = 2390 high and 7100 wide, and the header and
    // body parts are sized from those final numbers. Only the fourth icon shows, and the third
    // button sits at 4590 as in a three-button row.
    showAndDo(
        4,
        [](MesgBoxForm* b) {
            EXPECT_TRUE(b->picIcon[3]->Visible());
            for (int i : {0, 1, 2}) EXPECT_FALSE(b->picIcon[i]->Visible());
            EXPECT_EQ(b->cmdButton[2]->Left(), 4590);
            EXPECT_EQ(b->AppCaption->Caption(), "Title");
            EXPECT_EQ(b->Caption(), "Title");
            EXPECT_EQ(b->AppCaption->ForeColor(), 0xFFFFFFu);
            EXPECT_EQ(b->Picture2->BackColor(), 0xF5F5F5u);
            EXPECT_TRUE(b->Picture1->Stretch());
            EXPECT_EQ(b->Picture1->Width(), 7100 - 15);
            EXPECT_EQ(b->MsgClose->Left(), 7085 - 500);
            EXPECT_EQ(b->Picture2->Height(), 2390 - 469);
            EXPECT_EQ(b->Icon().Handle(),
                      Ruzud->ImageList4QM->ListImages("quillmere_ico").Picture.Handle());
            key(b, Qt::Key_Return);
        },
        wordsOf(200), 3);
    // The next box, set 0 with icon 1, must not keep the previous box's third button, icon or
    // caption: the third caption is back to "command".
    showAndDo(0, [](MesgBoxForm* b) {
        EXPECT_TRUE(b->cmdButton[0]->Visible());
        EXPECT_FALSE(b->cmdButton[1]->Visible());
        EXPECT_FALSE(b->cmdButton[2]->Visible());
        EXPECT_EQ(b->lbl_cmdButton[2]->Caption(), "command");
        EXPECT_FALSE(b->picIcon[3]->Visible());
        EXPECT_TRUE(b->picIcon[1]->Visible());
    });
}

TEST(MesgBox, IconOutsideTheFourShowsNothingAndTheNextBoxStartsFresh) {
    // Icon 4 lies outside the four icons: MessageBox returns 0 at once without entering a modal
    // loop, which the timer proves by not having run yet.
    bool shown = false;
    QTimer::singleShot(0, [&] { shown = true; });
    EXPECT_EQ(MesgBox->MessageBox("Delete?", 4, 2, "Title"), 0);
    EXPECT_FALSE(MesgBox.IsLoaded());
    QApplication::processEvents();  // the timer runs only now: no modal loop was entered
    EXPECT_TRUE(shown);
    // A following box with a queued answer shows the single OK caption, so nothing is carried over
    // from the call that showed nothing.
    MesgBoxForm::QueueAnswer(0);
    MesgBox->MessageBox("Done.", 0, 0, "Title");
    EXPECT_EQ(MesgBox.instance()->LastShown.captions, QStringList{"&OK"});
}

TEST(MesgBox, SetOutsideTheFiveHasNoButtonsAndNoKeyAnswers) {
    // A Yes/No box first leaves result at 6.
    EXPECT_EQ(showAndDo(2, [](MesgBoxForm* b) { key(b, Qt::Key_Y, Qt::AltModifier); }).answer, 6);
    // Set 9 lies outside the five sets: nButtons is -1, no button shows, Enter and Alt+Y leave the
    // box open, and only the close box ends it, with 0.
    Outcome o = showAndDo(9, [](MesgBoxForm* b) {
        EXPECT_EQ(b->nButtons, -1);
        for (int i : {0, 1, 2}) EXPECT_FALSE(b->cmdButton[i]->Visible());
        key(b, Qt::Key_Return);
        key(b, Qt::Key_Y, Qt::AltModifier);
        EXPECT_TRUE(b->IsLoaded());
        click(b->MsgClose);
    });
    EXPECT_FALSE(o.stayedOpen);
    EXPECT_EQ(o.answer, 0);
}

TEST(MesgBox, ButtonsLightUpOnlyAfterThePointerCrossedTheBody) {
    // Handles of the normal and hover button pictures from the main window's image list; a
    // button's current picture is identified by comparing handles.
    const long long normal = Ruzud->ImageList4QM->ListImages("button_enb").Picture.Handle();
    const long long hover = Ruzud->ImageList4QM->ListImages("button_ovr").Picture.Handle();
    // Hovering lights a button only after the pointer has crossed the strip container, which sets
    // bHoverArmed. Lighting one button puts the other back to normal, and moving onto Picture2
    // restores every button and its black caption.
    showAndDo(2, [&](MesgBoxForm* b) {
        moveOver(b->lbl_cmdButton[1]);
        EXPECT_EQ(b->cmdButton[1]->Picture().Handle(), normal) << "not armed yet";
        moveOver(b->picBtnContainer);
        EXPECT_TRUE(b->bHoverArmed);
        moveOver(b->lbl_cmdButton[1]);
        EXPECT_EQ(b->cmdButton[1]->Picture().Handle(), hover);
        EXPECT_EQ(b->lbl_cmdButton[1]->ForeColor(), kCaptionWhite);
        EXPECT_EQ(b->cmdButton[0]->Picture().Handle(), normal);
        moveOver(b->lbl_cmdButton[0]);
        EXPECT_EQ(b->cmdButton[0]->Picture().Handle(), hover);
        EXPECT_EQ(b->cmdButton[1]->Picture().Handle(), normal);
        moveOver(b->Picture2);
        EXPECT_EQ(b->cmdButton[0]->Picture().Handle(), normal);
        EXPECT_EQ(b->lbl_cmdButton[0]->ForeColor(), kCaptionBlack);
    });
}

TEST(MesgBox, DraggingTheHeaderMovesTheBox) {
    showAndDo(0, [](MesgBoxForm* b) {
        QWidget* w = b->window();
        const QPoint before = w->pos();
        QWidget* bar = b->lblCapbar->widget();
        auto move = [&](QPoint local, Qt::MouseButtons held) {
            QMouseEvent me(QEvent::MouseMove, local, bar->mapToGlobal(local), Qt::NoButton, held,
                           Qt::NoModifier);
            QApplication::sendEvent(bar, &me);
        };
        move(QPoint(40, 10), Qt::LeftButton | Qt::RightButton);  // both buttons: no drag
        move(QPoint(60, 14), Qt::LeftButton | Qt::RightButton);
        EXPECT_EQ(w->pos(), before);
        // With the left button alone, moving from (40, 10) to (65, 30) moves the window by the
        // same (25, 20).
        move(QPoint(40, 10), Qt::LeftButton);
        move(QPoint(65, 30), Qt::LeftButton);
        EXPECT_EQ(w->pos(), before + QPoint(25, 20));
        // A release ends the press, so the header sees a complete press, move and release.
        QMouseEvent up(QEvent::MouseButtonRelease, QPoint(65, 30), bar->mapToGlobal(QPoint(65, 30)),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &up);
    });
}

TEST(MesgBox, HighDpiKeepsTheCloseBoxSmallAndMovesTheCaptions) {
    forms::Screen::SetTwipsPerPixel(10, 10);  // 144 dots per inch
    // At 10 twips per pixel the close box is 290 by 190 twips and the second caption sits at top
    // 30, left -20. At the default scale it is 375 wide and the first caption's left is 60.
    showAndDo(2, [](MesgBoxForm* b) {
        EXPECT_EQ(b->MsgClose->Width(), 290);
        EXPECT_EQ(b->MsgClose->Height(), 190);
        EXPECT_EQ(b->lbl_cmdButton[1]->Top(), 30);
        EXPECT_EQ(b->lbl_cmdButton[1]->Left(), -20);
        EXPECT_EQ(b->UniHyperLink1->Left(), 3575);
        // The box is laid out anew for its text.
        EXPECT_EQ(b->Width(), 7100);
    });
    // Restores the default scale for the second box and for the tests that follow.
    forms::Screen::Reset();
    showAndDo(0, [](MesgBoxForm* b) {
        EXPECT_EQ(b->MsgClose->Width(), 375);
        EXPECT_EQ(b->lbl_cmdButton[0]->Left(), 60);
    });
}

// Lines break at blanks only: a web address or host name stays whole, the box widens for it
// within the screen, and every line shows. A screen too narrow for the address breaks it
// rather than cutting it off.
TEST(MesgBox, AddressesStayWholeAndTheBoxWidensForThem) {
    const QString link =
        "https://www.orvane-quillmere.example/orvanee/jsp/ove_freesignup.jsp?type=M&from=client";
    const QString text = "Unable to open the file " + link +
                         "\r\nReason: The program that opens files and web pages (xdg-open) is "
                         "not installed or could not be started. Host: backup-01.orvane-"
                         "quillmere.example";
    struct Case {
        int screenWidthPx;  // 0: the screen as it is
        bool whole;         // the address fits on one line
    } cases[] = {{0, true}, {300, false}};
    for (const Case& c : cases) {
        // A zero width leaves the screen as it is; 300 pixels is too narrow to hold the address on
        // one line.
        if (c.screenWidthPx) forms::Screen::SetWorkAreaPixels(QRect(0, 0, c.screenWidthPx, 600));
        showAndDo(
            0,
            [&](MesgBoxForm* b) {
                forms::UniLabel* L = b->lblText;
                const int widthPx = forms::TwipsToPxX(L->Width());
                QStringList lines;  // as drawn, the empty ones of the leading line breaks too
                // Each CR LF paragraph is wrapped at the label's pixel width by the label's own
                // WrappedLines, and an empty paragraph still counts as one line.
                for (const QString& para : L->Caption().split("\r\n"))
                    lines << (para.isEmpty() ? QStringList{QString()}
                                             : L->WrappedLines(para, widthPx));
                // Nothing is lost and nothing is drawn outside the label.
                EXPECT_EQ(lines.join("").remove(' '), QString(text).remove(' ').remove("\r\n"));
                // The wrapped caption must fit within the label's height, and each line within its
                // width.
                EXPECT_LE(L->TextSize(L->Caption(), widthPx).height(),
                          forms::TwipsToPxY(L->Height()));
                for (const QString& line : lines)
                    EXPECT_LE(L->TextSize(line, 0).width(), widthPx) << line.toStdString();
                if (c.whole) {
                    // Every break is at a blank, so the address and the host name are whole.
                    EXPECT_EQ(lines.join(' '), QString(text).replace("\r\n", " "));
                    EXPECT_TRUE(lines.contains(link));
                    EXPECT_GT(b->Width(), 7100);
                    EXPECT_LE(forms::TwipsToPxX(b->Width()),
                              forms::Screen::WorkAreaPixels().width());
                } else {
                    // On the narrow screen the address must have been broken across lines instead
                    // of being cut off.
                    EXPECT_FALSE(lines.contains(link));
                }
            },
            text, 3);
    }
    // Restores the real work area for later tests.
    forms::Screen::Reset();
}

// A short text gives a narrow first layout; the title and the buttons then widen the box. The
// rounded outline follows the final size, so the close box shows whole, clear of the title.
TEST(MesgBox, NarrowBoxesShowTheirCloseBoxWhole) {
    const QString longTitle = "Orvane for Quillmere - Zazavez Azivizo";
    struct Case {
        QString title;
        int style;
    } cases[] = {{"", 0}, {"", 2}, {"", 3}, {"T", 4}, {longTitle, 0}, {longTitle, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " / set " + std::to_string(c.style));
        Ruzud->Load();
        // The checks run while the box is up: all four corners of the close box must lie inside
        // the window mask, so the rounded outline does not clip it, and the drawn end of the title
        // must lie left of the close box.
        QTimer::singleShot(0, [&] {
            MesgBoxForm* b = MesgBox.instance();
            QWidget* w = b->window();
            const QRect close = b->MsgClose->widget()->geometry();
            const QRegion outline = w->mask();
            ASSERT_FALSE(outline.isEmpty());
            EXPECT_TRUE(w->rect().contains(close));
            for (const QPoint& corner :
                 {close.topLeft(), close.topRight(), close.bottomLeft(), close.bottomRight()})
                EXPECT_TRUE(outline.contains(corner)) << corner.x() << "," << corner.y();
            const QLabel* title = b->AppCaption->label();
            const int titleEnd = title->x() + title->fontMetrics().horizontalAdvance(c.title);
            EXPECT_LT(titleEnd, close.left());
            // Closing with the close box lets MessageBox return, so the loop can go on to the next
            // row.
            QTest::mouseClick(b->MsgClose->widget(), Qt::LeftButton);
        });
        MesgBox->MessageBox("OK", 0, c.style, c.title);
        EXPECT_FALSE(MesgBox.IsLoaded());
    }
}

TEST(MesgBox, CatalogueMessagesAppearInTheRealBox) {
    // KXwinError builds its box from the message catalogue: code 11 must show message 484 with
    // icon 2 and a single OK button.
    strProductTitle = "Orvane for Quillmere";
    // Cleared so that the text recorded for the single queued answer is the only entry.
    MesgBoxForm::AnsweredTexts().clear();
    MesgBoxForm::QueueAnswer(0);
    KXwinError(11);
    const MesgBoxForm::Shown& s = MesgBox.instance()->LastShown;
    ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts()[0], GetMessageText(484));
    EXPECT_EQ(s.icon, 2);
    EXPECT_EQ(s.captions, QStringList{"&OK"});
    EXPECT_TRUE(s.text.endsWith(GetMessageText(484)));
    // And a person answers the same call.
    QTimer::singleShot(0, [] { QTest::keyClick(MesgBox.instance()->window(), Qt::Key_Return); });
    // Code 101 shows message 485; the timer's Enter closes it.
    KXwinError(101);
    EXPECT_TRUE(MesgBox.instance()->LastShown.text.endsWith(GetMessageText(485)));
    EXPECT_FALSE(MesgBox.IsLoaded());
}

// The first message a new user sees (Login with an empty name) names the sign-up host: the link
// lies over that name, measured from the text's font, and leaves the words after it readable.
TEST(MesgBox, SignUpLinkLiesOverTheHostNameInTheText) {
    SetProductTitles();
    // Login is shown modeless so the test keeps control; the Enter below then raises the box that
    // the timer inspects.
    Login->Show(forms::vbModeless);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        MesgBoxForm* b = MesgBox.instance();
        ASSERT_TRUE(b->IsShownModal());
        forms::UniHyperLink* link = b->UniHyperLink1;
        // Measures whichever label the text's length chose.
        forms::UniLabel* L = b->lblText->Visible() ? b->lblText : b->lblSmallText;
        const QString host = AccountWebSiteHost();
        ASSERT_TRUE(link->Visible());
        ASSERT_EQ(link->Caption(), host);
        // The host's line and where the host and the words after it are drawn, in form pixels.
        const QFontMetricsF fm(L->label()->font());
        const int widthPx = forms::TwipsToPxX(L->Width());
        QStringList lines;  // as drawn, the empty ones of the leading line breaks too
        for (const QString& para : L->Caption().split("\r\n"))
            lines << (para.isEmpty() ? QStringList{QString()} : L->WrappedLines(para, widthPx));
        // row and at become the first wrapped line holding the host and the host's offset within
        // that line; the loop stops as soon as it is found.
        int row = -1, at = -1;
        for (int i = 0; i < lines.size() && at < 0; ++i)
            if ((at = lines[i].indexOf(host)) >= 0) row = i;
        ASSERT_GE(at, 0);
        const QPoint origin = L->widget()->mapTo(b->window(), QPoint(0, 0));
        // The host's box is computed from the label's font: its top is the label's origin plus row
        // line spacings, and its left is the advance of the text before it on that line.
        const qreal top = origin.y() + row * fm.lineSpacing();
        const qreal hostLeft = origin.x() + fm.horizontalAdvance(lines[row].left(at));
        const qreal hostRight = hostLeft + fm.horizontalAdvance(host);
        const QString rest = lines[row].mid(at + host.size());
        ASSERT_EQ(rest, " to subscribe.");
        // restRect covers the words after the host, one space further on; the link must not
        // overlap them.
        const QRectF restRect(hostRight + fm.horizontalAdvance(' '), top,
                              fm.horizontalAdvance(rest.trimmed()), fm.height());
        const QRect linkRect = link->widget()->geometry();
        EXPECT_NEAR(linkRect.left(), hostLeft, 1.0);
        EXPECT_NEAR(linkRect.top(), top, 1.0);
        EXPECT_GE(linkRect.right() + 1, hostRight);  // the whole name is covered
        EXPECT_FALSE(QRectF(linkRect).intersects(restRect)) << "over \"to subscribe.\"";
        // The link shows its whole caption inside the box.
        EXPECT_GE(linkRect.width(), link->label()->fontMetrics().horizontalAdvance(host));
        EXPECT_TRUE(b->window()->rect().contains(linkRect));
        checked = true;
        // Clicking OK closes the box, so the Enter on Login can return.
        QTest::mouseClick(b->lbl_cmdButton[0]->widget(), Qt::LeftButton);
    });
    // The key press blocks inside the box's modal loop until the timer's click closes it.
    QTest::keyClick(Login->window(), Qt::Key_Return);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(MesgBox.IsLoaded());
}

// A text that does not name the host gets the link on a line of its own under the text, inside
// the box and above the buttons.
TEST(MesgBox, SignUpLinkGoesUnderATextThatDoesNotNameIt) {
    Ruzud->Load();
    for (const QString& text : {QString("Welcome."), k100}) {
        // The link is made visible before each call so the box must place it. For both a short
        // text and k100 it must lie below the text, level with the label's left edge, above the
        // button strip.
        MesgBox->UniHyperLink1->setVisible(true);
        QTimer::singleShot(0, [&] {
            MesgBoxForm* b = MesgBox.instance();
            forms::UniLabel* L = b->lblText->Visible() ? b->lblText : b->lblSmallText;
            const QRect label(L->widget()->mapTo(b->window(), QPoint(0, 0)), L->widget()->size());
            const int textBottom = label.top() + L->TextSize(L->Caption(), label.width()).height();
            const QRect link = b->UniHyperLink1->widget()->geometry();
            const QRect strip(b->picBtnContainer->widget()->mapTo(b->window(), QPoint(0, 0)),
                              b->picBtnContainer->widget()->size());
            EXPECT_GE(link.top(), textBottom);
            EXPECT_EQ(link.left(), label.left());
            EXPECT_LE(link.bottom(), strip.top());
            EXPECT_TRUE(b->window()->rect().contains(link));
            // The label holds the link's line and no more.
            EXPECT_LE(label.bottom() - link.bottom(), 2);
            // Unload ends the box without an answer so MessageBox returns.
            b->Unload();
        });
        MesgBox->MessageBox(text, 0, 0, "Title");
    }
}

TEST(MesgBox, SignUpLinkOpensTheSignUpPage) {
    QString dir = testing_support::NewTempFolder();
    // A script that appends its first argument to dir/args is set as the shell opener, so the
    // address the link opens can be read back afterwards.
    testing_support::WriteFile(
        dir + "/opener.sh",
        QString("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1/args'\n").arg(dir).toUtf8());
    // Owner read and execute are enough for the opener to run the script.
    QFile::setPermissions(dir + "/opener.sh", QFile::ReadOwner | QFile::ExeOwner);
    platform::SetShellOpener({dir + "/opener.sh"});
    showAndDo(0, [](MesgBoxForm* b) {
        // For this text the link is hidden yet captioned with the host; it is shown by hand so the
        // click reaches it, and the box must stay open after the click.
        EXPECT_FALSE(b->UniHyperLink1->Visible());
        EXPECT_EQ(b->UniHyperLink1->Caption(), AccountWebSiteHost());
        b->UniHyperLink1->setVisible(true);
        QTest::mouseClick(b->UniHyperLink1->widget(), Qt::LeftButton);
        EXPECT_TRUE(b->IsLoaded());
    });
    // The opened address is the https sign-up page on the host, with type=M as its only query.
    EXPECT_EQ(QString::fromUtf8(testing_support::FileBytes(dir + "/args")),
              "https://" + AccountWebSiteHost() + "/orvanee/jsp/ove_freesignup.jsp?type=M\n");
}
