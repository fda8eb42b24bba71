#pragma once
// The main window. Loaded hidden at start-up; shown after a successful sign-in.
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"

class RuzudForm : public forms::Form {
public:
    RuzudForm();

    forms::Menu* mnuHelp = nullptr;
    forms::Menu* mnuAboutKestrix = nullptr;

protected:
    void CreateControls() override;
    void Form_Load() override;
};

extern forms::FormRef<RuzudForm> Ruzud;
