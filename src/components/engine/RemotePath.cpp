/*
 * Converts account paths of the form /users/<account>/Files/... into checked lists of name parts,
 * and builds such paths back from parts. A path comes in a plain form, where every part is taken
 * as written, or an encoded form, where every part is percent-decoded once; a "%" in the account
 * segment marks the encoded form, and EncodedFullPath produces that mark by escaping every byte of
 * the account name. ParseFull and ParseRelative refuse control characters first and then hand what
 * follows the files root to parseRest, which checks each part with ComponentProblem in its written
 * form and its decoded form. IsListableName applies the same part checks, and also bans ">", to
 * names a listing carries.
 */
#include "components/engine/RemotePath.h"

#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

namespace remotepath {

// QUrl::toPercentEncoding keeps unreserved ASCII as it is and escapes every other UTF-8 byte, so
// the result is pure ASCII and fromLatin1 loses nothing: "a b" becomes "a%20b".
QString EncodeComponent(const QString& name) {
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// A name without "%" comes back unchanged without being decoded. Otherwise nothing is returned
// when the decoded bytes are not valid UTF-8. For example, "%41%zz" gives "A%zz", while "%FF"
// fails.
std::optional<QString> DecodeComponent(const QString& name) {
    if (!name.contains(QLatin1Char('%'))) return name;
    // Only "%" and two hex digits is a code; any other "%" stands for itself.
    const QByteArray in = name.toUtf8();
    QByteArray bytes;
    bytes.reserve(in.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
            bytes.append(char(hex(in[i + 1]) * 16 + hex(in[i + 2])));
            i += 2;
        } else {
            bytes.append(in[i]);
        }
    }
    // With the stateless flag, hasError reports only on this buffer, so a broken sequence anywhere
    // rejects the whole name.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out = dec.decode(bytes);
    if (dec.hasError()) return std::nullopt;
    return out;
}

namespace {
// Only C0 characters (below U+0020) and DEL count as control characters; C1 characters pass.
bool hasControl(const QString& s) {
    for (QChar c : s) {
        ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}
}  // namespace

// Returns a phrase worded to follow "it holds" in the refusal message, or an empty string when the
// part can be a name.
QString ComponentProblem(const QString& part) {
    if (part.isEmpty()) return QStringLiteral("an empty path part");
    if (part == QLatin1String(".") || part == QLatin1String(".."))
        return QStringLiteral("a \"%1\" path part").arg(part);
    if (part.contains(QLatin1Char('/'))) return QStringLiteral("a \"/\" inside a name");
    if (hasControl(part)) return QStringLiteral("a control character");
    // UTF-8 length, counted without making the bytes: a surrogate pair is 4 bytes, anything
    // else from U+0800 on (a lone surrogate becomes U+FFFD) 3.
    qsizetype bytes = 0;
    // For example, "é" (U+00E9) counts 2 bytes, and a character written as a surrogate pair counts
    // 4.
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char16_t u = part.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < part.size() &&
            QChar::isLowSurrogate(part.at(i + 1).unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        }
    }
    if (bytes > 255) return QStringLiteral("a name longer than 255 bytes");
    return {};
}

// A name whose escapes decode to something different must also be valid in decoded form, so
// "a%2Fb" is refused because it decodes to "a/b". A name whose escapes are not UTF-8 is judged
// only as written.
bool IsListableName(const QString& name) {
    if (!ComponentProblem(name).isEmpty() || name.contains(QLatin1Char('>'))) return false;
    std::optional<QString> dec = DecodeComponent(name);
    if (dec && *dec != name && !ComponentProblem(*dec).isEmpty()) return false;
    return true;
}

// Messages quote user input through this function, so each control character becomes "?". Text
// without control characters is returned as it is.
QString Printable(const QString& text) {
    auto control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    if (std::none_of(text.cbegin(), text.cend(), control)) return text;
    QString out = text;
    for (QChar& c : out)
        if (control(c)) c = QLatin1Char('?');
    return out;
}

namespace {

// Splits what follows the files root into checked parts. In the encoded form every part is
// decoded once; in the plain form every part is taken as written.
std::optional<Parsed> parseRest(const QString& rest, const QString& shown, bool encoded,
                                QString* error) {
    auto refuse = [&](const QString& why) -> std::optional<Parsed> {
        if (error)
            *error = QStringLiteral("The path \"%1\" is refused: it holds %2.")
                         .arg(Printable(shown), why);
        return std::nullopt;
    };
    // An empty rest names the files root itself, which counts as a folder.
    Parsed p;
    QString body = rest;
    if (body.isEmpty()) {
        p.folderForm = true;
        return p;
    }
    // Only one trailing slash is taken off, so "a//" leaves the parts "a" and "", and the empty
    // part is refused.
    if (body.endsWith(QLatin1Char('/'))) {
        p.folderForm = true;
        body.chop(1);
    }
    const QStringList parts = body.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        QString why = ComponentProblem(part);
        if (!why.isEmpty()) return refuse(why);
        std::optional<QString> d = DecodeComponent(part);
        // In the plain form, a part whose escapes do not decode is kept as written rather than
        // refused.
        if (!d) {
            if (encoded) return refuse(QStringLiteral("an escape that is not UTF-8 text"));
            p.parts << part;
            continue;
        }
        // A name whose decoded form could not be a name is refused in both forms, as the
        // listing leaves it out (see IsListableName).
        if (*d != part) {
            QString dwhy = ComponentProblem(*d);
            if (!dwhy.isEmpty()) return refuse(dwhy + QStringLiteral(" once decoded"));
        }
        p.parts << (encoded ? *d : part);
    }
    return p;
}

// Account names hold no "%" (letters, digits, ".", "_", "-"): a "%" in the account segment
// marks the encoded form.
bool isEncodedAccount(const QString& segment) {
    return segment.contains(QLatin1Char('%'));
}

// In the encoded form the segment must decode to the account name, ignoring case; a segment that
// cannot be decoded never matches.
bool accountMatches(const QString& segment, const QString& account) {
    if (!isEncodedAccount(segment)) return segment.compare(account, Qt::CaseInsensitive) == 0;
    std::optional<QString> d = DecodeComponent(segment);
    return d && d->compare(account, Qt::CaseInsensitive) == 0;
}

}  // namespace

// *error is set only when error is not null. The path counts as outside the account when the
// account is empty, the path lacks the "/users/" prefix, no slash follows the account segment, or
// anything other than "Files" or "Files/..." comes after it.
std::optional<Parsed> ParseFull(const QString& path, const QString& account, QString* error) {
    auto outside = [&]() -> std::optional<Parsed> {
        if (error)
            *error =
                QStringLiteral("The path \"%1\" is outside your account.").arg(Printable(path));
        return std::nullopt;
    };
    if (hasControl(path)) {
        if (error)
            *error = QStringLiteral("The path \"%1\" is refused: it holds a control character.")
                         .arg(Printable(path));
        return std::nullopt;
    }
    static const QString users = QStringLiteral("/users/");
    if (account.isEmpty() || !path.startsWith(users)) return outside();
    int slash = path.indexOf(QLatin1Char('/'), users.size());
    if (slash < 0) return outside();
    const QString segment = path.mid(users.size(), slash - users.size());
    if (!accountMatches(segment, account)) return outside();
    const bool encoded = isEncodedAccount(segment);
    QString after = path.mid(slash + 1);
    std::optional<Parsed> p;
    if (after == QLatin1String("Files"))
        p = parseRest(QString(), path, encoded, error);
    else if (after.startsWith(QLatin1String("Files/")))
        p = parseRest(after.mid(6), path, encoded, error);
    else
        return outside();
    // For an encoded path, the shown form is rebuilt in plain form from the decoded parts, so
    // messages show readable names; a plain path is shown exactly as given.
    if (p) p->shown = encoded ? FullPath(account, p->parts, p->folderForm) : path;
    return p;
}

// The path is relative to the files root: one leading slash is dropped, and the parts are always
// taken as written.
std::optional<Parsed> ParseRelative(const QString& path, QString* error) {
    if (hasControl(path)) {
        if (error)
            *error = QStringLiteral("The path \"%1\" is refused: it holds a control character.")
                         .arg(Printable(path));
        return std::nullopt;
    }
    QString rest = path;
    if (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    std::optional<Parsed> p = parseRest(rest, path, false, error);
    if (p) p->shown = path;
    return p;
}

// The folder slash is added only when there are parts, because the root already ends in "/Files/":
// ("bob", {"a","b"}, true) gives "/users/bob/Files/a/b/".
QString FullPath(const QString& account, const QStringList& parts, bool folder) {
    QString p = QStringLiteral("/users/") + account + QStringLiteral("/Files/") +
                parts.join(QLatin1Char('/'));
    if (folder && !parts.isEmpty()) p += QLatin1Char('/');
    return p;
}

QString EncodedFullPath(const QString& account, const QStringList& parts, bool folder) {
    QStringList enc;
    enc.reserve(parts.size());
    for (const QString& p : parts) enc << EncodeComponent(p);
    // Every byte of the account name escaped: the mark of this form.
    static const char hex[] = "0123456789ABCDEF";
    QString acc;
    for (const char b : account.toUtf8())
        acc.append(QLatin1Char('%'))
            .append(QLatin1Char(hex[uchar(b) >> 4]))
            .append(QLatin1Char(hex[uchar(b) & 15]));
    QString p =
        QStringLiteral("/users/") + acc + QStringLiteral("/Files/") + enc.join(QLatin1Char('/'));
    if (folder && !parts.isEmpty()) p += QLatin1Char('/');
    return p;
}

}  // namespace remotepath
