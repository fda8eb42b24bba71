// The keyed string collection: 1-based items, keys unique without regard to letter case (as
// QString::compare sees it, for every character), error 457 for a key in use, and keys that
// follow their items through removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../support/TestSupport.h"
#include "platform/Collection.h"

using testing_support::VbErrorNumberOf;

namespace {

QString fromUcs4(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

}  // namespace

TEST(StringCollection, KeysAreUniqueWithoutRegardToCase) {
    struct Case {
        QString first, second;
        bool clash;
    };
    const QList<Case> cases = {
        {"Set A", "set a", true},
        {"Set A", "Set A ", false},
        {QString::fromUtf8("Ärger"), QString::fromUtf8("äRGER"), true},
        {QString::fromUtf8("ΣΊΣΥΦΟΣ"), QString::fromUtf8("σίσυφος"), true},  // final sigma too
        {QString::fromUtf8("straße"), "STRASSE", false},  // one letter folds to one letter
        {QString::fromUtf8("€ 5"), QString::fromUtf8("€ 5"), true},
        {fromUcs4(0x10400), fromUcs4(0x10428), true},  // a letter pair beyond 16 bits
        {fromUcs4(0x10400), fromUcs4(0x10401), false},
        {"K", QString::fromUtf8("\u212A"), true},  // the Kelvin sign is a K
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.first + " / " + c.second).toStdString());
        StringCollection col;
        col.Add("one", c.first);
        EXPECT_EQ(VbErrorNumberOf([&] { col.Add("two", c.second); }), c.clash ? 457 : 0);
        EXPECT_EQ(col.Count(), c.clash ? 1 : 2);
        // The collection agrees with the comparison the rest of the program uses.
        EXPECT_EQ(c.clash, QString::compare(c.first, c.second, Qt::CaseInsensitive) == 0);
    }
    // Empty keys are no keys; keyless items never clash.
    StringCollection col;
    col.Add("a", "");
    col.Add("b", "");
    col.Add("c");
    EXPECT_EQ(col.Count(), 3);
    EXPECT_EQ(col.Key(1), "");
}

TEST(StringCollection, FoldedKeysMatchTheCaseInsensitiveComparisonForEveryCharacter) {
    // Two characters share a folded key exactly when the comparison finds them equal: sorted by
    // the comparison, equal characters stand next to each other, so it is enough to compare
    // neighbours.
    std::vector<QString> all;
    for (char32_t c = 0; c < 0x20000; ++c)
        if (!QChar::isSurrogate(c)) all.push_back(fromUcs4(c));
    std::stable_sort(all.begin(), all.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    int equalPairs = 0;
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        const bool equal = QString::compare(all[i], all[i + 1], Qt::CaseInsensitive) == 0;
        equalPairs += equal;
        ASSERT_EQ(equal, StringCollection::FoldKey(all[i]) == StringCollection::FoldKey(all[i + 1]))
            << std::hex << all[i].toUcs4().value(0) << " " << all[i + 1].toUcs4().value(0);
    }
    EXPECT_GT(equalPairs, 1000);  // the letters of many scripts come in pairs
    // And every folded key is found equal to its character.
    for (const QString& s : all)
        ASSERT_EQ(QString::compare(s, StringCollection::FoldKey(s), Qt::CaseInsensitive), 0);
}

TEST(StringCollection, KeysFollowTheirItemsThroughRemovals) {
    StringCollection col;
    for (int i = 0; i < 2000; ++i) col.Add(QString("item %1").arg(i), QString("Key %1").arg(i));
    EXPECT_EQ(VbErrorNumberOf([&] { col.Add("dup", "KEY 1999"); }), 457);
    EXPECT_EQ(col.Count(), 2000);

    col.Remove(1);  // "Key 0" is free again; the others moved up one place
    EXPECT_EQ(col.Item(1), "item 1");
    EXPECT_EQ(col.Key(1), "Key 1");
    EXPECT_EQ(col.Key(1999), "Key 1999");
    EXPECT_EQ(VbErrorNumberOf([&] { col.Add("dup", "key 1"); }), 457);
    col.Add("back", "KEY 0");
    EXPECT_EQ(col.Count(), 2000);
    EXPECT_EQ(col.Item(2000), "back");
    EXPECT_EQ(col.Key(2000), "KEY 0");
    EXPECT_EQ(VbErrorNumberOf([&] { col.Add("dup", "key 0"); }), 457);

    // A removal from the middle frees its key only.
    col.Remove(500);  // "Key 500"
    EXPECT_EQ(col.Key(500), "Key 501");
    col.Add("again", "key 500");
    EXPECT_EQ(VbErrorNumberOf([&] { col.Add("dup", "Key 501"); }), 457);

    EXPECT_EQ(VbErrorNumberOf([&] { col.Remove(0); }), 9);
    EXPECT_EQ(VbErrorNumberOf([&] { col.Remove(col.Count() + 1); }), 9);
    EXPECT_EQ(VbErrorNumberOf([&] { col.Key(0); }), 9);

    col.Clear();
    EXPECT_EQ(col.Count(), 0);
    col.Add("fresh", "Key 7");
    EXPECT_EQ(col.Key(1), "Key 7");

    // Items taken away through the item list take every key with them.
    col.Add("other", "Key 8");
    col.items().removeLast();
    col.Add("third", "key 7");
    EXPECT_EQ(col.Count(), 2);
    EXPECT_EQ(col.Key(2), "key 7");
}
