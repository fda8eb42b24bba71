#pragma once
// Properties that code reaches by name on a control whose kind it does not know, the way a
// late-bound call does. A control without the property raises error 438 ("Object doesn't
// support this property or method").
#include <QString>

#include "platform/forms/Control.h"

namespace forms {

// Text: text boxes, combo boxes, list boxes (the chosen item), and the Unicode labels, whose
// text is their caption.
QString TextOf(Control* c);
void SetTextOf(Control* c, const QString& text);
// Caption: labels, check boxes, progress bars.
QString CaptionOf(Control* c);
void SetCaptionOf(Control* c, const QString& caption);
// The property a bare assignment of a text sets: a label's caption, a box's text.
void SetDefaultTextOf(Control* c, const QString& text);
// Value: progress bars, sliders, check boxes (what each accepts; a bar raises error 380 for a
// value outside its range).
void SetValueOf(Control* c, double value);

}  // namespace forms
