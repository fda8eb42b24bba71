#pragma once
// "Settings": the proxy and dial-up settings window that the sign-in window's Settings button
// opens. It keeps an HTTP proxy (address, port, optional user and password) for every web
// lookup, and the choice of a dial-up connection (one of the system's ppp peers). Save stores
// and hides the window; Close unloads it without storing.
#include "platform/Collection.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"

class ProxysettingForm : public forms::Form {
  public:
    ProxysettingForm();

    // Controls. The check boxes show the bare box; their text is the label beside them.
    forms::Label* lblCapbar = nullptr;
    forms::Label* lblTitle = nullptr;
    forms::PictureBox* PicClose = nullptr;
    forms::Label* lblClose = nullptr;
    forms::PictureBox* PicHelp = nullptr;
    forms::Label* Label1 = nullptr;
    forms::CheckBox* Proxyenabled = nullptr;
    forms::Label* Label3 = nullptr;
    forms::Label* lblProxyIP = nullptr;
    forms::UniTextBoxEx* IPText = nullptr;
    forms::Label* lblProxyport = nullptr;
    forms::UniTextBoxEx* ProxyPort = nullptr;
    forms::CheckBox* ProxyAuth = nullptr;
    forms::Label* Label6 = nullptr;
    forms::Label* lblUsername = nullptr;
    forms::UniTextBoxEx* sUsername = nullptr;
    forms::Label* lblPassword = nullptr;
    forms::UniTextBoxEx* sPassword = nullptr;
    forms::PictureBox* cmdIEsetting = nullptr;
    forms::Label* lbl_cmdIEsetting = nullptr;
    forms::Label* Label2 = nullptr;
    forms::CheckBox* DialupEnabled = nullptr;
    forms::Label* Label4 = nullptr;
    forms::Label* Connectionlabel = nullptr;
    forms::UniComboEx* ISPComboList = nullptr;
    forms::CheckBox* AutoConnectEnabled = nullptr;
    forms::Label* Label5 = nullptr;
    forms::PictureBox* OK = nullptr;
    forms::Label* lbl_OK = nullptr;
    forms::PictureBox* Cancel = nullptr;
    forms::Label* lbl_Cancel = nullptr;
    forms::PictureBox* Reset = nullptr;
    forms::Label* Reset1 = nullptr;

    // The background colour a text field shows when it is enabled and not locked (0x00BBGGRR).
    unsigned FieldBackColor(const forms::TextBox* field) const;

    // Commands (the buttons, the labels and the Alt keys run these).
    void SaveProxySettings();
    void GetIESettings();
    void cancel_Click();
    void Reset_Click();
    void Proxyenabled_Click();
    void ProxyAuth_Click();
    void DialupEnabled_Click();
    void PicHelp_Click();

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;

  private:
    enum class FieldState { Open, ProxyShut, AuthShut, LoadLocked };
    void setField(forms::TextBox* field, FieldState state);
    void paintField(forms::TextBox* field);
    void CheckProxyAuth();
    void EnumeratingISP();
    void ResizecontrolDPI();
    void buttonLooks(forms::PictureBox* hovered);
    void ieButtonLook();
    void makeButton(forms::PictureBox*& face, forms::Label*& caption, const QString& name,
                    const QString& text, const QString& tip, int left, int width);
    void makeBox(forms::CheckBox*& box, forms::Label*& caption, const QString& boxName,
                 const QString& captionName, const QString& text, const QString& tip, int top);
    void makeField(forms::Label*& caption, forms::UniTextBoxEx*& field, const QString& captionName,
                   const QString& fieldName, const QString& text, const QString& tip, int top,
                   int width);

    unsigned fieldBack_[4] = {0, 0, 0, 0};
};

extern forms::FormRef<ProxysettingForm> Proxysetting;

// The dial-up connection names, refilled whenever the connection list is filled.
extern StringCollection colRasEntries;

// Fills colRasEntries with the connections of the phonebook ("" for the system's).
void GetRASEntries(const QString& phonebook);
// The session's proxy as address and port: True and both set when a proxy is enabled and its
// value parses; False with both untouched otherwise.
bool GetIEProxy(QString& server, QString& port);
// Splits a proxy-server value of the Internet settings ("host:port", or "scheme=host:port"
// entries joined by ";", of which the first one holding "http" counts) into address and port.
// Raises error 5 when the value cannot be cut so (no ":").
void SplitProxyServerValue(const QString& value, QString& server, QString& port);
