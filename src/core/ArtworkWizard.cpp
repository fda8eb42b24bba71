/*
 * Draws the restore wizard's title folder, the progress window's background and the main window's
 * toolbar buttons with QPainter in the palette's look. The toolbar faces are built by one routine
 * that lays out a face, a 24-pixel icon and a caption. Separate icon routines paint each sign and
 * grey themselves when told the button is disabled. WizardImageList1 and WizardImageList4 pair
 * each key with a routine that draws only when a list calls it.
 */
#include "core/ArtworkWizard.h"

#include "core/ArtworkPalette.h"
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace artwork {
namespace {

using namespace palette;

// Glyphs and captions ask for DejaVu Sans, bold unless told otherwise, sized in pixels so they
// stay the same on any screen density.
QFont glyphFont(int pixelSize, bool bold = true) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(bold);
    f.setPixelSize(pixelSize);
    return f;
}

// The small "?" box of a title band, 25 x 16, as the close and maximize boxes.
QPixmap helpBox() {
    // windowButton draws the face first. The "?" is then set in a 12-pixel bold font, centred in
    // the box, in white.
    return windowButton([](QPainter& p, const QRectF& r) {
        p.setFont(glyphFont(12));
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    });
}

// The tab is drawn first, in a darker yellow, 45% of the width wide. The body then covers its
// lower part. Closed: a rounded body from 22% of the height to the bottom, leaving the tab's band
// from 8% to 22% showing. Open: a flap from 38% of the height whose top starts 12% in and whose
// bottom edge stops 10% short on the right.
void drawFolder(QPainter& p, const QRectF& r, bool open) {
    const QColor body(0xF6, 0xC7, 0x4A), edge(0xB8, 0x86, 0x14);
    p.setPen(QPen(edge, 1.2));
    p.setBrush(body.darker(108));
    p.drawRoundedRect(
        QRectF(r.left(), r.top() + r.height() * 0.08, r.width() * 0.45, r.height() * 0.25), 2, 2);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, body.lighter(112));
    g.setColorAt(1, body.darker(105));
    p.setBrush(g);
    if (open) {
        QPainterPath flap;
        flap.moveTo(r.left() + r.width() * 0.12, r.top() + r.height() * 0.38);
        flap.lineTo(r.right(), r.top() + r.height() * 0.38);
        flap.lineTo(r.right() - r.width() * 0.1, r.bottom());
        flap.lineTo(r.left(), r.bottom());
        flap.closeSubpath();
        p.drawPath(flap);
    } else {
        p.drawRoundedRect(
            QRectF(r.left(), r.top() + r.height() * 0.22, r.width(), r.height() * 0.78), 3, 3);
    }
}

// The wizard's title picture: a folder with a green arrow coming down into it, 32 x 32.
QPixmap wizardFolder() {
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The folder spans y 6.5 to 29.5. The arrow, drawn after it and centred on x 16, starts above
    // it at y 2 and ends with its tip at y 21 inside the body.
    drawFolder(p, QRectF(1.5, 6.5, 29, 23), false);
    QPainterPath arrow;
    arrow.moveTo(13, 2);
    arrow.lineTo(19, 2);
    arrow.lineTo(19, 12);
    arrow.lineTo(24, 12);
    arrow.lineTo(16, 21);
    arrow.lineTo(8, 12);
    arrow.lineTo(13, 12);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x1E, 0x7A, 0x34), 1));
    p.setBrush(QColor(0x3C, 0xB4, 0x5A));
    p.drawPath(arrow);
    return pm;
}

// The progress window's background: its title band, a light body and a thin frame.
QPixmap progressBackground() {
    // The pixmap is not cleared first, but the body gradient fills all of it, so every pixel gets
    // set. Above row 30 the gradient pads with its first colour, and the 30-pixel band then covers
    // those rows.
    QPixmap pm(480, 220);
    QPainter p(&pm);
    QLinearGradient body(QPointF(0, 30), QPointF(0, 220));
    body.setColorAt(0, QColor(0xFA, 0xFB, 0xFD));
    body.setColorAt(1, QColor(0xE9, 0xEE, 0xF5));
    p.fillRect(pm.rect(), body);
    fillBand(p, QRect(0, 0, 480, 30));
    p.setPen(kFrame);
    p.drawLine(0, 30, 0, 219);
    p.drawLine(479, 30, 479, 219);
    p.drawLine(0, 219, 479, 219);
    return pm;
}

// A toolbar button: an icon above its caption on a soft face, 64 x 52.
QPixmap toolButton(const QString& caption, bool hover, bool disabled,
                   const std::function<void(QPainter&, const QRectF&, bool)>& icon) {
    // Only the hover look has a face. The normal and disabled looks leave the background
    // transparent and show just the icon and the caption.
    QPixmap pm = blank(64, 52);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (hover) {
        QLinearGradient g(QPointF(0, 0), QPointF(0, 52));
        g.setColorAt(0, QColor(0xE4, 0xEF, 0xFC));
        g.setColorAt(1, QColor(0xC4, 0xDA, 0xF6));
        p.setPen(QPen(QColor(0x7D, 0xA2, 0xCE), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, 63, 51), 4, 4);
    }
    // The icon box is 24 px square, centred across the 64-pixel width (x 20 to 44). The caption
    // takes rows 31 to 49 below it.
    icon(p, QRectF(20, 4, 24, 24), disabled);
    p.setFont(glyphFont(11, false));
    p.setPen(disabled ? QColor(0x9A, 0x9A, 0x9A) : QColor(0x1F, 0x3A, 0x5F));
    p.drawText(QRectF(0, 31, 64, 18), Qt::AlignCenter, caption);
    return pm;
}

// For the toolbar's box (20,4,24,24), the open folder starts 6 px lower at y 10. The arrow is
// centred on x 32 and runs from y 4 to a tip at y 19, over the folder.
void restoreIcon(QPainter& p, const QRectF& r, bool disabled) {
    drawFolder(p, r.adjusted(0, 6, 0, 0), true);
    QPainterPath arrow;
    const double cx = r.center().x();
    arrow.moveTo(cx - 3, r.top());
    arrow.lineTo(cx + 3, r.top());
    arrow.lineTo(cx + 3, r.top() + 8);
    arrow.lineTo(cx + 7, r.top() + 8);
    arrow.lineTo(cx, r.top() + 15);
    arrow.lineTo(cx - 7, r.top() + 8);
    arrow.lineTo(cx - 3, r.top() + 8);
    arrow.closeSubpath();
    p.setPen(QPen(disabled ? QColor(0x88, 0x88, 0x88) : QColor(0x1E, 0x7A, 0x34), 1));
    p.setBrush(disabled ? QColor(0xBB, 0xBB, 0xBB) : QColor(0x3C, 0xB4, 0x5A));
    p.drawPath(arrow);
}

// Two 3.2-pixel strokes cross corner to corner, each inset 5 px. In a 24-pixel box each stroke
// spans 14 px across.
void deleteIcon(QPainter& p, const QRectF& r, bool disabled) {
    p.setPen(QPen(disabled ? QColor(0x99, 0x99, 0x99) : QColor(0xB3, 0x2B, 0x22), 3.2,
                  Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft() + QPointF(5, 5), r.bottomRight() - QPointF(5, 5));
    p.drawLine(QPointF(r.right() - 5, r.top() + 5), QPointF(r.left() + 5, r.bottom() - 5));
}

// Qt angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc covers
// 280 degrees from 60 degrees, leaving a gap on the upper right. For the toolbar box the arc
// square is (24,8,16,16). The head's base then sits at x 34 from y 2 to 12, and its point is at
// (41,7), just above the arc's starting end.
void refreshIcon(QPainter& p, const QRectF& r, bool disabled) {
    const QColor c = disabled ? QColor(0x99, 0x99, 0x99) : QColor(0x2F, 0x6D, 0xBF);
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QRectF arc = r.adjusted(4, 4, -4, -4);
    p.drawArc(arc, 60 * 16, 280 * 16);
    QPainterPath head;
    const QPointF tip(arc.center().x() + arc.width() / 2 * 0.5, arc.top() - 1);
    head.moveTo(tip + QPointF(5, 0));
    head.lineTo(tip + QPointF(-2, -5));
    head.lineTo(tip + QPointF(-2, 5));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
}

// The small delete button of the remote pane, 22 x 22.
QPixmap smallDelete() {
    // The same cross as the toolbar's Delete, but in a 22-pixel box, with no face and no caption.
    QPixmap pm = blank(22, 22);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    deleteIcon(p, QRectF(0, 0, 22, 22), false);
    return pm;
}

}  // namespace

// The Refresh entries differ only in the hover and disabled flags passed to toolButton.
KeyedPainters WizardImageList1() {
    return {
        {QStringLiteral("kx_help"), [] { return helpBox(); }},
        {QStringLiteral("refresh_reg"),
         [] { return toolButton(QStringLiteral("Refresh"), false, false, refreshIcon); }},
        {QStringLiteral("refresh_ovr"),
         [] { return toolButton(QStringLiteral("Refresh"), true, false, refreshIcon); }},
        {QStringLiteral("refresh_disable"),
         [] { return toolButton(QStringLiteral("Refresh"), false, true, refreshIcon); }},
        {QStringLiteral("delete_reg"),
         [] { return toolButton(QStringLiteral("Delete"), false, false, deleteIcon); }},
        {QStringLiteral("delete_ovr"),
         [] { return toolButton(QStringLiteral("Delete"), true, false, deleteIcon); }},
    };
}

// "kx_main_res" and its "_ovr" partner are the Restore toolbar button without and with the hover
// face.
KeyedPainters WizardImageList4() {
    return {
        {QStringLiteral("kx_folder"), [] { return wizardFolder(); }},
        {QStringLiteral("kx_tooltip_progress"), [] { return progressBackground(); }},
        {QStringLiteral("kx_main_res"),
         [] { return toolButton(QStringLiteral("Restore"), false, false, restoreIcon); }},
        {QStringLiteral("kx_main_res_ovr"),
         [] { return toolButton(QStringLiteral("Restore"), true, false, restoreIcon); }},
        {QStringLiteral("Del_Reg"), [] { return smallDelete(); }},
    };
}

}  // namespace artwork
