#include "restore/RestoreSessionLog.h"

#include <sys/stat.h>

#include <QFile>
#include <QStringList>

#include "core/Globals.h"
#include "platform/IniFile.h"
#include "platform/WholeFile.h"

namespace {

QString detailsFile() {
    return DataFolder() + QStringLiteral("/OrvaneDetails.ini");
}
QString engineLog() {
    return DataFolder() + QStringLiteral("/EngineLog.txt");
}

// The log the details file names; readable false (error set) when it could not be read whole.
QString namedLog(bool* readable, QString* error) {
    QString why;
    const QString named = platform::GetPrivateProfileString(
        QStringLiteral("Orvane"), QStringLiteral("SessionFileRestore"), QString(), 256,
        detailsFile(), readable, &why);
    if (!*readable) *error = detailsFile() + QStringLiteral(" could not be read: ") + why;
    return named;
}

// The engine's reason, from the lines its log got since the mark: the last line that says the
// session log or the details file that names it could not be written, without its time and
// its "Error: ".
QString engineReason(qint64 from) {
    const platform::WholeFile file = platform::ReadWholeFile(engineLog());
    if (!file.ok()) return QString();
    // A log that was moved aside meanwhile starts afresh: all of it is new.
    const QByteArray added = file.bytes.size() >= from ? file.bytes.mid(from) : file.bytes;
    QString reason;
    for (const QString& line : QString::fromUtf8(added).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QLatin1String("Error: "));
        if (at < 0) continue;
        const QString text = line.mid(at + 7).trimmed();
        if (text.startsWith(QLatin1String("the session log")) ||
            text.startsWith(QLatin1String("the details file")))
            reason = text;
    }
    return reason;
}

}  // namespace

RestoreLogMark MarkRestoreLog() {
    RestoreLogMark mark;
    mark.named = namedLog(&mark.readable, &mark.error);
    struct stat st {};
    if (::stat(QFile::encodeName(engineLog()).constData(), &st) == 0)
        mark.engineLogSize = st.st_size;
    return mark;
}

QString RestoreSessionLog(const RestoreLogMark& mark, QString* why) {
    bool readable = true;
    QString error;
    const QString named = namedLog(&readable, &error);
    // Without the name from before, a name now cannot be told from the earlier restore's.
    if (!mark.readable || !readable) {
        *why = mark.readable ? error : mark.error;
        return QString();
    }
    if (!named.trimmed().isEmpty() && named != mark.named) return named;
    const QString reason = engineReason(mark.engineLogSize);
    *why =
        reason.isEmpty() ? QStringLiteral("the restore named no session log of its own") : reason;
    return QString();
}

QString NoRestoreLogText(const QString& why) {
    return QStringLiteral("There is no session log of this restore to view.\r\nReason: ") + why;
}
