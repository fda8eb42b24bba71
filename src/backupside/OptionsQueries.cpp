// The backup side's queries of the Options class: which backup options are on, the archive
// attribute of a file, the option summaries and the one-line flag files.
#include <cerrno>
#include <cstring>

#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/FileAttributes.h"
#include "platform/FlagFiles.h"
#include "platform/Locale.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

namespace {

// The suffix handed to TraceError, naming the procedure and the class module "Options".
QString where(const char* proc) {
    return QStringLiteral("in procedure ") + QLatin1String(proc) +
           QStringLiteral(" of Class Module Options");
}

QString boolText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// The attributes of a file, or nothing after tracing why they could not be read.
std::optional<int> readAttributes(const QString& path) {
    // A read error is traced with its number and description and gives no value, so each caller
    // treats it as "attribute not known".
    try {
        return platform::GetFileAttributes(path);
    } catch (const std::exception& e) {
        Options->WriteTrace(QString::number(ErrNumber(e)) + ErrDescription(e));
        return std::nullopt;
    }
}

}  // namespace

bool OptionsClass::Opt_IsIncremental() {
    // Answers true without reading any profile setting.
    return true;
}

bool OptionsClass::Opt_IsMirroring() {
    try {
        // Only the exact value "1" turns mirroring on; an empty or other value, or a failed read,
        // gives false.
        return Transfer->Trf_ReadUserProfile(QStringLiteral("MIRROR")) == QLatin1String("1");
    } catch (const std::exception& e) {
        TraceError(e, where("Opt_IsMirroring"));
        return false;
    }
}

bool OptionsClass::Opt_IsZip() {
    WriteTrace(QStringLiteral("Enter Opt_IsZip"));
    WriteTrace(QStringLiteral("Exit Opt_IsZip"));
    return false;
}

bool OptionsClass::opt_IsUnzip() {
    try {
        WriteTrace(QStringLiteral("Enter opt_IsUnzip"));
        // Takes the state of the browser's auto-unzip menu check mark.
        const bool on = Ruzud->mnuAutoUnZip->Checked();
        WriteTrace(QStringLiteral("Exit opt_IsUnzip"));
        return on;
    } catch (const std::exception& e) {
        TraceError(e, where("opt_IsUnzip"));
        return false;
    }
}

bool OptionsClass::Opt_IsEnc() {
    WriteTrace(QStringLiteral("Enter Opt_IsEnc"));
    // Without a signed-in user there is no key to read; the key is "ENCON" followed by the user
    // name, so each account has its own setting.
    if (strUserName.isEmpty()) return false;
    const QString value = Transfer->Trf_ReadUserProfile(QStringLiteral("ENCON") + strUserName);
    if (value.isEmpty()) return false;
    WriteTrace(QStringLiteral("Exit Opt_IsEnc"));
    return value == QLatin1String("1");
}

bool OptionsClass::Opt_Syncbackup() {
    try {
        WriteTrace(QStringLiteral("Enter Opt_Syncbackup()"));
        const QString value = Transfer->Trf_ReadUserProfile(QStringLiteral("SyncBackupRestore"));
        if (value.isEmpty()) return false;
        // The value is trimmed and parsed as a number, so " 1 " counts as 1. Text that is not a
        // number raises error 13, which the handler traces before returning false.
        const std::optional<double> number = platform::ParseNumber(platform::Trim(value));
        if (!number) throw VbError(13, QStringLiteral("Type mismatch"));
        bool on = false;
        if (*number != 0) {
            // An answer of 6 (Yes in the runtime's message-box codes) turns sync on. Any other
            // answer stores "0", so the question is not asked on the next call.
            const int answer = MesgBox->MessageBox(GetMessageText(406), 3, 2, strProductTitle);
            on = answer == 6;
            if (!on)
                Transfer->Trf_WriteUserProfile(QStringLiteral("SyncBackupRestore"),
                                               QStringLiteral("0"));
        }
        WriteTrace(QStringLiteral("Exit Opt_Syncbackup()"));
        return on;
    } catch (const std::exception& e) {
        TraceError(e, where("Opt_Syncbackup"));
        return false;
    }
}

bool OptionsClass::Opt_getarchbitval(const QString& filepath) {
    WriteTrace(QStringLiteral("Enter Opt_getarchbitval = ") + filepath);
    const std::optional<int> attrs = readAttributes(filepath);
    // When the attributes cannot be read, the bit counts as not set.
    const bool set = attrs && (*attrs & platform::kAttrArchive);
    WriteTrace(QStringLiteral("Entet Opt_getarchbitval = ") + boolText(set));
    return set;
}

bool OptionsClass::Opt_setarchbitval(const QString& filepath) {
    WriteTrace(QStringLiteral("Enter opt_setarchbitval = ") + filepath);
    bool clear = false;
    if (const std::optional<int> attrs = readAttributes(filepath)) {
        // The result is read back from the file, not assumed from the call, so true means the
        // archive bit really is clear afterwards.
        vb::step([&] { platform::SetFileAttributes(filepath, *attrs & ~platform::kAttrArchive); });
        if (const std::optional<int> after = readAttributes(filepath))
            clear = !(*after & platform::kAttrArchive);
    }
    WriteTrace(QStringLiteral("Exit opt_setarchbitval = ") + boolText(clear));
    return clear;
}

bool OptionsClass::Opt_resetarchbitval(const QString& filepath) {
    WriteTrace(QStringLiteral("Enter opt_resetarchbitval = ") + filepath);
    bool setNow = false;
    if (const std::optional<int> attrs = readAttributes(filepath)) {
        // The bit is added only when it is absent, so the addition acts as setting that one bit.
        if (!(*attrs & platform::kAttrArchive))
            vb::step(
                [&] { platform::SetFileAttributes(filepath, *attrs + platform::kAttrArchive); });
        if (const std::optional<int> after = readAttributes(filepath))
            setNow = *after == *attrs + platform::kAttrArchive;
    }
    WriteTrace(QStringLiteral("Exit opt_resetarchbitval = ") + boolText(setNow));
    return setNow;
}

namespace {
// Drops a final "," (the summaries list their items with a comma after each).
QString withoutFinalComma(QString text) {
    // With compress and incremental only, "Options : Compress, Incremental," becomes "Options :
    // Compress, Incremental".
    if (platform::Trim(text).endsWith(QLatin1Char(','))) text.chop(1);
    return text;
}
}  // namespace

QString OptionsClass::Opt_MakeBakOptionStr(bool compress, bool incremental, bool mirroropt,
                                           bool encopt) {
    try {
        QString text = QStringLiteral("Options :");
        if (compress) text += QStringLiteral(" Compress,");
        text += incremental ? QStringLiteral(" Incremental,") : QStringLiteral(" Full,");
        if (mirroropt) text += QStringLiteral(" Mirroring");
        if (encopt) text += QStringLiteral(" File Encryption");
        return withoutFinalComma(text);
    } catch (const std::exception& e) {
        TraceError(e, where("Opt_MakeBakOptionStr"));
        return QString();
    }
}

// The third flag is accepted but not used in the summary.
QString OptionsClass::Opt_MakeResOptionStr(bool uncompress, bool incremental, bool) {
    QString text = QStringLiteral("Options :");
    if (uncompress) text += QStringLiteral(" Uncompress,");
    text += incremental ? QStringLiteral(" Incremental,") : QStringLiteral(" Full,");
    return withoutFinalComma(text);
}

QString OptionsClass::ReadFirstBit(const QString& sFilePathName) {
    // Relative names are taken in the program folder.
    return platform::ReadFirstLine(InProgramFolder(sFilePathName));
}

void OptionsClass::WriteFirstBit(const QString& sFilePathName, const QString& sBitInfo) {
    // An empty name writes nothing and traces nothing.
    if (sFilePathName.isEmpty()) return;
    // A flag that could not be written (the file could not be read whole, or replaced) is
    // traced; the file is then as it was.
    const QString file = InProgramFolder(sFilePathName);
    if (!platform::WriteFirstChar(file, sBitInfo))
        WriteTrace(QStringLiteral("Error in WriteFirstBit: ") + file +
                   QStringLiteral(" was not changed: ") +
                   QString::fromLocal8Bit(std::strerror(errno)));
}
