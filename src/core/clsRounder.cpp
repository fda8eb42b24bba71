/*
 * Gives skinned windows a rounded region and paints their title band from the main window's image
 * list. RoundedBorder measures the window's inner area in pixels, adds the margins the table gives
 * for its name, and cuts the corners row by row. The painters tile the band's centre image across
 * the top and then draw its left and right ends over it.
 */
#include "core/clsRounder.h"

#include <cmath>

#include "browser/Ruzud.h"
#include "core/WindowKit.h"
#include "platform/forms/Form.h"

namespace {
// One row of the margin table: up to four window names, with nullptr filling unused places, that
// share the dx and dy added to width and height.
struct Margins {
    const char* names[4];
    double dx, dy;
};
const Margins kMargins[] = {
    {{"MesgBox", "Login", "Deleteremotefrm", "frmProgressDisplay"}, 0.5, 0.75},
    {{"AboutKXWIN", "frmErrorReport1", "FrmInputBox", nullptr}, 0.75, 1.25},
    {{"Proxysetting", nullptr, nullptr, nullptr}, 0.75, 1.5},
    {{"PreStatus", nullptr, nullptr, nullptr}, 1.5, 2},
};
}  // namespace

QSize RoundedRegionSize(const QString& name, int W, int H) {
    // Names compare without regard to case. For example, PreStatus at 400 x 300 gives 401.5 and
    // 302, which round half to even to 402 x 302. Any other window at that size gives 400.5 and
    // 301.25, which round to 400 x 301.
    double dx = 0.5, dy = 1.25;  // any other window
    for (const Margins& m : kMargins)
        for (const char* n : m.names)
            if (n && name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                dx = m.dx;
                dy = m.dy;
            }
    return QSize(int(VbRound(W + dx)), int(VbRound(H + dy)));
}

QRegion RoundRectRegion(int right, int bottom, int ellipse) {
    QRegion r;
    if (right <= 0 || bottom <= 0) return r;
    // A corner pixel stays when its centre lies inside the corner's ellipse (drawn one pixel
    // inside the edge, as the system draws it).
    const double c = ellipse / 2.0, rad = (ellipse - 1) / 2.0;
    // For a 5-pixel ellipse, c is 2.5 and rad is 2. Row 0 then loses 2 pixels at each end, row 1
    // loses 1, and rows from 2 on lose none. The bottom rows mirror the top ones through min(y,
    // bottom - 1 - y).
    auto inset = [&](int row) {
        if (row >= int(c)) return 0;
        const double dy = row + 0.5 - c;
        int x = 0;
        while (x < int(c) && (x + 0.5 - c) * (x + 0.5 - c) + dy * dy > rad * rad) ++x;
        return x;
    };
    for (int y = 0; y < bottom; ++y) {
        int row = std::min(y, bottom - 1 - y);
        int in = inset(row);
        if (right - 2 * in > 0) r += QRect(in, y, right - 2 * in, 1);
    }
    return r;
}

std::vector<int> TileOffsets(int tileWidth, int width) {
    std::vector<int> out;
    if (tileWidth <= 0) return out;  // a tile of no width would never advance
    // The last offset may equal width: a tile of 100 and a width of 200 give 0, 100 and 200.
    for (int x = 0; x <= width; x += tileWidth) out.push_back(x);
    return out;
}

// holds_ is still true here only when SetWindowRegion threw, because RoundedBorder clears it right
// after the hand-over.
clsRounder::~clsRounder() {
    // A region handed to a window belongs to the window; only one never handed over is let go.
    if (holds_) region_ = QRegion();
}

void clsRounder::RoundedBorder(forms::Form* frm) {
    const int oldMode = frm->ScaleMode();
    const bool switched = oldMode != forms::vbPixels;
    // The region is built in pixels, so the window's scale is switched to pixels while measuring
    // and set back afterwards.
    if (switched) frm->setScaleMode(forms::vbPixels);
    QSize edges = RoundedRegionSize(frm->Name(), frm->ScaleWidth(), frm->ScaleHeight());
    region_ = RoundRectRegion(edges.width(), edges.height(), 5);
    holds_ = true;
    frm->SetWindowRegion(region_);
    holds_ = false;
    if (switched) frm->setScaleMode(oldMode);
}

void clsRounder::SetImagetoScreen(forms::Form* frm) {
    paintBand(frm, true);
}
void clsRounder::SetImagetoScreenSmall(forms::Form* frm) {
    paintBand(frm, false);
}

void clsRounder::paintBand(forms::Form* frm, bool big) {
    forms::PictureBox* centre = big ? Ruzud->piccentre1 : Ruzud->piccentre2;
    forms::PictureBox* left = big ? Ruzud->picleft1 : Ruzud->picleft2;
    forms::PictureBox* right = big ? Ruzud->picright1 : Ruzud->picright2;
    const QString size = big ? QStringLiteral("big") : QStringLiteral("small");
    auto refresh = [&](forms::PictureBox* holder, const QString& part) {
        const forms::StdPicture& pic =
            Ruzud->ImageList1QM->ListImages(QStringLiteral("kx_%1_%2_bdr").arg(size, part)).Picture;
        if (holder->Picture().Handle() != pic.Handle()) holder->setPicture(pic);
    };
    frm->Cls();
    // Auto-size makes each holder's width follow its picture, and the tiling step and the right
    // end's place both read that width.
    centre->setAutoSize(true);
    left->setAutoSize(true);
    right->setAutoSize(true);
    // The centre is tiled first so the left and right ends drawn after it cover its edges. Cls
    // above clears the previous band.
    refresh(centre, QStringLiteral("cntr"));
    for (int x : TileOffsets(centre->Width(), frm->ScaleWidth()))
        frm->PaintPicture(centre->Picture(), x, 0);
    refresh(left, QStringLiteral("left"));
    frm->PaintPicture(left->Picture(), 0, 0);
    refresh(right, QStringLiteral("right"));
    frm->PaintPicture(right->Picture(), frm->Width() - right->Width(), 0);
}
