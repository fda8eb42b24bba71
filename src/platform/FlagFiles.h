#pragma once
// Small text files shared with the backup side: one-line flag files whose first character is a
// state ("1" a scheduled backup runs, "2" asks it to stop), and append-only logs. Files are
// UTF-16LE with the byte-order mark and CR LF line ends, as the text-file layer writes them.
// Every procedure skips the steps that fail: nothing is raised and nothing is reported.
#include <QString>

namespace platform {

// The first line of the file (up to its first CR or LF) with leading and trailing blanks
// removed; "" when the file is missing, empty or cannot be read.
QString ReadFirstLine(const QString& path);

// Puts flag (blanks removed) in place of the file's first character, keeping every other byte
// of the file as it is. A file that does not exist is created holding the flag and CR LF.
// The new content is written to a temporary file beside it and renamed over the old one, so a
// reader never sees a half-written file.
void WriteFirstChar(const QString& path, const QString& flag);
// The same for the character at index (0-based, in UTF-16 code units). Nothing is written when
// the file is shorter than that (except index 0, which WriteFirstChar covers).
void WriteCharAt(const QString& path, int index, const QString& flag);

// Appends the line, with leading and trailing blanks removed, and CR LF; creates the file (with
// the byte-order mark) when it is missing. Its folder is not created.
void AppendLineToFile(const QString& path, const QString& line);

}  // namespace platform
