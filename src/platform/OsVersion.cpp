#include "platform/OsVersion.h"

namespace platform {
namespace {
OsVersionInfo& current() {
    static OsVersionInfo v;
    return v;
}

QString& systemFolder() {
    static QString f = QStringLiteral("/etc");
    return f;
}
}  // namespace

OsVersionInfo GetOsVersion() {
    return current();
}
void SetOsVersion(const OsVersionInfo& v) {
    current() = v;
}
QString SystemFolder() {
    return systemFolder();
}
void SetSystemFolder(const QString& folder) {
    systemFolder() = folder;
}
}  // namespace platform
