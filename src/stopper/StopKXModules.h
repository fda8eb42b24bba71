#pragma once
// The uninstall stopper: ends the running client and the product's helper processes, then
// starts the uninstaller "unins000" of its own folder with the stopper's own arguments. Besides
// that, the service log of the product family's background service.
#include <QString>
#include <QStringList>

class NTService;

namespace stopper {

// The executables the stopper ends, in this order.
QStringList ProcessNames();
// True when a running executable is the wanted one: the same name, or the same name with or
// without ".exe", compared without regard to case. A name that only begins like the wanted
// one never matches.
bool ExeNameMatches(const QString& exeName, const QString& wanted);

// True when the arguments, joined by blanks, are more than blanks: only then is the uninstaller
// started.
bool HasCommandLine(const QStringList& arguments);

// The program: ends every process of the list (only the user's own, never itself) and waits
// for each to end; then, when the arguments are not all blank, starts the uninstaller with
// exactly these arguments, detached, without a shell. Returns the exit code (always 0).
int Main(const QStringList& arguments);

// The stopper's one service object, created on first use.
NTService& objService();

// The text cut before its first NUL.
QString StripNulls(const QString& text);
// Records the debug privilege of the own process (the user's own processes need none here).
void EnableDebugPrivilege(bool enable);

// Appends one entry to "KXUNICODE/KXWServiceLog.txt" of the program folder: the level text
// (0 Information, 1 Success, 2 Error), the date and time as mm/dd/yyyy hh:mm:ss with the
// locale's separators, " : " and the message. A blank message or another level appends an
// empty line. A missing folder means nothing is written.
void WriteServiceLog(const QString& message, int level);
QString ServiceLogPath();

}  // namespace stopper
