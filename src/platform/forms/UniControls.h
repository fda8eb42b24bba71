#pragma once
// The Unicode control suite the windows use: a label that wraps anywhere it must and sizes
// itself to its text, a plain container, and a hyperlink.
#include <QWidget>

#include "platform/forms/Label.h"

namespace forms {

// The size in pixels that text needs in font, one line per paragraph ("\n"), as a UniLabel that
// fits itself to that text takes it. Measured from the font alone: no control is laid out.
QSize NaturalTextSize(const QFont& font, const QString& text);

// A Unicode label. Text is shown as given (no access keys). With WordWrap the text wraps at
// word boundaries and, for words longer than a line, anywhere. AutoSize fits the control to
// its text: without WordWrap to the widest line; with WordWrap it keeps its width when the text
// needs wrapping and shrinks to the text otherwise.
class UniLabel : public Label {
  public:
    UniLabel(Form* owner, const QString& name, QWidget* container = nullptr, int index = -1);
    QString TypeName() const override { return QStringLiteral("UniLabel"); }

    // The size in pixels that text needs in this label's font, wrapped at widthPx (0: no wrap).
    QSize TextSize(const QString& text, int widthPx) const;
    // With WrapAtBlanks, WordWrap breaks lines at blanks only, never inside a word such as a
    // host name, an address or a path; only a word wider than the whole label is broken.
    bool WrapAtBlanks() const;
    void setWrapAtBlanks(bool b);
    // The width in pixels of the widest blank-separated word of text in this label's font.
    int WidestWordPx(const QString& text) const;
    // The lines that text shows as when wrapped at widthPx the way this label wraps.
    QStringList WrappedLines(const QString& text, int widthPx) const;
    // Where the first occurrence of part lies in the shown caption, as the label draws it now
    // (pixels, relative to the label); empty when part is not shown on one line.
    QRect TextRect(const QString& part) const;

  protected:
    void fit() override;

  private:
    // The width to wrap at: the last width given from outside (fitting may shrink the control).
    int wrapWidth_ = -1;
    int fittedWidth_ = -1;
};

// A container with no look of its own.
class UniContainer : public Control, public FormItem {
  public:
    UniContainer(Form* owner, const QString& name, QWidget* container = nullptr, int index = -1);
    QString TypeName() const override { return QStringLiteral("UniContainer"); }
    QWidget* container() const { return widget(); }
    void setBackColor(unsigned color);
};

// A hyperlink: an underlined caption with a pointing hand; Click reports a click.
class UniHyperLink : public Label {
  public:
    UniHyperLink(Form* owner, const QString& name, QWidget* container = nullptr, int index = -1);
    QString TypeName() const override { return QStringLiteral("UniHyperLink"); }
};

}  // namespace forms
