#pragma once
// A picture as the client handles it: an image with a handle. Copies share the image and the
// handle, so callers compare handles to find out whether a control already shows a picture.
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <functional>
#include <memory>

namespace forms {

class StdPicture {
  public:
    StdPicture() = default;
    // A new picture with a handle of its own.
    explicit StdPicture(const QPixmap& pixmap);
    // A new picture of a known size whose pixels are drawn when they are first needed (when
    // it is painted, or pixmap() is asked for): a hidden window can take its pictures, size
    // its controls to them and compare their handles without drawing any of them.
    StdPicture(QSize size, std::function<QPixmap()> draw);

    // 0 for "no picture".
    long long Handle() const { return handle_; }
    bool IsNull() const;
    // The image, drawn now when it was still to be drawn.
    const QPixmap& pixmap() const;
    // Whether the image has been drawn (always true for a picture made from an image).
    bool IsDrawn() const;
    // An icon of the picture that draws it only when the icon is first painted.
    QIcon Icon() const;
    // Size in pixels.
    int PixelWidth() const { return size().width(); }
    int PixelHeight() const { return size().height(); }

  private:
    struct Source;
    QSize size() const;
    std::shared_ptr<Source> source_;
    long long handle_ = 0;
};

}  // namespace forms
