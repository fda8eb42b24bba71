#pragma once
// A 1-based ordered collection of strings with Add, Item, Count and Remove; an item may be
// added under a key, which must be unique in the collection (letter case aside). Keys are
// looked up through a hash of their case-folded form, so adding n keyed items takes time in
// proportion to n.
#include <QSet>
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
    // Adds under a key; a key already in use raises error 457 and adds nothing. An empty key is
    // no key: it never meets another.
    void Add(const QString& item, const QString& key) {
        syncKeys();
        if (!key.isEmpty()) {
            QString folded = FoldKey(key);
            if (folded_.contains(folded))
                throw VbError(
                    457, QStringLiteral("This key is already associated with an element of this "
                                        "collection"));
            folded_.insert(std::move(folded));
        }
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
        if (!keys_[index - 1].isEmpty()) folded_.remove(FoldKey(keys_[index - 1]));
        items_.removeAt(index - 1);
        keys_.removeAt(index - 1);
    }
    void Clear() {
        items_.clear();
        keys_.clear();
        folded_.clear();
    }
    const QStringList& items() const { return items_; }
    QStringList& items() { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // The form of a key that two keys share exactly when QString::compare finds them equal
    // without regard to case: each character folded on its own (a surrogate pair as one).
    static QString FoldKey(const QString& key) {
        QString out;
        out.reserve(key.size());
        for (qsizetype i = 0; i < key.size(); ++i) {
            char32_t c = key[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < key.size() && key[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(key[i], key[i + 1]);
                ++i;
            }
            const char32_t f = QChar::toCaseFolded(c);
            if (QChar::requiresSurrogates(f)) {
                out += QChar(QChar::highSurrogate(f));
                out += QChar(QChar::lowSurrogate(f));
            } else {
                out += QChar(char16_t(f));
            }
        }
        return out;
    }

  private:
    // Items changed through items() have no keys.
    void syncKeys() {
        if (keys_.size() > items_.size()) {
            keys_.clear();
            folded_.clear();
        }
        while (keys_.size() < items_.size()) keys_.append(QString());
    }
    QStringList items_;
    QStringList keys_;
    QSet<QString> folded_;  // the folded forms of the keys in use
};
