#include "platform/forms/Label.h"

#include "platform/forms/Screen.h"

namespace forms {

QColor VbColor(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

Label::Label(Form* owner, const QString& name, QWidget* container, int index)
    : Control(owner, name, new QLabel(container ? container : owner->window()), index) {
    label()->setTextFormat(Qt::PlainText);
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label()->show();
}

void Label::setCaption(const QString& c) {
    caption_ = c;
    QString shown = c;
    // "&&" is a literal ampersand; a single "&" marks the access key and is not drawn.
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove('&');
    shown.replace(QChar(1), QChar('&'));
    label()->setText(shown);
    if (autoSize_) fit();
}

void Label::setAutoSize(bool a) {
    autoSize_ = a;
    if (a) fit();
}

bool Label::WordWrap() const { return label()->wordWrap(); }
void Label::setWordWrap(bool w) {
    label()->setWordWrap(w);
    if (autoSize_) fit();
}

void Label::setAlignment(int a) {
    alignment_ = a;
    Qt::Alignment h = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    label()->setAlignment(h | Qt::AlignTop);
}

void Label::setForeColor(unsigned color) {
    QPalette p = label()->palette();
    p.setColor(QPalette::WindowText, VbColor(color));
    label()->setPalette(p);
}

void Label::setBackColor(unsigned color) {
    QPalette p = label()->palette();
    p.setColor(QPalette::Window, VbColor(color));
    label()->setPalette(p);
    label()->setAutoFillBackground(true);
}

void Label::setBackStyle(int style) { label()->setAutoFillBackground(style == 1); }

double Label::FontSize() const { return label()->font().pointSizeF(); }
void Label::setFontSize(double points) {
    QFont f = label()->font();
    f.setPointSizeF(points);
    label()->setFont(f);
    if (autoSize_) fit();
}
bool Label::FontBold() const { return label()->font().bold(); }
void Label::setFontBold(bool b) {
    QFont f = label()->font();
    f.setBold(b);
    label()->setFont(f);
    if (autoSize_) fit();
}

void Label::fit() {
    QSize s;
    if (label()->wordWrap()) {
        int w = TwipsToPxX(width_);
        s = QSize(w, label()->heightForWidth(w));
    } else {
        s = label()->sizeHint();
    }
    width_ = PxToTwipsX(s.width());
    height_ = PxToTwipsY(s.height());
    applyGeometry();
}

}  // namespace forms
