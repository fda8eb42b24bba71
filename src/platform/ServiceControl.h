#pragma once
// Control of one background service of the product family. A service is a systemd user unit,
// driven by "systemctl --user" started with an argument list (never through a shell). Pausing
// freezes the unit's processes and continuing thaws them.
#include <QString>

namespace platform {

// The states of a service, numbered as the service manager numbers them.
enum ServiceState {
    ServiceUnknown = 0,  // the manager or the service cannot be reached, or another state
    ServiceStopped = 1,
    ServiceStartPending = 2,
    ServiceStopPending = 3,
    ServiceRunning = 4,
    ServiceContinuePending = 5,
    ServicePausePending = 6,
    ServicePaused = 7,
};

enum class ServiceRequest { Start, Stop, Pause, Continue };

// The unit's current state; ServiceUnknown when systemctl fails or the unit does not exist.
ServiceState QueryServiceState(const QString& unit);
// Sends one request without waiting for the service to reach the new state; true when
// systemctl accepted it.
bool ControlService(const QString& unit, ServiceRequest request);

// The state from the unit's properties as "systemctl show" prints them ("Name=value" lines).
ServiceState ServiceStateFromProperties(const QString& properties);

// The systemctl program ("systemctl" found on the search path by default). Tests put a fake in
// its place.
QString ServiceControlProgram();
void SetServiceControlProgram(const QString& path);

}  // namespace platform
