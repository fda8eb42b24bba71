#pragma once
#include <QLabel>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

// A static text. Caption keeps "&" as typed; AutoSize fits the control to its text.
class Label : public Control, public FormItem {
public:
    Label(Form* owner, const QString& name, QWidget* container = nullptr, int index = -1);
    QLabel* label() const { return static_cast<QLabel*>(widget()); }

    QString Caption() const { return caption_; }
    void setCaption(const QString& c);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool a);
    bool WordWrap() const;
    void setWordWrap(bool w);
    // 0 left, 1 right, 2 centre.
    int Alignment() const { return alignment_; }
    void setAlignment(int a);
    // 0x00BBGGRR colours.
    void setForeColor(unsigned color);
    void setBackColor(unsigned color);
    void setBackStyle(int style);  // 0 transparent, 1 opaque
    double FontSize() const;
    void setFontSize(double points);
    bool FontBold() const;
    void setFontBold(bool b);

private:
    void fit();
    QString caption_;
    bool autoSize_ = false;
    int alignment_ = 0;
};

QColor VbColor(unsigned bgr);

}  // namespace forms
