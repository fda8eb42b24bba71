// Commands of the main window whose windows the client does not have yet: the session-log
// window, the version window and the remote folder
// operations. Their handlers are declared members so that each window's work fills its own;
// until then the handlers do nothing and DisableUnbuiltCommands keeps their controls disabled,
// so that no control the user can reach stays silent. A window that arrives replaces its
// handlers here and drops its lines from DisableUnbuiltCommands.
#include "browser/Ruzud.h"
#include "core/modGeneral.h"
#include "platform/VbError.h"

void RuzudForm::DisableUnbuiltCommands() {
    using vb::step;
    // The session-log window: the toolbar's Session Log button and its menu item.
    step([&] { Pict_Sess_Log->setEnabled(false); });
    step([&] { mnuSession->setEnabled(false); });

    // The version window.
    step([&] { mnuAboutKestrix->setEnabled(false); });

    // The remote folder operations (their items are never shown).
    step([&] { mnucreateremdir->setEnabled(false); });
    step([&] { popmnucreateremdir->setEnabled(false); });
    step([&] { mnuRemaneRemote->setEnabled(false); });
    step([&] { popmnuRenameRemote->setEnabled(false); });
}

void RuzudForm::mnuSession_Click() {
    // Opens the session-log window; it is not there yet.
}

void RuzudForm::mnuAboutKestrix_Click() {
    // Sounds "SystemStart" and opens the version window; it is not there yet.
}

void RuzudForm::mnucreateremdir_Click() {
    // Creates a remote folder; the operation is not there yet.
}

void RuzudForm::popmnucreateremdir_Click() {
    // Creates a remote folder; the operation is not there yet.
}

void RuzudForm::mnuRemaneRemote_Click() {
    // Renames a remote item; the operation is not there yet.
}

void RuzudForm::popmnuRenameRemote_Click() {
    // Renames a remote item; the operation is not there yet.
}
