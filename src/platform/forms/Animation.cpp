/*
 * Draws four built-in looping clips with QPainter and plays them in the Animation control. Each
 * clip is a painting function that draws one frame from its frame number, stored in a map keyed by
 * lower-case name with its frame count and timer interval. Animation's widget is an
 * AnimationSurface, which holds a pointer into that map, the current frame and a timer. The timer
 * advances the frame modulo the clip's length and asks for a repaint. Open picks the clip and
 * resets the frame without starting the timer, Play starts it, Stop halts it, and Step advances
 * and paints at once.
 */
#include "platform/forms/Animation.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>
#include <functional>
#include <map>

#include "platform/VbError.h"

namespace forms {
namespace {

// frames is the loop length, intervalMs the timer period while playing, and paint draws frame (0
// to frames-1) into the given rectangle.
struct Clip {
    int frames;
    int intervalMs;
    std::function<void(QPainter&, const QRectF&, int frame)> paint;
};

// The connecting clip: twelve dots on a ring, the bright one going round, around a small
// globe.
void paintConnecting(QPainter& p, const QRectF& r, int frame) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = r.center();
    const double side = std::min(r.width(), r.height());
    // The ring's radius is 40% of the smaller side, and a dot is never under 1.5 px: a 40 px
    // square gives ring 16 and dot 3.
    const double ring = side * 0.40;
    const double dot = std::max(1.5, side * 0.075);
    for (int i = 0; i < 12; ++i) {
        // Distance behind the bright dot: 0 is the bright one, 11 the faintest.
        const int behind = (frame - i + 12) % 12;
        // Dot 0 sits at the top (-90°) and each next dot is 30° further clockwise, since y grows
        // downward.
        const double a = (i * 30.0 - 90.0) * M_PI / 180.0;
        QColor col(0x2F, 0x6D, 0xBF);
        // Opacity falls by 0.085 per step behind, floored at 0.12: at frame 3, dot 5 is 10 behind
        // and gets 0.15, and the dot 11 behind gets the floor.
        col.setAlphaF(std::max(0.12, 1.0 - behind * 0.085));
        p.setPen(Qt::NoPen);
        p.setBrush(col);
        // The bright dot is drawn 25% larger.
        const double d = behind == 0 ? dot * 1.25 : dot;
        p.drawEllipse(QPointF(c.x() + ring * std::cos(a), c.y() + ring * std::sin(a)), d, d);
    }
    const double g = side * 0.19;
    // The gradient's centre is moved up and left of the globe's centre to give it a highlight.
    QRadialGradient grad(c - QPointF(g * 0.35, g * 0.35), g * 1.4);
    grad.setColorAt(0, QColor(0x9C, 0xC8, 0xF5));
    grad.setColorAt(1, QColor(0x1C, 0x4C, 0x8E));
    p.setBrush(grad);
    p.setPen(QPen(QColor(0x14, 0x38, 0x6B), 1));
    p.drawEllipse(c, g, g);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1));
    // A narrow ellipse and a line across the middle draw a meridian and the equator over the
    // globe.
    p.drawEllipse(c, g * 0.45, g);
    p.drawLine(QPointF(c.x() - g, c.y()), QPointF(c.x() + g, c.y()));
}

// The searching clip: a magnifying glass sweeping along a row of documents, the page under
// the glass lit.
void paintSearching(QPainter& p, const QRectF& r, int frame) {
    p.setRenderHint(QPainter::Antialiasing);
    const double h = r.height(), w = r.width();
    // The page width is the smaller of a fifth-and-a-half of the width and 42% of the height, and
    // the pages sit 62% of the way down the spare height.
    const double pageW = std::min(w / 5.5, h * 0.42), pageH = pageW * 1.3;
    const double top = r.top() + (h - pageH) * 0.62;
    const int pages = 4;
    // Four pages with five equal gaps fill the width: w 110 and h 40 give pageW 16.8 and gap 8.56.
    const double gap = (w - pages * pageW) / (pages + 1);
    // The glass goes to and fro over the pages: 16 frames each way.
    const int step = frame % 32;
    // The position rises over steps 0–15 and falls over 16–31; steps 15 and 16 both give 1, and
    // steps 31 and 0 both give 0, so the glass rests one frame at each end.
    const double t = (step < 16 ? step : 31 - step) / 15.0;
    const double firstX = r.left() + gap + pageW / 2, lastX = firstX + (pages - 1) * (pageW + gap);
    const double gx = firstX + (lastX - firstX) * t;
    for (int i = 0; i < pages; ++i) {
        const double x = r.left() + gap + i * (pageW + gap);
        // A page is lit when the glass's centre is within half a page pitch of the page's centre,
        // so at most one page is lit, and none when the glass is exactly midway.
        const bool lit = std::fabs(x + pageW / 2 - gx) < (pageW + gap) / 2;
        p.setPen(QPen(QColor(0x7F, 0x98, 0xB8), 1));
        p.setBrush(lit ? QColor(0xFF, 0xF6, 0xC8) : QColor(Qt::white));
        p.drawRect(QRectF(x, top, pageW, pageH));
        p.setPen(QPen(QColor(0xB4, 0xC4, 0xD8), 1));
        for (int l = 1; l <= 3; ++l) {
            // Three text lines sit at 1/4.5, 2/4.5 and 3/4.5 of the page height.
            const double y = top + pageH * l / 4.5;
            p.drawLine(QPointF(x + pageW * 0.18, y), QPointF(x + pageW * 0.82, y));
        }
    }
    const double lens = pageW * 0.75;
    const QPointF c(gx, top + pageH * 0.35);
    p.setPen(QPen(QColor(0x1C, 0x4C, 0x8E), std::max(1.5, lens * 0.16)));
    p.setBrush(QColor(0xDD, 0xEC, 0xFC, 150));
    p.drawEllipse(c, lens / 2, lens / 2);
    p.setPen(
        QPen(QColor(0x14, 0x38, 0x6B), std::max(2.0, lens * 0.22), Qt::SolidLine, Qt::RoundCap));
    // The handle starts at 0.36·√2 ≈ 0.51 of the lens width from its centre, just outside the rim
    // (radius 0.5), and runs down to the right.
    p.drawLine(c + QPointF(lens * 0.36, lens * 0.36), c + QPointF(lens * 0.8, lens * 0.8));
}

// The deleting clip: a page drops from the left into a bin on the right, which shuts its lid
// as the page goes in.
void paintDeleting(QPainter& p, const QRectF& r, int frame) {
    p.setRenderHint(QPainter::Antialiasing);
    const double h = r.height(), w = r.width();
    const double binW = std::min(w * 0.3, h * 0.6), binH = binW * 1.1;
    // The bin is the smaller of 30% of the width and 60% of the height wide, set 8% in from the
    // right and bottom edges.
    const QRectF bin(r.right() - binW - w * 0.08, r.bottom() - binH - h * 0.08, binW, binH);
    const double pageW = binW * 0.55, pageH = pageW * 1.3;
    // 14 frames: the page travels on an arc from the left into the bin's mouth.
    const double t = (frame % 14) / 13.0;
    const QPointF from(r.left() + w * 0.12, bin.top() - pageH * 0.2);
    const QPointF to(bin.center().x() - pageW / 2, bin.top() - pageH * 0.1);
    const double x = from.x() + (to.x() - from.x()) * t;
    // The sine lifts the page by up to a quarter of the height at mid-flight; y is subtracted
    // because it grows downward.
    const double y = from.y() + (to.y() - from.y()) * t - std::sin(t * M_PI) * h * 0.25;
    // At frame 13 t is 1 and the page is not drawn, so the last frame shows the bin alone; frame
    // 12 (t ≈ 0.92) still shows it.
    if (t < 0.97) {
        p.save();
        p.translate(x + pageW / 2, y + pageH / 2);
        // The page turns up to 80° as it flies.
        p.rotate(t * 80);
        p.setPen(QPen(QColor(0x7F, 0x98, 0xB8), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(-pageW / 2, -pageH / 2, pageW, pageH));
        p.setPen(QPen(QColor(0xB4, 0xC4, 0xD8), 1));
        for (int l = 1; l <= 3; ++l) {
            const double ly = -pageH / 2 + pageH * l / 4.5;
            p.drawLine(QPointF(-pageW * 0.32, ly), QPointF(pageW * 0.32, ly));
        }
        p.restore();
    }
    QLinearGradient g(bin.topLeft(), bin.topRight());
    g.setColorAt(0, QColor(0x9A, 0xA8, 0xB8));
    g.setColorAt(0.5, QColor(0xD8, 0xDF, 0xE8));
    g.setColorAt(1, QColor(0x8A, 0x98, 0xA8));
    p.setPen(QPen(QColor(0x50, 0x5E, 0x70), 1));
    p.setBrush(g);
    // The body is a trapezoid, 10% narrower on each side at the bottom.
    QPainterPath body;
    body.moveTo(bin.left(), bin.top());
    body.lineTo(bin.right(), bin.top());
    body.lineTo(bin.right() - binW * 0.1, bin.bottom());
    body.lineTo(bin.left() + binW * 0.1, bin.bottom());
    body.closeSubpath();
    p.drawPath(body);
    for (int i = 1; i <= 3; ++i) {
        const double lx = bin.left() + binW * i / 4.0;
        p.drawLine(QPointF(lx, bin.top() + binH * 0.15), QPointF(lx, bin.bottom() - binH * 0.1));
    }
    // The lid stands open while the page flies and shuts as it lands.
    const double open = t < 0.85 ? 35.0 : 35.0 * (1.0 - (t - 0.85) / 0.15);
    p.save();
    // The hinge is at the bin's top right, 2 px above it; the lid reaches left from there, so a
    // negative rotation lifts its left end.
    p.translate(bin.right(), bin.top() - 2);
    p.rotate(-open);
    p.setBrush(QColor(0x70, 0x80, 0x92));
    p.drawRoundedRect(QRectF(-binW - 3, -binH * 0.12, binW + 6, binH * 0.12), 2, 2);
    p.restore();
}

// The please-wait clip: a strip of small cells with a run of bright ones moving from left to
// right and coming in again at the left.
constexpr int kStripFrames = 24;
void paintStrip(QPainter& p, const QRectF& r, int frame) {
    p.setRenderHint(QPainter::Antialiasing);
    const double h = std::max(3.0, r.height() - 2);
    const double cell = h * 0.9, gap = std::max(1.5, h * 0.3);
    // The cell count is as many as fit: height 12 gives h 10, cell 9 and gap 3, so a width of 100
    // holds int(103/12) = 8 cells spanning 93, centred 3.5 in.
    const int cells = std::max(1, int((r.width() + gap) / (cell + gap)));
    const double left = r.left() + (r.width() - (cells * (cell + gap) - gap)) / 2;
    const double top = r.top() + (r.height() - h) / 2;
    // The head of the bright run goes over every cell and a little beyond, so that the run
    // leaves the strip before it comes in again.
    constexpr int kRun = 4;
    // With 8 cells the head is frame/2. At frame 0 only cell 0 is lit, and at frame 23 the head is
    // 11.5, so cell 7 is 4.5 behind and unlit.
    const double head = double(frame) * (cells + kRun) / kStripFrames;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < cells; ++i) {
        const double behind = head - i;
        QColor c(0xC9, 0xD6, 0xE6);
        // The lit cells are those from head-4 up to the head, fading by 0.18 per cell behind it.
        if (behind >= 0 && behind < kRun) {
            c = QColor(0x2F, 0x6D, 0xBF);
            c.setAlphaF(1.0 - behind * 0.18);
        }
        p.setBrush(c);
        p.drawRoundedRect(QRectF(left + i * (cell + gap), top, cell, h), 1.5, 1.5);
    }
}

// The keys are lower case because Open lower-cases the name before looking it up; the map is built
// on first use and lives to the end of the program, so pointers into it stay valid.
const std::map<QString, Clip>& clips() {
    static const std::map<QString, Clip> m = {
        {QStringLiteral("connectionqm"), Clip{12, 80, paintConnecting}},
        {QStringLiteral("searchqm"), Clip{32, 60, paintSearching}},
        {QStringLiteral("deleteremote"), Clip{14, 90, paintDeleting}},
        {QStringLiteral("prestatus"), Clip{kStripFrames, 80, paintStrip}},
    };
    return m;
}

// The surface holds the control's state: clip points into clips(), name keeps the case it was
// given in, and frame is the one shown.
class AnimationSurface : public QWidget {
  public:
    explicit AnimationSurface(QWidget* parent) : QWidget(parent) {
        timer.setParent(this);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            if (!clip) return;
            // Each tick advances one frame and wraps at the clip's length; with no clip the tick
            // does nothing.
            frame = (frame + 1) % clip->frames;
            update();
        });
    }
    const Clip* clip = nullptr;
    QString name;
    int frame = 0;
    QTimer timer;

  protected:
    // Only the clip is drawn and no background is filled, so with no clip the surface shows what
    // lies behind it.
    void paintEvent(QPaintEvent*) override {
        if (!clip) return;
        QPainter p(this);
        clip->paint(p, QRectF(rect()), frame);
    }
};

}  // namespace

// The surface goes into the container, or into the owner's window when there is none. Owning the
// mouse makes the control's event filter take mouse events and raise Click.
Animation::Animation(Form* owner, const QString& name, QWidget* container)
    : Control(owner, name, new AnimationSurface(container ? container : owner->window())) {
    widget()->show();
    setOwnsMouse(true);
}

static AnimationSurface* surfaceOf(const Animation* a) {
    return static_cast<AnimationSurface*>(a->widget());
}

void Animation::Open(const QString& file) {
    // completeBaseName drops the folder and only the last suffix, so "ConnectionQM.avi" becomes
    // "connectionqm", while "a.b.avi" would look up "a.b".
    const QString base = QFileInfo(file).completeBaseName().toLower();
    auto it = clips().find(base);
    // The throw comes before any state is touched, so a failed Open leaves the previous clip and
    // its timer as they were.
    if (it == clips().end()) throw VbError(53, QStringLiteral("File not found"));
    AnimationSurface* s = surfaceOf(this);
    // Open leaves the timer stopped: a new clip shows frame 0 until Play.
    s->timer.stop();
    s->clip = &it->second;
    s->name = QFileInfo(file).completeBaseName();
    s->frame = 0;
    s->timer.setInterval(it->second.intervalMs);
    s->update();
}

void Animation::Close() {
    AnimationSurface* s = surfaceOf(this);
    s->timer.stop();
    s->clip = nullptr;
    s->name.clear();
    s->frame = 0;
    s->update();
}

// The frame is not reset, so playing resumes where Stop or Step left it.
void Animation::Play() {
    AnimationSurface* s = surfaceOf(this);
    if (!s->clip)
        throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    s->timer.start();
}

void Animation::Stop() {
    surfaceOf(this)->timer.stop();
}

void Animation::Step() {
    AnimationSurface* s = surfaceOf(this);
    if (!s->clip) return;
    s->frame = (s->frame + 1) % s->clip->frames;
    // repaint paints synchronously, unlike update, so the new frame shows even when no events are
    // being processed.
    s->repaint();
}

bool Animation::IsOpen() const {
    return surfaceOf(this)->clip != nullptr;
}
bool Animation::IsPlaying() const {
    return surfaceOf(this)->timer.isActive();
}
QString Animation::ClipName() const {
    return surfaceOf(this)->name;
}
int Animation::Frame() const {
    return surfaceOf(this)->frame;
}
int Animation::FrameCount() const {
    const Clip* c = surfaceOf(this)->clip;
    return c ? c->frames : 0;
}

// The names come in the map's order, sorted and lower case: connectionqm, deleteremote, prestatus,
// searchqm.
QStringList Animation::ClipNames() {
    QStringList names;
    for (const auto& [name, clip] : clips()) names << name;
    return names;
}

}  // namespace forms
