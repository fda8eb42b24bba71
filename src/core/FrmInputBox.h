#pragma once
// The client's own modal box that asks for one line of text. The accepted text is left in
// strInputBoxResult ("" when the user cancels).
#include <QString>
#include <QStringList>
#include <deque>

#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"

class FrmInputBoxForm : public forms::Form {
  public:
    FrmInputBoxForm();

    // Asks with the prompt Message1 and the title Message2; the field starts with Message3.
    // Icon, style and Title are accepted and not used.
    void ShowInputMessage(const QString& Message1, const QString& Message2, const QString& Message3,
                          int Icon = 0, int style = 0, const QString& Title = {});

    // Test seam: the next questions are answered with these texts without waiting for a person
    // ("" cancels). The prompts of the questions answered that way are kept in order.
    static void QueueText(const QString& text);
    static std::deque<QString>& QueuedTexts();
    static QStringList& AskedPrompts();

    // Controls.
    forms::Label* lblCapbar = nullptr;
    forms::Label* lblTitle = nullptr;
    forms::Label* MsgClose = nullptr;
    forms::Label* lblClose = nullptr;
    forms::Label* lblMulMes = nullptr;
    forms::PictureBox* PicClose = nullptr;
    forms::UniTextBoxEx* txtbksetname = nullptr;
    forms::PictureBox* OK = nullptr;
    forms::Label* lbl_OK = nullptr;
    forms::PictureBox* Cancel = nullptr;
    forms::Label* lbl_Cancel = nullptr;

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;

    void OK_MouseUp(int Button, int Shift, float X, float Y);
    void Cancel_MouseUp(int Button, int Shift, float X, float Y);
    void MsgClose_MouseUp(int Button, int Shift, float X, float Y);

  private:
    void AcceptInput();
    void CancelInput();
    void ResizecontrolDPI();
};

extern forms::FormRef<FrmInputBoxForm> FrmInputBox;
