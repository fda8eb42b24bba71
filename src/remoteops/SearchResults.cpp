/*
 * Handles case-blind wildcard matching of names, reading of the engine's UTF-16LE result file, and
 * formatting of the size and date cells. Compile folds a pattern into tokens and also notes when
 * it is just a plain run of characters between two stars; Matches then uses a direct substring
 * scan instead of the greedy star matcher. ForEachSearchResultFile and SearchResultReader both
 * hand each complete line to readLine, one over whole text and one over chunks that carry a
 * partial line and an odd byte between calls. SearchDateCells shifts parsed UTC times into the
 * display zone and caches its last input.
 */
#include "remoteops/SearchResults.h"

#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "core/modGeneral.h"
#include "platform/Locale.h"
#include "platform/VbStrings.h"

namespace {

char32_t fold(char32_t c) {
    // ASCII is lowered by arithmetic; every other code point goes through QChar::toLower.
    if (c < 128) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toLower(c);
}

// The code points of text, lower-cased, into out (reused between calls).
void foldedCodePoints(QStringView text, std::vector<char32_t>& out) {
    out.clear();
    out.reserve(size_t(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair becomes one code point, so "?" takes a whole character. A lone
        // surrogate stays as its own unit.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        }
        out.push_back(fold(c));
    }
}

}  // namespace

bool NamePattern::Token::accepts(char32_t c) const {
    switch (kind) {
        case Literal:
            return c == ch;
        case AnyOne:
            return true;
        case Digit:
            return c >= '0' && c <= '9';
        case Set: {
            bool in;
            if (c < 128) {
                in = (ascii[c >> 6] >> (c & 63)) & 1;
            } else {
                // The last range that starts at or before c.
                auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                                           [](char32_t v, const Range& r) { return v < r.from; });
                in = it != ranges.begin() && c <= std::prev(it)->to;
            }
            return in != negate;
        }
        case Star:
            // accepts never lets a star take a character; Matches handles stars itself.
            return false;
    }
    return false;
}

// For example, a-c, b-f and g-h join into a-h, since g comes right after f. The ASCII bits then
// cover whatever part lies below 128.
void NamePattern::Token::seal() {
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.from < b.from; });
    std::vector<Range> joined;
    for (const Range& r : ranges) {
        if (!joined.empty() && r.from <= joined.back().to + 1)
            joined.back().to = std::max(joined.back().to, r.to);
        else
            joined.push_back(r);
    }
    ranges = std::move(joined);
    for (const Range& r : ranges)
        for (char32_t c = r.from; c <= r.to && c < 128; ++c)
            ascii[c >> 6] |= quint64(1) << (c & 63);
}

std::optional<NamePattern> NamePattern::Compile(const QString& pattern, QString* error) {
    std::vector<char32_t> p;
    // The pattern is folded just as Matches folds names, so literals and ranges compare in lower
    // case.
    foldedCodePoints(pattern, p);
    NamePattern out;
    auto fail = [&](const QString& why) -> std::optional<NamePattern> {
        if (error) *error = why;
        return std::nullopt;
    };
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        Token t;
        t.kind = Token::Literal;
        if (c == '*') {
            // Runs of stars collapse into one, and Matches depends on that.
            if (!out.tokens_.empty() && out.tokens_.back().kind == Token::Star) continue;
            t.kind = Token::Star;
        } else if (c == '?') {
            t.kind = Token::AnyOne;
        } else if (c == '#') {
            t.kind = Token::Digit;
        } else if (c == '[') {
            // The first "]" ends the list, so "]" itself cannot be a member.
            size_t close = i + 1;
            while (close < p.size() && p[close] != ']') ++close;
            if (close >= p.size())
                return fail(QStringLiteral("A \"[\" in the search text has no closing \"]\"."));
            size_t j = i + 1;
            if (close == j) {  // "[]" stands for no character at all
                i = close;
                continue;
            }
            t.kind = Token::Set;
            // "[!list]" is one character not in the list; "[!]", nothing left out, is any one
            // character.
            if (p[j] == '!') {
                t.negate = true;
                ++j;
            }
            while (j < close) {
                const char32_t from = p[j];
                // A "-" forms a range only with a character on both sides; "[a-]" holds 'a' and
                // '-'.
                if (j + 2 < close && p[j + 1] == '-') {
                    const char32_t to = p[j + 2];
                    // The ends are compared after folding, so "[Z-a]" becomes "z-a" and fails.
                    if (to < from)
                        return fail(
                            QStringLiteral("A range in the search text runs backwards (\"%1-%2\").")
                                .arg(QString::fromUcs4(&from, 1), QString::fromUcs4(&to, 1)));
                    t.ranges.push_back({from, to});
                    j += 3;
                } else {
                    t.ranges.push_back({from, from});
                    ++j;
                }
            }
            t.seal();
            i = close;
        } else {
            t.ch = c;
        }
        out.tokens_.push_back(std::move(t));
    }
    // "*" + plain characters + "*" (a key without wildcards) is a search for the characters
    // anywhere in the name, done without the general matching.
    const auto& tk = out.tokens_;
    // For example, "*abc*" gives inside_ with literal_ "abc". A lone "*" has one token, so it
    // takes the general path. literal_ is filled even while inside_ goes false, which is why it is
    // cleared after the loop.
    out.inside_ = tk.size() >= 2 && tk.front().kind == Token::Star && tk.back().kind == Token::Star;
    for (size_t i = 1; out.inside_ && i + 1 < tk.size(); ++i) {
        const char32_t c = tk[i].ch;
        out.inside_ = tk[i].kind == Token::Literal && c < 0x10000 && !QChar::isSurrogate(c);
        out.literal_.push_back(char16_t(c));
    }
    if (!out.inside_) out.literal_.clear();
    return out;
}

std::optional<NamePattern> NamePattern::ForKey(const QString& key, QString* error) {
    // For example, " Report " becomes "*Report*", which matches any name containing "report" in
    // any case.
    return Compile(QLatin1Char('*') + platform::Trim(key) + QLatin1Char('*'), error);
}

bool NamePattern::Matches(QStringView name) const {
    if (inside_) {
        // Characters of the basic plane compare unit by unit: a surrogate never equals one of
        // them, nor does a folded character beyond the basic plane.
        const char16_t* u = name.utf16();
        const qsizetype n = name.size(), m = qsizetype(literal_.size());
        if (m == 0) return true;
        const char16_t first = literal_[0];
        // Each start position is compared unit by unit against the folded literal, so the scan is
        // linear in the name's length times the literal's.
        for (qsizetype i = 0; i + m <= n; ++i) {
            if (fold(u[i]) != first) continue;
            qsizetype k = 1;
            while (k < m && fold(u[i + k]) == literal_[size_t(k)]) ++k;
            if (k == m) return true;
        }
        return false;
    }
    // The buffer is reused between calls on the same thread, so one const pattern can serve
    // several threads.
    thread_local std::vector<char32_t> text;
    foldedCodePoints(name, text);
    // Greedy with a return to the last star: every token but the star takes exactly one
    // character, so each star only ever needs to take one character more than it did.
    const size_t n = text.size(), m = tokens_.size();
    // starP == m means no star has been passed yet, so a mismatch fails at once.
    size_t i = 0, p = 0, starP = m, starI = 0;
    while (i < n) {
        if (p < m && tokens_[p].kind == Token::Star) {
            starP = p++;
            starI = i;
        } else if (p < m && tokens_[p].accepts(text[i])) {
            ++i;
            ++p;
        } else if (starP != m) {
            p = starP + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    while (p < m && tokens_[p].kind == Token::Star) ++p;
    return p == m;
}

namespace {
// One line of the result file, without its LF.
void readLine(QStringView line, const std::function<void(const SearchResultLine&)>& onFile) {
    const qsizetype cr = line.indexOf(QLatin1Char('\r'));
    if (cr >= 0) line = line.left(cr);
    const qsizetype nul = line.indexOf(QChar(0));
    if (nul >= 0) line = line.left(nul);
    // Only lines whose type column is "-" are file lines.
    if (line.isEmpty() || line.front() != QLatin1Char('-')) return;  // a blank line too
    SearchResultLine r;
    // Lines too short for a field give an empty view for that field.
    r.name = line.size() > 43 ? line.mid(43) : QStringView();
    r.size = line.size() > 11 ? line.mid(11, 11).trimmed() : QStringView();
    r.date = line.size() > 22 ? line.mid(22, 20).trimmed() : QStringView();
    onFile(r);
}

// The complete lines of text (each ending with LF), in order; the position after the last LF.
qsizetype readLines(QStringView text, const std::function<void(const SearchResultLine&)>& onFile) {
    // Returns where the unfinished tail begins; text without any LF gives 0.
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) return start;
        readLine(text.mid(start, end - start), onFile);
        start = end + 1;
    }
}
}  // namespace

void ForEachSearchResultFile(QStringView text,
                             const std::function<void(const SearchResultLine&)>& onFile) {
    if (text.indexOf(QLatin1Char('\n')) < 0) return;
    // For example, "a\nb" reads "a" and then the tail "b".
    readLine(text.mid(readLines(text, onFile)), onFile);
}

void SearchResultReader::Feed(const char* data, qsizetype size, const OnFile& onFile) {
    if (size <= 0) return;
    // A byte left from the last chunk joins the first new byte to make one unit. That unit is
    // dropped only when it is the mark and nothing has been read yet.
    if (!odd_.isEmpty()) {
        odd_.append(data, 1);
        ++data;
        --size;
        const char16_t unit = qFromLittleEndian<quint16>(odd_.constData());
        odd_.clear();
        if (started_ || unit != 0xFEFF) text_.append(QChar(unit));
        started_ = true;
    }
    // The mark is checked only when the first chunk brings two bytes; a one-byte first chunk is
    // handled at the join above.
    if (!started_ && size >= 2) {
        started_ = true;
        if (uchar(data[0]) == 0xFF && uchar(data[1]) == 0xFE) {
            data += 2;
            size -= 2;
        }
    }
    const qsizetype units = size / 2;
    const qsizetype before = text_.size();
    text_.resize(before + units);
    qFromLittleEndian<quint16>(data, units, text_.data() + before);
    if (size % 2) odd_ = QByteArray(data + size - 1, 1);
    const qsizetype used = readLines(text_, onFile);
    // used > 0 exactly when an LF has been read, so Finish follows the same rule as
    // ForEachSearchResultFile: text without any LF gives nothing.
    if (used > 0) {
        sawLf_ = true;
        text_.remove(0, used);
    }
}

void SearchResultReader::Finish(const OnFile& onFile) {
    // The tail is read as the last line, and any unpaired byte is dropped.
    if (sawLf_) readLine(text_, onFile);
    text_.clear();
    odd_.clear();
}

QString DecodeSearchResultFile(const QByteArray& bytes) {
    // For example, 7 bytes with the mark give (7 - 2) / 2 = 2 units.
    qsizetype off = bytes.startsWith("\xFF\xFE") ? 2 : 0;
    const qsizetype units = (bytes.size() - off) / 2;
    QString out(units, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.constData() + off, units, out.data());
    return out;
}

QString SearchSizeText(QStringView bytes) {
    const QStringView t = bytes.trimmed();
    if (t.isEmpty()) return {};
    // Digits only, so signs, decimal points and inner blanks all give an empty cell.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    bool ok = false;
    const double v = t.toString().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return {};
    return GetProperSizeValue(v);
}

namespace {
// "yyyy-MM-dd HH:mm:ss", as the engine writes its dates; nothing for any other text.
std::optional<QDateTime> readEngineDate(QStringView t) {
    // A non-digit makes num return -1, which leaves the date or time invalid; "2024-13-01
    // 00:00:00" fails on month 13.
    if (t.size() != 19) return std::nullopt;
    auto num = [&](int at, int len) {
        int v = 0;
        for (int i = at; i < at + len; ++i) {
            const char16_t c = t[i].unicode();
            if (c < '0' || c > '9') return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    if (t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-') || t[10] != QLatin1Char(' ') ||
        t[13] != QLatin1Char(':') || t[16] != QLatin1Char(':'))
        return std::nullopt;
    const QDate d(num(0, 4), num(5, 2), num(8, 2));
    const QTime time(num(11, 2), num(14, 2), num(17, 2));
    if (!d.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(d, time, Qt::UTC);
}
}  // namespace

QString SearchDateCells::cell(const QDateTime& utc) const {
    // For example, with offset 3600, 10:00 UTC is shown as 11:00 followed by the zone name.
    return platform::FormatGeneralDate(utc.addSecs(offset_)) + QLatin1Char(' ') + zone_;
}

QString SearchDateCells::FromResultFile(QStringView date) {
    const QStringView t = date.trimmed();
    if (t.isEmpty()) return {};
    // A repeated input returns the cached text, even when that text is empty because the date
    // could not be read.
    if (t == lastIn_) return lastOut_;
    std::optional<QDateTime> when = readEngineDate(t);
    // Text that is not in the engine's form falls back to the system's date reading.
    if (!when) when = platform::ParseDate(t.toString());
    lastIn_ = t.toString();
    lastOut_ = when ? cell(*when) : QString();
    return lastOut_;
}

QString SearchDateCells::FromListing(const QString& Timeattribute, const QString& shortDateFormat) {
    const QString read = CalculateDateTimeText(Timeattribute, shortDateFormat);
    const std::optional<QDateTime> when = read.isEmpty() ? std::nullopt : platform::ParseDate(read);
    return when ? cell(*when) : QString();
}

QString CalculateDateTimeText(const QString& Timeattribute, const QString& shortDateFormat) {
    const QString trimmed = platform::Trim(Timeattribute);
    if (trimmed.isEmpty()) return QStringLiteral("00/00/00 00:00:00");
    static const QStringList days = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QString working;
    // For "Tue, 05 Mar 2024 10:20:30 GMT", the first three letters are a weekday and positions
    // 8-10 hold "Mar", which becomes "03".
    if (days.contains(trimmed.left(3).toUpper())) {
        const QString month = trimmed.mid(8, 3).toUpper();
        for (int m = 0; m < months.size(); ++m)
            if (month == months[m].toUpper()) {
                working = QString(Timeattribute)
                              .replace(months[m],
                                       QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0')));
                break;
            }
    }
    if (!working.isEmpty()) {
        working = platform::Trim(working);
        // The last three characters (the zone) are cut, then the commas, then the weekday, leaving
        // "05 03 2024 10:20:30".
        working = platform::Trim(working.left(std::max<qsizetype>(0, working.size() - 3)));
        working.remove(QLatin1Char(','));
        working = platform::Trim(working.mid(3));
        const QStringList parts = working.split(QLatin1Char(' '));
        if (parts.size() >= 4) {
            const bool dayFirst = shortDateFormat.left(1).toUpper() == QLatin1String("D");
            // Day first gives "05/03/2024 10:20:30"; otherwise "03/05/2024 10:20:30".
            working = (dayFirst ? parts[0] + QLatin1Char('/') + parts[1]
                                : parts[1] + QLatin1Char('/') + parts[0]) +
                      QLatin1Char('/') + parts[2] + QLatin1Char(' ') + parts[3];
        }
    }
    // When no weekday and month were recognised, the original text is read as it stands.
    if (working.isEmpty()) working = Timeattribute;
    auto when = platform::ParseDate(working);
    return when ? platform::FormatGeneralDate(*when) : QString();
}
