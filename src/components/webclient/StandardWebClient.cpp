#include "components/webclient/StandardWebClient.h"

#include <QUrl>
#include <curl/curl.h>

namespace {
WebClientSettings& defaults() {
    static WebClientSettings s;
    return s;
}

size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<QByteArray*>(out)->append(data, static_cast<qsizetype>(size * n));
    return size * n;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
}  // namespace

StandardWebClient::StandardWebClient(WebClientSettings settings) : settings_(std::move(settings)) {}

void StandardWebClient::SetDefaultSettings(const WebClientSettings& s) { defaults() = s; }
const WebClientSettings& StandardWebClient::DefaultSettings() { return defaults(); }

QString StandardWebClient::RequestUrl(const QString& host, const QString& path,
                                      const QString& query) {
    QString h = host.trimmed();
    if (h.isEmpty()) return {};
    QString base;
    if (h.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
        h.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        base = h;
    else if (h.contains(QLatin1String("://")))
        return {};  // no other scheme is ever used
    else
        base = QStringLiteral("https://") + h;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() ||
        !url.userInfo().isEmpty())
        return {};
    QString p = path.startsWith(QLatin1Char('/')) ? path : QStringLiteral("/") + path;
    return base + p + query;
}

bool StandardWebClient::IsUsableProxy(const QString& proxy, bool withPort) {
    const QString p = proxy.trimmed();
    if (p.isEmpty() || p != proxy) return false;
    QString url = p;
    const int sep = p.indexOf(QLatin1String("://"));
    if (sep >= 0) {
        const QString scheme = p.left(sep).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    } else {
        url = QStringLiteral("http://") + p;
    }
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty() || !u.path().isEmpty() ||
        u.hasQuery() || u.hasFragment())
        return false;
    return withPort ? u.port() >= 0 : u.port() < 0;
}

QString StandardWebClient::Request(const QString& host, const QString& path, const QString& query,
                                   int, QString& errorText, int) {
    if (host.trimmed().compare(QLatin1String("local"), Qt::CaseInsensitive) == 0) {
        if (!settings_.local) {
            errorText = QStringLiteral("The local store is not available.");
            return {};
        }
        return settings_.local(path, query, errorText);
    }
    const QString url = RequestUrl(host, path, query);
    if (url.isEmpty()) {
        errorText = QStringLiteral("The server address is not valid.");
        return {};
    }
    static CurlGlobal global;
    CURL* curl = curl_easy_init();
    if (!curl) {
        errorText = QStringLiteral("The web request could not be prepared.");
        return {};
    }
    QByteArray body;
    QByteArray u = url.toUtf8();
    QByteArray ca = settings_.caFile.toLocal8Bit();
    QByteArray proxy = settings_.proxy.toUtf8();
    QByteArray proxyUser = settings_.proxyUser.toUtf8();
    QByteArray proxyPass = settings_.proxyPassword.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(settings_.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (!proxy.isEmpty()) {
        if (!IsUsableProxy(settings_.proxy, true)) {
            curl_easy_cleanup(curl);
            errorText = QStringLiteral("The proxy address or port is not valid.");
            return {};
        }
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
        // A proxy reached over TLS is verified as the servers are.
        curl_easy_setopt(curl, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
        if (!ca.isEmpty()) curl_easy_setopt(curl, CURLOPT_PROXY_CAINFO, ca.constData());
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPass.constData());
        }
    } else {
        // Only the configured proxy is used, never one from the environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    // The environment's no_proxy list does not apply either: the configured proxy takes all.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        errorText = QString::fromUtf8(curl_easy_strerror(rc));
        return {};
    }
    if (status >= 400) {
        // A proxy that refuses the request says so in its page; the caller looks for that text.
        QString page = QString::fromUtf8(body);
        errorText = page.contains(QLatin1String("Cache Access Denied"), Qt::CaseInsensitive)
                        ? QStringLiteral("Cache Access Denied.")
                        : QStringLiteral("The server answered with status %1.").arg(status);
        return {};
    }
    return QString::fromUtf8(body);
}

long StandardWebClient::SendMail(const QString&, const QString&, const QString&, const QString&,
                                 int) {
    if (SendFailed) SendFailed(QStringLiteral("Sending mail is not set up."));
    return 1;
}
