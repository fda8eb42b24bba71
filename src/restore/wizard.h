#pragma once
// The restore wizard's module: its flags, the destination of the node chosen in the
// destination window, opening a wizard screen by name and leaving the wizard.
#include <QString>

#include "platform/Global.h"

namespace forms {
class Form;
class UniTreeViewMC;
}  // namespace forms

// ExitWizard has run (it stays set until OpenScreen opens the wizard again).
extern bool bExitingWizard;
// The destination of the restore that was started last.
extern QString strRestoreDestPath;

class wizardClass {
  public:
    // The destination folder of the node selected in the destination window's local tree; ""
    // when it cannot be read.
    QString Wiz_GetlocalSelectedItempath();
};
extern Global<wizardClass> wizard;

// The destination rule: key field 3 (a drive's key is its own path), trimmed, every "//"
// collapsed to "/".
QString DestinationFromKey(const QString& key);
// The destination rule on the node selected in a tree; raises error 91 when none is selected.
QString SelectedDestination(forms::UniTreeViewMC* tree);

// Opens a wizard screen by name; only "RWIZ" (the restore wizard) is known.
void OpenScreen(QString screenName);
// The connection check of the wizard's first step.
void WelcomeSceenNext();
// Leaves the wizard: empties the item sets and enables the main window. Always False.
bool ExitWizard(forms::Form* window, bool& flag);
