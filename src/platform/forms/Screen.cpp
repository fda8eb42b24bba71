/*
 * Answers the static Screen queries from one process-wide ScreenMetrics record, falling back to
 * the primary screen and then to a fixed 1024x768 area. Width and Height are in twips: pixels
 * times the factor, so 1920 px at 15 gives 28800. The setters and Reset change that record for
 * every later call.
 */
#include "platform/forms/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace forms {
namespace {
ScreenMetrics& metrics() {
    static ScreenMetrics m;
    return m;
}
}  // namespace

int Screen::TwipsPerPixelX() { return metrics().TwipsPerPixelX; }
int Screen::TwipsPerPixelY() { return metrics().TwipsPerPixelY; }

QRect Screen::WorkAreaPixels() {
    // A work area set through SetWorkAreaPixels wins over the screen's own.
    if (!metrics().WorkArea.isEmpty()) return metrics().WorkArea;
    if (auto* s = QGuiApplication::primaryScreen()) return s->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

int Screen::Width() {
    QRect full = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                  : WorkAreaPixels();
    // A set work area replaces the full screen geometry, so Width then measures the work area
    // rather than the whole display.
    if (!metrics().WorkArea.isEmpty()) full = metrics().WorkArea;
    return full.width() * TwipsPerPixelX();
}

int Screen::Height() {
    QRect full = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                  : WorkAreaPixels();
    if (!metrics().WorkArea.isEmpty()) full = metrics().WorkArea;
    return full.height() * TwipsPerPixelY();
}

void Screen::SetTwipsPerPixel(int x, int y) {
    // Zero or negative factors fall back to 15, which keeps the divisions in TwipsToPxX and
    // TwipsToPxY off zero.
    metrics().TwipsPerPixelX = x > 0 ? x : 15;
    metrics().TwipsPerPixelY = y > 0 ? y : 15;
}

void Screen::SetWorkAreaPixels(const QRect& r) { metrics().WorkArea = r; }

void Screen::Reset() { metrics() = ScreenMetrics{}; }

}  // namespace forms
