/*
 * Runs a small SMTP server for tests on a background thread. The constructor starts serve, which
 * listens on a free port and hands that port back through a promise before accepting anything.
 * serve then takes connections one at a time and runs each to its end in runSession. Each
 * session's record is appended to done_ under mutex_ and announced on changed_, which sessions()
 * waits on. Helpers split a captured message into headers and body, decode quoted-printable text
 * and UTF-8 base64 header words, and make a self-signed certificate with the openssl tool.
 */
#include "SmtpSink.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <chrono>
#include <future>

#include "TestSupport.h"

namespace testing_support {
namespace {

// Hands over the descriptors of new connections, to be served by a socket of our own.
class DescriptorServer : public QTcpServer {
  public:
    // Descriptors in arrival order. Only the serving thread touches this list, because
    // incomingConnection runs inside serve's waitForNewConnection.
    std::vector<qintptr> pending;

  protected:
    // Keeps the raw descriptor instead of letting QTcpServer wrap it in a plain QTcpSocket, so
    // runSession can adopt it into a QSslSocket and switch it to TLS later.
    void incomingConnection(qintptr descriptor) override { pending.push_back(descriptor); }
};

// Reads one CR LF ended line (without the CR LF); false when the peer is gone.
bool readLine(QSslSocket& s, QByteArray& buffer, QByteArray& line) {
    for (;;) {
        // Example: buffer "EHLO x\r\nMAIL" gives line "EHLO x" and keeps "MAIL" for the next call,
        // so pipelined commands are not lost.
        const qsizetype end = buffer.indexOf("\r\n");
        if (end >= 0) {
            line = buffer.left(end);
            buffer.remove(0, end + 2);
            return true;
        }
        // Data may wait in the socket already (it came with the end of a TLS handshake).
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(20000)) return false;
        buffer += s.readAll();
    }
}

void reply(QSslSocket& s, const QByteArray& text) {
    s.write(text);
    s.flush();
    // Blocks up to 5 s so the reply is on the wire before the session's next blocking read.
    s.waitForBytesWritten(5000);
}

}  // namespace

SmtpSink::SmtpSink(Options options) : options_(std::move(options)) {
    std::promise<quint16> ready;
    auto port = ready.get_future();
    // ready is captured by reference, which holds only because the constructor blocks on
    // port.get() until serve has set the value; serve never touches the promise after that.
    thread_ = std::thread([this, &ready] { serve(&ready); });
    port_ = port.get();
}

SmtpSink::~SmtpSink() {
    // serve polls stop_ every 50 ms and waitForHangUp checks it every 200 ms, so the join waits at
    // most for the current session and its read timeouts.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

QString SmtpSink::server() const {
    // IPv6 addresses are bracketed so the port separator cannot be mistaken for part of the
    // address: ::1 with port 2525 gives "[::1]:2525".
    const QString host = options_.address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + options_.address.toString() + QLatin1Char(']')
                             : options_.address.toString();
    return host + QLatin1Char(':') + QString::number(port_);
}

std::vector<SmtpSink::Session> SmtpSink::sessions(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns after 30 s even with fewer than n sessions, so callers must check the size of the
    // result.
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return done_.size() >= n; });
    return done_;
}

std::vector<SmtpSink::Session> SmtpSink::finishedSessions() {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

void SmtpSink::serve(std::promise<quint16>* ready) {
    DescriptorServer server;
    // Port 0 lets the system choose a free port, read back with serverPort; if listen fails, the
    // port handed back is 0.
    server.listen(options_.address, 0);
    ready->set_value(server.serverPort());
    while (!stop_) {
        // Short waits so that the destructor is not kept waiting for a connection.
        server.waitForNewConnection(50);
        while (!server.pending.empty()) {
            const qintptr d = server.pending.front();
            // Sessions are served strictly in order; a second client waits in the listen backlog
            // until the first session ends.
            server.pending.erase(server.pending.begin());
            runSession(d);
        }
    }
}

void SmtpSink::runSession(qintptr descriptor) {
    Session session;
    QSslSocket s;
    // If the descriptor cannot be adopted, nothing is recorded for this connection, so sessions(n)
    // counting on it waits out its timeout.
    if (!s.setSocketDescriptor(descriptor)) return;
    QByteArray buffer, line;
    const bool canTls = !options_.certFile.isEmpty();
    auto refuse = [&](const char* stage) {
        // Example: refuseAt "RCPT" with refuseCode 550 turns each RCPT answer into "550 refused by
        // the test". An empty result means the normal acceptance is sent.
        return options_.refuseAt == stage
                   ? QByteArray::number(options_.refuseCode) + " refused by the test\r\n"
                   : QByteArray();
    };
    // Reads what comes until the client hangs up (or the sink is stopped).
    auto waitForHangUp = [&] {
        while (s.state() == QAbstractSocket::ConnectedState && !stop_) {
            if (s.waitForReadyRead(200)) s.readAll();
        }
    };
    reply(s, "220 sink ESMTP ready\r\n");
    while (readLine(s, buffer, line)) {
        // The first four characters, upper-cased, so "ehlo x" matches. STARTTLS, MAIL FROM and
        // RCPT TO are compared on the whole upper-cased line instead.
        const QByteArray verb = line.left(4).toUpper();
        if (verb == "EHLO" || verb == "HELO") {
            session.ehlo = line.mid(5);
            QByteArray r = "250-sink\r\n";
            // STARTTLS is advertised under the same condition that accepts the command: a
            // certificate is configured and TLS is not yet up.
            if (canTls && !session.tls) r += "250-STARTTLS\r\n";
            reply(s, r + "250 8BITMIME\r\n");
        } else if (line.toUpper() == "STARTTLS" && canTls && !session.tls) {
            QFile cf(options_.certFile), kf(options_.keyFile);
            cf.open(QIODevice::ReadOnly);
            kf.open(QIODevice::ReadOnly);
            s.setLocalCertificate(QSslCertificate(cf.readAll()));
            s.setPrivateKey(QSslKey(kf.readAll(), QSsl::Rsa));
            // No waiting between the answer and the handshake: a wait would read the client's
            // first TLS bytes as plain text.
            s.write("220 go ahead\r\n");
            s.flush();
            s.startServerEncryption();
            if (!s.waitForEncrypted(10000)) break;
            session.tls = true;
            // Plaintext read before the handshake is thrown away, so it is never taken as a
            // command of the encrypted session.
            buffer.clear();
        } else if (line.toUpper().startsWith("MAIL FROM:")) {
            // mid(10) keeps everything after "MAIL FROM:", angle brackets and any parameters
            // included.
            session.mailFrom = line.mid(10);
            const QByteArray no = refuse("MAIL");
            reply(s, no.isEmpty() ? QByteArray("250 sender ok\r\n") : no);
        } else if (line.toUpper().startsWith("RCPT TO:")) {
            session.rcptTo << line.mid(8);
            const QByteArray no = refuse("RCPT");
            reply(s, no.isEmpty() ? QByteArray("250 recipient ok\r\n") : no);
        } else if (verb == "DATA") {
            reply(s, "354 end with <CR><LF>.<CR><LF>\r\n");
            // Bytes already buffered after the DATA line are the start of the message and must be
            // kept.
            QByteArray data = buffer;
            buffer.clear();
            // An empty message arrives as a lone ".\r\n"; otherwise the end mark is CRLF.CRLF.
            // After 20 s of silence the loop stops with what it has.
            while (!data.contains("\r\n.\r\n") && !data.startsWith(".\r\n")) {
                if (!s.waitForReadyRead(20000)) break;
                data += s.readAll();
            }
            // Example: data "Hi\r\n.\r\nQUIT\r\n" has its mark at 2, so end is 4, session.data is
            // "Hi\r\n" and buffer becomes "QUIT\r\n" for the next command.
            const qsizetype end = data.startsWith(".\r\n") ? 0 : data.indexOf("\r\n.\r\n") + 2;
            session.data = data.left(end);
            buffer = data.mid(end + 3);
            session.gotData = true;
            if (options_.silentAfterData) {
                waitForHangUp();
                break;
            }
            const QByteArray no = refuse("DATA");
            reply(s, no.isEmpty() ? QByteArray("250 queued\r\n") : no);
        } else if (verb == "QUIT") {
            session.gotQuit = true;
            if (options_.silentAtQuit)
                waitForHangUp();
            else
                reply(s, "221 bye\r\n");
            break;
        } else if (verb == "RSET" || verb == "NOOP") {
            reply(s, "250 ok\r\n");
        } else {
            reply(s, "502 not implemented\r\n");
        }
    }
    s.disconnectFromHost();
    // Waits up to 2 s for the close, so the client has seen the hangup before the session is
    // published.
    if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(2000);
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded however the session ended (timeout, failed handshake or QUIT), so tests can inspect
    // partial sessions.
    done_.push_back(session);
    changed_.notify_all();
}

ParsedMail ParseMail(const QByteArray& data) {
    ParsedMail m;
    // Headers end at the first blank line; without one, everything is header and the body is
    // empty.
    const qsizetype split = data.indexOf("\r\n\r\n");
    const QByteArray head = split < 0 ? data : data.left(split);
    m.body = split < 0 ? QByteArray() : data.mid(split + 4);
    QByteArray name;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        // Folded lines join the previous field: "Subject: a" then " b" gives subject "a b".
        if ((l.startsWith(' ') || l.startsWith('\t')) && !name.isEmpty()) {
            m.headers[name] += ' ' + l.trimmed();
            continue;
        }
        const qsizetype colon = l.indexOf(':');
        // Lines without a colon, or starting with one, are skipped and do not become a field.
        if (colon <= 0) continue;
        // Names are lower-cased, and a repeated field overwrites the earlier value.
        name = l.left(colon).toLower();
        m.headers[name] = l.mid(colon + 1).trimmed();
    }
    return m;
}

QByteArray DecodeQuotedPrintable(const QByteArray& text) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
        } else if (text.mid(i + 1, 2) == "\r\n") {
            i += 2;  // soft line break
        } else {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return out;
}

QString DecodeHeader(const QByteArray& value) {
    if (!value.startsWith("=?")) return QString::fromUtf8(value);
    QByteArray bytes;
    for (QByteArray word : value.split(' ')) {
        word = word.trimmed();
        // Only exact "=?UTF-8?B?...?=" words count; plain words between them are dropped, and
        // decoded words are joined without spaces. The 10 and 12 strip the ten-character prefix,
        // then the prefix plus the two-character suffix.
        if (!word.startsWith("=?UTF-8?B?") || !word.endsWith("?=")) continue;
        bytes += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    return QString::fromUtf8(bytes);
}

LoopbackCertificate::LoopbackCertificate() {
    const QString dir = NewTempFolder();
    cert = dir + "/cert.pem";
    key = dir + "/key.pem";
    QProcess p;
    p.start("openssl",
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
             "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    p.waitForFinished(60000);
}

}  // namespace testing_support
