// The session-log window's two row operations of the tree-model class: every row keeps the
// exact file name of its log, and both act on that name only, inside the Session folder.
#include "browser/TreeViewControl.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/LocalFolders.h"
#include "platform/VbError.h"
#include "platform/forms/UniListView.h"
#include "reports/SessionLogs.h"

namespace {

// Looks for the window's control named "LstSessionLogView" that is a UniListView. A control of
// that name of another kind is passed over. A window without such a list raises 438, which each
// caller below catches.
forms::UniListView* sessionList(forms::Form* refform) {
    for (forms::Control* c : refform->Controls())
        if (c->Name() == QLatin1String("LstSessionLogView"))
            if (auto* list = dynamic_cast<forms::UniListView*>(c)) return list;
    throw VbError(438, QStringLiteral("Object doesn't support this property or method"));
}

}  // namespace

// Because IsPlainFileName turns away "/", "." and "..", the Tag that comes back, joined to the
// Session folder, names an entry directly inside that folder. The refused Tag goes to the trace
// before error 52, so the bad name can be found later.
QString SessionLogOfRow(const forms::ListItem* row) {
    if (!row) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    if (!IsPlainFileName(row->Tag)) {
        Options->WriteTrace(QStringLiteral("Session log name refused: ") + row->Tag);
        throw VbError(52, QStringLiteral("Bad file name or number"));
    }
    return row->Tag;
}

// The path is built even when View is false, so a missing list, no selected row or a refused name
// still raises and is traced. Only with View set is the entry looked at without following links: a
// log gone meanwhile is skipped in silence, a link, folder or anything else is traced and not
// opened. Every error ends in the trace; none reaches the caller.
void TreeViewControlClass::GetSessionFileSelected_View(forms::Form* refform, bool View) {
    try {
        forms::UniListView* list = sessionList(refform);
        if (list->Count() == 0) return;
        const QString path =
            SessionFolder() + QLatin1Char('/') + SessionLogOfRow(list->SelectedItem());
        if (!View) return;
        switch (platform::EntryTypeNoFollow(path)) {
            case platform::EntryType::Missing:
                return;  // gone meanwhile: nothing to open
            case platform::EntryType::File:
                break;
            default:
                Options->WriteTrace(QStringLiteral("Session log not opened: ") + path);
                return;
        }
        Transfer->Trf_ViewFile(refform, path);
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in GetSessionFileSelected_View, Reason : ") +
                            QString::number(ErrNumber(e)) + QLatin1Char(' ') + ErrDescription(e));
    }
}

// Deletes the log of row nIndex only when that row is checked. Returns "" when the log is gone or
// nothing was to be done, else the text the window shows the user. The bool argument is not read.
QString TreeViewControlClass::GetSessionFileSelected_Delete(forms::Form* refform, bool,
                                                            int nIndex) {
    QString name;
    try {
        forms::UniListView* list = sessionList(refform);
        if (list->Count() == 0 || !list->Item(nIndex)->Checked()) return QString();
        name = SessionLogOfRow(list->Item(nIndex));
        // The row goes only with its log.
        DeleteSessionLogIfPresent(name);
        // Reached only when the delete did not raise, a log that was already gone included, so the
        // row of a vanished log is still taken out of the list.
        list->Remove(nIndex);
        return QString();
    } catch (const std::exception& e) {
        TraceError(
            e, QStringLiteral(
                   "in procedure GetSessionFileSelected_Delete of Class Module TreeViewControl"));
        // When the error came before the row's name was read (no list, no checked row, a refused
        // Tag), name is still empty here.
        return SessionLogNotDeletedText(name, e);
    }
}
