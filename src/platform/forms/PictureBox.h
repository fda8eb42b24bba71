#pragma once
// Picture box (a container that shows a picture, can be drawn on and keeps what was drawn) and
// Image (a picture without a window of its own, optionally stretched to its size).
#include <QWidget>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/Picture.h"

namespace forms {

class PictureSurface;

class PictureBox : public Control, public FormItem {
  public:
    PictureBox(Form* owner, const QString& name, QWidget* container = nullptr, int index = -1);
    QString TypeName() const override { return QStringLiteral("PictureBox"); }
    // Controls placed on the picture box use this as their container.
    QWidget* container() const { return widget(); }

    const StdPicture& Picture() const;
    void setPicture(const StdPicture& p);
    // Sizes the control to its picture whenever the picture changes (and now).
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool a);
    unsigned BackColor() const;
    void setBackColor(unsigned color);
    // 0 none, 1 fixed single.
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int s);
    // 0: no background of its own (what lies under it shows around the picture), 1 opaque.
    void setBackStyle(int s);

    // Drawing that persists (the picture box redraws it itself): positions and sizes in twips;
    // a size of -1 draws the picture at its own size.
    void PaintPicture(const StdPicture& pic, double x, double y, double width = -1,
                      double height = -1);
    // Clears what was drawn (the picture and the background stay).
    void Cls();
    int ScaleWidth() const { return Width(); }
    int ScaleHeight() const { return Height(); }
    // The picture box as drawn on screen, for checks of what it shows.
    QImage Snapshot() const;

  private:
    PictureSurface* surface() const;
    void fitToPicture();
    bool autoSize_ = false;
    int borderStyle_ = 0;
};

class Image : public Control, public FormItem {
  public:
    Image(Form* owner, const QString& name, QWidget* container = nullptr, int index = -1);
    QString TypeName() const override { return QStringLiteral("Image"); }

    const StdPicture& Picture() const;
    // Without Stretch the control takes the picture's size.
    void setPicture(const StdPicture& p);
    bool Stretch() const { return stretch_; }
    void setStretch(bool s);

  private:
    PictureSurface* surface() const;
    bool stretch_ = false;
};

}  // namespace forms
