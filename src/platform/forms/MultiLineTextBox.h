#pragma once
// A multi-line text box with scroll bars. Text keeps its line breaks as given (CR LF); the box
// shows each CR LF as one line break.
#include <QPlainTextEdit>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

class MultiLineTextBox : public Control, public FormItem {
  public:
    MultiLineTextBox(Form* owner, const QString& name, QWidget* container = nullptr);
    QPlainTextEdit* edit() const { return static_cast<QPlainTextEdit*>(widget()); }
    QString TypeName() const override { return QStringLiteral("TextBox"); }

    QString Text() const { return text_; }
    void setText(const QString& t);
    bool Locked() const { return edit()->isReadOnly(); }
    void setLocked(bool l) { edit()->setReadOnly(l); }
    void setFontName(const QString& family);
    void setFontSize(double points);

  private:
    QString text_;
};

}  // namespace forms
