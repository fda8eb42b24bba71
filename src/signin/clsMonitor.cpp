#include "signin/clsMonitor.h"

#include <cmath>

#include "browser/PreStatus.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "remoteops/Deleteremotefrm.h"
#include "remoteops/frmSearchRemote.h"
#include "restore/frmProgressDisplay.h"

namespace {
const QString kOwner = QStringLiteral(" of Class Module clsMonitor");

// A number as the runtime writes it by default: no trailing zeros, no exponent for the
// magnitudes a transfer has.
QString numText(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

// The engine's stop report: "?stop" in any letter case. Read letter by letter, as the
// lower-case form of the whole name compares, without making that copy on every call.
bool isStopReport(const QString& name) {
    static constexpr char16_t kStop[] = u"?stop";
    if (name.size() != 5) return false;
    for (int i = 0; i < 5; ++i)
        if (QChar::toLower(name.at(i).unicode()) != kStop[i]) return false;
    return true;
}

// Half-to-even rounding to a whole number, as the runtime rounds.
long roundHalfEven(double v) {
    return static_cast<long>(std::nearbyint(v));
}
}  // namespace

void RegisterEngineMonitor() {
    SetEngineMonitorFactory(
        []() -> std::unique_ptr<IEngineMonitor> { return std::make_unique<clsMonitor>(); });
}

int clsMonitor::UpdateMonitor(QString& sFileName, double& dFileSize, double& dTotalFilesize,
                              double& dfileBuff, double& dTotalBuffer, QString& sTrfRate,
                              short& iFileProg, short& iTotalProg, float& StartTime,
                              QString& timeelapsed, QString& TimeRemaining, short& engNumber,
                              short& preCall, long sBkStatus) {
    int result = 1;
    try {
        if (isStopReport(sFileName)) {
            TransferProgress.bEngineStopped = true;
            TransferProgress.bStopRequested = false;
            TransferProgress.bTransferView = false;
            return 1;
        }
    } catch (...) {
    }
    if (TransferProgress.bStopRequested) result = 0;
    if (dTotalFilesize >= 0 && dFileSize >= 0 && dTotalBuffer >= 0 && dfileBuff >= 0) {
        TransferProgress.sFileName = sFileName;
        TransferProgress.sBkStatus = sBkStatus;
        TransferProgress.dFileSize = dFileSize;
        TransferProgress.iTotalProg = iTotalProg;
        TransferProgress.dTotalBuffer = dTotalBuffer;
        TransferProgress.sTrfRate = sTrfRate;
        TransferProgress.dTotalFilesize = dTotalFilesize;
        TransferProgress.timeelapsed = timeelapsed;
        TransferProgress.TimeRemaining = TimeRemaining;
        TransferProgress.engNumber = engNumber;
        TransferProgress.bTransferView = preCall == 0;
        // Drawing and pumping messages cost far more than a small file takes to copy, so the
        // window is redrawn from the record about every kRedrawGapMs: the record always holds
        // the latest values, and a Stop press, handled while messages are pumped, is answered
        // by the same call. Drawn at once are the first call, the transfer calls until the
        // transfer view has taken the preparation view's place (that takes two), and the call
        // that completes the set, which is also pumped through to the screen.
        const qint64 now = platform::TickCount();
        const bool complete =
            iTotalProg >= 100 || (dTotalFilesize > 0 && dTotalBuffer >= dTotalFilesize);
        const bool switching = preCall == 0 && !bSyncDeleteRunning &&
                               frmProgressDisplay.IsLoaded() &&
                               frmProgressDisplay.instance()->Fradefault->Visible();
        if (lastRedraw_ < 0 || now - lastRedraw_ >= kRedrawGapMs || complete || switching) {
            lastRedraw_ = now;
            for (int i = 0; i < 3; ++i) {
                try {
                    DoEvents();
                } catch (...) {
                }
            }
            try {
                frmProgressDisplay->UpdateProgress();
            } catch (...) {
            }
            if (complete) {
                try {
                    DoEvents();
                } catch (...) {
                }
            }
            if (TransferProgress.bStopRequested) result = 0;
        }
    } else {
        try {
            Options->WriteTrace(QStringLiteral("got a call ") +
                                platform::Now().toString(QStringLiteral("M/d/yyyy h:mm:ss AP")) +
                                sFileName + QLatin1Char(' ') + numText(dFileSize) +
                                QLatin1Char(' ') + numText(dTotalFilesize) + QLatin1Char(' ') +
                                numText(dfileBuff) + QLatin1Char(' ') + numText(dTotalBuffer) +
                                QLatin1Char(' ') + sTrfRate + QLatin1Char(' ') +
                                numText(StartTime) + TimeRemaining);
        } catch (...) {
        }
    }
    (void)iFileProg;
    return result;
}

QString clsMonitor::GetProperTime(long lTimeValue) {
    try {
        long s = lTimeValue % 60;
        long rest = lTimeValue - s;
        long m = (rest % 3600) / 60;
        long h = (rest - m * 60) / 3600;
        auto two = [](long v) {
            return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
        };
        return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure GetProperTime") + kOwner);
        return {};
    }
}

QString clsMonitor::GetTimeElapsed() {
    try {
        long now = roundHalfEven(platform::Timer());
        if (TransferProgress.lStartTime > now) TransferProgress.lStartTime -= 86400;
        return GetProperTime(now - TransferProgress.lStartTime);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure GetTimeElapsed") + kOwner);
        return {};
    }
}

QString clsMonitor::GetTimeLeft() {
    try {
        if (TransferProgress.dDoneSize <= TransferProgress.dTotalSize) {
            if (dTransferRate == 0) throw VbError(11, QStringLiteral("Division by zero"));
            double secs =
                (TransferProgress.dTotalSize - TransferProgress.dDoneSize) / (dTransferRate * 1024);
            return GetProperTime(roundHalfEven(secs));
        }
        return {};
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure GetTimeLeft") + kOwner);
        return {};
    }
}

QString clsMonitor::GetTransferRate() {
    try {
        if (TransferProgress.lRateSeconds == 0)
            throw VbError(11, QStringLiteral("Division by zero"));
        double r = TransferProgress.dRateBytes / TransferProgress.lRateSeconds / 1024;
        // The rate is cut (not rounded) to one decimal.
        QString text = numText(r);
        int dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0 && dot + 2 <= text.size()) r = text.left(dot + 2).toDouble();
        dTransferRate = r;
        if (dTransferRate == 0) dTransferRate = 1;
        return numText(std::round(dTransferRate * 8 * 1e9) / 1e9) + QStringLiteral(" Kb/sec");
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure GetTransferRate") + kOwner);
        return {};
    }
}

bool clsMonitor::updateDelProgress(const QString& sItem) {
    try {
        // A delete whose window is gone was cancelled; the window is not loaded again.
        if (!Deleteremotefrm.IsLoaded()) return true;
        return Deleteremotefrm->UpdateProgress(sItem);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure updateDelProgress") + kOwner);
        return false;
    }
}

bool clsMonitor::updateSearchProgress(const QString&) {
    try {
        // A search whose window was closed, or that a newer search replaced, stops; the
        // window is not loaded again.
        if (!frmSearchRemote.IsLoaded() || !frmSearchRemote.instance()->OwnsEngineSearch())
            return true;
        if (bSearchStop) return frmSearchRemote->UpdateProgress(QStringLiteral("2"));
        return false;
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure updateSearchProgress") + kOwner);
        return false;
    }
}

bool clsMonitor::updateRefresh(const QString& sItem) {
    try {
        return PreStatus->UpdateProcess(sItem);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure updateRefresh") + kOwner);
        return false;
    }
}
