#pragma once
// An image list: pictures by text key (case-insensitive) or 1-based index. A missing key
// raises run-time error 35601 "Element not found".
#include <QString>
#include <functional>
#include <vector>

#include "platform/forms/Form.h"
#include "platform/forms/Picture.h"

namespace forms {

struct ListImage {
    QString Key;
    int Index = 0;
    StdPicture Picture;
};

class ImageList : public FormItem {
  public:
    ImageList(Form* owner, const QString& name);
    const QString& Name() const { return name_; }

    // Adds an image under key (a key already present raises 35602 "Key is not unique").
    const ListImage& Add(const QString& key, const QPixmap& pixmap);
    // Adds an image that is drawn when it is first asked for (ListImages), so that a window's
    // artwork costs nothing until something shows it. With its size given, the image is not
    // even drawn then: the picture handed out draws it when it is first painted.
    void AddDrawnWhenUsed(const QString& key, std::function<QPixmap()> draw,
                          QSize size = QSize());
    const ListImage& ListImages(const QString& key) const;
    const ListImage& ListImages(int index) const;
    bool Exists(const QString& key) const;
    int Count() const { return static_cast<int>(images_.size()); }

  private:
    const ListImage& drawn(size_t at) const;
    QString name_;
    // Entries still to be drawn keep their drawing routine; a drawn one's is empty.
    mutable std::vector<ListImage> images_;
    mutable std::vector<std::function<QPixmap()>> draw_;
};

}  // namespace forms
