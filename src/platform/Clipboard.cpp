/*
 * Gives text access to the desktop clipboard. Each call fetches the clipboard anew and raises
 * VbError 521 when the application object is not a QGuiApplication or none exists.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/VbError.h"

namespace platform {

namespace {
QClipboard* clipboard() {
    QClipboard* c = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                        ? QGuiApplication::clipboard()
                        : nullptr;
    if (!c) throw VbError(521, QStringLiteral("Can't open Clipboard"));
    return c;
}
}  // namespace

void ClearClipboard() {
    clipboard()->clear();
}

void SetClipboardText(const QString& text) {
    clipboard()->setText(text);
}

QString ClipboardText() {
    return clipboard()->text();
}

}  // namespace platform
