// The notification mail list of a schedule form and the Oracle backup-set records.
#include "backupside/BackupSets.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Scheduler.h"
#include "core/modGeneral.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/Form.h"
#include "platform/forms/LateBound.h"
#include "signin/SignIn.h"

namespace {

// The trace line of these procedures' traps: "Error Reason :", the description and the
// procedure's text, with nothing between them.
void traceTrap(const std::exception& e, const char* procedure, const char* module) {
    Options->WriteTrace(QStringLiteral("Error Reason :") + ErrDescription(e) +
                        QStringLiteral("in procedure ") + QLatin1String(procedure) +
                        QStringLiteral(" of ") + QLatin1String(module));
}

}  // namespace

// Appends each address that is not blank after trimming, followed by ", ", to the box's current
// text: "a", " ", "b" add "a, b, ". The box is looked up only when there is an address to add.
void SchedulerClass::Sch_LoadMailidList(forms::Form* refform) {
    try {
        DB_ReadMaildata(colMailData, strMailDataFile);
        for (const QString& address : colMailData) {
            if (platform::Trim(address).isEmpty()) continue;
            forms::Control* box = forms::ControlNamed<forms::Control>(
                refform, QStringLiteral("txtEmailNotification"));
            forms::SetTextOf(box, forms::TextOf(box) + address + QStringLiteral(", "));
        }
    } catch (const std::exception& e) {
        traceTrap(e, "Sch_LoadMailidList", "Class Module Scheduler");
    }
}

void SchedulerClass::DB_ReadBackOracledata() {
    try {
        // Emptied first, so every early return leaves the collection empty rather than holding an
        // earlier account's records.
        ClearBacksetData(colOracleBacksetData);
        // The account's folder: the account name must be one folder name.
        const QString account = platform::Trim(strUserName);
        if (account.isEmpty()) return;
        if (!IsSafeNameComponent(account)) {
            Options->WriteTrace(
                QStringLiteral("DB_ReadBackOracledata: the account name is not "
                               "one folder name; no records are read."));
            return;
        }
        const QString file =
            DataFolder() + QLatin1Char('/') + account + QStringLiteral("/OracleBackupsetData.txt");
        // A file that holds no records is not read.
        if (DB_CountRecords(file, false) < 1) return;
        QStringList records;
        DB_ReadDataFile(QString(), file, records, false);
        // Each record is keyed by its set name through the Scheduler global. The second function
        // traces a failure reported for a record.
        AddKeyedRecords(
            colOracleBacksetData, records,
            [](const QString& record) { return Scheduler->GetOracleBackSetName(record); },
            [](const std::exception& e) {
                traceTrap(e, "DB_ReadBackOracledata", "Module Scheduler");
            });
    } catch (const std::exception& e) {
        traceTrap(e, "DB_ReadBackOracledata", "Module Scheduler");
    }
}

// Set names follow the same rule that GetBackSetName applies to the other back-set records.
QString SchedulerClass::GetOracleBackSetName(const QString& BName) {
    return GetBackSetName(BName);
}

// Searches the member collection that the reader above fills and ignores the collection passed in.
// Names compare without case, so "Nightly" matches "NIGHTLY". The result is false when nothing
// matches or the search fails.
bool SchedulerClass::CheckOracleBackStatus(StringCollection&, const QString& BName) {
    try {
        const QString wanted = BName.toLower();
        for (const QString& record : colOracleBacksetData)
            if (GetOracleBackSetName(record).toLower() == wanted) return true;
    } catch (const std::exception& e) {
        traceTrap(e, "CheckOracleBackStatus", "Module Scheduler");
    }
    return false;
}
