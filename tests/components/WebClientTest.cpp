/*
 * Tests the standard web client against loopback servers that each run on their own thread and
 * accept a single connection. One is a TLS server using a self-signed certificate made by the
 * openssl tool; the other is a raw-socket plain HTTP server that streams a body of a chosen size.
 * Each server's constructor returns only once the listening port is known, so a test can build the
 * host text from the port and send its request straight away. The remaining checks call the static
 * URL and password-exposure helpers directly, or route a request to the local hook of the settings
 * instead of the network.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <future>
#include <thread>

#include "../support/TestSupport.h"
#include "components/webclient/StandardWebClient.h"

using namespace testing_support;

namespace {
// A self-signed certificate for 127.0.0.1 made with the openssl tool.
struct TestCert {
    QString dir, cert, key;
    // Runs openssl synchronously for up to 60 seconds and does not check its outcome; the first
    // HTTPS test asserts that the certificate file exists before relying on it.
    TestCert() {
        dir = NewTempFolder();
        cert = dir + "/cert.pem";
        key = dir + "/key.pem";
        QProcess p;
        p.start("openssl",
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                 "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        p.waitForFinished(60000);
    }
};

// Serves one HTTPS request on loopback with a fixed reply, then stops.
class OneShotHttpsServer {
  public:
    OneShotHttpsServer(const TestCert& c, QByteArray reply) : reply_(std::move(reply)) {
        QFile cf(c.cert), kf(c.key);
        cf.open(QIODevice::ReadOnly);
        kf.open(QIODevice::ReadOnly);
        cert_ = QSslCertificate(cf.readAll());
        key_ = QSslKey(kf.readAll(), QSsl::Rsa);
        // The thread uses the promise only to publish its port, and the constructor blocks on the
        // future, so port() is valid as soon as construction ends.
        std::promise<quint16> port;
        auto ready = port.get_future();
        thread_ = std::thread([this, &port] { serve(port); });
        port_ = ready.get();
    }
    ~OneShotHttpsServer() { finish(); }
    quint16 port() const { return port_; }
    // The request as received, once the server has finished.
    QByteArray request() {
        // Joining first means the server thread has stopped writing request_ before it is read.
        finish();
        return request_;
    }

  private:
    void finish() {
        // The joinable check lets both request() and the destructor call this, in either order,
        // without a second join.
        if (thread_.joinable()) thread_.join();
    }

    // Everything of the server lives in its own thread.
    void serve(std::promise<quint16>& port) {
        QTcpServer server;
        // Port 0 lets the system pick a free loopback port.
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        // With no connection within 20 seconds the thread ends without replying, so a client that
        // never connects cannot hang the test.
        if (!server.waitForNewConnection(20000)) return;
        QTcpSocket* raw = server.nextPendingConnection();
        QSslSocket s;
        // The accepted descriptor is handed to a QSslSocket so the TLS handshake runs on that same
        // connection.
        s.setSocketDescriptor(raw->socketDescriptor());
        raw->setParent(nullptr);
        s.setLocalCertificate(cert_);
        s.setPrivateKey(key_);
        s.startServerEncryption();
        // A failed handshake, as when the client refuses the certificate, ends the thread with no
        // reply written.
        if (!s.waitForEncrypted(10000)) return;
        request_ += s.readAll();
        while (!request_.contains("\r\n\r\n") && s.waitForReadyRead(10000)) request_ += s.readAll();
        s.write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
            QByteArray::number(reply_.size()) + "\r\n\r\n" + reply_);
        s.waitForBytesWritten(5000);
        s.disconnectFromHost();
        // Waits for the disconnect only if the socket has not already closed.
        if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(2000);
    }
    QSslCertificate cert_;
    QSslKey key_;
    QByteArray reply_, request_;
    quint16 port_ = 0;
    std::thread thread_;
};
}  // namespace

TEST(WebClient, HttpsReplyIsReadWithTrustedCertificate) {
    TestCert c;
    ASSERT_TRUE(QFile::exists(c.cert));
    OneShotHttpsServer server(c, "kestrix:acct:pw:1073741824");
    WebClientSettings s;
    // Trusting the test certificate through caFile is what lets this handshake succeed, unlike the
    // next test.
    s.caFile = c.cert;
    StandardWebClient client(s);
    QString err;
    QString reply =
        client.Request(QString("127.0.0.1:%1").arg(server.port()),
                       "/cgi-bin/orvanee_get_kestrix_and_orvane?", "user=a%20b&pass=x", 3, err, 0);
    EXPECT_EQ(reply, "kestrix:acct:pw:1073741824");
    EXPECT_EQ(err, "");
    // The request line must carry the path and the query joined unchanged, with the percent
    // escapes kept as given.
    EXPECT_TRUE(server.request().startsWith(
        "GET /cgi-bin/orvanee_get_kestrix_and_orvane?user=a%20b&pass=x HTTP/1.1"))
        << server.request().toStdString();
}

TEST(WebClient, UntrustedCertificateIsRefusedWithAnErrorText) {
    TestCert c;
    OneShotHttpsServer server(c, "secret reply");
    StandardWebClient client;  // system trust store only: the test certificate is unknown
    QString err;
    QString reply =
        client.Request(QString("127.0.0.1:%1").arg(server.port()), "/x?", "a=1", 3, err, 0);
    EXPECT_EQ(reply, "");
    EXPECT_FALSE(err.isEmpty());
}

TEST(WebClient, AddressesAndTheLocalHost) {
    struct {
        QString host, url;
    } cases[] = {
        {"accounts.example.org", "https://accounts.example.org/p?q=1"},
        {"https://accounts.example.org/", "https://accounts.example.org/p?q=1"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/p?q=1"},
        {"ftp://x.org", ""},
        {"user:pw@x.org", ""},
        {"x.org/other", ""},
        {"", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(StandardWebClient::RequestUrl(c.host, "/p?", "q=1"), c.url)
            << c.host.toStdString();

    WebClientSettings s;
    QString seen;
    // The local hook gets the path and the query separately; the host "LOCAL" reaches it, so the
    // name is matched without regard to case.
    s.local = [&](const QString& path, const QString& query, QString&) {
        seen = path + query;
        return QStringLiteral("answer");
    };
    StandardWebClient client(s);
    QString err;
    EXPECT_EQ(client.Request("LOCAL", "/cgi-bin/get_email_user?", "email=a%40b.c", 3, err, 0),
              "answer");
    EXPECT_EQ(seen, "/cgi-bin/get_email_user?email=a%40b.c");
    StandardWebClient bare;
    // Without a local hook, the host "local" gives an empty reply and an error text.
    EXPECT_EQ(bare.Request("local", "/x?", "", 3, err, 0), "");
    EXPECT_FALSE(err.isEmpty());
}

namespace {
// Serves one plain HTTP request on loopback: the body (with or without Content-Length),
// written in pieces until the client stops reading.
class OneShotHttpServer {
  public:
    OneShotHttpServer(qint64 bodySize, bool withLength) {
        listen_ = testing_support::ListenOnLoopback(1, &port_);
        thread_ = std::thread([this, bodySize, withLength] {
            // Blocks until the client connects or the destructor shuts the listening socket down.
            const int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0) return;
            QByteArray request;
            char buf[4096];
            while (!request.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, n);
            }
            QByteArray head =
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
            if (withLength) head += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
            head += "\r\n";
            // MSG_NOSIGNAL makes send fail instead of raising SIGPIPE when the client has already
            // closed the connection.
            bool open = ::send(c, head.constData(), size_t(head.size()), MSG_NOSIGNAL) > 0;
            const QByteArray piece(64 << 10, 'x');
            for (qint64 sent = 0; open && sent < bodySize;) {
                // For limit + 1 = 1048577 bytes this sends 16 full 64 KiB pieces and then a single
                // byte.
                const size_t n = size_t(std::min<qint64>(piece.size(), bodySize - sent));
                const ssize_t w = ::send(c, piece.constData(), n, MSG_NOSIGNAL);
                open = w > 0;
                // Partial writes count only the bytes actually sent, so the loop resends the rest.
                sent += w > 0 ? w : 0;
            }
            ::close(c);
        });
    }
    ~OneShotHttpServer() {
        ::shutdown(listen_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listen_);
    }
    QString host() const { return QString("http://127.0.0.1:%1").arg(port_); }

  private:
    int listen_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
};
}  // namespace

// Replies are read up to 1 MB; a longer one, announced or not, fails the request with a clear
// error instead of being gathered in memory.
TEST(WebClient, RepliesLongerThanTheLimitFailTheRequest) {
    // 1 << 20 = 1048576 bytes, the 1 MB of the error text.
    const qint64 limit = 1 << 20;
    struct {
        qint64 size;
        bool withLength;
        bool read;
    } cases[] = {
        {limit, true, true},
        {limit, false, true},
        {limit + 1, true, false},
        {limit + 1, false, false},
        {qint64(256) << 20, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.withLength ? " with length" : " without length"));
        OneShotHttpServer server(c.size, c.withLength);
        StandardWebClient client;
        QString err;
        const QString reply = client.Request(server.host(), "/x?", "a=1", 3, err, 0);
        if (c.read) {
            // The body is all 'x', so its character count equals its byte count.
            EXPECT_EQ(reply.size(), c.size);
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(reply, "");
            EXPECT_TRUE(err.contains("longer than 1 MB")) << err.toStdString();
        }
    }
}

// A query that carries a password goes only over HTTPS, to the host "local", or in plain HTTP
// to this machine's loopback interface without a proxy; any other request is refused with the
// reason before it is sent.
TEST(WebClient, APasswordGoesOnlyWhereNobodyOnTheWayReadsIt) {
    struct {
        QString host, proxy;
        bool exposed;
    } cases[] = {
        {"local", "", false},
        {"LOCAL", "127.0.0.1:3128", false},
        {"accounts.example.org", "", false},
        {"accounts.example.org", "proxy.corp:3128", false},
        {"https://accounts.example.org", "http://proxy.corp:3128", false},
        {"http://127.0.0.1:8080", "", false},
        {"http://127.9.9.9:8080", "", false},
        {"http://localhost:8080", "", false},
        {"http://[::1]:8080", "", false},
        {"http://127.0.0.1:8080", "127.0.0.1:3128", true},
        {"http://accounts.example.org", "", true},
        {"http://10.0.0.1:8080", "", true},
        {"http://127.0.0.1.example.org", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.host + " via " + c.proxy).toStdString());
        const QString why = StandardWebClient::PasswordExposure(c.host, c.proxy);
        EXPECT_EQ(!why.isEmpty(), c.exposed) << why.toStdString();
        if (c.exposed) {
            EXPECT_TRUE(why.contains("https://")) << why.toStdString();
        }
    }

    // The client itself refuses such a request, whoever asks it.
    WebClientSettings s;
    // With a proxy set, plain HTTP to the loopback counts as exposed, as in the case list, so each
    // request must fail with the reason.
    s.proxy = "127.0.0.1:9";
    StandardWebClient client(s);
    // Both orders are tried, so the password is found wherever it sits in the query.
    for (const QString query : {"user=ann&pass=pw", "pass=pw&user=ann"}) {
        QString err;
        EXPECT_EQ(client.Request("http://127.0.0.1:9", "/cgi-bin/x?", query, 3, err, 0), "");
        EXPECT_TRUE(err.contains("would see your password")) << err.toStdString();
    }
}
