// The per-session preparation at each sign-in the account server accepted: the date format,
// the temporary-folder setting, the data folder and the session counter that rotates the
// trace file.
#include <cmath>

#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Scheduler.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/Locale.h"
#include "platform/Runtime.h"
#include "platform/SingleInstance.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"

namespace {
const QString kSessionKey = QStringLiteral("Session");
}  // namespace

short SessionCounterValue(const QString& stored) {
    const QString t = stored.trimmed();
    if (t.isEmpty()) return 0;
    std::optional<double> n = platform::ParseNumber(t);
    if (!n || !std::isfinite(*n)) return 0;
    // Whole numbers as the runtime rounds them (halves to even); anything the next count
    // would not fit counts as 0, so that a damaged value can never block a sign-in.
    const double r = std::nearbyint(*n);
    if (r < -32768.0 || r >= 32767.0) return 0;
    return short(r);
}

QString NumberText(double value) {
    QString s = QString::number(value, 'g', 15);
    const QString sep = platform::CurrentLocale().decimalSeparator;
    if (sep != QLatin1String(".")) s.replace(QLatin1Char('.'), sep);
    return s;
}

void InitApplication() {
    // Another copy of this program holds the single-instance lock: this one goes.
    if (platform::AnotherInstanceRunning(QStringLiteral("Global\\") +
                                         QStringLiteral("OrvaneforQuillmere"))) {
        Options->WriteTrace(QStringLiteral("An instance of this application is already running."));
        platform::EndProgram(0);
    }
    try {
        strShortDateFormat = Scheduler->GetLocaleString(31);
        if (!strShortDateFormat.isEmpty())
            Transfer->Trf_WriteUserProfile(QStringLiteral("DateFormat"), strShortDateFormat);

        if (ReadPathFile(strUserName, 3).isEmpty())
            WritePathFile(strUserName, AppPath() + QStringLiteral("/ORVANETEMP"), 3);

        if (!platform::FolderExists(DataFolder()) && !platform::CreateOwnerOnlyFolder(DataFolder()))
            throw VbError(76, QStringLiteral("Path not found"));

        const short counter =
            SessionCounterValue(Transfer->Trf_ReadUserProfile(kSessionKey, false));
        if (counter != 3) {
            Transfer->Trf_WriteUserProfile(kSessionKey, QString::number(counter + 1), false);
        } else {
            const QString trace = TraceFilePath();
            if (platform::FileExists(trace)) platform::DeleteFile(trace);
            Transfer->Trf_WriteUserProfile(kSessionKey, QStringLiteral("1"), false);
        }
    } catch (const std::exception& e) {
        MesgBox->MessageBox(QStringLiteral("Error loading ") + strProductTitle +
                                QStringLiteral("\r\nReason: ") + ErrDescription(e) +
                                QStringLiteral("  ") + QString::number(ErrNumber(e)),
                            0, 0, strProductTitle);
    }
}
