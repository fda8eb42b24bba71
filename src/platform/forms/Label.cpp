/*
 * Implements the label control on a QLabel: the caption is kept as given, and the widget shows
 * text derived from it, with CRLF turned into line breaks and access-key ampersands removed.
 * Because the text is set as plain text, a private QLabel subclass paints the access key's
 * underline itself. Setters that change text or font refit the size while AutoSize is on, and a
 * label that titles the window passes its shown text on to the form's caption.
 */
#include "platform/forms/Label.h"

#include <QPainter>

#include "platform/forms/Screen.h"

namespace forms {

// Colours are 0x00BBGGRR: the low byte is red, so 0x0000FF is pure red and 0xFF0000 pure blue.
QColor VbColor(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
unsigned VbColorValue(const QColor& c) {
    return unsigned(c.red()) | (unsigned(c.green()) << 8) | (unsigned(c.blue()) << 16);
}

namespace {
// The position of the access key in a caption ("&&" is a literal ampersand), or -1, counted in
// the text as drawn.
int mnemonicIndex(const QString& caption) {
    // shown counts only drawn characters: for "Save && &Exit" the pair counts once and the result
    // is 7, the index of "E" in "Save & Exit".
    int shown = 0;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                ++i;
                ++shown;
                continue;
            }
            // A trailing "&" marks nothing and is passed over, so "Go&" gives -1.
            if (i + 1 < caption.size()) return shown;
            continue;
        }
        ++shown;
    }
    return -1;
}

// A label that underlines its access key on a single, unwrapped line.
class KitLabel : public QLabel {
public:
    using QLabel::QLabel;
    int underline = -1;

protected:
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        const QString t = text();
        // The position worked out below assumes one line starting at the contents' left edge, so
        // wrapped or multi-line text gets no underline.
        if (underline < 0 || underline >= t.size() || wordWrap() || t.contains('\n')) return;
        QPainter p(this);
        QFontMetrics fm(font());
        QRect cr = contentsRect();
        int adv = fm.horizontalAdvance(t);
        int x = cr.left();
        // The start follows the horizontal alignment: centred text starts half the free width in,
        // and right-aligned text ends at the contents' right edge.
        if (alignment() & Qt::AlignHCenter) x += (cr.width() - adv) / 2;
        if (alignment() & Qt::AlignRight) x = cr.right() + 1 - adv;
        x += fm.horizontalAdvance(t.left(underline));
        int w = fm.horizontalAdvance(t.at(underline));
        // The line sits at the baseline plus the font's underline offset, at least one pixel
        // below; vertically centred text moves it down by half the spare height.
        int y = cr.top() + fm.ascent() + qMax(1, fm.underlinePos());
        if (alignment() & Qt::AlignVCenter) y += (cr.height() - fm.height()) / 2;
        p.setPen(QPen(palette().color(foregroundRole()), qMax(1.0, double(fm.lineWidth()))));
        p.drawLine(x, y, x + w - 1, y);
    }
};
}  // namespace

Label::Label(Form* owner, const QString& name, QWidget* container, int index)
    : Control(owner, name, new KitLabel(container ? container : owner->window()), index) {
    init();
}

// Takes an existing widget; when it is not a KitLabel, setCaption finds nothing to update and no
// underline is drawn.
Label::Label(Form* owner, const QString& name, int index, QLabel* widget)
    : Control(owner, name, widget, index) {
    init();
}

void Label::init() {
    // Plain text keeps markup in a caption from being interpreted; ampersands are handled by
    // shownText instead.
    label()->setTextFormat(Qt::PlainText);
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label()->show();
    setOwnsMouse(true);
}

QString Label::shownText() const {
    QString shown = caption_;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!useMnemonic_) return shown;
    // "&&" is a literal ampersand; a single "&" marks the access key and is not drawn.
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove('&');
    shown.replace(QChar(1), QChar('&'));
    return shown;
}

void Label::setCaption(const QString& c) {
    const QString before = label()->text();
    caption_ = c;
    label()->setText(shownText());
    if (auto* k = dynamic_cast<KitLabel*>(label())) {
        // The index is computed from the raw caption but counted in drawn characters, so it points
        // into the shown text.
        k->underline = useMnemonic_ ? mnemonicIndex(c) : -1;
        k->update();
    }
    if (autoSize_) fit();
    // Only a change: the window's code may caption the window itself meanwhile (a progress
    // window adds its percentage) and set the same title text again.
    if (titlesWindow_ && Parent() && label()->text() != before)
        Parent()->setCaption(label()->text());
}

void Label::setTitlesWindow(bool t) {
    titlesWindow_ = t;
    // Turning the flag on copies the shown text to the window at once; turning it off leaves the
    // window's caption as it is.
    if (t && Parent()) Parent()->setCaption(label()->text());
}

void Label::setUseMnemonic(bool u) {
    useMnemonic_ = u;
    // Setting the same caption again makes both the shown text and the underline follow the new
    // setting.
    setCaption(caption_);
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
    // 1 is right, 2 centre, anything else left; the text always stays at the top.
    Qt::Alignment h = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    label()->setAlignment(h | Qt::AlignTop);
}

void Label::setForeColor(unsigned color) {
    foreColor_ = color;
    QPalette p = label()->palette();
    p.setColor(QPalette::WindowText, VbColor(color));
    label()->setPalette(p);
}

void Label::setBackColor(unsigned color) {
    QPalette p = label()->palette();
    p.setColor(QPalette::Window, VbColor(color));
    label()->setPalette(p);
    // Setting a colour also turns background filling on, whatever BackStyle was; BackStyle 1
    // fills, any other value leaves the label transparent.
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
QString Label::FontName() const { return label()->font().family(); }
void Label::setFontName(const QString& family) {
    QFont f = label()->font();
    f.setFamily(family);
    label()->setFont(f);
    if (autoSize_) fit();
}

void Label::fit() {
    QSize s;
    if (label()->wordWrap()) {
        // With wrapping the current width is kept and only the height is fitted to it; without it,
        // the label takes the size its text needs.
        int w = TwipsToPxX(width_);
        s = QSize(w, label()->heightForWidth(w));
    } else {
        s = label()->sizeHint();
    }
    // The fitted pixel size is stored back in twips before applyGeometry places the widget, so the
    // kept width and height are the fitted ones.
    width_ = PxToTwipsX(s.width());
    height_ = PxToTwipsY(s.height());
    applyGeometry();
}

}  // namespace forms
