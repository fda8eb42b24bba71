// The main window's states: the remote pane signed in or out, and the busy bracket around
// synchronous remote calls. These only change the window's controls; they never call the engine.
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"

namespace {
void setRemoteItemsEnabled(bool enabled) {
    Ruzud->mnuViewremdirinfo->setEnabled(enabled);
    Ruzud->popmnuViewremdirinfo->setEnabled(enabled);
    Ruzud->mnuDisconnect->setEnabled(enabled);
    Ruzud->mnuConnect->setEnabled(!enabled);
    Ruzud->mnuSendReport->setEnabled(enabled);
}
}  // namespace

void TransferClass::Trf_EnableRemoteComponent() {
    try {
        setRemoteItemsEnabled(true);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure Trf_EnableRemoteComponent of Class Module Transfer"));
    }
}

void TransferClass::Trf_DisableRemoteComponent(bool) {
    try {
        setRemoteItemsEnabled(false);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure Trf_DisableRemoteComponent of Class Module Transfer"));
    }
}

void TransferClass::Trf_DisableComponent() {
    try {
        Ruzud->setEnabled(false);
        Ruzud->setMousePointer(11);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure Trf_DisableComponent of Class Module Transfer"));
    }
}

void TransferClass::Trf_EnableComponent() {
    try {
        if (!bConnected) Trf_DisableRemoteComponent();
        Ruzud->setEnabled(true);
        Ruzud->setMousePointer(0);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure Trf_EnableComponent of Class Module Transfer"));
    }
}
