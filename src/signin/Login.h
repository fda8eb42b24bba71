#pragma once
// The sign-in window, the first window the client shows: the account name (or its e-mail
// address) and password, the SSL and remember options, and Login, Cancel and Settings.
#include <functional>
#include <memory>

#include "platform/forms/Animation.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"

class IWebClient;

class LoginForm : public forms::Form {
  public:
    LoginForm();
    ~LoginForm() override;

    // Restores the boxes from the profile and prepares the connecting animation.
    void ReadIni();

    // The window that the Settings command opens modally over this one: the proxy and dial-up
    // settings, unless a test installs another opener.
    static void SetSettingsWindowOpener(std::function<void(forms::Form* owner)> opener);
    // Drops the window's own web client: the next lookup makes one with the stored proxy.
    void ResetWebClient();

    // A Click of cmdOK may start the sign-in.
    bool bOkClickArmed = false;

    forms::Label* lblCapbar = nullptr;
    forms::Label* lblUsername = nullptr;
    forms::UniTextBoxEx* txtUserName = nullptr;
    forms::Label* lblPassword = nullptr;
    forms::UniTextBoxEx* txtPassword = nullptr;
    forms::Animation* Animation1 = nullptr;
    forms::CheckBox* chk_ssllogin = nullptr;
    forms::CheckBox* ChkRemPasswd = nullptr;
    forms::PictureBox* cmdOK = nullptr;
    forms::Label* lbl_cmdOK = nullptr;
    forms::PictureBox* cmdCancel = nullptr;
    forms::Label* lbl_cmdCancel = nullptr;
    forms::PictureBox* Setting = nullptr;
    forms::Label* lbl_Setting = nullptr;
    forms::PictureBox* picbkgrd = nullptr;
    forms::ImageList* ImageList1QM = nullptr;
    forms::Label* Image1 = nullptr;
    forms::Label* Image2 = nullptr;
    forms::Label* Image3 = nullptr;
    forms::Label* lblLink = nullptr;

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& Cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;

    void cmdOK_Click();
    void cmdOK_MouseUp(int Button, int Shift, float X, float Y);
    void cmdOK_KeyPress(int& KeyAscii);
    void cmdCancel_MouseUp(int Button, int Shift, float X, float Y);
    void Setting_MouseUp(int Button, int Shift, float X, float Y);
    void lbl_MouseMove(forms::PictureBox* button);
    void txtPassword_GotFocus();
    void chk_KeyPress(int& KeyAscii);

  private:
    void cmdcancel_Click();
    void Setting_Click();
    void DoLogin();
    void runDoLogin();
    void ResizecontrolDPI();
    // Keeps the labels clear of their fields and the check boxes' texts within the fields'
    // right edge, whatever the width of the fonts at hand.
    void keepCaptionsBesideFields();
    void busy();
    void release(bool focus);
    void allButtonsNormal();
    IWebClient* webRequest();

    std::unique_ptr<IWebClient> webRequest_;
    bool loginRunning_ = false;
};

extern forms::FormRef<LoginForm> Login;
