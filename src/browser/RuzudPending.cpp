// Commands of the main window whose windows the client does not have yet: the search window,
// the feedback report and the remote folder operations. Their handlers are declared members so
// that each window's work fills its own; until then the handlers do nothing and
// DisableUnbuiltCommands keeps their controls disabled, so that no control the user can reach
// stays silent. A window that arrives replaces its
// handlers here and drops its lines from DisableUnbuiltCommands.
#include "browser/Ruzud.h"
#include "core/modGeneral.h"
#include "platform/VbError.h"

void RuzudForm::DisableUnbuiltCommands() {
    using vb::step;
    // The search window: the search button and the tree menu's Search (Enter in the search box
    // runs LaunchSearch, which opens nothing yet).
    step([&] { Pic_Rem_search->setEnabled(false); });
    step([&] { popmnufindremote->setEnabled(false); });

    // The feedback report.
    step([&] { mnuSendReport->setEnabled(false); });

    // The remote folder operations (their items are never shown).
    step([&] { mnucreateremdir->setEnabled(false); });
    step([&] { popmnucreateremdir->setEnabled(false); });
    step([&] { mnuRemaneRemote->setEnabled(false); });
    step([&] { popmnuRenameRemote->setEnabled(false); });
}

void RuzudForm::LaunchSearch() {
    // Opens the search window; the search window is not part of the client yet.
}

void RuzudForm::popmnufindremote_Click() {
    // Opens the search window on the selected node; the search window is not there yet.
}

void RuzudForm::mnuSendReport_Click() {
    // Opens the feedback report; it is not there yet.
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
