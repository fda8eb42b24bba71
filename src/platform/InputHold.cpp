#include "platform/InputHold.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The events that carry the user's input. Coming from the window system they reach a window
// (a QWindow) first, marked spontaneous, and the window hands them on to its widgets; only
// there are they kept, so what a window hands on, and what the program sends itself, passes.
bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::Close:  // the window system's close request
            return true;
        default:
            return false;
    }
}

// Mouse events inside a window's widgets: these are anchored to the widget they were made on.
bool isWidgetMouse(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

bool onWindowThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The top-level widget that a window shows, if any.
QWidget* widgetOf(QWindow* window) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) return w;
    return nullptr;
}

// Whether an application-modal window other than the window (or one it belongs to) is open.
bool blockedByModal(QWindow* window) {
    QWindow* modal = QGuiApplication::modalWindow();
    if (!modal) return false;
    for (QWindow* w = window; w; w = w->transientParent())
        if (w == modal) return false;
    return true;
}

// Which loop takes the user's input now: the modal window and the pop-up that are open.
struct InputLoop {
    QPointer<QWindow> modal;
    QPointer<QWidget> popup;
    static InputLoop now() {
        InputLoop l;
        l.modal = QGuiApplication::modalWindow();
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            l.popup = QApplication::activePopupWidget();
        return l;
    }
    bool operator==(const InputLoop& o) const {
        return modal.data() == o.modal.data() && popup.data() == o.popup.data();
    }
};

// Keeps the input while holds live and hands it on afterwards. Made once, on the window
// thread, and never destroyed (events may still be posted to it as the program ends).
class Keeper : public QObject {
  public:
    static Keeper& get() {
        static Keeper* keeper = new Keeper;
        return *keeper;
    }

    Keeper() {
        // A loop that waits for input (the main loop, a modal window's) is where a window that
        // is still switched off gets its input.
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
            connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (!waitingForWindow_) return;
                inputLoopRuns_ = true;
                postHandOn();
            });
    }

    void begin() {
        ++holds_;
        filterFirst();
    }
    void end() {
        --holds_;
        if (holds_ == 0 && !kept_.empty()) postHandOn();
        settle();
    }
    void beginDrop() {
        ++drops_;
        kept_.clear();
        filterFirst();
    }
    void endDrop() {
        --drops_;
        settle();
    }
    // A loop that runs events without the user's input: nothing kept is handed on in it.
    void beginWithoutInput() { ++withoutInput_; }
    void endWithoutInput() {
        --withoutInput_;
        if (withoutInput_ == 0 && holds_ == 0 && !kept_.empty()) postHandOn();
    }
    // Work in the user's turn: at once when nothing is held, dropped or kept, and also when
    // it is asked for by the handler of a kept event being handed on (a click on the
    // notification-area icon comes as input of the icon's own window, kept in its place among
    // the rest: its work belongs there, before the input made after it).
    void inTurn(std::function<void()> work) {
        if (drops_ > 0) return;
        if (!active() || (holds_ == 0 && !handing_.empty())) {
            work();
            return;
        }
        kept_.push_back({nullptr, {}, std::move(work), nullptr, {}});
        if (holds_ == 0) postHandOn();
    }

  protected:
    bool eventFilter(QObject* receiver, QEvent* e) override {
        const QEvent::Type type = e->type();
        // The window that the next kept event waits for may be on again.
        if (type == QEvent::EnabledChange && waitingForWindow_ && receiver->isWidgetType() &&
            static_cast<QWidget*>(receiver)->isWindow())
            postHandOn();
        if (!receiver->isWindowType()) return false;
        // A modal window or a pop-up may have opened in the handler of a kept event: its loop
        // takes the rest of the kept input.
        if ((type == QEvent::WindowBlocked || type == QEvent::Show) && !handing_.empty() &&
            !kept_.empty())
            postHandOn();
        if (!e->spontaneous()) return false;
        if (type == QEvent::ShortcutOverride) {
            // Asked before a key goes out, so that no shortcut runs with it now: the key
            // itself is kept (or dropped), and is asked again when it is handed on.
            e->accept();
            return true;
        }
        if (!isUserInput(type)) return false;
        if (drops_ > 0) return true;
        kept_.push_back(keep(static_cast<QWindow*>(receiver), e));
        if (holds_ == 0) postHandOn();
        return true;
    }

    bool event(QEvent* e) override {
        if (e->type() != handOnType()) return QObject::event(e);
        handOnPosted_ = false;
        handOn();
        return true;
    }

  private:
    struct Kept {
        QPointer<QObject> receiver;
        std::function<std::unique_ptr<QEvent>(const QPointF*)> make;
        std::function<void()> work;
        // A mouse event: the widget it was made on and the place in it.
        QPointer<QWidget> widget;
        QPointF inWidget;
    };

    bool active() const { return holds_ > 0 || drops_ > 0 || !kept_.empty(); }

    // Installed last, the filter is asked first: no other filter sees what is kept.
    void filterFirst() {
        QCoreApplication* app = QCoreApplication::instance();
        if (filtering_) app->removeEventFilter(this);
        app->installEventFilter(this);
        filtering_ = true;
    }
    void settle() {
        if (filtering_ && !active()) {
            QCoreApplication::instance()->removeEventFilter(this);
            filtering_ = false;
        }
    }

    static Kept keep(QWindow* window, QEvent* e) {
        Kept k{window, remake(e), {}, nullptr, {}};
        if (isWidgetMouse(e->type())) {
            if (QWidget* top = widgetOf(window)) {
                const QPointF at = static_cast<QMouseEvent*>(e)->position();
                QWidget* on = top->childAt(at.toPoint());
                k.widget = on ? on : top;
                k.inWidget = k.widget->mapFrom(top, at);
            }
        }
        return k;
    }

    // What makes the event again when it is handed on, at a given window position (for a mouse
    // event). A pointer event is made anew from its values then: its point is shared with the
    // device's other events, which Qt updates as later input comes, so a kept copy would carry
    // the places of later events (a release at the place of the next click).
    static std::function<std::unique_ptr<QEvent>(const QPointF*)> remake(QEvent* e) {
        using Made = std::unique_ptr<QEvent>;
        const QEvent::Type type = e->type();
        auto stamped = [](Made made, quint64 timestamp) {
            static_cast<QInputEvent*>(made.get())->setTimestamp(timestamp);
            return made;
        };
        if (type == QEvent::Enter) {
            const auto* ee = static_cast<QEnterEvent*>(e);
            return [pos = ee->position(), scene = ee->scenePosition(),
                    global = ee->globalPosition(), device = ee->pointingDevice()](const QPointF*) {
                return Made(std::make_unique<QEnterEvent>(pos, scene, global, device));
            };
        }
        if (const auto* me = dynamic_cast<const QMouseEvent*>(e)) {
            return [=, pos = me->position(), global = me->globalPosition(), button = me->button(),
                    buttons = me->buttons(), mods = me->modifiers(),
                    device = me->pointingDevice(),
                    timestamp = me->timestamp()](const QPointF* at) {
                const QPointF p = at ? *at : pos;
                const QPointF g = at ? global + (*at - pos) : global;
                return stamped(std::make_unique<QMouseEvent>(type, p, p, g, button, buttons, mods,
                                                             device),
                               timestamp);
            };
        }
        if (const auto* we = dynamic_cast<const QWheelEvent*>(e)) {
            return [=, pos = we->position(), global = we->globalPosition(),
                    pixels = we->pixelDelta(), angle = we->angleDelta(), buttons = we->buttons(),
                    mods = we->modifiers(), phase = we->phase(), inverted = we->inverted(),
                    source = we->source(), device = we->pointingDevice(),
                    timestamp = we->timestamp()](const QPointF*) {
                return stamped(std::make_unique<QWheelEvent>(pos, global, pixels, angle, buttons,
                                                             mods, phase, inverted, source,
                                                             device),
                               timestamp);
            };
        }
        if (const auto* te = dynamic_cast<const QTabletEvent*>(e)) {
            return [=, device = te->pointingDevice(), pos = te->position(),
                    global = te->globalPosition(), pressure = te->pressure(),
                    xTilt = te->xTilt(), yTilt = te->yTilt(),
                    tangential = te->tangentialPressure(), rotation = te->rotation(),
                    z = te->z(), mods = te->modifiers(), button = te->button(),
                    buttons = te->buttons(), timestamp = te->timestamp()](const QPointF*) {
                return stamped(std::make_unique<QTabletEvent>(type, device, pos, global, pressure,
                                                              xTilt, yTilt, tangential, rotation,
                                                              z, mods, button, buttons),
                               timestamp);
            };
        }
        if (const auto* te = dynamic_cast<const QTouchEvent*>(e)) {
            struct Point {
                int id;
                QEventPoint::State state;
                QPointF scene, global;
            };
            QList<Point> points;
            for (const QEventPoint& p : te->points())
                points << Point{p.id(), p.state(), p.scenePosition(), p.globalPosition()};
            return [=, device = te->pointingDevice(), mods = te->modifiers(),
                    timestamp = te->timestamp()](const QPointF*) {
                QList<QEventPoint> made;
                for (const Point& p : points)
                    made << QEventPoint(p.id, p.state, p.scene, p.global);
                return stamped(std::make_unique<QTouchEvent>(type, device, mods, made),
                               timestamp);
            };
        }
        std::shared_ptr<QEvent> copy(e->clone());
        return [copy](const QPointF*) { return Made(copy->clone()); };
    }

    // The kept event as it is handed on: a mouse event lands on the widget it was made on, at
    // the same place in it, wherever that widget is now in its window.
    static std::unique_ptr<QEvent> now(const Kept& k) {
        QWidget* top = k.widget ? k.widget->window() : nullptr;
        if (!top || top->windowHandle() != k.receiver.data()) return k.make(nullptr);
        const QPointF at = k.widget->mapTo(top, k.inWidget);
        return k.make(&at);
    }

    static QEvent::Type handOnType() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    void postHandOn() {
        if (handOnPosted_) return;
        handOnPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(handOnType()));
    }

    // Whether the kept event goes to a window that is switched off now.
    static bool toWindowSwitchedOff(const Kept& k) {
        if (k.work || !k.receiver) return false;
        const QWidget* top = widgetOf(static_cast<QWindow*>(k.receiver.data()));
        return top && !top->isEnabled();
    }

    // Hands the kept input on, oldest first, until a new hold or drop begins. Each event is
    // handed on once the handler of the one before it has returned; inside that handler (which
    // lets events run) only the loop of a modal window or pop-up it opened takes the rest. Not
    // in a loop that runs events without the user's input (it is handed on when that loop
    // ends), and an event for a window that is switched off waits, with all after it, until
    // the window is on again or a loop that waits for input runs.
    void handOn() {
        const bool inInputLoop = std::exchange(inputLoopRuns_, false);
        waitingForWindow_ = false;
        if (withoutInput_ > 0) return;
        if (!handing_.empty() && handing_.back() == InputLoop::now()) return;
        while (holds_ == 0 && drops_ == 0 && !kept_.empty()) {
            if (!inInputLoop && toWindowSwitchedOff(kept_.front())) {
                waitingForWindow_ = true;
                break;
            }
            Kept next = std::move(kept_.front());
            kept_.pop_front();
            handing_.push_back(InputLoop::now());
            struct Handed {
                std::vector<InputLoop>& handing;
                ~Handed() { handing.pop_back(); }
            } handed{handing_};
            if (next.work) {
                next.work();
            } else if (next.receiver) {
                const std::unique_ptr<QEvent> event = now(next);
                // Qt refuses a close request to a window that a modal window blocks (keys and
                // clicks its windows refuse themselves); a kept one is refused alike.
                if (event->type() == QEvent::Close &&
                    blockedByModal(static_cast<QWindow*>(next.receiver.data())))
                    continue;
                QCoreApplication::sendEvent(next.receiver, event.get());
            }
        }
        settle();
    }

    int holds_ = 0;
    int drops_ = 0;
    bool filtering_ = false;
    std::deque<Kept> kept_;
    bool handOnPosted_ = false;
    std::vector<InputLoop> handing_;  // the kept events being handled now, innermost last
    int withoutInput_ = 0;            // loops running events without the user's input
    bool waitingForWindow_ = false;   // the next kept event waits for its window to be on
    bool inputLoopRuns_ = false;      // a loop that waits for input runs now
};

}  // namespace

InputHold::InputHold() : holding_(onWindowThread()) {
    if (holding_) Keeper::get().begin();
}

InputHold::~InputHold() {
    if (holding_) Keeper::get().end();
}

void InputHold::InTurn(std::function<void()> work) {
    if (!onWindowThread()) {
        work();
        return;
    }
    Keeper::get().inTurn(std::move(work));
}

void ProcessEventsWithoutInput(QEventLoop::ProcessEventsFlags alsoLeftOut) {
    const bool windowThread = onWindowThread();
    if (windowThread) Keeper::get().beginWithoutInput();
    struct End {
        bool windowThread;
        ~End() {
            if (windowThread) Keeper::get().endWithoutInput();
        }
    } end{windowThread};
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | alsoLeftOut);
}

InputDrop::InputDrop() : dropping_(onWindowThread()) {
    if (dropping_) Keeper::get().beginDrop();
}

InputDrop::~InputDrop() {
    if (dropping_) Keeper::get().endDrop();
}

}  // namespace platform
