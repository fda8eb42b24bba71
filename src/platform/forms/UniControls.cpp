#include "platform/forms/UniControls.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "platform/forms/Screen.h"

namespace forms {
namespace {

// Lays text out in lines: paragraphs at "\n", each wrapped at widthPx (0: not wrapped).
// Calls draw(line, y) for every line when given; returns the size in pixels.
template <class Draw>
QSize layoutText(const QFont& font, const QString& text, int widthPx, Qt::Alignment align,
                 Draw draw) {
    QFontMetricsF fm(font);
    const qreal lineH = fm.lineSpacing();
    qreal y = 0;
    qreal widest = 0;
    const QStringList paragraphs = text.split('\n');
    for (const QString& para : paragraphs) {
        if (para.isEmpty()) {
            y += lineH;
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption opt(align);
        opt.setWrapMode(widthPx > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                    : QTextOption::NoWrap);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            if (widthPx > 0)
                line.setLineWidth(widthPx);
            else
                line.setLineWidth(1e6);
            line.setPosition(QPointF(0, y));
            widest = std::max(widest, line.naturalTextWidth());
            y += lineH;
        }
        layout.endLayout();
        draw(layout);
    }
    return QSize(int(std::ceil(widest)), int(std::ceil(y)));
}

class UniLabelWidget : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (autoFillBackground()) p.fillRect(rect(), palette().color(QPalette::Window));
        p.setPen(palette().color(foregroundRole()));
        p.setFont(font());
        const int w = wordWrap() ? width() : 0;
        Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
        layoutText(font(), text(), w, h, [&](QTextLayout& layout) {
            for (int i = 0; i < layout.lineCount(); ++i) {
                QTextLine line = layout.lineAt(i);
                qreal x = 0;
                if (w == 0 && (h & (Qt::AlignHCenter | Qt::AlignRight))) {
                    qreal free = width() - line.naturalTextWidth();
                    x = (h & Qt::AlignHCenter) ? free / 2 : free;
                }
                line.draw(&p, QPointF(x, 0));
            }
        });
    }
};

}  // namespace

UniLabel::UniLabel(Form* owner, const QString& name, QWidget* container, int index)
    : Label(owner, name, index, new UniLabelWidget(container ? container : owner->window())) {
    useMnemonic_ = false;
}

QSize UniLabel::TextSize(const QString& text, int widthPx) const {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return layoutText(label()->font(), t, widthPx, Qt::AlignLeft, [](QTextLayout&) {});
}

void UniLabel::fit() {
    const QString t = shownText();
    QSize natural = layoutText(label()->font(), t, 0, Qt::AlignLeft, [](QTextLayout&) {});
    QSize s = natural;
    if (wrapWidth_ < 0 || width_ != fittedWidth_) wrapWidth_ = width_;
    if (label()->wordWrap()) {
        const int w = TwipsToPxX(wrapWidth_);
        if (natural.width() > w) s = QSize(w, TextSize(t, w).height());
    }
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
