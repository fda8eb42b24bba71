#pragma once
// A flat progress bar with its own bar colour (0x00BBGGRR), value between Min and Max.
#include <QWidget>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

class ProgressBarXP : public Control, public FormItem {
public:
    ProgressBarXP(Form* owner, const QString& name, QWidget* container = nullptr);

    double Value() const { return value_; }
    void setValue(double v);
    double Min() const { return min_; }
    void setMin(double v);
    double Max() const { return max_; }
    void setMax(double v);
    unsigned BarColor() const { return barColor_; }
    void setBarColor(unsigned bgr);
    unsigned BackColor() const { return backColor_; }
    void setBackColor(unsigned bgr);
    // A text drawn in the middle of the bar ("" draws none).
    QString Caption() const { return caption_; }
    void setCaption(const QString& c);

private:
    class Bar;
    double value_ = 0, min_ = 0, max_ = 100;
    unsigned barColor_ = 0x0DDF27;
    unsigned backColor_ = 0xFFFFFF;
    QString caption_;
};

}  // namespace forms
