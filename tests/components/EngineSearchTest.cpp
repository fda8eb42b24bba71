// The engine's search result file, read back by a reader that follows the fixed columns the
// client relies on.
#include <QDateTime>

#include "EngineTestSupport.h"
#include "platform/TextFile.h"

using namespace enginetest;

namespace {

// One line of the result file cut at fixed columns. The tests compare the fields as strings, so a
// size or date column shifted by one character shows up as a mismatch.
struct ResultRow {
    QChar type;
    QString size;  // trimmed; "" = no size
    QString date;  // trimmed
    QString name;
};

// Columns counted from 1: 1 type, 12-22 size, 23-42 date, 44- name.
std::vector<ResultRow> readResult(bool* everyLineEndsWithLf) {
    const QString path = DataFolder() + "/OrvaneSearchResult.txt";
    const QByteArray raw = testing_support::FileBytes(path);
    // This is checked on the raw bytes because ReadAllText below decodes the text and would hide
    // whether the mark is there.
    EXPECT_TRUE(raw.startsWith("\xFF\xFE")) << "UTF-16LE with its mark";
    const QString text = platform::ReadAllText(path);
    *everyLineEndsWithLf = text.isEmpty() || text.endsWith('\n');
    std::vector<ResultRow> rows;
    for (const QString& line : text.split('\n')) {
        // Splitting on '\n' leaves an empty last piece when the file ends with a line feed, and a
        // whitespace-only line holds no entry, so both are dropped.
        if (line.trimmed().isEmpty()) continue;
        EXPECT_FALSE(line.contains('\r'));
        // Zero-based mid offsets for the one-based columns: index 11 with length 11 is columns
        // 12-22, index 22 with length 20 is columns 23-42, and index 43 to the end is the name
        // from column 44.
        rows.push_back({line.at(0), line.mid(11, 11).trimmed(), line.mid(22, 20).trimmed(),
                        line.mid(43).trimmed()});
    }
    return rows;
}

}  // namespace

TEST(EngineSearch, ResultFileFollowsTheFixedColumnsRecursively) {
    TestStore ts;
    InstallMonitor();
    ts.put("Documents/report one.txt", Pattern(1234, 1), 1709634030);
    ts.put("Documents/Sub/deep.pdf", "pdf", 1704067200);
    ts.put("Documents/Sub/Deeper/x.doc", "", 1704067200);
    ts.mkdir("Documents/Empty");
    ts.put("Elsewhere/not searched.txt", "n");
    // A name holding a line feed. The check for a row named "bad" below shows that it never splits
    // into a line of its own in the result.
    ts.put("Documents/bad\nname.txt", "n");
    auto e = SignedIn();
    QString scope = "/Documents/", user = "alice", pw = kPassword;
    ASSERT_TRUE(e->SearchItem(scope, user, pw)) << e->GetErrorText().toStdString();
    bool lf = false;
    auto rows = readResult(&lf);
    EXPECT_TRUE(lf);
    // Six rows: report one.txt, Sub, Sub/deep.pdf, Sub/Deeper, Sub/Deeper/x.doc and Empty. The
    // folder outside the scope and the name with a line feed add none.
    ASSERT_EQ(rows.size(), 6u);
    std::map<QString, ResultRow> byName;
    for (const ResultRow& r : rows) byName[r.name] = r;
    EXPECT_EQ(byName.count("bad"), 0u);
    ASSERT_EQ(byName.count("report one.txt"), 1u);
    const ResultRow& report = byName["report one.txt"];
    EXPECT_EQ(report.type, '-');
    EXPECT_EQ(report.size, "1234");
    EXPECT_EQ(report.date, "2024-03-05 10:20:30");  // UTC, as the listing
    EXPECT_EQ(byName["Sub/deep.pdf"].size, "3");
    EXPECT_EQ(byName["Sub/Deeper/x.doc"].size, "0");
    EXPECT_EQ(byName["Sub"].type, 'd');
    EXPECT_EQ(byName["Sub/Deeper"].type, 'd');
    EXPECT_EQ(byName["Empty"].type, 'd');
    // The search callback sees as many items as the file has rows.
    EXPECT_EQ(Script().search.size(), 6);

    // The whole account, and a full path of the signed-in account, are searched too.
    QString all = "/";
    ASSERT_TRUE(e->SearchItem(all, user, pw));
    rows = readResult(&lf);
    // The three extra rows are Documents, Elsewhere and Elsewhere/not searched.txt, which were
    // outside the earlier scope.
    EXPECT_EQ(rows.size(), 9u);
    QString full = "/users/alice/Files/Documents/Sub/";
    ASSERT_TRUE(e->SearchItem(full, user, pw));
    rows = readResult(&lf);
    // Only deep.pdf, Deeper and Deeper/x.doc lie below Sub, so a full path under the signed-in
    // account's Files folder is taken as the same scope.
    EXPECT_EQ(rows.size(), 3u);
}

TEST(EngineSearch, StopKeepsWhatWasFoundAndRefusedScopesWriteNothing) {
    TestStore ts;
    InstallMonitor();
    for (int i = 0; i < 5; ++i) ts.put(QString("D/f%1.txt").arg(i), "x");
    ts.put("theirs.txt", "b", 1709634030, "bob");
    // The callback asks to stop once two items have been reported, so the result must still hold
    // exactly those two rows.
    Script().cancelSearch = [](const QString&) { return Script().search.size() == 2; };
    auto e = SignedIn();
    QString scope = "/D/", user = "alice", pw = kPassword;
    EXPECT_FALSE(e->SearchItem(scope, user, pw));
    EXPECT_FALSE(e->GetErrorText().isEmpty());
    bool lf = false;
    EXPECT_EQ(readResult(&lf).size(), 2u);

    // The file is removed first, so any result file found afterwards could only come from one of
    // the refused scopes.
    QFile::remove(DataFolder() + "/OrvaneSearchResult.txt");
    for (QString bad : {QString("/../"), QString("/users/bob/Files/"), QString("/D/../../bob/"),
                        QString("/%2e%2e/"), QString("/D/f0.txt")}) {
        EXPECT_FALSE(e->SearchItem(bad, user, pw)) << bad.toStdString();
        EXPECT_FALSE(QFile::exists(DataFolder() + "/OrvaneSearchResult.txt")) << bad.toStdString();
    }
    QString other = "bob";
    EXPECT_FALSE(e->SearchItem(scope, other, pw)) << "another account than the signed-in one";
}

TEST(EngineSearch, ManyFoldersComeOutDepthFirstInNameOrder) {
    TestStore ts;
    InstallMonitor();
    // Enough folders at one level, and below each other, that several are listed at once.
    QStringList expected;
    // Created in reverse order, F39 first and sub2 before sub0, so the store's creation order
    // cannot yield the expected order by chance.
    for (int i = 39; i >= 0; --i) {
        const QString top = QString("F%1").arg(i, 2, 10, QChar('0'));
        for (int j = 2; j >= 0; --j) ts.put(QString("%1/sub%2/file%2.txt").arg(top).arg(j), "x");
        ts.put(top + "/a.txt", "x");
    }
    // Expected depth-first: each folder, then its sub folders each followed by its file, then
    // a.txt. z.txt comes last at the top level because folders precede files.
    for (int i = 0; i < 40; ++i) {
        const QString top = QString("F%1").arg(i, 2, 10, QChar('0'));
        expected << top;
        for (int j = 0; j < 3; ++j)
            expected << QString("%1/sub%2").arg(top).arg(j)
                     << QString("%1/sub%2/file%2.txt").arg(top).arg(j);
        expected << top + "/a.txt";
    }
    ts.put("z.txt", "x");
    expected << "z.txt";
    auto e = SignedIn();
    QString scope = "/", user = "alice", pw = kPassword;
    ASSERT_TRUE(e->SearchItem(scope, user, pw)) << e->GetErrorText().toStdString();
    bool lf = false;
    QStringList names;
    for (const ResultRow& r : readResult(&lf)) names << r.name;
    EXPECT_EQ(names, expected);
    // The progress callback saw every item in the same order.
    EXPECT_EQ(Script().search, expected);
}

TEST(EngineSearch, EachFolderComesOutFoldersFirstThenByNameIgnoringCase) {
    TestStore ts;
    InstallMonitor();
    // Names that differ only in case, punctuation around the letters, accented, Greek, CJK
    // and a character outside the basic plane, as files and as folders.
    const QStringList names = {"abc",    "ABC",     "Abc",    "ab_c",   "ab[c",   "abZ",
                               "ab",     "a b",     "Ab1",    "éclair", "Éclair", "eclair",
                               "Zeta",   "zeta",    "Ωmega",  "ωmega",  "中文",   "😀 smile",
                               "ſtraße", "strasse", "Straße", "~tilde", "_under", "0zero"};
    for (const QString& n : names) {
        ts.put("T/" + n, "x");
        ts.mkdir("T/dir " + n);
    }
    auto e = SignedIn();
    QString scope = "/T/", user = "alice", pw = kPassword;
    ASSERT_TRUE(e->SearchItem(scope, user, pw)) << e->GetErrorText().toStdString();
    bool lf = false;
    QStringList seen;
    for (const ResultRow& r : readResult(&lf)) seen << r.name;
    // The order the search window has always shown: folders first, then the names compared
    // ignoring case, names equal so in their binary order.
    QStringList expected;
    for (const QString& n : names) expected << "dir " + n << n;
    // Folders sort first by their "dir " prefix. Two names equal ignoring case, such as abc and
    // ABC, fall back to QString's operator<, which compares UTF-16 code units, so "ABC" comes
    // before "abc".
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        const bool da = a.startsWith("dir "), db = b.startsWith("dir ");
        if (da != db) return da;
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    EXPECT_EQ(seen, expected);
}

TEST(EngineSearch, SnapshotsShownJoinTheirFolderInNameOrder) {
    TestStore ts;
    InstallMonitor();
    ts.put("docs/report.txt", "current", 1709634030);
    ts.put("docs/zeta.txt", "z", 1709634030);
    // The snapshot is written straight into the versions folder and dated 1704067200 by SetMtime,
    // which appears as 2024-01-01 00:00:00 in its date column.
    const QString vname = LocalStore::VersionName("report.txt", 1704067200);
    testing_support::WriteFile(ts.versions() + "/docs/" + vname, "earlier");
    SetMtime(ts.versions() + "/docs/" + vname, 1704067200);
    auto e = SignedIn();
    QString scope = "/docs/", user = "alice", pw = kPassword;
    bool lf = false;
    auto names = [&] {
        QStringList out;
        for (const ResultRow& r : readResult(&lf)) out << r.name + " " + r.size + " " + r.date;
        return out;
    };
    ASSERT_TRUE(e->SearchItem(scope, user, pw));
    // Before EnableVersioning the snapshot is not listed, only the two current files.
    EXPECT_EQ(names(),
              QStringList({"report.txt 7 2024-03-05 10:20:30", "zeta.txt 1 2024-03-05 10:20:30"}));
    bool on = true;
    ASSERT_EQ(e->EnableVersioning(on), 1);
    ASSERT_TRUE(e->SearchItem(scope, user, pw));
    // The snapshot sorts before report.txt because, in the case-insensitive compare, a space
    // (0x20) is below a dot (0x2E).
    EXPECT_EQ(names(),
              QStringList({"report (2024-01-01 00-00-00).txt 7 2024-01-01 00:00:00",
                           "report.txt 7 2024-03-05 10:20:30", "zeta.txt 1 2024-03-05 10:20:30"}));
}
