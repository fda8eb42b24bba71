#pragma once
// The client's own modal message box: a borderless, skinned window with a blue header, a close
// box, one of four icons, the text, and one to three picture buttons.
//
// Answer codes: 0 OK, 2 Cancel, 4 Retry, 5 Ignore, 6 Yes, 7 No. Icons 0 information,
// 1 question, 2 error, 3 warning. Button sets: 0 OK, 1 OK/Cancel, 2 Yes/No, 3 Ok/Cancel/Retry,
// 4 Ok/Cancel/Ignore. Keys: Enter answers with the set's default (Cancel in set 1, else the
// first button); Alt plus a button's underlined letter answers with that button.
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/UniControls.h"

// Where SetMessage puts a text: the small label (up to 50 characters, unchanged) or the large
// one, with leading line breaks and a height chosen by the number of 50-character lines.
struct MessageTextPlan {
    bool small = true;
    QString text;
    int height = -1;  // the large label's height; -1 leaves it as it is
};
MessageTextPlan PlanMessageText(const QString& message);
// Lines of a text of n characters: n / 50, halves to even.
int MessageLineCount(int n);

// The box's layout arithmetic (twips). The large label's box is as wide as the label plus its
// margins and as high as the strip, the label with its top margin, and the header. A short text
// (small label) is centred on the icon and the strip goes below the icon, so that the icon is
// never cut off by a box one line high. The box is never narrower than its title and its row
// of buttons need.
struct MesgBoxLayoutInput {
    double labelLeft = 1110, labelTop = 585, labelWidth = 5190, labelHeight = 1755;
    double buttonWidth[3] = {1095, 1095, 1095};
    int nButtons = -1;  // -1 while the buttons are not chosen
    double stripHeight = 465, headerHeight = 495;
    bool smallText = false;
    double iconTop = 615, iconHeight = 360;
    double titleWidth = 0;  // the title's text width; 0 for none
};
struct MesgBoxLayout {
    double windowWidth = 0, windowHeight = 0;
    double labelTop = 200, labelWidth = 0;
    double stripTop = 0, stripWidth = 0;
    std::vector<double> buttonLeft;  // one per button when the buttons are chosen
};
MesgBoxLayout LayoutMesgBox(const MesgBoxLayoutInput& in);

class MesgBoxForm : public forms::Form {
  public:
    MesgBoxForm();

    // Shows the box modally and returns the answer, which also stays in result. A failure
    // (an icon outside 0-3) shows nothing and answers 0.
    int MessageBox(const QString& Message, int Icon = 0, int style = 0, const QString& Title = {});
    // The same; a failure reaches the caller.
    int ShowMessage(const QString& Message, int Icon = 0, int style = 0, const QString& Title = {});
    // Puts the text into one of the labels, lays the window out and rounds its corners.
    void SetMessage(const QString& MessageText);
    // Sizes the window and places the text, the button strip and the buttons.
    void ResizeMsgbox();
    void SetButton(short ButtonIndex, const QString& bCaption, bool cVisible, bool bFontBold);

    // Answer of the last box (0 when a box closes without an answer).
    int result = 0;

    // Test seam: the next boxes are answered with these codes without waiting for a person
    // (the window is still loaded and laid out). The texts of the boxes answered that way are
    // kept in order.
    static void QueueAnswer(int answer);
    static std::deque<int>& QueuedAnswers();
    static QStringList& AnsweredTexts();

    // The layout of the last box, taken just before it was shown or answered.
    struct Shown {
        QString text;  // as placed in its label
        bool small = false;
        int icon = -1;
        int iconTop = 0;
        int width = 0, height = 0;
        int labelTop = 0, labelWidth = 0, labelHeight = 0;
        int stripTop = 0, stripWidth = 0;
        QStringList captions;  // of the visible buttons
        std::vector<int> buttonLeft;
        int regionRight = 0, regionBottom = 0;  // pixels
    };
    Shown LastShown;

    // Controls.
    forms::Image* Picture1 = nullptr;
    forms::Label* lblCapbar = nullptr;
    forms::Label* AppCaption = nullptr;
    forms::PictureBox* MsgClose = nullptr;
    forms::PictureBox* Picture2 = nullptr;
    forms::UniLabel* lblText = nullptr;
    forms::UniLabel* lblSmallText = nullptr;
    std::vector<forms::PictureBox*> picIcon;
    forms::UniContainer* picBtnContainer = nullptr;
    std::vector<forms::PictureBox*> cmdButton;
    std::vector<forms::Label*> lbl_cmdButton;
    forms::UniHyperLink* UniHyperLink1 = nullptr;

    // State kept between boxes.
    short nButtons = -1;
    QString strLetters;
    QString strDefaultLetter;
    bool bSmallText = false;
    bool bHoverArmed = false;

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;

    void cmdButton_MouseUp(int Index, int Button, int Shift, float X, float Y);
    void lbl_cmdButton_MouseUp(int Index, int Button, int Shift, float X, float Y);
    void lbl_cmdButton_MouseMove(int Index, int Button, int Shift, float X, float Y);
    void MsgClose_MouseUp(int Button, int Shift, float X, float Y);
    void Picture2_MouseMove(int Button, int Shift, float X, float Y);
    void picBtnContainer_MouseMove(int Button, int Shift, float X, float Y);
    void UniHyperLink1_Click();

  private:
    void ButtonPressed(int Index);
    void answerWithLetter(const QString& letter);
    void ResizecontrolDPI();
    void allButtonsNormal();
    void takeLayout(const QString& text, int icon);
    // Widens the text label (within the screen) to its widest word and lets it grow to show
    // every line.
    void fitLabelToText(forms::UniLabel* L);
    // Places a shown sign-up link over the host name in the text, from the text's font metrics.
    void placeSignUpLink(forms::UniLabel* L);
};

extern forms::FormRef<MesgBoxForm> MesgBox;
