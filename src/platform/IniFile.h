#pragma once
// INI files with the private-profile rules: section and key names compare without regard to
// letter case, a missing file, section or key reads as the default, reads are cut to the size
// given minus one, and an empty value is a value. Writing keeps every other line of the file
// as it was (comments, other sections and keys, their order and spelling).
//
// Format read: "[section]" lines, "key=value" lines, ";" comment lines; blanks and tabs around
// names and values are not part of them; a value written inside a pair of double or single
// quotes loses the quotes. Encodings read: UTF-16LE with byte-order mark, UTF-8 (with or without
// mark) and, for files that are not valid UTF-8, Windows-1252. A file is written back in the
// encoding and line ending it had; a new file is UTF-8 with LF.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

class IniDocument {
  public:
    enum class Encoding { Utf8, Utf8Bom, Utf16Le, Ansi };

    // Reads the file whole (platform/WholeFile.h); a missing or unreadable file gives an empty
    // document. readable, when given, is false for a file that exists but could not be read,
    // whose reading failed part way, or that gave fewer bytes than its size (writing it back
    // would lose its content); readError then says why. Only a regular file is read, and the
    // read never waits: anything else at the path (a named pipe, a device, a folder) counts as
    // a file that cannot be read.
    static IniDocument Load(const QString& path, bool* readable = nullptr,
                            QString* readError = nullptr);
    // Writes the document to the path through a temporary file and a rename (ReplaceFile.h), so
    // a reader never sees half a file. An existing file keeps its permissions, owner and group;
    // a new one is owner-only (0600); a symbolic link at the path is followed, as a read follows
    // it. False when the folder is missing or the file cannot be written (this process may not
    // write it, or it is no regular file). error, when given, gets the error number of the step
    // that failed (0 when the file was written).
    bool Save(const QString& path, int* error = nullptr) const;

    bool HasSection(const QString& section) const;
    QStringList Sections() const;
    // The keys of the section, in file order (first spelling of each).
    QStringList Keys(const QString& section) const;
    // The value, or nothing when the section or key is missing. The first of duplicate keys wins.
    std::optional<QString> Value(const QString& section, const QString& key) const;

    // Sets the value, adding the section or key when missing. Raises VbError 5 for names or
    // values that the format cannot hold (see CheckEntry).
    void SetValue(const QString& section, const QString& key, const QString& value);
    // Adds an empty section when it is missing.
    void AddSection(const QString& section);
    // Removes the key's line(s); true when something was removed.
    bool RemoveKey(const QString& section, const QString& key);

    // The text of the file as Save would write it (before encoding).
    QString Text() const;
    Encoding encoding() const { return encoding_; }

    // Raises VbError 5 when a section, key or value cannot be written without changing what the
    // file means: an empty name, a line break or NUL anywhere, "=" in a key, "]" in a section,
    // a key that begins with "[" or ";".
    static void CheckEntry(const QString& section, const QString& key, const QString& value);

  private:
    struct Line {
        enum Kind { Other, Section, Entry } kind = Other;
        QString raw;
        QString name;   // section or key name, trimmed
        QString value;  // entries only, unquoted
    };
    std::vector<Line> lines_;
    Encoding encoding_ = Encoding::Utf8;
    QString eol_ = QStringLiteral("\n");

    static Line parse(const QString& raw);
    static QString entryText(const QString& key, const QString& value);
    // Index of the section header, -1 when missing.
    int findSection(const QString& section) const;
    // One past the last line of the section starting at header index h.
    int sectionEnd(int h) const;
};

// The private-profile functions. GetPrivateProfileString returns the value (or the default,
// also for a file that cannot be read or is no regular file), cut to size - 1 characters;
// readable and readError, when given, tell whether the file was read and why not (as
// IniDocument::Load's). WritePrivateProfileString returns false when the file could not be read
// whole or written (a missing folder included; the file is then as it was; readError, when
// given, says why the read failed and stays empty when the read was not what failed; writeError,
// when given, gets the error number of the write that failed, ENOENT for a missing folder, and 0
// when the write was not what failed) and raises VbError 5 for entries CheckEntry refuses.
QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int size, const QString& file,
                                bool* readable = nullptr, QString* readError = nullptr);
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file, QString* readError = nullptr,
                               int* writeError = nullptr);
// Several keys of one section (key, value pairs, in order) in one replacement of the file: all
// of them are stored or none, as for WritePrivateProfileString. Every entry is checked before
// anything is written.
bool WritePrivateProfileStrings(const QString& section,
                                const std::vector<std::pair<QString, QString>>& entries,
                                const QString& file, QString* readError = nullptr,
                                int* writeError = nullptr);

}  // namespace platform
