/*
 * Reads the backup side's line-per-record files into keyed StringCollections. recordLines turns a
 * file into its lines. DB_CountRecords counts those lines, and DB_ReadDataFile returns all of them
 * or the one that matches a key. DB_ReadBackdata and DB_ReadMaildata each clear a collection,
 * count the file's records and read the file whole. They then add the lines with AddKeyedRecords,
 * which traces each duplicate key and goes on. The collections they fill are the globals shared
 * with the rest of the program.
 */
#include "backupside/BackupSets.h"

#include <QRegularExpression>
#include <cerrno>

#include "core/Globals.h"
#include "core/Options.h"
#include "core/modGeneral.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/WholeFile.h"

StringCollection colBacksetData;
StringCollection colMailData;
StringCollection colMailCcData;
QString strMailDataFile;
StringCollection colOracleBacksetData;

namespace {

// The suffix handed to TraceError, naming the procedure and the module "DBaction".
QString where(const char* proc) {
    return QStringLiteral("in procedure ") + QLatin1String(proc) +
           QStringLiteral(" of Module DBaction");
}

// The lines of a record file, as a line reader gives them: CR LF, LF or CR end a line, and a
// final line end starts no further line.
QStringList recordLines(const QString& path, bool bAnsi) {
    // A missing file gives no lines, so DB_CountRecords reports 0 for it rather than failing.
    const QString file = InProgramFolder(path);
    if (!platform::FileExists(file)) return {};
    QString text;
    if (bAnsi) {
        // Whole or not at all: part of the file is not its records.
        const platform::WholeFile read = platform::ReadWholeFile(file);
        if (!read.ok()) {
            // Permission errors from the read become PermissionDenied; any other read failure
            // becomes DeviceIO.
            if (read.error == EACCES || read.error == EPERM) throw VbError::PermissionDenied(file);
            throw VbError::DeviceIO(file);
        }
        text = platform::FromAnsi(read.bytes);
    } else {
        text = platform::ReadAllText(file);
    }
    // QString::split on an empty text would give one empty line, so an empty file is answered here
    // with no lines.
    if (text.isEmpty()) return {};
    // "\r\n" is tried before its parts, so CR LF ends one line, not two: "a\r\nb\r\n" splits into
    // "a", "b", "".
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // Only one final empty entry goes: "a\n\n" gives "a", "", "" and keeps "a", "", so a blank
    // last line still counts.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Mail addresses are keyed by their own text, so the same address twice is a duplicate.
QString lineKey(const QString& line) {
    return line;
}

}  // namespace

QString GetBackSetName(const QString& record) {
    // For example, "Docs" + char 8 + "C:/x" gives "Docs"; a record with no char 8 gives "".
    const int at = record.indexOf(QChar(8));
    return at < 0 ? QString() : record.left(at);
}

int DB_CountRecords(const QString& path, bool bAnsi) {
    return int(recordLines(path, bAnsi).size());
}

bool DB_ReadDataFile(const QString& key, const QString& path, QStringList& lines, bool bAnsi) {
    const QStringList all = recordLines(path, bAnsi);
    if (key.isEmpty()) {
        lines = all;
        return !lines.isEmpty();
    }
    // The U+00FB pair is looked for first, so in a line with both pairs the key is the text before
    // the U+00FB pair, wherever the separator pair stands.
    static const QString kMarkPair(2, QChar(0xFB));
    static const QString kSeparatorPair(2, QChar(8));
    for (const QString& line : all) {
        int at = line.indexOf(kMarkPair);
        if (at < 0) at = line.indexOf(kSeparatorPair);
        if (at >= 0 && line.left(at) == key) {
            lines = QStringList{line};
            return true;
        }
    }
    // A failed lookup leaves one empty line instead of an empty list, so a keyed call always
    // leaves lines with exactly one entry.
    lines = QStringList{QString()};
    return false;
}

void AddKeyedRecords(StringCollection& col, const QStringList& lines,
                     QString (*keyOf)(const QString&),
                     const std::function<void(const std::exception&)>& traceDuplicate) {
    for (const QString& line : lines) {
        try {
            // col.Add raises on a key already taken; catching per line skips only that line.
            col.Add(line, keyOf(line));
        } catch (const std::exception& e) {
            traceDuplicate(e);
        }
    }
}

void DB_ReadBackdata() {
    try {
        // Cleared before anything else, so a missing or empty file, or a read error caught below,
        // leaves the collection empty rather than holding the last account's sets.
        ClearBacksetData(colBacksetData);
        if (DB_CountRecords(strBacksetDataFile, false) < 1) return;
        QStringList lines;
        // The result is not needed: the count above already showed there is at least one line.
        DB_ReadDataFile(QString(), strBacksetDataFile, lines, false);
        AddKeyedRecords(colBacksetData, lines, GetBackSetName,
                        [](const std::exception& e) { TraceError(e, where("DB_ReadBackdata")); });
    } catch (const std::exception& e) {
        TraceError(e, where("DB_ReadBackdata"));
    }
}

void DB_ReadMaildata(StringCollection& col, const QString& path) {
    try {
        // The Exit trace is written only when nothing raised; a failure is traced by the handler
        // instead.
        Options->WriteTrace(QStringLiteral("Enter DB_ReadMaildata"));
        ClearBacksetData(col);
        if (DB_CountRecords(path, false) > 0) {
            QStringList lines;
            DB_ReadDataFile(QString(), path, lines, false);
            AddKeyedRecords(col, lines, lineKey, [](const std::exception& e) {
                TraceError(e, where("DB_ReadMaildata"));
            });
        }
        Options->WriteTrace(QStringLiteral("Exit DB_ReadMaildata"));
    } catch (const std::exception& e) {
        TraceError(e, where("DB_ReadMaildata"));
    }
}
