#pragma once
// The text of the feedback mail: the header block about the user's system and account, the
// user's message, the tails of the transfer log and the trace file, the locale details and the
// closing release line. A log's tail is read from its end, bounded by the size its raw lines
// reach in the scratch file "TmpLogAttach.txt" of the data folder.
#include <QString>

// Header block of the report, with the e-mail address and the contact number as typed.
QString BuildReportHeader(const QString& email, const QString& contactNumber);
// The user's message: lines of the box converted, each ended by LF when there are several; a
// single line alone; "" for a message of blanks.
QString BuildMessagePart(const QString& messageBox);
// The subject for a trouble-ticket number (line breaks and other control characters become
// blanks, so the subject stays one line).
QString FeedbackSubject(const QString& ticketNumber);
// The release line that ends every report.
extern const QString kReportReleaseLine;

// Appends the log sections and the locale details to the report text and returns it.
QString BuildReportBody(QString& text);
// The last lines of a log of the data folder, each ended by LF, in the file's order; "" when
// the log does not exist. The walk stops at the line whose raw text brings the scratch file to
// 20000 bytes or more. Only the end of the log is read (a line cut off at its start is left
// out): the last megabyte, or more when that holds too few whole lines to reach the bound, but
// never more than the last 16 MB. The scratch file starts fresh for every log and is deleted
// afterwards.
QString ReadLogTail(const QString& fileName);
// Seven lines of locale details: of the system's language for "CodePage" (any case), else of
// the user's locale.
QString GetLocaleDetail(const QString& kind);
// Appends text to the file without a line break, creating the file as UTF-16 when missing;
// with mode true the text is written as one 8-bit line instead.
void AppendTmpLog(const QString& text, const QString& path, bool mode);
