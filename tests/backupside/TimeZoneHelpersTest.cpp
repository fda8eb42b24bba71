// Local time and UTC with a zone record: the daylight test in both hemispheres, the n-th
// weekday of a month and the two conversions.
#include <gtest/gtest.h>

#include <QtEndian>

#include "TestHelpers.h"
#include "backupside/TimeZoneRecord.h"
#include "core/Options.h"
#include "platform/VbError.h"

// Forwards each call to the Options object, so the tests can reach the procedures through the
// short alias P.
class OptionsPrivateAccess {
  public:
    static bool IsDayLight(const QDateTime& d, const TimeZoneRecord& tz) {
        return Options->opt_IsDayLight(d, tz);
    }
    static QDateTime ToUtc(const QDateTime& d, const TimeZoneRecord& tz) {
        return Options->opt_LocalDateToUTC(d, tz);
    }
    static QDateTime ToLocal(const QDateTime& d, const TimeZoneRecord& tz) {
        return Options->opt_UTCToLocalDate(d, tz);
    }
    static QDateTime WeekDay(short y, short m, short dow, short n) {
        return Options->opt_WeekDayToDate(y, m, dow, n);
    }
    static QString StripNulls(const QString& s) { return Options->opt_StripNulls(s); }
};
using P = OptionsPrivateAccess;

namespace {

// Builds a UTC date-time, so the machine's own zone never enters the comparisons.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Day holds which occurrence of the weekday in the month is meant, with 5 meaning the last, unless
// Year is set.
ZoneDateRecord rule(qint16 month, qint16 dayOfWeek, qint16 occurrence, qint16 hour) {
    ZoneDateRecord r;
    r.Month = month;
    r.DayOfWeek = dayOfWeek;
    r.Day = occurrence;
    r.Hour = hour;
    return r;
}

// Pacific time: daylight from the second Sunday of March, 2:00, to the first Sunday of
// November, 2:00.
TimeZoneRecord pacific() {
    TimeZoneRecord tz;
    // Bias is in minutes added to local time to reach UTC, and DaylightBias is added on top during
    // daylight time: 480 - 60 gives 7 hours in summer.
    tz.Bias = 480;
    tz.DaylightBias = -60;
    tz.DaylightDate = rule(3, 0, 2, 2);
    tz.StandardDate = rule(11, 0, 1, 2);
    return tz;
}

// Sydney: daylight from the first Sunday of October, 2:00, to the first Sunday of April, 3:00.
TimeZoneRecord sydney() {
    TimeZoneRecord tz;
    // A negative bias is for a zone ahead of UTC: 08:00 local in summer, less 10 hours and 1 more,
    // gives 21:00 the day before.
    tz.Bias = -600;
    tz.DaylightBias = -60;
    tz.DaylightDate = rule(10, 0, 1, 2);
    tz.StandardDate = rule(4, 0, 1, 3);
    return tz;
}

}  // namespace

TEST(TimeZoneHelpers, DaylightTimeInBothHemispheres) {
    TimeZoneRecord southFixed;  // fixed days, daylight time across the new year
    southFixed.DaylightDate = rule(10, 0, 1, 2);
    // With Year set, Day is read as a day of the month, not as an occurrence.
    southFixed.DaylightDate.Year = 2001;
    southFixed.StandardDate = rule(3, 0, 31, 3);
    southFixed.StandardDate.Year = 2001;

    TimeZoneRecord fixed;  // the same month and day every year
    fixed.DaylightDate = rule(3, 0, 25, 1);
    fixed.DaylightDate.Year = 2001;
    fixed.StandardDate = rule(10, 0, 28, 2);
    fixed.StandardDate.Year = 2001;

    struct Case {
        const char* zone;
        TimeZoneRecord tz;
        QDateTime date;
        bool daylight;
    } cases[] = {
        {"pacific summer", pacific(), at(2024, 7, 1, 12), true},
        {"pacific winter", pacific(), at(2024, 1, 15, 12), false},
        {"pacific begin", pacific(), at(2024, 3, 10, 2), false},
        {"pacific after begin", pacific(), at(2024, 3, 10, 2, 0, 1), true},
        {"pacific before end", pacific(), at(2024, 11, 3, 1, 59, 59), true},
        {"pacific end", pacific(), at(2024, 11, 3, 2), false},
        {"pacific year end", pacific(), at(2024, 12, 31, 23, 59), false},
        {"sydney summer", sydney(), at(2024, 1, 15, 12), true},
        {"sydney new year", sydney(), at(2024, 12, 31, 23), true},
        {"sydney first second of the year", sydney(), at(2025, 1, 1, 0, 0, 1), true},
        {"sydney winter", sydney(), at(2024, 7, 1, 12), false},
        {"sydney begin", sydney(), at(2024, 10, 6, 2), false},
        {"sydney after begin", sydney(), at(2024, 10, 6, 2, 0, 1), true},
        {"sydney before end", sydney(), at(2024, 4, 7, 2, 59, 59), true},
        {"sydney end", sydney(), at(2024, 4, 7, 3), false},
        {"no daylight time", TimeZoneRecord{}, at(2024, 7, 1, 12), false},
        {"no daylight time, new year", TimeZoneRecord{}, at(2024, 1, 1), false},
        {"fixed dates", fixed, at(2024, 3, 25, 1, 0, 1), true},
        {"fixed dates, after", fixed, at(2024, 10, 28, 2, 0, 1), false},
        {"southern fixed dates, summer", southFixed, at(2024, 2, 1), true},
        {"southern fixed dates, winter", southFixed, at(2024, 6, 1), false},
        {"southern fixed dates, end", southFixed, at(2024, 3, 31, 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(P::IsDayLight(c.date, c.tz), c.daylight);
    }
}

TEST(TimeZoneHelpers, NthWeekdayOfAMonth) {
    struct Case {
        // Weekdays count from 0 for Sunday. An occurrence beyond the month's count gives the last
        // such weekday, and month 0 gives the zero date.
        short year, month, dayOfWeek, n;
        QDateTime expected;
    } cases[] = {
        {2024, 3, 0, 2, at(2024, 3, 10)},    // second Sunday
        {2024, 2, 4, 5, at(2024, 2, 29)},    // a leap February has five Thursdays
        {2023, 2, 4, 5, at(2023, 2, 23)},    // only four: the last one
        {2024, 12, 2, 5, at(2024, 12, 31)},  // the month's last day
        {2024, 11, 0, 1, at(2024, 11, 3)},
        {2024, 0, 0, 1, at(1899, 12, 30)},  // no month: the zero date
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::WeekDay(c.year, c.month, c.dayOfWeek, c.n), c.expected)
            << c.year << "-" << c.month << " weekday " << c.dayOfWeek << " #" << c.n;
}

// Every case is converted in both directions, so the two procedures must agree; several cases
// cross midnight or the year.
TEST(TimeZoneHelpers, LocalTimeAndUtc) {
    struct Case {
        const char* what;
        TimeZoneRecord tz;
        QDateTime local, utc;
    } cases[] = {
        {"pacific summer", pacific(), at(2024, 7, 1, 10, 30, 15), at(2024, 7, 1, 17, 30, 15)},
        {"pacific winter evening", pacific(), at(2024, 1, 15, 20), at(2024, 1, 16, 4)},
        {"sydney after midnight", sydney(), at(2024, 7, 1, 0, 30), at(2024, 6, 30, 14, 30)},
        {"sydney summer", sydney(), at(2024, 1, 15, 8), at(2024, 1, 14, 21)},
        {"sydney new year", sydney(), at(2025, 1, 1, 0, 30), at(2024, 12, 31, 13, 30)},
        {"pacific new year", pacific(), at(2024, 12, 31, 19), at(2025, 1, 1, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(P::ToUtc(c.local, c.tz), c.utc);
        EXPECT_EQ(P::ToLocal(c.utc, c.tz), c.local);
    }
}

TEST(TimeZoneHelpers, StripNulls) {
    // Text is cut at the first null character, so a leading null leaves nothing.
    EXPECT_EQ(P::StripNulls(QString("abc") + QChar(0) + "def"), "abc");
    EXPECT_EQ(P::StripNulls(QString(QChar(0)) + "x"), "");
    EXPECT_EQ(P::StripNulls("plain"), "plain");
}

TEST(TimeZoneHelpers, ZoneRecordFromItsStoredBytes) {
    // Three little-endian 32-bit values sit at offsets 0, 4 and 8, with Bias first and
    // DaylightBias last. Then come eight 16-bit values for the standard date at 12 and eight for
    // the daylight date at 28, for 44 bytes in all.
    QByteArray bytes(44, '\0');
    auto* p = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<qint32>(480, p);
    qToLittleEndian<qint32>(0, p + 4);
    qToLittleEndian<qint32>(-60, p + 8);
    // Month is at index 1 and the occurrence Day at index 3. These are pacific()'s rules, so the
    // decoded record must give daylight time in summer.
    const qint16 standard[8] = {0, 11, 0, 1, 2, 0, 0, 0};
    const qint16 daylight[8] = {0, 3, 0, 2, 2, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        qToLittleEndian<qint16>(standard[i], p + 12 + 2 * i);
        qToLittleEndian<qint16>(daylight[i], p + 28 + 2 * i);
    }
    const TimeZoneRecord tz = TimeZoneRecord::FromBytes(bytes);
    EXPECT_EQ(tz.Bias, 480);
    EXPECT_EQ(tz.DaylightBias, -60);
    EXPECT_EQ(tz.StandardDate.Month, 11);
    EXPECT_EQ(tz.DaylightDate.Day, 2);
    EXPECT_TRUE(P::IsDayLight(at(2024, 7, 1, 12), tz));
    // A buffer one byte short is refused with a VbError.
    EXPECT_THROW(TimeZoneRecord::FromBytes(bytes.left(43)), VbError);
}
