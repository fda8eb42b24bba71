#pragma once
// The proxy of the user's session (the https_proxy, http_proxy and no_proxy variables, in
// lower or upper case), in the form of the Internet settings' proxy values.
#include <QString>

namespace platform {

struct InternetProxyValues {
    // 1 when the session names a proxy and no_proxy is not "*"; 0 otherwise.
    quint32 ProxyEnable = 0;
    // "https=host:port;http=host:port" (the entries the session names, HTTPS first). A proxy
    // given with "http://" appears without it; any other scheme stays in front of the host. A
    // missing port is 1080.
    QString ProxyServer;
};

InternetProxyValues SessionInternetProxy();

}  // namespace platform
