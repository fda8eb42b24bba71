#pragma once
// A 1-based ordered collection of strings with Add, Item, Count and Remove.
#include <QString>
#include <QStringList>

#include "platform/VbError.h"

class StringCollection {
public:
    void Add(const QString& item) { items_.append(item); }
    int Count() const { return static_cast<int>(items_.size()); }
    // 1-based; an index out of range raises error 9 as the runtime's collection does.
    const QString& Item(int index) const {
        if (index < 1 || index > items_.size()) throw VbError::SubscriptOutOfRange();
        return items_[index - 1];
    }
    void Remove(int index) {
        if (index < 1 || index > items_.size()) throw VbError::SubscriptOutOfRange();
        items_.removeAt(index - 1);
    }
    void Clear() { items_.clear(); }
    const QStringList& items() const { return items_; }
    QStringList& items() { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    QStringList items_;
};
