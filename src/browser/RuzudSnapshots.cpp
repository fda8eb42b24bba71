// The file snapshots switch: the toolbar's Snapshots button flips the profile value "FILEVER"
// ("1" shown, "0" or missing hidden) and the engine is asked to show or hide earlier versions;
// at exit and at sign-out shown snapshots are switched off again.
#include "browser/PreStatus.h"
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/modGeneral.h"
#include "platform/VbError.h"
#include "signin/clsController.h"

QString strFileVer;

namespace {
using vb::step;

QString fileVer() {
    return Transfer->Trf_ReadUserProfile(QStringLiteral("FILEVER"));
}
void setFileVer(const char* v) {
    Transfer->Trf_WriteUserProfile(QStringLiteral("FILEVER"), QString::fromLatin1(v), false);
}
// The stored value read as a number, as the runtime reads "1", " 1" or "1.0".
int asNumber(const QString& v) {
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    return ok ? int(d) : 0;
}

// How long the please-wait window stays up after the engine has answered (milliseconds).
constexpr int kSettleMs = 2000;
}  // namespace

void RuzudForm::ToggleFileSnapshots() {
    if (JobProgressCheck()) return;
    step([] { strFileVer = fileVer(); });
    step([] { setFileVer(strFileVer == QLatin1String("1") ? "0" : "1"); });
    step([] { ApplyFileversioning(false); });
    step([&] {
        AssignListPicture(Pic_Snap, ImageList1QM,
                          fileVer() == QLatin1String("1") ? QStringLiteral("snap_sunken")
                                                          : QStringLiteral("snap_reg"));
    });
}

void ApplyFileversioning(bool bExit) {
    QString v;
    step([&] { v = fileVer(); });
    if (v.isEmpty()) return;
    if (bExit) {
        if (asNumber(v) == 1) {
            bool off = false;
            step([&] { clsController->Cont_EnableVersioning(off); });
            step([] { setFileVer("0"); });
        }
        return;
    }
    if (v == strFileVer) return;

    step([] { PreStatus->Show(forms::vbModeless); });
    step([] { PreStatus->Refresh(); });
    step([] { PreStatus->Animation1->Play(); });
    short operation = 0;
    short answer = -1;
    const bool showing = asNumber(v) == 1;
    step([&] {
        PreStatus->status->setCaption(showing ? QStringLiteral("Loading file-snapshots...")
                                              : QStringLiteral("Hiding file-snapshots..."));
    });
    step([] { PreStatus->Refresh(); });
    operation = showing ? 1 : 2;
    step([&] {
        bool enable = showing;
        answer = clsController->Cont_EnableVersioning(enable);
    });
    if (!showing) step([] { setFileVer("0"); });

    // The window stays a moment after the engine's answer; its strip keeps moving meanwhile.
    step([] { PauseKeepingPleaseWaitAlive(kSettleMs); });
    step([] { PreStatus.Unload(); });

    switch (answer) {
        case 0:
            step([&] {
                MesgBox->MessageBox(GetMessageText(operation == 1 ? 517 : 518), 0, 0,
                                    strProductTitle + QStringLiteral(" : File-Snapshots "));
            });
            step([] { setFileVer("0"); });
            break;
        case 1:
            step([&] {
                Ruzud->Pic_Snap->setToolTipText(operation == 1 ? QStringLiteral("Hide Snapshots")
                                                               : QStringLiteral("Show Snapshots"));
            });
            step([] { Ruzud->ColumnRemoteTreeView->ClearNodes(); });
            step([] {
                TreeViewControl->PopulateRemoteTreeView(Ruzud.instance(),
                                                        Ruzud->ColumnRemoteTreeView, false, true,
                                                        false, false, false);
            });
            break;
        case 2:
            step([] { Ruzud->Pic_Snap->setToolTipText(QStringLiteral("Show Snapshots")); });
            step([] { MesgBox->MessageBox(GetMessageText(519), 0, 0, strProductTitle); });
            step([] { setFileVer("0"); });
            break;
        default:
            break;
    }
}
