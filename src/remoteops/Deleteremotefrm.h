#pragma once
// The delete window: shows the path of the item being deleted.
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/MultiLineTextBox.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/UniControls.h"

class DeleteremotefrmForm : public forms::Form {
  public:
    DeleteremotefrmForm();

    // The path of the item being deleted, broken into lines that fit the label.
    forms::UniLabel* Delfilepathtxt = nullptr;
    // The list of items to delete, one display path per line (each followed by CR LF).
    forms::MultiLineTextBox* LstSyncData = nullptr;
    forms::Label* lblSyncCaption = nullptr;
    forms::PictureBox* cmdDeleteSync = nullptr;
    // Cancel: nothing is deleted; the window closes.
    forms::PictureBox* cmdCancel = nullptr;
    forms::Label* lbl_cmdCancel = nullptr;
    void cmdCancel_Click();

    // Shows the item being deleted (below the account's root, as "My Orvane/...") and answers
    // whether the user cancelled the delete.
    bool UpdateProgress(const QString& sItem);

  protected:
    void CreateControls() override;
    void Form_Load() override;
};

extern forms::FormRef<DeleteremotefrmForm> Deleteremotefrm;
