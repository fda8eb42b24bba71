#pragma once
// The backup side's record files (the DBaction module): UTF-16 text files of one record per
// line, read into keyed collections. Backup-set records hold fields separated by the character
// with code 8, the set's name first, then one path per field; mail lists hold one address per
// line.
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

#include "platform/Collection.h"

// The backup-set records of the signed-in account, keyed by set name (DB_ReadBackdata).
extern StringCollection colBacksetData;
// The notification addresses: "To" from the file strMailDataFile names (nothing sets it in this
// program), "Cc" from the data folder's "CCto.txt".
extern StringCollection colMailData;
extern StringCollection colMailCcData;
extern QString strMailDataFile;
// The Oracle backup-set records of the signed-in account, keyed by set name
// (Scheduler.DB_ReadBackOracledata).
extern StringCollection colOracleBacksetData;

// The set's name of a backup-set record: the text before its first field separator; "" when
// the record has none.
QString GetBackSetName(const QString& record);

// The number of lines of a record file (UTF-16, or Windows-1252 with bAnsi); 0 when it does not
// exist. A relative path is taken in the program folder. Read failures raise VbError.
int DB_CountRecords(const QString& path, bool bAnsi);
// With an empty key: the lines of the file, in order; true when there was at least one. With a
// key: the first line whose text before its first pair of U+00FB characters (or, in a line
// without that pair, before its first pair of field separators) equals the key, as the only
// line ("" when none); true when one was found. Lines with neither pair are passed over.
bool DB_ReadDataFile(const QString& key, const QString& path, QStringList& lines, bool bAnsi);
// Rebuilds colBacksetData from the account's backup-set data file (strBacksetDataFile).
void DB_ReadBackdata();
// Refills col with the addresses of a mail-address file, each keyed by itself.
void DB_ReadMaildata(StringCollection& col, const QString& path);

// Adds each line to col, keyed by keyOf(line). A line whose key is taken already (keys compare
// without regard to case) is skipped and handed to traceDuplicate with the error; the first
// record of a name wins and the rest of the lines still load.
void AddKeyedRecords(StringCollection& col, const QStringList& lines,
                     QString (*keyOf)(const QString&),
                     const std::function<void(const std::exception&)>& traceDuplicate);
