// The notification mail list of a schedule form and the Oracle backup-set records.
#include <gtest/gtest.h>

#include "FixtureForms.h"
#include "TestHelpers.h"
#include "backupside/BackupSets.h"
#include "core/Globals.h"
#include "core/Scheduler.h"

using namespace testing_support;

namespace {
// The separator between a set's name and the rest of an Oracle record; GetOracleBackSetName
// returns the text before it.
const QChar kSep(8);
}

// Each address from the mail list file is appended after the text already in the notification box,
// followed by ", ".
TEST(MailList, AddressesAreAppendedToTheNotificationBox) {
    ScheduleFixtureForm form;
    form.Load();
    // Nothing names the list file: nothing is added.
    Scheduler->Sch_LoadMailidList(&form);
    EXPECT_EQ(form.txtEmailNotification->Text(), "");

    // The list file is named relative to the program folder. The blank line "   " adds nothing,
    // and a non-ASCII address passes through as written.
    strMailDataFile = "OrvaneQM/MailTo.txt";
    WriteRecordFile(ProgramFolder() + "/OrvaneQM/MailTo.txt",
                    {"ann@example.org", "   ", "zoë+backup@example.org"});
    form.txtEmailNotification->setText("ops@example.org, ");
    Scheduler->Sch_LoadMailidList(&form);
    EXPECT_EQ(form.txtEmailNotification->Text(),
              "ops@example.org, ann@example.org, zoë+backup@example.org, ");
    // A second load appends the same addresses again: there is no check against what the box
    // already holds.
    Scheduler->Sch_LoadMailidList(&form);
    EXPECT_EQ(form.txtEmailNotification->Text(),
              "ops@example.org, ann@example.org, zoë+backup@example.org, ann@example.org, "
              "zoë+backup@example.org, ");

    // On a form without the box, the mail data is still read (the Enter and Exit lines), and then
    // the failure is trapped and traced with the procedure and module names.
    EmptyFixtureForm other;
    EXPECT_EQ(TracedBy([&] { Scheduler->Sch_LoadMailidList(&other); }),
              (QStringList{"Enter DB_ReadMaildata", "Exit DB_ReadMaildata",
                           "Error Reason :Object doesn't support this property or methodin "
                           "procedure Sch_LoadMailidList of Class Module Scheduler"}));
}

// The records file lives in a folder named after the account; " ann " is trimmed to "ann".
TEST(OracleRecords, LoadingAndLookingUpSets) {
    strUserName = " ann ";  // the folder is named by the trimmed name
    const QString file = ProgramFolder() + "/OrvaneQM/ann/OracleBackupsetData.txt";
    // CheckOracleBackStatus takes a collection argument, but in this test the answer follows
    // colOracleBacksetData.
    StringCollection unused;

    // With no records file the collection stays empty and every lookup is false.
    Scheduler->DB_ReadBackOracledata();
    EXPECT_EQ(colOracleBacksetData.Count(), 0);
    EXPECT_FALSE(Scheduler->CheckOracleBackStatus(unused, "Nightly"));

    // Records are keyed by set name without regard to case. "NIGHTLY" clashes with "Nightly" and
    // is rejected with one trace line, and reading goes on, so "Monthly" after it still loads.
    WriteRecordFile(file, {"Nightly" + QString(kSep) + "orcl", "Weekly" + QString(kSep) + "x",
                           "NIGHTLY" + QString(kSep) + "dup", "Monthly" + QString(kSep) + "m"});
    const QStringList lines = TracedBy([] { Scheduler->DB_ReadBackOracledata(); });
    EXPECT_EQ(ItemsOf(colOracleBacksetData),
              (QStringList{"Nightly" + QString(kSep) + "orcl", "Weekly" + QString(kSep) + "x",
                           "Monthly" + QString(kSep) + "m"}));
    EXPECT_EQ(lines, QStringList{"Error Reason :This key is already associated with an element "
                                 "of this collection"
                                 "in procedure DB_ReadBackOracledata of Module Scheduler"});

    // Lookups also ignore case, and an empty name is never found.
    EXPECT_TRUE(Scheduler->CheckOracleBackStatus(unused, "nightly"));
    EXPECT_TRUE(Scheduler->CheckOracleBackStatus(unused, "MONTHLY"));
    EXPECT_FALSE(Scheduler->CheckOracleBackStatus(unused, "Daily"));
    EXPECT_FALSE(Scheduler->CheckOracleBackStatus(unused, ""));

    // The name is the text before the separator. With no separator, or with nothing before it, the
    // answer is "".
    EXPECT_EQ(Scheduler->GetOracleBackSetName("Set" + QString(kSep) + "rest"), "Set");
    EXPECT_EQ(Scheduler->GetOracleBackSetName("no separator"), "");
    EXPECT_EQ(Scheduler->GetOracleBackSetName(QString(kSep) + "x"), "");
}

// A file is placed at ProgramFolder/OrvaneQM, one level above the account folders. The name
// "../OrvaneQM" would resolve to exactly that file, so its "Outside" record would load if the name
// were accepted.
TEST(OracleRecords, AnAccountNameMustBeOneFolderName) {
    WriteRecordFile(ProgramFolder() + "/OrvaneQM/OracleBackupsetData.txt",
                    {"Outside" + QString(kSep) + "x"});
    for (const char* name : {"..", "../OrvaneQM", "a/b"}) {
        strUserName = name;
        // A stale entry is added before each read to show that a refused name still empties the
        // collection.
        colOracleBacksetData.Add("stale");
        const QStringList lines = TracedBy([] { Scheduler->DB_ReadBackOracledata(); });
        EXPECT_EQ(colOracleBacksetData.Count(), 0) << name;
        EXPECT_EQ(lines, QStringList{"DB_ReadBackOracledata: the account name is not one folder "
                                     "name; no records are read."});
    }
}
