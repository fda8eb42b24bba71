#pragma once
// The notification-area icon: the shell's notify-icon calls over QSystemTrayIcon. Mouse clicks
// on the icon reach the owning window's procedure as its callback message, with the mouse
// message (WM_LBUTTONUP, WM_RBUTTONUP, ...) in lParam. Where the desktop has no notification
// area the icon's state is still kept, and tests report clicks with SimulateTrayMouse.
#include <QString>
#include <cstdint>

#include "platform/forms/Picture.h"
#include "platform/forms/WindowProc.h"

namespace platform {

constexpr int NIM_ADD = 0;
constexpr int NIM_MODIFY = 1;
constexpr int NIM_DELETE = 2;
constexpr unsigned NIF_MESSAGE = 1;
constexpr unsigned NIF_ICON = 2;
constexpr unsigned NIF_TIP = 4;
// Characters of the tip, the terminating NUL included.
constexpr int kTrayTipChars = 128;

struct NOTIFYICONDATA {
    std::uint32_t cbSize = 0;
    forms::HWND hWnd = nullptr;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    forms::StdPicture hIcon;
    QString szTip;  // at most kTrayTipChars - 1 characters are shown
};

// NIM_ADD, NIM_MODIFY (the fields named by uFlags) or NIM_DELETE. True when done.
bool Shell_NotifyIcon(int message, const NOTIFYICONDATA& data);

// What the notification area shows now.
bool TrayIconPresent();
QString TrayIconTip();
long long TrayIconHandle();
// True when the desktop has a notification area (else the icon exists only as state).
bool TrayAvailable();
// Reports a mouse message on the icon to its window, as a click on it would.
void SimulateTrayMouse(unsigned mouseMessage);

}  // namespace platform
