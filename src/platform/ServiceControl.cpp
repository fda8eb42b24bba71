/*
 * Queries and drives systemd user units by running systemctl --user with an argument list and
 * reading its standard output. runSystemctl is the only path to the program. QueryServiceState
 * asks show for just the three properties that ServiceStateFromProperties reads, and
 * ControlService maps each request to one subcommand. The program is the path set by
 * SetServiceControlProgram, otherwise systemctl found on the search path; when neither gives one,
 * every call fails without starting anything.
 */
#include "platform/ServiceControl.h"

#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace platform {
namespace {

QString& programOverride() {
    static QString p;
    return p;
}

// Runs systemctl --user with the arguments; the exit status and standard output.
bool runSystemctl(const QStringList& args, QByteArray* out = nullptr) {
    const QString program = ServiceControlProgram();
    if (program.isEmpty()) return false;
    QProcess p;
    p.setProgram(program);
    // Each caller puts "--" before the unit, so a unit name starting with "-" is not read as an
    // option.
    p.setArguments(QStringList{QStringLiteral("--user")} + args);
    // Input comes from the null device, so systemctl never waits on a terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(10000)) return false;
    // A run that has not finished in 30 s is killed and counts as a failure, its output unread.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    // Output is read before the status is checked, so *out is filled even when the call then
    // returns false.
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

QString ServiceControlProgram() {
    if (!programOverride().isEmpty()) return programOverride();
    return QStandardPaths::findExecutable(QStringLiteral("systemctl"));
}

void SetServiceControlProgram(const QString& path) {
    programOverride() = path;
}

ServiceState ServiceStateFromProperties(const QString& properties) {
    QHash<QString, QString> v;
    for (const QString& line : properties.split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines without "=" or with an empty name; a repeated name keeps its last
        // value.
        if (eq > 0) v.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    const QString load = v.value(QStringLiteral("LoadState"));
    if (load.isEmpty() || load == QLatin1String("not-found")) return ServiceUnknown;
    // A frozen unit is paused whatever its activity says.
    const QString freezer = v.value(QStringLiteral("FreezerState"));
    if (freezer == QLatin1String("frozen")) return ServicePaused;
    if (freezer == QLatin1String("freezing")) return ServicePausePending;
    if (freezer == QLatin1String("thawing")) return ServiceContinuePending;
    const QString active = v.value(QStringLiteral("ActiveState"));
    // A reloading unit still counts as running.
    if (active == QLatin1String("active") || active == QLatin1String("reloading"))
        return ServiceRunning;
    if (active == QLatin1String("activating")) return ServiceStartPending;
    if (active == QLatin1String("deactivating")) return ServiceStopPending;
    if (active == QLatin1String("inactive") || active == QLatin1String("failed"))
        return ServiceStopped;
    return ServiceUnknown;
}

ServiceState QueryServiceState(const QString& unit) {
    QByteArray out;
    if (!runSystemctl({QStringLiteral("show"), QStringLiteral("--property=LoadState"),
                       QStringLiteral("--property=ActiveState"),
                       QStringLiteral("--property=FreezerState"), QStringLiteral("--"), unit},
                      &out))
        return ServiceUnknown;
    return ServiceStateFromProperties(QString::fromUtf8(out));
}

bool ControlService(const QString& unit, ServiceRequest request) {
    QStringList args;
    switch (request) {
        case ServiceRequest::Start:
            // --no-block returns once the job is queued; freeze and thaw are run without it.
            args = {QStringLiteral("start"), QStringLiteral("--no-block")};
            break;
        case ServiceRequest::Stop:
            args = {QStringLiteral("stop"), QStringLiteral("--no-block")};
            break;
        case ServiceRequest::Pause:
            args = {QStringLiteral("freeze")};
            break;
        case ServiceRequest::Continue:
            args = {QStringLiteral("thaw")};
            break;
    }
    return runSystemctl(args + QStringList{QStringLiteral("--"), unit});
}

}  // namespace platform
