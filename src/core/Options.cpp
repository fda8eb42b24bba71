/*
 * Writes the client's trace, transfer log and scheduler error log, all kept as files in the data
 * folder, and offers to clear the logs on request. The trace and transfer-log writers swallow
 * every failure step by step, so a lost line never reaches the caller. The transfer log also
 * copies each line into the open session's file when one is set. CheckLogFileSizes keeps the
 * transfer log and the trace from growing past a fixed size by emptying them.
 */
#include "core/Options.h"

#include <cstring>

#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/Runtime.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

// The single options object; WriteTrace and the log writers below are reached through it.
Global<OptionsClass> Options;

namespace {
// Indexed by the bval of Opt_WriteInto_TransferLog (0 to 3). Each prefix is 14 characters wide, so
// the timestamps line up in the log.
const char* const kLevelTexts[4] = {"Information : ", "Success     : ", "Error       : ",
                                    "Debug       : "};

// Creates the data folder when missing; errors are the caller's to ignore.
void ensureDataFolder() {
    // Creates only the data folder itself, with access for its owner alone; a failure throws to
    // the caller.
    if (!platform::FolderExists(DataFolder())) platform::CreateOwnerOnlyFolder(DataFolder());
}
}  // namespace

// The four log paths are fixed names directly in the data folder.
QString TraceFilePath() { return DataFolder() + QStringLiteral("/TraceFile.txt"); }
QString TransferLogPath() { return DataFolder() + QStringLiteral("/OrvaneLogFile.txt"); }
QString SchErrorLogPath() { return DataFolder() + QStringLiteral("/KXWSchErrorLogFile.txt"); }
QString ErrorLogPath() { return DataFolder() + QStringLiteral("/KXWErrorLogFile.txt"); }

// Writes one trace line: "Error Reason :", the error's description, a space and the place.
void TraceError(const std::exception& e, const QString& where) {
    Options->WriteTrace(QStringLiteral("Error Reason :") + ErrDescription(e) + QLatin1Char(' ') +
                        where);
}

// A read error wins over a write error. A nonzero writeError is turned into the system's text for
// that code, and with neither the text is the generic one.
QString FileNotChangedText(const QString& file, const QString& readError, int writeError) {
    if (!readError.isEmpty()) return file + QStringLiteral(" could not be read: ") + readError;
    if (writeError != 0)
        return file + QStringLiteral(" could not be written: ") +
               QString::fromLocal8Bit(std::strerror(writeError));
    return file + QStringLiteral(" could not be read or written");
}

// Each of the three steps has its own catch, so a failure in one (such as creating the folder)
// still lets the next run.
void OptionsClass::WriteTrace(const QString& TraceMsg) {
    // Every step is independent: a lost trace line is accepted, nothing is reported.
    try {
        ensureDataFolder();
    } catch (...) {
    }
    const QString path = TraceFilePath();
    try {
        // A missing trace file is first created as UTF-16 so the appended line matches its
        // encoding.
        if (!platform::FileExists(path)) platform::CreateUtf16File(path, false);
    } catch (...) {
    }
    try {
        platform::AppendUtf16Line(path, platform::Trim(TraceMsg));
    } catch (...) {
    }
}

void OptionsClass::Opt_WriteInto_TransferLog(const QString& LogMsg, short bval) {
    try {
        // The timestamp is kept in a member; if reading the clock throws, the previous timestamp
        // is reused.
        strLogTimeStamp =
            platform::Now().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) + QStringLiteral(" : ");
    } catch (...) {
    }
    try {
        ensureDataFolder();
    } catch (...) {
    }
    QString line;
    // Levels 0 to 3 take a prefix and have nulls stripped from the message. Level 4 starts with a
    // line break and keeps the message as given.
    if (bval >= 0 && bval <= 3)
        line = QLatin1String(kLevelTexts[bval]) + strLogTimeStamp + StripNull(LogMsg, false);
    else if (bval == 4)
        line = QStringLiteral("\r\nInformation : ") + strLogTimeStamp + LogMsg;
    line = platform::Trim(objStrUtil->ReplaceAll(line, QStringLiteral("//"), QStringLiteral("/")));
    const QString path = TransferLogPath();
    try {
        if (!platform::FileExists(path)) platform::CreateUtf16File(path, false);
    } catch (...) {
    }
    try {
        platform::AppendUtf16Line(path, line);
    } catch (...) {
    }
    // The copy in the open session's file.
    if (!strSessionFileName.isEmpty()) {
        try {
            platform::AppendUtf16Line(
                DataFolder() + QStringLiteral("/Session/") + strSessionFileName, line);
        } catch (...) {
        }
    }
}

// Unlike the other logs, the scheduler error log is written as ANSI and is not created beforehand.
// A failure is recorded in the trace as the error number followed by its description.
void OptionsClass::Opt_WriteInto_SchErrorLog(const QString& ErrLogMsg) {
    try {
        ensureDataFolder();
        platform::AppendAnsiLine(SchErrorLogPath(), ErrLogMsg);
    } catch (const std::exception& e) {
        WriteTrace(QString::number(ErrNumber(e)) + ErrDescription(e));
    }
}

namespace {
// Asks, and on Yes deletes the log; a delete that fails leaves the log, and the user who asked
// for it to go is told so (logName: what the question calls it).
void askAndDelete(int messageNumber, int icon, const QString& path, const QString& logName,
                  OptionsClass* self) {
    try {
        // Style 2 is Yes/No, and 6 is the Yes answer. A No answer or an absent file does nothing.
        int answer = MesgBox->MessageBox(GetMessageText(messageNumber), icon, 2, strProductTitle);
        if (answer != 6 || !platform::FileExists(path)) return;
        try {
            platform::DeleteFile(path);
        } catch (const std::exception& e) {
            self->WriteTrace(QString::number(ErrNumber(e)) + ErrDescription(e));
            MesgBox->MessageBox(QStringLiteral("The ") + logName +
                                    QStringLiteral(" could not be deleted. Reason: ") +
                                    ErrDescription(e),
                                3, 0, strProductTitle);
        }
    } catch (const std::exception& e) {
        self->WriteTrace(QString::number(ErrNumber(e)) + ErrDescription(e));
    }
}
}  // namespace

void OptionsClass::Opt_Clear_TransferLog() {
    // Message 408 is asked with the question icon.
    askAndDelete(408, 1, TransferLogPath(), QStringLiteral("log"), this);
}

void OptionsClass::Opt_Clear_ErrorLog() {
    // Message 407 is asked with the information icon.
    askAndDelete(407, 0, ErrorLogPath(), QStringLiteral("error log"), this);
}

// A file over 100000 bytes (150000, say) is deleted and recreated empty; one of exactly 100000 is
// kept. Missing files are skipped, so they are not created here.
void CheckLogFileSizes() {
    for (const QString& path : {TransferLogPath(), TraceFilePath()}) {
        if (!platform::FileExists(path)) continue;
        try {
            if (platform::FileLen(path) > 100000) platform::DeleteFile(path);
        } catch (...) {
        }
        try {
            if (!platform::FileExists(path)) platform::CreateUtf16File(path, false);
        } catch (...) {
        }
    }
}
