#pragma once
// Which session log a restore wrote. The engine names the log of the last restore in the
// details file (OrvaneDetails.ini, section "Orvane", key "SessionFileRestore"); a restore whose
// log could not be written (or named) leaves the name of an earlier restore's log there, which
// is never offered as this restore's. Why it could not is in the engine's own log.
#include <QString>

// What is known before a restore: the log the details file names (readable is false, with
// error, when the details file could not be read), and how far the engine log reaches. Each
// restore's log has a name of its own (the engine never writes over a log).
struct RestoreLogMark {
    QString named;
    bool readable = true;
    QString error;
    qint64 engineLogSize = 0;
};
RestoreLogMark MarkRestoreLog();

// The session log of the restore run since the mark; "" when it cannot be told to be this
// restore's own, with *why saying why: the engine log's reason ("the session log cannot be
// written: ..."), the details file that could not be read (before or after the restore), or
// that the restore named no log of its own.
QString RestoreSessionLog(const RestoreLogMark& mark, QString* why);

// What the user is told when a restore has no session log to view.
QString NoRestoreLogText(const QString& why);
