// The remote tree's pop-up items and the Actions menu's items for creating a remote folder and
// renaming a remote item. The operations themselves end silently while a job runs.
#include "browser/Ruzud.h"
#include "core/Transfer.h"

void RuzudForm::mnucreateremdir_Click() {
    Transfer->Trf_CreateRemoteDir();
}

void RuzudForm::popmnucreateremdir_Click() {
    Transfer->Trf_CreateRemoteDir();
}

void RuzudForm::mnuRemaneRemote_Click() {
    Transfer->Trf_RenameRemote();
}

void RuzudForm::popmnuRenameRemote_Click() {
    Transfer->Trf_RenameRemote();
}
