/*
 * Keeps one process-wide tray state that Shell_NotifyIcon fills on add and modify and clears on
 * delete, and mirrors it onto a QSystemTrayIcon when the desktop has a notification area.
 * Activations of that icon become mouse messages, which deliver sends to the window named at add
 * time as its callback message; SimulateTrayMouse takes the same path. The query functions read
 * only the state, so they answer the same whether or not a system icon exists.
 */
#include "platform/TrayIcon.h"

#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>

#include "platform/InputHold.h"

namespace platform {
namespace {
// present marks an added icon; data keeps only the fields copied in by add and modify; icon stays
// null until a system icon is made and becomes null again when that icon is deleted.
struct TrayState {
    bool present = false;
    NOTIFYICONDATA data;
    QPointer<QSystemTrayIcon> icon;
};
TrayState& tray() {
    static TrayState t;
    return t;
}

// A click on the icon is the user's input too: while input is held it comes in its turn.
void deliver(unsigned mouseMessage) {
    InputHold::InTurn([mouseMessage] {
        TrayState& t = tray();
        // The checks run inside the callback, so they use the state at the time it runs; a zero
        // window or a zero callback message sends nothing.
        if (!t.present || !t.data.hWnd || !t.data.uCallbackMessage) return;
        forms::SendMessage(t.data.hWnd, t.data.uCallbackMessage, t.data.uID, mouseMessage);
    });
}

void createSystemIcon() {
    TrayState& t = tray();
    // A second call keeps the existing icon, and without a notification area no icon is made.
    if (t.icon || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    t.icon = new QSystemTrayIcon;
    QObject::connect(t.icon, &QSystemTrayIcon::activated,
                     [](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                             case QSystemTrayIcon::Trigger:
                                 deliver(forms::WM_LBUTTONUP);
                                 break;
                             case QSystemTrayIcon::Context:
                                 deliver(forms::WM_RBUTTONUP);
                                 break;
                             case QSystemTrayIcon::DoubleClick:
                                 deliver(forms::WM_LBUTTONDBLCLK);
                                 break;
                             case QSystemTrayIcon::MiddleClick:
                                 deliver(forms::WM_MBUTTONUP);
                                 break;
                             default:
                                 break;
                         }
                     });
}

void showState() {
    TrayState& t = tray();
    if (!t.icon) return;
    t.icon->setIcon(t.data.hIcon.IsNull() ? QIcon() : QIcon(t.data.hIcon.pixmap()));
    t.icon->setToolTip(t.data.szTip);
    t.icon->setVisible(t.present);
}
}  // namespace

bool Shell_NotifyIcon(int message, const NOTIFYICONDATA& data) {
    TrayState& t = tray();
    switch (message) {
        case NIM_ADD:
            if (t.present) return false;
            t.present = true;
            // Add starts from empty fields and keeps only the identity fields, then falls through
            // so that the flagged fields are applied as a modify would apply them.
            t.data = NOTIFYICONDATA{};
            t.data.cbSize = data.cbSize;
            t.data.hWnd = data.hWnd;
            t.data.uID = data.uID;
            [[fallthrough]];
        case NIM_MODIFY:
            if (!t.present) return false;
            if (data.uFlags & NIF_MESSAGE) t.data.uCallbackMessage = data.uCallbackMessage;
            if (data.uFlags & NIF_ICON) t.data.hIcon = data.hIcon;
            // The tip is cut to 127 characters, one short of kTrayTipChars, which leaves room for
            // the terminating NUL.
            if (data.uFlags & NIF_TIP) t.data.szTip = data.szTip.left(kTrayTipChars - 1);
            createSystemIcon();
            showState();
            return true;
        case NIM_DELETE:
            if (!t.present) return false;
            t.present = false;
            t.data = NOTIFYICONDATA{};
            if (t.icon) {
                t.icon->hide();
                delete t.icon.data();
            }
            return true;
        default:
            return false;
    }
}

bool TrayIconPresent() {
    return tray().present;
}
QString TrayIconTip() {
    return tray().present ? tray().data.szTip : QString();
}
long long TrayIconHandle() {
    return tray().present ? tray().data.hIcon.Handle() : 0;
}
bool TrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}
void SimulateTrayMouse(unsigned mouseMessage) {
    deliver(mouseMessage);
}

}  // namespace platform
