#pragma once
// Screen metrics in the units the client works in. Twips per pixel are 15 at 96 dots per inch;
// tests set the metrics to take the other branches.
#include <QRect>

namespace forms {

struct ScreenMetrics {
    int TwipsPerPixelX = 15;
    int TwipsPerPixelY = 15;
    QRect WorkArea;  // in pixels; empty means "ask the primary screen"
};

class Screen {
public:
    static int TwipsPerPixelX();
    static int TwipsPerPixelY();
    static int Width();   // twips
    static int Height();  // twips
    // The desktop work area in pixels (without panels).
    static QRect WorkAreaPixels();
    // Overrides for tests and for displays other than 96 dots per inch.
    static void SetTwipsPerPixel(int x, int y);
    static void SetWorkAreaPixels(const QRect& r);
    static void Reset();
};

inline int TwipsToPxX(int twips) { return twips / Screen::TwipsPerPixelX(); }
inline int TwipsToPxY(int twips) { return twips / Screen::TwipsPerPixelY(); }
inline int PxToTwipsX(int px) { return px * Screen::TwipsPerPixelX(); }
inline int PxToTwipsY(int px) { return px * Screen::TwipsPerPixelY(); }

}  // namespace forms
