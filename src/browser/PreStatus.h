#pragma once
// The please-wait window shown while a folder is listed; its Cancel asks the listing to stop.
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"

class QPushButton;

class PreStatusForm : public forms::Form {
public:
    PreStatusForm();

    forms::Label* lblStatus = nullptr;
    // Set by Cancel; read by the listing's refresh callback.
    bool bCancel = false;

    // Shows sItem as the status text and answers whether Cancel was pressed. Pumps nothing.
    bool UpdateProcess(const QString& sItem);
    void cmdCancel_Click();

protected:
    void CreateControls() override;
    void Form_Load() override;

private:
    QPushButton* cancelButton_ = nullptr;
};

extern forms::FormRef<PreStatusForm> PreStatus;
