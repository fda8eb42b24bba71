#pragma once
// Helpers shared by the tests. Every test runs in its own process with its own temporary
// program folder (see TestMain.cpp).
#include <QString>
#include <QStringList>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testing_support {

// The temporary program folder of this test process.
QString ProgramFolder();
// A fresh temporary folder that lives until the process ends.
QString NewTempFolder();
// The trace file's lines ("" when missing).
QStringList TraceLines();
// Raw bytes of a file.
QByteArray FileBytes(const QString& path);
// Writes bytes to a file, creating folders.
void WriteFile(const QString& path, const QByteArray& bytes);
// Counts EndProgram requests caught by the test handler.
int EndRequests();

}  // namespace testing_support
