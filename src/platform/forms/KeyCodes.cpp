/*
 * Translates Qt key events, modifiers and mouse buttons into the runtime's numeric codes.
 * VbKeyCode checks keypad keys first, then letters, digits and function keys by range, then single
 * keys, and returns 0 for any key it does not map. The other functions build bit masks or single
 * codes from Qt's flags.
 */
#include "platform/forms/KeyCodes.h"

namespace forms {

int VbKeyCode(const QKeyEvent* event) {
    const int k = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // Qt gives keypad digits and operators the same key values as the main keyboard and marks them
    // only with KeypadModifier; any other keypad key falls through to the general mapping below.
    if (keypad) {
        // Keypad 7 gives 96 + 7 = 103.
        if (k >= Qt::Key_0 && k <= Qt::Key_9) return vbKeyNumpad0 + (k - Qt::Key_0);
        switch (k) {
            case Qt::Key_Asterisk:
                return 106;
            case Qt::Key_Plus:
                return 107;
            case Qt::Key_Minus:
                return 109;
            case Qt::Key_Period:
            // The keypad decimal key gives 110 whether the layout reports it as a period or as a
            // comma.
            case Qt::Key_Comma:
                return 110;
            case Qt::Key_Slash:
                return vbKeyDivide;
            case Qt::Key_Enter:
                return vbKeyReturn;
            default:
                break;
        }
    }
    // Qt's values for A to Z are already the capital letters' codes whatever Shift or Caps Lock
    // say, so they pass through unchanged, as digits do.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;  // 65-90
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;  // 48-57
    // Relies on Qt's function-key values being consecutive: F1 gives 112, F12 gives 123.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return vbKeyF1 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vbKeyReturn;
        case Qt::Key_Escape:
            return vbKeyEscape;
        case Qt::Key_Tab:
        // Shift+Tab arrives as Backtab and maps to Tab; the Shift bit of the shift state tells the
        // two apart.
        case Qt::Key_Backtab:
            return vbKeyTab;
        case Qt::Key_Backspace:
            return vbKeyBack;
        case Qt::Key_Space:
            return vbKeySpace;
        case Qt::Key_Shift:
            return vbKeyShift;
        case Qt::Key_Control:
            return vbKeyControl;
        case Qt::Key_Alt:
            return vbKeyMenu;
        case Qt::Key_PageUp:
            return vbKeyPageUp;
        case Qt::Key_PageDown:
            return vbKeyPageDown;
        case Qt::Key_End:
            return vbKeyEnd;
        case Qt::Key_Home:
            return vbKeyHome;
        case Qt::Key_Left:
            return vbKeyLeft;
        case Qt::Key_Up:
            return vbKeyUp;
        case Qt::Key_Right:
            return vbKeyRight;
        case Qt::Key_Down:
            return vbKeyDown;
        case Qt::Key_Insert:
            return vbKeyInsert;
        case Qt::Key_Delete:
            return vbKeyDelete;
        // Main-keyboard punctuation gets the fixed codes 186 to 191; keys not listed here, such as
        // brackets or quotes, give 0.
        case Qt::Key_Semicolon:
            return 186;
        case Qt::Key_Equal:
            return 187;
        case Qt::Key_Comma:
            return 188;
        case Qt::Key_Minus:
            return 189;
        case Qt::Key_Period:
            return 190;
        case Qt::Key_Slash:
            return 191;
        default:
            return 0;
    }
}

bool IsAltCommandKey(const QKeyEvent* event) {
    const auto m = event->modifiers();
    // The text is checked for emptiness before at(0) is read; Alt with Ctrl, and so AltGr on
    // layouts that send Ctrl+Alt, never counts.
    return (m & Qt::AltModifier) && !(m & Qt::ControlModifier) && !event->text().isEmpty() &&
           event->text().at(0).isPrint();
}

int VbShift(Qt::KeyboardModifiers modifiers) {
    int s = 0;
    // The bits add up: Ctrl+Shift gives 1 | 2 = 3.
    if (modifiers & Qt::ShiftModifier) s |= vbShiftMask;
    if (modifiers & Qt::ControlModifier) s |= vbCtrlMask;
    if (modifiers & Qt::AltModifier) s |= vbAltMask;
    return s;
}

// A single button, as press and release events carry; any other button gives 0.
int VbButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return vbLeftButton;
        case Qt::RightButton:
            return vbRightButton;
        case Qt::MiddleButton:
            return vbMiddleButton;
        default:
            return 0;
    }
}

// The buttons held as a mask, as move events carry: left and right together give 3.
int VbButtons(Qt::MouseButtons buttons) {
    int b = 0;
    if (buttons & Qt::LeftButton) b |= vbLeftButton;
    if (buttons & Qt::RightButton) b |= vbRightButton;
    if (buttons & Qt::MiddleButton) b |= vbMiddleButton;
    return b;
}

}  // namespace forms
