#pragma once
// The web client: requests to the host "local" are answered in process by a handler the
// client installs (the local store); any other host is reached over HTTPS with certificates
// verified. A host given with an explicit "http://" (only ever from the service settings, for
// loopback tests) is reached in plain HTTP, but a request that carries a password ("pass=")
// is refused there unless the host is a loopback address reached without a proxy. A reply is read
// up to kReplyLimit bytes; a longer one fails the request.
//
// Mail goes by SMTP to the configured server: STARTTLS is required and the certificate
// verified, except to a loopback server, where TLS is used only when the server offers it.
// A header field (recipient, subject, sender) holding CR, LF or NUL is refused. Every send
// raises exactly one of SendFailed and SendSuccesful before it returns, and the whole send, the
// wait for the answer to the closing QUIT included, ends within timeoutSeconds (a second later
// at worst); a send given up at that point has failed unless the server had taken the mail.
#include <QString>
#include <functional>

#include "components/webclient/WebClient.h"

struct WebClientSettings {
    // Extra certificate authority file (PEM); empty uses the system's store.
    QString caFile;
    int timeoutSeconds = 30;
    // Answers path + query for the host "local"; sets errorText and returns "" on failure.
    std::function<QString(const QString& path, const QString& query, QString& errorText)> local;
    // Proxy as "host:port", optionally preceded by "http://" or "https://"; empty for none. The
    // proxy takes every request but those of the host "local". Credentials never appear in any
    // log.
    QString proxy;
    QString proxyUser;
    QString proxyPassword;
    // The outgoing mail server ("host", "host:port", "smtp://host:port" or
    // "smtps://host:port").
    QString smtpServer;
};

class StandardWebClient : public IWebClient {
  public:
    // The longest reply read (the lookups answer a line); a longer one fails the request.
    static constexpr qsizetype kReplyLimit = 1 << 20;

    explicit StandardWebClient(WebClientSettings settings = {});
    QString Request(const QString& host, const QString& path, const QString& query, int mode,
                    QString& errorText, int last) override;
    long SendMail(const QString& to, const QString& subject, const QString& body,
                  const QString& from, int last) override;

    // The address a request goes to ("" when the host cannot be used).
    static QString RequestUrl(const QString& host, const QString& path, const QString& query);
    // Whether a proxy can be used: a host name or IP address ("[...]" for IPv6), with no scheme
    // or "http://" or "https://" before it, and with a port after it when withPort (without one
    // otherwise); no user, path or query.
    static bool IsUsableProxy(const QString& proxy, bool withPort);
    // Why a request to host would let others read a password carried in its query, going
    // through proxy ("" for none): "" when it would not. The host "local" is answered in
    // process and an https:// host gets it encrypted (a proxy only tunnels it); a plain
    // http:// host is allowed only on the loopback interface and without a proxy. The text
    // tells the user why the sign-in stops.
    static QString PasswordExposure(const QString& host, const QString& proxy);

    // Settings every new client starts with (set once by the client at start-up).
    static void SetDefaultSettings(const WebClientSettings& s);
    static const WebClientSettings& DefaultSettings();

  private:
    WebClientSettings settings_;
};
