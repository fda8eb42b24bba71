#pragma once
// The delete window: shows the path of the item being deleted.
#include "platform/forms/Form.h"
#include "platform/forms/UniControls.h"

class DeleteremotefrmForm : public forms::Form {
  public:
    DeleteremotefrmForm();

    // The path of the item being deleted, broken into lines that fit the label.
    forms::UniLabel* Delfilepathtxt = nullptr;

    // Shows the item being deleted (below the account's root, as "My Orvane/...") and answers
    // whether the user cancelled the delete.
    bool UpdateProgress(const QString& sItem);

  protected:
    void CreateControls() override;
    void Form_Load() override;
};

extern forms::FormRef<DeleteremotefrmForm> Deleteremotefrm;
