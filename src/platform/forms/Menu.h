#pragma once
// A menu item; an item with children is a submenu, and a top-level item pops up as a menu.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <functional>

#include "platform/forms/Form.h"

namespace forms {

class Menu : public FormItem {
  public:
    // parent nullptr makes a top-level menu (a pop-up menu of the form).
    Menu(Form* owner, const QString& name, const QString& caption, Menu* parent = nullptr,
         int index = -1);
    ~Menu() override;

    const QString& Name() const { return name_; }
    int Index() const { return index_; }
    QString Caption() const { return caption_; }
    // A caption of "-" makes the item a separator line, drawn without text.
    void setCaption(const QString& c);
    // The item's own enabled flag, kept while the item is hidden (a hidden action reports
    // itself disabled).
    bool Enabled() const { return enabled_; }
    void setEnabled(bool e) {
        enabled_ = e;
        action_->setEnabled(e);
    }
    bool Visible() const { return action_->isVisible(); }
    void setVisible(bool v) { action_->setVisible(v); }
    bool Checked() const { return action_->isChecked(); }
    void setChecked(bool c);

    QAction* action() const { return action_; }
    // The pop-up of this item's children (created when the first child is added).
    QMenu* menu();
    // Pops the children up at the given global pixel position (the cursor's when omitted) and
    // returns without waiting for the menu; the chosen item's Click runs when it is chosen, and
    // onHidden, when given, once the menu has closed (before the chosen item's Click). While a
    // modal window that the form is not part of waits, no menu shows: that window is brought
    // to the front instead and onHidden runs at once.
    void Popup(const QPoint& globalPos = QPoint(-1, -1), std::function<void()> onHidden = {});
    // Runs the Click handler as a click on the item would.
    void Click();
    // Takes pop-ups over (tests): while set, Popup hands the menu and the position to the
    // handler instead of showing the menu. nullptr shows menus again.
    static void SetPopupHandler(std::function<void(Menu*, const QPoint&)> handler);

    // Runs on Click, and when the item is chosen in its menu, unless a modal window that the
    // form is not part of waits: nothing chosen in a menu runs beneath a modal window.
    std::function<void()> onClick;

  private:
    Form* owner_;
    QString name_;
    QString caption_;
    int index_;
    QPointer<QAction> action_;
    QPointer<QMenu> submenu_;
    bool enabled_ = true;
};

}  // namespace forms
