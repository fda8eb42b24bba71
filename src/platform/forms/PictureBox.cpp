/*
 * Backs both PictureBox and Image with one PictureSurface widget. The surface holds the picture,
 * the background settings and a canvas pixmap for PaintPicture drawing, and paints them on every
 * paint event. The controls set the surface's fields and call update(). PictureBox converts twips
 * to pixels for drawing and sizing, while Image leaves its surface without a background.
 */
#include "platform/forms/PictureBox.h"

#include <QPainter>

#include "platform/forms/Label.h"
#include "platform/forms/Screen.h"

namespace forms {

// Draws the background, the picture (at its own size, or stretched) and the persistent
// drawing layer, in that order.
class PictureSurface : public QWidget {
  public:
    explicit PictureSurface(QWidget* parent) : QWidget(parent) {}
    StdPicture picture;
    bool stretch = false;
    bool opaque = true;
    bool border = false;
    QColor back = QColor(240, 240, 240);
    // What PaintPicture has drawn; null until the first call and again after Cls.
    QPixmap canvas;

    // Grows to cover both the widget and what is already drawn, never shrinking, and copies the
    // old drawing into the top-left of the new pixmap. A zero size still gets a 1x1 pixmap so the
    // painter has a target.
    void ensureCanvas() {
        QSize need = size().expandedTo(canvas.size());
        if (canvas.size() == need && !canvas.isNull()) return;
        QPixmap grown(need.isEmpty() ? QSize(1, 1) : need);
        grown.fill(Qt::transparent);
        if (!canvas.isNull()) {
            QPainter p(&grown);
            p.drawPixmap(0, 0, canvas);
        }
        canvas = grown;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (opaque) p.fillRect(rect(), back);
        // picture.pixmap() draws a picture that was still to be drawn, so the first paint is where
        // a lazily drawn picture gets its pixels.
        if (!picture.IsNull()) {
            // A control switched off by itself (not merely inside a disabled window) shows
            // its picture faded, so that the user sees it cannot be used.
            if (testAttribute(Qt::WA_ForceDisabled)) p.setOpacity(0.4);
            if (stretch)
                p.drawPixmap(rect(), picture.pixmap());
            else
                p.drawPixmap(0, 0, picture.pixmap());
        }
        // Reset so that the faded look applies only to the picture, not to the canvas or the
        // frames.
        p.setOpacity(1.0);
        if (!canvas.isNull()) p.drawPixmap(0, 0, canvas);
        if (border) {
            p.setPen(QColor(128, 128, 128));
            // Shrunk by one pixel because a one-pixel pen's outline reaches one pixel past the
            // right and bottom edges.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        // A picture box that the keyboard reaches (a picture button) shows that it has the
        // focus with a dotted frame just inside its face, as push buttons do.
        if (hasFocus()) {
            QPen dots(QColor(0, 0, 0));
            dots.setStyle(Qt::DotLine);
            p.setPen(dots);
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect().adjusted(3, 3, -4, -4));
        }
    }
    void focusInEvent(QFocusEvent* e) override {
        update();
        QWidget::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        update();
        QWidget::focusOutEvent(e);
    }
};

PictureBox::PictureBox(Form* owner, const QString& name, QWidget* container, int index)
    : Control(owner, name, new PictureSurface(container ? container : owner->window()), index) {
    surface()->show();
    setOwnsMouse(true);
}

PictureSurface* PictureBox::surface() const {
    return static_cast<PictureSurface*>(widget());
}

const StdPicture& PictureBox::Picture() const {
    return surface()->picture;
}

void PictureBox::setPicture(const StdPicture& p) {
    surface()->picture = p;
    if (autoSize_) fitToPicture();
    surface()->update();
}

void PictureBox::setAutoSize(bool a) {
    autoSize_ = a;
    if (a) fitToPicture();
}

void PictureBox::fitToPicture() {
    const StdPicture& p = surface()->picture;
    if (p.IsNull()) return;
    // The border takes a pixel on each side: a 32x32 picture with a border makes the control 34x34
    // pixels, then converted to twips.
    int extra = borderStyle_ ? 2 : 0;
    width_ = PxToTwipsX(p.PixelWidth() + extra);
    height_ = PxToTwipsY(p.PixelHeight() + extra);
    applyGeometry();
}

unsigned PictureBox::BackColor() const {
    return VbColorValue(surface()->back);
}
void PictureBox::setBackColor(unsigned color) {
    surface()->back = VbColor(color);
    surface()->update();
}

void PictureBox::setBorderStyle(int s) {
    borderStyle_ = s;
    surface()->border = s != 0;
    surface()->update();
}

void PictureBox::setBackStyle(int s) {
    surface()->opaque = s != 0;
    surface()->update();
}

void PictureBox::PaintPicture(const StdPicture& pic, double x, double y, double width,
                              double height) {
    if (pic.IsNull()) return;
    PictureSurface* s = surface();
    s->ensureCanvas();
    QPainter p(&s->canvas);
    // Twips become pixels by dividing by the screen's twips per pixel: at 15, x = 150 lands at
    // pixel 10. A width of -1 keeps the picture's own width.
    QRectF target(x / Screen::TwipsPerPixelX(), y / Screen::TwipsPerPixelY(),
                  width < 0 ? pic.PixelWidth() : width / Screen::TwipsPerPixelX(),
                  height < 0 ? pic.PixelHeight() : height / Screen::TwipsPerPixelY());
    // The whole source image is scaled into the target rectangle, so a given width and height
    // stretch it.
    p.drawPixmap(target, pic.pixmap(), QRectF(pic.pixmap().rect()));
    s->update();
}

void PictureBox::Cls() {
    // Dropping the canvas clears the drawing; the next PaintPicture creates a fresh one through
    // ensureCanvas.
    surface()->canvas = QPixmap();
    surface()->update();
}

QImage PictureBox::Snapshot() const {
    return surface()->grab().toImage();
}

Image::Image(Form* owner, const QString& name, QWidget* container, int index)
    : Control(owner, name, new PictureSurface(container ? container : owner->window()), index) {
    surface()->opaque = false;
    surface()->show();
    setOwnsMouse(true);
}

PictureSurface* Image::surface() const {
    return static_cast<PictureSurface*>(widget());
}

const StdPicture& Image::Picture() const {
    return surface()->picture;
}

void Image::setPicture(const StdPicture& p) {
    surface()->picture = p;
    // A stretched image keeps its own size and the surface stretches the picture into it. A null
    // picture leaves the size alone.
    if (!stretch_ && !p.IsNull()) {
        width_ = PxToTwipsX(p.PixelWidth());
        height_ = PxToTwipsY(p.PixelHeight());
        applyGeometry();
    }
    surface()->update();
}

void Image::setStretch(bool s) {
    stretch_ = s;
    surface()->stretch = s;
    surface()->update();
}

}  // namespace forms
