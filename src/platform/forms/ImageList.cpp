#include "platform/forms/ImageList.h"

#include "platform/VbError.h"

namespace forms {

ImageList::ImageList(Form*, const QString& name) : name_(name) {}

const ListImage& ImageList::Add(const QString& key, const QPixmap& pixmap) {
    if (!key.isEmpty() && Exists(key))
        throw VbError(35602, QStringLiteral("Key is not unique in collection"));
    images_.push_back(ListImage{key, Count() + 1, StdPicture(pixmap)});
    return images_.back();
}

bool ImageList::Exists(const QString& key) const {
    for (const ListImage& li : images_)
        if (li.Key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

const ListImage& ImageList::ListImages(const QString& key) const {
    for (const ListImage& li : images_)
        if (!key.isEmpty() && li.Key.compare(key, Qt::CaseInsensitive) == 0) return li;
    throw VbError(35601, QStringLiteral("Element not found"));
}

const ListImage& ImageList::ListImages(int index) const {
    if (index < 1 || index > Count()) throw VbError(35600, QStringLiteral("Index out of bounds"));
    return images_[index - 1];
}

}  // namespace forms
