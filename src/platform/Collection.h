#pragma once
// A 1-based ordered collection of strings with Add, Item, Count and Remove; an item may be
// added under a key, which must be unique in the collection (letter case aside).
#include <QString>
#include <QStringList>

#include "platform/VbError.h"

class StringCollection {
  public:
    void Add(const QString& item) {
        syncKeys();
        items_.append(item);
        keys_.append(QString());
    }
    // Adds under a key; a key already in use raises error 457 and adds nothing.
    void Add(const QString& item, const QString& key) {
        syncKeys();
        for (const QString& k : keys_)
            if (!k.isEmpty() && k.compare(key, Qt::CaseInsensitive) == 0)
                throw VbError(
                    457, QStringLiteral("This key is already associated with an element of this "
                                        "collection"));
        items_.append(item);
        keys_.append(key);
    }
    int Count() const { return static_cast<int>(items_.size()); }
    // 1-based; an index out of range raises error 9 as the runtime's collection does.
    const QString& Item(int index) const {
        if (index < 1 || index > items_.size()) throw VbError::SubscriptOutOfRange();
        return items_[index - 1];
    }
    // The key the item was added under ("" for none).
    QString Key(int index) const {
        if (index < 1 || index > items_.size()) throw VbError::SubscriptOutOfRange();
        return index <= keys_.size() ? keys_[index - 1] : QString();
    }
    void Remove(int index) {
        if (index < 1 || index > items_.size()) throw VbError::SubscriptOutOfRange();
        syncKeys();
        items_.removeAt(index - 1);
        keys_.removeAt(index - 1);
    }
    void Clear() {
        items_.clear();
        keys_.clear();
    }
    const QStringList& items() const { return items_; }
    QStringList& items() { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    // Items changed through items() have no keys.
    void syncKeys() {
        if (keys_.size() > items_.size()) keys_.clear();
        while (keys_.size() < items_.size()) keys_.append(QString());
    }
    QStringList items_;
    QStringList keys_;
};
