/*
 * Provides the base of every form control, which wraps one widget. Geometry is kept in twips and
 * converted to pixels on each change. A ControlEvents filter on the widget turns Qt mouse, focus
 * and key events into the control's handlers. Handlers run through fire, on a copy. After each one
 * the filter checks through a QPointer that it still exists, because a handler may unload the
 * form. On destruction the filter goes first, then the widget is hidden and handed to the form's
 * Retire, or to deleteLater when there is no form.
 */
#include "platform/forms/Control.h"

#include <QCursor>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <optional>

#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"

namespace forms {
namespace {
// One position shared by every control, updated by any control's filter on each mouse event it
// sees.
QPoint& lastGlobal() {
    static QPoint p;
    return p;
}
}  // namespace

QPoint LastMouseGlobalPos() {
    return lastGlobal();
}

// Calls a handler through a copy: the handler may unload the form and so destroy the control
// that holds it.
template <class F, class... A>
void fire(const F& handler, A&&... args) {
    if (!handler) return;
    F copy = handler;
    copy(std::forward<A>(args)...);
}

// Turns the widget's Qt events into the control's events. A handler may unload the form and so
// destroy the control (and this object): nothing here touches members after a handler returns
// without checking that it is still alive.
class ControlEvents : public QObject {
  public:
    explicit ControlEvents(Control* c) : c_(c) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the control's own widget is handled; events for its child widgets pass through.
        if (watched != c_->widget()) return false;
        // The control's widget, and the form's other widgets, stay until this handler and any
        // of the form's handlers around it have returned.
        std::optional<Form::Handling> running;
        if (c_->owner_) running.emplace(c_->owner_);
        // Becomes null once the filter is destroyed, which happens first in ~Control, so it shows
        // whether the control survived a handler.
        QPointer<QObject> alive(this);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(event);
                lastGlobal() = me->globalPosition().toPoint();
                // Read before any handler runs, since c_ may be gone afterwards.
                const bool owns = c_->ownsMouse_;
                const int shift = VbShift(me->modifiers());
                // Positions are in twips: the pixel position times the screen's twips per pixel.
                const float x = float(me->position().x() * Screen::TwipsPerPixelX());
                const float y = float(me->position().y() * Screen::TwipsPerPixelY());
                if (event->type() == QEvent::MouseMove) {
                    fire(c_->onMouseMove, VbButtons(me->buttons()), shift, x, y);
                } else if (event->type() == QEvent::MouseButtonRelease) {
                    const int button = VbButton(me->button());
                    // pressed_ records the buttons pressed on this widget, so Click needs the left
                    // button pressed here and released inside it; pressing, dragging out and
                    // releasing gives MouseUp but no Click.
                    const bool wasPressed = pressed_ & button;
                    pressed_ &= ~button;
                    const bool inside =
                        c_->widget() && c_->widget()->rect().contains(me->position().toPoint());
                    fire(c_->onMouseUp, button, shift, x, y);
                    if (!alive) return true;
                    if (owns && button == vbLeftButton && wasPressed && inside) fire(c_->onClick);
                } else {
                    const int button = VbButton(me->button());
                    pressed_ |= button;
                    fire(c_->onMouseDown, button, shift, x, y);
                    if (!alive) return true;
                    // The second press of a double click raises MouseDown, then DblClick.
                    if (event->type() == QEvent::MouseButtonDblClick) fire(c_->onDblClick);
                }
                if (!alive) return true;
                if (owns) event->accept();
                // A control that owns the mouse consumes the event; otherwise the widget still
                // gets it.
                return owns;
            }
            case QEvent::FocusIn:
                fire(c_->onGotFocus);
                return false;
            case QEvent::FocusOut:
                fire(c_->onLostFocus);
                return false;
            case QEvent::KeyPress: {
                auto* ke = static_cast<QKeyEvent*>(event);
                // As on the form: a key without a key code raises no KeyDown or KeyUp and is
                // typed all the same.
                int code = VbKeyCode(ke);
                // code is nonzero on entry, so a 0 after the call can only come from the handler
                // changing it through its argument; the key is then consumed.
                if (c_->onKeyDown && code != 0) {
                    fire(c_->onKeyDown, code, VbShift(ke->modifiers()));
                    if (!alive) return true;
                    if (code == 0) return true;
                }
                const QString text = ke->text();
                // KeyPress runs only for a single character of text; a 0 left by the handler
                // consumes the key as above.
                if (c_->onKeyPress && text.size() == 1) {
                    int ascii = text.at(0).unicode();
                    fire(c_->onKeyPress, ascii);
                    if (!alive) return true;
                    if (ascii == 0) return true;
                }
                // Unconsumed keys still reach the widget.
                return false;
            }
            case QEvent::KeyRelease: {
                auto* ke = static_cast<QKeyEvent*>(event);
                int code = VbKeyCode(ke);
                if (c_->onKeyUp && code != 0) {
                    fire(c_->onKeyUp, code, VbShift(ke->modifiers()));
                    if (!alive) return true;
                    if (code == 0) return true;
                }
                return false;
            }
            default:
                return false;
        }
    }

  private:
    Control* c_;
    int pressed_ = 0;
};

Control::Control(Form* owner, const QString& name, QWidget* widget, int index)
    : owner_(owner), name_(name), index_(index), widget_(widget) {
    if (widget_) {
        // Control arrays are named "name(index)", as in "Check1(2)".
        widget_->setObjectName(index >= 0 ? QStringLiteral("%1(%2)").arg(name).arg(index) : name);
        QRect g = widget_->geometry();
        // The widget's starting geometry becomes the control's twips, so the first applyGeometry
        // keeps it where it was.
        left_ = PxToTwipsX(g.x());
        top_ = PxToTwipsY(g.y());
        width_ = PxToTwipsX(g.width());
        height_ = PxToTwipsY(g.height());
        events_ = std::make_unique<ControlEvents>(this);
        widget_->installEventFilter(events_.get());
        // With tracking on, MouseMove fires without a button held.
        widget_->setMouseTracking(true);
    }
}

// Only the name is set: the new widget gets no event filter and its geometry is not read.
void Control::setWidget(QWidget* w) {
    widget_ = w;
    if (w) w->setObjectName(index_ >= 0 ? QStringLiteral("%1(%2)").arg(name_).arg(index_) : name_);
}

Control::~Control() {
    events_.reset();
    // The widget may be the receiver of the event whose handler unloads the form, or of an
    // event around it: it goes once those have been delivered.
    if (widget_) {
        widget_->hide();
        if (owner_)
            owner_->Retire(widget_);
        else
            widget_->deleteLater();
    }
}

int Control::Left() const {
    return left_;
}
int Control::Top() const {
    return top_;
}
int Control::Width() const {
    return width_;
}
int Control::Height() const {
    return height_;
}

void Control::setLeft(int twips) {
    left_ = twips;
    applyGeometry();
}
void Control::setTop(int twips) {
    top_ = twips;
    applyGeometry();
}
void Control::setWidth(int twips) {
    // Negative sizes are ignored; negative positions are kept.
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
    // A negative width or height in Move keeps the current one.
    if (width >= 0) width_ = width;
    if (height >= 0) height_ = height;
    applyGeometry();
}

void Control::applyGeometry() {
    if (!widget_) return;
    widget_->setGeometry(TwipsToPxX(left_), TwipsToPxY(top_), TwipsToPxX(width_),
                         TwipsToPxY(height_));
}

bool Control::Visible() const {
    // isHidden is the widget's own flag: a control counts as visible while its hidden container
    // hides it.
    return widget_ && !widget_->isHidden();
}
void Control::setVisible(bool v) {
    if (widget_) widget_->setVisible(v);
}
// The control's own flag: a control stays enabled while only its window or container is
// disabled.
bool Control::Enabled() const {
    return widget_ && !widget_->testAttribute(Qt::WA_ForceDisabled);
}
void Control::setEnabled(bool e) {
    if (widget_) widget_->setEnabled(e);
}
QString Control::ToolTipText() const {
    return widget_ ? widget_->toolTip() : QString();
}
void Control::setToolTipText(const QString& t) {
    if (widget_) widget_->setToolTip(t);
}

void Control::setMousePointer(int p) {
    mousePointer_ = p;
    applyCursor();
}

void Control::setMouseIcon(const StdPicture& icon) {
    mouseIcon_ = icon;
    applyCursor();
}

void Control::applyCursor() {
    if (!widget_) return;
    if (mousePointer_ == vbDefault) {
        widget_->unsetCursor();
        return;
    }
    // The custom pointer needs an icon; without one the number goes to CursorFor.
    if (mousePointer_ == vbCustom && !mouseIcon_.IsNull()) {
        const QImage img = mouseIcon_.pixmap().toImage();
        QPoint tip(0, 0);
        bool found = false;
        // The hotspot is the first pixel with any opacity, scanning rows from the top and each
        // from the left; a fully clear image keeps (0, 0).
        for (int y = 0; y < img.height() && !found; ++y)
            for (int x = 0; x < img.width() && !found; ++x)
                if (qAlpha(img.pixel(x, y)) > 0) {
                    tip = QPoint(x, y);
                    found = true;
                }
        widget_->setCursor(QCursor(mouseIcon_.pixmap(), tip.x(), tip.y()));
        return;
    }
    widget_->setCursor(CursorFor(mousePointer_));
}

void Control::SetFocus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void Control::ZOrder(int position) {
    if (!widget_) return;
    // 0 brings the control to the front, and any other value sends it to the back.
    if (position == 0)
        widget_->raise();
    else
        widget_->lower();
}

Qt::CursorShape CursorFor(int mousePointer) {
    // Numbers not listed give the arrow.
    switch (mousePointer) {
        case 11:
            return Qt::WaitCursor;
        case 13:
            return Qt::BusyCursor;
        case 99:
            return Qt::PointingHandCursor;
        case 3:
            return Qt::IBeamCursor;
        case 0:
        case 1:
        default:
            return Qt::ArrowCursor;
    }
}

}  // namespace forms
