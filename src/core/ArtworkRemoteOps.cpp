#include "core/ArtworkRemoteOps.h"

#include <QPainter>
#include <QPainterPath>

#include "core/ArtworkPalette.h"

namespace artwork {
namespace {

using namespace palette;

constexpr int kBandHeight = 33;

// A magnifying glass over the given box.
void drawMagnifier(QPainter& p, const QRectF& r, const QColor& rim, const QColor& glass) {
    const double s = std::min(r.width(), r.height());
    const QRectF lens(r.left() + s * 0.08, r.top() + s * 0.08, s * 0.56, s * 0.56);
    p.setPen(QPen(rim, std::max(1.5, s * 0.09)));
    p.setBrush(glass);
    p.drawEllipse(lens);
    p.setPen(QPen(rim.darker(130), std::max(2.0, s * 0.14), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left() + s * 0.58, r.top() + s * 0.58),
               QPointF(r.left() + s * 0.9, r.top() + s * 0.9));
    // A glint on the glass.
    p.setPen(
        QPen(QColor(255, 255, 255, 200), std::max(1.0, s * 0.05), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(lens.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1), 100 * 16, 70 * 16);
}

QPixmap bandTile(int width) {
    QPixmap pm = blank(width, kBandHeight);
    QPainter p(&pm);
    fillBand(p, pm.rect());
    return pm;
}

// The band's left end: its rounded corner and a small magnifier before the title.
QPixmap searchBandLeft() {
    QPixmap pm = blank(40, kBandHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    fillBand(p, pm.rect());
    p.fillRect(QRect(0, 0, 1, kBandHeight), kBandHighlight);
    drawMagnifier(p, QRectF(14, 8, 19, 19), QColor(0xF4, 0xF8, 0xFE), QColor(0x8F, 0xBF, 0xF0));
    return pm;
}

// The search window's title picture: a page with lines under a magnifying glass.
QPixmap searchTitle() {
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    page.moveTo(3.5, 2.5);
    page.lineTo(17.5, 2.5);
    page.lineTo(22.5, 7.5);
    page.lineTo(22.5, 28.5);
    page.lineTo(3.5, 28.5);
    page.closeSubpath();
    p.setPen(QPen(kFrame, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(QPen(QColor(0xB4, 0xC4, 0xD8), 1.2));
    for (int y = 10; y <= 24; y += 4) p.drawLine(QPointF(6.5, y), QPointF(18.5, y));
    drawMagnifier(p, QRectF(11, 11, 21, 21), kBandMid, QColor(0xDD, 0xEC, 0xFC, 220));
    return pm;
}

}  // namespace

KeyedPainters RemoteOpsImageList1() {
    return {
        {QStringLiteral("kx_search_topcentre"), [] { return bandTile(16); }},
        {QStringLiteral("kx_search_topleft"), [] { return searchBandLeft(); }},
        // The delete window steps its tiles by the width less 4 pixels: they overlap.
        {QStringLiteral("kx_delete_topcentre"), [] { return bandTile(20); }},
    };
}

KeyedPainters RemoteOpsImageList4() {
    return {{QStringLiteral("kx_search"), [] { return searchTitle(); }}};
}

}  // namespace artwork
