#pragma once
// The skin's shared colours and drawing helpers, so that every window's pictures keep one look.
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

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

}  // namespace artwork::palette
