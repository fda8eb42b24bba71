#pragma once
// The feedback window: the user writes a message, gives an e-mail address and optionally a
// contact number and a trouble-ticket number, and sends the report (FeedbackReport.h) by mail
// to the support mailbox. The window stays open after a send.
#include <memory>

#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/MultiLineTextBox.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/UniControls.h"

class IWebClient;

class frmErrorReport1Form : public forms::Form {
  public:
    frmErrorReport1Form();
    ~frmErrorReport1Form() override;

    // Empties every plain text box of the window.
    void ClearTextBoxesOnForm();
    // The report's header block (system, account, the e-mail and contact boxes as they stand).
    QString GetSystemSettings();
    // Checks the e-mail address and the message; shows the message and moves the focus when
    // one of them does not do.
    bool ValidateLogMail();
    // Lays the window out for the display's dots per inch.
    void ResizecontrolDPI();

    // The send (Send, its caption, Alt+S).
    void cmdSend_Click();
    // Unloads the window (Close, its caption, Alt+C).
    void cmdExit_Click();
    void txtTroubleTicket_Change();
    void cmdReset_Click();
    void cmdBrowse_Click();

    // Title band.
    forms::Label* lblTitle = nullptr;
    forms::Label* typelbl = nullptr;
    forms::Image* imgTitleinfo = nullptr;
    forms::Image* picTitleinfo = nullptr;
    forms::PictureBox* PicClose = nullptr;
    forms::Label* lblCapbar = nullptr;
    // Fields.
    forms::Label* lblFromName = nullptr;
    forms::UniTextBoxEx* txtFromName = nullptr;
    forms::Label* lblFrom = nullptr;
    forms::UniTextBoxEx* txtFrom = nullptr;
    forms::Label* Label1 = nullptr;
    forms::UniTextBoxEx* txtContactNumber = nullptr;
    forms::Label* lblTo = nullptr;
    forms::UniTextBoxEx* txtTo = nullptr;
    forms::Label* Label3 = nullptr;
    forms::UniTextBoxEx* txtTroubleTicket = nullptr;
    forms::Label* lblSubject = nullptr;
    forms::UniTextBoxEx* txtSubject = nullptr;
    forms::Label* lblMsg = nullptr;
    forms::MultiLineTextBox* txtMsg = nullptr;
    forms::Label* lblProgress = nullptr;
    forms::PictureBox* cmdSend = nullptr;
    forms::Label* lbl_cmdSend = nullptr;
    forms::PictureBox* cmdExit = nullptr;
    forms::Label* lbl_cmdExit = nullptr;
    // Hidden controls the send never reads.
    forms::Label* lblAttach = nullptr;
    forms::TextBox* txtAttach = nullptr;
    forms::Label* cmdBrowse = nullptr;
    forms::Label* lblToName = nullptr;
    forms::TextBox* txtToName = nullptr;
    forms::Label* lblServer = nullptr;
    forms::TextBox* txtServer = nullptr;
    forms::UniContainer* fraOptions = nullptr;
    forms::Label* lblQty = nullptr;
    forms::TextBox* txtQty = nullptr;
    forms::Label* cmdReset = nullptr;
    forms::Label* lstStatus = nullptr;

    // True once the sender reported a failure during the current send.
    bool bSendFailed = false;

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;

  private:
    void sendButtonUp(int Button);
    void exitButtonUp(int Button);
    void txtQty_KeyPress(int& KeyAscii);
    // The mail sender of the send that runs; none between sends.
    std::unique_ptr<IWebClient> poSendMail;
    // True while a send runs (the window cannot be unloaded meanwhile).
    bool sending_ = false;
};

extern forms::FormRef<frmErrorReport1Form> frmErrorReport1;
