#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/Options.h"
#include "platform/AppPaths.h"
#include "platform/TextFile.h"

namespace testing_support {

int& endCounter() {
    static int n = 0;
    return n;
}

QString ProgramFolder() { return platform::ProgramFolder(); }

QString NewTempFolder() {
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

QStringList TraceLines() {
    if (!platform::FileExists(TraceFilePath())) return {};
    QString text = platform::ReadAllText(TraceFilePath());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

int EndRequests() { return endCounter(); }

}  // namespace testing_support
