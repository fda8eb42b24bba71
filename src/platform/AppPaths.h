#pragma once
// The program folder (the folder of the executable) and owner-only folders below it.
#include <QString>

namespace platform {

// The folder of the executable, without a trailing separator. Tests point it elsewhere.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// Creates the folder (and missing parents) readable by the owner only (0700). Returns false
// when it does not exist afterwards. An existing folder keeps its permissions.
bool CreateOwnerOnlyFolder(const QString& path);

// The program's asset folder: <program folder>/assets when present, else the source tree's.
QString AssetsFolder();

}  // namespace platform
