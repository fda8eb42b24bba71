/*
 * Wraps a horizontal QSlider as a slider control that starts with a range of 0 to 10, steps of 1
 * and 5, and ticks below. Every value change runs onChange. onScroll runs before it only for
 * changes the user caused, which the userMove_ flag marks: actionTriggered sets it and each value
 * change clears it.
 */
#include "platform/forms/Slider.h"

#include "platform/VbError.h"

namespace forms {

Slider::Slider(Form* owner, const QString& name, QWidget* container, int index)
    : Control(owner, name, new QSlider(Qt::Horizontal, container ? container : owner->window()),
              index) {
    QSlider* s = slider();
    s->setRange(0, 10);
    s->setSingleStep(1);
    s->setPageStep(5);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(1);
    s->setFocusPolicy(Qt::StrongFocus);
    s->show();
    // A move by the user is announced by actionTriggered (keys, clicks beside the thumb,
    // dragging) before the value changes; a value set by code comes without one.
    QObject::connect(s, &QAbstractSlider::actionTriggered, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction) userMove_ = true;
    });
    QObject::connect(s, &QAbstractSlider::valueChanged, [this](int) {
        // A held thumb also counts as the user's move.
        const bool byUser = userMove_ || slider()->isSliderDown();
        // Cleared before the handlers run, so a setValue made inside a handler is announced as a
        // change by code.
        userMove_ = false;
        if (byUser)
            if (auto handler = onScroll) handler();
        if (auto handler = onChange) handler();
    });
}

int Slider::Min() const {
    return slider()->minimum();
}
void Slider::setMin(int v) {
    // setMinimum can clamp the value and so emit valueChanged; clearing the flag first keeps that
    // change from running onScroll.
    userMove_ = false;
    slider()->setMinimum(v);
}
int Slider::Max() const {
    return slider()->maximum();
}
void Slider::setMax(int v) {
    userMove_ = false;
    slider()->setMaximum(v);
}
int Slider::Value() const {
    return slider()->value();
}
void Slider::setValue(int v) {
    // Checked against the current range before anything changes, because QSlider would otherwise
    // clamp the value silently.
    if (v < Min() || v > Max()) throw VbError(380, QStringLiteral("Invalid property value"));
    userMove_ = false;
    slider()->setValue(v);
}
int Slider::SmallChange() const {
    return slider()->singleStep();
}
void Slider::setSmallChange(int v) {
    slider()->setSingleStep(v);
}
int Slider::LargeChange() const {
    return slider()->pageStep();
}
void Slider::setLargeChange(int v) {
    slider()->setPageStep(v);
}
void Slider::setTickFrequency(int v) {
    slider()->setTickInterval(v);
    // A frequency of 0 or less hides the ticks.
    slider()->setTickPosition(v > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
}

}  // namespace forms
