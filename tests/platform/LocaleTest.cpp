/*
 * Checks the number and date conversions of the locale layer under the default settings and under
 * the day-first, comma-decimal settings that germanLike builds. SetLocale changes the settings for
 * every later call, so each test that sets one ends with SetLocale({}) to restore the defaults the
 * other case tables assume.
 */
#include <gtest/gtest.h>

#include "platform/Locale.h"
#include "platform/VbError.h"

using namespace platform;

namespace {
// Day-first dates, 24-hour times, a comma as the decimal separator and a dot as the group
// separator; every other field keeps the LocaleSettings default.
LocaleSettings germanLike() {
    LocaleSettings l;
    l.shortDatePattern = "dd.MM.yyyy";
    l.timePattern = "HH:mm:ss";
    l.decimalSeparator = ",";
    l.thousandSeparator = ".";
    return l;
}
// Builds a UTC date and time; hour, minute and second default to 0, so a date alone means
// midnight.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}
}  // namespace

TEST(Locale, FormatNumberRoundsHalvesAwayFromZeroAndGroups) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0.00"},
        {1023, "1,023.00"},
        {1.5, "1.50"},
        {1234567.891, "1,234,567.89"},
        {0.125, "0.13"},  // a binary tie
        {1.005, "1.01"},
        {999.995, "1,000.00"},
        {-1536.5, "-1,536.50"},
        {-0.001, "0.00"},
        {5120, "5,120.00"},
        {1e15, "1,000,000,000,000,000.00"},
    };
    // Two decimals each: 999.995 rounds up to 1000.00 and so gains a group separator, while -0.001
    // rounds to zero and shows no minus sign.
    for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, 2), c.text) << c.value;
    // A NaN raises instead of being formatted.
    EXPECT_THROW(FormatNumber(std::nan(""), 2), VbError);

    LocaleSettings l = germanLike();
    // Without the leading zero, 0.5 shows as ",50"; negative mode 0 puts -1 in parentheses.
    l.leadingZero = false;
    l.negativeNumberMode = 0;
    SetLocale(l);
    EXPECT_EQ(FormatNumber(1234.5, 2), "1.234,50");
    EXPECT_EQ(FormatNumber(0.5, 2), ",50");
    EXPECT_EQ(FormatNumber(-1, 2), "(1,00)");
    SetLocale({});
}

TEST(Locale, ParseNumberUnderTheLocale) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1,024.00", 1024}, {" 7 ", 7},  {"-2.5", -2.5}, {"1e3", 1000}, {"1,2,3", 123},
        {"", {}},           {"abc", {}}, {"1.2.3", {}},  {"12a", {}},   {",5", {}},
    };
    // An empty optional means refused. "1,2,3" reads as 123 with the commas dropped, while
    // "1.2.3", "12a" and ",5" are refused.
    for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
    SetLocale(germanLike());
    // Under germanLike the dot groups digits and the comma marks the decimals.
    EXPECT_EQ(ParseNumber("1.024,5"), 1024.5);
    SetLocale({});
}

TEST(Locale, ParseDateReadsLocaleOrderNamesAndTimes) {
    struct Case {
        const char* text;
        QDateTime expected;  // invalid: not a date
    } cases[] = {
        {"03/15/2010 10:20:30", utc(2010, 3, 15, 10, 20, 30)},
        {"15/03/2010 10:20:30", utc(2010, 3, 15, 10, 20, 30)},  // no 15th month: swapped
        {"3/15/10", utc(2010, 3, 15)},
        {"3/15/45", utc(1945, 3, 15)},
        {"2010-03-15 23:59", utc(2010, 3, 15, 23, 59)},
        {"Mon, 15 Mar 2010 10:20:30", utc(2010, 3, 15, 10, 20, 30)},
        {"March 15, 2010 1:05:09 PM", utc(2010, 3, 15, 13, 5, 9)},
        {"1/2/2010 12:00:00 AM", utc(2010, 1, 2)},
        {"10:20 PM", utc(1899, 12, 30, 22, 20)},
        {"00/00/00 00:00:00", {}},
        {"Mon, 15 Mar 2010 10:20:30 GMT", {}},
        {"2/30/2010", {}},
        {"3/15/2010 25:00", {}},
        {"13:00 PM", {}},
        {"abc", {}},
        {"", {}},
    };
    // A case whose expected value is invalid must parse to nothing; every other case must parse to
    // exactly that UTC moment. A time alone lands on 1899-12-30, and the two-digit years "10" and
    // "45" read as 2010 and 1945.
    for (const Case& c : cases) {
        std::optional<QDateTime> got = ParseDate(c.text);
        if (c.expected.isValid()) {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(*got, c.expected) << c.text;
        } else {
            EXPECT_FALSE(got.has_value()) << c.text;
        }
    }
    SetLocale(germanLike());
    // Digits that the default settings read month first give 3 April here.
    EXPECT_EQ(ParseDate("03.04.2010"), utc(2010, 4, 3));  // day first here
    SetLocale({});
}

TEST(Locale, GeneralDateFormAndLocaleItems) {
    struct Case {
        QDateTime value;
        const char* text;
    } cases[] = {
        {utc(2010, 3, 15, 2, 20, 30), "3/15/2010 2:20:30 AM"},
        {utc(2010, 3, 15, 13, 5, 9), "3/15/2010 1:05:09 PM"},
        {utc(2010, 3, 15), "3/15/2010"},             // midnight: the date alone
        {utc(1899, 12, 30, 22, 20), "10:20:00 PM"},  // day zero: the time alone
    };
    // The time carries its seconds even when they are zero, so 10:20 shows as "10:20:00 PM".
    for (const Case& c : cases) EXPECT_EQ(FormatGeneralDate(c.value), c.text);
    // Items are asked for by number: the default short date pattern comes back as "M/d/yyyy", and
    // an unknown number gives an empty string.
    EXPECT_EQ(GetLocaleInfo(31), "M/d/yyyy");
    EXPECT_EQ(GetLocaleInfo(14), ".");
    EXPECT_EQ(GetLocaleInfo(0x21), "0");
    EXPECT_EQ(GetLocaleInfo(99999), "");
    SetLocale(germanLike());
    EXPECT_EQ(FormatGeneralDate(utc(2010, 3, 5, 2, 20, 30)), "05.03.2010 02:20:30");
    EXPECT_EQ(GetLocaleInfo(31), "dd.MM.yyyy");
    // This item follows the settings: "0" by default and "1" under germanLike.
    EXPECT_EQ(GetLocaleInfo(0x21), "1");
    // A full weekday and month name, a two-digit year, a quoted literal and a short month name.
    EXPECT_EQ(FormatDateTime(QDate(2010, 3, 5), QTime(), "dddd, MMMM d, yy 'at' MMM"),
              "Friday, March 5, 10 at Mar");
    SetLocale({});
}
