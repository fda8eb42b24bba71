/*
 * Keeps a table of replaced window procedures, with DefWindowProc for any window not in it, and
 * sends messages through whichever procedure a window has. DefWindowProc turns system commands
 * into Qt window-state changes or a form unload, and raises a flag meanwhile so the kit can tell
 * its own state change from a new request. Replacing a procedure queues a size-limits query whose
 * answer becomes the widget's minimum size.
 */
#include "platform/forms/WindowProc.h"

#include <QHash>
#include <QObject>

#include "platform/forms/Form.h"

namespace forms {
namespace {
// An entry leaves the table when its widget is destroyed, so a later widget at the same address
// starts with the default procedure.
QHash<HWND, WNDPROC>& procs() {
    static QHash<HWND, WNDPROC> p;
    return p;
}
bool& changingState() {
    static bool b = false;
    return b;
}

void setState(HWND hwnd, Qt::WindowStates add, Qt::WindowStates remove) {
    // The previous value is restored rather than cleared, so nested calls keep the flag set until
    // the outermost one returns.
    bool was = changingState();
    changingState() = true;
    hwnd->setWindowState((hwnd->windowState() & ~remove) | add);
    changingState() = was;
}
}  // namespace

bool DefWindowProcChangingState() {
    return changingState();
}

WNDPROC GetWindowProc(HWND hwnd) {
    if (!hwnd) return nullptr;
    return procs().value(hwnd, &DefWindowProc);
}

bool HasWindowProc(HWND hwnd) {
    return hwnd && GetWindowProc(hwnd) != &DefWindowProc;
}

WNDPROC SetWindowLong(HWND hwnd, int index, WNDPROC proc) {
    if (!hwnd || index != GWL_WNDPROC) return nullptr;
    WNDPROC old = GetWindowProc(hwnd);
    // Only the first replacement for a window hooks its destruction; later ones just overwrite the
    // entry.
    if (!procs().contains(hwnd))
        QObject::connect(hwnd, &QObject::destroyed, [hwnd] { procs().remove(hwnd); });
    // A null procedure is stored as DefWindowProc, so HasWindowProc then reports false.
    procs().insert(hwnd, proc ? proc : &DefWindowProc);
    // The size limits are asked for once the caller has kept the procedure it replaced (the
    // new one may pass the query on to it).
    QMetaObject::invokeMethod(
        hwnd, [hwnd] { ApplySizeLimits(hwnd); }, Qt::QueuedConnection);
    return old;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, msg, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) return 0;
    return CallWindowProc(GetWindowProc(hwnd), hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) return 0;
    if (msg == WM_SYSCOMMAND) {
        // The low four bits of wParam are masked off before comparing.
        switch (wParam & 0xFFF0) {
            case SC_MAXIMIZE:
                setState(hwnd, Qt::WindowMaximized, Qt::WindowMinimized);
                break;
            case SC_MINIMIZE:
                setState(hwnd, Qt::WindowMinimized, {});
                break;
            case SC_RESTORE:
                // Restore undoes a minimize first; only a window that is not minimized drops its
                // maximized state.
                if (hwnd->windowState() & Qt::WindowMinimized)
                    setState(hwnd, {}, Qt::WindowMinimized);
                else
                    setState(hwnd, {}, Qt::WindowMaximized);
                break;
            case SC_CLOSE:
                // Only the first loaded form whose window matches is unloaded.
                for (Form* f : Form::LoadedForms())
                    if (f->window() == hwnd) {
                        f->Unload(vbFormControlMenu);
                        break;
                    }
                break;
            default:
                break;
        }
    }
    return 0;
}

void ApplySizeLimits(HWND hwnd) {
    if (!hwnd) return;
    // The QPoints start at (0,0), so a procedure that fills nothing yields a 0x0 minimum, and
    // negative answers are clamped to 0.
    MINMAXINFO info;
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    hwnd->setMinimumSize(std::max(0, info.ptMinTrackSize.x()),
                         std::max(0, info.ptMinTrackSize.y()));
}

}  // namespace forms
