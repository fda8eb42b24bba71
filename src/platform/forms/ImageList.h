#pragma once
// An image list: pictures by text key (case-insensitive) or 1-based index. A missing key
// raises run-time error 35601 "Element not found".
#include <QString>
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
    const ListImage& ListImages(const QString& key) const;
    const ListImage& ListImages(int index) const;
    bool Exists(const QString& key) const;
    int Count() const { return static_cast<int>(images_.size()); }

  private:
    QString name_;
    std::vector<ListImage> images_;
};

}  // namespace forms
