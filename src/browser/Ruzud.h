#pragma once
// The main window. Loaded hidden at start-up; shown after a successful sign-in.
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"
#include "platform/forms/ProgressBarXP.h"
#include "platform/forms/UniTreeViewMC.h"

class RuzudForm : public forms::Form {
public:
    RuzudForm();

    forms::Menu* mnuHelp = nullptr;
    forms::Menu* mnuAboutKestrix = nullptr;

    // Remote pane.
    forms::UniTreeViewMC* ColumnRemoteTreeView = nullptr;
    forms::ProgressBarXP* KXDiskPBar = nullptr;
    forms::Menu* mnuFile = nullptr;
    forms::Menu* mnuConnect = nullptr;
    forms::Menu* mnuDisconnect = nullptr;
    forms::Menu* mnuView = nullptr;
    forms::Menu* mnuViewremdirinfo = nullptr;
    forms::Menu* popmnuremote = nullptr;
    forms::Menu* popmnuViewremdirinfo = nullptr;

protected:
    void CreateControls() override;
    void Form_Load() override;
};

extern forms::FormRef<RuzudForm> Ruzud;
