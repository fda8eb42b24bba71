// Session-log names as a folder walk finds them: which are logs, their type, sort key and the
// texts of their row; and whether a name is one plain path component.
#include "FuzzSupport.h"
#include "reports/SessionLogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString name = fuzzsupport::Text(data, size);
    IsSessionLogName(name);
    IsUnlistedSessionLogType(SessionLogType(name));
    SessionLogKeyText(name);
    const QString start = SessionLogStartTime(name);
    SessionLogSortColumn(start);
    SessionLogDescription(name);
    SessionLogIcon(name);
    IsPlainFileName(name);
    return 0;
}
