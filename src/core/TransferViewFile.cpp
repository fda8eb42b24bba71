/*
 * Hands a document or page to the system opener and reports how that went. A start within the
 * first wait returns quietly. A still-running opener gets a notice to the user, and the callback
 * writes any later failure to the trace. Not-found and other failures become a message box with
 * the reason. The shared flag bSkipActivateRefresh is set as soon as the opener has been asked,
 * whatever it answered.
 */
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
        // An opener that is still at work after its first seconds may fail later: the user is
        // told that now, and the trace how it ended.
        platform::OpenResult r =
            platform::ShellOpen(document, [document](platform::OpenResult end) {
                // The callback also hears a late end; a late success stays silent, so only
                // failures are traced.
                if (end == platform::OpenResult::Started) return;
                Options->WriteTrace(QStringLiteral("Error in Trf_ViewFile: ") + document +
                                    QStringLiteral(" was not opened. Reason: ") +
                                    platform::OpenFailureReason(end));
            });
        bSkipActivateRefresh = true;
        DoEvents();
        DoEvents();
        // This path returns without the exit trace.
        if (r == platform::OpenResult::StillRunning) {
            MesgBox->MessageBox(
                QStringLiteral("%1 was handed to the program that opens files and web pages "
                               "(%2), which has not finished yet: it may still fail to open it. "
                               "If it does not open, the trace file tells why.")
                    .arg(document, platform::ShellOpener().value(0)),
                0, 0, strProductTitle);
            return;
        }
        // Both throws land in the catch below, which shows their description in the message box.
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
