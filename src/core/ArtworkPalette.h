#pragma once
// The skin's shared colours and drawing helpers, so that every window's pictures keep one look.
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <functional>

namespace artwork::palette {

// Band colours: a light upper edge into a deep blue.
inline const QColor kBandTop(0x5B, 0x9B, 0xE6);
inline const QColor kBandMid(0x2F, 0x6D, 0xBF);
inline const QColor kBandBottom(0x1C, 0x4C, 0x8E);
inline const QColor kBandHighlight(0x9C, 0xC8, 0xF5);
inline const QColor kBandShadow(0x14, 0x38, 0x6B);
inline const QColor kFrame(0x7F, 0x98, 0xB8);

// A transparent picture of the given size.
inline QPixmap blank(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

// Fills r with the title band's gradient and its light and dark edges.
inline void fillBand(QPainter& p, const QRect& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, kBandTop);
    g.setColorAt(0.45, kBandMid);
    g.setColorAt(1.0, kBandBottom);
    p.fillRect(r, g);
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), kBandHighlight);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kBandShadow);
}

// The small boxes of a title band (close, maximize, minimize, help), 25 x 16: a dark blue
// rounded face; glyph draws the sign in white.
inline QPixmap windowButton(const std::function<void(QPainter&, const QRectF&)>& glyph) {
    QPixmap pm = blank(25, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(0.5, 0.5, 24, 15);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x2A, 0x5F, 0xA8));
    g.setColorAt(1, QColor(0x12, 0x36, 0x6A));
    p.setPen(QPen(kBandHighlight, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 3.5, 3.5);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    glyph(p, r);
    return pm;
}

}  // namespace artwork::palette
