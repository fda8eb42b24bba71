/*
 * Carries out the stopper's work. Main walks ProcessNames and has the single NTService from
 * objService end each match, then starts the uninstaller when the arguments hold more than blanks.
 * ExeNameMatches, StripNulls and EnableDebugPrivilege serve NTService's process search.
 * WriteServiceLog builds a level-and-time-stamped entry and appends it to the service-log path.
 */
#include "stopper/StopKXModules.h"

#include <QProcess>

#include "platform/AppPaths.h"
#include "platform/FlagFiles.h"
#include "platform/Locale.h"
#include "platform/Processes.h"
#include "platform/Runtime.h"
#include "platform/VbStrings.h"
#include "stopper/NTService.h"

namespace stopper {

QStringList ProcessNames() {
    const QString suffix = QStringLiteral("_100");
    const QString ext = QStringLiteral(".exe");
    QStringList names;
    // Each base name gets "_100" and then ".exe", and the list keeps the order given here.
    for (const char* base :
         {"OrvaneQMRestore", "orvane_int", "orvane_ssl_int", "orvane_ssl_prox_int"})
        names << QString::fromLatin1(base) + suffix + ext;
    return names;
}

bool ExeNameMatches(const QString& exeName, const QString& wanted) {
    // The list names the programs with the extension they carry elsewhere; here a program's
    // name is the bare name, and case counts as it does for every Linux file name.
    const QString ext = QStringLiteral(".exe");
    QString stem = wanted;
    // The ".exe" ending is removed whatever its case, but the remaining comparison is exact. So
    // wanted "tool_100.EXE" matches only an executable named "tool_100".
    if (stem.endsWith(ext, Qt::CaseInsensitive)) stem.chop(ext.size());
    // An empty stem, from a wanted "" or a bare ".exe", or an empty executable name never matches.
    if (stem.isEmpty() || exeName.isEmpty()) return false;
    return exeName == stem;
}

NTService& objService() {
    // A function-local static: it is created on the first call and the same object is returned
    // afterwards.
    static NTService service;
    return service;
}

QString StripNulls(const QString& text) {
    const int nul = text.indexOf(QChar(0));
    // A text without any NUL is returned unchanged.
    return nul < 0 ? text : text.left(nul);
}

void EnableDebugPrivilege(bool enable) {
    try {
        platform::SetDebugPrivilege(enable);
    } catch (...) {
    }
}

bool HasCommandLine(const QStringList& arguments) {
    // Arguments such as {"", " "} join to "  ", which trims to empty, so no uninstaller is
    // started.
    return !platform::Trim(arguments.join(QLatin1Char(' '))).isEmpty();
}

int Main(const QStringList& arguments) {
    for (const QString& name : ProcessNames()) {
        try {
            // Each name is tried in turn. The result and any exception are ignored, so one failure
            // neither stops the remaining names nor the uninstaller start.
            objService().IsServiceExeRunning(name, true);
        } catch (...) {
        }
    }
    try {
        if (!HasCommandLine(arguments)) return 0;
        // The uninstaller gets the arguments exactly as the stopper got them.
        QProcess::startDetached(platform::ProgramFolder() + QStringLiteral("/unins000"), arguments);
    } catch (...) {
    }
    return 0;
}

QString ServiceLogPath() {
    return platform::ProgramFolder() + QStringLiteral("/KXUNICODE/KXWServiceLog.txt");
}

void WriteServiceLog(const QString& message, int level) {
    // The level texts are padded to one width so that the stamps and messages line up in the log.
    static const char* const levels[] = {"Information : ", "Success     : ", "Error       : "};
    QString entry;
    try {
        // Any other case leaves entry empty, and an empty line is appended.
        if (!platform::Trim(message).isEmpty() && level >= 0 && level <= 2) {
            const QDateTime now = platform::Now();
            const QString ds = platform::CurrentLocale().dateSeparator;
            const QString ts = platform::CurrentLocale().timeSeparator;
            auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
            const QString stamp = two(now.date().month()) + ds + two(now.date().day()) + ds +
                                  QString::number(now.date().year()) + QLatin1Char(' ') +
                                  two(now.time().hour()) + ts + two(now.time().minute()) + ts +
                                  two(now.time().second());
            entry =
                QLatin1String(levels[level]) + stamp + QStringLiteral(" : ") + StripNulls(message);
        }
    } catch (...) {
    }
    // Outside the try, so an exception while building the entry still appends a line, an empty
    // one.
    platform::AppendLineToFile(ServiceLogPath(), entry);
}

}  // namespace stopper
