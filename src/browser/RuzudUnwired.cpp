// Procedures of the main window that belong to the backup side's main window of the shared
// code base: nothing in this program is bound to them. They keep the behaviour they have there
// (quota note, scheduler log, schedule wizard, local search, enabling for drag and drop) and
// the window's pair sort.
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Scheduler.h"
#include "core/SortHelpers.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "reports/frmSessionLog.h"
#include "restore/wizard.h"

using vb::step;

// Shows message 339 from the message table, captioned with the product title.
void RuzudForm::ShowQuotaInfoMessage() {
    step([&] { MesgBox->MessageBox(GetMessageText(339), 0, 0, strProductTitle); });
}

void RuzudForm::StartRestore() {
    step([&] { Trf_ImgRestoreClick(); });
}

// Opens the session-log window modally with this window as its owner, so the call returns only
// once that window is closed.
void RuzudForm::ShowScheduleLog() {
    // The scheduler-log view of the session-log window; it lists no session log.
    step([&] {
        // The second mode is set and the other two are cleared together, so that exactly one mode
        // flag is true when the session-log window reads them.
        bSessionLogMode2 = true;
        bSessionLogMode1 = false;
        bSessionLogMode3 = false;
    });
    step([&] { frmSessionLog->Show(forms::vbModal, this); });
}

void RuzudForm::OpenScheduleWizard() {
    step([&] {
        // The global current-screen key is set before the screen opens, so it already names the
        // schedule wizard while that screen loads.
        strCurrentScreen = QStringLiteral("SWIZ");
        OpenScreen(strCurrentScreen);
    });
}

void RuzudForm::ClearSchedulerLog() {
    try {
        MesgBox->MessageBox(GetMessageText(371), 1, 2, strProductTitle);
        // Only a result of 6 goes on to remove the log; any other answer leaves the file
        // untouched.
        if (MesgBox->result != 6) return;
        // The log's place is relative to the program folder.
        const QString log = InProgramFolder(QStringLiteral("OrvaneQM/KXWServiceLog.txt"));
        // Clearing means deleting the whole file, not emptying it; a log that does not exist is
        // not an error.
        if (platform::FileExists(log)) platform::DeleteFile(log);
    } catch (const std::exception& e) {
        // A failure is shown to the user with its reason rather than traced, and the file may
        // remain.
        MesgBox->MessageBox(QStringLiteral("Error clearing the log file contents. \r\nReason: ") +
                                ErrDescription(e),
                            3, 0, strProductTitle);
    }
}

void RuzudForm::ViewSchedulerLog() {
    step([&] { Scheduler->sch_OpenschLogfile(this); });
}

void RuzudForm::OpenLocalSearch1() {
    step([&] { Transfer->Trf_SearchLocal(); });
}

// Both local-search entry points open the same local search.
void RuzudForm::OpenLocalSearch2() {
    step([&] { Transfer->Trf_SearchLocal(); });
}

void RuzudForm::ShellOpen(const QString&, const QString&, const QString& path) {
    step([&] { platform::ShellOpen(path); });
}

// Each press handler records its own button as pressed and clears bTreeHover, which the tree's
// mouse-move handler sets, so the toolbar no longer counts the pointer as over the tree.
void RuzudForm::Pic_Rem_searchPress_MouseDown(int, int, float, float) {
    bSearchPressed = true;
    bTreeHover = false;
}
void RuzudForm::Pic_Backup_MouseDown(int, int, float, float) {
    bBackupPressed = true;
    bTreeHover = false;
}
void RuzudForm::Pic_Schedule_MouseDown(int, int, float, float) {
    bSchedulePressed = true;
    bTreeHover = false;
}
void RuzudForm::Pic_LocalSearch_MouseDown(int, int, float, float) {
    bLocalSearchPressed = true;
    bTreeHover = false;
}
void RuzudForm::Pic_LocalDelete_MouseDown(int, int, float, float) {
    bLocalDeletePressed = true;
    bTreeHover = false;
}

void RuzudForm::SetParameterDisplay() {}

// Switches seven controls together for a drag and drop; an exception stops at the failing control,
// so later ones keep their state, and it is traced with its number and description.
void RuzudForm::DisableEnableCompForDragnDrop(bool bEnable) {
    try {
        Pict_Refresh->setEnabled(bEnable);
        Pic_Snap->setEnabled(bEnable);
        mnuwizards->setEnabled(bEnable);
        ColumnRemoteTreeView->setEnabled(bEnable);
        Pict_Delete->setEnabled(bEnable);
        mnuPref->setEnabled(bEnable);
        mnuTimeStamp->setEnabled(bEnable);
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in DisableEnableCompForDragnDrop, Reason : ") +
                            QString::number(ErrNumber(e)) + QLatin1Char(' ') + ErrDescription(e));
    }
}

void RuzudForm::CheckJobState() {
    // The job check runs for its effects; its result is discarded.
    step([&] { (void)JobProgressCheck(); });
}

namespace {
// Compares only the First members and maps any sign from QString::compare to -1, 0 or 1; mode 0 is
// case-sensitive, any other mode ignores case.
int comparePairs(const RuzudForm::SortPair& a, const RuzudForm::SortPair& b, int mode) {
    const int c =
        QString::compare(a.First, b.First, mode == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

// Fewer than two pairs are already in order; direction is 1 ascending or -1 descending, and mode 0
// means case-sensitive, so descending case-insensitive passes d = -1, mode = 1.
void RuzudForm::QuickSortPairs(std::vector<SortPair>& pairs, bool bAscending, bool bCaseSensitive) {
    if (pairs.size() < 2) return;
    QuickSortPairsRange(pairs, 0, int(pairs.size()) - 1, bAscending ? 1 : -1,
                        bCaseSensitive ? 0 : 1);
}

void RuzudForm::QuickSortPairsRange(std::vector<SortPair>& pairs, int lo, int hi, int d, int mode) {
    // No insertion sort here: ranges are partitioned down to single pairs.
    sorting::QuickSortRange(
        pairs, lo, hi, d,
        [mode](const SortPair& a, const SortPair& b) { return comparePairs(a, b, mode); }, -1);
}

void RuzudForm::PartitionPairs(std::vector<SortPair>& pairs, int lo, int hi, int d, int mode,
                               int& pivotAt) {
    // pivotAt receives the index that Partition returns for the range lo..hi.
    pivotAt = sorting::Partition(pairs, lo, hi, d, [mode](const SortPair& a, const SortPair& b) {
        return comparePairs(a, b, mode);
    });
}
