#pragma once
// The user's regional settings as the client reads them: date and time pictures, number
// format, names of months and days. The default is English (United States); tests set others.
// Date pictures use the system's letters: d dd ddd dddd, M MM MMM MMMM, y yy yyyy,
// h hh (12-hour), H HH (24-hour), m mm, s ss, t tt (AM/PM), '...' for literal text.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

struct LocaleSettings {
    QString languageName = QStringLiteral("English (United States)");
    QString englishLanguage = QStringLiteral("English");
    QString countryName = QStringLiteral("United States");
    QString shortDatePattern = QStringLiteral("M/d/yyyy");
    QString longDatePattern = QStringLiteral("dddd, MMMM d, yyyy");
    QString timePattern = QStringLiteral("h:mm:ss tt");
    QString dateSeparator = QStringLiteral("/");
    QString timeSeparator = QStringLiteral(":");
    QString amDesignator = QStringLiteral("AM");
    QString pmDesignator = QStringLiteral("PM");
    QString decimalSeparator = QStringLiteral(".");
    QString thousandSeparator = QStringLiteral(",");
    int groupSize = 3;           // digits per group; 0 for no grouping
    bool leadingZero = true;     // "0.50" rather than ".50"
    int negativeNumberMode = 1;  // 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -"
    QStringList monthNames = {"January",   "February", "March",    "April",
                              "May",       "June",     "July",     "August",
                              "September", "October",  "November", "December"};
    QStringList dayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                            "Friday", "Saturday", "Sunday"};
};

const LocaleSettings& CurrentLocale();
void SetLocale(const LocaleSettings& settings);  // tests; a default-made value restores en-US

// One item of the locale by its system number (31 the short-date picture, 14 the decimal
// separator, ...); "" for items this layer does not know.
QString GetLocaleInfo(int item);

// The number with the given count of decimals, digit grouping, leading zero and negative form
// of the locale. Rounding is to the nearest, halves away from zero, on the number's first 15
// significant digits. Raises VbError 6 for an infinite or undefined number.
QString FormatNumber(double value, int decimals);
// A number written under the locale: optional sign, digits with group separators, decimal
// separator and decimals, optional exponent. Nothing for anything else.
std::optional<double> ParseNumber(const QString& text);

// Formats with a picture (letters above).
QString FormatDateTime(const QDate& date, const QTime& time, const QString& picture);
// The general date-and-time form: the short date, a blank and the time; the date alone at
// exactly midnight, the time alone on the day 12/30/1899 (the runtime's day zero).
QString FormatGeneralDate(const QDateTime& value);
// Reads a date and/or time written under the locale: numbers in the order of the short-date
// picture (day and month swapped when that order gives no date), or with English or locale
// month names; a day name is ignored; the time as h:mm[:ss] with an optional AM/PM. Two-digit
// years 00-29 are 2000-2029, 30-99 are 1930-1999; a time alone lies on 12/30/1899. The result
// carries no time zone (UTC is used so that no daylight-saving gap applies). Nothing when the
// text is not a date.
std::optional<QDateTime> ParseDate(const QString& text);

}  // namespace platform
