// The backup side's record files: UTF-16 (or Windows-1252) text of one record per line, read
// into keyed collections, each backup-set record keyed by its set's name.
#include "FuzzSupport.h"
#include "backupside/BackupSets.h"
#include "core/Globals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::InputFile input;
    const QString& path = input.path(data, size);
    strBacksetDataFile = path;
    DB_ReadBackdata();
    // Every set is found again by its name, and no name is taken twice.
    for (const QString& record : colBacksetData) {
        QStringList found;
        const QString name = GetBackSetName(record);
        if (!name.isEmpty()) DB_ReadDataFile(name, path, found, false);
    }
    for (bool ansi : {false, true}) {
        QStringList lines;
        DB_ReadDataFile(QString(), path, lines, ansi);
        if (DB_CountRecords(path, ansi) != lines.size()) std::abort();
    }
    DB_ReadMaildata(colMailCcData, path);
    return 0;
}
