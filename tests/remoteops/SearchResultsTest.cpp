// The search's pieces that need no window: the name pattern, the result-file reader and the
// cell texts.
#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "platform/Locale.h"
#include "remoteops/SearchResults.h"

namespace {
// A result-file line in the engine's fixed columns.
QString line(QChar type, const QString& size, const QString& date, const QString& name) {
    return QString(type) + "rw-r--r-- " + size.rightJustified(11, ' ') +
           date.leftJustified(20, ' ') + " " + name;
}

struct Row {
    QString name, size, date;
    bool operator==(const Row& o) const {
        return name == o.name && size == o.size && date == o.date;
    }
};
void PrintTo(const Row& r, std::ostream* os) {
    *os << "{" << r.name.toStdString() << "|" << r.size.toStdString() << "|" << r.date.toStdString()
        << "}";
}

std::vector<Row> read(const QString& text) {
    std::vector<Row> rows;
    ForEachSearchResultFile(text, [&](const SearchResultLine& l) {
        rows.push_back({l.name.toString(), l.size.toString(), l.date.toString()});
    });
    return rows;
}

QByteArray utf16le(const QString& text, bool mark) {
    QByteArray b = mark ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (QChar c : text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}
}  // namespace

TEST(SearchPattern, MatchesAsTheKeyAsks) {
    struct Case {
        const char* key;
        const char* name;
        bool match;
    } cases[] = {
        {"REPORT", "report.doc", true},  // case is ignored both ways
        {"report", "Q1_Report.pdf", true},
        {"*.pdf", "Q1_Report.pdf", true},
        {"*.pdf", "notes.pdf.txt", true},  // "*" + key + "*": anywhere in the name
        {"a?c", "abc.txt", true},
        {"a?c", "ac.txt", false},
        {"  a?c  ", "xabcx", true},  // blanks around the key do not count
        {"file#", "file7.txt", true},
        {"file#", "filex.txt", false},
        {"[bc]at", "cat", true},
        {"[bc]at", "rat", false},
        {"[!bc]at", "rat", true},
        {"[!bc]at", "bat", false},
        {"[a-c]1", "b1", true},
        {"[a-c]1", "d1", false},
        {"[-x]", "a-b", true},   // a hyphen at the edge of a list is itself
        {"x[]y", "xy", true},    // "[]" stands for nothing
        {"x[!]y", "xay", true},  // "[!]" leaves nothing out: any one character
        {"x[!]y", "x!y", true},
        {"x[!]y", "xy", false},
        {"[*]", "a*b", true},  // wildcards are plain inside a list
        {"[*]", "ab", false},
        {"€", "price€.txt", true},
        {"中", "文件中.doc", true},
        {"RÉSUMÉ", "résumé.doc", true},
        {"?", "", false},
        {"😀?", "a😀b", true},  // a character outside the basic plane is one character
        {"a*b*c*d*e*f*g*h", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         false},
    };
    for (const Case& c : cases) {
        auto p = NamePattern::ForKey(QString::fromUtf8(c.key));
        ASSERT_TRUE(p) << c.key;
        EXPECT_EQ(p->Matches(QString::fromUtf8(c.name)), c.match) << c.key << " / " << c.name;
    }
}

TEST(SearchPattern, PlainKeysMatchAsTheGeneralPatternDoes) {
    // A key without wildcards is searched for directly; the same key with its first character
    // written as a one-character list goes the general way. Both must agree on every name.
    const QStringList alphabet = {"a", "A", "b", "B", "é", "É", "ß", "Σ", "σ", "ς", "中",
                                  "😀", "𐐀", "𐐨", "İ", "i", "ſ", "s", ".", " ", "K"};
    quint32 x = 2463534242u;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    auto word = [&](int most) {
        QString w;
        for (int n = int(next() % quint32(most)); n >= 0; --n)
            w += alphabet[next() % alphabet.size()];
        return w;
    };
    for (int round = 0; round < 3000; ++round) {
        // Blanks around a key are trimmed: the key holds none, so both patterns see it whole.
        const QString key = word(3).remove(' '), name = word(8);
        if (key.isEmpty()) continue;
        const QString first = QString(key).left(QChar::isHighSurrogate(key[0].unicode()) ? 2 : 1);
        auto plain = NamePattern::ForKey(key);
        auto general = NamePattern::ForKey("[" + first + "]" + key.mid(first.size()));
        ASSERT_TRUE(plain && general) << key.toStdString();
        EXPECT_EQ(plain->Matches(name), general->Matches(name))
            << key.toStdString() << " / " << name.toStdString();
    }
}

TEST(SearchPattern, RefusesPatternsItCannotRead) {
    for (const char* key : {"[abc", "report[", "[z-a]"}) {
        QString why;
        EXPECT_FALSE(NamePattern::ForKey(key, &why)) << key;
        EXPECT_FALSE(why.isEmpty()) << key;
    }
    EXPECT_TRUE(NamePattern::ForKey("a]b"));  // a lone "]" is itself
}

TEST(SearchResultFile, FileLinesAreReadByTheirColumns) {
    const QString text =
        line('d', "", "2024-03-05 10:20:30", "Docs") + "\n" +
        line('-', "1234", "2024-03-05 10:20:30", "Docs/a b.txt") + "\r\n" +
        line('-', "", "", "  lead blank.txt") + "\n" +                      // the name as it stands
        line('D', "5", "2024-01-01 00:00:00", "capital D") + "\n" +         // other types: ignored
        line('x', "5", "2024-01-01 00:00:00", "x type") + "\n" + "   \n" +  // blank
        line('-', "7", "2024-01-01 00:00:00", "cut") + QChar(0) + "tail\n" +
        "-short\n" +  // no columns at all
        line('-', "12", "2024-01-02 03:04:05", "last, no LF");
    EXPECT_EQ(read(text), (std::vector<Row>{{"Docs/a b.txt", "1234", "2024-03-05 10:20:30"},
                                            {"  lead blank.txt", "", ""},
                                            {"cut", "7", "2024-01-01 00:00:00"},
                                            {"", "", ""},
                                            {"last, no LF", "12", "2024-01-02 03:04:05"}}));
    // A file without any LF holds no complete line.
    EXPECT_TRUE(read(line('-', "1", "2024-01-01 00:00:00", "only.txt")).empty());
    EXPECT_TRUE(read("").empty());
}

TEST(SearchResultFile, BytesAreUtf16WithOrWithoutTheirMark) {
    const QString text = line('-', "1", "2024-01-01 00:00:00", "é€中.txt") + "\n";
    for (bool mark : {true, false}) EXPECT_EQ(DecodeSearchResultFile(utf16le(text, mark)), text);
    // An odd last byte is dropped; garbage decodes to text that gives no rows.
    EXPECT_EQ(DecodeSearchResultFile(utf16le("ab", true) + "x"), "ab");
    QByteArray junk;
    for (int i = 0; i < 4096; ++i) junk.append(char((i * 7919) & 0xFF));
    const QString decoded = DecodeSearchResultFile(junk);
    EXPECT_EQ(decoded.size(), 2048);
    ForEachSearchResultFile(decoded, [&](const SearchResultLine& l) {
        EXPECT_LE(l.size.size(), 11);
        EXPECT_LE(l.date.size(), 20);
    });
}

TEST(SearchCells, SizesAndDates) {
    struct Size {
        const char* field;
        const char* text;
    } sizes[] = {{"", ""},
                 {"   ", ""},
                 {"abc", ""},
                 {"-5", ""},
                 {"0", "0.00 B"},
                 {"1536", "1.50 KB"},
                 {"1073741825", "1.00 GB"}};
    for (const Size& s : sizes) EXPECT_EQ(SearchSizeText(QString(s.field)), s.text) << s.field;
}

TEST(SearchCells, DatesAreShownInTheDisplayZoneAsTheTreeShowsThem) {
    SearchDateCells pst("PST", -8 * 3600), plus("CET", 3600);
    struct Case {
        const char* field;
        const char* text;
    } fileDates[] = {
        {"2024-03-05 10:20:30", "3/5/2024 2:20:30 AM PST"},
        {"2024-03-05 10:20:30", "3/5/2024 2:20:30 AM PST"},  // the same again, from memory
        {"2024-03-05 03:00:00", "3/4/2024 7:00:00 PM PST"},  // back over midnight
        {"2024-03-01 07:59:59", "2/29/2024 11:59:59 PM PST"},
        {"3/5/2024 10:20:30", "3/5/2024 2:20:30 AM PST"},  // any date the system reads
        {"", ""},
        {"2024-02-30 10:00:00", ""},
        {"not a date", ""},
    };
    for (const Case& c : fileDates)
        EXPECT_EQ(pst.FromResultFile(QString(c.field)), c.text) << c.field;
    EXPECT_EQ(plus.FromResultFile(QString("2024-12-31 23:30:00")), "1/1/2025 12:30:00 AM CET");
    // A top-level file's listing date, read as the tree reads it.
    EXPECT_EQ(pst.FromListing("Tue, 05 Mar 2024 22:20:30 GMT", "M/d/yyyy"),
              "3/5/2024 2:20:30 PM PST");
    EXPECT_EQ(pst.FromListing("Mon, garbage", "M/d/yyyy"), "");
}

TEST(SearchResultFile, ReadInPiecesGivesWhatTheWholeTextGives) {
    QString text;
    for (int i = 0; i < 40; ++i)
        text += line(i % 3 ? '-' : 'd', QString::number(i * 37), "2024-01-02 03:04:05",
                     QString("f%1 é€中😀.txt").arg(i)) +
                (i % 5 ? "\n" : "\r\n");
    text += line('-', "9", "", "last without LF");
    const std::vector<Row> whole = read(text);
    ASSERT_EQ(whole.size(), 27u);
    for (bool mark : {true, false}) {
        const QByteArray bytes = utf16le(text, mark);
        // Pieces that cut the mark, a character's two bytes, a surrogate pair and lines.
        for (int piece : {1, 2, 3, 7, 64, 4096}) {
            std::vector<Row> rows;
            auto onFile = [&](const SearchResultLine& l) {
                rows.push_back({l.name.toString(), l.size.toString(), l.date.toString()});
            };
            SearchResultReader reader;
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                reader.Feed(bytes.constData() + at, std::min<qsizetype>(piece, bytes.size() - at),
                            onFile);
            reader.Finish(onFile);
            EXPECT_EQ(rows, whole) << "pieces of " << piece << (mark ? " with" : " without");
        }
    }
    // One line without LF gives nothing, read whole or in pieces.
    SearchResultReader reader;
    const QByteArray one = utf16le(line('-', "1", "", "only.txt"), true);
    int seen = 0;
    reader.Feed(one.constData(), one.size(), [&](const SearchResultLine&) { ++seen; });
    reader.Finish([&](const SearchResultLine&) { ++seen; });
    EXPECT_EQ(seen, 0);
}

TEST(SearchCells, ListingDatesKeepTheirClockTimeInEitherDayOrder) {
    struct Case {
        const char* pattern;
        const char* input;
        const char* text;
    } cases[] = {
        {"M/d/yyyy", "Sat, 01 Jun 2024 08:00:00 GMT", "6/1/2024 8:00:00 AM"},
        {"dd/MM/yyyy", "Sat, 01 Jun 2024 08:00:00 GMT", "01/06/2024 8:00:00 AM"},
        {"M/d/yyyy", "Tue, 05 Mar 2024 22:20:30 GMT", "3/5/2024 10:20:30 PM"},
        {"M/d/yyyy", "   ", "00/00/00 00:00:00"},
        {"M/d/yyyy", "2024-03-05 10:20:30", "3/5/2024 10:20:30 AM"},  // no day name: as it is
        {"M/d/yyyy", "Mon, garbage", ""},
    };
    for (const Case& c : cases) {
        platform::LocaleSettings l;
        l.shortDatePattern = c.pattern;
        platform::SetLocale(l);
        EXPECT_EQ(CalculateDateTimeText(c.input, c.pattern), c.text) << c.pattern << " " << c.input;
    }
    platform::SetLocale({});
}
