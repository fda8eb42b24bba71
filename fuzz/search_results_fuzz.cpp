// The engine's search-result file: its bytes decoded, its lines read, and each file line's
// size and date cells made; the name pattern of a search over the names found.
#include "FuzzSupport.h"
#include "remoteops/SearchResults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = DecodeSearchResultFile(bytes);
    // The pattern is the file's first line, up to 64 characters.
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    std::optional<NamePattern> pattern =
        NamePattern::Compile(text.left(std::min<qsizetype>(lf < 0 ? 0 : lf, 64)));
    SearchDateCells dates(QStringLiteral("PST"), -8 * 3600);
    ForEachSearchResultFile(text, [&](const SearchResultLine& line) {
        SearchSizeText(line.size);
        dates.FromResultFile(line.date);
        if (pattern) pattern->Matches(line.name);
    });
    return 0;
}
