#include "core/Scheduler.h"

#include "platform/Locale.h"

Global<SchedulerClass> Scheduler;

QString SchedulerClass::GetLocaleString(long item) {
    try {
        return platform::GetLocaleInfo(int(item));
    } catch (...) {
        return QString();
    }
}
