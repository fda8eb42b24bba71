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
        switch (r) {
            case platform::OpenResult::Started:
                break;
            case platform::OpenResult::NotFound:
                throw VbError::FileNotFound();
            case platform::OpenResult::NoAssociation:
                // There is no system-wide "Open With" chooser to fall back on here; say so.
                throw VbError(
                    5, QStringLiteral("No program is set up to open this kind of document."));
            case platform::OpenResult::Failed:
                throw VbError(5, QStringLiteral(
                                     "Only existing files and web pages (http, https) can be opened."));
        }
        DoEvents();
        DoEvents();
        Options->WriteTrace(QStringLiteral("Exit Trf_ViewFile "));
    } catch (const std::exception& e) {
        MesgBox->MessageBox(QStringLiteral("Unable to open the file ") + document +
                                QStringLiteral("\r\nReason: ") + ErrDescription(e),
                            3, 0, strProductTitle);
    }
}
