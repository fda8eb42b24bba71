// Host name and IPv4 address lookups of the Scheduler class.
#include "core/Options.h"
#include "core/Scheduler.h"
#include "platform/HostLookup.h"
#include "platform/VbError.h"

using platform::CurrentHostResolver;

// Any exception from Startup becomes false, so callers see a single failure result.
bool SchedulerClass::SocketsInitialize() {
    try {
        return CurrentHostResolver().Startup();
    } catch (...) {
        return false;
    }
}

void SchedulerClass::SocketsCleanup() {
    // released stays false unless the step completes the Cleanup call and that call reports
    // success; only then is nothing traced.
    bool released = false;
    vb::step([&] { released = CurrentHostResolver().Cleanup(); });
    if (!released) Options->WriteTrace(QStringLiteral("Error calling apiWSACleanup."));
}

QString SchedulerClass::IPBytesToString(const unsigned char bytes[4]) {
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

// Returns the first IPv4 address found. It returns an empty string when the startup, the name
// conversion or the lookup gives nothing. A successful startup is followed by one cleanup.
QString SchedulerClass::GetIPFromHostName(const QString& sHostName) {
    if (!SocketsInitialize()) {
        Options->WriteTrace(QStringLiteral("Failed to open Socket."));
        return QString();
    }
    QString address;
    vb::step([&] {
        const std::optional<QByteArray> ascii = platform::HostNameToAscii(sHostName);
        if (!ascii || ascii->isEmpty()) return;  // not a name a resolver can be asked
        const std::vector<platform::IPv4Address> found = CurrentHostResolver().AddressesOf(*ascii);
        if (!found.empty()) address = IPBytesToString(found.front().data());
    });
    SocketsCleanup();
    return address;
}

QString SchedulerClass::GetHostNameFromIP(const QString& sIPAddress) {
    if (!SocketsInitialize()) {
        Options->WriteTrace(QStringLiteral("Failed to open Socket"));
        return QString();
    }
    // A text that is not an IPv4 address is refused before any lookup, and the startup is still
    // released.
    const std::optional<platform::IPv4Address> address = platform::ParseIPv4(sIPAddress);
    if (!address) {
        Options->WriteTrace(QStringLiteral("Invalid IP address"));
        SocketsCleanup();
        return QString();
    }
    QString name;
    vb::step([&] {
        const std::optional<QByteArray> official = CurrentHostResolver().NameOf(*address);
        if (!official) {
            Options->WriteTrace(QStringLiteral("Call to gethostbyaddr failed."));
            return;
        }
        name = platform::HostNameFromAscii(*official);
        // Keeps only the part before the first dot, so "host.lan.local" becomes "host". A name
        // without a dot is kept whole.
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0) name = name.left(dot);
    });
    SocketsCleanup();
    return name;
}
