/*
 * Lays out and draws text for the Unicode label, and sets up a plain container and a
 * hyperlink-styled label. layoutText is the single layout routine: measuring (NaturalTextSize,
 * TextSize), listing lines (WrappedLines), painting and finding text (through
 * UniLabelWidget::forEachLine) all run through it, so what is measured matches what is drawn. When
 * wrapping at blanks, linesAtBlanks makes the lines first and layoutText lays each out unwrapped.
 * UniLabel::fit sizes the control in twips from these measures.
 */
#include "platform/forms/UniControls.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>

#include "platform/forms/Screen.h"

namespace forms {
namespace {

// Splits a paragraph into lines no wider than widthPx, breaking at blanks only; a word wider
// than a whole line is broken where it must, so that nothing is cut off.
QStringList linesAtBlanks(const QFont& font, const QString& para, int widthPx) {
    // Words are split at single spaces, so two spaces in a row give an empty word and the extra
    // blank stays in the line.
    QFontMetricsF fm(font);
    QStringList lines;
    QString line;
    bool started = false;
    for (const QString& word : para.split(QLatin1Char(' '))) {
        const QString candidate = started ? line + QLatin1Char(' ') + word : word;
        // The first word always starts a line, even when too wide; a later word that would
        // overflow closes the current line and starts the next.
        if (!started || fm.horizontalAdvance(candidate) <= widthPx) {
            line = candidate;
            started = true;
        } else {
            lines << line;
            line = word;
        }
        // Only a word that fills more than a line on its own is broken.
        while (fm.horizontalAdvance(line) > widthPx && line.size() > 1) {
            int fit = 1;
            while (fit < line.size() && fm.horizontalAdvance(line.left(fit + 1)) <= widthPx) ++fit;
            lines << line.left(fit);
            line = line.mid(fit);
        }
    }
    // The last line is always added, so an empty paragraph gives one empty line.
    lines << line;
    return lines;
}

// Lays text out in lines: paragraphs at "\n", each wrapped at widthPx (0: not wrapped), at
// blanks only when blanksOnly is set, else at word boundaries or anywhere.
// Calls draw(layout) for every laid-out paragraph or line when given; returns the size in pixels.
template <class Draw>
QSize layoutText(const QFont& font, const QString& text, int widthPx, Qt::Alignment align,
                 bool blanksOnly, Draw draw) {
    QFontMetricsF fm(font);
    const qreal lineH = fm.lineSpacing();
    qreal y = 0;
    qreal widest = 0;
    // "a\n\nb" gives three paragraphs, the middle one empty.
    QStringList paragraphs = text.split('\n');
    // Each line made at blanks becomes a paragraph of its own.
    if (blanksOnly && widthPx > 0) {
        QStringList lines;
        for (const QString& para : paragraphs) lines << linesAtBlanks(font, para, widthPx);
        paragraphs = lines;
        widthPx = 0;  // the lines are made: each is laid out as it stands, aligned by the caller
        align = Qt::AlignLeft;
    }
    for (const QString& para : paragraphs) {
        // An empty paragraph still takes one line of height but is not laid out or passed to draw.
        if (para.isEmpty()) {
            y += lineH;
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption opt(align);
        // Word boundaries are preferred, and a word too long for the width is broken anywhere.
        opt.setWrapMode(widthPx > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                    : QTextOption::NoWrap);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // Unwrapped lines get a width of 1e6 pixels so they never break; the widest measure
            // uses naturalTextWidth, not this width.
            if (widthPx > 0)
                line.setLineWidth(widthPx);
            else
                line.setLineWidth(1e6);
            // Lines stack one lineSpacing apart across all paragraphs, so y ends as the total
            // height: three lines at a spacing of 16 give 48.
            line.setPosition(QPointF(0, y));
            widest = std::max(widest, line.naturalTextWidth());
            y += lineH;
        }
        layout.endLayout();
        draw(layout);
    }
    // Both sides are rounded up so the text is never clipped by a fraction of a pixel.
    return QSize(int(std::ceil(widest)), int(std::ceil(y)));
}

class UniLabelWidget : public QLabel {
  public:
    using QLabel::QLabel;
    bool wrapAtBlanks = false;

    // Lays the text out as it is drawn; calls each(line, x) for every line, x being where
    // the line starts.
    template <class Each>
    void forEachLine(Each each) const {
        // Without word wrap the width passed is 0, so nothing wraps.
        const int w = wordWrap() ? width() : 0;
        Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
        const bool laidOutByLine = w == 0 || wrapAtBlanks;
        layoutText(font(), text(), w, h, wrapAtBlanks, [&](QTextLayout& layout) {
            for (int i = 0; i < layout.lineCount(); ++i) {
                QTextLine line = layout.lineAt(i);
                qreal x = 0;
                if (laidOutByLine && (h & (Qt::AlignHCenter | Qt::AlignRight))) {
                    qreal free = width() - line.naturalTextWidth();
                    x = (h & Qt::AlignHCenter) ? free / 2 : free;
                }
                each(layout, line, x);
            }
        });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The background is painted only when autoFillBackground is on, so the parent shows
        // through otherwise.
        if (autoFillBackground()) p.fillRect(rect(), palette().color(QPalette::Window));
        p.setPen(palette().color(foregroundRole()));
        p.setFont(font());
        // Each line's own y comes from the layout, so only the horizontal offset is added.
        forEachLine([&](QTextLayout&, QTextLine& line, qreal x) { line.draw(&p, QPointF(x, 0)); });
    }
};

}  // namespace

QSize NaturalTextSize(const QFont& font, const QString& text) {
    return layoutText(font, text, 0, Qt::AlignLeft, false, [](QTextLayout&) {});
}

UniLabel::UniLabel(Form* owner, const QString& name, QWidget* container, int index)
    : Label(owner, name, index, new UniLabelWidget(container ? container : owner->window())) {
    useMnemonic_ = false;
}

QSize UniLabel::TextSize(const QString& text, int widthPx) const {
    QString t = text;
    // CR-LF becomes a single LF so each Windows line end makes one break.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return layoutText(label()->font(), t, widthPx, Qt::AlignLeft, WrapAtBlanks(),
                      [](QTextLayout&) {});
}

bool UniLabel::WrapAtBlanks() const {
    return static_cast<UniLabelWidget*>(label())->wrapAtBlanks;
}

void UniLabel::setWrapAtBlanks(bool b) {
    static_cast<UniLabelWidget*>(label())->wrapAtBlanks = b;
    // The wrap mode changes the wrapped height, so an auto-sized label is fitted again.
    if (autoSize_) fit();
    label()->update();
}

int UniLabel::WidestWordPx(const QString& text) const {
    QFontMetricsF fm(label()->font());
    qreal widest = 0;
    // CRs count as blanks and runs of whitespace separate the words; the widest word is the
    // narrowest width that wraps at blanks without breaking one.
    for (const QString& word : QString(text)
                                   .replace(QLatin1Char('\r'), QLatin1Char(' '))
                                   .split(QRegularExpression("\\s+")))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return int(std::ceil(widest));
}

QStringList UniLabel::WrappedLines(const QString& text, int widthPx) const {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    layoutText(label()->font(), t, widthPx, Qt::AlignLeft, WrapAtBlanks(),
               [&](QTextLayout& layout) {
                   for (int i = 0; i < layout.lineCount(); ++i) {
                       const QTextLine line = layout.lineAt(i);
                       lines << layout.text().mid(line.textStart(), line.textLength());
                   }
               });
    return lines;
}

QRect UniLabel::TextRect(const QString& part) const {
    QRectF found;
    if (part.isEmpty()) return QRect();
    static_cast<const UniLabelWidget*>(label())->forEachLine(
        [&](QTextLayout& layout, QTextLine& line, qreal x) {
            // Only the first match is kept; a part that spans two lines is found on neither.
            if (!found.isNull()) return;
            const int at = layout.text().mid(line.textStart(), line.textLength()).indexOf(part);
            if (at < 0) return;
            // cursorToX gives positions within the line, and x adds the line's alignment offset.
            const qreal from = line.cursorToX(line.textStart() + at);
            const qreal to = line.cursorToX(line.textStart() + at + part.size());
            found = QRectF(x + from, line.y(), to - from, line.height());
        });
    return found.toAlignedRect();
}

void UniLabel::fit() {
    const QString t = shownText();
    QSize natural = NaturalTextSize(label()->font(), t);
    QSize s = natural;
    // wrapWidth_ takes width_ the first time and whenever width_ differs from what the last fit
    // set, so a refit on its own keeps the earlier wrap width and repeated fits do not narrow it.
    if (wrapWidth_ < 0 || width_ != fittedWidth_) wrapWidth_ = width_;
    if (label()->wordWrap()) {
        const int w = TwipsToPxX(wrapWidth_);
        // Only text wider than the wrap width is wrapped, with the height TextSize gives at that
        // width: a wrap width of 1500 twips is 100 px at 15 twips per pixel.
        if (natural.width() > w) s = QSize(w, TextSize(t, w).height());
    }
    // The fitted size goes back into twips, and fittedWidth_ records it for the next comparison.
    width_ = PxToTwipsX(s.width());
    fittedWidth_ = width_;
    height_ = PxToTwipsY(s.height());
    applyGeometry();
}

UniContainer::UniContainer(Form* owner, const QString& name, QWidget* container, int index)
    : Control(owner, name, new QWidget(container ? container : owner->window()), index) {
    widget()->show();
    setOwnsMouse(true);
}

void UniContainer::setBackColor(unsigned color) {
    QPalette p = widget()->palette();
    p.setColor(QPalette::Window, VbColor(color));
    widget()->setPalette(p);
    // Without autoFillBackground the Window colour set in the palette is not painted.
    widget()->setAutoFillBackground(true);
}

UniHyperLink::UniHyperLink(Form* owner, const QString& name, QWidget* container, int index)
    : Label(owner, name, container, index) {
    setUseMnemonic(false);
    QFont f = label()->font();
    f.setUnderline(true);
    label()->setFont(f);
    setForeColor(0xCC6600);  // blue
    widget()->setCursor(Qt::PointingHandCursor);
}

}  // namespace forms
