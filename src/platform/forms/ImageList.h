#pragma once
// An image list: pictures by text key (case-insensitive) or 1-based index. A missing key
// raises run-time error 35601 "Element not found".
#include <QString>
#include <functional>
#include <memory>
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
    void AddDrawnWhenUsed(const QString& key, std::function<QPixmap()> draw, QSize size = QSize());
    // Adds, in their order, the images of another list whose keys this one lacks. Both lists
    // then hand out the same pictures (same handles); an image still to be drawn is drawn once,
    // for both, when either is asked for it.
    void AddFrom(const ImageList& other);
    const ListImage& ListImages(const QString& key) const;
    const ListImage& ListImages(int index) const;
    bool Exists(const QString& key) const;
    int Count() const { return static_cast<int>(images_.size()); }

  private:
    const ListImage& drawn(size_t at) const;
    QString name_;
    // An image drawn when first asked for, shared by the lists that hold it.
    struct Pending {
        std::function<QPixmap()> draw;
        StdPicture picture;
    };
    // Entries still to be drawn keep their pending image; a drawn one's is empty.
    mutable std::vector<ListImage> images_;
    mutable std::vector<std::shared_ptr<Pending>> pending_;
};

}  // namespace forms
