#pragma once
// System sounds. The client names a sound by its system alias ("SystemStart"); on this platform
// every alias sounds as the desktop's bell. Tests install a recorder that takes the aliases
// instead of sounding them.
#include <QString>
#include <functional>

namespace platform {

// Sounds the alias; asynchronous: returns at once. True when the sound was handed on.
bool PlaySystemSound(const QString& alias);
// While a recorder is set, PlaySystemSound hands it the alias and sounds nothing. An empty
// function sounds the bell again.
void SetSoundRecorder(std::function<void(const QString& alias)> recorder);

}  // namespace platform
