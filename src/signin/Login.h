#pragma once
// The sign-in window, the first window the client shows.
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"

class LoginForm : public forms::Form {
public:
    LoginForm();

    forms::Label* lblCapbar = nullptr;

protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
};

extern forms::FormRef<LoginForm> Login;
