// The ways into the search window from the main window: Enter in the search box and the
// search button (with a key typed in the box the search starts at once over the whole backup;
// without one the window opens on the selected folder), and the remote tree's pop-up Search.
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/modGeneral.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "remoteops/frmSearchRemote.h"

namespace {
using vb::step;

const QString kPlaceholder = QStringLiteral("Search for files/folders");
const QString kMyOrvane = QStringLiteral("My Orvane/");

// The search scope of the tree's selection: "My Orvane/" and a selected folder's display path
// below the files root (field 5 of its key); "My Orvane/" alone, the whole backup, when nothing,
// a file or the root is selected (a file cannot be searched in).
QString scopeOf(forms::TreeNode* node) {
    if (!node || node->Image() == TreeViewControl->iconIndex(QStringLiteral("file")) ||
        node->Image() == TreeViewControl->iconIndex(QStringLiteral("kestrix")))
        return kMyOrvane;
    return kMyOrvane + GetRemotePath(objStrUtil->GetKeyField(5, node->Key()), false);
}
}  // namespace

void RuzudForm::LaunchSearch() {
    if (JobProgressCheck() || bDisconnected) return;
    step([] { frmSearchRemote->Load(); });
    step([] { frmSearchRemote->lbl_Searching->setCaption(QString()); });
    step([&] {
        frmSearchRemote->lblSearchpath->setCaption(scopeOf(ColumnRemoteTreeView->SelectedItem()));
    });
    const QString typed = txtSearchText->Text();
    const QString key = platform::Trim(typed).toLower();
    if (!key.isEmpty() && key != kPlaceholder.toLower()) {
        // A search typed in the main window covers the whole backup.
        step([&] { frmSearchRemote->txt_Searchkey->setText(typed); });
        step([] { frmSearchRemote->lblSearchpath->setCaption(kMyOrvane); });
        frmSearchRemote->bSearchFromMainScreen = true;
        frmSearchRemote->bSingleCall = true;
    } else {
        step([] { frmSearchRemote->LblDisplayNumFiles->setCaption(QString()); });
    }
    step([] { frmSearchRemote->Show(forms::vbModal); });
}

void RuzudForm::popmnufindremote_Click() {
    if (JobProgressCheck()) return;
    step([] { frmSearchRemote->Load(); });
    // The item stays enabled when the keyboard moves the selection from a folder onto a file;
    // the scope follows the selection as in LaunchSearch.
    step([&] {
        frmSearchRemote->lblSearchpath->setCaption(scopeOf(ColumnRemoteTreeView->SelectedItem()));
    });
    step([] { frmSearchRemote->Show(forms::vbModal); });
}
