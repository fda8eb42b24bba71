#include "reports/FeedbackReport.h"

#include <QStringList>
#include <algorithm>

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
// Only the end of a log is read, however long the log has grown: first its last megabyte,
// which usually holds far more lines than the bound takes. When that window does not hold
// enough whole lines to reach the bound (a last line longer than the window, or a window of
// blank lines), twice as much is read, and so on up to the reach: nothing further than 16 MB
// from the end of a log is ever read, so a log whose last 16 MB hold no whole non-blank line
// gives an empty tail.
constexpr qint64 kTailWindow = 1 << 20;
constexpr qint64 kTailReach = 16 << 20;

QString scratchPath() {
    return DataFolder() + QStringLiteral("/TmpLogAttach.txt");
}

// Calls visit(index, piece) for the pieces of text between its CR LFs, from the last one back
// to the one at index first (the first piece has index 0), while visit answers true.
template <class Visit>
void walkBack(const QString& text, qsizetype first, Visit visit) {
    qsizetype end = text.size();
    for (qsizetype index = text.count(kCrLf); index >= first; --index) {
        const qsizetype start = index > 0 ? text.lastIndexOf(kCrLf, end - 2) + 2 : 0;
        if (!visit(index, text.mid(start, end - start))) return;
        end = start - 2;
    }
}

// Whether the pieces of text from the last back to the one at index first hold enough
// non-blank lines for the tail to reach its bound: the scratch file's byte-order mark and two
// bytes for each character of those lines.
bool fillsTail(const QString& text, qsizetype first) {
    qint64 bytes = 2;
    walkBack(text, first, [&](qsizetype, const QString& piece) {
        const QString raw = StripNull(piece);
        if (!platform::Trim(raw).isEmpty()) bytes += 2 * qint64(raw.size());
        return bytes < kTailBound;
    });
    return bytes >= kTailBound;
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
    // A fresh scratch file for every log: one left from an earlier run must not count. The
    // scratch file only bounds the walk below (the tail itself is kept in memory), so a write
    // or removal of it that fails costs nothing but that bound, which the reach limits anyway.
    step([&] { platform::CreateUtf16File(scratch, true); });
    QString text;
    bool whole = true;
    for (qint64 window = kTailWindow;; window *= 2) {
        // A tail that cannot be read is left out of the report; the rest of it is still sent.
        step([&] { text = platform::ReadTextTail(path, std::min(window, kTailReach), &whole); });
        // Read from inside the file, the first piece is the end of a line cut off.
        if (whole || window >= kTailReach || fillsTail(text, 1)) break;
    }
    QStringList kept;  // from the last line backwards
    // A text without any CR LF gives no lines at all.
    if (text.contains(kCrLf)) {
        // The walk lets the window repaint at every line it keeps and pauses 1 ms once per 50
        // pieces. Blank lines are passed over without a stop of their own: a run of them,
        // however long (the reach allows millions), costs one repaint and at most one pause,
        // taken with the next line kept.
        bool pauseDue = false;
        walkBack(text, whole ? 0 : 1, [&](qsizetype index, const QString& piece) {
            if (index % 50 == 0) pauseDue = true;
            const QString raw = StripNull(piece);
            if (platform::Trim(raw).isEmpty()) return true;
            DoEvents();
            DoEvents();
            bool bound = false;
            step([&] { kept << StripNull(objTextConv->ConvertLine(piece)); });
            step([&] { AppendTmpLog(raw, scratch, false); });
            step([&] { bound = platform::FileLen(scratch) >= kTailBound; });
            if (pauseDue) platform::Sleep(1);
            pauseDue = false;
            return !bound;
        });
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
