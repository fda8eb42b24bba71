/*
 * Holds an INI file as a list of lines, each keeping its raw text and, for headers and entries,
 * its parsed name and value. Load picks the encoding and line ending and parses each line. Lookups
 * find the first header with the name and scan up to the next header. Edits replace or insert
 * whole lines, and Save writes every raw text back, joined by the file's own line ending and
 * encoded as the file was read. The private-profile functions load the file afresh on each call,
 * and the writers do not save a file that could not be read whole.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>

#include "platform/ReplaceFile.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/WholeFile.h"

namespace platform {
namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Unlike QString::trimmed, this drops only spaces and tabs, so a CR or other white space stays
// part of the text.
QString trimBlanks(const QString& s) {
    int b = 0, e = s.size();
    while (b < e && isBlank(s.at(b))) ++b;
    while (e > b && isBlank(s.at(e - 1))) --e;
    return s.mid(b, e - b);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// A value is quoted when it has blanks at either end (which the reader would drop) or when
// it already looks quoted (which the reader would unquote).
bool needsQuotes(const QString& v) {
    // An empty value is written bare, as "key=".
    if (v.isEmpty()) return false;
    if (isBlank(v.front()) || isBlank(v.back())) return true;
    // Example: 'abc' with its quotes is written as "'abc'", so the reader strips only the outer
    // pair and gets 'abc' back.
    return v.size() >= 2 && isQuote(v.front()) && v.front() == v.back();
}

// Picks the encoding from the bytes: FF FE means UTF-16LE, EF BB BF means UTF-8 with a mark, then
// plain UTF-8 if the body decodes without error, else the ANSI code page. The choice goes to *enc
// so that encode writes the file the same way.
QString decode(const QByteArray& b, IniDocument::Encoding* enc) {
    if (b.size() >= 2 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xFE) {
        *enc = IniDocument::Encoding::Utf16Le;
        QString s;
        // An odd trailing byte is dropped: 7 bytes give (7 - 2) / 2 = 2 characters.
        s.resize((b.size() - 2) / 2);
        for (int i = 0; i < s.size(); ++i)
            s[i] = QChar(ushort(uchar(b[2 + 2 * i]) | (uchar(b[3 + 2 * i]) << 8)));
        return s;
    }
    QByteArray body = b;
    *enc = IniDocument::Encoding::Utf8;
    if (b.startsWith("\xEF\xBB\xBF")) {
        *enc = IniDocument::Encoding::Utf8Bom;
        body = b.mid(3);
    }
    // A single call decodes the whole body, so any invalid sequence sets hasError and sends the
    // file to the ANSI path.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec.decode(body);
    if (!dec.hasError()) return s;
    *enc = IniDocument::Encoding::Ansi;
    return FromAnsi(body);
}

// Reverses decode for each encoding. UTF-16 is written one code unit at a time, low byte first,
// after the FF FE mark.
QByteArray encode(const QString& text, IniDocument::Encoding enc) {
    switch (enc) {
        case IniDocument::Encoding::Utf16Le: {
            QByteArray out("\xFF\xFE", 2);
            out.reserve(2 + text.size() * 2);
            for (QChar c : text) {
                out.append(char(c.unicode() & 0xFF));
                out.append(char(c.unicode() >> 8));
            }
            return out;
        }
        case IniDocument::Encoding::Utf8Bom:
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        case IniDocument::Encoding::Ansi:
            // Text the code page cannot hold is written as UTF-8 instead of being lost.
            for (QChar c : text)
                if (AnsiCode(c) < 0) return text.toUtf8();
            return ToAnsi(text);
        case IniDocument::Encoding::Utf8:
            break;
    }
    // Utf8 leaves the switch and reaches this same plain UTF-8 return.
    return text.toUtf8();
}

}  // namespace

// A line beginning with "[" after blanks is a header even without "]", and its name then runs to
// the end. Blank and ";" lines stay Other. Example: ' Key = "a b" ' gives the name Key and the
// value a b.
IniDocument::Line IniDocument::parse(const QString& raw) {
    Line l;
    l.raw = raw;
    QString t = trimBlanks(raw);
    if (t.startsWith(QLatin1Char('['))) {
        int close = t.indexOf(QLatin1Char(']'));
        l.kind = Line::Section;
        l.name = trimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
        return l;
    }
    if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) return l;
    int eq = t.indexOf(QLatin1Char('='));
    // Text with no "=", or with "=" first (no key name), stays Other and is kept only as raw text.
    if (eq <= 0) return l;
    l.kind = Line::Entry;
    l.name = trimBlanks(t.left(eq));
    QString v = trimBlanks(t.mid(eq + 1));
    if (v.size() >= 2 && isQuote(v.front()) && v.front() == v.back()) v = v.mid(1, v.size() - 2);
    l.value = v;
    return l;
}

IniDocument IniDocument::Load(const QString& path, bool* readable, QString* readError) {
    IniDocument doc;
    // readable starts true and readError empty, so a missing file also reports itself as read.
    if (readable) *readable = true;
    if (readError) readError->clear();
    // Read whole or not at all (WholeFile.h); never waits on a named pipe or a device in the
    // file's place, which counts as a file that cannot be read.
    const WholeFile file = ReadWholeFile(path);
    if (!file.ok()) {
        // Only a missing file is an empty document. Any other failure, at once or part way, is
        // a file that exists (or may) and could not be read: what was read is not the file, and
        // writing it back would cut the file to it.
        if (file.error == ENOENT) return doc;
        if (readable) *readable = false;
        if (readError) *readError = file.ErrorText();
        return doc;
    }
    const QByteArray& bytes = file.bytes;
    QString text = decode(bytes, &doc.encoding_);
    int firstLf = text.indexOf(QLatin1Char('\n'));
    // The first line end decides for the whole file: CR LF there makes every line written back end
    // in CR LF, and anything else makes it LF.
    if (firstLf > 0 && text.at(firstLf - 1) == QLatin1Char('\r')) doc.eol_ = QStringLiteral("\r\n");
    QStringList raw = text.split(QLatin1Char('\n'));
    // A final line end leaves an empty last piece after split. Dropping it keeps Text from adding
    // a blank line: "a\nb\n" gives a, b, "" and keeps two lines.
    if (!raw.isEmpty() && raw.last().isEmpty()) raw.removeLast();
    for (QString r : raw) {
        // One trailing CR is removed from each line, so CR LF files parse the same as LF ones.
        if (r.endsWith(QLatin1Char('\r'))) r.chop(1);
        doc.lines_.push_back(parse(r));
    }
    return doc;
}

// Every line, the last included, is followed by eol_, so a file without a final line end gains one
// when it is saved.
QString IniDocument::Text() const {
    QString out;
    for (const Line& l : lines_) out += l.raw + eol_;
    return out;
}

bool IniDocument::Save(const QString& path, int* error) const {
    // The file a link leads to is the one written, as it is the one read.
    ReplaceOptions opt;
    opt.createMode = 0600;
    opt.link = ReplaceOptions::Link::Follow;
    // Encodes with what Load found; a document from a missing file keeps the default Utf8.
    const int err = ReplaceFile(path, encode(Text(), encoding_), opt);
    if (error) *error = err;
    return err == 0;
}

// The first header with the name wins. Keys under later headers of the same name are never read or
// edited.
int IniDocument::findSection(const QString& section) const {
    const QString s = trimBlanks(section);
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && sameName(lines_[i].name, s)) return int(i);
    return -1;
}

// Stops at the next header of any name, or at the end of the lines.
int IniDocument::sectionEnd(int h) const {
    int i = h + 1;
    while (i < int(lines_.size()) && lines_[i].kind != Line::Section) ++i;
    return i;
}

bool IniDocument::HasSection(const QString& section) const {
    return findSection(section) >= 0;
}

// Duplicates are dropped without regard to case, and the first spelling is kept.
QStringList IniDocument::Sections() const {
    QStringList out;
    for (const Line& l : lines_)
        if (l.kind == Line::Section) {
            bool seen = false;
            for (const QString& s : out) seen = seen || sameName(s, l.name);
            if (!seen) out << l.name;
        }
    return out;
}

// Only the first section of that name is listed; repeated keys appear once, in their first
// spelling.
QStringList IniDocument::Keys(const QString& section) const {
    QStringList out;
    int h = findSection(section);
    if (h < 0) return out;
    for (int i = h + 1, e = sectionEnd(h); i < e; ++i) {
        if (lines_[i].kind != Line::Entry) continue;
        bool seen = false;
        for (const QString& k : out) seen = seen || sameName(k, lines_[i].name);
        if (!seen) out << lines_[i].name;
    }
    return out;
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
    const QString k = trimBlanks(key);
    // A key made only of blanks names nothing.
    if (k.isEmpty()) return std::nullopt;
    int h = findSection(section);
    if (h < 0) return std::nullopt;
    for (int i = h + 1, e = sectionEnd(h); i < e; ++i)
        if (lines_[i].kind == Line::Entry && sameName(lines_[i].name, k)) return lines_[i].value;
    return std::nullopt;
}

void IniDocument::CheckEntry(const QString& section, const QString& key, const QString& value) {
    auto hasBreak = [](const QString& s) {
        return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) ||
               s.contains(QChar(0));
    };
    const QString s = trimBlanks(section), k = trimBlanks(key);
    if (s.isEmpty() || k.isEmpty())
        throw VbError(5, QStringLiteral("An INI section or key name may not be empty"));
    // The untrimmed texts are checked, so a break hidden among the blanks is refused too.
    if (hasBreak(section) || hasBreak(key) || hasBreak(value))
        throw VbError(5, QStringLiteral("An INI entry may not contain a line break or NUL"));
    // Each of these would read back as something else: "=" would split the key, "[" would make a
    // header and ";" a comment.
    if (k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('[')) ||
        k.startsWith(QLatin1Char(';')))
        throw VbError(
            5, QStringLiteral("An INI key may not contain \"=\" or begin with \"[\" or \";\""));
    // A "]" would end the header's name early when the file is read again.
    if (s.contains(QLatin1Char(']')))
        throw VbError(5, QStringLiteral("An INI section name may not contain \"]\""));
}

QString IniDocument::entryText(const QString& key, const QString& value) {
    return trimBlanks(key) + QLatin1Char('=') +
           (needsQuotes(value) ? QLatin1Char('"') + value + QLatin1Char('"') : value);
}

void IniDocument::AddSection(const QString& section) {
    // The section is checked with a placeholder key and an empty value, so only the section name's
    // rules can refuse it.
    CheckEntry(section, QStringLiteral("k"), QString());
    if (findSection(section) >= 0) return;
    // A blank line separates the new section from the text before it.
    if (!lines_.empty() && !trimBlanks(lines_.back().raw).isEmpty())
        lines_.push_back(parse(QString()));
    // The header gets the trimmed name; parse reads it back as a Section line.
    lines_.push_back(parse(QLatin1Char('[') + trimBlanks(section) + QLatin1Char(']')));
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
    CheckEntry(section, key, value);
    const QString k = trimBlanks(key);
    int h = findSection(section);
    // A missing section is appended at the end of the file, with the entry right after its header.
    if (h < 0) {
        AddSection(section);
        lines_.push_back(parse(entryText(k, value)));
        return;
    }
    int e = sectionEnd(h);
    // Starting at the header gives a section with no keys its first key right after the header.
    int lastEntry = h;
    for (int i = h + 1; i < e; ++i) {
        // A new key goes after the section's last key, before comments that lead to the
        // next section.
        if (lines_[i].kind != Line::Entry) continue;
        if (sameName(lines_[i].name, k)) {
            // The key keeps its spelling in the file.
            lines_[i] = parse(entryText(lines_[i].name, value));
            return;
        }
        lastEntry = i;
    }
    // Example: header, a=1, ";note" and then the next header; the new key goes right after a=1,
    // ahead of ";note".
    lines_.insert(lines_.begin() + lastEntry + 1, parse(entryText(k, value)));
}

bool IniDocument::RemoveKey(const QString& section, const QString& key) {
    int h = findSection(section);
    if (h < 0) return false;
    const QString k = trimBlanks(key);
    bool removed = false;
    // Runs backwards so an erase does not shift the lines still to be checked; every duplicate of
    // the key in the section is removed.
    for (int i = sectionEnd(h) - 1; i > h; --i)
        if (lines_[i].kind == Line::Entry && sameName(lines_[i].name, k)) {
            lines_.erase(lines_.begin() + i);
            removed = true;
        }
    return removed;
}

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int size, const QString& file,
                                bool* readable, QString* readError) {
    if (readable) *readable = true;
    if (readError) readError->clear();
    // size 5 keeps at most four characters and size 1 gives ""; size 0 or less returns "" without
    // reading the file.
    if (size <= 0) return QString();
    // An unreadable file loads as an empty document, so the default comes back while readable
    // tells the caller why.
    std::optional<QString> v = IniDocument::Load(file, readable, readError).Value(section, key);
    return (v ? *v : defaultValue).left(size - 1);
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file, QString* readError, int* writeError) {
    return WritePrivateProfileStrings(section, {{key, value}}, file, readError, writeError);
}

bool WritePrivateProfileStrings(const QString& section,
                                const std::vector<std::pair<QString, QString>>& entries,
                                const QString& file, QString* readError, int* writeError) {
    if (readError) readError->clear();
    if (writeError) *writeError = 0;
    // Every entry is checked before anything is read, so a refused entry raises with the file
    // untouched.
    for (const auto& [key, value] : entries) IniDocument::CheckEntry(section, key, value);
    // The file's folder must exist; otherwise ENOENT is reported and nothing is read.
    if (!QFileInfo(QFileInfo(file).path()).isDir()) {
        if (writeError) *writeError = ENOENT;
        return false;
    }
    bool readable = true;
    IniDocument doc = IniDocument::Load(file, &readable, readError);
    // Saving the empty document of a file that could not be read whole would cut that file, so it
    // is left as it is.
    if (!readable) return false;
    // All entries go into one document, so the single Save stores all of them or none.
    for (const auto& [key, value] : entries) doc.SetValue(section, key, value);
    return doc.Save(file, writeError);
}

}  // namespace platform
