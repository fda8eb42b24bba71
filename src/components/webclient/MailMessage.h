#pragma once
// The pieces of one outgoing mail: the mail server's address, the checks of the header fields
// and the message text as it goes on the wire (CR LF line ends, UTF-8 text in
// quoted-printable, a non-ASCII subject as encoded words).
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace mail {

// Where a mail goes, from the "SmtpServer" setting: "host", "host:port", "[v6]:port",
// "smtp://host:port" or "smtps://host:port" (TLS from the start). Any other form is invalid.
struct SmtpTarget {
    bool valid = false;
    QString url;  // for libcurl: smtp://host:port or smtps://host:port
    // A loopback server (localhost, 127.0.0.0/8, ::1) may be spoken to without TLS; every
    // other server must take STARTTLS (or smtps) with a verified certificate.
    bool loopback = false;
    bool implicitTls = false;
};
SmtpTarget ParseSmtpServer(const QString& setting);

// Whether a host name is this machine's loopback interface: "localhost", or an address of
// 127.0.0.0/8, ::1 or ::ffff:127.x.x.x.
bool IsLoopbackHost(const QString& host);

// False when the text holds CR, LF or NUL: such a value would start a header line or an SMTP
// command of its own.
bool IsSafeHeaderValue(const QString& value);
// A mailbox for the envelope and the header: not empty, one "@", no blanks, no control
// characters, no "<" or ">".
bool IsPlainAddress(const QString& address);

// The subject's header value: as it stands when it is printable ASCII, else UTF-8 encoded
// words ("=?UTF-8?B?...?="), folded so that no line passes 78 characters.
QByteArray EncodeSubject(const QString& subject);
// The body as quoted-printable UTF-8 with CR LF line ends; CR LF, a lone CR and a lone LF of
// the text are each one line break. No encoded line passes 76 characters.
QByteArray QuotedPrintable(const QString& body);
// A date for the Date header ("Tue, 14 May 2024 08:05:09 +0200").
QByteArray MailDate(const QDateTime& when);

// The whole message: header block, empty line, body.
QByteArray BuildMessage(const QString& to, const QString& subject, const QString& body,
                        const QString& from, const QDateTime& when);

}  // namespace mail
