/*
 * Wraps the platform layer's OS-version, process-list and service-control calls for the stopper,
 * and handles the scheduled-backup flag file. Most methods catch every exception and turn it into
 * a neutral result: 0, an empty text, or nothing done. IsServiceExeRunning relies on getVersion
 * and on the stopper helpers StripNulls and ExeNameMatches to pick processes. StopTransfer
 * rewrites the flag file in place and logs the stop through stopper::WriteServiceLog.
 */
#include "stopper/NTService.h"

#include <unistd.h>

#include "platform/AppPaths.h"
#include "platform/FlagFiles.h"
#include "platform/OsVersion.h"
#include "platform/Processes.h"
#include "platform/Runtime.h"
#include "platform/ServiceControl.h"
#include "platform/TextFile.h"
#include "stopper/StopKXModules.h"

const QString NTService::kServiceUnit = QStringLiteral("kxwin-service.service");

long NTService::getVersion() {
    try {
        // A failure to read the version gives 0, which IsServiceExeRunning treats as an
        // unsupported platform.
        return platform::GetOsVersion().platformId;
    } catch (...) {
        return 0;
    }
}

long NTService::getMajorVersion() {
    try {
        return platform::GetOsVersion().major;
    } catch (...) {
        return 0;
    }
}

long NTService::IsServiceExeRunning(const QString& sBackgroundExeName, bool DeleteExe) {
    try {
        const long platformId = getVersion();
        // Only platform ids 1 and 2 are searched, and id 2 first asks for the debug privilege.
        if (platformId != 1 && platformId != 2) return 0;
        if (platformId == 2) stopper::EnableDebugPrivilege(true);
        const QString want = stopper::StripNulls(sBackgroundExeName);
        const qint64 self = ::getpid();
        const uint uid = ::getuid();
        bool found = false, allEnded = true;
        for (const platform::ProcessEntry& e : platform::ListProcesses()) {
            // Only the user's own processes, never this one, and only the exact name.
            if (e.pid == self || e.realUid != uid || e.effectiveUid != uid) continue;
            if (!stopper::ExeNameMatches(e.exeName, want)) continue;
            // Without DeleteExe the first match returns 0 at once, the same value as when nothing
            // matches.
            if (!DeleteExe) return 0;
            found = true;
            // A process that does not end makes allEnded false, but the loop still goes on with
            // the rest. For example, two matches of which only one ends give 0.
            if (!platform::EndProcess(e.pid, e.exeName)) allEnded = false;
        }
        return found && allEnded ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

QString NTService::GetServiceStatus() {
    try {
        // Any state not listed here gives "", as an exception does.
        switch (platform::QueryServiceState(kServiceUnit)) {
            case platform::ServiceStopped:
                return QStringLiteral("Stopped");
            case platform::ServiceStartPending:
                return QStringLiteral("Start Pending");
            case platform::ServiceStopPending:
                return QStringLiteral("Stop Pending");
            case platform::ServiceRunning:
                return QStringLiteral("Running");
            case platform::ServiceContinuePending:
                return QStringLiteral("Continue Pending");
            case platform::ServicePausePending:
                return QStringLiteral("Pause Pending");
            case platform::ServicePaused:
                return QStringLiteral("Paused");
            default:
                return QString();
        }
    } catch (...) {
        return QString();
    }
}

namespace {
// A failed control request is swallowed. The four public callers return nothing, so the outcome
// can only be seen through GetServiceStatus.
void control(platform::ServiceRequest r) {
    try {
        platform::ControlService(NTService::kServiceUnit, r);
    } catch (...) {
    }
}
}  // namespace

void NTService::ServiceStart() {
    control(platform::ServiceRequest::Start);
}
void NTService::ServiceStop() {
    control(platform::ServiceRequest::Stop);
}
void NTService::ServicePause() {
    control(platform::ServiceRequest::Pause);
}
void NTService::ServiceResume() {
    control(platform::ServiceRequest::Continue);
}

QString NTService::ScheduleFlagPath() {
    return platform::ProgramFolder() + QStringLiteral("/KXCOMMON/scheduleData.txt");
}

void NTService::StopTransfer() {
    try {
        const QString path = ScheduleFlagPath();
        if (!platform::FileExists(path)) return;
        // Only a first line of exactly "1" counts. A file already at "2", or holding anything
        // else, is left unchanged.
        if (platform::ReadFirstLine(path) != QLatin1String("1")) return;
        // The flag itself is replaced, not a blank in front of it.
        const QString text = platform::ReadAllText(path);
        int at = 0;
        while (at < text.size() && text.at(at) == QLatin1Char(' ')) ++at;
        platform::WriteCharAt(path, at, QStringLiteral("2"));
        // Reading "2" back confirms the write. Without it there is no wait and no log entry.
        if (platform::ReadFirstLine(path) != QLatin1String("2")) return;
        // Waits stopWaitMs, 2000 by default, between the request and the log entry.
        platform::Sleep(stopWaitMs);
        stopper::WriteServiceLog(
            QStringLiteral(
                "Stopping scheduled backup, Reason : Operation interrupted due to uninstallation."),
            0);
    } catch (...) {
    }
}

QString NTService::getlabelstring() {
    // The three lines of the caption are joined with CR LF.
    return QStringLiteral(" KXWin log for scheduled events are shown below.") +
           QStringLiteral("\r\n") +
           QStringLiteral(
               "  Only the recent few log entries are shown here, which is automatically "
               "updated.") +
           QStringLiteral("\r\n") +
           QStringLiteral(
               "  Click on the button 'KXWin Log' to view the entire log file or to clear the "
               "KXWin "
               "log.");
}
