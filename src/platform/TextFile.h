#pragma once
// Text files as the file-system object wrote them: UTF-16 little-endian with the byte-order
// mark FF FE, lines ending with CR LF. Failures raise VbError (53, 76, 70, 57): a write counts
// as done only when its bytes were flushed and the file closed without an error, and a read that
// fails part way raises 57 rather than giving part of the file.
#include <QFile>
#include <QString>

namespace platform {

bool FileExists(const QString& path);  // a regular file
bool FolderExists(const QString& path);  // a folder
// Creates the folder (one level, like the file-system object); raises 76 when the parent is
// missing. Folders the client creates are owner-only.
void CreateFolder(const QString& path);
// Creates an empty UTF-16 text file (byte-order mark only). Without overwrite an existing file
// is left alone and error 58 is raised.
void CreateUtf16File(const QString& path, bool overwrite);
// Appends text as UTF-16LE without a further byte-order mark; a missing file is created and an
// empty one filled with the mark first. A write that fails part-way (a full disk) is cut back:
// the file is as it was before the call.
void AppendUtf16(const QString& path, const QString& text);
// Appends text and CR LF.
void AppendUtf16Line(const QString& path, const QString& line);
// Reads the whole file; a leading FF FE mark is dropped. Files without the mark are read as
// 8-bit Windows-1252 text. Only a regular file is read: anything else at the path (a FIFO, a
// device, a folder) raises 53 at once, without waiting for a writer.
QString ReadAllText(const QString& path);
// Like ReadAllText, but only the last maxBytes of the file are read (for a UTF-16 file, whole
// characters after its byte-order mark), in memory bounded by them. *whole tells whether that
// was the whole file; when not, the text begins somewhere inside the file.
QString ReadTextTail(const QString& path, qint64 maxBytes, bool* whole);
// Writes the whole file as UTF-16LE with the mark, replacing it through a temporary file
// (platform/ReplaceFile.h): on any failure the old file stays as it was. A symbolic link or
// anything but a regular file at the path is refused (error 70) rather than written through, and
// so is a file this process may not write. An existing file keeps its permissions, owner and
// group; a new one gets what a plain create gives.
void WriteAllUtf16(const QString& path, const QString& text);
// The same for files that hold secrets: the file is owner-only (0600), and keeps its owner and
// group.
void WriteAllUtf16OwnerOnly(const QString& path, const QString& text);
qint64 FileLen(const QString& path);   // raises 53 when missing
void DeleteFile(const QString& path);  // raises 53 when missing, 70 when not allowed
// Appends 8-bit text (Windows-1252) and CR LF, whole or not at all, as AppendUtf16.
void AppendAnsiLine(const QString& path, const QString& line);

// The text as UTF-16LE bytes, without a byte-order mark.
QByteArray ToUtf16LE(const QString& text);

// Windows-1252 conversions (the system's ANSI code page).
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);
// The code of one character in Windows-1252, -1 when it has none.
int AnsiCode(QChar c);

}  // namespace platform
