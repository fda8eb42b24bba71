#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/Runtime.h"
#include "platform/Shell.h"
#include "platform/VbError.h"
#include "platform/forms/Form.h"

void TransferClass::Trf_ViewFile(forms::Form* caller, const QString& document) {
    try {
        Options->WriteTrace(QStringLiteral("Enter Trf_ViewFile ") +
                            (caller ? caller->Name() : QString()) + document);
        DoEvents();
        DoEvents();
        platform::OpenResult r = platform::ShellOpen(document);
        bSkipActivateRefresh = true;
        DoEvents();
        DoEvents();
        if (r == platform::OpenResult::NotFound) throw VbError::FileNotFound();
        if (r != platform::OpenResult::Started) throw VbError(5, platform::OpenFailureReason(r));
        DoEvents();
        DoEvents();
        Options->WriteTrace(QStringLiteral("Exit Trf_ViewFile "));
    } catch (const std::exception& e) {
        MesgBox->MessageBox(QStringLiteral("Unable to open the file ") + document +
                                QStringLiteral("\r\nReason: ") + ErrDescription(e),
                            3, 0, strProductTitle);
    }
}
