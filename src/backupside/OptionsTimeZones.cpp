// The time-zone conversions of the Options class: local time to UTC and back with a zone
// record, the daylight-time test and the n-th weekday of a month.
#include <QtEndian>

#include "backupside/TimeZoneRecord.h"
#include "core/Options.h"
#include "platform/VbError.h"

namespace {

const QDateTime kZeroDate(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);

// A day from year, month and day as the runtime builds one: a month or day outside its range
// carries into the neighbouring months and years.
QDateTime dateSerial(int year, int month, int day) {
    const int months = year * 12 + (month - 1);
    const int y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int m = months - y * 12 + 1;
    const QDate first(y, m, 1);
    if (!first.isValid()) throw VbError::InvalidCall();
    const QDate d = first.addDays(day - 1);
    if (!d.isValid()) throw VbError::InvalidCall();
    return QDateTime(d, QTime(0, 0), Qt::UTC);
}

qint64 timeSerial(qint64 hour, qint64 minute, qint64 second) {
    return hour * 3600 + minute * 60 + second;
}

int weekday0(const QDate& d) {
    return d.dayOfWeek() % 7;  // Sunday 0 ... Saturday 6
}

// The calendar day of date with the given time of day (which may run past either midnight).
QDateTime dayPlus(const QDateTime& date, qint64 seconds) {
    return QDateTime(date.date(), QTime(0, 0), Qt::UTC).addSecs(seconds);
}

void traceFailure(const char* name, const std::exception& e) {
    Options->WriteTrace(QLatin1String(name) + QStringLiteral(" , Reason: ") + ErrDescription(e));
}

}  // namespace

TimeZoneRecord TimeZoneRecord::FromBytes(const QByteArray& bytes) {
    if (bytes.size() != 44) throw VbError::InvalidCall();
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    auto readDate = [&](int at) {
        ZoneDateRecord d;
        qint16* fields[8] = {&d.Year, &d.Month,  &d.DayOfWeek, &d.Day,
                             &d.Hour, &d.Minute, &d.Second,    &d.Milliseconds};
        for (int i = 0; i < 8; ++i) *fields[i] = qFromLittleEndian<qint16>(p + at + 2 * i);
        return d;
    };
    TimeZoneRecord tz;
    tz.Bias = qFromLittleEndian<qint32>(p);
    tz.StandardBias = qFromLittleEndian<qint32>(p + 4);
    tz.DaylightBias = qFromLittleEndian<qint32>(p + 8);
    tz.StandardDate = readDate(12);
    tz.DaylightDate = readDate(28);
    return tz;
}

QDateTime OptionsClass::opt_WeekDayToDate(short year, short month, short dayOfWeek, short n) {
    QDateTime result = kZeroDate;
    try {
        int count = 0;
        for (int day = 1; day <= 31; ++day) {
            const QDateTime d = dateSerial(year, month, day);
            if (d.date().month() > month) break;  // past the month's end
            if (weekday0(d.date()) == dayOfWeek) {
                ++count;
                result = d;
                if (count == n) break;
            }
        }
    } catch (const std::exception& e) {
        traceFailure("opt_WeekDayToDate", e);
    }
    return result;
}

bool OptionsClass::opt_IsDayLight(const QDateTime& date, const TimeZoneRecord& tz) {
    try {
        const int year = date.date().year();
        auto limit = [&](const ZoneDateRecord& r) {
            const QDateTime day = r.Year != 0
                                      ? dateSerial(year, r.Month, r.Day)
                                      : opt_WeekDayToDate(short(year), r.Month, r.DayOfWeek, r.Day);
            return day.addSecs(timeSerial(r.Hour, r.Minute, r.Second));
        };
        const QDateTime begin = limit(tz.DaylightDate);
        const QDateTime end = limit(tz.StandardDate);
        if (begin < end) return date > begin && date < end;
        // Daylight time across the new year (the southern hemisphere): from its begin to the
        // year's end and from the year's start to its end.
        if (begin > end) return date > begin || date < end;
        return false;  // no daylight time
    } catch (const std::exception& e) {
        traceFailure("opt_IsDayLight", e);
        return false;
    }
}

QDateTime OptionsClass::opt_LocalDateToUTC(const QDateTime& localDate, const TimeZoneRecord& tz) {
    QDateTime result;
    try {
        const bool daylight = opt_IsDayLight(localDate, tz);
        const QTime t = localDate.time();
        const qint64 minute = t.minute() + qint64(tz.Bias) + (daylight ? tz.DaylightBias : 0);
        result = dayPlus(localDate, timeSerial(t.hour(), minute, t.second()));
    } catch (const std::exception& e) {
        traceFailure("opt_LocalDateToUTC", e);
    }
    return result.isValid() ? result : kZeroDate;
}

QDateTime OptionsClass::opt_UTCToLocalDate(const QDateTime& utcDate, const TimeZoneRecord& tz) {
    QDateTime result;
    try {
        const QTime t = utcDate.time();
        result = dayPlus(
            utcDate,
            timeSerial(t.hour(), qint64(t.minute()) - tz.Bias - tz.DaylightBias, t.second()));
        if (!opt_IsDayLight(result, tz))
            result =
                dayPlus(utcDate, timeSerial(t.hour(), qint64(t.minute()) - tz.Bias, t.second()));
    } catch (const std::exception& e) {
        traceFailure("opt_UTCToLocalDate", e);
    }
    return result.isValid() ? result : kZeroDate;
}

QString OptionsClass::opt_StripNulls(const QString& text) {
    const int at = text.indexOf(QChar(0));
    return at < 0 ? text : text.left(at);
}
