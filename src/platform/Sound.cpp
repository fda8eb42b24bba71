#include "platform/Sound.h"

#include <QApplication>

namespace platform {
namespace {
std::function<void(const QString&)>& recorder() {
    static std::function<void(const QString&)> r;
    return r;
}
}  // namespace

bool PlaySystemSound(const QString& alias) {
    if (alias.trimmed().isEmpty()) return false;
    if (auto r = recorder()) {
        r(alias);
        return true;
    }
    // The bell is queued to the display; nothing here waits for it.
    QApplication::beep();
    return true;
}

void SetSoundRecorder(std::function<void(const QString&)> r) {
    recorder() = std::move(r);
}

}  // namespace platform
