#include "restore/RestoreSessionLog.h"

#include <sys/stat.h>

#include <QFile>
#include <QStringList>

#include "core/Globals.h"
#include "core/Transfer.h"
#include "platform/WholeFile.h"

namespace {

QString detailsFile() {
    return DataFolder() + QStringLiteral("/OrvaneDetails.ini");
}
QString engineLog() {
    return DataFolder() + QStringLiteral("/EngineLog.txt");
}

QString namedLog() {
    return Transfer->Trf_ReadProfile(detailsFile(), QStringLiteral("Orvane"),
                                     QStringLiteral("SessionFileRestore"));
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
    mark.named = namedLog();
    struct stat st {};
    if (::stat(QFile::encodeName(engineLog()).constData(), &st) == 0)
        mark.engineLogSize = st.st_size;
    return mark;
}

QString RestoreSessionLog(const RestoreLogMark& mark, QString* why) {
    const QString named = namedLog();
    if (!named.trimmed().isEmpty() && named != mark.named) return named;
    const QString reason = engineReason(mark.engineLogSize);
    *why =
        reason.isEmpty() ? QStringLiteral("the restore named no session log of its own") : reason;
    return QString();
}

QString NoRestoreLogText(const QString& why) {
    return QStringLiteral(
               "No session log of this restore was written, so there is none to "
               "view.\r\nReason: ") +
           why;
}
