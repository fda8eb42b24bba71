#pragma once
// Opening a document or web address with the desktop's associated program: xdg-open started
// with an argument list, never through a shell.
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

enum class OpenResult {
    Started,        // the opener ran (or is still running) without reporting a failure
    NotFound,       // the document does not exist
    NoAssociation,  // no program is set up for this kind of document
    Failed,         // the opener ran and reported a failure
    Refused,        // not an existing regular file or web address: nothing was run
    NoOpener,       // the opener program is missing or could not be started
    StillRunning    // the opener had not ended after its first 3 s; it may still fail
};

// How an opener that was still running after its first 3 s ended: called from the event loop
// once it has ended, with Started when it reported no failure.
using LateOpenerEnd = std::function<void(OpenResult)>;

// Opens the target: an absolute path of an existing regular file, or an http/https address.
// Anything else is refused before any program runs. The opener usually ends at once; one that
// is still running after 3 s (it may wait for the program it started) is left to finish on its
// own: with lateEnd given, the answer is then StillRunning and lateEnd hears how it ends;
// without it, the answer is Started.
OpenResult ShellOpen(const QString& target, LateOpenerEnd lateEnd = {});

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
