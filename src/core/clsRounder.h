#pragma once
// Rounded window corners and the title-band painters of the skinned windows. A window creates
// one rounder while it loads and drops it when its load handler returns.
#include <QRegion>
#include <QSize>
#include <QString>
#include <vector>

namespace forms {
class Form;
}

class clsRounder {
  public:
    clsRounder() = default;
    ~clsRounder();  // Class_Terminate
    clsRounder(const clsRounder&) = delete;
    clsRounder& operator=(const clsRounder&) = delete;

    // Gives the window a rounded region the size of its inner area plus the margins of the
    // region size table (by window name), with 5 x 5 pixel corners. Errors reach the caller.
    void RoundedBorder(forms::Form* frm);
    // Paints the big (33 pixels) or small (24 pixels) title band across the top of the window.
    void SetImagetoScreen(forms::Form* frm);
    void SetImagetoScreenSmall(forms::Form* frm);

    // True while the rounder holds a region it has not handed to a window.
    bool HoldsRegion() const { return holds_; }

  private:
    void paintBand(forms::Form* frm, bool big);
    QRegion region_;
    bool holds_ = false;
};

// The region's right and bottom edges for a window named name with an inner area of W x H
// pixels: W + dx and H + dy, rounded half to even.
QSize RoundedRegionSize(const QString& name, int W, int H);
// A rectangle (0, 0)-(right, bottom), edges excluded, with corners cut by an ellipse of the
// given size.
QRegion RoundRectRegion(int right, int bottom, int ellipse);
// Where the centre tile of a band goes: 0, w, 2w, ... up to and including width (empty for a
// tile of no width).
std::vector<int> TileOffsets(int tileWidth, int width);
