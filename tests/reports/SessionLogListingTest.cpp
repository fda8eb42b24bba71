// The session-log listing without its window: which names are logs, the sort key, the order of
// a folder's logs (with look-alikes, links, folders and 10,000 logs), the texts of a row and
// the removal of one log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <random>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/Scheduler.h"
#include "platform/LocalFolders.h"
#include "platform/VbError.h"
#include "reports/SessionLogs.h"

using namespace testing_support;

namespace {

// Builds a name in the log layout: type, one blank, month-day-year, two blanks, hour-minute-second
// joined by dashes, then ".txt". The %2, %3 and %4 slots take month, day and year in that order,
// so ("Restore", 2024, 3, 5, 10, 20, 30) gives "Restore 03-05-2024  10-20-30.txt". Every field but
// the year is padded to two digits, and the year to four.
QString logName(const QString& type, int year, int month, int day, int h, int m, int s) {
    return QStringLiteral("%1 %2-%3-%4  %5-%6-%7.txt")
        .arg(type)
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

using testing_support::VbErrorNumberOf;

}  // namespace

// Each rejected name breaks exactly one part of the layout. The accepted ones show that an
// upper-case ".TXT" and a non-ASCII type word both pass.
TEST(SessionLogNames, OnlyTheExactLayoutIsALog) {
    struct Case {
        const char* name;
        bool log;
    } cases[] = {
        {"Restore 03-05-2024  10-20-30.txt", true},
        {"Schedule 12-31-1999  23-59-59.TXT", true},
        {"Backup 01-02-2003  04-05-06.txt", true},
        {"Ré€中 01-02-2003  04-05-06.txt", true},
        {"Restore 03-05-2024 10-20-30.txt", false},    // one blank before the time
        {"Restore  03-05-2024  10-20-30.txt", false},  // two blanks after the type
        {" 03-05-2024  10-20-30.txt", false},          // no type
        {"Restore 3-05-2024  10-20-30.txt", false},    // short month
        {"Restore 03-ab-2024  10-20-30.txt", false},   // letters in the date
        {"Restore 03/05/2024  10-20-30.txt", false},   // other separators
        {"Restore 03-05-2024  10-20-30.log", false},   // other extension
        {"Restore 03-05-2024  10-20-30.txt.bak", false},
        {"Restore 03-05-2024  10-20-30", false},
        {"Re\tstore 03-05-2024  10-20-30.txt", false},  // control character in the type
        {"Restore03-05-2024  10-20-30.txt", false},
        {"NoBlank.txt", false},
        {"", false},
    };
    // The name is streamed into the failure message, so a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(IsSessionLogName(QString::fromUtf8(c.name)), c.log) << c.name;
}

// The key is year, month, day, hour and minute, and the seconds are dropped. For example,
// "03-05-2024  10:20:30" gives "2024" + "03" + "05" + "10" + "20" = "202403051020". The separators
// do not change the key.
TEST(SessionLogNames, SortKeyIsYearMonthDayHourMinute) {
    struct Case {
        const char* text;
        const char* key;
    } cases[] = {
        {"03-05-2024  10:20:30", "202403051020"}, {"03/05/2024 10:20:30", "202403051020"},
        {"12-31-1999  23:59:59", "199912312359"}, {"01-01-2000  00:00:00", "200001010000"},
        {"03-05-2024  1:02:03", "202403050102"},  // a one-digit hour gets its zero
        {"03-05-2024  10:20", "202403051020"},
    };
    for (const Case& c : cases) EXPECT_EQ(Scheduler->Sch_SortBuildDate(c.text), c.key) << c.text;
    // Whatever the text, a key comes back (cut by position), without a trace of an error.
    for (const char* odd : {"", "abc", "::::", "99-99-9999  99:99:99"})
        Scheduler->Sch_SortBuildDate(odd);
    // The odd texts above must leave no trace line that mentions Sch_SortBuildDate.
    EXPECT_TRUE(TraceLines().filter("Sch_SortBuildDate").isEmpty());
}

// The description and icon follow the type word: "Restore" gives "Interactive Restore " with icon
// 2, "Schedule" gives "Schedule " with icon 1, and any other word gives "" with icon 0.
TEST(SessionLogNames, RowTextsOfEachType) {
    struct Case {
        const char* name;
        const char* description;
        int icon;
    } cases[] = {
        {"Restore 03-05-2024  10-20-30.txt", "Interactive Restore ", 2},
        {"Schedule 03-05-2024  10-20-30.txt", "Schedule ", 1},
        {"Backup 03-05-2024  10-20-30.txt", "", 0},
        {"restore 03-05-2024  10-20-30.txt", "", 0},  // the type word compares exactly
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SessionLogDescription(c.name), c.description) << c.name;
        EXPECT_EQ(SessionLogIcon(c.name), c.icon) << c.name;
        // The start time begins with a blank and keeps the dashes of the name.
        EXPECT_EQ(SessionLogStartTime(c.name), " 03-05-2024  10-20-30");
        // The sort column built from the row's start time must equal the key built from the name's
        // key text, so that both paths order rows the same way.
        EXPECT_EQ(SessionLogSortColumn(SessionLogStartTime(c.name)), "202403051020");
        EXPECT_EQ(Scheduler->Sch_SortBuildDate(SessionLogKeyText(c.name)), "202403051020");
    }
    // The caption reads "first to last of total".
    EXPECT_EQ(SessionLogPageCaption(51, 100, 134), "51 to 100 of 134");
    EXPECT_EQ(SessionLogPageCaption(1, 1, 1), "1 to 1 of 1");
    // A last row of 0 with a total of 0 stands for an empty folder, and its caption is empty.
    EXPECT_EQ(SessionLogPageCaption(1, 0, 0), "");
}

// The link (named as a 2030 log) and the folder (named as a 2031 log) would sort first if they
// were listed, so their absence shows that only regular files count. The KX names fit the layout
// yet are still left out. The expected order is by minute key, descending: 202403051022,
// 202403051021, 202403051020, 202401020800, 202312312359.
TEST(SessionLogListing, NewestFirstAndOnlyRegularFilesWithTheLayout) {
    const QString dir = SessionFolder();
    QDir().mkpath(dir);
    const QString elsewhere = NewTempFolder();
    const QStringList logs = {
        logName("Restore", 2024, 3, 5, 10, 20, 30), logName("Schedule", 2023, 12, 31, 23, 59, 0),
        logName("Restore", 2024, 1, 2, 8, 0, 0),    logName("Backup", 2024, 3, 5, 10, 21, 0),
        "Restore 03-05-2024  10-22-00.TXT",
    };
    for (const QString& n : logs) WriteFile(dir + "/" + n, "log");
    // Look-alikes and entries that are not logs.
    for (const char* n :
         {"Restore 03-05-2024 10-20-31.txt", "Restore 03-05-2024  10-20-31.log", "notes.txt",
          "KXSystemState 03-05-2024  10-20-31.txt", "KXExchBrick 03-05-2024  10-20-31.txt",
          "KXOracleLog 03-05-2024  10-20-31.txt"})
        WriteFile(dir + "/" + n, "x");
    // The link's target lies outside the session folder.
    WriteFile(elsewhere + "/target.txt", "secret");
    ASSERT_TRUE(QFile::link(elsewhere + "/target.txt",
                            dir + "/" + logName("Restore", 2030, 1, 1, 0, 0, 0)));
    ASSERT_TRUE(QDir().mkpath(dir + "/" + logName("Restore", 2031, 1, 1, 0, 0, 0)));

    int walked = 0;
    // The callback runs once per folder entry, including entries that are not logs, so the count
    // must match the full entry list.
    const QStringList listed = ListSessionLogNames(dir, [&] { ++walked; });
    EXPECT_EQ(listed, QStringList({"Restore 03-05-2024  10-22-00.TXT", logs[3], logs[0], logs[2],
                                   logs[1]}));
    // Every entry of the folder was walked, one event turn before each.
    EXPECT_EQ(walked, platform::ListFolderEntries(dir).size());

    // A folder that does not exist yields an empty list and no error.
    EXPECT_TRUE(ListSessionLogNames(dir + "/missing").isEmpty());
}

// All three names share the key 202403051020 because seconds are dropped, so they tie. Ties come
// out in the reverse of the order in which the folder is walked.
TEST(SessionLogListing, LogsOfTheSameMinuteComeInReverseWalkOrder) {
    const QString dir = SessionFolder();
    QDir().mkpath(dir);
    const QStringList same = {logName("Restore", 2024, 3, 5, 10, 20, 1),
                              logName("Schedule", 2024, 3, 5, 10, 20, 2),
                              logName("Restore", 2024, 3, 5, 10, 20, 59)};
    for (const QString& n : same) WriteFile(dir + "/" + n, "log");
    WriteFile(dir + "/" + logName("Restore", 2024, 3, 5, 10, 21, 0), "log");
    // The expectation is the walk order minus the one newer log, reversed, and placed after that
    // newer log.
    QStringList walkOrder = platform::ListFolderEntries(dir);
    walkOrder.removeAll(logName("Restore", 2024, 3, 5, 10, 21, 0));
    std::reverse(walkOrder.begin(), walkOrder.end());
    EXPECT_EQ(ListSessionLogNames(dir),
              QStringList({logName("Restore", 2024, 3, 5, 10, 21, 0)}) + walkOrder);
}

// The fixed seed 7 makes the 10,000 names the same on every run.
TEST(SessionLogListing, TenThousandLogsInOrder) {
    const QString dir = SessionFolder();
    QDir().mkpath(dir);
    std::mt19937 rng(7);
    QSet<QString> keys;
    QHash<QString, QString> keyOf;
    QStringList written;
    while (written.size() < 10000) {
        // Days stop at 28, so every date is valid in every month.
        const int y = 2000 + int(rng() % 25), mo = 1 + int(rng() % 12), d = 1 + int(rng() % 28);
        const int h = int(rng() % 24), mi = int(rng() % 60);
        const QString key = QStringLiteral("%1%2%3%4%5")
                                .arg(y)
                                .arg(mo, 2, 10, QLatin1Char('0'))
                                .arg(d, 2, 10, QLatin1Char('0'))
                                .arg(h, 2, 10, QLatin1Char('0'))
                                .arg(mi, 2, 10, QLatin1Char('0'));
        // Equal keys would tie and follow the walk order, so only distinct minutes give a single
        // expected order.
        if (keys.contains(key)) continue;  // distinct minutes: one right order
        keys.insert(key);
        const QString n = logName(rng() % 2 ? "Restore" : "Schedule", y, mo, d, h, mi, 0);
        QFile f(dir + "/" + n);
        // Opening for writing creates an empty file, and an empty file is enough to be listed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        written << n;
        keyOf[n] = key;
    }
    const QStringList listed = ListSessionLogNames(dir);
    QStringList expected = written;
    // The expected list is sorted by minute key, largest (newest) first.
    std::sort(expected.begin(), expected.end(),
              [&](const QString& a, const QString& b) { return keyOf[a] > keyOf[b]; });
    EXPECT_EQ(listed, expected);
}

// VbErrorNumberOf returns the error number that DeleteSessionLog raises, or 0 when it raises none.
// A read-only log, a link and a folder give 70; a missing name gives 53; a name with a separator,
// "..", or an empty name gives 52.
TEST(SessionLogDelete, ExactlyThatLogAndNeverThroughALinkOrAReadOnlyLog) {
    const QString dir = SessionFolder();
    QDir().mkpath(dir);
    const QString elsewhere = NewTempFolder();
    const QString plain = logName("Restore", 2024, 3, 5, 10, 20, 30);
    const QString upper = "Restore 03-05-2024  10-20-30.TXT";
    const QString readOnly = logName("Restore", 2024, 3, 5, 10, 20, 31);
    const QString link = logName("Restore", 2024, 3, 5, 10, 20, 32);
    const QString folder = logName("Restore", 2024, 3, 5, 10, 20, 33);
    for (const QString& n : {plain, upper, readOnly}) WriteFile(dir + "/" + n, "log");
    ::chmod(QFile::encodeName(dir + "/" + readOnly).constData(), 0444);
    WriteFile(elsewhere + "/target.txt", "keep");
    ASSERT_TRUE(QFile::link(elsewhere + "/target.txt", dir + "/" + link));
    QDir().mkpath(dir + "/" + folder);
    WriteFile(elsewhere + "/outside.txt", "keep");

    struct Case {
        QString name;
        int error;
    } cases[] = {
        {plain, 0},
        {readOnly, 70},
        {link, 70},
        {folder, 70},
        {"missing.txt", 53},
        {"../x", 52},
        {"a/b", 52},
        {"..", 52},
        {"", 52},
        {QString("..") + "/" + QFileInfo(elsewhere).fileName() + "/outside.txt", 52},
    };
    // Each case runs on its own, so a failure in one case does not stop the later ones.
    for (const Case& c : cases)
        EXPECT_EQ(VbErrorNumberOf([&] { DeleteSessionLog(c.name); }), c.error)
            << c.name.toStdString();
    // Only the plain log is gone. The ".TXT" twin differs in letter case alone and stays, which
    // shows the name is matched exactly.
    EXPECT_FALSE(QFile::exists(dir + "/" + plain));
    EXPECT_TRUE(QFile::exists(dir + "/" + upper));  // the name differs in letter case only
    EXPECT_TRUE(QFile::exists(dir + "/" + readOnly));
    // The link is neither followed nor removed, and its target keeps its bytes.
    EXPECT_EQ(platform::EntryTypeNoFollow(dir + "/" + link), platform::EntryType::Link);
    EXPECT_EQ(FileBytes(elsewhere + "/target.txt"), "keep");
    EXPECT_TRUE(QFileInfo(dir + "/" + folder).isDir());
    // The name that climbs out through ".." touched nothing outside the folder.
    EXPECT_EQ(FileBytes(elsewhere + "/outside.txt"), "keep");
}
