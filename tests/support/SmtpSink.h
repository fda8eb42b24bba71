#pragma once
// A small SMTP server on a local address for the mail tests. It runs in a thread of its own,
// takes any number of sessions one after the other, records what each brought and can refuse
// at a chosen command. With a certificate it offers STARTTLS.
#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_support {

class SmtpSink {
  public:
    struct Options {
        QHostAddress address = QHostAddress::LocalHost;
        // "MAIL", "RCPT" or "DATA" (the answer after the message) is answered with refuseCode.
        QByteArray refuseAt;
        int refuseCode = 550;
        // After the message the sink answers nothing more (not the message, not QUIT) and
        // keeps the connection open until the client closes it.
        bool silentAfterData = false;
        // The message is answered, but QUIT is not: the sink keeps the connection open until
        // the client closes it.
        bool silentAtQuit = false;
        // PEM files of a certificate and its key: STARTTLS is offered with them.
        QString certFile, keyFile;
    };
    struct Session {
        QByteArray ehlo;      // the EHLO or HELO argument
        QByteArray mailFrom;  // the MAIL FROM argument as sent ("<a@b>")
        QList<QByteArray> rcptTo;
        QByteArray data;  // the message as it came over the wire, without the final "."
        bool tls = false;
        bool gotData = false;
        bool gotQuit = false;
    };

    explicit SmtpSink(Options options);
    SmtpSink() : SmtpSink(Options{}) {}
    ~SmtpSink();
    quint16 port() const { return port_; }
    // "127.0.0.1:port" (or the address the sink listens on).
    QString server() const;
    // Waits until n sessions have ended (up to 30 s), then returns every finished session.
    std::vector<Session> sessions(size_t n);
    // Finished sessions now, without waiting.
    std::vector<Session> finishedSessions();

  private:
    void serve(std::promise<quint16>* ready);
    void runSession(qintptr descriptor);

    Options options_;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Session> done_;
};

// A message split into its header fields (names in lower case, folded lines joined) and body.
struct ParsedMail {
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;  // as sent (still encoded)
};
ParsedMail ParseMail(const QByteArray& data);
// Decodes quoted-printable text.
QByteArray DecodeQuotedPrintable(const QByteArray& text);
// Decodes a header value made of "=?UTF-8?B?...?=" words (plain text stays as it is).
QString DecodeHeader(const QByteArray& value);

// A self-signed certificate for 127.0.0.1, made with the openssl tool.
struct LoopbackCertificate {
    QString cert, key;
    LoopbackCertificate();
};

}  // namespace testing_support
