#pragma once
// The Transfer class: item sets, the settings store and the remote and local item operations.
#include <QString>

#include "platform/Global.h"

class TransferClass {
public:
    // Item sets; the first two do nothing while a job runs.
    void Trf_ClearEnumRestoreItemSet();
    void Trf_ClearEnumBackupItemSet();
    void Trf_ClearEnumSchBackupItemSet();
};

extern Global<TransferClass> Transfer;
