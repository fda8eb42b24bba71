#pragma once
// Small text files shared with the backup side: one-line flag files whose first character is a
// state ("1" a scheduled backup runs, "2" asks it to stop), and append-only logs. Files are
// UTF-16LE with the byte-order mark and CR LF line ends, as the text-file layer writes them.
// No procedure raises: a step that fails is skipped (the flag writers tell the caller so).
#include <QString>

namespace platform {

// The first line of the file (up to its first CR or LF) with leading and trailing blanks
// removed; "" when the file is missing, empty or cannot be read.
QString ReadFirstLine(const QString& path);

// Puts flag (blanks removed) in place of the file's first character, keeping every other byte
// of the file as it is. A file that does not exist is created holding the flag and CR LF.
// The new content is written to a temporary file beside it and renamed over the old one, so a
// reader never sees a half-written file. Only a regular file is read and replaced, and the
// open never waits: anything else in the file's place (a FIFO, a device, a folder) is left as
// it is. Returns false, with errno set, when the flag could not be written: EINVAL when
// something other than a regular file is in the file's place, the read's error (EIO also for a
// file that gave fewer bytes than its size) when the file could not be read whole, and then
// nothing is written, EIO when the new content could not be put in place. Callers that skip
// failing steps may ignore the result.
bool WriteFirstChar(const QString& path, const QString& flag);
// The same for the character at index (0-based, in UTF-16 code units). Nothing is written (and
// true returned) when the file is shorter than that (except index 0, which WriteFirstChar
// covers).
bool WriteCharAt(const QString& path, int index, const QString& flag);

// Appends the line, with leading and trailing blanks removed, and CR LF; creates the file (with
// the byte-order mark) when it is missing. Its folder is not created.
void AppendLineToFile(const QString& path, const QString& line);

}  // namespace platform
