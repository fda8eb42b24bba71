#pragma once
// Opening a document or web address with the desktop's associated program: xdg-open started
// with an argument list, never through a shell.
#include <QString>
#include <QStringList>

namespace platform {

enum class OpenResult {
    Started,        // the opener ran (or is still running) without reporting a failure
    NotFound,       // the document does not exist
    NoAssociation,  // no program is set up for this kind of document
    Failed,         // the opener ran and reported a failure
    Refused,        // not an existing regular file or web address: nothing was run
    NoOpener        // the opener program is missing or could not be started
};

// Opens the target: an absolute path of an existing regular file, or an http/https address.
// Anything else is refused before any program runs.
OpenResult ShellOpen(const QString& target);

// Opens an existing folder (an absolute path) in the desktop's file manager.
OpenResult ShellOpenFolder(const QString& folder);

// Why target was not opened, in a sentence for the user ("" for Started).
QString OpenFailureReason(OpenResult result);

// The opener program and its leading arguments (default: "xdg-open"); tests put a recorder in.
void SetShellOpener(const QStringList& programAndArgs);
QStringList ShellOpener();

// True when target is an http or https address with a host.
bool IsWebAddress(const QString& target);

}  // namespace platform
