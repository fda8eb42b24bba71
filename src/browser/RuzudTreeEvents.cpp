// The main window's handlers of its remote tree: expanding lists a folder on first use behind
// the please-wait window and shows the open-folder image, collapsing shows the closed one, a
// right click opens the context menu, clicks set which context items are enabled, a check
// selects its node, moving over the tree rests the toolbar, and a drag over it moves the
// selection.
#include <QApplication>
#include <QPointer>

#include "browser/PreStatus.h"
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/modGeneral.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/forms/Screen.h"
#include "signin/Login.h"

using forms::TreeNode;

namespace {
QString where(const char* proc) {
    return QStringLiteral("in procedure ") + QLatin1String(proc) + QStringLiteral(" of Form Ruzud");
}

using vb::step;

long icon(const char* key) {
    return TreeViewControl->iconIndex(QString::fromLatin1(key));
}

// Gives a node an image by key; the selected image follows, so that a selected node shows it.
void setNodeImage(TreeNode* node, const char* key) {
    const long img = icon(key);
    node->setImage(img);
    node->setSelectedImage(img);
}

// The please-wait window shows only while the sign-in window is not on screen, no restore runs
// and the restore wizard is not open.
bool pleaseWaitAllowed() {
    const bool signingIn = Login.IsLoaded() && Login.instance()->Visible();
    return !signingIn && !bRestoreRunning && !bRestoreWizardOpen;
}
}  // namespace

void RuzudForm::CreateTreeEvents() {
    forms::UniTreeViewMC* tv = ColumnRemoteTreeView;
    tv->onBeforeExpand = [this](TreeNode* n) { ColumnRemoteTreeView_BeforeExpand(n); };
    tv->onCollapse = [this](TreeNode* n) { ColumnRemoteTreeView_Collapse(n); };
    tv->onMouseDown = [this](int b, int s, int x, int y) {
        ColumnRemoteTreeView_MouseDown(b, s, x, y);
    };
    tv->onMouseMove = [this](int b, int s, int x, int y) {
        ColumnRemoteTreeView_MouseMove(b, s, x, y);
    };
    tv->onNodeCheck = [this](TreeNode* n) { ColumnRemoteTreeView_nodeCheck(n); };
    tv->onNodeNotify = [this](TreeNode* n) { ColumnRemoteTreeView_NodeNotify(n); };
    tv->onNodeClick = [this](TreeNode* n) { ColumnRemoteTreeView_NodeClick(n); };
    tv->onOLEDragOver = [this](float x, float y) { ColumnRemoteTreeView_OLEDragOver(x, y); };
}

void RuzudForm::ColumnRemoteTreeView_BeforeExpand(TreeNode* node) {
    // Disabling the window takes the keyboard focus from the tree; it gets it back at the end.
    QPointer<QWidget> focus = QApplication::focusWidget();
    step([] { Transfer->Trf_DisableComponent(); });
    if (node->Text() != QLatin1String("My Orvane")) {
        const bool wait = pleaseWaitAllowed();
        if (wait) {
            step([] { PreStatus->Show(forms::vbModeless); });
            step([] { PreStatus->status->setCaption(QStringLiteral("Loading ...")); });
            step([this] {
                PreStatus->Refresh();
                if (window()) window()->repaint();
            });
        }
        step([&] { TreeViewControl->PopulateRemoteFolder(node, false, false); });
        if (wait) {
            step([] { PreStatus.Unload(); });
            step([this] {
                if (window()) window()->repaint();
            });
        }
        step([&] {
            if (node->ChildCount() > 0 && node->Image() == icon("folder"))
                setNodeImage(node, "openfolder");
        });
    }
    // Children just listed under a checked folder show checked too.
    step([&] {
        if (node->CheckState() == forms::tvChecked) TreeViewControl->RefreshColChildChecks(node);
    });
    step([&] { node->setSelected(true); });
    step([] { Transfer->Trf_EnableComponent(); });
    step([&] {
        if (focus && window() && focus->window() == window() && focus->isEnabled()) {
            // A window system that made the please-wait window the active one gives the
            // activation back with the focus.
            if (!window()->isActiveWindow()) window()->activateWindow();
            focus->setFocus(Qt::OtherFocusReason);
        }
    });
}

void RuzudForm::ColumnRemoteTreeView_Collapse(TreeNode* node) {
    step([&] {
        if (node->Image() == icon("openfolder")) setNodeImage(node, "folder");
    });
    step([&] { node->setSelected(true); });
}

void RuzudForm::ColumnRemoteTreeView_MouseDown(int Button, int, int X, int Y) {
    try {
        // The menu opens where the click was made, which is where the pointer is, unless the
        // click was kept during a wait and the pointer has moved on since.
        if (Button == 2)
            popmnuremote->Popup(ColumnRemoteTreeView->view()->viewport()->mapToGlobal(
                QPoint(forms::TwipsToPxX(X), forms::TwipsToPxY(Y))));
    } catch (const std::exception& e) {
        TraceError(e, where("ColumnRemoteTreeView_MouseDown"));
    }
}

void RuzudForm::ColumnRemoteTreeView_MouseMove(int, int, int, int) {
    if (bDisconnected) return;
    step([&] { bTreeHover = true; });
    step([] { platform::Sleep(3); });
    step([&] { ResetToolbarImages(0); });
    step([] { DoEvents(); });
}

void RuzudForm::ColumnRemoteTreeView_nodeCheck(TreeNode* node) {
    // Spreading the check state is the tree's own work.
    try {
        node->setSelected(true);
    } catch (const std::exception& e) {
        TraceError(e, where("ColumnRemoteTreeView_nodeCheck"));
    }
}

void RuzudForm::ColumnRemoteTreeView_NodeNotify(TreeNode* node) {
    step([&] {
        if (node->Image() == icon("openfolder")) setNodeImage(node, "folder");
    });
    step([&] { mnuGetSize->setEnabled(node->Image() == icon("folder")); });
}

void RuzudForm::ColumnRemoteTreeView_NodeClick(TreeNode* node) {
    step([&] { node->setSelected(true); });
    step([&] {
        const long img = node->Image();
        mnuGetSize->setEnabled(img == icon("folder") || img == icon("openfolder"));
    });
    step([&] { popmnufindremote->setEnabled(node->Image() != icon("file")); });
    step([&] { popmnucopyremote->setEnabled(node->Image() != icon("kestrix")); });
    step([&] {
        if (node->Image() == icon("file")) popmnupasteremote->setEnabled(false);
    });
    step([&] {
        const bool ordinary = !node->Key().contains(QLatin1String("/BackUp_nightly."));
        popmnuRenameRemote->setEnabled(ordinary);
        popmnucreateremdir->setEnabled(ordinary);
    });
}

void RuzudForm::ColumnRemoteTreeView_OLEDragOver(float x, float y) {
    try {
        if (JobProgressCheck()) return;
        if (TreeNode* under = ColumnRemoteTreeView->HitTest(int(x), int(y))) {
            // The selection shows under the pointer while the tree does not have the focus.
            ColumnRemoteTreeView->setHideSelection(false);
            under->setSelected(true);
        }
        if (VbRound(y) % 200 == 0) ColumnRemoteTreeView->Refresh();
    } catch (const std::exception& e) {
        TraceError(e, where("ColumnRemoteTreeView_OLEDragOver"));
    }
}
