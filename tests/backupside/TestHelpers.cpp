/*
 * Writes test record files as UTF-16 with a byte-order mark and CR LF after every line.
 */
#include "TestHelpers.h"

#include "platform/TextFile.h"

void WriteRecordFile(const QString& path, const QStringList& lines) {
    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    testing_support::WriteFile(path, QByteArray("\xFF\xFE", 2) + platform::ToUtf16LE(text));
}
