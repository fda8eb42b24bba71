#include "platform/forms/Form.h"

#include <QCloseEvent>
#include <QEventLoop>

#include "platform/forms/Screen.h"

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

Form::Form(const QString& name) : name_(name), caption_(name) {}

Form::~Form() { destroyWindow(); }

std::vector<Form*> Form::LoadedForms() { return loadedForms(); }

void Form::SetAllUnloadedHandler(std::function<void()> handler) {
    allUnloadedHandler() = std::move(handler);
}

void Form::Load() {
    if (loaded_) return;
    Qt::WindowFlags flags = Qt::Window;
    if (BorderStyle == 0) flags |= Qt::FramelessWindowHint;
    if (!ShowInTaskbar) flags |= Qt::Tool;
    window_ = new QWidget(nullptr, flags);
    window_->setObjectName(name_);
    window_->setWindowTitle(caption_);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->installEventFilter(this);
    loaded_ = true;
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
        window_->removeEventFilter(this);
        window_->hide();
    }
    // Controls go first (newest first), then the window itself.
    while (!items_.empty()) items_.pop_back();
    for (auto& reset : resets_) reset();
    resets_.clear();
    if (window_) delete window_.data();
    window_ = nullptr;
    loaded_ = false;
}

void Form::Show(int modal, Form* owner) {
    if (!loaded_) Load();
    if (!window_) return;
    if (owner && owner != this && owner->window() && window_->parentWidget() != owner->window()) {
        Qt::WindowFlags flags = window_->windowFlags();
        window_->setParent(owner->window(), flags | Qt::Window);
    }
    if (modal) {
        if (!modalLoops_.empty()) return;  // already waiting in a modal show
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
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
}

void Form::Hide() {
    if (window_) window_->hide();
    for (QEventLoop* loop : modalLoops_) loop->quit();
}

QString Form::Caption() const { return window_ ? window_->windowTitle() : caption_; }
void Form::setCaption(const QString& c) {
    caption_ = c;
    if (window_) window_->setWindowTitle(c);
}

int Form::Left() const { return window_ ? PxToTwipsX(window_->x()) : 0; }
int Form::Top() const { return window_ ? PxToTwipsY(window_->y()) : 0; }
int Form::Width() const { return window_ ? PxToTwipsX(window_->width()) : 0; }
int Form::Height() const { return window_ ? PxToTwipsY(window_->height()) : 0; }
void Form::setLeft(int twips) {
    if (window_) window_->move(TwipsToPxX(twips), window_->y());
}
void Form::setTop(int twips) {
    if (window_) window_->move(window_->x(), TwipsToPxY(twips));
}
void Form::setWidth(int twips) {
    if (window_) window_->resize(TwipsToPxX(twips), window_->height());
}
void Form::setHeight(int twips) {
    if (window_) window_->resize(window_->width(), TwipsToPxY(twips));
}
void Form::Move(int left, int top, int width, int height) {
    if (!window_) return;
    window_->move(TwipsToPxX(left), TwipsToPxY(top));
    if (width >= 0 || height >= 0)
        window_->resize(width >= 0 ? TwipsToPxX(width) : window_->width(),
                        height >= 0 ? TwipsToPxY(height) : window_->height());
}

bool Form::Visible() const { return window_ && window_->isVisible(); }
void Form::setVisible(bool v) {
    if (v)
        Show();
    else
        Hide();
}
bool Form::Enabled() const { return window_ && window_->isEnabled(); }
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

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
            case QEvent::Close:
                // The close box: QueryUnload with the control-menu reason, then Unload.
                event->ignore();
                Unload(vbFormControlMenu);
                return true;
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
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace forms
