/*
 * Answers the sign-in lookups of the web host "local" from the account store on disk rather than
 * from a server. Answer checks the path first, loads the store afresh for the request, parses the
 * query with ParseQuery (whose values pass through PercentDecodeAnsi) and hands it to the lookup
 * for that path; MakeHandler wraps Answer in the form the web client calls. Path and store
 * failures go to errorText, while a lookup that finds nothing answers with its own text or an
 * empty string.
 */
#include "components/webclient/LocalLookups.h"

#include <QStringList>
#include <optional>

#include "components/engine/LocalStore.h"
#include "platform/TextFile.h"

namespace locallookups {
namespace {

const QString kAccountPath = QStringLiteral("/cgi-bin/orvanee_get_kestrix_and_orvane?");
const QString kEmailNamesPath = QStringLiteral("/cgi-bin/orvanee_get_email_user.cgi?");
const QString kEmailUserPath = QStringLiteral("/cgi-bin/get_email_user?");
const QString kLocationPath = QStringLiteral("/cgi-bin/get_location_all_webdav?");

int hexValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    return -1;
}

// Paths match without regard to case, so "/CGI-BIN/GET_EMAIL_USER?" is answered too.
bool samePath(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isWindowsEdition(const StoreAccount& a) {
    return a.edition.trimmed().compare(QLatin1String("Windows"), Qt::CaseInsensitive) == 0;
}

// The account a sign-in name stands for: the account of that name, else the one account
// registered with it as e-mail address.
std::optional<StoreAccount> accountFor(const LocalStore& store, const QString& name) {
    // The name is tried as an account name only when it is a valid one; a name holding '@' is then
    // tried as an address, and an address shared by two or more accounts stands for none.
    if (LocalStore::IsValidAccountName(name)) {
        if (auto a = store.Find(name)) return a;
    }
    if (name.contains(QLatin1Char('@'))) {
        const QList<StoreAccount> byMail = store.FindByEmail(name);
        if (byMail.size() == 1) return byMail.first();
    }
    return std::nullopt;
}

QString accountLookup(const LocalStore& store, const QMap<QString, QString>& q) {
    const QString name = q.value(QStringLiteral("user")).trimmed();
    const QString password = q.value(QStringLiteral("pass"));
    // The name is trimmed, but the password is checked exactly as sent.
    if (name.isEmpty()) return {};
    std::optional<StoreAccount> a = accountFor(store, name);
    if (!a || !LocalStore::VerifyPassword(password, a->passwordHash)) return {};
    // The edition is looked at only after the password matches, so a wrong password gets ""
    // whatever the edition.
    if (isWindowsEdition(*a)) return QStringLiteral("windows_user");
    // The stored name is answered rather than the one sent, so a sign-in by address returns the
    // account name.
    return QStringLiteral("kestrix:%1:%2:%3").arg(a->name, password).arg(a->quotaBytes);
}

QStringList namesForEmail(const LocalStore& store, const QMap<QString, QString>& q) {
    QStringList names;
    // The address is matched as sent, untrimmed; a query without email passes an empty string.
    for (const StoreAccount& a : store.FindByEmail(q.value(QStringLiteral("email"))))
        names << a.name;
    return names;
}

}  // namespace

QString PercentDecodeAnsi(const QString& text) {
    QString out;
    QByteArray pending;
    // Bytes of consecutive escapes are gathered and converted together in one step; each plain
    // character first flushes them.
    auto flush = [&] {
        if (!pending.isEmpty()) out += platform::FromAnsi(pending);
        pending.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        // A '%' needs two hex digits after it, so "50%" or "%G1" keep the '%' as a plain
        // character.
        if (text.at(i) == QLatin1Char('%') && i + 2 < text.size() &&
            hexValue(text.at(i + 1)) >= 0 && hexValue(text.at(i + 2)) >= 0) {
            pending.append(char(hexValue(text.at(i + 1)) * 16 + hexValue(text.at(i + 2))));
            i += 2;
            continue;
        }
        flush();
        out += text.at(i);
    }
    flush();
    return out;
}

QMap<QString, QString> ParseQuery(const QString& query) {
    QMap<QString, QString> values;
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? pair : pair.left(eq);
        // Only a name's first pair is kept: "user=a&user=b&x" gives user "a" and x "", as a pair
        // without '=' has an empty value.
        if (values.contains(name)) continue;
        values.insert(name, eq < 0 ? QString() : PercentDecodeAnsi(pair.mid(eq + 1)));
    }
    return values;
}

QString Answer(const QString& storeFolder, const QString& path, const QString& query,
               QString& errorText) {
    const bool known = samePath(path, kAccountPath) || samePath(path, kEmailNamesPath) ||
                       samePath(path, kEmailUserPath) || samePath(path, kLocationPath);
    // Unknown paths are refused before the store is opened, so they never touch the disk.
    if (!known) {
        errorText = QStringLiteral("The local service does not answer this request.");
        return {};
    }
    // The store is read for every request, so changes made since the previous one are seen.
    LocalStore store(storeFolder);
    QString loadError;
    if (!store.Load(&loadError)) {
        // An unreadable store is said as such, followed by the reason (which file, what error).
        errorText = store.Busy() ? QStringLiteral("The account store is busy.")
                                 : LocalStore::kUnreadableText + QLatin1Char(' ') + loadError;
        return {};
    }
    const QMap<QString, QString> q = ParseQuery(query);
    if (samePath(path, kAccountPath)) return accountLookup(store, q);
    if (samePath(path, kEmailNamesPath)) {
        const QStringList names = namesForEmail(store, q);
        return names.isEmpty() ? QStringLiteral("Not found") : names.join(QLatin1Char(' '));
    }
    if (samePath(path, kEmailUserPath)) {
        const QStringList names = namesForEmail(store, q);
        if (names.size() > 1) return QStringLiteral("too many rows");
        return names.isEmpty() ? QString() : names.first();
    }
    // Server location: every server of the local service is the store itself.
    const QString name = q.value(QStringLiteral("user")).trimmed();
    // The account must exist under exactly this name; unlike the account lookup, an e-mail address
    // is not accepted here.
    if (!LocalStore::IsValidAccountName(name) || !store.Find(name)) return {};
    return QStringLiteral("local local local local local");
}

std::function<QString(const QString&, const QString&, QString&)> MakeHandler(
    std::function<QString()> storeFolder) {
    // The handler holds its own copy of storeFolder, so it stays callable after MakeHandler's
    // argument is gone.
    return [storeFolder](const QString& path, const QString& query, QString& errorText) {
        return Answer(storeFolder(), path, query, errorText);
    };
}

}  // namespace locallookups
