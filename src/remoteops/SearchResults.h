#pragma once
// The pieces of a remote search that need no window: the name pattern, the reader of the
// engine's result file, and the cell texts of a result row.
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

// A name pattern: "*" any run of characters (also none), "?" one character, "#" one digit,
// "[list]" one character of the list and "[!list]" one not in it (ranges written "a-z"); every
// other character stands for itself. Matching ignores case and runs in time proportional to
// the name's length times the pattern's.
class NamePattern {
  public:
    // Nothing, with a reason in error, when the pattern cannot be read (a "[" without its
    // "]", a range whose ends stand the wrong way round).
    static std::optional<NamePattern> Compile(const QString& pattern, QString* error = nullptr);
    // The search window's pattern for a key: "*" + the trimmed key + "*".
    static std::optional<NamePattern> ForKey(const QString& key, QString* error = nullptr);

    // True when the whole of name fits the pattern.
    bool Matches(QStringView name) const;

  private:
    struct Range {
        char32_t from, to;
    };
    struct Token {
        enum Kind { Literal, AnyOne, Digit, Set, Star } kind;
        char32_t ch = 0;
        bool negate = false;
        std::vector<Range> ranges;
        bool accepts(char32_t c) const;
    };
    std::vector<Token> tokens_;
};

// One file line of the engine's search-result file, as views into the file's text.
struct SearchResultLine {
    QStringView name;  // from column 44, as it stands
    QStringView size;  // columns 12-22, trimmed ("" when blank or missing)
    QStringView date;  // columns 23-42, trimmed
};

// Reads the result file's text: lines split at LF, each cut before its first CR and its first
// NUL; blank lines, folder lines ("d") and lines of any other type but "-" are passed over.
// Calls onFile for every file line in order. Text without any LF holds no complete line and
// gives nothing.
void ForEachSearchResultFile(QStringView text,
                             const std::function<void(const SearchResultLine&)>& onFile);

// The text of a result file's bytes: UTF-16 little-endian, with or without its byte-order
// mark; an odd last byte is dropped.
QString DecodeSearchResultFile(const QByteArray& bytes);

// The size cell: the byte count as a size text ("1.50 MB"); "" when the field is blank or not
// a number.
QString SearchSizeText(QStringView bytes);
// The date cell of a result-file line: the date read and written in the general date form; ""
// when blank or not a date. The engine writes these dates in UTC.
QString SearchDateText(QStringView date);

// The display text of a listing date such as "Tue, 05 Mar 2024 10:20:30 GMT": the zone is
// dropped and the clock time kept; day and month are put in the order of shortDateFormat
// before the text is read. "00/00/00 00:00:00" for a blank input, "" for text that is not a
// date.
QString CalculateDateTimeText(const QString& Timeattribute, const QString& shortDateFormat);
