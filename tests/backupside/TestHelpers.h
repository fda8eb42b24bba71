#pragma once
#include <QStringList>
#include <functional>

#include "../support/TestSupport.h"
#include "platform/Collection.h"

// The trace lines written while f runs.
inline QStringList TracedBy(const std::function<void()>& f) {
    const int before = int(testing_support::TraceLines().size());
    f();
    return testing_support::TraceLines().mid(before);
}

// A UTF-16 record file (byte-order mark, CR LF after each line).
void WriteRecordFile(const QString& path, const QStringList& lines);

inline QStringList ItemsOf(const StringCollection& c) {
    return c.items();
}
