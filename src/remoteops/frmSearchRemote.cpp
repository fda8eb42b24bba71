#include "remoteops/frmSearchRemote.h"

#include "core/Globals.h"
#include "platform/Runtime.h"
#include "platform/VbStrings.h"

forms::FormRef<frmSearchRemoteForm> frmSearchRemote;

frmSearchRemoteForm::frmSearchRemoteForm() : Form(QStringLiteral("frmSearchRemote")) {}

void frmSearchRemoteForm::Form_Load() { setCaption(strProductTitle); }

bool frmSearchRemoteForm::UpdateProgress(const QString& sItem) {
    DoEvents();
    DoEvents();
    if (platform::Trim(sItem).toLower() == QLatin1String("2")) return true;
    platform::Sleep(100);
    return false;
}
