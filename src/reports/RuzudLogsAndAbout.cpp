// The main window's commands for the session-log window (its Session Log button and menu item)
// and for the version window (its About item).
#include "browser/Ruzud.h"
#include "core/Options.h"
#include "core/modGeneral.h"
#include "platform/Sound.h"
#include "platform/VbError.h"
#include "reports/AboutKXWIN.h"
#include "reports/frmSessionLog.h"

void RuzudForm::mnuSession_Click() {
    using vb::step;
    // One window at a time: a second opening while it is up (events run while it reads the
    // folder) does nothing.
    if (frmSessionLog.IsLoaded()) return;
    step([&] {
        bSessionLogMode1 = false;
        bSessionLogMode2 = false;
        bSessionLogMode3 = false;
    });
    // While a restore or search runs the window shows without waiting, so that the job's
    // progress calls are not held until it closes.
    step([&] {
        frmSessionLog->Show(JobProgressCheck() ? forms::vbModeless : forms::vbModal, this);
    });
}

void RuzudForm::mnuAboutKestrix_Click() {
    if (AboutKXWIN.IsLoaded()) return;
    try {
        setMousePointer(forms::vbHourglass);
        platform::PlaySystemSound(QStringLiteral("SystemStart"));
        // Without waiting while a job runs (see mnuSession_Click).
        AboutKXWIN->Show(JobProgressCheck() ? forms::vbModeless : forms::vbModal, this);
        setMousePointer(forms::vbDefault);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure mnuAboutKestrix_Click of Form Ruzud"));
    }
}
