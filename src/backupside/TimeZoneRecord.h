#pragma once
// A time-zone record in the 44-byte layout of the system's stored time-zone value: three 32-bit
// biases and two date-time records, all little-endian.
#include <QByteArray>
#include <QtGlobal>

// When daylight time begins or ends. With Year 0 the record is a rule: occurrence Day (5: the
// last) of weekday DayOfWeek (0 Sunday to 6 Saturday) in Month; otherwise it is Month and Day
// of whatever year is tested. Milliseconds are not used.
struct ZoneDateRecord {
    qint16 Year = 0, Month = 0, DayOfWeek = 0, Day = 0, Hour = 0, Minute = 0, Second = 0,
           Milliseconds = 0;
};

struct TimeZoneRecord {
    qint32 Bias = 0;              // minutes to add to local standard time to get UTC
    qint32 StandardBias = 0;      // not used by the conversions
    qint32 DaylightBias = 0;      // minutes added as well during daylight time
    ZoneDateRecord StandardDate;  // daylight time ends
    ZoneDateRecord DaylightDate;  // daylight time begins

    // Reads the 44-byte layout; raises VbError 5 for any other length.
    static TimeZoneRecord FromBytes(const QByteArray& bytes);
};
