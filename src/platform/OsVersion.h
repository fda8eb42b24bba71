#pragma once
// The operating-system version answers the client asks for (platform identifier, major and
// minor version). They decide the registry hive and the branches of the process helpers. The
// default is a current NT-family version; tests set others to take the older branches.
#include <QString>

namespace platform {

struct OsVersionInfo {
    long platformId = 2;  // 1: the 9x family, 2: the NT family
    long major = 10;
    long minor = 0;
};

OsVersionInfo GetOsVersion();
void SetOsVersion(const OsVersionInfo& v);

// The folder of the operating system's own settings, the counterpart of the Windows folder:
// "/etc" unless set otherwise.
QString SystemFolder();
void SetSystemFolder(const QString& folder);

// The operating system's product name for reports: PRETTY_NAME of "os-release" in the system
// folder (or, for the real "/etc", of "/usr/lib/os-release" when that one is missing); "" when
// neither can be read.
QString OsProductName();
// The running kernel's release ("6.1.0-18-amd64"), the counterpart of the OS version value.
QString KernelRelease();
// The value of a "NAME=value" line of an os-release style file: quotes and backslash escapes
// removed.
QString ShellValue(const QString& raw);

}  // namespace platform
