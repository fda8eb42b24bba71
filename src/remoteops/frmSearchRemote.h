#pragma once
// The search window.
#include "platform/forms/Form.h"

class frmSearchRemoteForm : public forms::Form {
public:
    frmSearchRemoteForm();

    // Keeps the window alive during a search; "2" asks the search to stop (answers True).
    bool UpdateProgress(const QString& sItem);

protected:
    void Form_Load() override;
};

extern forms::FormRef<frmSearchRemoteForm> frmSearchRemote;
