/*
 * Empties the restore, backup and scheduled-backup item sets and holds the shared Transfer
 * instance. The restore and backup clears do nothing while JobProgressCheck reports a running job,
 * and the backup clear also empties the scheduled-backup set. Any error is caught in the procedure
 * and handed to TraceError with the procedure's name.
 */
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"

Global<TransferClass> Transfer;

namespace {
// The count is taken before the loop because each Remove(1) shortens the collection; n removals at
// index 1 empty it.
void removeAll(StringCollection& col) {
    int n = col.Count();
    for (int i = 0; i < n; ++i) col.Remove(1);
}
}  // namespace

void TransferClass::Trf_ClearEnumRestoreItemSet() {
    try {
        if (JobProgressCheck()) return;
        Options->WriteTrace(QStringLiteral("Enter Trf_ClearEnumRestoreItemSet"));
        removeAll(colRestoreItemSet);
        Options->WriteTrace(QStringLiteral("Exit Trf_ClearEnumRestoreItemSet"));
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral(
                          "in procedure Trf_ClearEnumRestoreItemSet of Class Module Transfer"));
    }
}

void TransferClass::Trf_ClearEnumBackupItemSet() {
    try {
        if (JobProgressCheck()) return;
        // This runs only after the job check has passed, and it runs before the backup set itself
        // is emptied.
        Trf_ClearEnumSchBackupItemSet();
        Options->WriteTrace(QStringLiteral("Enter Trf_ClearEnumBackupItemSet"));
        removeAll(colBackupItemSet);
        Options->WriteTrace(QStringLiteral("Exit Trf_ClearEnumBackupItemSet"));
    } catch (const std::exception& e) {
        TraceError(e,
                   QStringLiteral("in procedure Trf_ClearEnumBackupItemSet of Class Module Transfer"));
    }
}

void TransferClass::Trf_ClearEnumSchBackupItemSet() {
    try {
        Options->WriteTrace(QStringLiteral("Enter Trf_ClearEnumSchBackupItemSet"));
        removeAll(colSchBackupItemSet);
        Options->WriteTrace(QStringLiteral("Exit Trf_ClearEnumSchBackupItemSet"));
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral(
                          "in procedure Trf_ClearEnumSchBackupItemSet of Class Module Transfer"));
    }
}
