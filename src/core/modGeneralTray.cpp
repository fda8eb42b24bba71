/*
 * Puts the program's icon in the notification area and hooks window procedures. One hook sits on
 * the tray window for the icon's clicks, and two sit on the main window for its minimum track size
 * and its maximize command. TrayState keeps each replaced procedure, and every hook passes the
 * messages it does not handle on to the procedure it replaced.
 */
#include "core/modGeneralTray.h"

#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "platform/VbError.h"

TrayStateRecord TrayState;

namespace {
using vb::step;
}  // namespace

void AddToTray(forms::Form* frm, forms::Menu* trayMenu) {
    // A second call would chain the hooks onto themselves.
    if (platform::TrayIconPresent() && TrayState.frmTray) return;
    step([&] {
        TrayState.frmTray = frm;
        TrayState.objTrayMenu = trayMenu;
    });
    step([&] {
        TrayState.lpPrevTrayProc =
            forms::SetWindowLong(frm->hWnd(), forms::GWL_WNDPROC, &TrayWndProc);
    });
    step([&] {
        platform::NOTIFYICONDATA& nid = TrayState.nidTray;
        nid.uID = 0;
        nid.hWnd = frm->hWnd();
        nid.cbSize = sizeof(platform::NOTIFYICONDATA);
        nid.hIcon = Ruzud->ImageList1QM->ListImages(QStringLiteral("kx_blue")).Picture;
        nid.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON;
        nid.uCallbackMessage = WM_TRAYCALLBACK;
    });
    step([&] { platform::Shell_NotifyIcon(platform::NIM_ADD, TrayState.nidTray); });
    // The tip is set after the add, as a modify that carries only the tip flag.
    step([&] { SetTrayTip(strProductTitle); });
    // This handle is stored before SubclassMainWindow runs, because that step hooks the window the
    // handle names.
    step([&] { TrayState.hMainWnd = Ruzud->hWnd(); });
    step([&] { SubclassMainWindow(); });
    // This hook is installed after MainWndProc on the same window, so lpPrevMaxProc is
    // MainWndProc. Messages therefore pass through the maximize hook, then the main hook, then the
    // original procedure.
    step([&] {
        TrayState.lpPrevMaxProc =
            forms::SetWindowLong(Ruzud->hWnd(), forms::GWL_WNDPROC, &MaximizeWndProc);
    });
}

void SetTrayTip(const QString& tip) {
    step([&] {
        // The tip is cut to one character fewer than kTrayTipChars. uFlags becomes the tip flag
        // alone, so the modify changes only the tip.
        TrayState.nidTray.szTip = tip.left(platform::kTrayTipChars - 1);
        TrayState.nidTray.uFlags = platform::NIF_TIP;
        platform::Shell_NotifyIcon(platform::NIM_MODIFY, TrayState.nidTray);
    });
}

void RemoveFromTray() {
    Options->WriteTrace(QStringLiteral("Enter RemoveFromTray "));
    step([&] {
        TrayState.nidTray.uFlags = 0;
        platform::Shell_NotifyIcon(platform::NIM_DELETE, TrayState.nidTray);
    });
    // Only the tray window's procedure is restored here; the main window's hooks stay until
    // UnsubclassMainWindow.
    step([&] {
        if (TrayState.frmTray && TrayState.lpPrevTrayProc)
            forms::SetWindowLong(TrayState.frmTray->hWnd(), forms::GWL_WNDPROC,
                                 TrayState.lpPrevTrayProc);
    });
    Options->WriteTrace(QStringLiteral("Exit RemoveFromTray "));
}

void SubclassMainWindow() {
    step([&] {
        TrayState.lpPrevMainProc =
            forms::SetWindowLong(TrayState.hMainWnd, forms::GWL_WNDPROC, &MainWndProc);
    });
}

void UnsubclassMainWindow() {
    step([&] {
        // Setting lpPrevMainProc also drops MaximizeWndProc, because that hook sits above
        // MainWndProc.
        if (TrayState.hMainWnd && TrayState.lpPrevMainProc)
            forms::SetWindowLong(TrayState.hMainWnd, forms::GWL_WNDPROC, TrayState.lpPrevMainProc);
    });
}

forms::LRESULT TrayWndProc(forms::HWND hwnd, unsigned msg, forms::WPARAM wParam,
                           forms::LPARAM lParam) {
    try {
        if (msg == WM_TRAYCALLBACK) {
            // A left-button release toggles the main window. If the tray window is minimized, the
            // main window returns to normal, takes focus only when no backup or restore runs and
            // it is enabled, and the message still goes on. Otherwise the main window is minimized
            // and the message is consumed.
            if (lParam == forms::WM_LBUTTONUP) {
                if (TrayState.frmTray->WindowState() == forms::vbMinimized) {
                    Ruzud->setWindowState(forms::vbNormal);
                    if (!bBackupRunning && !bRestoreRunning && Ruzud->Enabled()) Ruzud->SetFocus();
                } else {
                    Ruzud->setWindowState(forms::vbMinimized);
                    return 0;
                }
            } else if (lParam == forms::WM_RBUTTONUP) {
                Ruzud->SysTrayMouseEventHandler();
                return 0;
            }
        }
    } catch (...) {
    }
    // This call is also reached after an error, so a tray message still goes on to the replaced
    // procedure.
    return forms::CallWindowProc(TrayState.lpPrevTrayProc, hwnd, msg, wParam, lParam);
}

forms::LRESULT MainWndProc(forms::HWND hwnd, unsigned msg, forms::WPARAM wParam,
                           forms::LPARAM lParam) {
    if (msg == forms::WM_GETMINMAXINFO) {
        // The minimum track size is 500 x 500. The message then goes to the default procedure, not
        // to the replaced one.
        if (auto* info = reinterpret_cast<forms::MINMAXINFO*>(lParam))
            info->ptMinTrackSize = QPoint(500, 500);
        return forms::DefWindowProc(hwnd, msg, wParam, lParam);
    }
    return forms::CallWindowProc(TrayState.lpPrevMainProc, hwnd, msg, wParam, lParam);
}

forms::LRESULT MaximizeWndProc(forms::HWND hwnd, unsigned msg, forms::WPARAM wParam,
                               forms::LPARAM lParam) {
    if (msg == forms::WM_SYSCOMMAND) {
        try {
            // A minimized window (which the system keeps above the screen's top) is restored
            // by any system command.
            if (Ruzud->Top() < 0 || Ruzud->WindowState() == forms::vbMinimized)
                wParam = forms::SC_RESTORE;
            // The system's own maximize never runs. Instead the button picture changes, the
            // restore bounds are kept, GetDesktopRectt sizes the window, and 0 is returned.
            if (wParam == forms::SC_MAXIMIZE) {
                Ruzud->PicMax->setPicture(
                    Ruzud->ImageList1QM->ListImages(QStringLiteral("kx_max_max")).Picture);
                Ruzud->KeepRestoreBounds();
                // Flagged first: the resize that follows sets the tray items by the flag.
                Ruzud->vbBMaximized = true;
                Ruzud->GetDesktopRectt();
                return 0;
            }
        } catch (...) {
        }
    }
    return forms::CallWindowProc(TrayState.lpPrevMaxProc, hwnd, msg, wParam, lParam);
}
