// The backup side's record files: counting and reading lines, looking a record up by key,
// and loading backup-set records and mail lists into keyed collections.
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "backupside/BackupSets.h"
#include "core/Globals.h"
#include "platform/TextFile.h"

using namespace testing_support;

namespace {
// Separates a backup-set name from the rest of its record line; the dialog tests below also put it
// into names to have them refused.
const QChar kSep(8);
// Builds one backup-set record: the name, the separator, then a folder that defaults to a home
// folder.
QString rec(const QString& name, const QString& rest = "/home/ann/") {
    return name + kSep + rest;
}
}  // namespace

// Each file is counted and then read with no key. The cases cover a UTF-16 file with an empty
// middle line, mixed LF and CR LF endings, a single-byte file read with the ansi flag, a file
// holding only a byte-order mark, and a file that does not exist.
TEST(RecordFiles, CountingAndReadingLines) {
    const QString dir = NewTempFolder();
    WriteRecordFile(dir + "/three.txt", {"first", "", "dritte €"});
    WriteFile(dir + "/lf.txt", QByteArray("\xFF\xFE", 2) + platform::ToUtf16LE("a\nb\r\nc"));
    WriteFile(dir + "/ansi.txt", "caf\xE9\r\nzwei\r\n");
    WriteFile(dir + "/empty.txt", QByteArray("\xFF\xFE", 2));

    struct Case {
        QString file;
        bool ansi;
        QStringList lines;
    } cases[] = {
        {"three.txt", false, {"first", "", "dritte €"}},
        {"lf.txt", false, {"a", "b", "c"}},
        {"ansi.txt", true, {"café", "zwei"}},
        {"empty.txt", false, {}},
        {"missing.txt", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(DB_CountRecords(dir + "/" + c.file, c.ansi), c.lines.size());
        // The list starts non-empty, so the check shows that reading replaces its contents rather
        // than appending to them; an empty or missing file still leaves the list empty.
        QStringList lines{"left over"};
        // With an empty key every line is returned, and the result is true only when at least one
        // line was read.
        EXPECT_EQ(DB_ReadDataFile("", dir + "/" + c.file, lines, c.ansi), !c.lines.isEmpty());
        EXPECT_EQ(lines, c.lines);
    }

    // Relative names are taken in the program folder.
    WriteRecordFile(ProgramFolder() + "/OrvaneQM/rel.txt", {"x", "y"});
    // A name with no leading folder is resolved against the program folder.
    EXPECT_EQ(DB_CountRecords("OrvaneQM/rel.txt", false), 2);
}

// A keyed lookup matches the text before either the doubled separator or the doubled mark. The
// match is exact, so letter case counts.
TEST(RecordFiles, LookingARecordUpByKey) {
    const QString file = NewTempFolder() + "/keyed.txt";
    const QString mark(2, QChar(0xFB));
    const QString seps(2, kSep);
    // The first Daily line wins over the later one. A line with neither divider cannot be found,
    // even by its whole text.
    WriteRecordFile(file, {"no pair here", "Daily" + seps + "a", "Weekly" + mark + "b" + seps + "c",
                           "Daily" + mark + "second"});
    struct Case {
        QString key;
        bool found;
        QString line;
    } cases[] = {
        {"Daily", true, "Daily" + seps + "a"},
        {"Weekly", true, "Weekly" + mark + "b" + seps + "c"},
        {"no pair here", false, ""},
        {"daily", false, ""},
    };
    for (const Case& c : cases) {
        QStringList lines;
        EXPECT_EQ(DB_ReadDataFile(c.key, file, lines, false), c.found) << c.key.toStdString();
        // A miss still leaves one element in the list, and that element is an empty string.
        EXPECT_EQ(lines, QStringList{c.line});
    }
}

TEST(RecordFiles, BackupSetRecordsOfTheAccount) {
    strBacksetDataFile = "OrvaneQM/ann/BacksetData.txt";
    const QString file = ProgramFolder() + "/" + strBacksetDataFile;

    // The stale entry shows that the collection is emptied even when the file is absent.
    colBacksetData.Add("stale");
    DB_ReadBackdata();  // no file yet
    EXPECT_EQ(colBacksetData.Count(), 0);

    // A second set of one name (letter case aside) is skipped; the first wins and the rest load.
    WriteRecordFile(file, {rec("Daily"), rec("Weekly", "/srv/"), rec("DAILY", "/other/"),
                           rec("Monthly", "/m/"), "no separator"});
    // The upper-case repeat of Daily clashes with an existing key, so it is traced once and
    // skipped; loading goes on with the lines after it.
    const QStringList lines = TracedBy([] { DB_ReadBackdata(); });
    EXPECT_EQ(ItemsOf(colBacksetData), (QStringList{rec("Daily"), rec("Weekly", "/srv/"),
                                                    rec("Monthly", "/m/"), "no separator"}));
    // Keys are set names, and positions count from 1, so position 2 is the second record that was
    // kept.
    EXPECT_EQ(colBacksetData.Key(2), "Weekly");
    EXPECT_EQ(lines, QStringList{"Error Reason :This key is already associated with an element "
                                 "of this collection in procedure DB_ReadBackdata of Module "
                                 "DBaction"});
    // GetBackSetName returns the text before the separator, or an empty string when the line has
    // no separator.
    EXPECT_EQ(GetBackSetName(rec("Daily")), "Daily");
    EXPECT_EQ(GetBackSetName("no separator"), "");

    // An empty file also leaves the collection empty.
    WriteRecordFile(file, {});
    DB_ReadBackdata();
    EXPECT_EQ(colBacksetData.Count(), 0);
}

// Addresses are keyed without regard to letter case, so the upper-case repeat is the one that is
// traced and dropped. The old address goes because the collection is cleared first.
TEST(RecordFiles, MailAddressLists) {
    const QString file = NewTempFolder() + "/mail.txt";
    WriteRecordFile(
        file, {"ann@example.org", "bob+tag@example.org", "ANN@example.org", "zoë@example.org"});
    StringCollection col;
    col.Add("old@example.org");
    const QStringList lines = TracedBy([&] { DB_ReadMaildata(col, file); });
    EXPECT_EQ(ItemsOf(col),
              (QStringList{"ann@example.org", "bob+tag@example.org", "zoë@example.org"}));
    EXPECT_EQ(lines, (QStringList{"Enter DB_ReadMaildata",
                                  "Error Reason :This key is already associated with an element "
                                  "of this collection in procedure DB_ReadMaildata of Module "
                                  "DBaction",
                                  "Exit DB_ReadMaildata"}));

    // A missing file empties the caller's collection as well.
    DB_ReadMaildata(col, file + ".missing");
    EXPECT_EQ(col.Count(), 0);
}
