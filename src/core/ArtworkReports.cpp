/*
 * Draws the session-log window's and the version window's pictures with QPainter, using the
 * palette's band fill and frame colour so they match the rest of the skin. Small helpers (a ruled
 * sheet, a clock face) are shared by the title picture and the list icons. ReportsImageList4 hands
 * back routines that draw only when a list calls them. PagingImages and SessionLogIcons draw every
 * picture as soon as they are called and return finished pixmaps. The version background pulls the
 * "kx_close" image through Draw and places it at kAboutCloseLeft and kAboutCloseTop.
 */
#include "core/ArtworkReports.h"

#include <QPainter>
#include <QPainterPath>

#include "core/Artwork.h"
#include "core/ArtworkPalette.h"

namespace artwork {
namespace {

using namespace palette;

// Ink of the clock hands, the arrow of a disabled paging button, and the fill of the restore
// icon's arrow.
const QColor kInk(0x1F, 0x3A, 0x5F);
const QColor kGreyInk(0xA8, 0xA8, 0xA8);
const QColor kArrowGreen(0x3C, 0xB4, 0x5A);

// A sheet of paper with a folded corner and ruled lines.
void drawSheet(QPainter& p, const QRectF& r) {
    // The fold is 28% of the width. For the 20-pixel log sheet it is 5.6 px, cut as a triangle off
    // the top right corner.
    const double fold = r.width() * 0.28;
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(kFrame, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    // The pen is still the kFrame pen set above, so the folded-back triangle gets the same outline
    // as the page, only in a pale blue fill.
    p.setBrush(QColor(0xE3, 0xEA, 0xF3));
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.drawPath(corner);
    p.setPen(QPen(QColor(0xB4, 0xC4, 0xD8), 1.2));
    // Rules start 3 px under the fold and repeat every 4 px while they stay 2 px above the bottom.
    // For the log sheet (top 1.5, height 27, fold 5.6) they fall at y 10.1, 14.1, 18.1, 22.1 and
    // 26.1, five lines.
    for (double y = r.top() + fold + 3; y < r.bottom() - 2; y += 4)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// A round clock face with its hands at ten past ten.
void drawClock(QPainter& p, const QRectF& r, const QColor& rim) {
    // The rim is a tenth of the width, never thinner than 1 px: 1.5 px on the 15-pixel clock, 1.3
    // px on the 13-pixel icon.
    p.setPen(QPen(rim, std::max(1.0, r.width() * 0.1)));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawEllipse(r);
    const QPointF c = r.center();
    p.setPen(QPen(kInk, std::max(1.0, r.width() * 0.09), Qt::SolidLine, Qt::RoundCap));
    // Both hands start at the centre. This shorter one points up and left; the next, longer one
    // points up and a little right.
    p.drawLine(c, c + QPointF(-r.width() * 0.22, -r.height() * 0.16));
    p.drawLine(c, c + QPointF(r.width() * 0.12, -r.height() * 0.3));
}

// The session-log window's title picture: a log sheet with a clock in its corner.
QPixmap logsTitle() {
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawSheet(p, QRectF(3.5, 1.5, 20, 27));
    // The clock is drawn after the sheet and spans x 15.5 to 30.5, so it sits over the sheet's
    // lower right part.
    drawClock(p, QRectF(15.5, 15.5, 15, 15), kBandMid);
    return pm;
}

// The version window's background: the title band with a close mark, a light body with a soft
// divider under the logo, and a footer strip behind the OK button.
QPixmap aboutBackground() {
    constexpr int w = 380, h = 270, bandHeight = 33;
    QPixmap pm(w, h);
    // An opaque fill rather than blank(), so the background has no transparent pixels. The body
    // gradient and the band then cover every row.
    pm.fill(QColor(246, 246, 246));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(QPointF(0, bandHeight), QPointF(0, h));
    body.setColorAt(0, QColor(0xFB, 0xFC, 0xFE));
    body.setColorAt(1, QColor(0xEC, 0xF0, 0xF6));
    p.fillRect(QRect(0, bandHeight, w, h - bandHeight), body);
    fillBand(p, QRect(0, 0, w, bandHeight));
    // The close mark is 25 x 16, so at x 347 it ends at 372 and leaves 8 px before the right edge.
    // The header exports these numbers so the window can place its click area over the drawn mark.
    p.drawPixmap(kAboutCloseLeft, kAboutCloseTop, Draw(QStringLiteral("kx_close")));
    p.fillRect(QRect(16, 108, w - 32, 1), QColor(0xD2, 0xDA, 0xE4));
    QLinearGradient footer(QPointF(0, h - 40), QPointF(0, h));
    footer.setColorAt(0, QColor(0xEC, 0xF0, 0xF5));
    footer.setColorAt(1, QColor(0xDF, 0xE6, 0xEE));
    // The footer covers the last 40 rows and gets a one-pixel line along its top.
    p.fillRect(QRect(0, h - 40, w, 40), footer);
    p.fillRect(QRect(0, h - 40, w, 1), QColor(0xD2, 0xDA, 0xE4));
    // Antialiasing is off so the one-pixel frame lines land on whole pixels. The frame runs down
    // both sides and along the bottom, starting under the band; there is no line along the top.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kFrame);
    p.drawLine(0, bandHeight, 0, h - 1);
    p.drawLine(w - 1, bandHeight, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
    return pm;
}

// The version window's logo: the program's mark with a soft shadow.
QPixmap aboutLogo() {
    QPixmap pm = blank(56, 56);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    // A faint rounded square, offset down and right of where the mark goes, shows past the mark's
    // lower right edge as a shadow.
    p.drawRoundedRect(QRectF(5, 6, 49, 49), 11, 11);
    // The 50-pixel mark at (2,2) ends at 52, leaving room for the shadow, which reaches 54.
    p.drawPixmap(2, 2, ProgramMark(50));
    return pm;
}

// The three looks map to the "_reg", "_dis" and "_ove" key endings.
enum class Look { Normal, Disabled, Over };

// A paging button: a small rounded face with an arrow pointing left or right.
QPixmap pagingButton(bool next, Look look) {
    QPixmap pm = blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0.5, 0.5, 15, 15);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    // Under the mouse the face turns blue with a darker blue edge. Otherwise it is white fading to
    // grey, with a paler edge when disabled.
    if (look == Look::Over) {
        g.setColorAt(0, QColor(0x6C, 0xA8, 0xEC));
        g.setColorAt(1, QColor(0x24, 0x5C, 0xA8));
        p.setPen(QPen(QColor(0x1A, 0x48, 0x86), 1));
    } else {
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(0xD9, 0xE1, 0xEB));
        p.setPen(QPen(look == Look::Disabled ? QColor(0xC4, 0xC8, 0xCE) : kFrame, 1));
    }
    p.setBrush(g);
    p.drawRoundedRect(face, 3.5, 3.5);
    const QColor arrow = look == Look::Over       ? QColor(Qt::white)
                         : look == Look::Disabled ? kGreyInk
                                                  : kBandMid;
    QPainterPath tip;
    // Example for next: base at x 6, tip at x 11, pointing right. Back mirrors it (base 10, tip
    // 5). Both span y 4 to 12 around the middle row 8.
    const double x0 = next ? 6 : 10, x1 = next ? 11 : 5;
    tip.moveTo(x0, 4);
    tip.lineTo(x1, 8);
    tip.lineTo(x0, 12);
    tip.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    p.drawPath(tip);
    return pm;
}

// A clock filling the 16-pixel icon with a 1.5-pixel inset.
QPixmap scheduleIcon() {
    QPixmap pm = blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawClock(p, QRectF(1.5, 1.5, 13, 13), kBandMid);
    return pm;
}

// The folder is a short darker tab and then the body (y 6.5 to 15.5). The green arrow runs from
// the top edge down to a tip at y 10.5, inside the body.
QPixmap restoreIcon() {
    QPixmap pm = blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body(0xF6, 0xC7, 0x4A), edge(0xB8, 0x86, 0x14);
    p.setPen(QPen(edge, 1));
    p.setBrush(body.darker(108));
    p.drawRoundedRect(QRectF(0.5, 4.5, 7, 3), 1, 1);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(0.5, 6.5, 15, 9), 1.5, 1.5);
    QPainterPath arrow;
    arrow.moveTo(6.5, 0.5);
    arrow.lineTo(9.5, 0.5);
    arrow.lineTo(9.5, 5.5);
    arrow.lineTo(12, 5.5);
    arrow.lineTo(8, 10.5);
    arrow.lineTo(4, 5.5);
    arrow.lineTo(6.5, 5.5);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x1E, 0x7A, 0x34), 1));
    p.setBrush(kArrowGreen);
    p.drawPath(arrow);
    return pm;
}

}  // namespace

// Each routine draws its picture only when called.
KeyedPainters ReportsImageList4() {
    return {
        {QStringLiteral("kx_logs"), [] { return logsTitle(); }},
        {QStringLiteral("kx_about_us"), [] { return aboutBackground(); }},
        {QStringLiteral("kx_logo"), [] { return aboutLogo(); }},
    };
}

// All six buttons are drawn on every call. Both directions come in the three looks.
KeyedImages PagingImages() {
    return {
        {QStringLiteral("next_reg"), pagingButton(true, Look::Normal)},
        {QStringLiteral("next_dis"), pagingButton(true, Look::Disabled)},
        {QStringLiteral("next_ove"), pagingButton(true, Look::Over)},
        {QStringLiteral("back_reg"), pagingButton(false, Look::Normal)},
        {QStringLiteral("back_dis"), pagingButton(false, Look::Disabled)},
        {QStringLiteral("back_ove"), pagingButton(false, Look::Over)},
    };
}

// Order matters: it is the list order of the log icons, schedule first.
KeyedImages SessionLogIcons() {
    return {
        {QStringLiteral("schedule"), scheduleIcon()},
        {QStringLiteral("restore"), restoreIcon()},
    };
}

}  // namespace artwork
