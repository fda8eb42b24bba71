#pragma once
// The running processes, read from /proc, and ending one by signal.
#include <QList>
#include <QString>

namespace platform {

struct ProcessEntry {
    qint64 pid = 0;
    uint realUid = 0;
    uint effectiveUid = 0;
    QString exeName;  // file name of /proc/<pid>/exe, without folders
};

// Processes whose executable can be read (others' processes usually cannot), in ascending
// process-id order. Zombies and kernel threads have no executable and are left out.
QList<ProcessEntry> ListProcesses();

// Ends the process: SIGTERM, and SIGKILL when it is still there after graceMs. Before the signal
// it checks that the process id still belongs to a process with that executable name and the
// caller's user, so a process that ended and whose id was reused is never hit. True when the
// process is gone afterwards.
bool EndProcess(qint64 pid, const QString& exeName, int graceMs = 2000);

// The debug privilege of the own process. Linux asks no privilege to signal the user's own
// processes, and processes of other users are never touched, so this only records the state.
void SetDebugPrivilege(bool enabled);
bool DebugPrivilegeEnabled();

}  // namespace platform
