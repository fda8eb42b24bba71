#include "platform/Locale.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "platform/Runtime.h"
#include "platform/VbError.h"

namespace platform {
namespace {

LocaleSettings& current() {
    static LocaleSettings s;
    return s;
}

// English names are accepted next to the locale's own names when reading dates, so English input
// parses under any locale.
const QStringList kEnglishMonths = {"january",   "february", "march",    "april",
                                    "may",       "june",     "july",     "august",
                                    "september", "october",  "november", "december"};
const QStringList kEnglishDays = {"monday", "tuesday",  "wednesday", "thursday",
                                  "friday", "saturday", "sunday"};

// Order of day, month and year in the short-date picture: "MDY", "DMY" or "YMD".
QString dateOrder(const QString& picture) {
    // Letters inside quotes are skipped, case is ignored, and each of D, M and Y is recorded where
    // it first appears. So "dd.MM.yyyy" gives "DMY" and "yyyy-MM-dd" gives "YMD". A picture that
    // lacks one of the three falls back to "MDY".
    QString order;
    bool quoted = false;
    for (QChar c : picture) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted) continue;
        QChar u = c.toUpper();
        if ((u == QLatin1Char('D') || u == QLatin1Char('M') || u == QLatin1Char('Y')) &&
            !order.contains(u))
            order += u;
    }
    if (order.size() != 3) return QStringLiteral("MDY");
    return order;
}

// 1..12 for a month name (full or its first three letters, English or the locale's).
int monthFromName(const QString& word) {
    const QString w = word.toLower();
    // Words shorter than three letters never match. For each month the English name is tried and
    // then the locale's, and the first month that matches wins. For example, "sep" and "September"
    // both give 9.
    if (w.size() < 3) return 0;
    for (int i = 0; i < 12; ++i) {
        const QString en = kEnglishMonths[i];
        // value(i) gives an empty string when the list is short, and an empty locale name is
        // skipped so that it cannot match.
        const QString loc = current().monthNames.value(i).toLower();
        if (w == en || w == en.left(3) || (!loc.isEmpty() && (w == loc || w == loc.left(3))))
            return i + 1;
    }
    return 0;
}

bool isDayName(const QString& word) {
    const QString w = word.toLower();
    if (w.size() < 3) return false;
    for (int i = 0; i < 7; ++i) {
        const QString en = kEnglishDays[i];
        // Matches a day name the same way monthFromName matches a month, full or by its first
        // three letters.
        const QString loc = current().dayNames.value(i).toLower();
        if (w == en || w == en.left(3) || (!loc.isEmpty() && (w == loc || w == loc.left(3))))
            return true;
    }
    return false;
}

QString pad(int v, int width) {
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

int fullYear(int y, int digits) {
    // For example, "07" (2 digits) gives 2007 and "45" gives 1945. Three or more digits are taken
    // as written, so "045" stays 45.
    if (digits <= 2) return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

}  // namespace

const LocaleSettings& CurrentLocale() {
    return current();
}
void SetLocale(const LocaleSettings& settings) {
    current() = settings;
}

QString GetLocaleInfo(int item) {
    const LocaleSettings& l = current();
    switch (item) {
        // Each item returns a stored setting as text, except these derived ones: the grouping item
        // gives "3;0" for groupSize 3 and "0" for none, and the date-order item gives "0", "1" or
        // "2" for MDY, DMY or YMD. 0x11 always gives "2", whatever the settings are.
        case 0x02:
            return l.languageName;
        case 0x06:
            return l.countryName;
        case 0x0E:
            return l.decimalSeparator;
        case 0x0F:
            return l.thousandSeparator;
        case 0x10:
            return l.groupSize > 0 ? QString::number(l.groupSize) + QStringLiteral(";0")
                                   : QStringLiteral("0");
        case 0x11:
            return QStringLiteral("2");
        case 0x12:
            return l.leadingZero ? QStringLiteral("1") : QStringLiteral("0");
        case 0x1D:
            return l.dateSeparator;
        case 0x1E:
            return l.timeSeparator;
        case 0x1F:
            return l.shortDatePattern;
        case 0x20:
            return l.longDatePattern;
        case 0x21: {
            QString o = dateOrder(l.shortDatePattern);
            return o == QLatin1String("DMY")   ? QStringLiteral("1")
                   : o == QLatin1String("YMD") ? QStringLiteral("2")
                                               : QStringLiteral("0");
        }
        case 0x28:
            return l.amDesignator;
        case 0x29:
            return l.pmDesignator;
        case 0x1001:
            return l.englishLanguage;
        case 0x1002:
            return l.countryName;
        case 0x1003:
            return l.timePattern;
        case 0x1010:
            return QString::number(l.negativeNumberMode);
        default:
            return QString();
    }
}

QString FormatNumber(double value, int decimals) {
    if (!std::isfinite(value)) throw VbError::Overflow();
    if (decimals < 0) decimals = 0;
    const LocaleSettings& l = current();
    // The first 15 significant digits, then decimal rounding on them.
    QString e = QString::number(std::fabs(value), 'e', 14);  // d.dddddddddddddde+XX
    int ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(ePos).remove(QLatin1Char('.'));
    int exponent = e.mid(ePos + 1).toInt();
    // digits[0] has the place value 10^exponent; make a plain digit string with the point after
    // intLen digits.
    int intLen = exponent + 1;
    // For a magnitude below 1, zeros are prepended so that the integer part is a single "0". For
    // example, 0.05 has exponent -2 and intLen -1, so two zeros are prepended and intLen becomes
    // 1.
    if (intLen <= 0) {
        digits.prepend(QString(-intLen + 1, QLatin1Char('0')));
        intLen = 1;
    }
    // Padding guarantees a digit at index intLen + decimals, which decides the rounding.
    if (digits.size() < intLen + decimals + 1)
        digits.append(QString(intLen + decimals + 1 - digits.size(), QLatin1Char('0')));
    QString kept = digits.left(intLen + decimals);
    // A digit of 5 or more carries into the kept digits. Because the sign is handled separately,
    // halves round away from zero. A carry through all nines prepends a 1: 9.995 with 2 decimals
    // keeps "999", carries to "1000" and gives "10.00".
    if (digits.at(intLen + decimals) >= QLatin1Char('5')) {
        int i = kept.size() - 1;
        while (i >= 0 && kept.at(i) == QLatin1Char('9')) kept[i--] = QLatin1Char('0');
        if (i >= 0)
            kept[i] = QChar(kept.at(i).unicode() + 1);
        else {
            kept.prepend(QLatin1Char('1'));
            ++intLen;
        }
    }
    QString intPart = kept.left(intLen);
    QString frac = kept.mid(intLen);
    while (intPart.size() > 1 && intPart.at(0) == QLatin1Char('0')) intPart.remove(0, 1);
    // When every kept digit is zero the sign is dropped, so -0.001 with 2 decimals prints "0.00".
    const bool zero = std::none_of(kept.cbegin(), kept.cend(), [](QChar c) {
        return c >= QLatin1Char('1') && c <= QLatin1Char('9');
    });
    if (l.groupSize > 0) {
        // Separators are inserted from the right, so earlier inserts do not shift the later
        // positions. For example, "1234567" with groupSize 3 gets a separator at 4 and then at 1,
        // giving "1,234,567".
        for (int i = intPart.size() - l.groupSize; i > 0; i -= l.groupSize)
            intPart.insert(i, l.thousandSeparator);
    }
    // Without a leading zero, 0.5 with 2 decimals gives ".50". With no decimals the "0" stays.
    if (intPart == QLatin1String("0") && !l.leadingZero && decimals > 0) intPart.clear();
    QString text = decimals > 0 ? intPart + l.decimalSeparator + frac : intPart;
    if (value >= 0 || zero) return text;
    switch (l.negativeNumberMode) {
        case 0:
            return QLatin1Char('(') + text + QLatin1Char(')');
        case 2:
            return QStringLiteral("- ") + text;
        case 3:
            return text + QLatin1Char('-');
        case 4:
            return text + QStringLiteral(" -");
        default:
            return QLatin1Char('-') + text;
    }
}

std::optional<double> ParseNumber(const QString& text) {
    const LocaleSettings& l = current();
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool negative = false;
    // Accepts one sign, and blanks between the sign and the digits, as in "- 12".
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1).trimmed();
    }
    QString plain;
    bool seenDigit = false, seenPoint = false, seenExp = false;
    for (int i = 0; i < t.size(); ++i) {
        QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            plain += c;
            seenDigit = true;
        } else if (!seenPoint && !seenExp && !l.decimalSeparator.isEmpty() &&
                   t.mid(i, l.decimalSeparator.size()) == l.decimalSeparator) {
            plain += QLatin1Char('.');
            seenPoint = true;
            i += l.decimalSeparator.size() - 1;
        } else if (!seenPoint && !seenExp && seenDigit && !l.thousandSeparator.isEmpty() &&
                   t.mid(i, l.thousandSeparator.size()) == l.thousandSeparator &&
                   i + l.thousandSeparator.size() < t.size() &&
                   t.at(i + l.thousandSeparator.size()).isDigit()) {
            i += l.thousandSeparator.size() - 1;  // group separators between digits are dropped
        } else if (!seenExp && seenDigit && (c == QLatin1Char('e') || c == QLatin1Char('E'))) {
            plain += QLatin1Char('e');
            seenExp = true;
            if (i + 1 < t.size() &&
                (t.at(i + 1) == QLatin1Char('+') || t.at(i + 1) == QLatin1Char('-')))
                plain += t.at(++i);
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit) return std::nullopt;
    bool ok = false;
    double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

QString FormatDateTime(const QDate& date, const QTime& time, const QString& picture) {
    const LocaleSettings& l = current();
    QString out;
    int i = 0;
    const int n = picture.size();
    while (i < n) {
        QChar c = picture.at(i);
        if (c == QLatin1Char('\'')) {
            // A quote starts literal text that runs to the next quote, or to the end when no quote
            // closes it.
            int close = picture.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0) close = n;
            out += picture.mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        int run = 1;
        while (i + run < n && picture.at(i + run) == c) ++run;
        switch (c.unicode()) {
            case 'd':
                if (run == 1)
                    out += QString::number(date.day());
                else if (run == 2)
                    out += pad(date.day(), 2);
                else if (run == 3)
                    out += l.dayNames.value(date.dayOfWeek() - 1).left(3);
                else
                    out += l.dayNames.value(date.dayOfWeek() - 1);
                break;
            case 'M':
                if (run == 1)
                    out += QString::number(date.month());
                else if (run == 2)
                    out += pad(date.month(), 2);
                else if (run == 3)
                    out += l.monthNames.value(date.month() - 1).left(3);
                else
                    out += l.monthNames.value(date.month() - 1);
                break;
            case 'y':
                if (run == 1)
                    out += QString::number(date.year() % 100);
                else if (run == 2)
                    out += pad(date.year() % 100, 2);
                else
                    out += pad(date.year(), 4);
                break;
            case 'h': {
                int h = time.hour() % 12;
                // In 12-hour form, hours 0 and 12 both show as 12.
                if (h == 0) h = 12;
                out += run == 1 ? QString::number(h) : pad(h, 2);
                break;
            }
            case 'H':
                out += run == 1 ? QString::number(time.hour()) : pad(time.hour(), 2);
                break;
            case 'm':
                out += run == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
                break;
            case 's':
                out += run == 1 ? QString::number(time.second()) : pad(time.second(), 2);
                break;
            case 't': {
                QString d = time.hour() < 12 ? l.amDesignator : l.pmDesignator;
                // A single t gives only the first character of the designator, for example "A".
                out += run == 1 ? d.left(1) : d;
                break;
            }
            default:
                // Any other character is copied out as often as it repeats.
                out += QString(run, c);
                break;
        }
        i += run;
    }
    return out;
}

QString FormatGeneralDate(const QDateTime& value) {
    const LocaleSettings& l = current();
    const QDate d = value.date();
    const QTime t = value.time();
    // Day zero shows the time alone, even at midnight, for example "12:00:00 AM".
    if (d == QDate(1899, 12, 30)) return FormatDateTime(d, t, l.timePattern);
    if (t == QTime(0, 0)) return FormatDateTime(d, t, l.shortDatePattern);
    return FormatDateTime(d, t, l.shortDatePattern) + QLatin1Char(' ') +
           FormatDateTime(d, t, l.timePattern);
}

std::optional<QDateTime> ParseDate(const QString& text) {
    const LocaleSettings& l = current();
    struct Token {
        enum Kind { Number, Word, Colon } kind;
        QString text;
    };
    std::vector<Token> tokens;
    const QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    for (int i = 0; i < s.size();) {
        QChar c = s.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            int j = i;
            while (j < s.size() && s.at(j).isDigit() && s.at(j).unicode() < 128) ++j;
            tokens.push_back({Token::Number, s.mid(i, j - i)});
            i = j;
        } else if (c.isLetter()) {
            int j = i;
            while (j < s.size() && s.at(j).isLetter()) ++j;
            tokens.push_back({Token::Word, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char(':') || s.mid(i, l.timeSeparator.size()) == l.timeSeparator) {
            tokens.push_back({Token::Colon, QStringLiteral(":")});
            i += c == QLatin1Char(':') ? 1 : qMax(1, int(l.timeSeparator.size()));
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('-') ||
                   c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('\t') ||
                   s.mid(i, l.dateSeparator.size()) == l.dateSeparator) {
            i += (l.dateSeparator.size() > 1 && s.mid(i, l.dateSeparator.size()) == l.dateSeparator)
                     ? l.dateSeparator.size()
                     : 1;
        } else {
            return std::nullopt;
        }
    }
    // The time: numbers joined by colons, then an optional AM/PM word.
    std::vector<int> timeParts;
    timeParts.reserve(3);
    int ampm = 0;  // 1 AM, 2 PM
    std::vector<Token> rest;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Number && i + 1 < tokens.size() &&
            tokens[i + 1].kind == Token::Colon && timeParts.empty()) {
            size_t j = i;
            while (j < tokens.size() && tokens[j].kind == Token::Number) {
                // Each time part may have at most two digits, and 2 or 3 parts are needed, so
                // "10:" and "1:2:3:4" fail.
                if (tokens[j].text.size() > 2) return std::nullopt;
                timeParts.push_back(tokens[j].text.toInt());
                if (j + 1 < tokens.size() && tokens[j + 1].kind == Token::Colon)
                    j += 2;
                else {
                    ++j;
                    break;
                }
            }
            if (timeParts.size() < 2 || timeParts.size() > 3) return std::nullopt;
            i = j - 1;
            continue;
        }
        if (tokens[i].kind == Token::Colon) return std::nullopt;
        if (tokens[i].kind == Token::Word) {
            const QString w = tokens[i].text;
            if (w.compare(l.amDesignator, Qt::CaseInsensitive) == 0 ||
                w.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0) {
                // AM or PM counts only after a time and only once, so "PM 10:30" fails.
                if (timeParts.empty() || ampm) return std::nullopt;
                ampm = 1;
                continue;
            }
            if (w.compare(l.pmDesignator, Qt::CaseInsensitive) == 0 ||
                w.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0) {
                if (timeParts.empty() || ampm) return std::nullopt;
                ampm = 2;
                continue;
            }
            if (isDayName(w)) continue;
        }
        rest.push_back(tokens[i]);
    }
    QTime time(0, 0);
    if (!timeParts.empty()) {
        int h = timeParts[0], m = timeParts[1], sec = timeParts.size() > 2 ? timeParts[2] : 0;
        if (ampm) {
            // With AM/PM the hour must be 1 to 12. 12 AM becomes 0 and 1 PM becomes 13, so "12:30
            // AM" is 00:30.
            if (h < 1 || h > 12) return std::nullopt;
            if (ampm == 1 && h == 12) h = 0;
            if (ampm == 2 && h != 12) h += 12;
        }
        if (h > 23 || m > 59 || sec > 59) return std::nullopt;
        time = QTime(h, m, sec);
    }
    // The date: numbers and at most one month name.
    std::vector<QString> numbers;
    int namedMonth = 0;
    for (const Token& t : rest) {
        if (t.kind == Token::Number) {
            numbers.push_back(t.text);
        } else {
            int m = monthFromName(t.text);
            if (!m || namedMonth) return std::nullopt;
            namedMonth = m;
        }
    }
    if (numbers.empty() && !namedMonth) {
        if (timeParts.empty()) return std::nullopt;
        return QDateTime(QDate(1899, 12, 30), time, Qt::UTC);
    }
    // A number longer than five digits becomes 100000, which make never accepts as a year, month
    // or day.
    auto num = [](const QString& t) { return t.size() > 5 ? 100000 : t.toInt(); };
    // The current year only for dates written without one (reading the clock is not free).
    auto thisYearNow = [] { return Now().date().year(); };
    QDate date;
    auto make = [](int y, int m, int d) {
        QDate r(y, m, d);
        // Years below 100 are refused. Two-digit years have already been widened by fullYear, but
        // "045" stays 45 and fails.
        return (r.isValid() && y >= 100 && y <= 9999) ? r : QDate();
    };
    if (namedMonth) {
        // A month name with one number is a day in the current year, as in "March 5". With no
        // numbers, or with three or more, the date stays invalid and nothing is returned.
        if (numbers.size() == 1) {
            date = make(thisYearNow(), namedMonth, num(numbers[0]));
        } else if (numbers.size() == 2) {
            // With two numbers, the first is the year when it has more than two digits or exceeds
            // 31. So "5 March 24" is 5 March 2024.
            bool firstIsYear = numbers[0].size() > 2 || num(numbers[0]) > 31;
            const QString& d = firstIsYear ? numbers[1] : numbers[0];
            const QString& y = firstIsYear ? numbers[0] : numbers[1];
            date = make(fullYear(num(y), y.size()), namedMonth, num(d));
        }
    } else if (numbers.size() == 2) {
        QString order = dateOrder(l.shortDatePattern).remove(QLatin1Char('Y'));
        int a = num(numbers[0]), b = num(numbers[1]);
        const int thisYear = thisYearNow();
        // Two numbers take the day and month order from the picture, in the current year, and are
        // swapped if that gives no date. Under MDY, "13/5" fails as month 13 and becomes 13 May.
        date = order == QLatin1String("DM") ? make(thisYear, b, a) : make(thisYear, a, b);
        if (!date.isValid())
            date = order == QLatin1String("DM") ? make(thisYear, a, b) : make(thisYear, b, a);
    } else if (numbers.size() == 3) {
        QString order = dateOrder(l.shortDatePattern);
        // A leading number with more than two digits, or above 31, forces year-month-day, as in
        // "2024-03-05", whatever the picture says.
        if (numbers[0].size() > 2 || num(numbers[0]) > 31) order = QStringLiteral("YMD");
        int d = 0, m = 0, y = 0, yDigits = 0;
        for (int i = 0; i < 3; ++i) {
            QChar o = order.at(i);
            int v = num(numbers[i]);
            if (o == QLatin1Char('D'))
                d = v;
            else if (o == QLatin1Char('M'))
                m = v;
            else {
                y = v;
                yDigits = numbers[i].size();
            }
        }
        y = fullYear(y, yDigits);
        date = make(y, m, d);
        // For example, under MDY "25/12/2024" fails as month 25 and is read as 25 December 2024.
        if (!date.isValid()) date = make(y, d, m);  // day and month the other way round
    }
    if (!date.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

}  // namespace platform
