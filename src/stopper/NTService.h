#pragma once
// The stopper's process finder, and the control of the product family's background service
// (a systemd user unit, see platform/ServiceControl.h) with its scheduled-backup stop request.
#include <QString>

class NTService {
  public:
    // The systemd user unit that stands for the background service.
    static const QString kServiceUnit;

    // Ends every process of the user's own whose executable is sBackgroundExeName (see
    // stopper::ExeNameMatches), never the stopper itself, and waits for each to end (TERM,
    // then KILL after a grace period). 1 when there was at least one and all of them ended,
    // else 0; 0 as well without DeleteExe, and when the platform is neither 1 nor 2.
    long IsServiceExeRunning(const QString& sBackgroundExeName, bool DeleteExe = false);
    // Platform identifier and major version of the system (see platform/OsVersion.h).
    long getVersion();
    long getMajorVersion();

    // The service's state text ("Stopped", "Start Pending", "Stop Pending", "Running",
    // "Continue Pending", "Pause Pending", "Paused"); "" when it cannot be queried.
    QString GetServiceStatus();
    void ServiceStart();
    void ServiceStop();
    void ServicePause();
    void ServiceResume();
    // When "KXCOMMON/scheduleData.txt" of the program folder says a scheduled backup runs
    // ("1"), asks it to stop ("2" in place of the "1") and, once the flag reads back, waits and
    // writes the stop to the service log.
    void StopTransfer();
    // The caption of a service-log view.
    QString getlabelstring();

    static QString ScheduleFlagPath();
    // The wait between the stop request and its log entry (tests shorten it).
    int stopWaitMs = 2000;
};
