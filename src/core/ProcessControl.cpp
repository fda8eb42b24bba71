// Finding and ending another program of the product by its executable name.
#include <unistd.h>

#include "core/modGeneral.h"
#include "platform/Processes.h"

namespace {
// The exact name, without regard to case; "name.exe" also names the Linux executable "name".
bool nameMatches(const QString& exe, const QString& target) {
    if (exe.compare(target, Qt::CaseInsensitive) == 0) return true;
    const QString ext = QStringLiteral(".exe");
    return target.size() > ext.size() && target.endsWith(ext, Qt::CaseInsensitive) &&
           exe.compare(target.left(target.size() - ext.size()), Qt::CaseInsensitive) == 0;
}
}  // namespace

void EnableDebugPrivilege(bool enable) {
    try {
        platform::SetDebugPrivilege(enable);
    } catch (...) {
    }
}

bool FindProcess(const QString& target, bool terminate, long versionHint) {
    try {
        long v = versionHint;
        const long major = getMajorVersion();
        if (major == 5 && getMinorVersion() == 0) v = 0;
        if (major >= 6) v = 6;
        if (v < 6) {
            const long platformId = getVersion();
            if (platformId == 2)
                EnableDebugPrivilege(true);  // the older NT walk asks for it
            else if (platformId != 1)
                return false;
        }
        const qint64 self = ::getpid();
        const uint uid = ::getuid();
        for (const platform::ProcessEntry& e : platform::ListProcesses()) {
            // Only the user's own processes, never this one, and only the exact name.
            if (e.pid == self || e.realUid != uid || e.effectiveUid != uid) continue;
            if (!nameMatches(e.exeName, target)) continue;
            if (!terminate) return true;
            return platform::EndProcess(e.pid, e.exeName);
        }
    } catch (...) {
    }
    return false;
}
