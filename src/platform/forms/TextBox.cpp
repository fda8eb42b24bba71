/*
 * Presents a QLineEdit as a text box control whose selection, font, lock and length properties
 * read from and write to the edit widget. The colours and the password character are also kept in
 * fields, so their getters return what was set. onChange runs on every textChanged, whether the
 * text was typed or set by code. SendKeys, outside the class, turns a key string into press and
 * release events sent straight to a widget.
 */
#include "platform/forms/TextBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPalette>

#include "platform/forms/KeyCodes.h"
#include "platform/forms/Label.h"

namespace forms {

TextBox::TextBox(Form* owner, const QString& name, QWidget* container, int index)
    : Control(owner, name,
              new TypesNoCommandKeys<QLineEdit>(container ? container : owner->window()), index) {
    edit()->show();
    QObject::connect(edit(), &QLineEdit::textChanged, [this] {
        if (auto handler = onChange) handler();
    });
}

QString TextBox::Text() const {
    return edit()->text();
}
void TextBox::setText(const QString& t) {
    edit()->setText(t);
}

int TextBox::SelStart() const {
    // Without a selection the cursor position serves as the start of a zero-length selection.
    return edit()->hasSelectedText() ? edit()->selectionStart() : edit()->cursorPosition();
}
void TextBox::setSelStart(int s) {
    // Deselecting first makes SelLength 0 afterwards; the position is clamped to 0..length, so 99
    // in a 5-character text puts the cursor at the end.
    edit()->deselect();
    edit()->setCursorPosition(std::clamp(s, 0, int(Text().size())));
}
int TextBox::SelLength() const {
    return edit()->hasSelectedText() ? edit()->selectionLength() : 0;
}
void TextBox::setSelLength(int n) {
    // The length is clamped to what remains after the start: with start 3 in a 5-character text at
    // most 2 is selected, and a negative n gives 0, which only places the cursor.
    int start = SelStart();
    n = std::clamp(n, 0, int(Text().size()) - start);
    if (n == 0)
        edit()->setCursorPosition(start);
    else
        edit()->setSelection(start, n);
}
QString TextBox::SelText() const {
    return edit()->selectedText();
}

bool TextBox::Locked() const {
    return edit()->isReadOnly();
}
void TextBox::setLocked(bool l) {
    edit()->setReadOnly(l);
}

void TextBox::setPasswordChar(const QString& c) {
    // Only the first character is kept. Any non-empty value switches the edit to Qt's Password
    // echo mode, whose mask is drawn by Qt; the character itself is kept for the getter.
    passwordChar_ = c.left(1);
    edit()->setEchoMode(passwordChar_.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

int TextBox::MaxLength() const {
    int m = edit()->maxLength();
    // 32767 is QLineEdit's default maximum, so it and anything above read back as 0, no limit;
    // setMaxLength maps 0 and negatives back to it.
    return m >= 32767 ? 0 : m;
}
void TextBox::setMaxLength(int n) {
    edit()->setMaxLength(n <= 0 ? 32767 : n);
}

double TextBox::FontSize() const {
    return edit()->font().pointSizeF();
}
void TextBox::setFontSize(double points) {
    // Each font setter copies the current font and changes one attribute, so size, family, bold
    // and italic settings keep one another.
    QFont f = edit()->font();
    f.setPointSizeF(points);
    edit()->setFont(f);
}
void TextBox::setFontName(const QString& family) {
    QFont f = edit()->font();
    f.setFamily(family);
    edit()->setFont(f);
}
void TextBox::setFontBold(bool b) {
    QFont f = edit()->font();
    f.setBold(b);
    edit()->setFont(f);
}
bool TextBox::FontItalic() const {
    return edit()->font().italic();
}
void TextBox::setFontItalic(bool i) {
    QFont f = edit()->font();
    f.setItalic(i);
    edit()->setFont(f);
}
void TextBox::setForeColor(unsigned color) {
    foreColor_ = color;
    QPalette pal = edit()->palette();
    // Text colours the typed characters and Base the box background; the 0x00BBGGRR value goes
    // through VbColor.
    pal.setColor(QPalette::Text, VbColor(color));
    edit()->setPalette(pal);
}
void TextBox::setBackColor(unsigned color) {
    backColor_ = color;
    QPalette pal = edit()->palette();
    pal.setColor(QPalette::Base, VbColor(color));
    edit()->setPalette(pal);
}
void TextBox::setBorderStyle(int s) {
    // Any non-zero style shows the frame.
    edit()->setFrame(s != 0);
}

void SendKeys(QWidget* target, const QString& keys) {
    if (!target) return;
    // Names inside braces are matched without regard to case; an unknown name sends
    // Qt::Key_unknown with no text.
    static const QHash<QString, Qt::Key> named = {
        {"home", Qt::Key_Home},    {"end", Qt::Key_End},    {"left", Qt::Key_Left},
        {"right", Qt::Key_Right},  {"del", Qt::Key_Delete}, {"bs", Qt::Key_Backspace},
        {"enter", Qt::Key_Return}, {"tab", Qt::Key_Tab},    {"esc", Qt::Key_Escape},
    };
    Qt::KeyboardModifiers mods;
    for (int i = 0; i < keys.size(); ++i) {
        QChar ch = keys[i];
        if (ch == '+' || ch == '^' || ch == '%') {
            // Prefixes add up until the next key, so "^+a" sends a with Ctrl and Shift held; they
            // are cleared after each key.
            mods |= ch == '+'   ? Qt::ShiftModifier
                    : ch == '^' ? Qt::ControlModifier
                                : Qt::AltModifier;
            continue;
        }
        int key;
        QString text;
        if (ch == '{') {
            int close = keys.indexOf('}', i + 1);
            // An unclosed brace stops processing; the keys before it have already been sent.
            if (close < 0) return;
            key = named.value(keys.mid(i + 1, close - i - 1).toLower(), Qt::Key_unknown);
            i = close;
        } else {
            // The key code is the upper-case character, matching Qt's letter codes, while the text
            // keeps its case: "a" sends Key_A with text "a".
            key = ch.toUpper().unicode();
            text = ch;
        }
        // sendEvent delivers at once, so the target has handled both events before the next key is
        // sent.
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(target, &release);
        mods = {};
    }
}

}  // namespace forms
