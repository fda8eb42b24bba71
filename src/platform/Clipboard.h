#pragma once
// The desktop's clipboard (text only).
#include <QString>

namespace platform {

// Empties the clipboard.
void ClearClipboard();
// Puts text on the clipboard, replacing what was there.
void SetClipboardText(const QString& text);
// The clipboard's text ("" when it holds none).
QString ClipboardText();

}  // namespace platform
