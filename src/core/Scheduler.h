#pragma once
// The Scheduler class of the shared code base: helpers of the backup side's schedule and mail
// dialogs, which reach the dialogs' controls by name on the form they are handed, the backup-set
// and mail records, the automatic backup paths and the host lookups; and the locale reader and
// the session-log sort key that the restore client uses. Members stand in the class's slot
// order; their code is in backupside/ (the locale reader's and the sort key's in core/).
#include <QString>

#include "platform/Collection.h"
#include "platform/Global.h"

namespace forms {
class Control;
class Form;
class ListBox;
class ListItem;
class TreeNode;
class TreeView;
class UniListView;
class UniTreeViewMC;
}  // namespace forms

class SchedulerClass {
  public:
    // ---- Schedule-dialog helpers ----
    // The mail controls of a dialog (combo boxes cmbMailTo and cmbMailCc, list lstMailAdd, text
    // box txtHostname, check box chkMailLog): disabled, emptied and grey, or enabled and white.
    void Sch_maildisable(forms::Form* refform);
    void Sch_mailenable(forms::Form* refform);
    // Writes a status into a schedule data file: with FromSqlStatus the file becomes the text
    // and CR LF in Windows-1252; otherwise the text replaces the UTF-16 file's first character.
    // Errors are skipped; a pending one is traced by number.
    void sch_changefiledata(const QString& changestring, const QString& SqlStatusFile = {},
                            bool FromSqlStatus = false);
    // Lets the list scroll sideways as far as its longest entry (in the form's font).
    void Sch_AddScroll(forms::ListBox* List);
    // True when the time (regional settings) is not in the past; false for a text that is no
    // date and time.
    bool Sch_dat_validate(const QString& timeschedule);
    // Adds the "To" and "Cc" addresses (colMailData, colMailCcData) to the dialog's combo boxes.
    void Sch_LoadMailid(forms::Form* refform);
    bool Sch_Process_Hostname(forms::Form* refform);  // true
    // Opens the service log "OrvaneQM/KXWServiceLog.txt" of the program folder with its
    // associated program, creating it empty when it is missing.
    void sch_OpenschLogfile(forms::Form* refform);
    // The backup-set record of the scheduled-backup item set: the name and, for each "D_" or
    // "F_" entry, the separator (code 8) and its path. A name or path that holds the separator,
    // CR or LF is refused with the save message; the answer is then "".
    QString Sch_mainBuildData(const QString& resname);

    // The sort key of a session start written as month, day and year joined by "-" or "/", one
    // or two blanks and the time ("03-05-2024  10:20:30"): year, month, day, hour and minute,
    // twelve digits for such a text; keys compare as text. Cut by position, not checked: a text
    // of another shape gives a key of whatever stands at those positions.
    QString Sch_SortBuildDate(const QString& Bdate);

    // One item of the user's default locale by its number (31: the short-date pattern); "" when
    // the locale has no such item.
    QString GetLocaleString(long item);

    // Sets the Text of refobj to the name of the automatic backup set ("kxsimpleautobkup" or
    // "autobkupkxwin", the last record that has one) when the backup-set records hold one.
    // Answers false.
    bool Sch_LoadBacksetNameatbkup(forms::Control* refobj);
    void setRecordIndex(int indx);
    int getRecordIndex();

    // ---- Backup-set list of a schedule form (its UniListView "Sch_LV_bkset") ----
    // One row for a path: a drive (a mount point and "/"), a folder (ending with "/"), the
    // automatic selection (only with blanks around it) or a file, with kind, date, size and
    // kind code columns.
    void AddToBkSetItemList(const QString& sFileFolderName, forms::Form* reffrm);
    // A row for every checked drive, folder or file node below the node of that index of a
    // plain tree; a checked node's children are not visited.
    void Sch_TraverseLocalTree(int nodeindex, forms::TreeView* tview, forms::Form* reffrm);
    // Every fully checked node at or below nodx (its first child with bFirstNode): a row in
    // reffrm's list (remote, without bDupCheck) or a row in ListView unless it is there
    // already (bDupCheck).
    void SchTraverseColTree(forms::UniTreeViewMC* Tree, forms::Form* reffrm,
                            forms::UniListView* ListView, forms::TreeNode* nodx, bool bFirstNode,
                            bool bRemote = false, bool bDupCheck = false, bool bSubColumns = false);
    QString getCompressionstr(int intval);
    // Ascending order of the rows by their texts (letter case aside); whole rows move.
    void FnOderListData(forms::Form* refform);
    void CheckDuplicateBkSetData(forms::UniListView* ListView, const QString& sCurFileName);
    void BuildDataDuplicate(forms::UniListView* ListView, const QString& sCurFileName);
    // As FnOderListData, keeping an "Automatic Selection" first row first.
    void OrderDuplicateListData(forms::UniListView* ListView);

    // ---- Automatic backup paths ----
    // Asks the mail locator for each automatic path cache that is still blank and keeps what it
    // found when that folder exists (with a final "/"). Never reports anything.
    void GetSimpleAutofilePath();
    // A value of section "AUTOFILEPATHS" of the data folder's "SimpleAutoPath.ini"; "" when it
    // is missing, empty or 255 characters or longer (it may have been cut).
    QString ReadSimpleAutofileProfile(const QString& param);

    // ---- Mail list and the Oracle backup-set records ----
    // Appends each non-blank address of colMailData and ", " to the form's txtEmailNotification.
    void Sch_LoadMailidList(forms::Form* refform);
    // Refills colOracleBacksetData from the account's "OracleBackupsetData.txt".
    void DB_ReadBackOracledata();
    QString GetOracleBackSetName(const QString& BName);
    // True when colOracleBacksetData holds a set of that name (letter case aside); backv is not
    // consulted.
    bool CheckOracleBackStatus(StringCollection& backv, const QString& BName);

    // ---- Host lookups (IPv4) ----
    // The first address of the name, dotted; "" when it does not resolve.
    QString GetIPFromHostName(const QString& sHostName);
    // The name of the address up to its first "."; "" for an address that is not valid or has
    // no name.
    QString GetHostNameFromIP(const QString& sIPAddress);

    // ---- List ordering and de-duplication ----
    // Rebuilds the list with its rows in the order of their texts (letter case aside), the
    // "Automatic Selection" row first; with bBuildCollection, colDupListItems gets the paths
    // without duplicates first.
    void OrderListViewData(forms::UniListView* ListView, forms::Form* reffrm,
                           bool bBuildCollection = false);
    // Sorts in place: quicksort, with an insertion sort for ranges of 61 elements or fewer.
    void QuickSortStringsStart(QStringList& ListArray, bool bAscending, bool bCaseSensitive);
    // Adds the path ("//" collapsed) unless the collection holds it already.
    void RemoveDuplicate(StringCollection& EnumDupListItem, const QString& sFilePathName);
    // Adds a row keyed by the path unless one is there; true when nothing could be added
    // because of that (or another failure before the row's columns).
    bool AvoidDuplicateListEntry(forms::UniListView* ListViewObject, const QString& sFilePathName);

    // The backup-set total that Sch_TraverseLocalTree shows (nothing changes it).
    double dTotalBkSetSize = 0;

  private:
    static void SwapStringPointers(QString& a, QString& b);
    void QuickSortStringsRange(QStringList& a, int lo, int hi, int d, int mode);
    void PartitionStrings(QStringList& a, int lo, int hi, int d, int mode, int& pivotAt);
    void InsertionSortStrings(QStringList& a, int lo, int hi, int d, int mode);
    // The row added last.
    forms::ListItem* lastRow_ = nullptr;

    bool SocketsInitialize();
    void SocketsCleanup();
    QString IPBytesToString(const unsigned char bytes[4]);

    int iRecordIndex = 0;
};

extern Global<SchedulerClass> Scheduler;

// The paths of the last OrderListViewData with bBuildCollection, without duplicates.
extern StringCollection colDupListItems;
