#include "signin/WebRequest.h"

#include "components/webclient/LocalLookups.h"
#include "core/ServiceSettings.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/VbError.h"

void InstallWebClientDefaults() {
    WebClientSettings s;
    s.caFile = ServiceSetting(QStringLiteral("CAFile"));
    // The store the settings name now; when they cannot be read the lookup fails with their
    // error, and no other store answers in its place.
    s.local = [](const QString& path, const QString& query, QString& errorText) {
        QString folder;
        try {
            folder = StoreFolderSetting();
        } catch (const std::exception& e) {
            errorText = ErrDescription(e);
            return QString();
        }
        return locallookups::Answer(folder, path, query, errorText);
    };
    s.smtpServer = ServiceSetting(QStringLiteral("SmtpServer"));
    StandardWebClient::SetDefaultSettings(s);
}

WebClientSettings CurrentWebClientSettings() {
    if (!StandardWebClient::DefaultSettings().local) InstallWebClientDefaults();
    WebClientSettings s = StandardWebClient::DefaultSettings();
    // The mail server as the settings name it now.
    s.smtpServer = ServiceSetting(QStringLiteral("SmtpServer"));
    const QString host = Transfer->Trf_ReadProxyProfile(QStringLiteral("ProxyName")).trimmed();
    if (!host.isEmpty()) {
        const QString port = Transfer->Trf_ReadProxyProfile(QStringLiteral("ProxyPort")).trimmed();
        s.proxy = port.isEmpty() ? host : host + QLatin1Char(':') + port;
        s.proxyUser = Transfer->Trf_ReadProxyProfile(QStringLiteral("ProxyUser")).trimmed();
        if (!s.proxyUser.isEmpty()) s.proxyPassword = ReadPathFile(QString(), 5);
    }
    return s;
}

std::unique_ptr<IWebClient> NewWebClient() {
    if (auto made = CreateWebClient()) return made;
    return std::make_unique<StandardWebClient>(CurrentWebClientSettings());
}
