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
    QString TypeName() const override { return QStringLiteral("Label"); }

    QString Caption() const { return caption_; }
    void setCaption(const QString& c);
    // Makes this the label that shows the window's title: the window system's title follows
    // its text whenever the text changes.
    void setTitlesWindow(bool t);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool a);
    bool WordWrap() const;
    void setWordWrap(bool w);
    // 0 left, 1 right, 2 centre.
    int Alignment() const { return alignment_; }
    void setAlignment(int a);
    // 0x00BBGGRR colours.
    unsigned ForeColor() const { return foreColor_; }
    void setForeColor(unsigned color);
    void setBackColor(unsigned color);
    void setBackStyle(int style);  // 0 transparent, 1 opaque
    double FontSize() const;
    void setFontSize(double points);
    bool FontBold() const;
    void setFontBold(bool b);
    QString FontName() const;
    void setFontName(const QString& family);
    // With UseMnemonic (the default) a single "&" marks the access key: it is not drawn and
    // the letter after it is underlined.
    bool UseMnemonic() const { return useMnemonic_; }
    void setUseMnemonic(bool u);

protected:
    // For kinds of label that draw their text themselves.
    Label(Form* owner, const QString& name, int index, QLabel* widget);
    // Fits the control to its text (AutoSize).
    virtual void fit();
    // The text as drawn: CR LF is one line break; mnemonic ampersands removed.
    QString shownText() const;

    QString caption_;
    bool autoSize_ = false;
    int alignment_ = 0;
    unsigned foreColor_ = 0;
    bool useMnemonic_ = true;

private:
    bool titlesWindow_ = false;
    void init();
};

QColor VbColor(unsigned bgr);
unsigned VbColorValue(const QColor& c);

}  // namespace forms
