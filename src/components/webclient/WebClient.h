#pragma once
// The web request and mail component: the sign-in lookups and the feedback e-mail.
#include <QString>
#include <functional>
#include <memory>

class IWebClient {
  public:
    virtual ~IWebClient() = default;
    // Sends path + query to host; returns the reply text, "" when the request failed or the
    // service answered nothing. errorText tells why a request failed.
    virtual QString Request(const QString& host, const QString& path, const QString& query,
                            int mode, QString& errorText, int last) = 0;
    // Sends one mail; raises the events below before it returns.
    virtual long SendMail(const QString& to, const QString& subject, const QString& body,
                          const QString& from, int last) = 0;

    // While Request waits for a server (any host but the in-process "local"), the calling
    // thread runs WhileWaiting again and again, every few milliseconds, when it is set; the
    // request is given up, failing, soon after Cancelled answers true.
    std::function<void()> WhileWaiting;
    std::function<bool()> Cancelled;

    std::function<void(long percent)> Progress;
    std::function<void(const QString& explanation)> SendFailed;
    std::function<void()> SendSuccesful;
};

// Creates a WebClient; the transports are installed by the sign-in code.
using WebClientFactory = std::unique_ptr<IWebClient> (*)();
std::unique_ptr<IWebClient> CreateWebClient();
void SetWebClientFactory(WebClientFactory factory);
