/*
 * Builds the Internet proxy values from the session's environment. Each variable is read in lower
 * case first, then upper case, and trimmed; entry reduces each value to host:port.
 */
#include "platform/SessionProxy.h"

#include <QUrl>

namespace platform {
namespace {

QString variable(const char* lower, const char* upper) {
    QString v = qEnvironmentVariable(lower).trimmed();
    if (v.isEmpty()) v = qEnvironmentVariable(upper).trimmed();
    return v;
}

// "host:port" of a proxy variable's value ("" when it names no host); credentials and paths
// are left out.
QString entry(const QString& value) {
    if (value.isEmpty()) return QString();
    const bool hasScheme = value.contains(QLatin1String("://"));
    const QUrl u(hasScheme ? value : QStringLiteral("http://") + value);
    if (!u.isValid() || u.host().isEmpty()) return QString();
    const QString scheme = u.scheme().toLower();
    QString host = u.host();
    // An IPv6 host such as ::1 is bracketed, giving "[::1]:1080" when no port is given.
    if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
    const QString hostPort = host + QLatin1Char(':') + QString::number(u.port(1080));
    return scheme == QLatin1String("http") ? hostPort : scheme + QStringLiteral("://") + hostPort;
}

}  // namespace

InternetProxyValues SessionInternetProxy() {
    InternetProxyValues v;
    QStringList parts;
    const QString https = entry(variable("https_proxy", "HTTPS_PROXY"));
    const QString http = entry(variable("http_proxy", "HTTP_PROXY"));
    if (!https.isEmpty()) parts << QStringLiteral("https=") + https;
    if (!http.isEmpty()) parts << QStringLiteral("http=") + http;
    v.ProxyServer = parts.join(QLatin1Char(';'));
    // Only exactly "*" turns the proxy off; a list of hosts leaves it on.
    const bool bypassAll = variable("no_proxy", "NO_PROXY") == QLatin1String("*");
    v.ProxyEnable = !parts.isEmpty() && !bypassAll ? 1 : 0;
    return v;
}

}  // namespace platform
