/*
 * Paints every image the windows use in code instead of loading files, using the palette's colours
 * and helpers. A map from key to painting lambda is built on first use, and Draw repaints a fresh
 * pixmap on each call, so nothing is cached. ImageSize answers from its own table, so each of its
 * sizes must match what the key's painter produces. The three key lists split the 29 drawn keys
 * into sets, and each key sits in exactly one of them.
 */
#include "core/Artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <functional>
#include <map>

#include "core/ArtworkPalette.h"

namespace artwork {
namespace {

using namespace palette;

// part: 0 left end, 1 centre tile, 2 right end.
QPixmap band(int height, int part) {
    // Ends are 14 pixels wide and the centre tile 8; ImageSize lists the same widths for all six
    // band keys.
    const int w = part == 1 ? 8 : 14;
    QPixmap pm = blank(w, height);
    QPainter p(&pm);
    fillBand(p, pm.rect());
    // The left end gets a highlight column at x 0 and a top-coloured column at x 1, one pixel in
    // from top and bottom. The right end gets a shadow column at x w-1, and the centre tile gets
    // no edge columns.
    if (part == 0) {
        p.fillRect(QRect(0, 0, 1, height), kBandHighlight);
        p.fillRect(QRect(1, 1, 1, height - 2), kBandTop);
    } else if (part == 2) {
        p.fillRect(QRect(w - 1, 0, 1, height), kBandShadow);
    }
    return pm;
}

// Picture-button faces: light and rounded, blue under the mouse.
QPixmap buttonFace(int w, int h, bool hover) {
    QPixmap pm = blank(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel antialiased outline on whole pixels instead of
    // blurring it over two; for w 73 the rectangle spans x 0.5 to 72.5.
    QRectF r(0.5, 0.5, w - 1, h - 1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // The gradient runs top to bottom: three blues darkening downward under the mouse, near-white
    // to pale grey-blue otherwise, each with its own outline colour.
    if (hover) {
        g.setColorAt(0, QColor(0x6C, 0xA8, 0xEC));
        g.setColorAt(0.5, QColor(0x3C, 0x7C, 0xCF));
        g.setColorAt(1, QColor(0x24, 0x5C, 0xA8));
        p.setPen(QPen(QColor(0x1A, 0x48, 0x86), 1));
    } else {
        g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        g.setColorAt(0.5, QColor(0xF0, 0xF3, 0xF7));
        g.setColorAt(1, QColor(0xD9, 0xE1, 0xEB));
        p.setPen(QPen(kFrame, 1));
    }
    p.setBrush(g);
    p.drawRoundedRect(r, 5, 5);
    // A soft inner highlight along the top.
    p.setPen(QPen(hover ? QColor(255, 255, 255, 90) : QColor(255, 255, 255, 200), 1));
    // The highlight starts and ends 5 pixels in from the sides, the corner radius, so it stays
    // inside the rounded corners; for w 73 it runs from x 5 to 67.
    p.drawLine(QPointF(5, 1.5), QPointF(w - 6, 1.5));
    return pm;
}

// A 24 x 24 disc shaded from light at (9, 8) to dark at radius 16, outlined in the dark colour at
// 80% brightness. glyph then paints over it with the disc's pen and gradient brush still set, so
// each glyph sets its own.
QPixmap roundIcon(const QColor& light, const QColor& dark,
                  const std::function<void(QPainter&)>& glyph) {
    QPixmap pm = blank(24, 24);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(9, 8), 16);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(125), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(1, 1, 22, 22));
    glyph(p);
    return pm;
}

// The font and pen set here stay on the painter after it returns.
void glyphText(QPainter& p, const QRectF& r, const QString& text, int pixelSize, const QColor& c) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(pixelSize);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

// The program's mark: a white "Q" whose tail is a quill stroke, on a blue rounded square.
QPixmap programIcon(int size) {
    // Every coordinate is a fraction of size, so the mark scales: corner radius 22%, ring 50%
    // across with its top-left at (22%, 20%), tail from (55%, 58%) to (80%, 83%).
    QPixmap pm = blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QRectF r(0.5, 0.5, s - 1, s - 1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kBandTop);
    g.setColorAt(1, kBandBottom);
    p.setPen(QPen(kBandShadow, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, s * 0.22, s * 0.22);
    p.setBrush(Qt::NoBrush);
    // The stroke is 11% of size but at least 1.5 pixels: size 32 gives 3.52, size 16 gives 1.76,
    // size 10 gives 1.5.
    p.setPen(QPen(Qt::white, std::max(1.5, s * 0.11), Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(s * 0.22, s * 0.2, s * 0.5, s * 0.5));
    p.drawLine(QPointF(s * 0.55, s * 0.58), QPointF(s * 0.8, s * 0.83));
    return pm;
}

// A white envelope with a blue flap line and a small blue speech bubble, 32 x 32.
QPixmap reportIcon() {
    // Unlike the mark, this is drawn in fixed coordinates for 32 x 32 only.
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF env(2.5, 9.5, 24, 17);
    QLinearGradient g(env.topLeft(), env.bottomLeft());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(0xDD, 0xE6, 0xF2));
    p.setPen(QPen(kBandBottom, 1.2));
    p.setBrush(g);
    p.drawRoundedRect(env, 2, 2);
    p.setPen(QPen(kBandMid, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The flap runs from just inside the top corners down to the envelope's middle at (14.5,
    // 19.5).
    p.drawPolyline(QPolygonF({QPointF(3.5, 11), QPointF(14.5, 19.5), QPointF(25.5, 11)}));
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(17.5, 2.5, 13, 10), 3, 3);
    // The tail is a triangle added to the bubble's path. simplified() merges the overlapping parts
    // into one outline, so the tail is filled with the bubble and no line is stroked where they
    // join.
    bubble.moveTo(21, 12.5);
    bubble.lineTo(19.5, 16.5);
    bubble.lineTo(24.5, 12.5);
    p.setPen(QPen(kBandShadow, 1));
    p.setBrush(kBandTop);
    p.drawPath(bubble.simplified());
    p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap));
    // Two short white lines inside the bubble, 3 pixels apart.
    for (qreal y : {5.8, 8.8}) p.drawLine(QPointF(20.5, y), QPointF(27.5, y));
    return pm;
}

// The sign-in window's background: 480 x 295 pixels (7200 x 4425 twips). A blue caption band
// of 57 pixels with the program's mark and name, a light body (RGB 246, the colour its labels
// and check boxes take) and a light footer strip.
constexpr int kLoginWidth = 480, kLoginHeight = 295, kLoginBand = 57;
// The body colour fills both sign-in backgrounds and the window backgrounds of kx_proxy and
// kx_login.
const QColor kLoginBody(246, 246, 246);

// Fills the top kLoginBand rows of a painter of the given width. The title is drawn twice: first
// in translucent black one pixel right and down, then in white, which gives it a drop shadow.
void loginBand(QPainter& p, int width) {
    const QRect r(0, 0, width, kLoginBand);
    fillBand(p, r);
    // A soft glow behind the mark.
    QRadialGradient glow(QPointF(34, 28), 60);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, glow);
    // The 32-pixel mark at y 12 leaves 13 pixels of band below it (57 - 12 - 32).
    p.drawPixmap(14, 12, programIcon(32));
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(17);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 70));
    p.drawText(QPointF(57, 28), QStringLiteral("Orvane for Quillmere"));
    p.setPen(Qt::white);
    p.drawText(QPointF(56, 27), QStringLiteral("Orvane for Quillmere"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(11);
    p.setFont(sub);
    p.setPen(QColor(0xDC, 0xEA, 0xFA));
    p.drawText(QPointF(57, 44), QStringLiteral("Zazavez Azivizo"));
}

void loginFooter(QPainter& p, const QRect& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xEC, 0xF0, 0xF5));
    g.setColorAt(1, QColor(0xDF, 0xE6, 0xEE));
    p.fillRect(r, g);
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), QColor(0xD2, 0xDA, 0xE4));
}

QPixmap loginBackground() {
    // A plain pixmap filled opaque with the body colour, not one from blank, so every pixel
    // outside the painted parts is the body colour.
    QPixmap pm(kLoginWidth, kLoginHeight);
    pm.fill(kLoginBody);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    loginBand(p, kLoginWidth);
    // A quiet heading over the fields.
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setBold(true);
    heading.setPixelSize(12);
    p.setFont(heading);
    p.setPen(QColor(0x1C, 0x4C, 0x8E));
    p.drawText(QPointF(72, 84), QStringLiteral("Sign in to your backup account"));
    // A one-pixel rule under the heading, from x 72 to 440.
    p.fillRect(QRect(72, 91, 369, 1), QColor(0xD6, 0xDE, 0xE8));
    // The footer covers the last 23 rows (295 - 272), the same strip kx_login2 paints alone.
    loginFooter(p, QRect(0, 272, kLoginWidth, kLoginHeight - 272));
    // The window's outline.
    p.setPen(kFrame);
    p.setBrush(Qt::NoBrush);
    // Only the left, right and bottom edges are outlined, each starting below the band, so the
    // band runs to the window's edges.
    p.drawLine(0, kLoginBand, 0, kLoginHeight - 1);
    p.drawLine(kLoginWidth - 1, kLoginBand, kLoginWidth - 1, kLoginHeight - 1);
    p.drawLine(0, kLoginHeight - 1, kLoginWidth - 1, kLoginHeight - 1);
    return pm;
}

// The proxy window's background: a 33-pixel band over a light body.
QPixmap proxyBackground() {
    // Same layout as the sign-in background at 480 x 420: a band in rows 0 to 32, a 40-row footer
    // from row 380, and outline on three sides below the band.
    QPixmap pm(480, 420);
    pm.fill(kLoginBody);
    QPainter p(&pm);
    fillBand(p, QRect(0, 0, 480, 33));
    loginFooter(p, QRect(0, 380, 480, 40));
    p.setPen(kFrame);
    p.drawLine(0, 33, 0, 419);
    p.drawLine(479, 33, 479, 419);
    p.drawLine(0, 419, 479, 419);
    return pm;
}

using Painter = std::function<QPixmap()>;

const std::map<QString, Painter>& painters() {
    // Built once on the first call; only the lambdas are stored, and each one paints anew when
    // Draw calls it.
    static const std::map<QString, Painter> m = {
        // Title bands: big (33 pixels, the windows' own title) and small (24 pixels).
        {"kx_big_left_bdr", [] { return band(33, 0); }},
        {"kx_big_cntr_bdr", [] { return band(33, 1); }},
        {"kx_big_right_bdr", [] { return band(33, 2); }},
        {"kx_small_left_bdr", [] { return band(24, 0); }},
        {"kx_small_cntr_bdr", [] { return band(24, 1); }},
        {"kx_small_right_bdr", [] { return band(24, 2); }},
        {"kx_close",
         [] {
             // An X of two diagonals crossing at the button's centre, each 7 pixels across in x
             // and y.
             return windowButton([](QPainter& p, const QRectF& r) {
                 QPointF c = r.center();
                 p.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
                 p.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));
             });
         }},
        {"kx_max",
         [] {
             // A 9 x 7 window outline with a second line one pixel below its top edge, which
             // thickens the title bar.
             return windowButton([](QPainter& p, const QRectF& r) {
                 QPointF c = r.center();
                 p.setPen(QPen(Qt::white, 1.4));
                 p.drawRect(QRectF(c.x() - 4.5, c.y() - 3.5, 9, 7));
                 p.drawLine(QPointF(c.x() - 4.5, c.y() - 2.5), QPointF(c.x() + 4.5, c.y() - 2.5));
             });
         }},
        {"kx_max_max",
         [] {
             // Two overlapping windows. The brush is set after the back one is drawn, so only the
             // front one is filled dark blue and hides the back one's overlapped corner.
             return windowButton([](QPainter& p, const QRectF& r) {
                 QPointF c = r.center();
                 p.setPen(QPen(Qt::white, 1.3));
                 p.drawRect(QRectF(c.x() - 2.5, c.y() - 4.5, 7, 5.5));
                 p.setBrush(QColor(0x1E, 0x4E, 0x8E));
                 p.drawRect(QRectF(c.x() - 5, c.y() - 1.5, 7, 5.5));
             });
         }},
        {"kx_min",
         [] {
             // An 8-pixel bar 3 pixels below the centre.
             return windowButton([](QPainter& p, const QRectF& r) {
                 QPointF c = r.center();
                 p.drawLine(c + QPointF(-4, 3), c + QPointF(4, 3));
             });
         }},
        {"kx_blue", [] { return programIcon(16); }},
        // The feedback window's title image: a letter with a speech bubble.
        {"kx_report", [] { return reportIcon(); }},
        // The sign-in window's images.
        {"kx_login", [] { return loginBackground(); }},
        {"kx_proxy", [] { return proxyBackground(); }},
        {"kx_login1",
         [] {
             // The band alone, 480 x 57, the same pixels as the top of kx_login.
             QPixmap pm(kLoginWidth, kLoginBand);
             QPainter p(&pm);
             p.setRenderHint(QPainter::Antialiasing);
             loginBand(p, kLoginWidth);
             return pm;
         }},
        {"kx_login2",
         [] {
             // The footer alone, 23 pixels high, matching the bottom strip of kx_login.
             QPixmap pm(kLoginWidth, kLoginHeight - 272);
             QPainter p(&pm);
             loginFooter(p, pm.rect());
             return pm;
         }},
        {"quillmere_ico", [] { return programIcon(32); }},
        // Picture-button faces: standard 1095 x 345 twips, medium 1500, mini 855.
        {"button_enb", [] { return buttonFace(73, 23, false); }},
        {"button_ovr", [] { return buttonFace(73, 23, true); }},
        {"button_med_enb", [] { return buttonFace(100, 23, false); }},
        {"button_med_ovr", [] { return buttonFace(100, 23, true); }},
        {"button_mini_enb", [] { return buttonFace(57, 23, false); }},
        {"button_mini_ovr", [] { return buttonFace(57, 23, true); }},
        // Message-box icons, 360 x 360 twips.
        {"kx_msg_info",
         [] {
             // White dot above a rounded bar; NoPen keeps the disc's outline pen off the glyph.
             return roundIcon(QColor(0x7C, 0xB6, 0xF2), QColor(0x1F, 0x5C, 0xB0), [](QPainter& p) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(Qt::white);
                 p.drawEllipse(QRectF(10.4, 5.2, 3.2, 3.2));
                 p.drawRoundedRect(QRectF(10.5, 10, 3, 8.5), 1.2, 1.2);
             });
         }},
        {"kx_msg_question",
         [] {
             return roundIcon(QColor(0x7C, 0xB6, 0xF2), QColor(0x1F, 0x5C, 0xB0), [](QPainter& p) {
                 // The question mark is text, centred on the whole 24 x 24 icon.
                 glyphText(p, QRectF(0, 0, 24, 24), QStringLiteral("?"), 16, Qt::white);
             });
         }},
        {"kx_msg_cross",
         [] {
             // Two thick white diagonals from (8, 8) to (16, 16), crossing at the icon's centre.
             return roundIcon(QColor(0xF2, 0x8A, 0x7E), QColor(0xB3, 0x2B, 0x22), [](QPainter& p) {
                 p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
                 p.drawLine(QPointF(8, 8), QPointF(16, 16));
                 p.drawLine(QPointF(8, 16), QPointF(16, 8));
             });
         }},
        {"kx_msg_warn",
         [] {
             // Painted without roundIcon: a triangle shaded yellow to orange from top to bottom,
             // with a dark exclamation bar and dot.
             QPixmap pm = blank(24, 24);
             QPainter p(&pm);
             p.setRenderHint(QPainter::Antialiasing);
             QPainterPath tri;
             tri.moveTo(12, 1.5);
             tri.lineTo(23, 21.5);
             tri.lineTo(1, 21.5);
             tri.closeSubpath();
             QLinearGradient g(QPointF(0, 1), QPointF(0, 22));
             g.setColorAt(0, QColor(0xFF, 0xD8, 0x5C));
             g.setColorAt(1, QColor(0xF0, 0xA2, 0x1A));
             p.setPen(
                 QPen(QColor(0xB5, 0x74, 0x08), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.setBrush(g);
             p.drawPath(tri);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0x3A, 0x2A, 0x08));
             p.drawRoundedRect(QRectF(10.7, 7.5, 2.6, 8), 1.1, 1.1);
             p.drawEllipse(QRectF(10.6, 16.6, 2.8, 2.8));
             return pm;
         }},
        // The message box's header: 6720 x 495 twips.
        {"message_box_header",
         [] {
             // A band only, 448 x 33, matching ImageSize.
             QPixmap pm = blank(448, 33);
             QPainter p(&pm);
             fillBand(p, pm.rect());
             return pm;
         }},
        // The input box's background: band, white body, light footer for the button.
        {"kx_input",
         [] {
             // White body with a 30-row band at the top and a 46-row footer from row 124 with a
             // one-pixel rule on its top edge. The outline is drawn on three sides below the band,
             // as in the sign-in backgrounds.
             QPixmap pm(450, 170);
             pm.fill(Qt::white);
             QPainter p(&pm);
             fillBand(p, QRect(0, 0, 450, 30));
             p.fillRect(QRect(0, 124, 450, 46), QColor(0xF1, 0xF4, 0xF8));
             p.fillRect(QRect(0, 124, 450, 1), QColor(0xDC, 0xE3, 0xEC));
             p.setPen(kFrame);
             p.drawLine(0, 30, 0, 169);
             p.drawLine(449, 30, 449, 169);
             p.drawLine(0, 169, 449, 169);
             return pm;
         }},
    };
    return m;
}
}  // namespace

// Gives callers the program mark at any size; the key images use it at 16 and 32.
QPixmap ProgramMark(int size) {
    return programIcon(size);
}

QSize ImageSize(const QString& key) {
    // Kept apart from the painters, so a new key needs an entry in both maps and in one key list.
    // An unknown key gives a default QSize, which is invalid (-1 x -1).
    static const std::map<QString, QSize> sizes = {
        {"kx_big_left_bdr", {14, 33}},   {"kx_big_cntr_bdr", {8, 33}},
        {"kx_big_right_bdr", {14, 33}},  {"kx_small_left_bdr", {14, 24}},
        {"kx_small_cntr_bdr", {8, 24}},  {"kx_small_right_bdr", {14, 24}},
        {"kx_close", {25, 16}},          {"kx_max", {25, 16}},
        {"kx_max_max", {25, 16}},        {"kx_min", {25, 16}},
        {"kx_blue", {16, 16}},           {"kx_report", {32, 32}},
        {"kx_login", {kLoginWidth, kLoginHeight}},
        {"kx_proxy", {480, 420}},        {"kx_login1", {kLoginWidth, kLoginBand}},
        {"kx_login2", {kLoginWidth, kLoginHeight - 272}},
        {"quillmere_ico", {32, 32}},     {"button_enb", {73, 23}},
        {"button_ovr", {73, 23}},        {"button_med_enb", {100, 23}},
        {"button_med_ovr", {100, 23}},   {"button_mini_enb", {57, 23}},
        {"button_mini_ovr", {57, 23}},   {"kx_msg_info", {24, 24}},
        {"kx_msg_question", {24, 24}},   {"kx_msg_cross", {24, 24}},
        {"kx_msg_warn", {24, 24}},       {"message_box_header", {448, 33}},
        {"kx_input", {450, 170}},
    };
    auto it = sizes.find(key);
    return it == sizes.end() ? QSize() : it->second;
}

QPixmap Draw(const QString& key) {
    // An unknown key gives a null QPixmap. Each call runs the painter again, so callers that reuse
    // an image should keep the result.
    auto it = painters().find(key);
    return it == painters().end() ? QPixmap() : it->second();
}

// The title bands, window buttons and the two small title images; the centre tiles come before the
// ends in each size.
QStringList ImageList1Keys() {
    return {QStringLiteral("kx_big_cntr_bdr"),
            QStringLiteral("kx_big_left_bdr"),
            QStringLiteral("kx_big_right_bdr"),
            QStringLiteral("kx_small_cntr_bdr"),
            QStringLiteral("kx_small_left_bdr"),
            QStringLiteral("kx_small_right_bdr"),
            QStringLiteral("kx_close"),
            QStringLiteral("kx_max"),
            QStringLiteral("kx_max_max"),
            QStringLiteral("kx_min"),
            QStringLiteral("kx_blue"),
            QStringLiteral("kx_report")};
}

// The four sign-in and proxy window images.
QStringList LoginImageKeys() {
    return {QStringLiteral("kx_login"), QStringLiteral("kx_proxy"), QStringLiteral("kx_login1"),
            QStringLiteral("kx_login2")};
}

// Button faces, message-box icons and header, the input box's background and the 32-pixel program
// mark.
QStringList ImageList4Keys() {
    return {QStringLiteral("button_enb"),         QStringLiteral("button_ovr"),
            QStringLiteral("button_med_enb"),     QStringLiteral("button_med_ovr"),
            QStringLiteral("button_mini_enb"),    QStringLiteral("button_mini_ovr"),
            QStringLiteral("kx_msg_info"),        QStringLiteral("kx_msg_question"),
            QStringLiteral("kx_msg_cross"),       QStringLiteral("kx_msg_warn"),
            QStringLiteral("message_box_header"), QStringLiteral("kx_input"),
            QStringLiteral("quillmere_ico")};
}

}  // namespace artwork
