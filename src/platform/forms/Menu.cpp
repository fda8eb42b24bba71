#include "platform/forms/Menu.h"

#include <QApplication>
#include <QCursor>
#include <memory>

namespace forms {

Menu::Menu(Form* owner, const QString& name, const QString& caption, Menu* parent, int index)
    : owner_(owner), name_(name), index_(index) {
    action_ = new QAction(owner->window());
    action_->setObjectName(name);
    setCaption(caption);
    QObject::connect(action_, &QAction::triggered, [this] {
        // Nothing chosen in a menu runs beneath a modal window.
        if (owner_->BeneathModal()) return;
        Click();
    });
    if (parent) parent->menu()->addAction(action_);
}

Menu::~Menu() {
    if (submenu_) delete submenu_.data();
    if (action_) delete action_.data();
}

void Menu::setCaption(const QString& c) {
    caption_ = c;
    const bool separator = c == QLatin1String("-");
    action_->setSeparator(separator);
    action_->setText(separator ? QString() : c);
}

void Menu::setChecked(bool c) {
    action_->setCheckable(true);
    action_->setChecked(c);
}

QMenu* Menu::menu() {
    if (!submenu_) {
        submenu_ = new QMenu(owner_->window());
        action_->setMenu(submenu_);
    }
    return submenu_;
}

namespace {
std::function<void(Menu*, const QPoint&)>& popupHandler() {
    static std::function<void(Menu*, const QPoint&)> h;
    return h;
}
}  // namespace

void Menu::SetPopupHandler(std::function<void(Menu*, const QPoint&)> handler) {
    popupHandler() = std::move(handler);
}

void Menu::Popup(const QPoint& globalPos, std::function<void()> onHidden) {
    QPoint at = globalPos.x() < 0 ? QCursor::pos() : globalPos;
    if (auto handler = popupHandler()) {
        handler(this, at);
        if (onHidden) onHidden();
        return;
    }
    if (owner_->BeneathModal()) {
        // The window that waits for an answer comes to the front in place of the menu.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
        if (onHidden) onHidden();
        return;
    }
    // The menu shows and Popup returns at once: a menu opened while a long call pumps events
    // (a restore's progress callback) must not hold that call until it closes. The chosen
    // item's Click runs from its triggered signal, after the menu has hidden.
    QMenu* m = menu();
    if (onHidden) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(m, &QMenu::aboutToHide, m, [once, onHidden] {
            QObject::disconnect(*once);
            onHidden();
        });
    }
    m->popup(at);
}

void Menu::Click() {
    if (!action_ || !enabled_) return;
    // Through a copy: the handler may unload the form and so destroy this item.
    if (auto handler = onClick) handler();
}

}  // namespace forms
