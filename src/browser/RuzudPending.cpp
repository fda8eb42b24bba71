// Commands of the main window whose work the client does not have yet: the remote folder
// operations. Their handlers are declared members so that the operations' work fills its own;
// until then the handlers do nothing and DisableUnbuiltCommands keeps their controls disabled,
// so that no control the user can reach stays silent. An operation that arrives replaces its
// handlers here and drops its lines from DisableUnbuiltCommands.
#include "browser/Ruzud.h"
#include "core/modGeneral.h"
#include "platform/VbError.h"

void RuzudForm::DisableUnbuiltCommands() {
    using vb::step;
    // The remote folder operations (their items are never shown).
    step([&] { mnucreateremdir->setEnabled(false); });
    step([&] { popmnucreateremdir->setEnabled(false); });
    step([&] { mnuRemaneRemote->setEnabled(false); });
    step([&] { popmnuRenameRemote->setEnabled(false); });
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
