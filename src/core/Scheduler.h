#pragma once
// The Scheduler class of the shared code base; the restore client uses its locale reader and
// the sort key of the session-log list.
#include <QString>

#include "platform/Global.h"

class SchedulerClass {
  public:
    // The sort key of a session start written as month, day and year joined by "-" or "/", one
    // or two blanks and the time ("03-05-2024  10:20:30"): year, month, day, hour and minute,
    // twelve digits for such a text; keys compare as text. Cut by position, not checked: a text
    // of another shape gives a key of whatever stands at those positions.
    QString Sch_SortBuildDate(const QString& Bdate);
    // One item of the user's default locale by its number (31: the short-date pattern); "" when
    // the locale has no such item.
    QString GetLocaleString(long item);
};

extern Global<SchedulerClass> Scheduler;
