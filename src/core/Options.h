#pragma once
// The log writers: the trace file (a plain diary of procedure entries, exits and trapped
// errors) and the transfer log (levelled, time-stamped lines of what the user did).
#include <QString>
#include <exception>

#include "platform/Global.h"

class OptionsClass {
public:
    // Kinds: 0 Information, 1 Success, 2 Error, 3 Debug, 4 an empty line and then Information;
    // any other kind writes an empty line.
    void Opt_WriteInto_TransferLog(const QString& LogMsg, short bval = 0);
    void Opt_WriteInto_SchErrorLog(const QString& ErrLogMsg);
    void WriteTrace(const QString& TraceMsg);
    void Opt_Clear_ErrorLog();
    void Opt_Clear_TransferLog();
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
