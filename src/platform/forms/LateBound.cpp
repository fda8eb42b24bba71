/*
 * Maps a property named at run time onto the right control class by trying dynamic_cast against
 * each supported kind in turn and calling the first match. A null control raises error 91 and a
 * control that matches no kind raises 438.
 */
#include "platform/forms/LateBound.h"

#include <cmath>

#include "platform/VbError.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/MultiLineTextBox.h"
#include "platform/forms/ProgressBarXP.h"
#include "platform/forms/Slider.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/UniControls.h"

namespace forms {
namespace {
[[noreturn]] void unsupported() {
    throw VbError(438, QStringLiteral("Object doesn't support this property or method"));
}
void notSet() {
    throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
}
}  // namespace

// The casts run in order and the first match answers, so a class derived from two listed kinds
// gets the earlier kind's property.
QString TextOf(Control* c) {
    if (!c) notSet();
    if (auto* t = dynamic_cast<TextBox*>(c)) return t->Text();
    if (auto* t = dynamic_cast<MultiLineTextBox*>(c)) return t->Text();
    if (auto* b = dynamic_cast<ComboBox*>(c)) return b->Text();
    if (auto* l = dynamic_cast<ListBox*>(c)) return l->Text();
    if (auto* u = dynamic_cast<UniLabel*>(c)) return u->Caption();
    unsupported();
}

void SetTextOf(Control* c, const QString& text) {
    if (!c) notSet();
    if (auto* t = dynamic_cast<TextBox*>(c)) return t->setText(text);
    if (auto* t = dynamic_cast<MultiLineTextBox*>(c)) return t->setText(text);
    if (auto* b = dynamic_cast<ComboBox*>(c)) return b->setText(text);
    if (auto* u = dynamic_cast<UniLabel*>(c)) return u->setCaption(text);
    unsupported();
}

QString CaptionOf(Control* c) {
    if (!c) notSet();
    if (auto* l = dynamic_cast<Label*>(c)) return l->Caption();
    if (auto* b = dynamic_cast<CheckBox*>(c)) return b->Caption();
    if (auto* p = dynamic_cast<ProgressBarXP*>(c)) return p->Caption();
    unsupported();
}

void SetCaptionOf(Control* c, const QString& caption) {
    if (!c) notSet();
    if (auto* l = dynamic_cast<Label*>(c)) return l->setCaption(caption);
    if (auto* b = dynamic_cast<CheckBox*>(c)) return b->setCaption(caption);
    if (auto* p = dynamic_cast<ProgressBarXP*>(c)) return p->setCaption(caption);
    unsupported();
}

// A null control fails the Label cast and goes to SetTextOf, which raises error 91.
void SetDefaultTextOf(Control* c, const QString& text) {
    if (dynamic_cast<Label*>(c))
        SetCaptionOf(c, text);
    else
        SetTextOf(c, text);
}

// A progress bar takes the value unrounded and before the overflow check; every other kind needs a
// whole number.
void SetValueOf(Control* c, double value) {
    if (!c) notSet();
    if (auto* p = dynamic_cast<ProgressBarXP*>(c)) return p->setValue(value);
    // Whole-number properties take the value rounded as the runtime converts (halves to even).
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) throw VbError::Overflow();
    // Only reached once the value fits in an int. Under the default rounding mode 2.5 becomes 2
    // and 3.5 becomes 4.
    const int whole = static_cast<int>(std::nearbyint(value));
    if (auto* s = dynamic_cast<Slider*>(c)) return s->setValue(whole);
    if (auto* b = dynamic_cast<CheckBox*>(c)) {
        // Checked after rounding: 2.4 is accepted as 2, while 2.6 rounds to 3 and raises 380.
        if (whole < 0 || whole > 2) throw VbError(380, QStringLiteral("Invalid property value"));
        return b->setValue(whole);
    }
    unsupported();
}

}  // namespace forms
