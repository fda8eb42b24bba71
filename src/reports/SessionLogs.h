#pragma once
// The session logs that the engine writes into the data folder's "Session" folder, one text file
// per session, named "<type> mm-dd-yyyy  HH-MM-SS.txt" ("Restore 03-05-2024  10-20-30.txt").
// The pieces of the session-log window that need no window: which names are logs, the texts
// of a log's row, the listing order and the removal of one log.
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace forms {
class ListItem;
}

// <data folder>/Session.
QString SessionFolder();

// True when name has the session-log layout exactly: a type word (no blank, no control
// character), one blank, the date as "mm-dd-yyyy", two blanks, the time as "HH-MM-SS" (digits
// where the pattern has digits) and ".txt" (any letter case).
bool IsSessionLogName(const QString& name);
// The type word: the name before its first blank, blanks trimmed.
QString SessionLogType(const QString& name);
// The types of backup kinds that the list leaves out ("KXSystemState", "KXExchBrick",
// "KXOracleLog"; exact comparison).
bool IsUnlistedSessionLogType(const QString& type);

// The date-and-time text of a name that the sort key is built from: the first 11 characters
// after the type (the date and a blank) and the next 9 (a blank and the time) with every "-"
// made ":" ("03-05-2024  10:20:30").
QString SessionLogKeyText(const QString& name);

// The names of the listable logs in the folder, newest first by sort key; of two names with
// the same key the one the folder walk finds later comes first. Listed are regular files (not
// links, not folders) with the layout above whose type is not one of the unlisted ones.
// beforeEach runs before each entry of the walk (the window lets events run there). A missing
// folder (or anything but a folder in its place) lists nothing. A folder that cannot be read,
// also part-way, or a log that cannot be looked at, raises 70 or 75: the part that was seen
// is not the list.
QStringList ListSessionLogNames(const QString& folder,
                                const std::function<void()>& beforeEach = {});
// What the window tells the user when the session logs could not be listed, and why.
QString SessionLogsNotReadText(const std::exception& e);

// The texts of a log's row: "Start Time" (the 21 characters from the first blank on: a blank,
// the date, two blanks, the time, dashes kept), "Description" ("Interactive Restore " for a
// Restore log, "Schedule " for a Schedule log, "" otherwise), the small icon's number (2
// Restore, 1 Schedule, 0 none) and the hidden sort column, built from the "Start Time" text.
QString SessionLogStartTime(const QString& name);
QString SessionLogDescription(const QString& name);
int SessionLogIcon(const QString& name);
QString SessionLogSortColumn(const QString& startTime);

// The paging caption for positions first to last of count logs ("51 to 100 of 134"); "" for
// no logs.
QString SessionLogPageCaption(int first, int last, int count);

// True when name is one plain path component: not empty, no "/", no NUL, not "." or "..".
bool IsPlainFileName(const QString& name);
// True when path names a regular file (not a link) inside the Session folder, which must itself
// be a folder and not a link.
bool IsSessionLogFile(const QString& path);

// The exact file name a row of the session-log list keeps in its Tag. Raises 91 for no row and
// 52 ("Bad file name or number", with a trace line) when the name is not one plain component.
QString SessionLogOfRow(const forms::ListItem* row);

// Deletes the log of that exact name in the Session folder, never forced: raises 53 when it is
// missing, 70 when it is read-only (its owner may not write it), is not a regular file (a link
// is not followed, a folder is not removed) or removing it is denied, 75 with the system's
// reason when looking at it or removing it fails otherwise, and 52 ("Bad file name or number")
// when the name is not one plain component.
void DeleteSessionLog(const QString& name);
// The same, except that a log gone meanwhile is passed over without a word.
void DeleteSessionLogIfPresent(const QString& name);
// What the window tells the user when a log could not be deleted: its name and why.
QString SessionLogNotDeletedText(const QString& name, const std::exception& e);
