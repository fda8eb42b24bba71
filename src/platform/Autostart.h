#pragma once
// Starting a program when the user logs in: an XDG autostart entry, the file
// <autostart folder>/<id>.desktop, where the autostart folder is $XDG_CONFIG_HOME/autostart
// (an absolute $XDG_CONFIG_HOME only) or ~/.config/autostart.
#include <QString>

namespace platform {

QString AutostartFolder();
// Writes the entry that runs the program (an absolute path) with no arguments. Raises VbError
// 5 for an id that is not one plain file name or a program path that an entry cannot hold
// (relative, or with a control character), and the file errors of writing (70, 57); the entry
// is replaced through a temporary file, so on any failure the old entry stays as it was.
void WriteAutostartEntry(const QString& id, const QString& displayName, const QString& program);
// Removes the entry; a missing entry is no error.
void RemoveAutostartEntry(const QString& id);
// The program path as one argument of an entry's Exec key: in double quotes with ", `, $ and the
// backslash escaped, then written as a desktop-entry string (backslashes doubled again) with
// "%" doubled.
QString DesktopExecArgument(const QString& arg);

}  // namespace platform
