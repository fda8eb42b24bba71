#pragma once
// The named mutex of the single-instance guard, as a per-user lock file held with flock().
#include <QString>

namespace platform {

enum class InstanceLock { Acquired, HeldElsewhere, Failed };

// Takes the lock of the given name for the life of the process. The name's "\" becomes "_".
// The lock lives in $XDG_RUNTIME_DIR, else in ~/.cache/orvane-lock, else in /tmp/orvane-<uid>;
// each is a folder of the user's own, so another user's lock can never block ours.
InstanceLock AcquireInstanceLock(const QString& name, int* errorNumber = nullptr);

// True when another process holds the lock of that name. A lock this process holds is not
// another instance; a lock nobody holds is taken (and kept) by this process.
bool AnotherInstanceRunning(const QString& name);

// The folder that holds the lock files (owner-only); overridable for tests.
QString InstanceLockFolder();
void SetInstanceLockFolder(const QString& folder);

}  // namespace platform
