#pragma once
// The Transfer class: item sets, the settings store and the remote and local item operations.
#include <QString>

#include "platform/Global.h"

namespace forms {
class Form;
}

class TransferClass {
public:
    // Item sets; the first two do nothing while a job runs.
    void Trf_ClearEnumRestoreItemSet();
    void Trf_ClearEnumBackupItemSet();
    void Trf_ClearEnumSchBackupItemSet();

    // Opens a document (an existing regular file) or a web page (http/https) with its
    // associated program; the caller's name goes into the trace only.
    void Trf_ViewFile(forms::Form* caller, const QString& document);
};

extern Global<TransferClass> Transfer;

