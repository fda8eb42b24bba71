// The backup-set list of a schedule form: rows for paths, from trees, without duplicates, and
// in order; and the string sort of the shared code base. The form's list is the UniListView
// named "Sch_LV_bkset", reached by its name.
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "backupside/BackupTreePaths.h"
#include "backupside/ObjectRequired.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Scheduler.h"
#include "core/SortHelpers.h"
#include "core/modGeneral.h"
#include "platform/Locale.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/TreeView.h"
#include "platform/forms/UniListView.h"
#include "platform/forms/UniTreeViewMC.h"
#include "restore/wizard.h"

using backupside::Required;
using forms::ControlNamed;
using forms::ListItem;
using forms::UniListView;
using vb::step;

// Filled by OrderListViewData through RemoveDuplicate: the distinct texts of the list's rows, with
// doubled "/" collapsed.
StringCollection colDupListItems;

namespace {

// The text of the row that stands for the automatic selection; it is matched without regard to
// case.
const QString kAutomatic = QStringLiteral("Automatic Selection");

QString where(const char* proc) {
    return QStringLiteral("in procedure ") + QLatin1String(proc) +
           QStringLiteral(" of Class Module Scheduler");
}

bool isAutomatic(const QString& text) {
    return text.compare(kAutomatic, Qt::CaseInsensitive) == 0;
}

// The kinds of row, with their kind codes.
enum class RowKind { None, Drive, Folder, RemoteFolder, Automatic, File };

// The class of a path, tested on the trimmed path. A remote folder (a folder below the signed-in
// account's root) is told apart only where the caller asks for it.
RowKind classify(const QString& path, bool remoteClass) {
    // Examples: "/" is a Drive; "/home/u/", with a remote root "/home/" and remoteClass set, is a
    // RemoteFolder; "a.txt" is a File. "Automatic Selection" is Automatic only without a final
    // "/": with one it is a Folder.
    const QString p = platform::Trim(path);
    if (p.isEmpty()) return RowKind::None;
    if (p.endsWith(QLatin1Char('/'))) {
        if (backuppaths::IsDrivePath(p)) return RowKind::Drive;
        if (remoteClass && !strRemoteRoot.isEmpty() && p.startsWith(strRemoteRoot))
            return RowKind::RemoteFolder;
        return RowKind::Folder;
    }
    if (isAutomatic(p)) return RowKind::Automatic;
    return RowKind::File;
}

// Folder, RemoteFolder and None all take the "folder" icon.
QString iconKey(RowKind kind) {
    switch (kind) {
        case RowKind::Drive:
            return QStringLiteral("drive1");
        case RowKind::Automatic:
            return QStringLiteral("wizard");
        case RowKind::File:
            return QStringLiteral("file");
        default:
            return QStringLiteral("folder");
    }
}

QString dateText(const QFileInfo& info) {
    return platform::FormatGeneralDate(info.lastModified());
}

// The columns of a new row. lookup is the path the folder or file is looked up by. Steps from
// the lookup on are skipped when they fail; the ones before it end the call.
void fillRow(ListItem* row, RowKind kind, const QString& lookup) {
    // Column 4 holds the kind code: 1 automatic, 2 drive, 3 folder or remote folder, 4 file.
    switch (kind) {
        case RowKind::Drive:
            // The drive cells are set directly, so a failure here goes to the caller's handler.
            row->setSubItems(4, QStringLiteral("2"));
            row->setSubItems(2, QString());
            row->setSubItems(3, QString());
            row->setSubItems(1, QStringLiteral("Drive"));
            break;
        case RowKind::Folder:
            row->setSubItems(4, QStringLiteral("3"));
            step([&] {
                const QFileInfo info(lookup);
                row->setSubItems(2, info.isDir() ? dateText(info) : QString());
            });
            step([&] { row->setSubItems(3, QString()); });
            step([&] { row->setSubItems(1, QStringLiteral("Folder")); });
            break;
        case RowKind::RemoteFolder:
            // A remote folder gets only its kind code; no local lookup is made for a path on the
            // remote side.
            row->setSubItems(4, QStringLiteral("3"));
            break;
        case RowKind::Automatic:
            row->setSubItems(4, QStringLiteral("1"));
            row->setSubItems(1, QString());
            row->setSubItems(2, QString());
            row->setSubItems(3, QString());
            break;
        case RowKind::File:
            row->setSubItems(4, QStringLiteral("4"));
            row->setSubItems(1, QStringLiteral("File"));
            step([&] {
                const QFileInfo info(lookup);
                if (info.isFile()) {
                    row->setSubItems(3, GetProperSizeValue(double(info.size())));
                    row->setSubItems(2, dateText(info));
                } else {
                    // A file not found locally shows "0 B" and no date.
                    row->setSubItems(3, QStringLiteral("0 B"));
                    row->setSubItems(2, QString());
                }
            });
            break;
        case RowKind::None:
            break;
    }
}

// A form that holds nothing raises error 91; the list is then found by its control name.
UniListView* backupSetList(forms::Form* reffrm) {
    return ControlNamed<UniListView>(Required(reffrm), QStringLiteral("Sch_LV_bkset"));
}

// A row with everything it carries, taken out of its list.
struct RowCopy {
    QString key, text, tag;
    int icon = -1;
    bool checked = false, selected = false;
    QStringList cells;
};

// Orders the rows from row `first` on (ascending, upper-cased, ordinal) by exchanging rows i and
// j whenever row i's text comes before row j's, for every pair. Whole rows change places: text,
// key, icon, columns, check mark, tag and selection stay together.
void orderRows(UniListView* list, int first) {
    // With fewer rows than first there is nothing to order.
    const int n = list->Count();
    if (n - first < 1) return;
    // ColumnCount includes the text column, so 6 columns give 5 sub-items; at least 4 are copied
    // so the kind code in column 4 always survives.
    const int columns = std::max(4, list->ColumnCount() - 1);
    std::vector<RowCopy> rows(static_cast<size_t>(n));
    QStringList upper;
    // List rows are numbered from 1, while rows and upper are indexed from 0.
    for (int r = 1; r <= n; ++r) {
        const ListItem* item = list->Item(r);
        RowCopy& c = rows[size_t(r - 1)];
        c = {item->Key(),     item->Text(),     item->Tag, item->SmallIcon(),
             item->Checked(), item->Selected(), {}};
        for (int col = 1; col <= columns; ++col) c.cells << item->SubItems(col);
        // Rows are compared upper-cased and ordinally, so "b" and "B" compare equal and are never
        // exchanged.
        upper << item->Text().toUpper();
    }
    bool moved = false;
    // Rows before first take part in neither loop. For "c", "a", "b": i=1 exchanges "a" with "c",
    // giving a, c, b; i=2 exchanges "b" with "c", giving a, b, c.
    for (int i = first - 1; i < n; ++i) {
        for (int j = first - 1; j < n; ++j) {
            if (upper[i] < upper[j]) {
                std::swap(rows[size_t(i)], rows[size_t(j)]);
                upper.swapItemsAt(i, j);
                moved = true;
            }
        }
    }
    // When nothing was exchanged the list is left as it was, without clearing and rebuilding it.
    if (!moved) return;
    // All rows are re-added from the copies, including those before first, which keep their
    // places.
    list->Clear();
    for (const RowCopy& c : rows) {
        ListItem* item = list->AddItem(c.key, c.text, c.icon);
        for (int col = 1; col <= columns; ++col) item->setSubItems(col, c.cells[col - 1]);
        item->Tag = c.tag;
        item->setChecked(c.checked);
        if (c.selected) item->setSelected(true);
    }
}

// Where the ordering starts: after an "Automatic Selection" first row, which stays first.
int firstRowToOrder(UniListView* list) {
    // The first row is 1, so an "Automatic Selection" first row makes the ordering start at 2.
    return list->Count() > 0 && isAutomatic(platform::Trim(list->Item(1)->Text())) ? 2 : 1;
}

// Mode 0 compares case-sensitively and any other mode ignores case; the result is reduced to -1, 0
// or 1 for the sorting helpers.
int compareTexts(const QString& a, const QString& b, int mode) {
    const int c = QString::compare(a, b, mode == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

// ---- Building the list ----

void SchedulerClass::AddToBkSetItemList(const QString& sFileFolderName, forms::Form* reffrm) {
    try {
        // Automatic rows are not added here; OrderListViewData adds them itself.
        if (isAutomatic(sFileFolderName)) return;
        const RowKind kind = classify(sFileFolderName, false);
        if (kind == RowKind::None) return;
        UniListView* list = backupSetList(reffrm);
        // The new row is kept in lastRow_ and has an empty key.
        lastRow_ = list->AddItem(QString(), sFileFolderName,
                                 int(TreeViewControl->iconIndex(iconKey(kind))));
        fillRow(lastRow_, kind, sFileFolderName);
    } catch (const std::exception&) {
        // A row that cannot be added or described ends the call; what was set stays.
    }
}

void SchedulerClass::Sch_TraverseLocalTree(int nodeindex, forms::TreeView* tview,
                                           forms::Form* reffrm) {
    try {
        // A tree that holds nothing raises error 91; like every failure in this call, it ends the
        // walk with a message box.
        forms::TreeViewNode* parent = Required(tview)->Item(nodeindex);
        for (forms::TreeViewNode* child = parent->Child(); child; child = child->Next()) {
            const QString image = child->Image();
            // CD-ROM nodes are unchecked, so they are never added.
            if (image == QLatin1String("CDROM")) child->setChecked(false);
            // The walk goes only into unchecked nodes that are not files: a checked folder stands
            // for everything below it, so its children are not listed separately.
            if (!child->Checked() && image != QLatin1String("file"))
                Sch_TraverseLocalTree(child->Index(), tview, reffrm);
            if (!child->Checked()) continue;
            const QString path = backuppaths::CollapseSlashes(platform::Trim(child->Key()));
            if (image == QLatin1String("folder") || image == QLatin1String("open") ||
                image == QLatin1String("Drive")) {
                // strRestoreDestPath is overwritten by each added path and ends as the last one.
                strRestoreDestPath = path;
                // Folders and drives are given a final "/" so that classify treats them as folders
                // or drives, not files.
                AddToBkSetItemList(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'),
                                   reffrm);
            } else if (image == QLatin1String("file")) {
                strRestoreDestPath = path;
                AddToBkSetItemList(path, reffrm);
            }
            // A form without a Totalbksetsize property raises error 438. Otherwise the property is
            // set again after each checked child.
            if (!Required(reffrm)->property("Totalbksetsize").isValid())
                throw VbError(438,
                              QStringLiteral("Object doesn't support this property or method"));
            reffrm->setProperty("Totalbksetsize", GetProperSizeValue(dTotalBkSetSize));
        }
    } catch (const std::exception& e) {
        MesgBox->MessageBox(
            QStringLiteral("Unable to traverse the tree\r\nReason : ") + ErrDescription(e), 3, 0,
            strProductTitle);
    }
}

void SchedulerClass::SchTraverseColTree(forms::UniTreeViewMC* Tree, forms::Form* reffrm,
                                        UniListView* ListView, forms::TreeNode* nodx,
                                        bool bFirstNode, bool bRemote, bool bDupCheck, bool) {
    try {
        // A start node that is missing or has no text adds nothing.
        if (!nodx || nodx->Text().isEmpty()) return;
        // With bFirstNode the walk starts at nodx's first child; otherwise it starts at nodx and
        // moves on through its following siblings.
        for (forms::TreeNode* cur = bFirstNode ? nodx->Child() : nodx; cur; cur = cur->Next()) {
            if (cur->CheckState() == forms::tvChecked) {
                const QString path = backuppaths::NodePath(cur);
                // bDupCheck takes precedence over bRemote; with neither flag set, checked nodes
                // add nothing.
                if (bDupCheck)
                    CheckDuplicateBkSetData(ListView, path);
                else if (bRemote)
                    AddToBkSetItemList(path, reffrm);
            } else if (platform::Trim(cur->Key()).endsWith(QLatin1Char('/')) ||
                       cur->Key() == QLatin1String("My Computer")) {
                SchTraverseColTree(Tree, reffrm, ListView, cur->Child(), false, bRemote, bDupCheck,
                                   false);
            }
        }
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in SchTraverseColTree ") + ErrDescription(e));
    }
}

QString SchedulerClass::getCompressionstr(int intval) {
    // 1 gives "Yes"; every other value gives "No".
    return intval == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
}

void SchedulerClass::FnOderListData(forms::Form* refform) {
    try {
        UniListView* list = backupSetList(refform);
        orderRows(list, firstRowToOrder(list));
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in FnOderListData(), Reason :  ") +
                            ErrDescription(e));
    }
}

void SchedulerClass::CheckDuplicateBkSetData(UniListView* ListView, const QString& sCurFileName) {
    try {
        BuildDataDuplicate(ListView, sCurFileName);
    } catch (const std::exception&) {
        Options->WriteTrace(QStringLiteral("Error in CheckDuplicateBkSetData"));
    }
}

void SchedulerClass::BuildDataDuplicate(UniListView* ListView, const QString& sCurFileName) {
    try {
        const QString p = platform::Trim(sCurFileName);
        if (p.isEmpty()) return;
        // Placeholder texts, including "No Path Found" with either slash, are not listed.
        if (p == QLatin1String("GrayFolderLogic") || isAutomatic(p) ||
            p.compare(QLatin1String("No Path Found\\"), Qt::CaseInsensitive) == 0 ||
            p.compare(QLatin1String("No Path Found/"), Qt::CaseInsensitive) == 0)
            return;
        // The row is added through the global Scheduler object, not through this one.
        Scheduler->AvoidDuplicateListEntry(ListView, sCurFileName);
    } catch (const std::exception& e) {
        TraceError(e, where("BuildDataDuplicate"));
    }
}

void SchedulerClass::OrderDuplicateListData(UniListView* ListView) {
    try {
        Required(ListView);
        orderRows(ListView, firstRowToOrder(ListView));
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in OrderDuplicateListData(), Reason :  ") +
                            ErrDescription(e));
    }
}

// ---- Ordering and de-duplication ----

void SchedulerClass::OrderListViewData(UniListView* ListView, forms::Form* reffrm,
                                       bool bBuildCollection) {
    // A list that holds nothing is left alone, and the collection is not rebuilt.
    if (!ListView) return;
    if (bBuildCollection) {
        // Each step stands alone, so a row that fails is skipped and the others are still
        // collected.
        step([&] { colDupListItems.Clear(); });
        for (int i = 1; i <= ListView->Count(); ++i)
            step([&] { RemoveDuplicate(colDupListItems, ListView->Item(i)->Text()); });
    }
    if (ListView->Count() == 0) return;
    // The automatic selection stays the first row; the other texts are sorted.
    int automaticRows = 0;
    QStringList texts;
    for (int i = 1; i <= ListView->Count(); ++i) {
        step([&] {
            const QString t = ListView->Item(i)->Text();
            if (isAutomatic(platform::Trim(t)))
                ++automaticRows;
            else
                texts.append(t);
        });
    }
    // Ascending, ignoring case.
    step([&] { QuickSortStringsStart(texts, true, false); });
    // ListView is cleared, but the new rows are added to the form's "Sch_LV_bkset" list, found by
    // name.
    step([&] { ListView->Clear(); });
    for (int i = 0; i < automaticRows; ++i) {
        step([&] {
            UniListView* list = backupSetList(reffrm);
            lastRow_ = list->AddItem(QString(), kAutomatic,
                                     int(TreeViewControl->iconIndex(iconKey(RowKind::Automatic))));
            fillRow(lastRow_, RowKind::Automatic, kAutomatic);
        });
    }
    // AddToBkSetItemList classifies each text again and looks its file or folder up once more for
    // its date and size.
    for (const QString& t : texts) step([&] { AddToBkSetItemList(t, reffrm); });
}

void SchedulerClass::QuickSortStringsStart(QStringList& ListArray, bool bAscending,
                                           bool bCaseSensitive) {
    // Lists of fewer than two strings are already in order.
    if (ListArray.size() < 2) return;
    // Direction 1 is ascending and -1 descending; mode 0 is case-sensitive and 1 ignores case, as
    // compareTexts reads it.
    QuickSortStringsRange(ListArray, 0, int(ListArray.size()) - 1, bAscending ? 1 : -1,
                          bCaseSensitive ? 0 : 1);
}

void SchedulerClass::SwapStringPointers(QString& a, QString& b) {
    a.swap(b);
}

void SchedulerClass::QuickSortStringsRange(QStringList& a, int lo, int hi, int d, int mode) {
    sorting::QuickSortRange(
        a, lo, hi, d,
        [mode](const QString& x, const QString& y) { return compareTexts(x, y, mode); }, 60);
}

void SchedulerClass::PartitionStrings(QStringList& a, int lo, int hi, int d, int mode,
                                      int& pivotAt) {
    pivotAt = sorting::Partition(a, lo, hi, d, [mode](const QString& x, const QString& y) {
        return compareTexts(x, y, mode);
    });
}

void SchedulerClass::InsertionSortStrings(QStringList& a, int lo, int hi, int d, int mode) {
    sorting::InsertionSort(a, lo, hi, d, [mode](const QString& x, const QString& y) {
        return compareTexts(x, y, mode);
    });
}

void SchedulerClass::RemoveDuplicate(StringCollection& EnumDupListItem,
                                     const QString& sFilePathName) {
    try {
        // Paths are compared after collapsing, so "a//b" and "a/b" are one item.
        const QString path = backuppaths::CollapseSlashes(sFilePathName);
        // Paths differing in letter case are different items here.
        for (const QString& item : EnumDupListItem)
            if (item == path) return;
        EnumDupListItem.Add(path);
    } catch (const std::exception&) {
    }
}

bool SchedulerClass::AvoidDuplicateListEntry(UniListView* ListViewObject,
                                             const QString& sFilePathName) {
    RowKind kind;
    const QString trimmed = platform::Trim(sFilePathName);
    const QString upper = trimmed.toUpper();
    // The placeholder texts are compared upper-cased, so they are rejected in any letter case.
    if (upper == QLatin1String("GRAYFOLDERLOGIC") || upper == QLatin1String("NO PATH FOUND\\") ||
        upper == QLatin1String("NO PATH FOUND/") || isAutomatic(trimmed))
        return false;
    try {
        kind = classify(sFilePathName, true);
        if (kind == RowKind::None) return false;
        const QString text = backuppaths::CollapseSlashes(sFilePathName);
        // Key and text are both the collapsed path; fillRow looks the file up by the trimmed,
        // uncollapsed path.
        lastRow_ = Required(ListViewObject)
                       ->AddItem(text, text, int(TreeViewControl->iconIndex(iconKey(kind))));
        fillRow(lastRow_, kind, trimmed);
    } catch (const std::exception&) {
        // True only when adding or describing the row raised an error; whatever was already set on
        // the row stays.
        return true;
    }
    return false;
}
