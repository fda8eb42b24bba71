#pragma once
// Window procedures: every window has one procedure that receives its messages. A program can
// replace it (keeping the one it replaced and passing on what it does not handle), send it
// messages, and fall back on the default procedure. The kit turns the window system's maximize
// and close requests into system-command messages, and applies the minimum tracking size that
// the procedure answers to a size-limits query, for windows whose procedure was replaced.
#include <QPoint>
#include <QWidget>
#include <cstdint>

namespace forms {

using HWND = QWidget*;
using WPARAM = std::intptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND, unsigned, WPARAM, LPARAM);

constexpr int GWL_WNDPROC = -4;

constexpr unsigned WM_GETMINMAXINFO = 36;
constexpr unsigned WM_SYSCOMMAND = 274;
constexpr unsigned WM_MOUSEMOVE = 512;
constexpr unsigned WM_LBUTTONDOWN = 513;
constexpr unsigned WM_LBUTTONUP = 514;
constexpr unsigned WM_LBUTTONDBLCLK = 515;
constexpr unsigned WM_RBUTTONDOWN = 516;
constexpr unsigned WM_RBUTTONUP = 517;
constexpr unsigned WM_MBUTTONUP = 520;
constexpr unsigned WM_USER = 1024;

constexpr WPARAM SC_MINIMIZE = 61472;
constexpr WPARAM SC_MAXIMIZE = 61488;
constexpr WPARAM SC_CLOSE = 61536;
constexpr WPARAM SC_RESTORE = 61728;

// The size-limits record of WM_GETMINMAXINFO (its address travels in lParam); pixels.
struct MINMAXINFO {
    QPoint ptReserved;
    QPoint ptMaxSize;
    QPoint ptMaxPosition;
    QPoint ptMinTrackSize;
    QPoint ptMaxTrackSize;
};

// Replaces the window procedure (index GWL_WNDPROC) and returns the one it replaced; a window
// that was never given one has DefWindowProc. Returns nullptr for no window or another index.
WNDPROC SetWindowLong(HWND hwnd, int index, WNDPROC proc);
WNDPROC GetWindowProc(HWND hwnd);
// True when the window's procedure is not the default one.
bool HasWindowProc(HWND hwnd);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam);
// Sends the message to the window's current procedure and returns its answer.
LRESULT SendMessage(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam);
// The default handling: system commands minimize, maximize, restore and close the window.
LRESULT DefWindowProc(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam);

// For the kit: asks the procedure for the size limits and applies the minimum tracking size.
void ApplySizeLimits(HWND hwnd);
// True while the default procedure itself changes a window's state (no new system command).
bool DefWindowProcChangingState();

}  // namespace forms
