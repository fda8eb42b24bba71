#include "signin/Login.h"

#include "core/Globals.h"
#include "platform/Runtime.h"

forms::FormRef<LoginForm> Login;

LoginForm::LoginForm() : Form(QStringLiteral("Login")) {}

void LoginForm::CreateControls() {
    Make(lblCapbar, QStringLiteral("lblCapbar"));
    lblCapbar->Move(150, 150, 5000, 300);
    lblCapbar->setCaption(strProductTitle);
}

void LoginForm::Form_Load() {
    bLoginAbort = false;
    setCaption(strProductTitle);
    setWidth(6000);
    setHeight(3600);
}

void LoginForm::Form_QueryUnload(int& Cancel, int UnloadMode) {
    // Closing the sign-in window from its close box ends the client.
    if (UnloadMode == forms::vbFormControlMenu) platform::EndProgram(0);
}
