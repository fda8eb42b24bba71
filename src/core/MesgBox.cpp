/*
 * Shows a modal message box drawn by the client, with its own caption bar, one of four icons and
 * up to three buttons. ShowMessage resets the answer and sets the text through SetMessage, where
 * PlanMessageText picks the small or the large label. It then chooses the buttons from kSets by
 * style and shows the icon. ResizeMsgbox feeds the measured controls to LayoutMesgBox and applies
 * the sizes it returns, and takeLayout records the result in LastShown. The answer lands in result
 * from a button, the close box, Enter or an Alt-letter, each of which unloads the window. A queued
 * test answer skips the modal show.
 */
#include "core/MesgBox.h"

#include <QPainter>

#include "browser/SkinImageLists.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/ServiceSettings.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"
#include "platform/VbError.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"

forms::FormRef<MesgBoxForm> MesgBox;

namespace {
using vb::step;

// The body colour, shared by the window, the body picture, the icons, the buttons and the link's
// background, so that the link can cover the text beneath it.
constexpr unsigned kBody = 0xF5F5F5;  // RGB 245, 245, 245

// The buttons of one style: up to three captions ended by nullptr, the letters Alt may answer with
// in both cases, and the letter Enter answers with.
struct ButtonSet {
    const char* captions[3];
    const char* letters;
    const char* defaultLetter;
};
// Indexed by style. For example, style 1 shows OK and Cancel, and Enter answers "c", which is 2.
// Style 2 shows Yes and No, and Enter answers "y", which is 6.
const ButtonSet kSets[] = {
    {{"&OK", nullptr, nullptr}, "oO", "o"},         {{"&OK", "&Cancel", nullptr}, "ocOC", "c"},
    {{"&Yes", "&No", nullptr}, "ynYN", "y"},        {{"&Ok", "&Cancel", "&Retry"}, "ocrOCR", "o"},
    {{"&Ok", "&Cancel", "&Ignore"}, "ociOCI", "o"},
};

// A button's caption to its answer; -1 for a caption that answers nothing.
int captionAnswer(const QString& caption) {
    // The caption is trimmed before it is compared, and "&OK" and "&Ok" both give 0.
    const QString c = caption.trimmed();
    if (c == QLatin1String("&OK") || c == QLatin1String("&Ok")) return 0;
    if (c == QLatin1String("&Cancel")) return 2;
    if (c == QLatin1String("&Yes")) return 6;
    if (c == QLatin1String("&No")) return 7;
    if (c == QLatin1String("&Ignore")) return 5;
    if (c == QLatin1String("&Retry")) return 4;
    return -1;
}

// The letters the keys answer with, in the order they are tested.
struct LetterAnswer {
    char letter;
    int answer;
};
// answerWithLetter and Form_KeyUp take the first entry that matches. The letters are distinct, so
// at most one entry can match.
constexpr LetterAnswer kLetters[] = {{'o', 0}, {'c', 2}, {'y', 6}, {'n', 7}, {'i', 5}, {'r', 4}};

// The index is the Icon argument of ShowMessage and also the index into picIcon.
const char* kIconKeys[] = {"kx_msg_info", "kx_msg_question", "kx_msg_cross", "kx_msg_warn"};
}  // namespace

// For example, 120 characters give 2.4, which rounds to 2 lines, and 180 characters give 3.6,
// which rounds to 4.
int MessageLineCount(int n) {
    return int(VbRound(n / 50.0));
}

// The length counts every character, line breaks included. For example, 40 characters go to the
// small label unchanged. 80 characters make 2 lines, so two CRLFs go in front and the height is
// 1000. 200 characters make 4 lines: one CRLF and 1230. 250 characters make 5 lines: no prefix and
// 1230. 300 characters make 6 lines, and the height stays at the plan's default, which SetMessage
// applies only when it is not negative.
MessageTextPlan PlanMessageText(const QString& message) {
    MessageTextPlan plan;
    const int n = message.size();
    if (n <= 50) {
        plan.small = true;
        plan.text = message;
        return plan;
    }
    plan.small = false;
    const QString crlf = QStringLiteral("\r\n");
    const int lines = MessageLineCount(n);
    if (lines <= 2) {
        plan.text = crlf + crlf + message;
        plan.height = 1000;
    } else if (lines <= 4) {
        plan.text = crlf + message;
        plan.height = 1230;
    } else if (lines == 5) {
        plan.text = message;
        plan.height = 1230;
    } else {
        plan.text = message;
    }
    return plan;
}

// The inputs and outputs are in twips. In the large-text case, with a label at left 1110 and width
// 5190, two buttons 1095 wide and no wider title: the window is 1110 + 5190 + 800 = 7100 and the
// strip is 7000. The first button's left is (7000 - 1800) / 2 = 2600, and the second's is 2600 +
// 1095 + 150 = 3845.
MesgBoxLayout LayoutMesgBox(const MesgBoxLayoutInput& in) {
    MesgBoxLayout out;
    // The narrowest box that shows the title (up to its label's 5235) clear of the close box,
    // and the row of buttons inside the strip.
    double minWidth = 0;
    if (in.titleWidth > 0) minWidth = 150 + std::min(in.titleWidth, 5235.0) + 575;
    if (in.nButtons >= 2) {
        double row = 150 * (in.nButtons - 1);
        for (int i = 0; i < in.nButtons; ++i) row += in.buttonWidth[i];
        const double span = in.nButtons == 2 ? 1800 : 2800;
        // The first button starts at (strip - span) / 2, so the row fits only when the strip is at
        // least 2*row - span. The strip is the window less 100, and 150 more is kept as a margin.
        // Two 1095-wide buttons give a row of 2340 and a minimum of 3130.
        minWidth = std::max(minWidth, 2 * row - span + 150 + 100);
    }
    out.labelWidth = std::max({in.labelWidth, in.buttonWidth[0], minWidth - in.labelLeft - 800});
    out.windowWidth = in.labelLeft + out.labelWidth + 800;
    if (in.smallText) {
        // The small text is centred on the icon but starts no higher than 200, and the strip goes
        // 225 below whichever of label and icon ends lower.
        out.labelTop = std::max(200.0, in.iconTop + (in.iconHeight - in.labelHeight) / 2);
        out.stripTop = std::max(out.labelTop + in.labelHeight, in.iconTop + in.iconHeight) + 225;
        out.windowHeight = in.stripHeight + out.stripTop + in.headerHeight;
    } else {
        out.windowHeight = in.stripHeight + in.labelHeight + in.labelTop + in.headerHeight;
        out.labelTop = 200;
        out.stripTop = in.labelHeight + out.labelTop;
    }
    out.stripWidth = out.windowWidth - 100;
    // The fixed spans 1800 and 2800 stand for the pairs and rows of buttons.
    switch (in.nButtons) {
        case 1:
            out.buttonLeft = {(out.stripWidth - in.buttonWidth[0]) / 2};
            break;
        case 2:
            out.buttonLeft = {(out.stripWidth - 1800) / 2};
            out.buttonLeft.push_back(out.buttonLeft[0] + in.buttonWidth[0] + 150);
            break;
        case 3:
            out.buttonLeft = {(out.stripWidth - 2800) / 2};
            out.buttonLeft.push_back(out.buttonLeft[0] + in.buttonWidth[0] + 150);
            out.buttonLeft.push_back(out.buttonLeft[1] + in.buttonWidth[1] + 150);
            break;
        // nButtons is -1 when the style is outside 0..4, which leaves buttonLeft empty, so the
        // buttons keep their positions.
        default:
            break;
    }
    return out;
}

// BorderStyle 0 leaves the window without a system frame, so the header pictures and labels serve
// as its caption bar. KeyPreview sends keys to the form's handlers for Enter and the Alt-letters.
MesgBoxForm::MesgBoxForm() : Form(QStringLiteral("MesgBox")) {
    BorderStyle = 0;
    ShowInTaskbar = false;
    KeyPreview = true;
    StartUpPosition = forms::vbStartUpOwner;
}

void MesgBoxForm::QueueAnswer(int answer) {
    QueuedAnswers().push_back(answer);
}

// Function-local statics, shared by every box for the life of the process. QueueAnswer appends to
// the queue, and ShowMessage takes answers from its front.
std::deque<int>& MesgBoxForm::QueuedAnswers() {
    static std::deque<int> q;
    return q;
}

QStringList& MesgBoxForm::AnsweredTexts() {
    static QStringList texts;
    return texts;
}

void MesgBoxForm::CreateControls() {
    setBackColor(kBody);

    Make(Picture1, QStringLiteral("Picture1"));
    Picture1->Move(0, 15, 6720, 495);
    Picture1->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    Make(lblCapbar, QStringLiteral("lblCapbar"));
    lblCapbar->Move(45, -45, 6585, 480);
    lblCapbar->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    Make(AppCaption, QStringLiteral("AppCaption"));
    AppCaption->setTitlesWindow(true);  // the window system shows the title the window shows
    AppCaption->Move(150, 135, 5235, 300);
    AppCaption->setFontName(QStringLiteral("Arial"));
    AppCaption->setFontSize(9);
    AppCaption->setFontBold(true);
    // Mouse over the title drags the window as the caption bar does.
    AppCaption->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    Make(MsgClose, QStringLiteral("MsgClose"));
    SetUpTitleButton(MsgClose, 6180, 120, 375, 240, QStringLiteral("Close"));
    MsgClose->onMouseUp = [this](int b, int s, float x, float y) { MsgClose_MouseUp(b, s, x, y); };

    Make(Picture2, QStringLiteral("Picture2"));
    Picture2->Move(0, 465, 6735, 3476);
    Picture2->setBackColor(kBody);
    Picture2->onMouseMove = [this](int b, int s, float x, float y) {
        Picture2_MouseMove(b, s, x, y);
    };
    QWidget* body = Picture2->container();

    // The two text labels sit at the same place, 1230 and 1755 twips high, and SetMessage makes
    // exactly one of them visible.
    for (forms::UniLabel** slot : {&lblText, &lblSmallText}) {
        const bool small = slot == &lblSmallText;
        Make(*slot, small ? QStringLiteral("lblSmallText") : QStringLiteral("lblText"), body);
        (*slot)->Move(1110, 585, 5190, small ? 1230 : 1755);
        (*slot)->setFontName(QStringLiteral("Tahoma"));
        (*slot)->setFontSize(8.25);
        (*slot)->setWordWrap(true);
        // Lines break at blanks only: a host name, an address or a path stays whole.
        (*slot)->setWrapAtBlanks(true);
    }

    // The four icons overlap and start hidden, and ShowMessage makes the one for Icon visible.
    for (int i = 0; i < 4; ++i) {
        forms::PictureBox* icon = MakeIndexed(picIcon, i, QStringLiteral("picIcon"), body, i);
        icon->Move(255, 615, 360, 360);
        icon->setBackColor(kBody);
        icon->setVisible(false);
    }

    Make(picBtnContainer, QStringLiteral("picBtnContainer"), body);
    picBtnContainer->Move(75, 2400, 4500, 465);
    picBtnContainer->onMouseMove = [this](int b, int s, float x, float y) {
        picBtnContainer_MouseMove(b, s, x, y);
    };

    // These are design positions only: ResizeMsgbox moves the visible buttons when there are 1 to
    // 3 of them.
    const int designLeft[3] = {255, 1620, 3135};
    for (int i = 0; i < 3; ++i) {
        forms::PictureBox* button =
            MakeIndexed(cmdButton, i, QStringLiteral("cmdButton"), picBtnContainer->container(), i);
        button->Move(designLeft[i], 45, 1095, 345);
        button->setBackColor(kBody);
        button->setMousePointer(forms::vbCustom);
        button->setVisible(false);
        // i is captured by value, so each button and its caption report their own index.
        button->onMouseUp = [this, i](int b, int s, float x, float y) {
            cmdButton_MouseUp(i, b, s, x, y);
        };
        forms::Label* caption =
            MakeIndexed(lbl_cmdButton, i, QStringLiteral("lbl_cmdButton"), button->container(), i);
        SetUpButtonCaption(caption, QStringLiteral("command"));
        caption->onMouseUp = [this, i](int b, int s, float x, float y) {
            lbl_cmdButton_MouseUp(i, b, s, x, y);
        };
        caption->onMouseMove = [this, i](int b, int s, float x, float y) {
            lbl_cmdButton_MouseMove(i, b, s, x, y);
        };
    }

    Make(UniHyperLink1, QStringLiteral("UniHyperLink1"));
    UniHyperLink1->Move(3750, 1245, 1185, 240);
    // The link stays without a host when the service settings cannot be read.
    step([&] { UniHyperLink1->setCaption(AccountWebSiteHost()); });
    UniHyperLink1->setVisible(false);
    UniHyperLink1->onClick = [this] { UniHyperLink1_Click(); };

    // Form_Resize returns early until Picture2 exists, so sizing the window here is safe once
    // every control is made.
    Move(Left(), Top(), 6750, 3945);
}

void MesgBoxForm::Form_Load() {
    step([&] {
        for (int i = 0; i < 4; ++i) {
            const forms::StdPicture& pic =
                SkinImageList4().ListImages(QString::fromLatin1(kIconKeys[i])).Picture;
            // The picture is assigned only when its handle differs, so a reload does not set the
            // same image again.
            if (picIcon[i]->Picture().Handle() != pic.Handle()) picIcon[i]->setPicture(pic);
        }
    });
    step([&] {
        const forms::StdPicture& pic =
            SkinImageList1().ListImages(QStringLiteral("kx_close")).Picture;
        if (MsgClose->Picture().Handle() != pic.Handle()) MsgClose->setPicture(pic);
    });
    step([&] { setIcon(SkinImageList4().ListImages(QStringLiteral("quillmere_ico")).Picture); });
    step([&] { MsgClose->Move(6180, 120, 375, 240); });
    step([&] { AppCaption->setForeColor(kCaptionWhite); });
    step([&] {
        Picture1->setPicture(
            SkinImageList4().ListImages(QStringLiteral("message_box_header")).Picture);
    });
    // Hover highlighting stays off until the mouse has passed over the body or the button strip.
    bHoverArmed = false;
    step([&] { allButtonsNormal(); });
    step([&] { ResizecontrolDPI(); });
    bSkipActivateRefresh = true;
}

// The header and the body follow the window's width less 15, the close box sits 500 twips from the
// header's right edge, and the body fills the height below the header.
void MesgBoxForm::Form_Resize() {
    if (!Picture2) return;  // still creating the controls
    step([&] { Picture1->setWidth(Width() - 15); });
    step([&] { MsgClose->setLeft(Picture1->Width() - 500); });
    step([&] { Picture2->setWidth(Width() - 15); });
    step([&] { Picture2->setHeight(ScaleHeight() - 469); });
}

// Only above 96 dpi. At 144 dpi, r is 1.5, so a width of 6750 becomes 4500. The close box's final
// 290 by 190 replaces the 40-twip shrink made earlier.
void MesgBoxForm::ResizecontrolDPI() {
    const double dpi = ScreenDpi();
    if (dpi <= 96) return;
    const double r = dpi / 96.0;
    step([&] {
        setWidth(int(VbRound(Width() / r)));
        setHeight(int(VbRound(Height() / r)));
    });
    step([&] { Picture2->setHeight(ScaleHeight() - 475); });
    step([&] {
        MsgClose->setHeight(MsgClose->Height() - 40);
        MsgClose->setWidth(MsgClose->Width() - 40);
    });
    for (forms::Label* caption : lbl_cmdButton)
        step([&] {
            caption->setTop(30);
            caption->setLeft(-20);
        });
    step([&] {
        UniHyperLink1->setTop(1235);
        UniHyperLink1->setLeft(3575);
    });
    step([&] {
        MsgClose->setWidth(290);
        MsgClose->setHeight(190);
    });
}

// Any failure inside ShowMessage, such as an Icon outside 0..3, answers 0.
int MesgBoxForm::MessageBox(const QString& Message, int Icon, int style, const QString& Title) {
    try {
        return ShowMessage(Message, Icon, style, Title);
    } catch (...) {
        // Nothing was shown. The window goes, so that the next box starts from its design.
        Unload();
        return 0;
    }
}

int MesgBoxForm::ShowMessage(const QString& Message, int Icon, int style, const QString& Title) {
    // Every box starts without an answer: a box closed without one answers 0, not the answer
    // of the box before it.
    result = 0;
    nButtons = -1;
    SetMessage(Message);
    AppCaption->setCaption(Title);
    // Styles outside 0..4 leave every button as it was and keep nButtons at -1.
    if (style >= 0 && style <= 4) {
        const ButtonSet& set = kSets[style];
        for (short i = 0; i < 3 && set.captions[i]; ++i) {
            const bool bold = i == 0 && style != 2;
            SetButton(i, QString::fromLatin1(set.captions[i]), true, bold);
        }
        strLetters = QString::fromLatin1(set.letters);
        strDefaultLetter = QString::fromLatin1(set.defaultLetter);
        // Style 0 gives one button, styles 1 and 2 give two, and styles 3 and 4 give three.
        nButtons = style == 0 ? 1 : style <= 2 ? 2 : 3;
    } else {
        // No buttons: no key may answer for them.
        strLetters.clear();
        strDefaultLetter.clear();
    }
    setCaption(Title);
    // The check comes after the text and the buttons are set, and the throw reaches MessageBox,
    // which unloads the window.
    if (Icon < 0 || Icon > 3)
        throw VbError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(Icon));
    picIcon[Icon]->setVisible(true);
    picIcon[Icon]->setTop(Picture1->Height() + 120);
    ResizeMsgbox();
    // The title and the buttons may have widened the box since SetMessage rounded it: the
    // rounded outline follows the final size, so that the close box is never cut off.
    step([&] { clsRounder().RoundedBorder(this); });
    // The geometry is recorded before the answer is taken, so LastShown is filled even when a
    // queued answer closes the box unseen.
    takeLayout(bSmallText ? lblSmallText->Caption() : lblText->Caption(), Icon);
    // A queued answer returns at once: the message is kept in AnsweredTexts and the window unloads
    // without ever being shown.
    if (!QueuedAnswers().empty()) {
        result = QueuedAnswers().front();
        QueuedAnswers().pop_front();
        AnsweredTexts().append(Message);
        Unload();
        return result;
    }
    // Control returns once a handler has unloaded the window, with result as that handler left it.
    Show(forms::vbModal);
    return result;
}

void MesgBoxForm::SetMessage(const QString& MessageText) {
    // Loading first makes sure the labels exist before their captions are set.
    if (!IsLoaded()) Load();
    const MessageTextPlan plan = PlanMessageText(MessageText);
    if (plan.small) {
        step([&] { lblSmallText->setCaption(plan.text); });
        bSmallText = true;
        step([&] { lblText->setVisible(false); });
        step([&] { lblSmallText->setVisible(true); });
    } else {
        step([&] { lblText->setCaption(plan.text); });
        if (plan.height >= 0) step([&] { lblText->setHeight(plan.height); });
        bSmallText = false;
        step([&] { lblText->setVisible(true); });
        step([&] { lblSmallText->setVisible(false); });
    }
    step([&] { ResizeMsgbox(); });
    step([&] { clsRounder().RoundedBorder(this); });
}

void MesgBoxForm::ResizeMsgbox() {
    forms::UniLabel* L = bSmallText ? lblSmallText : lblText;
    step([&] {
        // Only the small label grows with its text; the large one keeps the height SetMessage gave
        // it.
        if (L == lblSmallText) L->setAutoSize(true);
    });
    step([&] {
        if (L->Width() < cmdButton[0]->Width()) L->setWidth(cmdButton[0]->Width());
    });
    step([&] { fitLabelToText(L); });
    MesgBoxLayoutInput in;
    in.labelLeft = L->Left();
    in.labelTop = L->Top();
    in.labelWidth = L->Width();
    in.labelHeight = L->Height();
    for (int i = 0; i < 3; ++i) in.buttonWidth[i] = cmdButton[i]->Width();
    in.nButtons = nButtons;
    // A sign-up link the text does not name gets a line of its own under the text.
    const bool linkBelow =
        UniHyperLink1->Visible() && !L->Caption().contains(UniHyperLink1->Caption());
    if (linkBelow) {
        // The link's own line is measured unwrapped, at width 0. The label widens to hold that
        // whole line plus 2 px, and its height becomes the wrapped text plus one line of the link.
        const QSize line = L->TextSize(UniHyperLink1->Caption(), 0);
        step([&] {
            if (forms::TwipsToPxX(L->Width()) < line.width() + 2)
                L->setWidth(forms::PxToTwipsX(line.width() + 2));
        });
        in.labelWidth = L->Width();
        const int textPx = L->TextSize(L->Caption(), forms::TwipsToPxX(L->Width())).height();
        in.labelHeight =
            std::max(in.labelHeight, double(forms::PxToTwipsY(textPx + line.height())));
    }
    in.stripHeight = picBtnContainer->Height();
    in.headerHeight = Picture1->Height();
    in.smallText = bSmallText;
    in.iconTop = Picture1->Height() + 120;
    in.iconHeight = picIcon[0]->Height();
    step([&] {
        QFontMetrics fm(AppCaption->label()->font());
        const int px = fm.horizontalAdvance(AppCaption->label()->text());
        // The title width is measured in pixels plus 1. An empty title gives 0, which sets no
        // minimum width in LayoutMesgBox.
        in.titleWidth = px > 0 ? forms::PxToTwipsX(px + 1) : 0;
    });
    const MesgBoxLayout out = LayoutMesgBox(in);
    step([&] { setHeight(int(VbRound(out.windowHeight))); });
    step([&] { setWidth(int(VbRound(out.windowWidth))); });
    step([&] { L->setWidth(int(VbRound(out.labelWidth))); });
    step([&] { L->setTop(int(VbRound(out.labelTop))); });
    step([&] { picBtnContainer->setTop(int(VbRound(out.stripTop))); });
    step([&] { picBtnContainer->setWidth(int(VbRound(out.stripWidth))); });
    // Only the buttons LayoutMesgBox placed are moved: 1 to 3 of them, or none.
    for (size_t i = 0; i < out.buttonLeft.size(); ++i)
        step([&] { cmdButton[i]->setLeft(int(VbRound(out.buttonLeft[i]))); });
    step([&] {
        // The layout already counted the taller label, so the label only takes that height after
        // the window has its size.
        if (linkBelow) L->setHeight(int(VbRound(in.labelHeight)));
    });
    step([&] { placeSignUpLink(L); });
    // The header picture covers the header, whose width follows the window.
    step([&] { Picture1->setStretch(true); });
}

// TextRect gives the pixel rectangle of the host name inside the label. That is label-relative, so
// adding the body's and the label's offsets turns it into a position on the form, where the link
// lives. The width gets 1 more pixel.
void MesgBoxForm::placeSignUpLink(forms::UniLabel* L) {
    forms::UniHyperLink* link = UniHyperLink1;
    if (!link->Visible()) return;
    // In the text's own font, opaque on the body's colour: it covers the plain host name that
    // the text shows under it, so the name reads as a link within the sentence.
    QFont font = L->label()->font();
    font.setUnderline(true);
    link->label()->setFont(font);
    link->setBackColor(kBody);
    link->setBackStyle(1);
    QRect r = L->TextRect(link->Caption());
    if (r.isEmpty()) {
        // Not named in the text: on the line under the text.
        const QSize text = L->TextSize(L->Caption(), forms::TwipsToPxX(L->Width()));
        const QSize own = L->TextSize(link->Caption(), 0);
        r = QRect(0, text.height(), own.width(), own.height());
    }
    const int left = Picture2->Left() + L->Left(), top = Picture2->Top() + L->Top();
    link->Move(left + forms::PxToTwipsX(r.x()), top + forms::PxToTwipsY(r.y()),
               forms::PxToTwipsX(r.width() + 1), forms::PxToTwipsY(r.height()));
}

void MesgBoxForm::fitLabelToText(forms::UniLabel* L) {
    const QString text = L->Caption();
    // The widest word decides the width, up to what the screen holds: the box is the label,
    // its left offset and 800 twips on the right.
    const int screenPx = forms::Screen::WorkAreaPixels().width();
    // The room is the screen's work-area width, less the label's left offset and 800 twips, less
    // 20 px. The widest word plus 2 px is capped to that room, and the label only ever widens.
    const int roomPx = screenPx - forms::TwipsToPxX(L->Left() + 800) - 20;
    const int needPx = std::min(L->WidestWordPx(text) + 2, roomPx);
    if (needPx > forms::TwipsToPxX(L->Width())) L->setWidth(forms::PxToTwipsX(needPx));
    // Every line shows: the label grows when the text needs more lines than it holds.
    if (!L->AutoSize()) {
        const int needH = L->TextSize(text, forms::TwipsToPxX(L->Width())).height();
        if (forms::PxToTwipsY(needH) > L->Height()) L->setHeight(forms::PxToTwipsY(needH));
    }
}

// The last argument is ignored.
void MesgBoxForm::SetButton(short ButtonIndex, const QString& bCaption, bool cVisible, bool) {
    step([&] { cmdButton.at(ButtonIndex)->setVisible(cVisible); });
    step([&] { lbl_cmdButton.at(ButtonIndex)->setCaption(bCaption); });
}

void MesgBoxForm::takeLayout(const QString& text, int icon) {
    Shown s;
    s.text = text;
    s.small = bSmallText;
    s.icon = icon;
    s.iconTop = picIcon[icon]->Top();
    s.width = Width();
    s.height = Height();
    forms::UniLabel* L = bSmallText ? lblSmallText : lblText;
    s.labelTop = L->Top();
    s.labelWidth = L->Width();
    s.labelHeight = L->Height();
    s.stripTop = picBtnContainer->Top();
    s.stripWidth = picBtnContainer->Width();
    for (int i = 0; i < 3; ++i)
        if (cmdButton[i]->Visible()) {
            s.captions << lbl_cmdButton[i]->Caption();
            s.buttonLeft.push_back(cmdButton[i]->Left());
        }
    QRect r = WindowRegion().boundingRect();
    // Both are 0 when the window has no region; otherwise they are the region's right and bottom
    // edges as exclusive bounds.
    s.regionRight = r.isEmpty() ? 0 : r.right() + 1;
    s.regionBottom = r.isEmpty() ? 0 : r.bottom() + 1;
    LastShown = s;
}

void MesgBoxForm::allButtonsNormal() {
    for (int i = 0; i < 3; ++i) SetButtonState(cmdButton[i], ButtonNormal, lbl_cmdButton[i]);
}

// A caption with no answer leaves result unchanged, but the window unloads in either case.
void MesgBoxForm::ButtonPressed(int Index) {
    step([&] {
        const int answer = captionAnswer(lbl_cmdButton.at(Index)->Caption());
        if (answer >= 0) result = answer;
    });
    Unload();
}

void MesgBoxForm::cmdButton_MouseUp(int Index, int Button, int, float, float) {
    // Only the left mouse button answers; any other button leaves the box open.
    if (Button == forms::vbLeftButton) ButtonPressed(Index);
}

void MesgBoxForm::lbl_cmdButton_MouseUp(int Index, int Button, int Shift, float X, float Y) {
    cmdButton_MouseUp(Index, Button, Shift, X, Y);
}

void MesgBoxForm::lbl_cmdButton_MouseMove(int Index, int, int, float, float) {
    // Once armed, the hovered button is highlighted and the other two are set back to normal.
    if (!bHoverArmed) return;
    for (int i = 0; i < 3; ++i)
        step([&] {
            SetButtonState(cmdButton[i], i == Index ? ButtonHover : ButtonNormal, lbl_cmdButton[i]);
        });
}

// The close box acts as the first button captioned "&No" or "&Cancel". When such a button exists,
// a click that is not a left click does nothing. Without one, any click unloads the window and
// result keeps the 0 that ShowMessage set.
void MesgBoxForm::MsgClose_MouseUp(int Button, int Shift, float X, float Y) {
    for (int i = 0; i < 3; ++i) {
        const QString c = lbl_cmdButton[i]->Caption();
        if (c == QLatin1String("&No") || c == QLatin1String("&Cancel")) {
            cmdButton_MouseUp(i, Button, Shift, X, Y);
            return;
        }
    }
    Unload();
}

void MesgBoxForm::Picture2_MouseMove(int, int, float, float) {
    // Entering the body arms hover and clears every highlight, while the strip and the form's own
    // area each do only one of these.
    bHoverArmed = true;
    step([&] { allButtonsNormal(); });
}

void MesgBoxForm::picBtnContainer_MouseMove(int, int, float, float) {
    bHoverArmed = true;
}

void MesgBoxForm::Form_MouseMove(int, int, float, float) {
    step([&] { allButtonsNormal(); });
}

// Nothing happens when the letter is empty, as for a style outside 0..4, so Enter then does not
// close the box.
void MesgBoxForm::answerWithLetter(const QString& letter) {
    for (const LetterAnswer& la : kLetters)
        if (letter == QChar::fromLatin1(la.letter)) {
            result = la.answer;
            Unload();
            return;
        }
}

void MesgBoxForm::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode == forms::vbKeyReturn) answerWithLetter(strDefaultLetter);
}

// The Alt-letter must be one of the current style's letters. For example, with Yes and No, 'o' is
// ignored while 'y' answers 6.
void MesgBoxForm::Form_KeyUp(int& KeyCode, int Shift) {
    for (const LetterAnswer& la : kLetters)
        if (IsAltLetter(KeyCode, Shift, la.letter) &&
            strLetters.contains(QChar::fromLatin1(la.letter))) {
            result = la.answer;
            Unload();
            return;
        }
}

void MesgBoxForm::UniHyperLink1_Click() {
    QString host;
    try {
        host = AccountWebSiteHost();
    } catch (const std::exception& e) {
        // No other host is opened in place of the one the settings name; the box that shows
        // the link cannot show another box over itself, so the trace says why.
        TraceError(e, QStringLiteral("in procedure UniHyperLink1_Click of Form MesgBox"));
        return;
    }
    Transfer->Trf_ViewFile(this, QStringLiteral("https://") + host +
                                     QStringLiteral("/orvanee/jsp/ove_freesignup.jsp?type=M"));
}
