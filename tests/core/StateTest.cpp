/*
 * Checks how the global job flags gate work: JobProgressCheck reads them, and Transfer's clears of
 * the restore and backup item sets are refused while any of them is set. A clear that goes ahead
 * writes an Enter and an Exit trace line, and one that is refused writes none, so the trace shows
 * which path ran. Each test sets the globals it needs and resets the job flags itself.
 */
#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"

using namespace testing_support;

// Each of the five flags is set alone and then reset, so this proves that one true flag is enough.
TEST(JobProgressCheck, TrueForAnyJobFlag) {
    bool* flags[] = {&bBackupRunning, &bRestoreRunning, &bSyncDeleteRunning, &bJobRunning,
                     &bSearchRunning};
    EXPECT_FALSE(JobProgressCheck());
    for (bool* f : flags) {
        *f = true;
        EXPECT_TRUE(JobProgressCheck());
        *f = false;
    }
    // Flags that are not jobs do not count.
    bSearchStop = bDeleteCancel = bSyncRunning = true;
    EXPECT_FALSE(JobProgressCheck());
}

TEST(ItemSets, RestoreSetClearIsRefusedWhileAJobRuns) {
    colRestoreItemSet.Add("D_/users/a/Files/x/");
    colRestoreItemSet.Add("F_/users/a/Files/y");
    bRestoreRunning = true;
    // The restore flag makes the clear return before it traces anything: both entries stay and no
    // Enter line appears.
    Transfer->Trf_ClearEnumRestoreItemSet();
    EXPECT_EQ(colRestoreItemSet.Count(), 2);
    EXPECT_TRUE(TraceLines().isEmpty());
    bRestoreRunning = false;
    bSearchRunning = true;
    // The search flag refuses the backup clear in the same way.
    Transfer->Trf_ClearEnumBackupItemSet();
    EXPECT_TRUE(TraceLines().isEmpty());
    bSearchRunning = false;

    // With no job flag set, the clear empties the set and leaves its Enter and Exit pair.
    Transfer->Trf_ClearEnumRestoreItemSet();
    EXPECT_EQ(colRestoreItemSet.Count(), 0);
    EXPECT_EQ(TraceLines(), QStringList({"Enter Trf_ClearEnumRestoreItemSet",
                                         "Exit Trf_ClearEnumRestoreItemSet"}));
}

TEST(ItemSets, BackupClearEmptiesScheduleSetFirst) {
    colBackupItemSet.Add("D_/a");
    colSchBackupItemSet.Add("D_/b");
    Transfer->Trf_ClearEnumBackupItemSet();
    EXPECT_EQ(colBackupItemSet.Count(), 0);
    EXPECT_EQ(colSchBackupItemSet.Count(), 0);
    // The schedule clear's pair comes before the backup clear's own Enter line, so it runs first.
    EXPECT_EQ(TraceLines(),
              QStringList({"Enter Trf_ClearEnumSchBackupItemSet", "Exit Trf_ClearEnumSchBackupItemSet",
                           "Enter Trf_ClearEnumBackupItemSet", "Exit Trf_ClearEnumBackupItemSet"}));
    // The schedule set's own clear ignores the job flags.
    colSchBackupItemSet.Add("x");
    bRestoreRunning = true;
    Transfer->Trf_ClearEnumSchBackupItemSet();
    EXPECT_EQ(colSchBackupItemSet.Count(), 0);
    bRestoreRunning = false;
}

// 32767 is the largest 16-bit signed count. At 32768 items ClearBacksetData stops with one
// Overflow line and keeps every item. Three items clear with no trace.
TEST(ItemSets, ClearBacksetDataOverflowsPast32767) {
    StringCollection small;
    for (int i = 0; i < 3; ++i) small.Add(QString::number(i));
    ClearBacksetData(small);
    EXPECT_EQ(small.Count(), 0);
    EXPECT_TRUE(TraceLines().isEmpty());

    StringCollection big;
    for (int i = 0; i < 32768; ++i) big.Add("x");
    ClearBacksetData(big);
    EXPECT_EQ(big.Count(), 32768);
    EXPECT_EQ(TraceLines(),
              QStringList({"Error Reason :Overflow in procedure ClearBacksetData of Module DBaction"}));
}

// "a", NUL, "b\rc" is cut at the CR to "a", NUL, "b", then at the NUL to "a". An LF cuts nothing.
TEST(StripNull, CutsAtCrThenNul) {
    struct {
        QString in, out;
    } cases[] = {{"abc", "abc"},
                 {"ab\rc", "ab"},
                 {QString("a") + QChar(0) + "b\rc", "a"},
                 {"\rx", ""},
                 {"a\nb", "a\nb"}};
    for (auto& c : cases) EXPECT_EQ(StripNull(c.in), c.out);
}
