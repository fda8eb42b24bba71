#include "platform/forms/Picture.h"

namespace forms {
namespace {
long long nextHandle() {
    static long long next = 0x1000;
    return next += 4;
}
}  // namespace

StdPicture::StdPicture(const QPixmap& pixmap)
    : pixmap_(std::make_shared<const QPixmap>(pixmap)),
      handle_(pixmap.isNull() ? 0 : nextHandle()) {}

const QPixmap& StdPicture::pixmap() const {
    static const QPixmap empty;
    return pixmap_ ? *pixmap_ : empty;
}

}  // namespace forms
