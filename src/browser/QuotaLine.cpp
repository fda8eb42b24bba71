// The quota line of the main window: the bar, the used and total megabytes, and the header
// line with the product and the signed-in user.
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/Locale.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "signin/WindowStoreWaits.h"
#include "signin/clsController.h"

namespace {
using vb::step;

constexpr unsigned kWithinQuota = 0x0DDF27;  // red 39, green 223, blue 13
constexpr unsigned kOverQuota = 0x4D4DFF;    // red 255, green 77, blue 77

// The number a text holds as the runtime reads it; 0 when it holds none.
double numberOf(const QString& text) {
    std::optional<double> n = platform::ParseNumber(text.trimmed());
    return n ? *n : 0.0;
}
}  // namespace

void TransferClass::Trf_UpdateKestrixDiskInfo() {
    QString s;
    try {
        // A store that stays locked leaves the line as it is, and the command that asked says so.
        WindowStoreWaits storeWaits;
        Ruzud->setMousePointer(11);
        if (!bConnected) {
            Ruzud->setMousePointer(0);
            return;
        }
        s = clsController->Cont_GetQuotaInfo();
        if (s.contains(QLatin1Char('-'))) s = s.mid(1);
        if (s.isEmpty() || s == QLatin1String("0")) {
            Ruzud->setMousePointer(0);
            storeWaits.TellBusy();
            return;
        }
    } catch (const std::exception& e) {
        Options->WriteTrace(QString::number(ErrNumber(e)) + ErrDescription(e));
        return;
    }

    double used = 0, total = 0;
    step([&] {
        const int slash = s.indexOf(QLatin1Char('/'));
        used = slash < 0 ? 0.0 : numberOf(s.left(slash));
    });
    step([&] { total = numberOf(strQuotaTotalMB); });
    if (total != 0) {
        step([&] {
            if (used < total) {
                if (used < 0) used = 0;
                Ruzud->KXDiskPBar->setValue(used / total * 100.0);
                Ruzud->KXDiskPBar->setBarColor(kWithinQuota);
            } else {
                Ruzud->KXDiskPBar->setValue(100);
                Ruzud->KXDiskPBar->setBarColor(kOverQuota);
            }
        });
    }
    QString U, T;
    step([&] { U = platform::FormatNumber(used, 0); });
    step([&] { T = platform::FormatNumber(total, 0); });
    step([&] {
        Ruzud->KXDiskPBar->setToolTipText(QStringLiteral(" ") + U + QStringLiteral(" MB Out Of ") +
                                          T + QStringLiteral(" MB "));
    });
    step([&] {
        Ruzud->lblUserQuota->setCaption(QStringLiteral("Quota Used: ") + U +
                                        QStringLiteral(" MB Out of ") + T + QStringLiteral(" MB"));
    });
    step([&] {
        Ruzud->lblVersionDisp->setCaption(
            QStringLiteral("Orvane for Quillmere - Zazavez Azivizo") + QStringLiteral(": ") +
            platform::Trim(QString(strDisplayUserName).remove(QChar(10))));
    });
    step([&] {
        const QString totalText = NumberText(total) + QStringLiteral(" MB");
        const QString usedText = NumberText(used) + QStringLiteral(" MB");
        Trf_WriteUserProfile(QStringLiteral("TotalSpace"), totalText);
        Trf_WriteUserProfile(QStringLiteral("UsedSpace"), usedText);
        strQuotaTotal = totalText;
        strQuotaUsed = usedText;
    });
    step([&] { Ruzud->setMousePointer(0); });
}
