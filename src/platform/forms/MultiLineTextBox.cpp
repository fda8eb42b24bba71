/*
 * Keeps the text in text_ with CR LF breaks while the QPlainTextEdit shows plain LF breaks,
 * converting on each setText and on each edit.
 */
#include "platform/forms/MultiLineTextBox.h"

#include "platform/forms/KeyCodes.h"

namespace forms {

MultiLineTextBox::MultiLineTextBox(Form* owner, const QString& name, QWidget* container)
    : Control(owner, name,
              new TypesNoCommandKeys<QPlainTextEdit>(container ? container : owner->window())) {
    edit()->setLineWrapMode(QPlainTextEdit::NoWrap);
    QObject::connect(edit(), &QPlainTextEdit::textChanged, [this] {
        // Typed text: keep the box's own form with CR LF line breaks.
        QString shown = edit()->toPlainText();
        // setText's own setPlainText also fires textChanged. Comparing against text_ with CR LF
        // folded to LF leaves the set text untouched, so setText("a\r\nb") keeps it as given,
        // while typed text reading "a\nb" is stored as "a\r\nb".
        QString mine = text_;
        mine.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (shown != mine) {
            shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            text_ = shown;
        }
    });
    edit()->show();
}

void MultiLineTextBox::setText(const QString& t) {
    text_ = t;
    QString shown = t;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edit()->setPlainText(shown);
}

void MultiLineTextBox::setFontName(const QString& family) {
    QFont f = edit()->font();
    f.setFamily(family);
    edit()->setFont(f);
}

void MultiLineTextBox::setFontSize(double points) {
    QFont f = edit()->font();
    f.setPointSizeF(points);
    edit()->setFont(f);
}

}  // namespace forms
