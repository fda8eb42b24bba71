#pragma once
// A picture as the client handles it: an image with a handle. Copies share the image and the
// handle, so callers compare handles to find out whether a control already shows a picture.
#include <QPixmap>
#include <memory>

namespace forms {

class StdPicture {
  public:
    StdPicture() = default;
    // A new picture with a handle of its own.
    explicit StdPicture(const QPixmap& pixmap);

    // 0 for "no picture".
    long long Handle() const { return handle_; }
    bool IsNull() const { return !pixmap_ || pixmap_->isNull(); }
    const QPixmap& pixmap() const;
    // Size in pixels.
    int PixelWidth() const { return IsNull() ? 0 : pixmap_->width(); }
    int PixelHeight() const { return IsNull() ? 0 : pixmap_->height(); }

  private:
    std::shared_ptr<const QPixmap> pixmap_;
    long long handle_ = 0;
};

}  // namespace forms
