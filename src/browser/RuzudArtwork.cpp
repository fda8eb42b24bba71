/*
 * Draws the main window's skin images with QPainter, one image per string key, each drawn fresh on
 * request. painters() maps every key to a lambda that calls one of the drawing helpers with fixed
 * sizes, captions and colours, and DrawMainWindow runs the lambda found for a key.
 * MainWindowImageSize keeps a second, hand-written table of the same keys with their pixel sizes,
 * so callers can size an image without drawing it. A key added to painters() therefore needs its
 * entry in that table too, with the size its helper really builds. The three key-list functions
 * split the keys among the image lists: List1 and List4 together name each drawn key exactly once,
 * and the Zav keys are both also in List4.
 */
#include "browser/RuzudArtwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <map>

#include "core/ArtworkPalette.h"

namespace artwork {
namespace {

using namespace palette;
// Default ink for toolbar glyphs and captions; the search glyph, the small delete button and the
// please-wait hourglass use it as well.
const QColor kInk(0x2B, 0x4A, 0x70);
const QColor kBody(0xF6, 0xF6, 0xF6);

// Rows of the header band, in pixels from the top: the title band, the toolbar, the strip of
// the quota line and search box, then the window's body colour.
constexpr int kTitleEnd = 33;
constexpr int kToolbarEnd = 114;
// Worked rows: the title band is rows 0 to 32, the toolbar rows 33 to 113 (81 rows), the strip
// rows 114 to 151 (38 rows); a 171-row header leaves rows 152 to 170 for the body colour.
constexpr int kStripEnd = 152;

// Sizes are set in pixels, not points, so the text has the same pixel height in every pixmap
// whatever the font's point scaling.
QFont uiFont(int pixelSize, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// One column of the header band; edge -1 draws a left frame line, 1 a right one.
void paintHeader(QPainter& p, int w, int h, int edge) {
    // The highlight on row 0 and the shadow on the band's last row are filled after the gradient
    // so they sit on top of it.
    QLinearGradient title(0, 0, 0, kTitleEnd);
    title.setColorAt(0.0, kBandTop);
    title.setColorAt(0.45, kBandMid);
    title.setColorAt(1.0, kBandBottom);
    p.fillRect(QRect(0, 0, w, kTitleEnd), title);
    p.fillRect(QRect(0, 0, w, 1), kBandHighlight);
    p.fillRect(QRect(0, kTitleEnd - 1, w, 1), kBandShadow);

    QLinearGradient bar(0, kTitleEnd, 0, kToolbarEnd);
    bar.setColorAt(0.0, QColor(0xFD, 0xFE, 0xFF));
    bar.setColorAt(1.0, QColor(0xE2, 0xEA, 0xF4));
    p.fillRect(QRect(0, kTitleEnd, w, kToolbarEnd - kTitleEnd), bar);
    // The separator is the toolbar's own last row, painted over the gradient; the strip below
    // starts at kToolbarEnd.
    p.fillRect(QRect(0, kToolbarEnd - 1, w, 1), QColor(0xC3, 0xD1, 0xE2));

    p.fillRect(QRect(0, kToolbarEnd, w, kStripEnd - kToolbarEnd), QColor(0xEE, 0xF2, 0xF7));
    p.fillRect(QRect(0, kStripEnd - 1, w, 1), QColor(0xD6, 0xDE, 0xE8));
    // With the heights the table uses (170 and 171) this leaves 18 or 19 rows of body colour.
    p.fillRect(QRect(0, kStripEnd, w, h - kStripEnd), kBody);

    // Any negative edge puts the line in column 0 and any positive one in column w - 1. Over the
    // title band the left line takes the band's highlight and the right one its shadow; below it
    // both are kFrame down to row h - 1.
    if (edge != 0) {
        const int x = edge < 0 ? 0 : w - 1;
        p.fillRect(QRect(x, 0, 1, kTitleEnd), edge < 0 ? kBandHighlight : kBandShadow);
        p.fillRect(QRect(x, kTitleEnd, 1, h - kTitleEnd), kFrame);
    }
}

QPixmap header(int w, int h, int edge) {
    QPixmap pm = blank(w, h);
    QPainter p(&pm);
    paintHeader(p, w, h, edge);
    return pm;
}

// The resize grip drawn into the window's bottom-right corner.
QPixmap cornerGrip() {
    // Six dots in a triangle hugging the bottom-right corner: row r of the loop draws r + 1 dots.
    // For example, row 2, col 0 is centred at (8, 60) and row 0, col 0 at (8, 54).
    QPixmap pm = blank(10, 62);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col <= row; ++col) {
            const QPointF c(8.0 - 3 * col, 60.0 - 3 * (2 - row));
            p.setPen(Qt::NoPen);
            // Each dot is drawn twice: white first, then kFrame shifted 0.7 px up and left, so a
            // sliver of white shows below and right of it as a highlight.
            p.setBrush(QColor(255, 255, 255));
            p.drawEllipse(QRectF(c.x() - 0.5, c.y() - 0.5, 2, 2));
            p.setBrush(kFrame);
            p.drawEllipse(QRectF(c.x() - 1.2, c.y() - 1.2, 2, 2));
        }
    return pm;
}

// Toolbar glyphs, drawn into a 32 x 32 box at (0, 0).
using Glyph = std::function<void(QPainter&, const QColor& ink, const QColor& accent)>;

// Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock, so the stroke
// starts at 60 degrees and runs 250 degrees round. The triangle near the arc's start at the upper
// right is the arrow head. Only the accent is used.
void refreshGlyph(QPainter& p, const QColor& ink, const QColor& accent) {
    p.setPen(QPen(accent, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 250 * 16);
    QPainterPath head;
    head.moveTo(22.5, 2.5);
    head.lineTo(27.5, 10.5);
    head.lineTo(18.5, 11.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawPath(head);
    Q_UNUSED(ink);
}

void logGlyph(QPainter& p, const QColor& ink, const QColor& accent) {
    p.setPen(QPen(ink, 1.4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(7, 3, 18, 25), 2, 2);
    p.setPen(QPen(accent, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(10.5, 8.5 + 4 * i), QPointF(i == 4 ? 16 : 21.5, 8.5 + 4 * i));
}

// Each shape covers the ones drawn before it, so the bin body comes first, then the lid and its
// handle in the accent, then the three slats in ink. smallDeleteButton draws this glyph too.
void deleteGlyph(QPainter& p, const QColor& ink, const QColor& accent) {
    p.setPen(QPen(ink, 1.4));
    p.setBrush(QColor(0xF4, 0xF6, 0xF9));
    p.drawRoundedRect(QRectF(8.5, 9.5, 15, 19), 2, 2);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(6, 5.5, 20, 3.5), 1.2, 1.2);
    p.drawRect(QRectF(13, 3, 6, 2.5));
    p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap));
    for (double x : {12.5, 16.0, 19.5}) p.drawLine(QPointF(x, 13), QPointF(x, 25));
}

// The back sheet is drawn before the white front sheet so the front covers it; the accent circle
// with its white two-stroke hands goes on top of both.
void snapGlyph(QPainter& p, const QColor& ink, const QColor& accent) {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(QColor(0xDD, 0xE6, 0xF1));
    p.drawRoundedRect(QRectF(9, 2.5, 16, 20), 2, 2);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5.5, 6.5, 16, 20), 2, 2);
    p.setBrush(accent);
    p.setPen(QPen(Qt::white, 1.2));
    p.drawEllipse(QRectF(15.5, 16.5, 13, 13));
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(22, 23), QPointF(22, 19.5));
    p.drawLine(QPointF(22, 23), QPointF(25, 24.5));
}

// The circle and the centred bold 18 px "?" share one rectangle, so the mark stays centred in the
// disc.
void helpGlyph(QPainter& p, const QColor& ink, const QColor& accent) {
    p.setPen(QPen(ink.darker(110), 1.2));
    p.setBrush(accent);
    p.drawEllipse(QRectF(3.5, 3.5, 25, 25));
    p.setPen(Qt::white);
    p.setFont(uiFont(18, true));
    p.drawText(QRectF(3.5, 3.5, 25, 25), Qt::AlignCenter, QStringLiteral("?"));
}

// The looks of a toolbar button (76 x 72): the glyph above its caption.
enum class Look { Normal, Over, Disabled, Sunken };

// Normal and Disabled draw no face, only the glyph and caption; Over and Sunken first paint a
// rounded gradient face. The accent is taken by value because Disabled replaces it, and the ink,
// with greys, so the caller's accent has no effect there.
QPixmap toolbarButton(const Glyph& glyph, const QString& caption, Look look, QColor accent) {
    QPixmap pm = blank(76, 72);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Inset by 2.5 so the 1 px pen falls on pixel centres inside the 76 x 72 pixmap.
    const QRectF face(2.5, 2.5, 71, 67);
    if (look == Look::Over) {
        QLinearGradient g(face.topLeft(), face.bottomLeft());
        g.setColorAt(0, QColor(0xEE, 0xF6, 0xFF));
        g.setColorAt(1, QColor(0xC9, 0xDF, 0xF8));
        p.setPen(QPen(QColor(0x6C, 0xA0, 0xDC), 1));
        p.setBrush(g);
        p.drawRoundedRect(face, 6, 6);
    } else if (look == Look::Sunken) {
        QLinearGradient g(face.topLeft(), face.bottomLeft());
        g.setColorAt(0, QColor(0xC4, 0xD4, 0xE8));
        g.setColorAt(1, QColor(0xE3, 0xEB, 0xF5));
        p.setPen(QPen(QColor(0x5A, 0x7C, 0xA8), 1));
        p.setBrush(g);
        p.drawRoundedRect(face, 6, 6);
    }
    QColor ink = kInk;
    if (look == Look::Disabled) {
        ink = QColor(0xA9, 0xB1, 0xBC);
        accent = QColor(0xBE, 0xC5, 0xCE);
    }
    p.save();
    // The 32 x 32 glyph box goes to (22, 7), which centres it in the 76 px width (22 + 32 + 22).
    // Sunken moves it one pixel right and down so the button looks pressed. save() and restore()
    // undo the translation before the caption is drawn.
    p.translate(22 + (look == Look::Sunken ? 1 : 0), 7 + (look == Look::Sunken ? 1 : 0));
    glyph(p, ink, accent);
    p.restore();
    p.setPen(ink);
    // The caption is bold only under the mouse and fills rows 44 to 66, below the glyph box, which
    // ends at row 39.
    p.setFont(uiFont(11, look == Look::Over));
    p.drawText(QRectF(0, 44, 76, 22), Qt::AlignHCenter | Qt::AlignVCenter, caption);
    return pm;
}

// The face is inset 1.5 px on every side so its 1 px border stays within size x size. The glyph
// callback runs after the face, in the same unshifted coordinates, so it draws on top.
QPixmap roundButton(int size, const std::function<void(QPainter&)>& glyph) {
    QPixmap pm = blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(1.5, 1.5, size - 3, size - 3);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(0xD9, 0xE3, 0xEF));
    p.setPen(QPen(kFrame, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 6, 6);
    glyph(p);
    return pm;
}

QPixmap searchButton() {
    return roundButton(35, [](QPainter& p) {
        p.setPen(QPen(kBandMid, 2.6));
        p.setBrush(QColor(0xE8, 0xF2, 0xFE));
        p.drawEllipse(QRectF(8.5, 8.5, 13, 13));
        p.setPen(QPen(kInk, 3.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20.5, 20.5), QPointF(26.5, 26.5));
    });
}

QPixmap recalculateButton() {
    return roundButton(35, [](QPainter& p) {
        p.setPen(QPen(QColor(0x2E, 0x8B, 0x3E), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // The arc starts at twelve o'clock (90 degrees) and runs 270 degrees counter-clockwise,
        // ending at three o'clock. The triangle at the top, with its tip at (23, 9.5), is the
        // arrow head.
        p.drawArc(QRectF(9, 9, 17, 17), 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(17.5, 5);
        head.lineTo(23, 9.5);
        head.lineTo(17.5, 13.5);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x8B, 0x3E));
        p.drawPath(head);
    });
}

// The translation by (-3, 2) moves the glyph's drawn extent, x 6 to 26 and y 3 to 28.5, to x 3 to
// 23 and y 5 to 30.5, inside the 26 x 33 pixmap. The red is written out with the same value as
// kRed, which is declared further down and is not yet in scope here.
QPixmap smallDeleteButton() {
    QPixmap pm = blank(26, 33);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-3, 2);
    deleteGlyph(p, kInk, QColor(0xC8, 0x3A, 0x2E));
    return pm;
}

// Under the mouse the face turns from a blue to a green gradient, and the border follows it. The
// translucent white line on row 1.5 gives the top edge a gloss.
QPixmap restoreButton(bool over) {
    QPixmap pm = blank(86, 28);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QRectF r(0.5, 0.5, 85, 27);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (over) {
        g.setColorAt(0, QColor(0x7F, 0xC7, 0x6E));
        g.setColorAt(1, QColor(0x2F, 0x8A, 0x2C));
    } else {
        g.setColorAt(0, QColor(0x6C, 0xA8, 0xEC));
        g.setColorAt(1, QColor(0x24, 0x5C, 0xA8));
    }
    p.setPen(QPen(over ? QColor(0x24, 0x6B, 0x22) : kBandShadow, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 6, 6);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    p.drawLine(QPointF(6, 1.5), QPointF(80, 1.5));
    // A down arrow into a tray, then the word.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(15, 7), QPointF(15, 16));
    p.drawLine(QPointF(11, 12.5), QPointF(15, 16.5));
    p.drawLine(QPointF(19, 12.5), QPointF(15, 16.5));
    p.drawLine(QPointF(9, 20.5), QPointF(21, 20.5));
    p.setFont(uiFont(13, true));
    // The text box starts at x 26, to the right of the arrow and tray, which end at x 21.
    p.drawText(QRectF(26, 0, 56, 28), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Restore"));
    return pm;
}

// The logo of the title band: the program's mark, white on the band (the window's header line
// beside it names the product).
QPixmap logo() {
    // A translucent white rounded box holds a lens ring and its handle, drawn with a round-capped
    // white pen.
    QPixmap pm = blank(33, 25);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box(5.5, 1.5, 22, 22);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(box, 5, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(10.5, 6, 11, 11));
    p.drawLine(QPointF(17.5, 14.5), QPointF(23, 20));
    return pm;
}

// A single closed outline traced point by point, black pen over white fill, in a 16 x 16 image.
QPixmap hand() {
    QPixmap pm = blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(6, 1);
    path.lineTo(8, 1);
    path.lineTo(8, 7);
    path.lineTo(13, 8);
    path.lineTo(13, 13);
    path.lineTo(11, 15);
    path.lineTo(6, 15);
    path.lineTo(3, 10);
    path.lineTo(4, 9);
    path.lineTo(6, 10.5);
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
    return pm;
}

// The please-wait window's background, 391 x 192 (5865 x 2880 twips): the title band with room
// for the product title, a light body with a framed panel behind the status line, and a
// footer strip for the Close button.
QPixmap pleaseWait() {
    // Unlike the other images this one starts from QPixmap(w, h) filled with an opaque colour
    // rather than from blank(), so every pixel of it is set.
    constexpr int w = 391, h = 192, band = 32;
    QPixmap pm(w, h);
    pm.fill(QColor(0xFC, 0xFB, 0xFA));
    QPainter p(&pm);
    fillBand(p, QRect(0, 0, w, band));
    // The panel the status line and the strip sit on.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xD6, 0xDE, 0xE8), 1));
    p.setBrush(QColor(0xF2, 0xF1, 0xEC).lighter(101));
    // The half-pixel offsets put the panel's 1 px border on pixel centres.
    p.drawRoundedRect(QRectF(66.5, 64.5, 258, 70), 4, 4);
    // A small hourglass left of the status line.
    p.setPen(QPen(kInk, 1.3));
    p.setBrush(QColor(0xDD, 0xE6, 0xF1));
    QPainterPath glass;
    // Two triangles meeting at (50, 88), spanning rows 76 to 100; the sand triangle after it sits
    // in the lower half.
    glass.moveTo(42, 76);
    glass.lineTo(58, 76);
    glass.lineTo(50, 88);
    glass.lineTo(58, 100);
    glass.lineTo(42, 100);
    glass.lineTo(50, 88);
    glass.closeSubpath();
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0xA6, 0x2A));
    QPainterPath sand;
    sand.moveTo(45, 99);
    sand.lineTo(55, 99);
    sand.lineTo(50, 93);
    sand.closeSubpath();
    p.drawPath(sand);
    // Antialiasing is turned off so the footer fills and the frame lines land on whole pixels. The
    // footer covers rows 146 to 191 (46 rows).
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 146, w, h - 146), QColor(0xF1, 0xF4, 0xF8));
    p.fillRect(QRect(0, 146, w, 1), QColor(0xDC, 0xE3, 0xEC));
    p.setPen(kFrame);
    // The side lines start at row band, so the frame never crosses the title band.
    p.drawLine(0, band, 0, h - 1);
    p.drawLine(w - 1, band, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
    return pm;
}

// The balloon of the quota recalculation's note, 280 x 60 (4200 x 900 twips): a pale yellow
// rounded box whose pointer, at the top left, points up at the Recalculate button.
QPixmap balloon() {
    // The body starts tip rows down, leaving the top 10 rows for the pointer. The pointer's base
    // at tip + 1.5 reaches into the body, so united() merges the two into one outline, and the
    // single drawPath gives one border with no seam under the pointer.
    constexpr int w = 280, h = 60, tip = 10;
    QPixmap pm = blank(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, tip + 0.5, w - 1, h - tip - 1), 6, 6);
    QPainterPath pointer;
    pointer.moveTo(12, tip + 1.5);
    pointer.lineTo(18, 0.5);
    pointer.lineTo(26, tip + 1.5);
    pointer.closeSubpath();
    shape = shape.united(pointer);
    p.setPen(QPen(QColor(0xB8, 0xA4, 0x5C), 1));
    p.setBrush(QColor(0xFF, 0xF9, 0xD8));
    p.drawPath(shape);
    return pm;
}

const QColor kBlue(0x2F, 0x6D, 0xBF);
const QColor kRed(0xC8, 0x3A, 0x2E);
const QColor kGreen(0x2E, 0x8B, 0x3E);

using Painter = std::function<QPixmap()>;

// Built once, on the first call, as a function-local static; later calls return the same map.
// Lookups are by exact, case-sensitive key. Each lambda draws a new pixmap every time it runs, and
// nothing is cached here.
const std::map<QString, Painter>& painters() {
    static const std::map<QString, Painter> m = {
        {"kx_cntr_bdr", [] { return header(30, 171, 0); }},
        {"kx_left_bdr", [] { return header(30, 171, -1); }},
        // The right end lands some pixels inside the window's right edge (where depends on the
        // width and the resolution), so it carries no edge line of its own: a line there would
        // show as a stray stroke inside the band.
        {"kx_right_bdr", [] { return header(30, 170, 0); }},
        {"kx_search_botmright_corner", [] { return cornerGrip(); }},
        {"refresh_reg",
         [] { return toolbarButton(refreshGlyph, "Refresh", Look::Normal, kGreen); }},
        {"refresh_ovr", [] { return toolbarButton(refreshGlyph, "Refresh", Look::Over, kGreen); }},
        {"refresh_disable",
         [] { return toolbarButton(refreshGlyph, "Refresh", Look::Disabled, kGreen); }},
        {"sesslog_reg", [] { return toolbarButton(logGlyph, "Session Log", Look::Normal, kBlue); }},
        {"sesslog_ovr", [] { return toolbarButton(logGlyph, "Session Log", Look::Over, kBlue); }},
        {"delete_reg", [] { return toolbarButton(deleteGlyph, "Delete", Look::Normal, kRed); }},
        {"delete_ovr", [] { return toolbarButton(deleteGlyph, "Delete", Look::Over, kRed); }},
        {"snap_reg", [] { return toolbarButton(snapGlyph, "Snapshots", Look::Normal, kBlue); }},
        {"snap_ovr", [] { return toolbarButton(snapGlyph, "Snapshots", Look::Over, kBlue); }},
        {"snap_disable",
         [] { return toolbarButton(snapGlyph, "Snapshots", Look::Disabled, kBlue); }},
        {"snap_sunken", [] { return toolbarButton(snapGlyph, "Snapshots", Look::Sunken, kBlue); }},
        {"help_reg", [] { return toolbarButton(helpGlyph, "Help", Look::Normal, kBlue); }},
        {"help_ovr", [] { return toolbarButton(helpGlyph, "Help", Look::Over, kBlue); }},
        {"Sea_Reg", [] { return searchButton(); }},
        {"kx_recalculate", [] { return recalculateButton(); }},
        {"Del_Reg", [] { return smallDeleteButton(); }},
        {"kx_main_res", [] { return restoreButton(false); }},
        {"kx_main_res_ovr", [] { return restoreButton(true); }},
        {"qm_app_icon", [] { return logo(); }},
        {"hand", [] { return hand(); }},
        {"prestatusgif", [] { return pleaseWait(); }},
        {"kx_tooltip", [] { return balloon(); }},
    };
    return m;
}
}  // namespace

// Must match what painters() draws: for example kx_right_bdr is 30 x 170 here because its lambda
// calls header(30, 170, 0). An unknown key gives a default-constructed QSize.
QSize MainWindowImageSize(const QString& key) {
    static const std::map<QString, QSize> sizes = {
        {"kx_cntr_bdr", {30, 171}},    {"kx_left_bdr", {30, 171}},
        {"kx_right_bdr", {30, 170}},   {"kx_search_botmright_corner", {10, 62}},
        {"refresh_reg", {76, 72}},     {"refresh_ovr", {76, 72}},
        {"refresh_disable", {76, 72}}, {"sesslog_reg", {76, 72}},
        {"sesslog_ovr", {76, 72}},     {"delete_reg", {76, 72}},
        {"delete_ovr", {76, 72}},      {"snap_reg", {76, 72}},
        {"snap_ovr", {76, 72}},        {"snap_disable", {76, 72}},
        {"snap_sunken", {76, 72}},     {"help_reg", {76, 72}},
        {"help_ovr", {76, 72}},        {"Sea_Reg", {35, 35}},
        {"kx_recalculate", {35, 35}},  {"Del_Reg", {26, 33}},
        {"kx_main_res", {86, 28}},     {"kx_main_res_ovr", {86, 28}},
        {"qm_app_icon", {33, 25}},     {"hand", {16, 16}},
        {"prestatusgif", {391, 192}},  {"kx_tooltip", {280, 60}},
    };
    auto it = sizes.find(key);
    return it == sizes.end() ? QSize() : it->second;
}

// Both calls to painters() return the same static map, so the iterator can be compared with its
// end(). Every call draws the image again.
QPixmap DrawMainWindow(const QString& key) {
    auto it = painters().find(key);
    return it == painters().end() ? QPixmap() : it->second();
}

// The toolbar buttons' looks, the three header columns and the corner grip: 17 keys, all of them
// in the painters() table.
QStringList MainWindowList1Keys() {
    return {QStringLiteral("refresh_reg"),
            QStringLiteral("refresh_ovr"),
            QStringLiteral("refresh_disable"),
            QStringLiteral("sesslog_reg"),
            QStringLiteral("sesslog_ovr"),
            QStringLiteral("delete_reg"),
            QStringLiteral("delete_ovr"),
            QStringLiteral("snap_reg"),
            QStringLiteral("snap_ovr"),
            QStringLiteral("snap_disable"),
            QStringLiteral("kx_left_bdr"),
            QStringLiteral("kx_right_bdr"),
            QStringLiteral("kx_cntr_bdr"),
            QStringLiteral("snap_sunken"),
            QStringLiteral("help_reg"),
            QStringLiteral("help_ovr"),
            QStringLiteral("kx_search_botmright_corner")};
}

// The remaining nine drawn keys: small buttons, Restore, logo, hand cursor, please-wait background
// and balloon.
QStringList MainWindowList4Keys() {
    return {QStringLiteral("hand"),
            QStringLiteral("Sea_Reg"),
            QStringLiteral("kx_recalculate"),
            QStringLiteral("kx_main_res"),
            QStringLiteral("kx_main_res_ovr"),
            QStringLiteral("Del_Reg"),
            QStringLiteral("qm_app_icon"),
            QStringLiteral("prestatusgif"),
            QStringLiteral("kx_tooltip")};
}

// Both keys are also in MainWindowList4Keys.
QStringList MainWindowZavKeys() {
    return {QStringLiteral("hand"), QStringLiteral("Sea_Reg")};
}

}  // namespace artwork
