#pragma once
// Start-up, the single-instance guard, the job check and small helpers used everywhere.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <array>

#include "platform/Collection.h"
#include "platform/Registry.h"

// The program's entry: single instance, titles, then the sign-in window. Returns false when
// another instance runs (the process then ends without showing or writing anything). The hidden
// main window that setting the titles loads is built once the sign-in window has painted itself
// for the first time, so the user sees that window without waiting for the main one; anything
// that reaches the main window before then loads it at once.
bool Main();
bool MakeSingleInstance(const QString& name);
// Sets the product title and the main window's About caption (loading it hidden).
void SetProductTitles();

// The per-session preparation at each sign-in the account server accepted (date format,
// temporary-folder setting, data folder, session counter). Ends the process when another copy
// of the client runs.
void InitApplication();
// The session counter's stored text as a number: 0 when empty, not a whole number or out of
// the counter's range.
short SessionCounterValue(const QString& stored);
// A number as the runtime writes it for the user's locale (up to 15 significant digits, the
// locale's decimal separator, no grouping).
QString NumberText(double value);

// True while a restore or a remote search runs.
bool JobProgressCheck();
// Removes every item of the collection.
void ClearBacksetData(StringCollection& col);
// The text up to its first CR, then up to its first NUL.
QString StripNull(const QString& text, bool flag = false);

// ---- General utilities ----

// The byte count as text with two decimals (regional settings) and " GB", " MB", " KB" or
// " B"; a count equal to a unit stays in the lower unit. "0 KB" on failure.
QString GetProperSizeValue(double bytes);
// The inverse for texts such as "1.50 KB"; 0 when the text cannot be read.
double GetSizeinBytes(const QString& text);
// Operating-system version answers.
long getVersion();
bool IsXP();
long getMajorVersion();
long getMinorVersion();
// The part of a remote path below "/Files/" (from the seventh character when there is none),
// converted for display unless raw or while deleting from the search results.
QString GetRemotePath(const QString& path, bool raw);
// The system folder ("" when it cannot be read).
QString GetWindowDir();
// Copies the text's UTF-16 bytes into a fixed field of n bytes, ending with at least two zero
// bytes; an empty text leaves the field alone. The field must hold n bytes (error 9 otherwise).
void StrToByteArray(const QString& text, QByteArray& field, long n);
// A copy of a NUL-terminated UTF-16 string; "" for a null pointer.
QString PtrToString(const char16_t* text);
// Exclusion test of the tree builders; drops one trailing "/" from the caller's path.
bool IsExcluded(QString& path, const QString& kind);

// ---- Path files and registry values ----

// One-line value files under the data folder: <data folder>/<key>/<file name by type>.
// WritePathFile replaces the file through a temporary (the old one stays when the new one
// cannot be written whole); false, with a trace line, when the value was not stored.
bool WritePathFile(const QString& key, const QString& value, short type);
QString ReadPathFile(const QString& key, short type);
// Removes a path file and, for secure values (type 1), the registry value that stands in for
// it; nothing happens for a key that is not one plain name. False, with a trace line, when
// something that was there could not be removed.
bool RemovePathFile(const QString& key, short type);
// Values under "Software\OVZav" in the hive the OS version chooses. The write answers false,
// with a trace line, when the value was not stored.
bool WriteProfileToRegistry(const QString& name, const QString& data);
QString ReadProfilefromRegistry(const QString& name);
// Reads a value of any key: text, 32-bit number, byte, 16-bit 0 or empty (an invalid QVariant).
QVariant RegGetValue(const platform::RegKey& base, const QString& subkey, const QString& name);
QString QueryValue(const platform::RegKey& hive, const QString& subkey, const QString& name);
void QueringRegValue(const platform::RegKey& key, const QString& name, QVariant& value);
// Writes a value of an existing key (the key is not created); type 1 text, 4 number. False,
// with a trace line, when the registry file could not be read or written (a missing key is no
// failure: it takes no value).
bool Setkeyvalue(const platform::RegKey& hive, const QString& subkey, const QString& name,
                 const QVariant& value, int type);
long SetValueEx(const platform::RegKey& key, const QString& name, int type, const QVariant& value);
// Starting the client when the user logs in.
// Each answers false, with a trace line, when the entry could not be written or removed.
bool AddRunEntry();
bool RemoveRunEntry();
// The client's registry store and the hive of its own values.
platform::RegistryStore ClientRegistry();
platform::RegHive ProfileHive();

// ---- Time zones and date conversion ----

// The date text moved by the offset (+HHMM / -HHMM), in the general date-and-time form.
QString ConvertStdTime(const QString& dateText, const QString& zoneName, const QString& offset);
// The offset in seconds as decimal text ("19800" when it cannot be read).
QString Secondcalculation(const QString& offset);
// Fills the time-zone table.
void AssignDataToArray();
extern std::array<QString, 82> arrTimeZone;

// ---- Process control ----

// True when a process of the same user with exactly this executable name runs (and, with
// terminate, has been ended). The name compares without regard to case; a name ending in
// ".exe" also matches the executable without that extension.
bool FindProcess(const QString& target, bool terminate, long versionHint = 0);
void EnableDebugPrivilege(bool enable);
