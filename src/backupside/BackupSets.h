#pragma once
// Backup-set records and the remote transfer-set size of the shared backup code base.
#include <QString>

#include "platform/Collection.h"
#include "platform/Global.h"

// The backup-set records of the account, one text per set: fields separated by the character
// with code 8, the set's name first, then one path per field (folder paths end with "/").
extern StringCollection colBacksetData;

// The set's name of a backup-set record: the text before its first field separator; "" when
// the record has none.
QString GetBackSetName(const QString& record);

class clsProgressDisplayClass {
  public:
    // Adds the size that a remote tree key carries between its first "~" and its first "#" to
    // the restore total, when it is not blank. A key without those marks, or a size that is not
    // a whole number, is traced (the error's number and description) and adds nothing.
    void time_getremotetrfsetsize(const QString& sizeKey, QString& text);
};

extern Global<clsProgressDisplayClass> clsProgressDisplay;
