// A listing entry of the engine ("type>date>size>path>..."), read field by field as the remote
// tree reads it: the name of its path, its size and its date, shown in the display zone.
#include "FuzzSupport.h"
#include "browser/TreeViewControl.h"
#include "components/strutil/StrUtil.h"
#include "core/Globals.h"
#include "core/modGeneral.h"
#include "remoteops/SearchResults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString entry = fuzzsupport::Text(data, size);
    StrUtil& util = *objStrUtil;
    QStringList fields;
    util.SplitText(entry, QStringLiteral(">"), fields);
    if (fields.size() > 3) {
        const QString& path = fields[3];
        util.GetLastPathPart(path, QStringLiteral("/"));
        if (!path.isEmpty()) util.GetLastPathPart(path.left(path.size() - 1), QStringLiteral("/"));
    }
    if (fields.size() > 2) GetProperSizeValue(fields[2].trimmed().toDouble());
    const QString date = fields.value(1, entry);
    TreeViewControl->CalculateDateTime(date);
    const QString shown = TreeViewControl->strDateText;
    for (const char* zone : {"-0800", "+1030", "+0000"})
        ConvertStdTime(shown, QStringLiteral("Z"), QString::fromLatin1(zone));
    for (const char* format : {"M/d/yyyy", "dd.MM.yyyy", "yyyy-MM-dd"})
        CalculateDateTimeText(date, QString::fromLatin1(format));
    return 0;
}
