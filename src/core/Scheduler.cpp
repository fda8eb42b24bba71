#include "core/Scheduler.h"

#include "core/Options.h"
#include "platform/Locale.h"
#include "platform/VbStrings.h"

Global<SchedulerClass> Scheduler;

namespace {

// The separator of a time text: the non-digits from the start up to the first digit that follows
// one of them (blanks at either end of what is collected are dropped as it grows).
QString timeSeparatorOf(const QString& text) {
    QString collected;
    for (QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            if (!collected.isEmpty()) break;
            continue;
        }
        collected = platform::Trim(collected + c);
    }
    return collected;
}

// The text split at every occurrence of sep; an empty text has no piece, an empty separator
// leaves the text whole.
QStringList splitAt(const QString& text, const QString& sep) {
    if (text.isEmpty()) return {};
    if (sep.isEmpty()) return {text};
    return text.split(sep, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString twoDigits(const QString& part) {
    return part.size() == 1 ? QStringLiteral("0") + part : part;
}

}  // namespace

QString SchedulerClass::Sch_SortBuildDate(const QString& Bdate) {
    try {
        // The time as the system writes it ("H:mm" with its own separator) tells the separator
        // to cut at; a text that is no date and time is looked at as it is.
        QString timeText = Bdate;
        if (std::optional<QDateTime> when = platform::ParseDate(Bdate)) {
            const QTime t = when->time();
            timeText = QString::number(t.hour()) + platform::CurrentLocale().timeSeparator +
                       QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
        }
        const QStringList pieces = splitAt(Bdate, timeSeparatorOf(timeText));
        const QString hour =
            pieces.isEmpty() ? QStringLiteral("0") : platform::Trim(pieces[0].right(2));
        const QString minute = pieces.size() < 2 ? QStringLiteral("0") : platform::Trim(pieces[1]);
        return Bdate.mid(6, 4) + Bdate.mid(0, 2) + Bdate.mid(3, 2) + twoDigits(hour) +
               twoDigits(minute);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure Sch_SortBuildDate of Class Module Scheduler"));
        return QString();
    }
}

QString SchedulerClass::GetLocaleString(long item) {
    try {
        return platform::GetLocaleInfo(int(item));
    } catch (...) {
        return QString();
    }
}
