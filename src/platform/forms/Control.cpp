#include "platform/forms/Control.h"

#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"

namespace forms {

Control::Control(Form* owner, const QString& name, QWidget* widget, int index)
    : owner_(owner), name_(name), index_(index), widget_(widget) {
    if (widget_) {
        widget_->setObjectName(index >= 0 ? QStringLiteral("%1(%2)").arg(name).arg(index) : name);
        QRect g = widget_->geometry();
        left_ = PxToTwipsX(g.x());
        top_ = PxToTwipsY(g.y());
        width_ = PxToTwipsX(g.width());
        height_ = PxToTwipsY(g.height());
    }
}

void Control::setWidget(QWidget* w) {
    widget_ = w;
    if (w) w->setObjectName(index_ >= 0 ? QStringLiteral("%1(%2)").arg(name_).arg(index_) : name_);
}

Control::~Control() {
    if (widget_) delete widget_.data();
}

int Control::Left() const { return left_; }
int Control::Top() const { return top_; }
int Control::Width() const { return width_; }
int Control::Height() const { return height_; }

void Control::setLeft(int twips) {
    left_ = twips;
    applyGeometry();
}
void Control::setTop(int twips) {
    top_ = twips;
    applyGeometry();
}
void Control::setWidth(int twips) {
    if (twips < 0) return;
    width_ = twips;
    applyGeometry();
}
void Control::setHeight(int twips) {
    if (twips < 0) return;
    height_ = twips;
    applyGeometry();
}

void Control::Move(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    if (width >= 0) width_ = width;
    if (height >= 0) height_ = height;
    applyGeometry();
}

void Control::applyGeometry() {
    if (!widget_) return;
    widget_->setGeometry(TwipsToPxX(left_), TwipsToPxY(top_), TwipsToPxX(width_),
                         TwipsToPxY(height_));
}

bool Control::Visible() const { return widget_ && !widget_->isHidden(); }
void Control::setVisible(bool v) {
    if (widget_) widget_->setVisible(v);
}
bool Control::Enabled() const { return widget_ && widget_->isEnabled(); }
void Control::setEnabled(bool e) {
    if (widget_) widget_->setEnabled(e);
}
QString Control::ToolTipText() const { return widget_ ? widget_->toolTip() : QString(); }
void Control::setToolTipText(const QString& t) {
    if (widget_) widget_->setToolTip(t);
}

void Control::setMousePointer(int p) {
    mousePointer_ = p;
    if (!widget_) return;
    if (p == vbDefault)
        widget_->unsetCursor();
    else
        widget_->setCursor(CursorFor(p));
}

void Control::SetFocus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void Control::ZOrder(int position) {
    if (!widget_) return;
    if (position == 0)
        widget_->raise();
    else
        widget_->lower();
}

Qt::CursorShape CursorFor(int mousePointer) {
    switch (mousePointer) {
        case 11: return Qt::WaitCursor;
        case 13: return Qt::BusyCursor;
        case 99: return Qt::PointingHandCursor;
        case 3: return Qt::IBeamCursor;
        case 0:
        case 1:
        default: return Qt::ArrowCursor;
    }
}

}  // namespace forms
