#include "platform/forms/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <map>

#include "platform/InputHold.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Label.h"
#include "platform/forms/Screen.h"
#include "platform/forms/WindowProc.h"

namespace forms {
namespace {
std::vector<Form*>& loadedForms() {
    static std::vector<Form*> forms;
    return forms;
}
std::function<void()>& allUnloadedHandler() {
    static std::function<void()> h;
    return h;
}

}  // namespace

// The window of a form: draws the background colour and the form's drawing surface, and hands
// its events to the form first.
class FormWindow : public QWidget {
  public:
    FormWindow(Form* f, Qt::WindowFlags flags) : QWidget(nullptr, flags), form(f) {}
    // nullptr once the form has let the window go.
    Form* form;
    bool hasBack = false;
    QColor back;
    QPixmap canvas;

    void ensureCanvas() {
        QSize need = size().expandedTo(canvas.size());
        if (!canvas.isNull() && canvas.size() == need) return;
        QPixmap grown(need.isEmpty() ? QSize(1, 1) : need);
        grown.fill(Qt::transparent);
        if (!canvas.isNull()) {
            QPainter p(&grown);
            p.drawPixmap(0, 0, canvas);
        }
        canvas = grown;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (hasBack) p.fillRect(rect(), back);
        if (!canvas.isNull()) p.drawPixmap(0, 0, canvas);
    }
    bool event(QEvent* e) override {
        if (!form) return QWidget::event(e);
        // The window stays until this event, and any of the form's events around it, has
        // been delivered in full, even when a handler unloads the form.
        Form::Handling running(form);
        if (form->windowEvent(e)) return true;
        return QWidget::event(e);
    }
};

namespace {
FormWindow* formWindow(QWidget* w) {
    return static_cast<FormWindow*>(w);
}

// Moves a window after the mouse while the left button stays down, where the window system
// does not move windows itself.
class CaptionDragger : public QObject {
  public:
    static CaptionDragger& instance() {
        static CaptionDragger d;
        return d;
    }
    bool active() const { return target_ != nullptr; }
    void start(QWidget* target, QPoint globalPos) {
        target_ = target;
        startMouse_ = globalPos;
        startWindow_ = target->pos();
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (!target_ || e->type() == QEvent::MouseButtonRelease ||
                !(me->buttons() & Qt::LeftButton)) {
                stop();
                return false;
            }
            target_->move(startWindow_ + (me->globalPosition().toPoint() - startMouse_));
        }
        return false;
    }

  private:
    void stop() {
        target_ = nullptr;
        qApp->removeEventFilter(this);
    }
    QPointer<QWidget> target_;
    QPoint startMouse_, startWindow_;
};
}  // namespace

// Gives key events to the form before its controls when the form previews keys.
class KeyPreviewFilter : public QObject {
  public:
    static void install() {
        static KeyPreviewFilter* f = nullptr;
        if (!f && qApp) {
            f = new KeyPreviewFilter;
            qApp->installEventFilter(f);
        }
    }

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!receiver->isWidgetType()) return false;
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        if (handingOn(event)) return false;
        QWidget* top = static_cast<QWidget*>(receiver)->window();
        if (answeredElsewhere(top, static_cast<QKeyEvent*>(event))) return true;
        for (Form* f : loadedForms())
            if (f->window_ == top) return f->dispatchKey(receiver, event);
        return false;
    }

  private:
    friend class Form;
    // A key belongs to the window that saw it go down. A window that answers a key by closing
    // (Enter or Esc in a message box) hands the activation on before the key comes up, so the
    // window below would see a release of a key it never saw pressed: that release is dropped.
    bool answeredElsewhere(QWidget* top, QKeyEvent* ke) {
        const int key = ke->key();
        if (key == 0 || key == Qt::Key_unknown) return false;
        if (ke->type() == QEvent::KeyPress) {
            pressedIn_[key] = top;
            return false;
        }
        if (ke->isAutoRepeat()) return false;
        auto it = pressedIn_.find(key);
        if (it == pressedIn_.end()) return false;
        const bool elsewhere = it->second != top;  // also when that window is gone
        pressedIn_.erase(it);
        return elsewhere;
    }
    std::map<int, QPointer<QWidget>> pressedIn_;
    // The keys that a form has previewed and is handing on to their controls, innermost last.
    // Only these pass unpreviewed (also on their way up to the control's parents): a key that
    // comes while a control's own handler lets events run is previewed like any other.
    static bool handingOn(const QEvent* event) {
        return std::find(handedOn_.begin(), handedOn_.end(), event) != handedOn_.end();
    }
    static inline std::vector<const QEvent*> handedOn_;
};

bool Form::dispatchKey(QObject* receiver, QEvent* event) {
    const bool own = receiver == window_;
    if (!KeyPreview && !own) return false;
    Handling running(this);
    auto* ke = static_cast<QKeyEvent*>(event);
    QWidget* win = window_;
    auto gone = [&] { return !loaded_ || window_ != win; };
    // A key that has no key code (the at sign, accented letters, the euro sign, a letter of
    // another script) raises no KeyDown or KeyUp, but still reaches KeyPress and the control:
    // only a handler that sets a code to 0 keeps the key from the control.
    int code = VbKeyCode(ke);
    const bool hasCode = code != 0;
    const int shift = VbShift(ke->modifiers());
    if (event->type() == QEvent::KeyPress) {
        if (hasCode) {
            Form_KeyDown(code, shift);
            if (gone() || code == 0) return true;
        }
        if (ke->text().size() == 1) {
            int ascii = ke->text().at(0).unicode();
            Form_KeyPress(ascii);
            if (gone() || ascii == 0) return true;
        }
    } else if (hasCode) {
        Form_KeyUp(code, shift);
        if (gone() || code == 0) return true;
    }
    if (own) return false;
    // The control's own handling follows, without previewing the key a second time.
    KeyPreviewFilter::handedOn_.push_back(event);
    qApp->notify(receiver, event);
    KeyPreviewFilter::handedOn_.pop_back();
    // Delivered (and passed up to the window if the control left it): no second round.
    event->accept();
    return true;
}

Form::Form(const QString& name) : name_(name), caption_(name) {}

Form::~Form() {
    destroyWindow();
}

std::vector<Form*> Form::LoadedForms() {
    return loadedForms();
}

void Form::SetAllUnloadedHandler(std::function<void()> handler) {
    allUnloadedHandler() = std::move(handler);
}

void Form::Load() {
    if (loaded_) return;
    KeyPreviewFilter::install();
    Qt::WindowFlags flags = Qt::Window;
    if (BorderStyle == 0) flags |= Qt::FramelessWindowHint;
    if (!ShowInTaskbar) flags |= Qt::Tool;
    window_ = new FormWindow(this, flags);
    window_->setObjectName(name_);
    window_->setWindowTitle(caption_);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setMouseTracking(true);
    if (!icon_.IsNull()) window_->setWindowIcon(QIcon(icon_.pixmap()));
    loaded_ = true;
    placed_ = false;
    pxSet_ = QRect(0, 0, -1, -1);
    loadedForms().push_back(this);
    CreateControls();
    Form_Load();
}

bool Form::Unload(int mode) {
    if (!loaded_) return true;
    if (unloading_) return false;
    unloading_ = true;
    int cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (cancel == 0) Form_Unload(cancel);
    unloading_ = false;
    if (cancel != 0 || !loaded_) return !loaded_;
    destroyWindow();
    auto& forms = loadedForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (forms.empty() && allUnloadedHandler()) allUnloadedHandler()();
    return true;
}

void Form::destroyWindow() {
    for (QEventLoop* loop : modalLoops_) loop->quit();
    if (window_) {
        formWindow(window_)->form = nullptr;
        // The owner relation ends before the window goes: an owned window that went while its
        // owner was disabled (the please-wait window) left no window active at all.
        if (QWindow* handle = window_->windowHandle()) handle->setTransientParent(nullptr);
        window_->hide();
    }
    // Controls go first (newest first), then the window itself. Their widgets may be
    // receiving the event that unloads the form, or an event around it (the activation in
    // which a handler runs a search and lets events run): they are destroyed once those
    // events have been delivered.
    while (!items_.empty()) items_.pop_back();
    for (auto& reset : resets_) reset();
    resets_.clear();
    Retire(window_);
    window_ = nullptr;
    loaded_ = false;
}

void Form::Retire(QObject* object) {
    if (!object) return;
    if (handling_ == 0)
        object->deleteLater();
    else
        retired_.emplace_back(object);
}

Form::Handling::Handling(Form* form) : form_(form) {
    ++form_->handling_;
}

Form::Handling::~Handling() {
    if (--form_->handling_ > 0) return;
    // Posted from here, the deletion waits until the event that this handler is part of has
    // been delivered.
    std::vector<QPointer<QObject>> retired;
    retired.swap(form_->retired_);
    for (const QPointer<QObject>& o : retired)
        if (o) o->deleteLater();
}

void Form::placeAtStartUp(QWidget* owner) {
    if (placed_ || !window_) return;
    placed_ = true;
    QRect area;
    if (StartUpPosition == vbStartUpOwner) {
        QWidget* ref = owner ? owner : QApplication::activeWindow();
        if (ref && ref != window_ && ref->isVisible()) area = ref->frameGeometry();
    }
    if (StartUpPosition == vbStartUpOwner || StartUpPosition == vbStartUpScreen) {
        if (area.isEmpty()) area = Screen::WorkAreaPixels();
        QSize s = window_->frameGeometry().size();
        window_->move(area.x() + (area.width() - s.width()) / 2,
                      area.y() + (area.height() - s.height()) / 2);
    }
}

namespace {
// Whether w is owner itself or owned by it, directly or through other owned windows.
bool ownedBy(QWidget* w, QWidget* owner) {
    for (QWindow* h = w && w->windowHandle() ? w->windowHandle() : nullptr; h;
         h = h->transientParent())
        if (h == owner->windowHandle()) return true;
    return false;
}
// Newest shown first: the windows a window without an owner of its own may be shown over.
std::vector<QPointer<QWidget>>& shownOrder() {
    static std::vector<QPointer<QWidget>> order;
    return order;
}
// Closes the pop-up menus that are open (a submenu is a pop-up of its own).
void closePopupMenus() {
    std::vector<QPointer<QMenu>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) open.emplace_back(m);
    for (const QPointer<QMenu>& m : open)
        if (m && m->isVisible()) m->close();
}
}  // namespace

bool Form::BeneathModal() const {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    return !window_ || !ownedBy(window_, modal);
}

QWidget* Form::ownerWindow(Form* owner, int modal) const {
    if (owner && owner != this && owner->IsLoaded() && owner->window()) return owner->window();
    // A window of its own in the task bar, shown modeless, stands beside the others (the main
    // window that follows the sign-in window). A modal window, or one without a task-bar button,
    // is shown over a window: the active one of ours, else the one shown last.
    if (!modal && ShowInTaskbar) return nullptr;
    auto usable = [this](QWidget* w) {
        if (!w || w == window_ || !w->isVisible() || ownedBy(w, window_)) return false;
        for (Form* f : loadedForms())
            if (f->window_ == w) return true;
        return false;
    };
    if (QWidget* active = QApplication::activeWindow(); usable(active)) return active;
    auto& order = shownOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (usable(*it)) return *it;
    return nullptr;
}

void Form::setOwnerWindow(QWidget* owner) {
    // The window system keeps a window above its owner only for secondary window kinds: an
    // owned window of the plain kind becomes a dialog window (a tool window stays one). The
    // kind is changed only while the window is hidden.
    if (owner && (window_->windowFlags() & Qt::WindowType_Mask) == Qt::Window &&
        !window_->isVisible()) {
        const QRect at = window_->geometry();
        window_->setWindowFlags((window_->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        window_->setGeometry(at);
    }
    window_->winId();
    QWindow* handle = window_->windowHandle();
    QWindow* ownerHandle = nullptr;
    if (owner) {
        owner->winId();
        ownerHandle = owner->windowHandle();
    }
    if (handle && handle->transientParent() != ownerHandle) handle->setTransientParent(ownerHandle);
}

void Form::Show(int modal, Form* owner) {
    if (!loaded_) Load();
    if (!window_) return;
    if (modal) closePopupMenus();
    if (!(modal && !modalLoops_.empty() && window_->isVisible())) {
        // Owned by the window it is shown over: the window system keeps it above that window
        // (an owner relation only; the owner's unload does not destroy this window).
        QWidget* ownerWin = ownerWindow(owner, modal);
        if (!window_->isVisible() || ownerWin) setOwnerWindow(ownerWin);
        placeAtStartUp(ownerWin);
    }
    auto& order = shownOrder();
    order.erase(std::remove_if(order.begin(), order.end(),
                               [this](const QPointer<QWidget>& w) { return !w || w == window_; }),
                order.end());
    order.push_back(window_);
    if (modal) {
        // Already waiting in a modal show. A window that was hidden meanwhile has had its wait
        // told to end; showing it modally again waits anew.
        if (!modalLoops_.empty() && window_->isVisible()) return;
        window_->setWindowModality(Qt::ApplicationModal);
        window_->show();
        window_->raise();
        window_->activateWindow();
        QEventLoop loop;
        modalLoops_.push_back(&loop);
        loop.exec(QEventLoop::DialogExec);
        modalLoops_.erase(std::remove(modalLoops_.begin(), modalLoops_.end(), &loop),
                          modalLoops_.end());
        if (window_) window_->setWindowModality(Qt::NonModal);
    } else {
        window_->setAttribute(Qt::WA_ShowWithoutActivating, !ActivateOnShow);
        window_->show();
        window_->raise();
        if (ActivateOnShow) window_->activateWindow();
    }
}

void Form::Hide() {
    if (window_) window_->hide();
    for (QEventLoop* loop : modalLoops_) loop->quit();
}

QString Form::Caption() const {
    return window_ ? window_->windowTitle() : caption_;
}
void Form::setCaption(const QString& c) {
    caption_ = c;
    if (window_) window_->setWindowTitle(c);
}

int Form::Left() const {
    if (!window_) return 0;
    return window_->x() == pxSet_.x() ? twLeft_ : PxToTwipsX(window_->x());
}
int Form::Top() const {
    if (!window_) return 0;
    return window_->y() == pxSet_.y() ? twTop_ : PxToTwipsY(window_->y());
}
int Form::Width() const {
    if (!window_) return 0;
    return window_->width() == pxSet_.width() ? twWidth_ : PxToTwipsX(window_->width());
}
int Form::Height() const {
    if (!window_) return 0;
    return window_->height() == pxSet_.height() ? twHeight_ : PxToTwipsY(window_->height());
}

void Form::resized() {
    // A hidden window gets its resize event only when shown; the form hears of every change
    // of its size at once.
    if (window_ && !window_->isVisible()) Form_Resize();
}

void Form::setLeft(int twips) {
    Move(twips, Top());
}
void Form::setTop(int twips) {
    Move(Left(), twips);
}
void Form::setWidth(int twips) {
    Move(Left(), Top(), twips, -1);
}
void Form::setHeight(int twips) {
    Move(Left(), Top(), -1, twips);
}

void Form::Move(int left, int top, int width, int height) {
    if (!window_) return;
    twLeft_ = left;
    twTop_ = top;
    window_->move(TwipsToPxX(left), TwipsToPxY(top));
    pxSet_.moveTo(window_->x(), window_->y());
    QSize before = window_->size();
    if (width >= 0 || height >= 0) {
        // Recorded before the resize: the resize handler may size the window again, and what
        // it sets is what stays.
        if (width >= 0) {
            twWidth_ = width;
            pxSet_.setWidth(TwipsToPxX(width));
        }
        if (height >= 0) {
            twHeight_ = height;
            pxSet_.setHeight(TwipsToPxY(height));
        }
        window_->resize(width >= 0 ? TwipsToPxX(width) : window_->width(),
                        height >= 0 ? TwipsToPxY(height) : window_->height());
        if (window_ && window_->size() != before) resized();
    }
}

int Form::ScaleWidth() const {
    if (scaleMode_ == vbPixels) return window_ ? window_->width() : 0;
    return Width();
}
int Form::ScaleHeight() const {
    if (scaleMode_ == vbPixels) return window_ ? window_->height() : 0;
    return Height();
}
void Form::setScaleMode(int mode) {
    scaleMode_ = mode == vbPixels ? vbPixels : vbTwips;
}

bool Form::Visible() const {
    return window_ && window_->isVisible();
}
void Form::setVisible(bool v) {
    if (v)
        Show();
    else
        Hide();
}
bool Form::Enabled() const {
    return window_ && window_->isEnabled();
}
void Form::setEnabled(bool e) {
    if (window_) window_->setEnabled(e);
}

void Form::setMousePointer(int p) {
    mousePointer_ = p;
    if (!window_) return;
    if (p == vbDefault)
        window_->unsetCursor();
    else
        window_->setCursor(CursorFor(p));
}

int Form::WindowState() const {
    if (!window_) return vbNormal;
    Qt::WindowStates s = window_->windowState();
    if (s & Qt::WindowMinimized) return vbMinimized;
    if (s & Qt::WindowMaximized) return vbMaximized;
    return vbNormal;
}

void Form::setWindowState(int s) {
    if (!window_) return;
    Qt::WindowStates st = window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (s == vbMinimized) st |= Qt::WindowMinimized;
    if (s == vbMaximized) st |= Qt::WindowMaximized;
    window_->setWindowState(st);
}

void Form::SetFocus() {
    if (!window_) return;
    window_->activateWindow();
    window_->setFocus(Qt::OtherFocusReason);
}

unsigned Form::BackColor() const {
    if (!window_) return 0;
    FormWindow* w = formWindow(window_);
    return VbColorValue(w->hasBack ? w->back : window_->palette().color(QPalette::Window));
}

void Form::setBackColor(unsigned color) {
    if (!window_) return;
    FormWindow* w = formWindow(window_);
    w->hasBack = true;
    w->back = VbColor(color);
    w->update();
}

void Form::PaintPicture(const StdPicture& pic, double x, double y, double width, double height) {
    if (!window_ || pic.IsNull()) return;
    FormWindow* w = formWindow(window_);
    w->ensureCanvas();
    const double sx = scaleMode_ == vbPixels ? 1.0 : Screen::TwipsPerPixelX();
    const double sy = scaleMode_ == vbPixels ? 1.0 : Screen::TwipsPerPixelY();
    QRectF target(x / sx, y / sy, width < 0 ? pic.PixelWidth() : width / sx,
                  height < 0 ? pic.PixelHeight() : height / sy);
    QPainter p(&w->canvas);
    p.drawPixmap(target, pic.pixmap(), QRectF(pic.pixmap().rect()));
    w->update();
}

void Form::Cls() {
    if (!window_) return;
    formWindow(window_)->canvas = QPixmap();
    window_->update();
}

void Form::setIcon(const StdPicture& icon) {
    icon_ = icon;
    if (window_) window_->setWindowIcon(icon.IsNull() ? QIcon() : QIcon(icon.pixmap()));
}

void Form::SetWindowRegion(const QRegion& region) {
    if (window_) window_->setMask(region);
}

void Form::Refresh() {
    if (!window_ || !window_->isVisible()) return;
    QPointer<QWidget> w = window_;
    QWindow* handle = w->windowHandle();
    if (handle && !handle->isExposed()) {
        // The window system maps and exposes a new window with events of its own; only those
        // are taken here (no input, no timers, no socket notifiers), and not for long.
        constexpr int kMaxWaitMs = 500;
        QElapsedTimer waited;
        waited.start();
        // Kept input is not handed on here either (see platform/InputHold.h).
        const auto alsoLeftOut = QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
        while (w && w->windowHandle() && !w->windowHandle()->isExposed() &&
               waited.elapsed() < kMaxWaitMs) {
            platform::ProcessEventsWithoutInput(alsoLeftOut);
            if (w && w->windowHandle() && !w->windowHandle()->isExposed()) QThread::msleep(2);
        }
    }
    if (w) w->repaint();
}

QRegion Form::WindowRegion() const {
    return window_ ? window_->mask() : QRegion();
}

void Form::DragWindow() {
    if (!window_ || CaptionDragger::instance().active()) return;
    if (QWindow* handle = window_->windowHandle(); handle && handle->startSystemMove()) return;
    CaptionDragger::instance().start(window_, LastMouseGlobalPos());
}

std::vector<Control*> Form::Controls() const {
    std::vector<Control*> out;
    for (const auto& item : items_)
        if (auto* c = dynamic_cast<Control*>(item.get())) out.push_back(c);
    return out;
}

Control* Form::ControlByName(const QString& name) const {
    for (const auto& item : items_)
        if (auto* c = dynamic_cast<Control*>(item.get()))
            if (c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

double Form::TextWidth(const QString& text) const {
    const QFont font = window_ ? window_->font() : QFont();
    const double px = QFontMetricsF(font).horizontalAdvance(text);
    return scaleMode_ == vbPixels ? px : px * Screen::TwipsPerPixelX();
}

bool Form::windowEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::Close:
            // The close box: QueryUnload with the control-menu reason, then Unload. A
            // window whose procedure was replaced gets it as a system command first.
            event->ignore();
            if (HasWindowProc(window_))
                SendMessage(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
            else
                Unload(vbFormControlMenu);
            return true;
        case QEvent::WindowStateChange: {
            auto* sc = static_cast<QWindowStateChangeEvent*>(event);
            const bool nowMax = window_->windowState() & Qt::WindowMaximized;
            const bool wasMax = sc->oldState() & Qt::WindowMaximized;
            if (nowMax && !wasMax && !DefWindowProcChangingState() && HasWindowProc(window_)) {
                // The window system maximized the window: undo it and let the window
                // procedure decide, as with a maximize command.
                QWidget* w = window_;
                w->setWindowState(sc->oldState());
                SendMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            }
            // Minimizing and coming back from minimized are size changes of the window
            // (the window system sends no resize for them).
            if (window_ && ((window_->windowState() ^ sc->oldState()) & Qt::WindowMinimized))
                Form_Resize();
            break;
        }
        case QEvent::WindowActivate:
            Form_Activate();
            break;
        case QEvent::Resize:
            Form_Resize();
            break;
        case QEvent::Hide:
            if (!window_->isVisible())
                for (QEventLoop* loop : modalLoops_) loop->quit();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            const int shift = VbShift(me->modifiers());
            const float x = float(me->position().x() * Screen::TwipsPerPixelX());
            const float y = float(me->position().y() * Screen::TwipsPerPixelY());
            if (event->type() == QEvent::MouseMove)
                Form_MouseMove(VbButtons(me->buttons()), shift, x, y);
            else if (event->type() == QEvent::MouseButtonPress)
                Form_MouseDown(VbButton(me->button()), shift, x, y);
            else
                Form_MouseUp(VbButton(me->button()), shift, x, y);
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace forms
