/*
 * Keeps the list's images in order, with a pending_ vector of the same length beside images_: each
 * entry has a slot there at the same position, empty once its picture is set. Add and
 * AddDrawnWhenUsed append to both vectors, and AddFrom copies another list's entries together with
 * their pending objects. Both ListImages lookups hand entries out through drawn, which runs a
 * pending draw once and stores the picture first.
 */
#include "platform/forms/ImageList.h"

#include "platform/VbError.h"

namespace forms {

ImageList::ImageList(Form*, const QString& name) : name_(name) {}

const ListImage& ImageList::Add(const QString& key, const QPixmap& pixmap) {
    // An empty key skips the duplicate check, so any number of keyless images can be added.
    if (!key.isEmpty() && Exists(key))
        throw VbError(35602, QStringLiteral("Key is not unique in collection"));
    images_.push_back(ListImage{key, Count() + 1, StdPicture(pixmap)});
    pending_.emplace_back();
    return images_.back();
}

void ImageList::AddDrawnWhenUsed(const QString& key, std::function<QPixmap()> draw, QSize size) {
    if (!key.isEmpty() && Exists(key))
        throw VbError(35602, QStringLiteral("Key is not unique in collection"));
    // With a size, the picture defers the drawing itself and no pending entry is needed; without
    // one, the entry holds an empty picture until drawn runs the draw.
    if (!size.isEmpty()) {
        images_.push_back(ListImage{key, Count() + 1, StdPicture(size, std::move(draw))});
        pending_.emplace_back();
        return;
    }
    images_.push_back(ListImage{key, Count() + 1, StdPicture()});
    pending_.push_back(std::make_shared<Pending>(Pending{std::move(draw), StdPicture()}));
}

void ImageList::AddFrom(const ImageList& other) {
    for (size_t i = 0; i < other.images_.size(); ++i) {
        const ListImage& image = other.images_[i];
        // Only keys missing here are copied, renumbered from Count() + 1; because Exists also
        // matches an empty key, at most one keyless image of other is taken, and none when this
        // list already has one.
        if (Exists(image.Key)) continue;
        images_.push_back(ListImage{image.Key, Count() + 1, image.Picture});
        // Sharing the same Pending object is what lets one draw serve both lists.
        pending_.push_back(other.pending_[i]);
    }
}

const ListImage& ImageList::drawn(size_t at) const {
    // Taking the pointer out of the slot means later calls for this entry go straight to the
    // stored picture.
    if (std::shared_ptr<Pending> pending = std::move(pending_[at])) {
        pending_[at] = nullptr;
        // The draw is cleared before it runs, so the other list sharing this Pending finds no draw
        // and only copies the picture made here.
        if (pending->draw) {
            std::function<QPixmap()> draw = std::move(pending->draw);
            pending->draw = nullptr;
            pending->picture = StdPicture(draw());
        }
        images_[at].Picture = pending->picture;
    }
    return images_[at];
}

bool ImageList::Exists(const QString& key) const {
    for (const ListImage& li : images_)
        if (li.Key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

const ListImage& ImageList::ListImages(const QString& key) const {
    for (size_t i = 0; i < images_.size(); ++i)
        if (!key.isEmpty() && images_[i].Key.compare(key, Qt::CaseInsensitive) == 0)
            return drawn(i);
    throw VbError(35601, QStringLiteral("Element not found"));
}

const ListImage& ImageList::ListImages(int index) const {
    // Index 1 maps to images_[0]; 0, negative values and values past Count raise 35600.
    if (index < 1 || index > Count()) throw VbError(35600, QStringLiteral("Index out of bounds"));
    return drawn(size_t(index - 1));
}

}  // namespace forms
