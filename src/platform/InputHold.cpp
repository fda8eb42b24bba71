#include "platform/InputHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <deque>
#include <memory>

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

bool onWindowThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Keeps the input while holds live and hands it on afterwards. Made once, on the window
// thread, and never destroyed (events may still be posted to it as the program ends).
class Keeper : public QObject {
  public:
    static Keeper& get() {
        static Keeper* keeper = new Keeper;
        return *keeper;
    }

    int holds = 0;

    void begin() {
        ++holds;
        // Installed last, the filter is asked first: no other filter sees what is kept.
        if (holds == 1) QCoreApplication::instance()->installEventFilter(this);
    }
    void end() {
        --holds;
        if (holds > 0) return;
        if (kept_.empty())
            QCoreApplication::instance()->removeEventFilter(this);
        else
            postHandOn();
    }
    bool waiting() const { return holds > 0 || !kept_.empty(); }
    void keep(std::function<void()> work) {
        kept_.push_back({nullptr, nullptr, std::move(work)});
        if (holds == 0) postHandOn();
    }

  protected:
    bool eventFilter(QObject* receiver, QEvent* e) override {
        if (!waiting() || !e->spontaneous() || !receiver->isWindowType()) return false;
        if (e->type() == QEvent::ShortcutOverride) {
            // Asked before a key goes out, so that no shortcut runs with it now: the key
            // itself is kept, and is asked again when it is handed on.
            e->accept();
            return true;
        }
        if (!isUserInput(e->type())) return false;
        kept_.push_back({receiver, std::unique_ptr<QEvent>(e->clone()), {}});
        if (holds == 0) postHandOn();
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
        std::unique_ptr<QEvent> event;
        std::function<void()> work;
    };

    static QEvent::Type handOnType() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    void postHandOn() {
        if (handOnPosted_) return;
        handOnPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(handOnType()));
    }

    // Hands the kept input on, oldest first, until a new hold begins. A handler that lets
    // events run meanwhile (a modal window, DoEvents) gets the rest handed on there, in turn.
    void handOn() {
        while (holds == 0 && !kept_.empty()) {
            Kept next = std::move(kept_.front());
            kept_.pop_front();
            if (!kept_.empty()) postHandOn();
            if (next.work)
                next.work();
            else if (next.receiver)
                QCoreApplication::sendEvent(next.receiver, next.event.get());
        }
        if (!waiting()) QCoreApplication::instance()->removeEventFilter(this);
    }

    std::deque<Kept> kept_;
    bool handOnPosted_ = false;
};

}  // namespace

InputHold::InputHold() : holding_(onWindowThread()) {
    if (holding_) Keeper::get().begin();
}

InputHold::~InputHold() {
    if (holding_) Keeper::get().end();
}

void InputHold::InTurn(std::function<void()> work) {
    if (!onWindowThread() || !Keeper::get().waiting()) {
        work();
        return;
    }
    Keeper::get().keep(std::move(work));
}

}  // namespace platform
