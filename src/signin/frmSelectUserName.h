#pragma once
// The account picker: when several accounts share an e-mail address, the sign-in shows it
// modally; the user picks one name, which comes back in strUserNames ("" when closed).
#include <QString>

#include "platform/forms/CheckBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

class frmSelectUserNameForm : public forms::Form {
  public:
    frmSelectUserNameForm();

    // On entry the names separated by single blanks; on return the chosen name, or "" when
    // the window was closed without a choice.
    QString strUserNames;

    forms::Image* Picture1 = nullptr;
    forms::Label* AppCaption = nullptr;
    forms::Label* lblCapbar = nullptr;
    forms::PictureBox* PicClose = nullptr;
    forms::PictureBox* Picture2 = nullptr;
    forms::Label* Label1 = nullptr;
    forms::UniComboEx* Combo1 = nullptr;
    forms::PictureBox* cmdOK = nullptr;
    forms::Label* lbl_cmdOK = nullptr;

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    void lbl_cmdOK_MouseUp(int Button, int Shift, float X, float Y);
    void cmdOK_MouseUp(int Button, int Shift, float X, float Y);
    void Combo1_KeyDown(int& KeyCode, int Shift);
    void Picture2_KeyDown(int& KeyCode, int Shift);
    void PicClose_Click();

  private:
    void ResizecontrolDPI();
    bool accepted_ = false;
};

extern forms::FormRef<frmSelectUserNameForm> frmSelectUserName;
