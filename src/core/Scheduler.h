#pragma once
// The Scheduler class of the shared code base; the restore client uses its locale reader.
#include <QString>

#include "platform/Global.h"

class SchedulerClass {
  public:
    // One item of the user's default locale by its number (31: the short-date pattern); "" when
    // the locale has no such item.
    QString GetLocaleString(long item);
};

extern Global<SchedulerClass> Scheduler;
