// The main window's command for the feedback report.
#include "browser/Ruzud.h"
#include "core/Options.h"
#include "core/modGeneral.h"
#include "reports/frmErrorReport1.h"

void RuzudForm::mnuSendReport_Click() {
    try {
        if (JobProgressCheck()) return;
        frmErrorReport1->Show(forms::vbModal, this);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure mnuSendReport_Click of Form Ruzud"));
    }
}
