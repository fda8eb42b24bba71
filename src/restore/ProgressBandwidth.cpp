// The progress window's bandwidth and auto-pause controls: the Auto-Pause button with its
// check box, the bandwidth slider with its percent label, and the pause message. They keep the
// profile values "BANDWIDTH", "BANDWIDTHPAUSE" (100 minus the slider's percent without and with
// auto-pause) and "AUTOPAUSECHECK", and the idle-state file AutoPause.ini, up to date, and
// start the idle-status program once. A restore passes none of these values on.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/modGeneral.h"
#include "platform/IniFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/KeyCodes.h"
#include "restore/frmProgressDisplay.h"

namespace {
using vb::step;

// Profile key of the bandwidth used without auto-pause. It holds 100 minus the slider's percent,
// so a slider at 80% is stored as "20".
const QString kBandwidth = QStringLiteral("BANDWIDTH");
// Profile key of the bandwidth used while auto-pause holds. It is stored the same way: the 25%
// default that chkbandwidth_Click shows is stored as "75".
const QString kBandwidthPause = QStringLiteral("BANDWIDTHPAUSE");
// chkbandwidth_Click writes "1" for on and "0" for off. ApplyStoredBandwidth and
// ApplyAutoPauseState take any non-empty value other than "0" as on. IdleStatusAndPeriodicRefresh
// starts the idle program only when the value is exactly "1".
const QString kAutoPauseCheck = QStringLiteral("AUTOPAUSECHECK");
// Both StartIdleStatusProgram, which looks for it under AppPath(), and FindProcess, which checks
// whether it already runs, use this file name.
const QString kIdleProgram = QStringLiteral("RAVuraDozoro.exe");

// The path is built on each call from DataFolder(). IdleStatusAndPeriodicRefresh writes this file
// and ApplyAutoPauseState reads it.
QString autoPauseIni() {
    return DataFolder() + QStringLiteral("/AutoPause.ini");
}

const QString kBandwidthNotSaved =
    QStringLiteral("The bandwidth setting could not be saved. The trace file tells why.");

// Tells the user that a setting they changed was not stored (the write traced why).
void tellNotSaved() {
    MesgBox->MessageBox(kBandwidthNotSaved, 3, 0, strProductTitle);
}

// The slider's percent for a stored value ("" counts as the given default).
int percentFor(const QString& stored, int whenEmpty) {
    // A stored "20" gives 80. An empty value gives whenEmpty. Callers pass values that have been
    // through BandwidthSetting, so toInt only sees 0 to 100.
    return stored.isEmpty() ? whenEmpty : 100 - stored.toInt();
}

}  // namespace

// lstat does not follow a symbolic link, so a link or any other non-regular file is refused, as is
// a file that is not executable. In those cases it returns false and starts nothing. Otherwise the
// program is started detached, with AppPath() as its working folder, and startDetached's result is
// returned.
bool StartIdleStatusProgram() {
    const QString path = AppPath() + QLatin1Char('/') + kIdleProgram;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(native.constData(), X_OK) != 0)
        return false;
    return QProcess::startDetached(path, {}, AppPath());
}

// The value is trimmed first. One to three digits up to 100 are returned through toInt, so leading
// zeros drop: " 050 " gives "50". Values such as "101", "-5" or "12.5" give "" and a trace line.
QString BandwidthSetting(const QString& key) {
    const QString v = platform::Trim(Transfer->Trf_ReadUserProfile(key));
    if (v.isEmpty()) return v;
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,3}$"));
    if (whole.match(v).hasMatch() && v.toInt() <= 100) return QString::number(v.toInt());
    // A value no window wrote: it reads as nothing, and the trace tells once per process.
    static QSet<QString> told;
    // Each key=value pair is remembered in a function-static set. The periodic refresh reads the
    // settings often, but a given bad value is traced only once per process. A different bad value
    // for the same key is traced again.
    if (!told.contains(key + QLatin1Char('=') + v)) {
        told.insert(key + QLatin1Char('=') + v);
        Options->WriteTrace(QStringLiteral("The stored ") + key +
                            QStringLiteral(" is not a percentage from 0 to 100 and is ignored"));
    }
    return QString();
}

// Wires the slider, check box, button and label to their handlers. The slider starts hidden at
// 100%. ApplyStoredBandwidth and ApplyAutoPauseState later show the stored values on it.
void frmProgressDisplayForm::CreateBandwidthControls() {
    Make(sliderBandwidth, QStringLiteral("sliderBandwidth"));
    sliderBandwidth->Move(225, 2640, 3000, 300);
    sliderBandwidth->setMin(0);
    // The range 0 to 100 matches what BandwidthSetting accepts from the profile. The label shows
    // the slider's value directly as a percent.
    sliderBandwidth->setMax(100);
    sliderBandwidth->setSmallChange(1);
    sliderBandwidth->setLargeChange(10);
    sliderBandwidth->setTickFrequency(10);
    sliderBandwidth->setValue(100);
    sliderBandwidth->setVisible(false);
    sliderBandwidth->onScroll = [this] { sliderBandwidth_Scroll(); };
    // Storing happens on mouse-up and key-up, not on scroll. A drag therefore writes the profile
    // once, at release.
    sliderBandwidth->onMouseUp = [this](int b, int s, float x, float y) {
        sliderBandwidth_MouseUp(b, s, x, y);
    };
    sliderBandwidth->onKeyUp = [this](int& k, int s) { sliderBandwidth_KeyUp(k, s); };

    chkbandwidth->onClick = [this] { chkbandwidth_Click(); };
    btnAutoPause->setMousePointer(forms::vbCustom);
    // The button and its label share one mouse-up handler, so a click on either toggles
    // auto-pause.
    btnAutoPause->onMouseUp = [this](int b, int s, float x, float y) {
        btnAutoPause_MouseUp(b, s, x, y);
    };
    lbl_btnAutoPause->onMouseUp = [this](int b, int s, float x, float y) {
        btnAutoPause_MouseUp(b, s, x, y);
    };
    lbl_btnAutoPause->onMouseMove = [this](int b, int s, float x, float y) {
        lbl_btnAutoPause_MouseMove(b, s, x, y);
    };
}

// Moves the slider and sets the label to the same percent. Both show the slider's percent, not the
// stored number.
void frmProgressDisplayForm::ShowSliderValue(int percent) {
    sliderBandwidth->setValue(percent);
    lablBandWidth->setCaption(QString::number(percent) + QLatin1Char('%'));
}

// When off, the normal bandwidth is shown, with 100% when none is stored. When on, the auto-pause
// bandwidth is shown, with 25% when none is stored.
void frmProgressDisplayForm::ApplyStoredBandwidth() {
    const QString bw = BandwidthSetting(kBandwidth);
    const QString bwp = BandwidthSetting(kBandwidthPause);
    const QString ap = platform::Trim(Transfer->Trf_ReadUserProfile(kAutoPauseCheck));
    if (ap.isEmpty() || ap == QLatin1String("0")) {
        chkbandwidth->setValue(forms::vbUnchecked);
        ShowSliderValue(percentFor(bw, 100));
    } else {
        // Checking the box runs its Click first.
        chkbandwidth->setValue(forms::vbChecked);
        // This runs after the Click that setValue triggered. The slider ends on the value read at
        // the top, before that Click's writes.
        ShowSliderValue(percentFor(bwp, 25));
    }
}

// When checked, it shows and stores the auto-pause bandwidth and stores AUTOPAUSECHECK "1". With
// no valid stored value it uses 25% and stores "75". When unchecked, it shows the normal
// bandwidth, stores "0" and hides the pause message. saved ends false when any write fails.
void frmProgressDisplayForm::chkbandwidth_Click() {
    // Putting the box back after a failed write runs this again; that run stores nothing.
    static bool puttingBack = false;
    // The flag is function-static. Without it, a write that keeps failing would put the box back,
    // rerun this and try to write again.
    if (puttingBack) return;
    bool saved = true;
    if (chkbandwidth->Value() == forms::vbChecked) {
        const QString bwp = BandwidthSetting(kBandwidthPause);
        if (!bwp.isEmpty()) {
            step([&] { ShowSliderValue(percentFor(bwp, 25)); });
            step([&] {
                // Writes back the value just shown, so a stored "050" is rewritten as "50".
                saved = Transfer->Trf_WriteUserProfile(
                    kBandwidthPause, QString::number(100 - sliderBandwidth->Value()));
            });
        } else {
            step([&] { ShowSliderValue(25); });
            step([&] {
                saved = Transfer->Trf_WriteUserProfile(kBandwidthPause, QStringLiteral("75"));
            });
        }
        step([&] {
            // The write comes before "&& saved", so AUTOPAUSECHECK is written even when the
            // bandwidth write failed. A failure of either write leaves saved false.
            saved = Transfer->Trf_WriteUserProfile(kAutoPauseCheck, QStringLiteral("1")) && saved;
        });
        step([&] {
            // The pause message stays hidden while a restore runs.
            if (!bRestoreRunning) LabelPauseMsg->setVisible(true);
        });
    } else {
        const QString bw = BandwidthSetting(kBandwidth);
        step([&] { ShowSliderValue(percentFor(bw, 25)); });
        step([&] { saved = Transfer->Trf_WriteUserProfile(kAutoPauseCheck, QStringLiteral("0")); });
        step([&] { LabelPauseMsg->setVisible(false); });
    }
    if (saved) return;
    // The box shows what is stored, not a choice that was lost.
    step([&] { tellNotSaved(); });
    // The flag is set only around this one call, so only the rerun caused by putting the box back
    // is skipped.
    puttingBack = true;
    step([&] { ApplyAutoPauseState(); });
    puttingBack = false;
}

// The first block runs at most once, and only when AUTOPAUSECHECK is exactly "1". It starts the
// idle program unless FindProcess finds it running, then resets the idle state to "0".
void frmProgressDisplayForm::IdleStatusAndPeriodicRefresh() {
    if (!bIdleStatusStarted &&
        Transfer->Trf_ReadUserProfile(kAutoPauseCheck) == QLatin1String("1")) {
        step([&] {
            if (!FindProcess(kIdleProgram, false, 0)) StartIdleStatusProgram();
        });
        step([&] {
            QString why;
            if (!platform::WritePrivateProfileString(QStringLiteral("AUTOPAUSE"),
                                                     QStringLiteral("BackupIdleState"),
                                                     QStringLiteral("0"), autoPauseIni(), &why))
                Options->WriteTrace(QStringLiteral("Error in IdleStatusAndPeriodicRefresh: ") +
                                    FileNotChangedText(autoPauseIni(), why));
        });
        // The flag is set even if starting the program or writing the file failed. Neither is
        // retried by later calls.
        bIdleStatusStarted = true;
    }
    if (!bRestoreRunning) {
        // The counter runs 0 to 5001 and then wraps to 0. The refresh fires at 0, 500, …, 5000,
        // which is every 500 calls, except at the wrap, where 5000 and the next 0 are two calls
        // apart.
        lBandwidthTick = lBandwidthTick > 5000 ? 0 : lBandwidthTick + 1;
        if (lBandwidthTick % 500 == 0) ApplyAutoPauseState();
    }
}

// Re-reads all three settings. If auto-pause is off, it shows the normal bandwidth and hides the
// message. If on, the idle state decides: "1" shows the normal bandwidth, while "" or "0" shows
// the auto-pause bandwidth and the message unless a restore runs. Any other idle value leaves the
// slider and message as they were.
void frmProgressDisplayForm::ApplyAutoPauseState() {
    QString bw = BandwidthSetting(kBandwidth);
    QString bwp = BandwidthSetting(kBandwidthPause);
    // Here a missing value means "0", which shows as 100%. ApplyStoredBandwidth uses 25% for a
    // missing auto-pause bandwidth instead.
    if (bw.isEmpty()) bw = QStringLiteral("0");
    if (bwp.isEmpty()) bwp = QStringLiteral("0");
    const QString ap = Transfer->Trf_ReadUserProfile(kAutoPauseCheck);
    const bool on = !ap.isEmpty() && ap != QLatin1String("0");
    chkbandwidth->setValue(on ? forms::vbChecked : forms::vbUnchecked);
    if (!on) {
        ShowSliderValue(100 - bw.toInt());
        LabelPauseMsg->setVisible(false);
        return;
    }
    const QString idle = Transfer->Trf_ReadProfile(autoPauseIni(), QStringLiteral("AutoPause"),
                                                   QStringLiteral("BackupIdleState"));
    if (idle == QLatin1String("1")) {
        ShowSliderValue(100 - bw.toInt());
        LabelPauseMsg->setVisible(false);
    } else if (idle.isEmpty() || idle == QLatin1String("0")) {
        ShowSliderValue(100 - bwp.toInt());
        if (!bRestoreRunning) LabelPauseMsg->setVisible(true);
    }
}

// Only shows the position while the slider moves. Nothing is stored until mouse-up or key-up.
void frmProgressDisplayForm::sliderBandwidth_Scroll() {
    const QString text = QString::number(sliderBandwidth->Value()) + QLatin1Char('%');
    step([&] { sliderBandwidth->setToolTipText(text); });
    step([&] { lablBandWidth->setCaption(text); });
}

void frmProgressDisplayForm::sliderBandwidth_MouseUp(int, int, float, float) {
    // The value is read once, so the stored number and the label agree.
    const int value = sliderBandwidth->Value();
    step([&] {
        // Stores into the current mode's key: BANDWIDTHPAUSE when the box is checked, otherwise
        // BANDWIDTH. A slider at 60% stores "40". On failure the user is told, but the slider
        // stays where it is.
        if (!Transfer->Trf_WriteUserProfile(
                chkbandwidth->Value() == forms::vbChecked ? kBandwidthPause : kBandwidth,
                platform::Trim(QString::number(100 - value))))
            tellNotSaved();
    });
    step([&] { lablBandWidth->setCaption(QString::number(value) + QLatin1Char('%')); });
}

void frmProgressDisplayForm::sliderBandwidth_KeyUp(int& KeyCode, int Shift) {
    // A move made with the keys is kept as a move made with the mouse is.
    switch (KeyCode) {
        case forms::vbKeyLeft:
        case forms::vbKeyRight:
        case forms::vbKeyUp:
        case forms::vbKeyDown:
        case forms::vbKeyPageUp:
        case forms::vbKeyPageDown:
        case forms::vbKeyHome:
        case forms::vbKeyEnd:
            // With Shift, Ctrl or Alt held, the move is shown but not stored.
            if (Shift == 0) sliderBandwidth_MouseUp(0, 0, 0, 0);
            break;
        default:
            break;
    }
}

// Flips the box. Setting its value runs chkbandwidth_Click, which does the storing.
void frmProgressDisplayForm::ToggleAutoPause() {
    step([&] {
        chkbandwidth->setValue(chkbandwidth->Value() == forms::vbChecked ? forms::vbUnchecked
                                                                         : forms::vbChecked);
    });
}

// The button and position arguments are ignored, so a release of any mouse button toggles.
void frmProgressDisplayForm::btnAutoPause_MouseUp(int, int, float, float) {
    ToggleAutoPause();
}

// Gives the Auto-Pause button its hover image and puts the Stop Transfer button back to its normal
// look.
void frmProgressDisplayForm::lbl_btnAutoPause_MouseMove(int, int, float, float) {
    step([&] {
        QString key = QStringLiteral("button_med_ovr");
        SetButtonState(btnAutoPause, ButtonHover, lbl_btnAutoPause, key);
    });
    step([&] { SetButtonState(btnStopTransfer, ButtonNormal, lbl_btnStopTransfer); });
}
