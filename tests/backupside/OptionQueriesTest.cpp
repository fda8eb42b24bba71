// The backup option queries of Options: profile values, the AutoUnZip item, the synchronise
// warning, the option summaries, archive attributes and the flag files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "TestHelpers.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/TextFile.h"

using namespace testing_support;

// With an untouched profile, incremental is on and zip and mirroring are off.
TEST(OptionQueries, ProfileValuesDecideTheOptions) {
    EXPECT_TRUE(Options->Opt_IsIncremental());
    EXPECT_FALSE(Options->Opt_IsZip());
    EXPECT_FALSE(Options->Opt_IsMirroring());

    // Only the exact value "1" turns mirroring on: " 1" with a space and "yes" both leave it off.
    for (const char* value : {"1", "0", " 1", "yes"}) {
        SCOPED_TRACE(value);
        Transfer->Trf_WriteUserProfile("MIRROR", value);
        EXPECT_EQ(Options->Opt_IsMirroring(), QString(value) == "1");
    }

    // Encryption is per account and unknown before a sign-in.
    Transfer->Trf_WriteUserProfile("ENCONann", "1");
    EXPECT_EQ(TracedBy([] { EXPECT_FALSE(Options->Opt_IsEnc()); }), QStringList{"Enter Opt_IsEnc"});
    strUserName = "ann";
    EXPECT_EQ(TracedBy([] { EXPECT_TRUE(Options->Opt_IsEnc()); }),
              (QStringList{"Enter Opt_IsEnc", "Exit Opt_IsEnc"}));
    strUserName = "bob";
    EXPECT_EQ(TracedBy([] { EXPECT_FALSE(Options->Opt_IsEnc()); }), QStringList{"Enter Opt_IsEnc"});
    // Only "1" turns encryption on; "2" leaves it off.
    Transfer->Trf_WriteUserProfile("ENCONbob", "2");
    EXPECT_FALSE(Options->Opt_IsEnc());
}

TEST(OptionQueries, AutoUnZipIsTheMenuItemsCheck) {
    EXPECT_FALSE(Options->opt_IsUnzip());
    // The answer follows the AutoUnZip menu item's check mark and nothing else.
    Ruzud->mnuAutoUnZip->setChecked(true);
    EXPECT_EQ(TracedBy([] { EXPECT_TRUE(Options->opt_IsUnzip()); }),
              (QStringList{"Enter opt_IsUnzip", "Exit opt_IsUnzip"}));
}

// Stored "2" or "1" asks question 406. Answer 6 keeps "2" and counts as on. Answer 7, or answer 2
// for a stored "1", counts as off and rewrites the value to "0". Empty and "0" ask nothing, and
// "abc" is trapped as a type mismatch with the value left unchanged.
TEST(OptionQueries, SynchroniseAsksBeforeItCountsAsOn) {
    struct Case {
        QString stored;
        int answer;  // -1: no question expected
        bool on;
        QString storedAfter;
    } cases[] = {
        {"", -1, false, ""},  {"0", -1, false, "0"}, {"2", 6, true, "2"},
        {"2", 7, false, "0"}, {"1", 2, false, "0"},  {"abc", -1, false, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        Transfer->Trf_WriteUserProfile("SyncBackupRestore", c.stored);
        // Clears the texts recorded from earlier questions, then queues the answer the test
        // expects the message box to return.
        MesgBoxForm::AnsweredTexts().clear();
        if (c.answer >= 0) MesgBoxForm::QueueAnswer(c.answer);
        const QStringList lines = TracedBy([&] { EXPECT_EQ(Options->Opt_Syncbackup(), c.on); });
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
                  c.answer >= 0 ? QStringList{GetMessageText(406)} : QStringList{});
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("SyncBackupRestore"), c.storedAfter);
        EXPECT_EQ(lines.first(), "Enter Opt_Syncbackup()");
        if (c.stored == "abc") {
            EXPECT_EQ(lines.last(),
                      "Error Reason :Type mismatch in procedure Opt_Syncbackup of Class Module "
                      "Options");
        } else if (!c.stored.isEmpty()) {
            EXPECT_EQ(lines.last(), "Exit Opt_Syncbackup()");
        }
    }
    EXPECT_TRUE(
        GetMessageText(406).startsWith("Synchronize Backups option in preference is enabled.\r\n"));
}

// Restore summaries ignore the mirror and encryption flags. Without incremental the word is
// "Full". The backup summary puts ", File Encryption" after Incremental but only a space after
// Mirroring, as the first and last cases show.
TEST(OptionQueries, OptionSummaries) {
    struct Case {
        bool a, incremental, mirror, enc;
        QString backup, restore;
    } cases[] = {
        {true, true, true, true, "Options : Compress, Incremental, Mirroring File Encryption",
         "Options : Uncompress, Incremental"},
        {false, false, false, false, "Options : Full", "Options : Full"},
        {true, false, true, false, "Options : Compress, Full, Mirroring",
         "Options : Uncompress, Full"},
        {false, true, false, true, "Options : Incremental, File Encryption",
         "Options : Incremental"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Options->Opt_MakeBakOptionStr(c.a, c.incremental, c.mirror, c.enc), c.backup);
        EXPECT_EQ(Options->Opt_MakeResOptionStr(c.a, c.incremental, c.mirror), c.restore);
    }
}

// In the get and set names, set means the file has been backed up: a fresh file reads true, and
// after set it reads false.
TEST(OptionQueries, ArchiveAttributeFollowsWritesToTheFile) {
    const QString file = NewTempFolder() + "/report.txt";
    WriteFile(file, "first");
    {
        // An old time, so that the rewrite below gives the file another one however soon it
        // comes.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC),
                                  QFileDevice::FileModificationTime));
    }

    // A file never marked is due for backup.
    EXPECT_EQ(TracedBy([&] { EXPECT_TRUE(Options->Opt_getarchbitval(file)); }),
              (QStringList{"Enter Opt_getarchbitval = " + file, "Entet Opt_getarchbitval = True"}));
    EXPECT_EQ(TracedBy([&] { EXPECT_TRUE(Options->Opt_setarchbitval(file)); }),
              (QStringList{"Enter opt_setarchbitval = " + file, "Exit opt_setarchbitval = True"}));
    EXPECT_FALSE(Options->Opt_getarchbitval(file));
    // Calling set on a file whose mark is already clear still succeeds.
    EXPECT_TRUE(Options->Opt_setarchbitval(file));  // clear already: still clear

    // Changing the file sets the attribute again, whatever the size.
    WriteFile(file, "other");
    EXPECT_TRUE(Options->Opt_getarchbitval(file));

    // Setting it only counts when this call set it; the file's content is untouched.
    EXPECT_FALSE(Options->Opt_resetarchbitval(file));
    EXPECT_TRUE(Options->Opt_setarchbitval(file));
    EXPECT_EQ(
        TracedBy([&] { EXPECT_TRUE(Options->Opt_resetarchbitval(file)); }),
        (QStringList{"Enter opt_resetarchbitval = " + file, "Exit opt_resetarchbitval = True"}));
    EXPECT_TRUE(Options->Opt_getarchbitval(file));
    EXPECT_EQ(FileBytes(file), "other");

    // Other attributes stay as they are: a read-only file is cleared and stays read-only.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    EXPECT_TRUE(Options->Opt_setarchbitval(file));
    EXPECT_FALSE(Options->Opt_getarchbitval(file));
    EXPECT_FALSE(QFileInfo(file).permissions() & QFile::WriteOwner);
}

// Each query on a missing file or on a file under /proc answers false. The getter traces the error
// with its number before the message.
TEST(OptionQueries, ArchiveAttributeOfFilesThatCannotBeRead) {
    const QString missing = NewTempFolder() + "/missing.txt";
    // A file system without extended attributes keeps no archive mark.
    const QString noMarks = "/proc/self/status";
    struct Case {
        QString path;
        QString error;
    } cases[] = {{missing, "53File not found"}, {noMarks, "75Path/File access error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(TracedBy([&] { EXPECT_FALSE(Options->Opt_getarchbitval(c.path)); }),
                  (QStringList{"Enter Opt_getarchbitval = " + c.path, c.error,
                               "Entet Opt_getarchbitval = False"}));
        EXPECT_FALSE(Options->Opt_setarchbitval(c.path));
        EXPECT_FALSE(Options->Opt_resetarchbitval(c.path));
    }
}

TEST(OptionQueries, FlagFilesAreTakenInTheProgramFolder) {
    const QString file = ProgramFolder() + "/OrvaneQM/status.txt";
    WriteRecordFile(file, {"1 running", "second"});
    // A relative name is resolved against the program folder; the answer is the file's first line.
    EXPECT_EQ(Options->ReadFirstBit("OrvaneQM/status.txt"), "1 running");
    // WriteFirstBit replaces only the first character of the first line: "1 running" becomes "2
    // running", and the later lines stay, written back with CRLF endings.
    Options->WriteFirstBit("OrvaneQM/status.txt", "2");
    EXPECT_EQ(Options->ReadFirstBit(file), "2 running");
    EXPECT_EQ(platform::ReadAllText(file), "2 running\r\nsecond\r\n");
    // A missing flag file reads as "".
    EXPECT_EQ(Options->ReadFirstBit("OrvaneQM/none.txt"), "");
}
