// The tree's node images, drawn by the program in the same look as the rest of the skin:
// yellow folders, white pages, grey drives, a blue disc for the account's root.
#include <QPainter>
#include <QPainterPath>

#include "core/TreeArtwork.h"

namespace artwork {
namespace {

// Every image is kSize pixels square, and all coordinates below are on this 16-pixel grid, the
// size kTreeImageSize gives.
const int kSize = 16;

// Starting fully transparent lets the tree's background show through wherever nothing is painted.
QPixmap canvas() {
    QPixmap p(kSize, kSize);
    p.fill(Qt::transparent);
    return p;
}

// Draws a tab at the top left and then either a closed body, or an open one where a slanted front
// flap is drawn over a darker back. The half-pixel coordinates put the 1-pixel pen exactly on
// whole pixels while antialiasing is on.
void folder(QPainter& g, bool open, const QColor& body, const QColor& edge) {
    g.setPen(edge);
    g.setBrush(body.darker(110));
    g.drawRoundedRect(QRectF(1.5, 3.5, 6, 3), 1, 1);  // tab
    if (open) {
        g.setBrush(body.darker(115));
        g.drawRect(QRectF(1.5, 5.5, 12, 8));
        QPainterPath flap;
        flap.moveTo(3.5, 8.5);
        flap.lineTo(15.5, 8.5);
        flap.lineTo(13.5, 13.5);
        flap.lineTo(1.5, 13.5);
        flap.closeSubpath();
        g.setBrush(body);
        g.drawPath(flap);
    } else {
        g.setBrush(body);
        g.drawRoundedRect(QRectF(1.5, 5.5, 13, 8), 1, 1);
    }
}

// Draws a page with its top-right corner folded over; the loop draws the three lines at y 7, 9 and
// 11.
void page(QPainter& g, const QColor& edge) {
    QPainterPath p;
    p.moveTo(3.5, 1.5);
    p.lineTo(10.5, 1.5);
    p.lineTo(13.5, 4.5);
    p.lineTo(13.5, 14.5);
    p.lineTo(3.5, 14.5);
    p.closeSubpath();
    g.setPen(edge);
    g.setBrush(Qt::white);
    g.drawPath(p);
    g.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
    g.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
    g.setPen(QColor(0x9D, 0xB4, 0xD6));
    for (int y = 7; y <= 12; y += 2) g.drawLine(5, y, 11, y);
}

// kind 4 draws a disc with a white hub and returns early. Any other kind draws a slab with a round
// light, and kind 3 adds a cable under it. With gray set, a fixed grey replaces light, and the
// light argument is not used.
void drive(QPainter& g, const QColor& light, bool gray, int kind) {
    QColor body = gray ? QColor(0xC8, 0xC8, 0xC8) : QColor(0xB9, 0xC3, 0xCF);
    g.setPen(gray ? QColor(0x99, 0x99, 0x99) : QColor(0x5A, 0x6B, 0x80));
    g.setBrush(body);
    if (kind == 4) {  // optical disc
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        g.setBrush(Qt::white);
        g.drawEllipse(QRectF(6, 6, 4, 4));
        return;
    }
    g.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
    g.setBrush(gray ? QColor(0xAA, 0xAA, 0xAA) : light);
    g.setPen(Qt::NoPen);
    g.drawEllipse(QRectF(11, 7.5, 2.5, 2.5));
    if (kind == 3) {  // network: a cable below
        g.setPen(QColor(0x5A, 0x6B, 0x80));
        g.drawLine(8, 12, 8, 15);
        g.drawLine(4, 15, 12, 15);
    }
}

// Keys are compared in lower case, so the mixed-case keys of TreeImageKeys such as "stgFolder"
// match here. An unknown key gives a blank transparent image.
QPixmap make(const QString& key) {
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor yellow(0xF6, 0xCF, 0x5A), yellowEdge(0xB8, 0x8A, 0x1C);
    const QColor grey(0xD5, 0xD5, 0xD5), greyEdge(0x9A, 0x9A, 0x9A);
    const QColor blue(0x2F, 0x6F, 0xC0);
    const QString k = key.toLower();
    if (k == "folder") folder(g, false, yellow, yellowEdge);
    else if (k == "openfolder") folder(g, true, yellow, yellowEdge);
    else if (k == "foldergray" || k == "foldergray1" || k == "grayfolder") folder(g, false, grey, greyEdge);
    else if (k == "openfoldergray") folder(g, true, grey, greyEdge);
    else if (k == "file") page(g, QColor(0x6E, 0x7F, 0x96));
    else if (k == "filegray") page(g, greyEdge);
    else if (k == "stgfolder" || k == "mailfolder" || k == "mfolder") {
        folder(g, false, yellow, yellowEdge);
        g.setPen(Qt::NoPen);
        g.setBrush(k == "mailfolder" ? QColor(0xD9, 0x53, 0x4F) : blue);
        g.drawEllipse(QRectF(9, 8, 6, 6));
    } else if (k == "kestrix") {
        QRadialGradient rg(QPointF(6, 5), 9);
        rg.setColorAt(0, QColor(0x8F, 0xC1, 0xF5));
        rg.setColorAt(1, blue);
        g.setPen(QColor(0x1D, 0x4F, 0x91));
        g.setBrush(rg);
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        g.setPen(QPen(Qt::white, 1.6));
        g.drawArc(QRectF(5, 5, 6, 6), 30 * 16, 300 * 16);
    } else if (k == "mycomp" || k == "mydesktop") {
        g.setPen(QColor(0x4A, 0x5A, 0x70));
        g.setBrush(k == "mycomp" ? QColor(0x7F, 0xB2, 0xEA) : QColor(0x6C, 0xC0, 0x8A));
        g.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 1, 1);
        g.setBrush(QColor(0x4A, 0x5A, 0x70));
        g.drawRect(QRectF(6, 12, 4, 1.5));
        g.drawRect(QRectF(4, 13.5, 8, 1));
    } else if (k.startsWith("graydrive")) {
        // The key's last character is the kind. toInt gives 0 for a non-digit, which draws a plain
        // slab.
        drive(g, QColor(), true, k.right(1).toInt());
    } else if (k.startsWith("drive")) {
        int kind = k.right(1).toInt();
        // Only kind 3 gets a blue light; every other kind gets green.
        drive(g, kind == 3 ? QColor(0x3D, 0xA5, 0xF4) : QColor(0x3C, 0xC0, 0x4A), false, kind);
    }
    return p;
}
}  // namespace

// make draws each of these keys. "stgFolder", "mailFolder" and "mFolder" match only because make
// lower-cases its key.
QStringList TreeImageKeys() {
    return {"mycomp",      "openfolder", "drive4",     "drive2",     "drive3",     "file",
            "folder",      "drive0",     "drive1",     "kestrix",    "foldergray1", "mydesktop",
            "graydrive1",  "graydrive2", "graydrive0", "graydrive4", "grayfolder", "graydrive3",
            "stgFolder",   "mailFolder", "mFolder",    "foldergray", "openfoldergray", "filegray"};
}

// Draws afresh on every call; nothing is cached.
QPixmap DrawTreeImage(const QString& key) { return make(key); }

}  // namespace artwork
