#pragma once
// The backup-side procedures are handed their lists, trees and forms by callers outside this
// program; one that holds nothing raises the runtime's error 91, which the procedure's own
// error handling then takes, instead of ending the program.
#include "platform/VbError.h"

namespace backupside {

inline VbError ObjectNotSet() {
    return VbError(91, QStringLiteral("Object variable or With block variable not set"));
}

// The object itself; error 91 when there is none.
template <class T>
T* Required(T* object) {
    if (!object) throw ObjectNotSet();
    return object;
}

}  // namespace backupside
