#pragma once
// The restore progress window. Its load handler resets the progress record; its hidden
// measuring label sizes itself to a text so that paths can be fitted to a width.
#include "platform/forms/Form.h"
#include "platform/forms/UniControls.h"

class frmProgressDisplayForm : public forms::Form {
  public:
    frmProgressDisplayForm();

    // Hidden, sizes itself to its caption; its caption is a single blank between measurements.
    forms::UniLabel* lblTempDummy = nullptr;
    // The current file's name.
    forms::UniLabel* txtRsyncFileName1 = nullptr;

    // Redraws the window from the progress record, then clears the record's one-shot flags.
    void UpdateProgress();
    // Stop: the next progress callback asks the engine to stop.
    void cmdStop_Click();

  protected:
    void CreateControls() override;
    void Form_Load() override;
};

extern forms::FormRef<frmProgressDisplayForm> frmProgressDisplay;
