#pragma once
// The main window's own skin images: the header band behind the title and toolbar, the
// toolbar buttons in their looks, the remote pane's small buttons, the Restore button, the logo
// and the hand cursor. Same look as the rest of the skin (core/Artwork): blue title band, light
// bodies, blue under the mouse.
#include <QPixmap>
#include <QSize>
#include <QStringList>

namespace artwork {

// The image of a main-window key; a null pixmap for a key this set does not have.
QPixmap DrawMainWindow(const QString& key);

// The size in pixels the image of a main-window key has, without drawing it; an empty size for
// a key this set does not have.
QSize MainWindowImageSize(const QString& key);

// The keys this set adds to the main window's ImageList1QM and ImageList4QM, and the keys of
// ImageList4Zav.
QStringList MainWindowList1Keys();
QStringList MainWindowList4Keys();
QStringList MainWindowZavKeys();

}  // namespace artwork
