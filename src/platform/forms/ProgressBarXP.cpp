/*
 * Draws a flat progress bar whose Bar widget reads the owner's range, value, colours and caption
 * on each paint. Every setter stores its field and asks for a repaint.
 */
#include "platform/forms/ProgressBarXP.h"

#include <QPainter>

#include "platform/VbError.h"
#include "platform/forms/Label.h"

namespace forms {

class ProgressBarXP::Bar : public QWidget {
public:
    Bar(ProgressBarXP* owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRect r = rect().adjusted(0, 0, -1, -1);
        p.fillRect(r, VbColor(owner_->backColor_));
        double span = owner_->max_ - owner_->min_;
        // An empty or inverted range draws no fill. With min 0, max 100 and value 25, a widget 201
        // pixels wide gives r 200 wide and a fill of int(199 * 0.25) = 49 pixels, starting one
        // pixel inside the frame.
        double frac = span > 0 ? (owner_->value_ - owner_->min_) / span : 0;
        frac = std::clamp(frac, 0.0, 1.0);
        QRect fill = r.adjusted(1, 1, 0, 0);
        fill.setWidth(static_cast<int>((r.width() - 1) * frac));
        p.fillRect(fill, VbColor(owner_->barColor_));
        p.setPen(QColor(0x8C, 0x9D, 0xB5));
        p.drawRect(r);
        if (!owner_->caption_.isEmpty()) {
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, owner_->caption_);
        }
    }

private:
    ProgressBarXP* owner_;
};

ProgressBarXP::ProgressBarXP(Form* owner, const QString& name, QWidget* container)
    : Control(owner, name, nullptr) {
    // The bar needs this object, so the widget is made here and handed to the base.
    auto* bar = new Bar(this, container ? container : owner->window());
    setWidget(bar);
    bar->show();
}

void ProgressBarXP::setValue(double v) {
    // Outside the range is an error, as the control raises one.
    if (v < min_ || v > max_) throw VbError(380, QStringLiteral("Invalid property value"));
    value_ = v;
    if (widget()) widget()->update();
}
void ProgressBarXP::setMin(double v) {
    min_ = v;
    // Narrowing the range pulls the value inside it instead of raising, unlike setValue: with
    // value 10, setMin(20) makes the value 20.
    if (value_ < min_) value_ = min_;
    if (widget()) widget()->update();
}
void ProgressBarXP::setMax(double v) {
    max_ = v;
    if (value_ > max_) value_ = max_;
    if (widget()) widget()->update();
}
void ProgressBarXP::setBarColor(unsigned bgr) {
    barColor_ = bgr;
    if (widget()) widget()->update();
}
void ProgressBarXP::setCaption(const QString& c) {
    caption_ = c;
    if (widget()) widget()->update();
}
void ProgressBarXP::setBackColor(unsigned bgr) {
    backColor_ = bgr;
    if (widget()) widget()->update();
}

}  // namespace forms
