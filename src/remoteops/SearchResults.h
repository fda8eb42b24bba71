#pragma once
// The pieces of a remote search that need no window: the name pattern, the reader of the
// engine's result file, and the cell texts of a result row.
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

// A name pattern: "*" any run of characters (also none), "?" one character, "#" one digit,
// "[list]" one character of the list and "[!list]" one not in it (ranges written "a-z"; "[!]"
// is any one character, "[]" no character at all); every other character stands for itself.
// Matching ignores case and runs in time proportional to the name's length times the pattern's.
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
        enum Kind { Literal, AnyOne, Digit, Set, Star } kind = Literal;
        char32_t ch = 0;
        bool negate = false;
        std::vector<Range> ranges{};  // sorted, none overlapping or touching another
        quint64 ascii[2] = {0, 0};    // the list's members below 128, one bit each
        bool accepts(char32_t c) const;
        void seal();  // sorts and joins the ranges and fills the ASCII bits
    };
    std::vector<Token> tokens_;
    bool inside_ = false;            // "*" + literal_ + "*", all of the basic plane
    std::vector<char16_t> literal_;  // folded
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

// The same reading over the file's bytes as they come, a piece at a time, so that a large
// result never needs to be held whole: UTF-16 little-endian, with or without its byte-order
// mark (an odd last byte is dropped).
class SearchResultReader {
  public:
    using OnFile = std::function<void(const SearchResultLine&)>;
    // The next bytes of the file; onFile is called for every file line they complete.
    void Feed(const char* data, qsizetype size, const OnFile& onFile);
    // The end of the file: its last line, when it has no LF of its own (and the file had one).
    void Finish(const OnFile& onFile);

  private:
    QString text_;  // decoded text not yet read: the start of a line without its LF
    QByteArray odd_;
    bool started_ = false;
    bool sawLf_ = false;
};

// The text of a result file's bytes: UTF-16 little-endian, with or without its byte-order
// mark; an odd last byte is dropped.
QString DecodeSearchResultFile(const QByteArray& bytes);

// The size cell: the byte count as a size text ("1.50 MB"); "" when the field is blank or not
// a number.
QString SearchSizeText(QStringView bytes);
// The date cells of the result list, as the main tree shows its dates: the time shifted from
// UTC into the display zone, a blank and the zone's name.
class SearchDateCells {
  public:
    SearchDateCells(QString zoneName, qint64 offsetSecs)
        : zone_(std::move(zoneName)), offset_(offsetSecs) {}
    // The date of a result-file line (UTC, "yyyy-MM-dd HH:mm:ss" as the engine writes it, or
    // any date the system reads); "" when blank or not a date.
    QString FromResultFile(QStringView date);
    // A listing date of the tree ("Tue, 05 Mar 2024 10:20:30 GMT", read as UTC in the way
    // CalculateDateTimeText reads it); "" when it is not a date.
    QString FromListing(const QString& Timeattribute, const QString& shortDateFormat);

  private:
    QString cell(const QDateTime& utc) const;
    QString zone_;
    qint64 offset_;
    QString lastIn_, lastOut_;  // neighbouring lines mostly share their date
};

// A listing date such as "Tue, 05 Mar 2024 10:20:30 GMT" read as it stands: the zone is
// dropped, day and month are put in the order of shortDateFormat before the text is read, and
// the result is written in the general date form without a shift. "00/00/00 00:00:00" for a
// blank input, "" for text that is not a date.
QString CalculateDateTimeText(const QString& Timeattribute, const QString& shortDateFormat);
