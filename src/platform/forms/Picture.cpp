#include "platform/forms/Picture.h"

#include <QIconEngine>
#include <QPainter>

namespace forms {
namespace {
long long nextHandle() {
    static long long next = 0x1000;
    return next += 4;
}
}  // namespace

// Knows the picture's size at once; the first request for pixels draws the picture and hands
// the work to an ordinary icon of the drawn image (disabled and selected looks included).
class PictureIconEngine : public QIconEngine {
  public:
    explicit PictureIconEngine(const StdPicture& picture) : picture_(picture) {}
    QIconEngine* clone() const override { return new PictureIconEngine(picture_); }
    bool isNull() override { return picture_.IsNull(); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        QSize actual(picture_.PixelWidth(), picture_.PixelHeight());
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return drawn().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(picture_.PixelWidth(), picture_.PixelHeight())};
    }

  private:
    const QIcon& drawn() {
        if (icon_.isNull() && !picture_.IsNull()) icon_ = QIcon(picture_.pixmap());
        return icon_;
    }
    StdPicture picture_;
    QIcon icon_;
};

// Shared by the copies of one picture, so that the image is drawn once for all of them.
struct StdPicture::Source {
    QPixmap pixmap;
    // The size the image will have, and how to draw it, until it is drawn.
    QSize size;
    std::function<QPixmap()> draw;
};

StdPicture::StdPicture(const QPixmap& pixmap)
    : source_(std::make_shared<Source>(Source{pixmap, pixmap.size(), nullptr})),
      handle_(pixmap.isNull() ? 0 : nextHandle()) {}

StdPicture::StdPicture(QSize size, std::function<QPixmap()> draw)
    : source_(std::make_shared<Source>(Source{QPixmap(), size, std::move(draw)})),
      handle_(size.isEmpty() || !source_->draw ? 0 : nextHandle()) {
    if (!handle_) source_->draw = nullptr;
}

bool StdPicture::IsNull() const {
    return handle_ == 0;
}

bool StdPicture::IsDrawn() const {
    return !source_ || !source_->draw;
}

QSize StdPicture::size() const {
    return IsNull() ? QSize(0, 0) : source_->size;
}

QIcon StdPicture::Icon() const {
    if (IsNull()) return QIcon();
    return QIcon(new PictureIconEngine(*this));
}

const QPixmap& StdPicture::pixmap() const {
    static const QPixmap empty;
    if (!source_) return empty;
    if (source_->draw) {
        std::function<QPixmap()> draw = std::move(source_->draw);
        source_->draw = nullptr;
        // The image keeps the size its picture was given: controls were laid out with it.
        QPixmap drawn = draw();
        if (drawn.size() != source_->size && !drawn.isNull())
            drawn = drawn.scaled(source_->size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        source_->pixmap = drawn;
    }
    return source_->pixmap;
}

}  // namespace forms
