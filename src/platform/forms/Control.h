#pragma once
// Base of the control kit: a named control on a form, geometry in twips relative to its
// container, with the common properties.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/forms/Picture.h"

namespace forms {

class Form;

// Mouse pointers the client uses.
enum MousePointerConstants { vbDefault = 0, vbArrow = 1, vbHourglass = 11, vbCustom = 99 };

class Control {
  public:
    Control(Form* owner, const QString& name, QWidget* widget, int index = -1);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const QString& Name() const { return name_; }
    int Index() const { return index_; }
    Form* Parent() const { return owner_; }
    QWidget* widget() const { return widget_; }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    virtual void setLeft(int twips);
    virtual void setTop(int twips);
    virtual void setWidth(int twips);
    virtual void setHeight(int twips);
    void Move(int left, int top, int width = -1, int height = -1);

    // The control's own visibility flag (true even while its form is hidden).
    bool Visible() const;
    void setVisible(bool v);
    bool Enabled() const;
    virtual void setEnabled(bool e);
    QString ToolTipText() const;
    void setToolTipText(const QString& t);
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int p);
    // The picture of the custom pointer (99); its tip is its topmost drawn point. Without one
    // the custom pointer is the system's pointing hand.
    const StdPicture& MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const StdPicture& icon);
    QString Tag;

    void SetFocus();
    void ZOrder(int position = 0);

    // Events shared by most controls.
    std::function<void()> onClick;
    // Mouse events with the runtime's codes: Button 1 left, 2 right, 4 middle (for MouseMove
    // the buttons held down); Shift 1 Shift, 2 Ctrl, 4 Alt; X and Y in twips from the control's
    // top-left corner.
    std::function<void(int Button, int Shift, float X, float Y)> onMouseDown, onMouseMove,
        onMouseUp;
    std::function<void()> onDblClick, onGotFocus, onLostFocus;
    // Key events of the control; they run after the form's own when the form previews keys.
    // Setting KeyCode (KeyAscii) to 0 keeps the key from the control.
    std::function<void(int&KeyCode, int Shift)> onKeyDown, onKeyUp;
    std::function<void(int& KeyAscii)> onKeyPress;

    // The kind of control ("Label", "PictureBox", "ComboBox", ...), for code that walks a form.
    virtual QString TypeName() const { return QStringLiteral("Control"); }

  protected:
    // For controls whose widget needs the control itself: made after the base, handed in here.
    void setWidget(QWidget* w);
    // Controls that the kit draws itself (labels, pictures, containers) keep their mouse
    // events from their container, as windowless controls do, and raise Click after MouseUp.
    void setOwnsMouse(bool owns) { ownsMouse_ = owns; }
    bool ownsMouse() const { return ownsMouse_; }

    // Twips geometry is kept exactly as set; the widget gets the pixel rounding.
    void applyGeometry();
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;

  private:
    Form* owner_;
    QString name_;
    int index_;
    QPointer<QWidget> widget_;
    void applyCursor();
    int mousePointer_ = 0;
    StdPicture mouseIcon_;
    bool ownsMouse_ = false;
    std::unique_ptr<QObject> events_;
    friend class ControlEvents;
};

// The screen position of the mouse event being handled (for caption drags).
QPoint LastMouseGlobalPos();

Qt::CursorShape CursorFor(int mousePointer);

}  // namespace forms
