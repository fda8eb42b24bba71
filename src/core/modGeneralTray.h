#pragma once
// The tray icon of the main window and the main window's hooks: a left click on the icon
// minimizes the main window or brings it back, a right click pops up the tray menu; while the
// user drags the window's edges it keeps at least 500 x 500 pixels; a maximize command sizes it
// to the desktop work area instead of the system's maximize.
//
// The hooks are window procedures chained on the main window, each passing on what it does not
// handle: MaximizeWndProc, then MainWndProc, then TrayWndProc, then the window's own.
#include "platform/TrayIcon.h"
#include "platform/forms/WindowProc.h"

namespace forms {
class Form;
class Menu;
}  // namespace forms

// The message the tray icon sends its window for mouse events on it.
constexpr unsigned WM_TRAYCALLBACK = forms::WM_USER + 1001;  // 2025

struct TrayStateRecord {
    forms::Form* frmTray = nullptr;
    forms::Menu* objTrayMenu = nullptr;
    forms::WNDPROC lpPrevTrayProc = nullptr;
    forms::WNDPROC lpPrevMainProc = nullptr;
    forms::WNDPROC lpPrevMaxProc = nullptr;
    forms::HWND hMainWnd = nullptr;
    platform::NOTIFYICONDATA nidTray;
};
extern TrayStateRecord TrayState;

// Puts the icon up for the window (with strProductTitle as its tip) and installs the hooks.
// Does nothing while the icon is already up.
void AddToTray(forms::Form* frm, forms::Menu* trayMenu);
void SetTrayTip(const QString& tip);
// Takes the icon down and gives the window back the procedure it had before the hooks.
void RemoveFromTray();
void SubclassMainWindow();
// Drops the size and maximize hooks of the main window; the tray hook stays.
void UnsubclassMainWindow();

forms::LRESULT TrayWndProc(forms::HWND hwnd, unsigned msg, forms::WPARAM wParam,
                           forms::LPARAM lParam);
forms::LRESULT MainWndProc(forms::HWND hwnd, unsigned msg, forms::WPARAM wParam,
                           forms::LPARAM lParam);
forms::LRESULT MaximizeWndProc(forms::HWND hwnd, unsigned msg, forms::WPARAM wParam,
                               forms::LPARAM lParam);
