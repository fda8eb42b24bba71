#include "reports/FeedbackReport.h"

#include <QStringList>

#include "core/Globals.h"
#include "core/Options.h"
#include "core/modGeneral.h"
#include "platform/LocaleDetails.h"
#include "platform/OsVersion.h"
#include "platform/Runtime.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

using vb::step;

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// The tail stops once the scratch file holds this many bytes.
constexpr qint64 kTailBound = 20000;
// Only the end of a log is read, however long the log has grown: this many bytes hold far more
// lines than the bound takes.
constexpr qint64 kTailWindow = 1 << 20;

QString scratchPath() {
    return DataFolder() + QStringLiteral("/TmpLogAttach.txt");
}
}  // namespace

const QString kReportReleaseLine = QStringLiteral("Release date : 07/09/2010");

QString BuildReportHeader(const QString& email, const QString& contactNumber) {
    QString s;
    try {
        // The machine's values: the product name of the operating system, the kernel release
        // as its version; there is no browser version to report.
        const QString product = platform::OsProductName();
        const QString version = platform::KernelRelease();
        const QString browser;
        s = QStringLiteral(
                "<<< USER FEEDBACK FROM ORVANE FOR QUILLMERE - ZAZAVEZ AZIVIZO version "
                ">>>") +
            QStringLiteral("1.0.0") + kCrLf;
        s += QStringLiteral("User's Operating System:  ") + product + kCrLf;
        s += QStringLiteral("OS Version: ") + version + kCrLf;
        s += QStringLiteral("User's Browser: Internet Explorer version  ") + browser + kCrLf;
        s += QStringLiteral("Does the user connect through a proxy server? ") +
             QStringLiteral("Direct (No Proxy Server)") + kCrLf;
        s += QStringLiteral("Orvane Username: ") + strLoginName + kCrLf;
        s += QStringLiteral("User's Quota: ") + strQuotaTotal + kCrLf;
        s += QStringLiteral("User's Used Space: ") + strQuotaUsed + kCrLf;
        s += QStringLiteral("User's e-mail address: ") + email + kCrLf;
        s += QStringLiteral("User's Contact Phone Number:") + contactNumber + kCrLf;
        s += QStringLiteral("User 's technical issues/comments/suggestions:") + kCrLf + kCrLf;
    } catch (const std::exception& e) {
        Options->WriteTrace(
            QStringLiteral(" Unable to get the setting IE for Kestrix Log file, Reason: ") +
            ErrDescription(e));
    }
    return s;
}

QString BuildMessagePart(const QString& messageBox) {
    if (platform::Trim(messageBox).isEmpty()) return QString();
    const QStringList lines = messageBox.split(kCrLf);
    if (lines.size() < 2) return objTextConv->ConvertLine(messageBox);
    QString out;
    for (const QString& line : lines) out += objTextConv->ConvertLine(line) + QLatin1Char('\n');
    return out;
}

QString FeedbackSubject(const QString& ticketNumber) {
    QString ticket = ticketNumber;
    for (QChar& c : ticket)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    ticket = platform::Trim(ticket);
    if (ticket.isEmpty())
        return QStringLiteral("Orvane for Quillmere - Zazavez Azivizo user feedback");
    return QStringLiteral("Orvane for Quillmere - Zazavez Azivizo Ticket : ") + ticket;
}

QString BuildReportBody(QString& text) {
    step([&] {
        if (platform::FileExists(TransferLogPath())) {
            text +=
                kCrLf + kCrLf + QStringLiteral("----------OrvaneLogFile----------------") + kCrLf;
            text += ReadLogTail(QStringLiteral("OrvaneLogFile.txt"));
        }
    });
    step([&] {
        if (platform::FileExists(TraceFilePath())) {
            text +=
                kCrLf + kCrLf + QStringLiteral("----------OrvaneTraceFile--------------") + kCrLf;
            text += ReadLogTail(QStringLiteral("TraceFile.txt"));
        }
    });
    step([&] { text += kCrLf + QStringLiteral("System language details: ") + kCrLf; });
    step([&] { text += kCrLf + QStringLiteral("Standards and format details:"); });
    step([&] {
        const QString regional = platform::Trim(GetLocaleDetail(QStringLiteral("Regional")));
        if (!regional.isEmpty()) text += kCrLf + regional;
    });
    step([&] { text += kCrLf + kCrLf + QStringLiteral("Language for non-Unicode programs:"); });
    step([&] {
        const QString system = GetLocaleDetail(QStringLiteral("CodePage"));
        if (!StripNull(system).isEmpty()) text += kCrLf + system;
    });
    return text;
}

QString ReadLogTail(const QString& fileName) {
    const QString path = DataFolder() + QLatin1Char('/') + fileName;
    if (!platform::FileExists(path)) return QString();
    const QString scratch = scratchPath();
    // A fresh scratch file for every log: one left from an earlier run must not count.
    step([&] { platform::CreateUtf16File(scratch, true); });
    QString text;
    bool whole = true;
    step([&] { text = platform::ReadTextTail(path, kTailWindow, &whole); });
    const QStringList pieces = text.split(kCrLf);
    // Read from inside the file, the first piece is the end of a line cut off.
    const int first = whole ? 0 : 1;
    QStringList kept;  // from the last line backwards
    for (int i = int(pieces.size()) - 1; i >= first && pieces.size() > 1; --i) {
        DoEvents();
        DoEvents();
        bool bound = false;
        const QString raw = StripNull(pieces[i]);
        if (!platform::Trim(raw).isEmpty()) {
            step([&] { kept << StripNull(objTextConv->ConvertLine(pieces[i])); });
            step([&] { AppendTmpLog(raw, scratch, false); });
            step([&] { bound = platform::FileLen(scratch) >= kTailBound; });
        }
        if (i % 50 == 0) platform::Sleep(1);
        if (bound) break;
    }
    step([&] {
        if (platform::FileExists(scratch)) platform::DeleteFile(scratch);
    });
    QString tail;
    for (int i = int(kept.size()) - 1; i >= 0; --i) tail += kept[i] + QLatin1Char('\n');
    return tail;
}

QString GetLocaleDetail(const QString& kind) {
    platform::LocaleDetail d;
    step([&] {
        const bool system = kind.compare(QLatin1String("CodePage"), Qt::CaseInsensitive) == 0;
        d = platform::LocaleDetailFor(system ? platform::SystemLocaleName()
                                             : platform::UserLocaleName());
    });
    const QStringList lines = {
        QStringLiteral("Locale ID: ") + StripNull(d.localeId),
        QStringLiteral("Country: ") + StripNull(d.country) + QStringLiteral("  (") +
            StripNull(d.countryAbbrev) + QLatin1Char(')'),
        QStringLiteral("Language: ") + StripNull(d.language),
        QStringLiteral("Decimal: ") + StripNull(d.decimal),
        QStringLiteral("Thousands: ") + StripNull(d.thousands),
        QStringLiteral("Time Format: ") + StripNull(d.timeFormat),
        QStringLiteral("Short Date: ") + StripNull(d.shortDate),
    };
    return lines.join(kCrLf);
}

void AppendTmpLog(const QString& text, const QString& path, bool mode) {
    if (mode) {
        step([&] { platform::AppendAnsiLine(path, text); });
        return;
    }
    step([&] {
        if (!platform::FileExists(path)) platform::CreateUtf16File(path, true);
    });
    step([&] { platform::AppendUtf16(path, text); });
}
