#pragma once
// The runtime's codes for keys, mouse buttons and the shift state, from Qt's events.
#include <QKeyEvent>
#include <QMouseEvent>

namespace forms {

// Key codes: letters are the capital letter's character code (65-90) whatever Shift and Caps
// Lock say; digits 48-57; numeric keypad 0-9 are 96-105, "*" 106, "+" 107, "-" 109, "." 110,
// "/" 111; F1-F12 are 112-123; Enter 13, Esc 27, Tab 9, Backspace 8, Space 32.
enum KeyCodeConstants {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyMenu = 18,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKeyNumpad0 = 96,
    vbKeyDivide = 111,
    vbKeyF1 = 112
};
// Shift state bits.
enum ShiftConstants { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };
// Mouse buttons.
enum MouseButtonConstants { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };

int VbKeyCode(const QKeyEvent* event);
// Whether a key press is a command key (Alt with an underlined letter, as Alt+S for Send),
// which no text box types: Alt held without Ctrl, with a printable character. Ctrl+Alt is how
// AltGr reaches programs on some layouts ("€", "@"), so its characters are typed as usual.
bool IsAltCommandKey(const QKeyEvent* event);
// A text-editing widget that leaves command keys to its window instead of typing them.
template <class Edit>
class TypesNoCommandKeys : public Edit {
  public:
    using Edit::Edit;

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (IsAltCommandKey(e)) {
            e->ignore();
            return;
        }
        Edit::keyPressEvent(e);
    }
};
int VbShift(Qt::KeyboardModifiers modifiers);
int VbButton(Qt::MouseButton button);
int VbButtons(Qt::MouseButtons buttons);

}  // namespace forms
