#pragma once
// The Options class: the log writers (the trace file, a plain diary of procedure entries, exits
// and trapped errors, and the transfer log, levelled and time-stamped lines of what the user
// did), and the backup side's option queries, archive attributes, flag files and time-zone
// conversions (their code is in backupside/).
#include <QDateTime>
#include <QString>
#include <exception>

#include "platform/Global.h"

struct TimeZoneRecord;

class OptionsClass {
  public:
    // ---- Backup option queries (profile values and the main window's AutoUnZip item) ----
    bool Opt_IsIncremental();  // always true
    bool Opt_IsMirroring();    // "MIRROR" is "1"
    bool Opt_IsZip();          // always false
    bool opt_IsUnzip();        // the AutoUnZip menu item is checked
    // "ENCON" followed by the signed-in account name is "1"; false before a sign-in.
    bool Opt_IsEnc();
    // "SyncBackupRestore" is a number other than 0 and the user confirms the warning (message
    // 406); a No stores "0".
    bool Opt_Syncbackup();

    // Kinds: 0 Information, 1 Success, 2 Error, 3 Debug, 4 an empty line and then Information;
    // any other kind writes an empty line.
    void Opt_WriteInto_TransferLog(const QString& LogMsg, short bval = 0);
    void Opt_WriteInto_SchErrorLog(const QString& ErrLogMsg);
    void WriteTrace(const QString& TraceMsg);
    void Opt_Clear_ErrorLog();
    void Opt_Clear_TransferLog();

    // The archive attribute of a file (platform/FileAttributes.h): whether it is set; clearing
    // it (true when it is clear afterwards); setting it when it is clear (true only when this
    // call set it). A file whose attributes cannot be read answers false.
    bool Opt_getarchbitval(const QString& filepath);
    bool Opt_setarchbitval(const QString& filepath);
    bool Opt_resetarchbitval(const QString& filepath);
    // Summaries of the chosen options: "Options : Compress, Incremental, Mirroring File
    // Encryption" and the like.
    QString Opt_MakeBakOptionStr(bool compress, bool incremental, bool mirroropt,
                                 bool encopt = false);
    QString Opt_MakeResOptionStr(bool uncompress, bool incremental, bool mirroropt);
    // The one-line flag files (platform/FlagFiles.h); a relative path is taken in the program
    // folder.
    QString ReadFirstBit(const QString& sFilePathName);
    void WriteFirstBit(const QString& sFilePathName, const QString& sBitInfo);

  private:
    friend class OptionsPrivateAccess;  // the tests of the time-zone helpers
    // Time-zone conversions with a zone record (backupside/TimeZoneRecord.h). Dates carry no
    // zone of their own (Qt::UTC stands for "as written"). Each traps its failures with the
    // trace line "<name> , Reason: <description>" and returns what it had so far.
    bool opt_IsDayLight(const QDateTime& date, const TimeZoneRecord& tz);
    QDateTime opt_LocalDateToUTC(const QDateTime& localDate, const TimeZoneRecord& tz);
    // The n-th given weekday (0 Sunday to 6 Saturday) of the month; the last one when the
    // month has fewer; the zero date (12/30/1899) when the month has none.
    QDateTime opt_WeekDayToDate(short year, short month, short dayOfWeek, short n);
    QDateTime opt_UTCToLocalDate(const QDateTime& utcDate, const TimeZoneRecord& tz);
    QString opt_StripNulls(const QString& text);
};

extern Global<OptionsClass> Options;

// Cuts both logs back to an empty file when they have grown past 100000 bytes.
void CheckLogFileSizes();

// File names of the logs in the data folder.
QString TraceFilePath();
QString TransferLogPath();
QString SchErrorLogPath();
QString ErrorLogPath();

// The trace line of an error trap: "Error Reason :", the description and the procedure text
// (e.g. "in procedure Cont_login of Class Module clsController").
void TraceError(const std::exception& e, const QString& where);
// The end of a trace line about a settings file that a write left as it was: "<file> could not
// be read: <why>" when the file could not be read whole (readError), else "<file> could not be
// read or written"; with the error number of a write that failed (writeError), "<file> could
// not be written: <the system's text of the error>".
QString FileNotChangedText(const QString& file, const QString& readError, int writeError = 0);
