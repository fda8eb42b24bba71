#pragma once
// Opening a document or web address with the desktop's associated program: xdg-open started
// with an argument list, never through a shell.
#include <QString>
#include <QStringList>

namespace platform {

enum class OpenResult {
    Started,         // the opener ran (or is still running) without reporting a failure
    NotFound,        // the document does not exist
    NoAssociation,   // no program is set up for this kind of document
    Failed           // the opener could not be started or failed otherwise
};

// Opens the target: an absolute path of an existing regular file, or an http/https address.
// Anything else is refused with Failed before any program runs.
OpenResult ShellOpen(const QString& target);

// The opener program and its leading arguments (default: "xdg-open"); tests put a recorder in.
void SetShellOpener(const QStringList& programAndArgs);
QStringList ShellOpener();

// True when target is an http or https address with a host.
bool IsWebAddress(const QString& target);

}  // namespace platform
