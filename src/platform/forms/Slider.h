#pragma once
// A horizontal slider (track bar) with a whole-number value between Min and Max.
#include <QSlider>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

class Slider : public Control, public FormItem {
  public:
    Slider(Form* owner, const QString& name, QWidget* container = nullptr, int index = -1);
    QSlider* slider() const { return static_cast<QSlider*>(widget()); }
    QString TypeName() const override { return QStringLiteral("Slider"); }

    int Min() const;
    void setMin(int v);
    int Max() const;
    void setMax(int v);
    // A value outside Min..Max raises error 380, as the control does.
    int Value() const;
    void setValue(int v);
    // Steps of the arrow keys and of Page Up / Page Down (and clicks beside the thumb).
    int SmallChange() const;
    void setSmallChange(int v);
    int LargeChange() const;
    void setLargeChange(int v);
    // Distance between tick marks; 0 shows none.
    void setTickFrequency(int v);

    // Scroll: the user moves the thumb (dragging it, clicking beside it or with the keys); it
    // runs for every new value while the thumb moves. Change: the value changed, by the user
    // or by code (after Scroll for the user's moves).
    std::function<void()> onScroll;
    std::function<void()> onChange;

  private:
    // Set by a move of the user until the value it brings has been announced.
    bool userMove_ = false;
};

}  // namespace forms
