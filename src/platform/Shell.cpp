#include "platform/Shell.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "platform/Runtime.h"

namespace platform {
namespace {
QStringList& opener() {
    static QStringList o{QStringLiteral("xdg-open")};
    return o;
}
}  // namespace

void SetShellOpener(const QStringList& programAndArgs) {
    opener() = programAndArgs.isEmpty() ? QStringList{QStringLiteral("xdg-open")} : programAndArgs;
}
QStringList ShellOpener() {
    return opener();
}

bool IsWebAddress(const QString& target) {
    QUrl url(target, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

namespace {
OpenResult runOpener(const QString& arg, LateOpenerEnd lateEnd = {});
}  // namespace

OpenResult ShellOpenFolder(const QString& folder) {
    QFileInfo fi(folder);
    if (!fi.isAbsolute()) return OpenResult::Refused;
    if (!fi.exists()) return OpenResult::NotFound;
    if (!fi.isDir()) return OpenResult::Refused;
    return runOpener(fi.absoluteFilePath());
}

OpenResult ShellOpen(const QString& target, LateOpenerEnd lateEnd) {
    QString arg;
    if (IsWebAddress(target)) {
        arg = QUrl(target, QUrl::StrictMode).toString(QUrl::FullyEncoded);
    } else {
        QFileInfo fi(target);
        if (!fi.isAbsolute()) return OpenResult::Refused;
        if (!fi.exists()) return OpenResult::NotFound;
        if (!fi.isFile()) return OpenResult::Refused;
        // An absolute path starts with "/", so the opener never reads it as an option.
        arg = fi.absoluteFilePath();
    }
    return runOpener(arg, std::move(lateEnd));
}

namespace {
// What the opener's end tells: its exit code by the xdg-open convention, or a crash.
OpenResult endOf(const QProcess& proc) {
    const int code = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    switch (code) {
        case 0:
            return OpenResult::Started;
        case 2:
            return OpenResult::NotFound;
        case 3:  // a required tool is missing
        case 4:  // no program could open it
            return OpenResult::NoAssociation;
        default:
            return OpenResult::Failed;
    }
}

// Starts the opener with the argument (never through a shell) and tells how it went.
OpenResult runOpener(const QString& arg, LateOpenerEnd lateEnd) {
    QStringList cmd = opener();
    QString program = cmd.takeFirst();
    cmd << arg;
    auto* proc = new QProcess;
    proc->setProgram(program);
    proc->setArguments(cmd);
    proc->setStandardInputFile(QProcess::nullDevice());
    proc->start();
    if (!proc->waitForStarted(5000)) {
        delete proc;
        return OpenResult::NoOpener;
    }
    // The opener usually hands over and ends at once; when it keeps running (it may wait for
    // the program it started), the window stays alive and it is left to finish on its own.
    QElapsedTimer t;
    t.start();
    while (proc->state() != QProcess::NotRunning && t.elapsed() < 3000) {
        proc->waitForFinished(50);
        DoEvents();
    }
    if (proc->state() != QProcess::NotRunning) {
        QObject::connect(proc, &QProcess::finished, proc, [proc, lateEnd] {
            if (lateEnd) lateEnd(endOf(*proc));
            proc->deleteLater();
        });
        return lateEnd ? OpenResult::StillRunning : OpenResult::Started;
    }
    const OpenResult end = endOf(*proc);
    delete proc;
    return end;
}
}  // namespace

QString OpenFailureReason(OpenResult result) {
    const QString program = opener().first();
    switch (result) {
        case OpenResult::Started:
            return {};
        case OpenResult::NotFound:
            return QStringLiteral("File not found");
        case OpenResult::NoAssociation:
            return QStringLiteral("No program is set up to open this kind of document.");
        case OpenResult::Failed:
            return QStringLiteral(
                       "The program that opens files and web pages (%1) reported an "
                       "error.")
                .arg(program);
        case OpenResult::Refused:
            return QStringLiteral("Only existing files and web pages (http, https) can be opened.");
        case OpenResult::StillRunning:
            return QStringLiteral(
                       "The program that opens files and web pages (%1) has not finished yet; it "
                       "may still fail.")
                .arg(program);
        case OpenResult::NoOpener:
            return QStringLiteral(
                       "The program that opens files and web pages (%1) is not "
                       "installed or could not be started. On Debian it comes with "
                       "the package xdg-utils.")
                .arg(program);
    }
    return {};
}

}  // namespace platform
