/*
 * Keeps the restore wizard's module state and the functions around its destination window.
 * OpenScreen accepts only "RWIZ", and only when no job is running. It sets the wizard flags and
 * runs the connection check in WelcomeSceenNext. Wiz_GetlocalSelectedItempath reads the
 * destination window's selected tree node through SelectedDestination and DestinationFromKey, and
 * turns any error into "". ExitWizard empties the transfer item sets, unloads the destination
 * window when the wizard is open and re-enables the main window.
 */
#include "restore/wizard.h"

#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "restore/frmreswizscr3.h"
#include "signin/clsController.h"

bool bExitingWizard = false;
QString strRestoreDestPath;
Global<wizardClass> wizard;

QString DestinationFromKey(const QString& key) {
    return objStrUtil->ReplaceAll(platform::Trim(objStrUtil->GetKeyField(3, key)),
                                  QStringLiteral("//"), QStringLiteral("/"));
}

QString SelectedDestination(forms::UniTreeViewMC* tree) {
    forms::TreeNode* node = tree ? tree->SelectedItem() : nullptr;
    // A missing tree raises the same error as a missing selection; Wiz_GetlocalSelectedItempath
    // catches it and returns "".
    if (!node) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    return DestinationFromKey(node->Key());
}

QString wizardClass::Wiz_GetlocalSelectedItempath() {
    QString result;
    try {
        Options->WriteTrace(QStringLiteral("Enter Wiz_GetlocalSelectedItempath"));
        result = SelectedDestination(frmreswizscr3->LocalTreeView);
        Options->WriteTrace(QStringLiteral("Exit Wiz_GetlocalSelectedItempath") + result);
    } catch (const std::exception& e) {
        Options->WriteTrace(
            QStringLiteral("Error Reason :") + ErrDescription(e) +
            QStringLiteral("in procedure Wiz_GetlocalSelectedItempath of Class Module wizard"));
        // Callers get "" both when nothing is selected and when reading fails, and cannot tell the
        // two apart.
        return QString();
    }
    return result;
}

void OpenScreen(QString screenName) {
    try {
        // Any other screen name, or a job reported by JobProgressCheck, returns with every flag
        // unchanged.
        if (screenName != QLatin1String("RWIZ") || JobProgressCheck()) return;
        strCurrentScreen.clear();
        bOpeningWizard = true;
        bRestoreWizardOpen = true;
        bExitingWizard = false;
        WelcomeSceenNext();
        Ruzud->setMousePointer(forms::vbDefault);
        bOpeningWizard = false;
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral(" in Open screen ") + QString::number(ErrNumber(e)) +
                            ErrDescription(e));
    }
}

void WelcomeSceenNext() {
    try {
        if (!bRestoreWizardOpen) return;
        // Two passes let queued window events run before bConnected is read.
        DoEvents();
        DoEvents();
        if (!bConnected) {
            // When the connection error text is non-empty, it is appended to message 522;
            // otherwise message 523 is shown alone.
            const QString reason = dav_geterrorstring();
            if (!reason.isEmpty())
                MesgBox->MessageBox(GetMessageText(522) + reason, 3, 0, strProductTitle);
            else
                MesgBox->MessageBox(GetMessageText(523), 3, 0, strProductTitle);
            bExitingWizard = true;
            bExitingWizard = false;
        }
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in WelcomeSceenNext. Reason: ") +
                            ErrDescription(e));
    }
}

bool ExitWizard(forms::Form*, bool&) {
    Options->WriteTrace(QStringLiteral("Enter ExitWizard "));
    // Each cleanup action runs on its own and any exception is swallowed, so one failing step
    // never stops the steps after it.
    auto step = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    step([] { bExitingWizard = true; });
    step([] { Transfer->Trf_ClearEnumBackupItemSet(); });
    step([] { Transfer->Trf_ClearEnumRestoreItemSet(); });
    step([] {
        if (bRestoreWizardOpen) {
            // The window is unloaded and the flag cleared only when the wizard was open, so a
            // second call does nothing here.
            frmreswizscr3.Unload();
            bRestoreWizardOpen = false;
        }
    });
    step([] { Ruzud->setEnabled(true); });
    step([] { Options->WriteTrace(QStringLiteral("Exit ExitWizard ")); });
    // Both parameters are ignored.
    return false;
}
