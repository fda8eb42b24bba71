#include "platform/InputHold.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTabletEvent>
#include <QThread>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Sound.h"

namespace platform {
namespace {

// The events that carry the user's input. Coming from the window system they reach a window
// (a QWindow) first, marked spontaneous, and the window hands them on to its widgets; only
// there are they kept, so what a window hands on, and what the program sends itself, passes.
// The window system's request to close a window is not among them: see isCloseRequest.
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
            return true;
        default:
            return false;
    }
}

// The presses among them: what the user does, as against a move or a release.
bool isPress(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
           type == QEvent::MouseButtonDblClick || type == QEvent::NonClientAreaMouseButtonPress ||
           type == QEvent::NonClientAreaMouseButtonDblClick || type == QEvent::Wheel ||
           type == QEvent::TouchBegin || type == QEvent::TabletPress;
}

// The writer of the trace line about input dropped at the bound.
std::function<void(const QString&)>& traceWriter() {
    static std::function<void(const QString&)> writer;
    return writer;
}

// Mouse events inside a window's widgets: these are anchored to the widget they were made on.
bool isWidgetMouse(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// Whether the event is the window system's request to close a top-level widget (the window
// manager's close box, Alt+F4). Qt's own closing of a window (QWidget::close, QWindow::close: a
// pop-up menu that closes as its item is chosen, as Esc or a click outside it is taken, or
// before a modal window shows) reaches the window marked spontaneous as well, delivered at once
// from inside the call; only at the widget do the two differ: the window system's request comes
// to the widget spontaneous, Qt's own plainly.
bool isCloseRequest(QObject* receiver, QEvent* e) {
    return e->type() == QEvent::Close && e->spontaneous() && receiver->isWidgetType() &&
           static_cast<QWidget*>(receiver)->isWindow();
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
        // A window that kept input opened has become the active one, or has not within the
        // bound: the keys that wait for it go on.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            connect(app, &QGuiApplication::focusWindowChanged, this, [this] {
                if (waitingForActivation_) postHandOn();
            });
        activationBound_.setSingleShot(true);
        activationBound_.setInterval(kActivationWaitMs);
        connect(&activationBound_, &QTimer::timeout, this, [this] {
            for (Opened& o : opened_) o.waited = true;
            if (waitingForActivation_) postHandOn();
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
        overflowing_ = false;
        forgetOpened();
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
        add({nullptr, {}, std::move(work), nullptr, {}}, true);
    }

    std::size_t pending() const { return kept_.size(); }

  protected:
    bool eventFilter(QObject* receiver, QEvent* e) override {
        const QEvent::Type type = e->type();
        // The window that the next kept event waits for may be on again.
        if (type == QEvent::EnabledChange && waitingForWindow_ && receiver->isWidgetType() &&
            static_cast<QWidget*>(receiver)->isWindow())
            postHandOn();
        if (isCloseRequest(receiver, e)) {
            auto* widget = static_cast<QWidget*>(receiver);
            QWindow* window = widget->windowHandle();
            // A kept request being handed on passes.
            if (window && window == passingClose_) {
                passingClose_ = nullptr;
                return false;
            }
            // Refused for now: the widget stays open.
            e->ignore();
            if (drops_ > 0 || !window) return true;
            add(closeRequest(window), true);
            return true;
        }
        if (!receiver->isWindowType()) return false;
        if (type == QEvent::Show && !handing_.empty() && !kept_.empty())
            noteOpened(static_cast<QWindow*>(receiver));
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
        add(keep(static_cast<QWindow*>(receiver), e), isPress(type));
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
        QEvent::Type type = QEvent::None;
    };

    bool active() const { return holds_ > 0 || drops_ > 0 || !kept_.empty(); }

    // Keeps what came, unless the bound is reached: then it is dropped. The user hears the bell
    // at the first event dropped and at each press dropped after it (a key, a button, the wheel,
    // a close request, a click on the notification-area icon), and one trace line says so,
    // until all that is kept has been handed on or dropped.
    void add(Kept k, bool press) {
        if (kept_.size() >= InputHold::kMaxKept) {
            if (!overflowing_ || press) PlaySystemSound(QStringLiteral("SystemDefault"));
            if (!overflowing_) {
                overflowing_ = true;
                if (traceWriter())
                    traceWriter()(
                        QStringLiteral("Input made while the client waited was dropped: %1 events "
                                       "were kept already")
                            .arg(InputHold::kMaxKept));
            }
            return;
        }
        kept_.push_back(std::move(k));
        if (holds_ == 0) postHandOn();
    }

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
        Kept k{window, remake(e), {}, nullptr, {}, e->type()};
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

    static Kept closeRequest(QWindow* window) {
        auto make = [](const QPointF*) { return std::make_unique<QCloseEvent>(); };
        return {window, make, {}, nullptr, {}, QEvent::Close};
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
        waitingForActivation_ = false;
        if (withoutInput_ > 0) return;
        if (!handing_.empty() && handing_.back() == InputLoop::now()) return;
        while (holds_ == 0 && drops_ == 0 && !kept_.empty()) {
            if (!inInputLoop && toWindowSwitchedOff(kept_.front())) {
                waitingForWindow_ = true;
                break;
            }
            if (isKey(kept_.front().type) && awaitingActivation()) {
                waitingForActivation_ = true;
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
                // Qt refuses a close request to a window that a modal window blocks; a kept one
                // is refused alike.
                if (event->type() == QEvent::Close) {
                    auto* window = static_cast<QWindow*>(next.receiver.data());
                    if (blockedByModal(window)) continue;
                    // The window hands it to its widget as the window system's request.
                    passingClose_ = window;
                    QCoreApplication::sendEvent(window, event.get());
                    passingClose_ = nullptr;
                    continue;
                }
                auto* to = static_cast<QWindow*>(next.receiver.data());
                if (isKey(next.type)) {
                    // A key goes where the keyboard is now: to the window that kept input
                    // opened, and from a window that a modal window blocks to the modal window
                    // (an open pop-up menu takes it from any window: Qt hands it on there).
                    if (QWindow* opened = keyWindow()) to = opened;
                    if (QWindow* modal = QGuiApplication::modalWindow();
                        modal && blockedByModal(to))
                        to = modal;
                } else if (next.type != QEvent::Leave && blockedByModal(to) &&
                           !QApplication::activePopupWidget()) {
                    // Qt refuses the same input made now to a window that a modal window
                    // blocks (the wheel and the pointer entering included): a kept one alike.
                    continue;
                }
                QCoreApplication::sendEvent(to, event.get());
            }
        }
        if (kept_.empty()) {
            overflowing_ = false;
            forgetOpened();
        }
        settle();
    }

    static bool isKey(QEvent::Type type) {
        return type == QEvent::KeyPress || type == QEvent::KeyRelease;
    }

    // A window shown by the handler of a kept event while more is kept, which takes the
    // keyboard once the window system makes it active (not a pop-up, not one shown without
    // activation): the keys kept after the input that opened it go to it, as they would to the
    // same window opened live. Forgotten once all that was kept has been handed on.
    void noteOpened(QWindow* window) {
        QWidget* top = widgetOf(window);
        if (!top) return;
        switch (window->type()) {
            case Qt::Window:
            case Qt::Dialog:
            case Qt::Sheet:
            case Qt::Drawer:
            case Qt::Tool:
                break;
            default:
                return;
        }
        if (top->testAttribute(Qt::WA_ShowWithoutActivating)) return;
        opened_.push_back({window, false});
        activationBound_.start();
    }
    void forgetOpened() {
        opened_.clear();
        activationBound_.stop();
    }
    // The newest window that kept input opened and that is still shown.
    QWindow* keyWindow() {
        while (!opened_.empty() && !(opened_.back().window && opened_.back().window->isVisible()))
            opened_.pop_back();
        return opened_.empty() ? nullptr : opened_.back().window.data();
    }
    // Whether the next key waits for that window to become the active one (as a person types
    // into a window once it has come up), within a bound: a window system may refuse it the
    // activation.
    bool awaitingActivation() {
        QWindow* window = keyWindow();
        if (!window || window == QGuiApplication::focusWindow()) return false;
        if (QApplication::activePopupWidget()) return false;
        return !opened_.back().waited;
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
    QPointer<QWindow> passingClose_;  // the window whose kept close request is handed on now
    bool overflowing_ = false;        // input has been dropped at the bound
    struct Opened {
        QPointer<QWindow> window;
        bool waited;  // its activation was waited for as long as it may be
    };
    std::vector<Opened> opened_;  // windows that kept input opened, newest last
    static constexpr int kActivationWaitMs = 1000;
    QTimer activationBound_;
    bool waitingForActivation_ = false;  // the next kept key waits for a window to be active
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

std::size_t InputHold::Pending() {
    return onWindowThread() ? Keeper::get().pending() : 0;
}

void InputHold::SetTraceWriter(std::function<void(const QString& line)> writer) {
    traceWriter() = std::move(writer);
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
