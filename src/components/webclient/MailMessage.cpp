/*
 * Builds and checks the parts of one outgoing plain-text mail. ParseSmtpServer turns the server
 * setting into a rebuilt URL and marks loopback servers through IsLoopbackHost; IsSafeHeaderValue
 * and IsPlainAddress vet the header values; BuildMessage joins the headers, with MailDate for the
 * date and EncodeSubject for the subject, to the body made by QuotedPrintable. No function keeps
 * state between calls.
 */
#include "components/webclient/MailMessage.h"

#include <arpa/inet.h>

#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>
#include <cstring>

namespace mail {

namespace {
// Whether host is a loopback address written as numbers: 127.0.0.0/8, ::1, or ::ffff:127.x.x.x.
bool IsLoopbackAddress(const QString& host) {
    const QByteArray h = host.toLatin1();
    unsigned char a[16];
    if (::inet_pton(AF_INET, h.constData(), a) == 1) return a[0] == 127;
    if (::inet_pton(AF_INET6, h.constData(), a) != 1) return false;
    static const unsigned char kLoop[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(a, kLoop, 16) == 0 || (std::memcmp(a, kMapped, 12) == 0 && a[12] == 127);
}
}  // namespace

bool IsLoopbackHost(const QString& host) {
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           IsLoopbackAddress(host);
}

SmtpTarget ParseSmtpServer(const QString& setting) {
    SmtpTarget t;
    QString s = setting.trimmed();
    if (s.isEmpty()) return t;
    if (!s.contains(QLatin1String("://"))) s.prepend(QStringLiteral("smtp://"));
    const QUrl url(s, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("smtp") && scheme != QLatin1String("smtps")))
        return t;
    // A setting carrying a user name, a query, a fragment or any path besides "/" is refused whole
    // rather than having those parts dropped.
    if (url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return t;
    t.implicitTls = scheme == QLatin1String("smtps");
    const QString host = url.host();
    t.loopback = IsLoopbackHost(host);
    // The URL is rebuilt from scheme, host and port alone; a setting without a port gives port -1,
    // which leaves the port out of the URL.
    QUrl clean;
    clean.setScheme(scheme);
    clean.setHost(host);
    clean.setPort(url.port());
    t.url = clean.toString();
    t.valid = true;
    return t;
}

bool IsSafeHeaderValue(const QString& value) {
    for (QChar c : value)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0) return false;
    return true;
}

bool IsPlainAddress(const QString& address) {
    if (address.isEmpty() || address.count(QLatin1Char('@')) != 1) return false;
    if (address.startsWith(QLatin1Char('@')) || address.endsWith(QLatin1Char('@'))) return false;
    for (QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == QLatin1Char('<') ||
            c == QLatin1Char('>') || c.isSpace())
            return false;
    }
    return true;
}

QByteArray EncodeSubject(const QString& subject) {
    bool plain = true;
    for (QChar c : subject)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) plain = false;
    // Tabs and other control characters force encoding, as does printable text longer than 900
    // characters.
    if (plain && subject.size() <= 900) return subject.toLatin1();
    // Encoded words of at most 39 bytes of UTF-8 each, never splitting a character.
    QList<QByteArray> words;
    QByteArray chunk;
    for (int i = 0; i < subject.size(); ++i) {
        // A surrogate pair counts as one character, so its four UTF-8 bytes stay in one word; a
        // lone high surrogate at the end is taken alone.
        int n = subject.at(i).isHighSurrogate() && i + 1 < subject.size() ? 2 : 1;
        const QByteArray ch = subject.mid(i, n).toUtf8();
        i += n - 1;
        // 39 bytes make 52 Base64 characters; with "=?UTF-8?B?" and "?=" a word is 64 long, so
        // "Subject: " plus one word is 73 and a folded line, space plus word, is 65.
        if (chunk.size() + ch.size() > 39) {
            words << chunk;
            chunk.clear();
        }
        chunk += ch;
    }
    if (!chunk.isEmpty() || words.isEmpty()) words << chunk;
    QByteArray out;
    for (const QByteArray& w : words) {
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

QByteArray QuotedPrintable(const QString& body) {
    QString text = body;
    // CR LF becomes LF before lone CRs do, so a CR LF never counts as two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (int li = 0; li < lines.size(); ++li) {
        // The text's last line break ends the body; nothing follows it.
        if (li == lines.size() - 1 && lines[li].isEmpty() && li > 0) break;
        const QByteArray bytes = lines[li].toUtf8();
        int width = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar b = uchar(bytes[i]);
            const bool last = i == bytes.size() - 1;
            QByteArray token;
            // A dot that would begin a line on the wire is encoded, so that no server can take
            // it for the end of the message.
            const bool leadingDot = b == '.' && (width == 0 || width + 1 > 75);
            // Space and tab are literal except as a line's last byte, where they are escaped, a
            // space as "=20".
            if (((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !last)) &&
                !leadingDot)
                token = QByteArray(1, char(b));
            else
                token = QByteArray("=") + hex[b >> 4] + hex[b & 15];
            // A token is never split: an escape that would pass 75 moves whole to the next line.
            if (width + token.size() > 75) {
                out += "=\r\n";
                width = 0;
            }
            out += token;
            width += int(token.size());
        }
        out += "\r\n";
    }
    return out;
}

QByteArray MailDate(const QDateTime& when) {
    static const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = when.date();
    const QTime t = when.time();
    // Seconds become minutes: an offset of 7200 s gives 120 and "+0200"; -19800 s gives -330 and
    // "-0530".
    const int offset = when.offsetFromUtc() / 60;
    const int absOffset = offset < 0 ? -offset : offset;
    // The day is not padded ("5 May"), while the time and both parts of the offset take two
    // digits.
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year())
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absOffset / 60, 2, 10, QLatin1Char('0'))
        .arg(absOffset % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

QByteArray BuildMessage(const QString& to, const QString& subject, const QString& body,
                        const QString& from, const QDateTime& when) {
    // The id's domain is the field after the sender's first '@', up to any second one; it is empty
    // when from has no '@'.
    const QString domain = from.section(QLatin1Char('@'), 1);
    // Two random 64-bit numbers in hex, up to 32 characters in all, make the id's left part.
    const QByteArray id = QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
                          QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray m;
    m += "Date: " + MailDate(when) + "\r\n";
    m += "From: " + from.toUtf8() + "\r\n";
    m += "To: " + to.toUtf8() + "\r\n";
    m += "Subject: " + EncodeSubject(subject) + "\r\n";
    m += "Message-ID: <" + id + "@" + domain.toUtf8() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n";
    m += "\r\n";
    m += QuotedPrintable(body);
    return m;
}

}  // namespace mail
