#pragma once
// Locale details for reports, the way the system's locale query gives them: a locale id,
// country and language names and the number, time and date formats. The locales are the
// POSIX ones of this system: the user's from the environment, the system's from its locale
// setting. Ids are the system's numeric locale ids ("0409" for English, United States), looked
// up in a small table; names and formats come from Qt's locale data.
#include <QString>

namespace platform {

struct LocaleDetail {
    QString localeId;       // four hexadecimal digits, lower case
    QString country;        // "United States"
    QString countryAbbrev;  // "USA"
    QString language;       // "English (United States)"
    QString decimal;
    QString thousands;
    QString timeFormat;  // time picture with the system's letters (h, H, mm, ss, tt)
    QString shortDate;   // short-date picture (d, M, y)
};

// The user's locale: LC_ALL, else LANG ("C" when neither is set).
QString UserLocaleName();
// The system's locale: LANG of "locale.conf", else of "default/locale", in the system folder
// (see OsVersion.h); "C" when neither sets it.
QString SystemLocaleName();
// The details of a POSIX locale name ("de_DE.UTF-8@euro" is "de_DE"). The C and POSIX
// locales are given as English (United States), the default of the system's locale query.
LocaleDetail LocaleDetailFor(const QString& posixName);
// The locale id of a locale ("de_DE" gives "0407"); a locale not in the table takes its
// language's main id; "" for a language the table does not know.
QString LocaleIdFor(const QString& posixName);

}  // namespace platform
