#include "components/webclient/StandardWebClient.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDateTime>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "components/webclient/MailMessage.h"
#include "platform/Runtime.h"

namespace {
WebClientSettings& defaults() {
    static WebClientSettings s;
    return s;
}

// The reply as it arrives, up to the limit: a reply that would pass it ends the transfer
// (the library then reports a write error).
struct Reply {
    QByteArray body;
    bool tooLong = false;
};

size_t collect(char* data, size_t size, size_t n, void* out) {
    auto* reply = static_cast<Reply*>(out);
    const size_t bytes = size * n;
    if (bytes > size_t(StandardWebClient::kReplyLimit - reply->body.size())) {
        reply->tooLong = true;
        return 0;
    }
    reply->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// Asks the library to give a request up once the caller has canceled it.
int abandonWhenAsked(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(p)->load() ? 1 : 0;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
}  // namespace

StandardWebClient::StandardWebClient(WebClientSettings settings) : settings_(std::move(settings)) {}

void StandardWebClient::SetDefaultSettings(const WebClientSettings& s) {
    defaults() = s;
}
const WebClientSettings& StandardWebClient::DefaultSettings() {
    return defaults();
}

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

QString StandardWebClient::PasswordExposure(const QString& host, const QString& proxy) {
    const QString h = host.trimmed();
    if (h.compare(QLatin1String("local"), Qt::CaseInsensitive) == 0) return {};
    const QString url = RequestUrl(h, QStringLiteral("/"), QString());
    if (url.isEmpty() || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) return {};
    const QString name = QUrl(url).host();
    if (!proxy.trimmed().isEmpty())
        return QStringLiteral(
                   "The sign-in was stopped before anything was sent: the account server \"%1\" "
                   "is set to plain http://, so the proxy \"%2\" would see your password. Give "
                   "the account server an https:// address in the service settings.")
            .arg(h, proxy.trimmed());
    if (!mail::IsLoopbackHost(name))
        return QStringLiteral(
                   "The sign-in was stopped before anything was sent: the account server \"%1\" "
                   "is set to plain http://, which would carry your password unencrypted. Give it "
                   "an https:// address in the service settings.")
            .arg(h);
    return {};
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
    // A password never goes where others could read it, whatever the caller checked.
    const bool carriesPassword =
        query.startsWith(QLatin1String("pass=")) || query.contains(QLatin1String("&pass="));
    if (carriesPassword) {
        const QString exposure = PasswordExposure(host, settings_.proxy);
        if (!exposure.isEmpty()) {
            errorText = exposure;
            return {};
        }
    }
    static CurlGlobal global;
    CURL* curl = curl_easy_init();
    if (!curl) {
        errorText = QStringLiteral("The web request could not be prepared.");
        return {};
    }
    Reply reply;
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
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    // A reply that announces its length is refused before any of it is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kReplyLimit));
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
    std::atomic<bool> abandon{false};
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abandonWhenAsked);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abandon);
    CURLcode rc = CURLE_OK;
    if (WhileWaiting || Cancelled) {
        // The request runs in a thread of its own while the caller's thread keeps its windows
        // answering; the caller's thread alone runs the hooks.
        std::mutex m;
        std::condition_variable finished;
        bool done = false;
        std::thread worker([&] {
            const CURLcode r = curl_easy_perform(curl);
            std::lock_guard<std::mutex> hold(m);
            rc = r;
            done = true;
            finished.notify_all();
        });
        try {
            std::unique_lock<std::mutex> lock(m);
            while (!done) {
                lock.unlock();
                if (WhileWaiting) WhileWaiting();
                if (Cancelled && Cancelled()) abandon = true;
                lock.lock();
                finished.wait_for(lock, std::chrono::milliseconds(15), [&] { return done; });
            }
        } catch (...) {
            abandon = true;
            worker.join();
            curl_easy_cleanup(curl);
            throw;
        }
        worker.join();
    } else {
        rc = curl_easy_perform(curl);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (reply.tooLong || rc == CURLE_FILESIZE_EXCEEDED) {
        errorText = QStringLiteral("The server's reply is longer than %1 MB; it was not read.")
                        .arg(kReplyLimit >> 20);
        return {};
    }
    if (rc == CURLE_ABORTED_BY_CALLBACK && abandon) {
        errorText = QStringLiteral("The request was canceled.");
        return {};
    }
    if (rc != CURLE_OK) {
        errorText = QString::fromUtf8(curl_easy_strerror(rc));
        return {};
    }
    const QByteArray& body = reply.body;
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

namespace {
struct Upload {
    QByteArray data;
    qsizetype at = 0;
};

size_t readUpload(char* buffer, size_t size, size_t n, void* p) {
    auto* u = static_cast<Upload*>(p);
    const size_t room = size * n;
    const size_t left = size_t(u->data.size() - u->at);
    const size_t take = left < room ? left : room;
    memcpy(buffer, u->data.constData() + u->at, take);
    u->at += qsizetype(take);
    return take;
}

// Raises Progress as the upload moves, keeps the windows painted while the call runs, and ends
// the send once its deadline has passed.
struct ProgressState {
    IWebClient* client = nullptr;
    long lastPercent = -1;
    qint64 lastPump = 0;
    std::chrono::steady_clock::time_point deadline;
    bool pastDeadline = false;
    std::vector<curl_socket_t> sockets;  // the connection's sockets while they are open
};

int keepSocket(void* p, curl_socket_t socket, curlsocktype) {
    static_cast<ProgressState*>(p)->sockets.push_back(socket);
    return CURL_SOCKOPT_OK;
}

int closeSocket(void* p, curl_socket_t socket) {
    auto& open = static_cast<ProgressState*>(p)->sockets;
    open.erase(std::remove(open.begin(), open.end(), socket), open.end());
    return ::close(socket);
}

// The mail server's last answer before the closing QUIT, to tell the user why a mail was
// refused.
struct ServerReply {
    QByteArray last;
    bool closing = false;
};

int keepServerReply(CURL*, curl_infotype type, char* data, size_t size, void* p) {
    auto* reply = static_cast<ServerReply*>(p);
    const QByteArray text = QByteArray(data, qsizetype(size)).trimmed();
    if (type == CURLINFO_HEADER_OUT && text.toUpper() == "QUIT") reply->closing = true;
    if (type == CURLINFO_HEADER_IN && !reply->closing) reply->last = text;
    return 0;
}

int uploadProgress(void* p, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
    auto* st = static_cast<ProgressState*>(p);
    if (ultotal > 0) {
        const long percent = long(ulnow * 100 / ultotal);
        if (percent != st->lastPercent) {
            st->lastPercent = percent;
            if (st->client->Progress) st->client->Progress(percent);
        }
    }
    const qint64 now = platform::TickCount();
    if (now - st->lastPump >= 100) {
        st->lastPump = now;
        platform::DoEvents();
    }
    // The library calls this at least once a second while it waits for the server, and once
    // more when the transfer ends, before the closing QUIT. Past the deadline the connection is
    // shut as well, so that QUIT fails at once instead of waiting for an answer.
    if (std::chrono::steady_clock::now() >= st->deadline) {
        st->pastDeadline = true;
        for (curl_socket_t socket : st->sockets) ::shutdown(socket, SHUT_RDWR);
        return 1;
    }
    return 0;
}
}  // namespace

long StandardWebClient::SendMail(const QString& to, const QString& subject, const QString& body,
                                 const QString& from, int) {
    // Exactly one of the two outcome events is raised, whatever happens in its handler.
    bool raised = false;
    auto fail = [&](const QString& why) -> long {
        if (!raised) {
            raised = true;
            try {
                if (SendFailed) SendFailed(why);
            } catch (...) {
            }
        }
        return 1;
    };
    auto succeed = [&]() -> long {
        if (!raised) {
            raised = true;
            try {
                if (SendSuccesful) SendSuccesful();
            } catch (...) {
            }
        }
        return 0;
    };
    try {
        if (!mail::IsSafeHeaderValue(to) || !mail::IsSafeHeaderValue(subject) ||
            !mail::IsSafeHeaderValue(from))
            return fail(QStringLiteral(
                "The mail was refused: a header field holds a line break or a NUL character."));
        if (!mail::IsPlainAddress(to))
            return fail(QStringLiteral("The recipient's address is not valid."));
        if (!mail::IsPlainAddress(from))
            return fail(QStringLiteral("The sender's address is not valid."));
        const mail::SmtpTarget target = mail::ParseSmtpServer(settings_.smtpServer);
        if (!target.valid) return fail(QStringLiteral("The mail server's address is not valid."));

        static CurlGlobal global;
        CURL* curl = curl_easy_init();
        if (!curl) return fail(QStringLiteral("The mail could not be prepared."));
        std::unique_ptr<CURL, void (*)(CURL*)> curlGuard(curl, curl_easy_cleanup);
        Upload upload;
        upload.data = mail::BuildMessage(to, subject, body, from, QDateTime::currentDateTime());
        ProgressState progress;
        progress.client = this;
        const QByteArray url = target.url.toUtf8();
        const QByteArray mailFrom = "<" + from.toUtf8() + ">";
        const QByteArray rcpt = "<" + to.toUtf8() + ">";
        const QByteArray ca = settings_.caFile.toLocal8Bit();
        curl_slist* recipients = curl_slist_append(nullptr, rcpt.constData());
        std::unique_ptr<curl_slist, void (*)(curl_slist*)> listGuard(recipients,
                                                                     curl_slist_free_all);
        char errorBuffer[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        curl_easy_setopt(
            curl, CURLOPT_USE_SSL,
            target.loopback && !target.implicitTls ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ca.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
        // Mail never goes through a proxy, neither the stored one nor one from the environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // The whole send keeps to the timeout: every answer of the server, the closing one too.
        // The connection is closed at the end of the transfer rather than kept for the handle's
        // cleanup, so that the closing QUIT is sent while the progress function still keeps the
        // deadline; at the cleanup it would wait a whole timeout again.
        const long timeout = std::max(1L, long(settings_.timeoutSeconds));
        progress.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, keepSocket);
        curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &progress);
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &progress);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(15L, timeout));
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, uploadProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        ServerReply reply;
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, keepServerReply);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &reply);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        const CURLcode rc = curl_easy_perform(curl);
        if (rc == CURLE_ABORTED_BY_CALLBACK && progress.pastDeadline)
            return fail(QString::fromUtf8(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)));
        if (rc != CURLE_OK) {
            // A refusal is told in the server's own words; anything else in the library's.
            const char first = reply.last.isEmpty() ? 0 : reply.last.at(0);
            if (first == '4' || first == '5')
                return fail(QStringLiteral("The mail server answered: ") +
                            QString::fromUtf8(reply.last.left(300)));
            return fail(errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                       : QString::fromUtf8(curl_easy_strerror(rc)));
        }
        return succeed();
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    } catch (...) {
        return fail(QStringLiteral("The mail could not be sent."));
    }
}
