#pragma once
// The client's skin, drawn by the program itself: title bands, window buttons, picture-button
// faces, message-box icons, the message-box header, the input-box background and the program
// icon. One look throughout: blue bands with a light top edge, light-grey bodies, rounded
// buttons that turn blue under the mouse.
#include <QPixmap>
#include <QSize>
#include <QStringList>

namespace artwork {

// The image of a key; a null pixmap for a key the skin does not have.
QPixmap Draw(const QString& key);
// The size in pixels the image of a key has, without drawing it; an empty size for a key the
// skin does not have.
QSize ImageSize(const QString& key);
// The program's mark (a white quill "Q" on a blue rounded square) at any size in pixels.
QPixmap ProgramMark(int size);

// The keys of the main window's two image lists, in list order.
QStringList ImageList1Keys();
QStringList ImageList4Keys();
// The keys of the sign-in window's image list.
QStringList LoginImageKeys();

// Colours of the skin (0x00BBGGRR, as the windows set them).
constexpr unsigned kBodyGrey = 0xF5F5F5;
constexpr unsigned kWhite = 0xFFFFFF;

}  // namespace artwork
