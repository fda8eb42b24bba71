#pragma once
// The named mutex of the single-instance guard, as a per-user lock file held with flock().
#include <QString>

namespace platform {

enum class InstanceLock { Acquired, HeldElsewhere, Failed };

// Takes the lock of the given name for the life of the process. The name's "\" becomes "_".
// The lock lives in the first usable folder of InstanceLockFolder's list. On Failed,
// errorNumber gets the system's error number and reason (when given) a sentence that tells
// the user why no lock could be taken.
InstanceLock AcquireInstanceLock(const QString& name, int* errorNumber = nullptr,
                                 QString* reason = nullptr);

// True when another process holds the lock of that name. A lock this process holds is not
// another instance; a lock nobody holds is taken (and kept) by this process.
bool AnotherInstanceRunning(const QString& name);

// The folder that holds the lock files: a folder of the user's own that nobody else can write
// to. The first usable of $XDG_RUNTIME_DIR, ~/.cache/orvane-lock, ~/.orvane-lock and
// <temporary folder>/orvane-<uid>; the last three are made (owner-only) when missing. A folder
// that belongs to another user, or that another user could write to, is passed over, so that
// nobody else can hold or block our lock. A folder (or the home folder) that cannot be looked
// at for any reason but its absence ends the search with "": it may hold another copy's lock,
// and a copy that took the next folder would run beside it. "" when none can be used; why
// (when given) then says what was wrong with each. Overridable for tests.
QString InstanceLockFolder(QString* why = nullptr);
void SetInstanceLockFolder(const QString& folder);

}  // namespace platform
