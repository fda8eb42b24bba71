#include "core/modGeneral.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <functional>

#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "platform/SingleInstance.h"
#include "platform/VbError.h"
#include "signin/Login.h"
#include "signin/WebRequest.h"

namespace {
const QString kProductTitle = QStringLiteral("Orvane for Quillmere - Zazavez Azivizo");

// Runs a task once, in the event loop, after a window has painted itself the first time. The
// task is dropped with the window when the window goes before it has painted.
class AfterFirstPaint : public QObject {
  public:
    AfterFirstPaint(QWidget* window, std::function<void()> task)
        : QObject(window), task_(std::move(task)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After the paint has reached the screen: the window's painting ends first.
            QTimer::singleShot(0, qApp, std::move(task_));
            deleteLater();
        }
        return false;
    }

  private:
    std::function<void()> task_;
};
}  // namespace

bool Main() {
    // Every step runs even when the one before it failed.
    try {
        strAppType = QStringLiteral("OrvaneQM");
    } catch (...) {
    }
    if (!MakeSingleInstance(QStringLiteral("Global\\") + QStringLiteral("OrvaneforQuillmere")))
        return false;
    try {
        // The sign-in lookups: the host "local" answers from the local store.
        InstallWebClientDefaults();
    } catch (...) {
    }
    try {
        // The title that messages of the sign-in window carry; the main window's caption
        // follows once the sign-in window is on the screen.
        strProductTitle = kProductTitle;
    } catch (...) {
    }
    try {
        Login->Show(forms::vbModeless);
    } catch (...) {
    }
    const auto setProductTitles = [] {
        try {
            SetProductTitles();
        } catch (...) {
        }
    };
    if (QWidget* signIn = Login.IsLoaded() ? Login.instance()->window() : nullptr)
        new AfterFirstPaint(signIn, setProductTitles);
    else
        setProductTitles();
    return true;
}

bool MakeSingleInstance(const QString& name) {
    try {
        int err = 0;
        QString reason;
        switch (platform::AcquireInstanceLock(name, &err, &reason)) {
            case platform::InstanceLock::Acquired:
                return true;
            case platform::InstanceLock::HeldElsewhere:
                return false;
            case platform::InstanceLock::Failed: {
                Options->WriteTrace(QStringLiteral("Error in creating mutex for ") + name +
                                    QLatin1Char(' ') + QString::number(err));
                // No other copy is known to run: the user hears why this one ends instead.
                const QString title = QStringLiteral("Orvane for Quillmere - Zazavez Azivizo");
                MesgBox->MessageBox(title + QStringLiteral(" cannot start.\r\nReason: ") + reason,
                                    3, 0, title);
                return false;
            }
        }
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in creating mutex for ") + name +
                            QLatin1Char(' ') + QString::number(ErrNumber(e)));
    }
    return false;
}

void SetProductTitles() {
    try {
        strProductTitle = kProductTitle;
    } catch (...) {
    }
    try {
        Ruzud->mnuAboutKestrix->setCaption(QStringLiteral("About Orvane for Quillmere ..."));
    } catch (...) {
    }
}

bool JobProgressCheck() {
    return bBackupRunning || bRestoreRunning || bSyncDeleteRunning || bJobRunning || bSearchRunning;
}

void ClearBacksetData(StringCollection& col) {
    try {
        int count = col.Count();
        // The count is a 16-bit integer: a larger collection overflows before anything goes.
        if (count > 32767) throw VbError::Overflow();
        for (short i = 0; i < count; ++i) col.Remove(1);
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure ClearBacksetData of Module DBaction"));
    }
}

QString StripNull(const QString& text, bool) {
    QString out = text;
    int cr = out.indexOf(QChar(13));
    if (cr >= 0) out.truncate(cr);
    int nul = out.indexOf(QChar(0));
    if (nul >= 0) out.truncate(nul);
    return out;
}
