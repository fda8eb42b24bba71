#pragma once
// A form: one top-level window with its controls. The form object outlives its window: Load
// creates the window and the controls and runs Form_Load; Unload destroys them and keeps the
// form's own variables. Show(1) runs a nested event loop until the form is hidden or unloaded.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/VbError.h"
#include "platform/forms/Control.h"
#include "platform/forms/Picture.h"

class QEventLoop;
class QRegion;

namespace forms {

// Anything a form owns and destroys on unload (controls, menus, image lists).
class FormItem {
  public:
    virtual ~FormItem() = default;
};

// How a form is being unloaded (the QueryUnload reason).
enum UnloadMode { vbFormControlMenu = 0, vbFormCode = 1, vbAppWindows = 2, vbFormOwner = 5 };
enum WindowStateConstants { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };
enum FormShowConstants { vbModeless = 0, vbModal = 1 };
enum ScaleModeConstants { vbTwips = 1, vbPixels = 3 };
enum StartUpPositionConstants { vbStartUpManual = 0, vbStartUpOwner = 1, vbStartUpScreen = 2 };

class Form : public QObject {
    Q_OBJECT
  public:
    explicit Form(const QString& name);
    ~Form() override;

    const QString& Name() const { return name_; }
    bool IsLoaded() const { return loaded_; }
    // The window; nullptr while unloaded.
    QWidget* window() const { return window_; }
    // The window handle as the client compares and passes it.
    QWidget* hWnd() const { return window_; }

    void Load();
    // Runs QueryUnload and Unload; either may cancel. Returns true when the form was unloaded
    // (or was not loaded).
    bool Unload(int mode = vbFormCode);
    // A modal window, and a window without a task-bar button, is owned by the window it is shown
    // over (owner, else the active window of ours, else the one shown last): the window system
    // keeps it above that window. A modal show first closes every open pop-up menu: nothing
    // chosen in one may run beneath the modal window.
    void Show(int modal = vbModeless, Form* owner = nullptr);
    void Hide();

    QString Caption() const;
    void setCaption(const QString& c);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    void Move(int left, int top, int width = -1, int height = -1);
    // Inner size in the form's scale mode (twips, or pixels with vbPixels).
    int ScaleWidth() const;
    int ScaleHeight() const;
    int ScaleMode() const { return scaleMode_; }
    void setScaleMode(int mode);
    bool Visible() const;
    void setVisible(bool v);
    bool Enabled() const;
    void setEnabled(bool e);
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int p);
    int WindowState() const;
    void setWindowState(int s);
    // Makes the window the active one and gives it the keyboard focus.
    void SetFocus();
    // 0 borderless (the skinned windows), 1 fixed single, 2 sizable. Set before loading.
    int BorderStyle = 2;
    // With KeyPreview the form's key events run before those of the control with the focus.
    bool KeyPreview = false;
    bool ShowInTaskbar = true;
    // A modeless Show makes the window the active one, unless this is false (windows that only
    // tell something and leave the keyboard where the user works).
    bool ActivateOnShow = true;
    // Where the first Show puts the window: manual, centred on the active window, or centred
    // on the screen's work area.
    int StartUpPosition = vbStartUpManual;

    // Painting: the background colour (0x00BBGGRR) and a drawing surface that keeps what was
    // painted on it (the window redraws it itself) until Cls.
    unsigned BackColor() const;
    void setBackColor(unsigned color);
    // Paints the picture at (x, y) in the scale mode's units, at its own size when width and
    // height are -1.
    void PaintPicture(const StdPicture& pic, double x, double y, double width = -1,
                      double height = -1);
    void Cls();
    // Paints the window now, without running the event loop. A window that has just been shown
    // is first brought onto the screen: the window system's own events (mapping, exposure) are
    // taken for at most a moment, while user input and timers wait, so that no handler runs.
    void Refresh();
    // The window's icon.
    const StdPicture& Icon() const { return icon_; }
    void setIcon(const StdPicture& icon);
    // The window region (pixels): only the part of the window inside it is shown.
    void SetWindowRegion(const QRegion& region);
    QRegion WindowRegion() const;
    // Moves the window with the mouse while the left button stays down, starting from the
    // mouse event being handled (the caption drag of the borderless windows).
    void DragWindow();
    // The form's controls in the order they were created.
    std::vector<Control*> Controls() const;
    // The control of that name (letter case aside; the first member of a control array), or
    // nullptr when the form has none. Does not load the form.
    Control* ControlByName(const QString& name) const;
    // The width of text in the window's font, in the scale mode's units (twips or pixels).
    double TextWidth(const QString& text) const;
    // True while a modal Show of this form waits.
    bool IsShownModal() const { return !modalLoops_.empty(); }
    // True while a modal window waits that this form's window is not part of (the window is
    // neither that window nor shown over it): the form cannot be used until it has closed.
    bool BeneathModal() const;

    // Destroys a widget (or other object) the form lets go of: at once when no handler of the
    // form runs, else once the outermost running handler has returned, so that no event still
    // being delivered to the form's windows and controls outlives its receiver.
    void Retire(QObject* object);
    // Marks a handler of the form (an event of its window, of a control, a previewed key) as
    // running while it lives.
    class Handling {
      public:
        explicit Handling(Form* form);
        ~Handling();
        Handling(const Handling&) = delete;
        Handling& operator=(const Handling&) = delete;

      private:
        Form* form_;
    };

    // Loaded forms, in load order; the process ends when this becomes empty.
    static std::vector<Form*> LoadedForms();
    // Called when the last loaded form has been unloaded.
    static void SetAllUnloadedHandler(std::function<void()> handler);

  protected:
    // Creates the controls (called by Load before Form_Load).
    virtual void CreateControls() {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Resize() {}
    virtual void Form_QueryUnload(int& Cancel, int UnloadMode) {}
    virtual void Form_Unload(int& Cancel) {}
    // Keys reach the form first with KeyPreview, and always when the window itself has the
    // focus. Setting KeyCode (KeyAscii) to 0 keeps the key from the control.
    virtual void Form_KeyDown(int& KeyCode, int Shift) {}
    virtual void Form_KeyUp(int& KeyCode, int Shift) {}
    virtual void Form_KeyPress(int& KeyAscii) {}
    // Mouse over the window itself (not over a control); codes as for controls.
    virtual void Form_MouseDown(int Button, int Shift, float X, float Y) {}
    virtual void Form_MouseMove(int Button, int Shift, float X, float Y) {}
    virtual void Form_MouseUp(int Button, int Shift, float X, float Y) {}

    // Creates a control or menu owned by this form, stores it in slot and resets slot to
    // nullptr when the form unloads.
    template <class C, class... A>
    C* Make(C*& slot, A&&... args) {
        C* item = new C(this, std::forward<A>(args)...);
        items_.emplace_back(item);
        resets_.push_back([&slot] { slot = nullptr; });
        slot = item;
        return item;
    }
    // The same for a member of a control array (index as given; the vector grows to fit).
    template <class C, class... A>
    C* MakeIndexed(std::vector<C*>& array, int index, A&&... args) {
        C* item = new C(this, std::forward<A>(args)...);
        items_.emplace_back(item);
        if (static_cast<int>(array.size()) <= index) {
            if (array.empty()) resets_.push_back([&array] { array.clear(); });
            array.resize(index + 1, nullptr);
        }
        array[index] = item;
        return item;
    }
    // Owns an item that has no member slot.
    void Adopt(FormItem* item) { items_.emplace_back(item); }

  private:
    friend class KeyPreviewFilter;
    friend class FormWindow;
    // An event of the window: the form's own handling; true when it took the event.
    bool windowEvent(QEvent* event);
    void destroyWindow();
    void placeAtStartUp(QWidget* owner);
    // The window this form is shown over (nullptr: none), and making it the owner.
    QWidget* ownerWindow(Form* owner, int modal) const;
    void setOwnerWindow(QWidget* owner);
    void resized();
    bool dispatchKey(QObject* receiver, QEvent* event);

    QString name_;
    bool loaded_ = false;
    bool unloading_ = false;
    QPointer<QWidget> window_;
    std::vector<std::unique_ptr<FormItem>> items_;
    std::vector<std::function<void()>> resets_;
    std::vector<QEventLoop*> modalLoops_;
    int handling_ = 0;
    std::vector<QPointer<QObject>> retired_;
    int mousePointer_ = 0;
    // Geometry and caption set while unloaded are applied at the next load.
    QString caption_;
    int scaleMode_ = vbTwips;
    bool placed_ = false;
    StdPicture icon_;
    // Twips as last set, kept while the window keeps the pixel size they gave.
    int twLeft_ = 0, twTop_ = 0, twWidth_ = 0, twHeight_ = 0;
    QRect pxSet_{0, 0, -1, -1};
};

// A control found by its name at run time, the way late-bound code reaches a control of a form
// it only knows as a window: the form is loaded first when it is not. A form without a control
// of that name, or one whose control is not of kind C, raises error 438 ("Object doesn't support
// this property or method").
template <class C>
C* ControlNamed(Form* form, const QString& name) {
    if (form) {
        if (!form->IsLoaded()) form->Load();
        if (auto* c = dynamic_cast<C*>(form->ControlByName(name))) return c;
    }
    throw VbError(438, QStringLiteral("Object doesn't support this property or method"));
}

// The global instance of a form: "->" creates the instance on first use and loads the form
// when it is not loaded, as touching a form does; instance() reaches it without loading.
template <class T>
class FormRef {
  public:
    T* operator->() {
        T* p = instance();
        if (!p->IsLoaded()) p->Load();
        return p;
    }
    T* instance() {
        if (!p_) p_ = new T();
        return p_;
    }
    bool exists() const { return p_ != nullptr; }
    bool IsLoaded() const { return p_ && p_->IsLoaded(); }
    // Unloads without loading first; true when it is unloaded afterwards.
    bool Unload(int mode = vbFormCode) { return !p_ || p_->Unload(mode); }

  private:
    T* p_ = nullptr;  // lives until the process ends
};

}  // namespace forms
