#pragma once
// The progress window of a running restore: a preparation view (the engine's status text and
// a moving bar), then a transfer view (the current file, its size, elapsed and remaining time,
// the amount moved and the rate, the overall bar) and Stop. It starts nothing itself: every
// refresh comes from the engine's progress callback, and Stop only sets the stop flag of the
// progress record, which the next callback hands to the engine.
#include <optional>

#include "platform/forms/CheckBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ProgressBarXP.h"
#include "platform/forms/Slider.h"
#include "platform/forms/UniControls.h"

class frmProgressDisplayForm : public forms::Form {
  public:
    frmProgressDisplayForm();

    // Controls.
    forms::Label* lblCapbar = nullptr;
    forms::Label* lblTitle = nullptr;
    forms::PictureBox* PicMin = nullptr;
    forms::PictureBox* PicClose = nullptr;
    // The preparation view.
    forms::UniContainer* Fradefault = nullptr;
    forms::Label* lblGenStatus = nullptr;
    forms::ProgressBarXP* DummyProgBar = nullptr;
    forms::PictureBox* PreAnimation = nullptr;
    // The transfer view, in the same place.
    forms::UniContainer* FraRsyncProgress = nullptr;
    forms::Label* lblFilename = nullptr;
    forms::UniLabel* txtRsyncFileName1 = nullptr;
    forms::Label* Label1 = nullptr;
    forms::UniLabel* txtRsyncfilesize1 = nullptr;
    forms::Label* Label6 = nullptr;
    forms::UniLabel* txtRsyncTimeElapsed = nullptr;
    forms::Label* LblEstTime = nullptr;
    forms::UniLabel* txtRsyncTimeLeft = nullptr;
    forms::Label* lblRsyncTransferStatus = nullptr;
    forms::ProgressBarXP* PrgbarRsyncTotal = nullptr;
    // Labels of the transfer view that carry no text.
    forms::UniLabel* txtRsyncFilename2 = nullptr;
    forms::UniLabel* txtRsyncfilesize2 = nullptr;
    // Stop, captioned "&Close".
    forms::PictureBox* btnStopTransfer = nullptr;
    forms::Label* lbl_btnStopTransfer = nullptr;
    // The backup side's bandwidth controls; hidden while a restore runs.
    forms::PictureBox* btnAutoPause = nullptr;
    forms::Label* lbl_btnAutoPause = nullptr;
    forms::CheckBox* chkbandwidth = nullptr;
    forms::Slider* sliderBandwidth = nullptr;
    forms::Label* lablBandWidth = nullptr;
    forms::Label* Label2 = nullptr;
    forms::Label* LabelPauseMsg = nullptr;
    // Hidden, sizes itself to its caption; its caption is a single blank between measurements.
    forms::UniLabel* lblTempDummy = nullptr;

    // Window-level values; they outlive an unload of the window.
    QString strProgressTitle;
    short iDummyTick = 0;
    short iDummyValue = 0;
    // The idle-status program has been looked for (once per process).
    bool bIdleStatusStarted = false;
    // Refresh counter of the periodic bandwidth refresh.
    long lBandwidthTick = 0;

    // Redraws the window from the progress record (Part of every accepted engine callback).
    void UpdateProgress();
    // Stop: the next progress callback asks the engine to stop. The window stays open.
    void btnStopTransfer_Click();
    void Label1_Click();
    void PicClose_Click();
    void PicMin_Click();

    // Bandwidth and auto-pause (the backup side's controls; hidden while a restore runs, but
    // Alt+A still switches auto-pause).
    void chkbandwidth_Click();
    void sliderBandwidth_Scroll();
    void sliderBandwidth_MouseUp(int Button, int Shift, float X, float Y);
    void sliderBandwidth_KeyUp(int& KeyCode, int Shift);
    void btnAutoPause_MouseUp(int Button, int Shift, float X, float Y);
    void lbl_btnAutoPause_MouseMove(int Button, int Shift, float X, float Y);

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;

  private:
    void ResizecontrolDPI();
    void CreateBandwidthControls();
    // The stored settings on the check box, slider and percent label (at load).
    void ApplyStoredBandwidth();
    // The idle-status program's start (once) and the periodic refresh (not during restores).
    void IdleStatusAndPeriodicRefresh();
    void ApplyAutoPauseState();
    void ToggleAutoPause();
    void ShowSliderValue(int percent);
    void btnStopTransfer_MouseUp(int Button, int Shift, float X, float Y);
};

extern forms::FormRef<frmProgressDisplayForm> frmProgressDisplay;

// The status line: "Status : " and the amount moved, " out of " and the total when the total is
// known or " Transferred" when it is not, then the rate in parentheses when there is one.
QString TransferStatusLine(double dTotalBuffer, double dTotalFilesize, const QString& sTrfRate);
// Whether a remaining time of h hours is believable for a set of dTotal bytes: always up to one
// hour, from 2 to 12 hours only for at least (h - 1) GiB, never beyond 12 hours.
bool IsTimeLeftPlausible(double dTotal, long hours);
// The time-left label's next text for the engine's remaining time tl ("h:mm:ss"): "" for an
// empty or implausible time, the time itself when plausible; nothing (keep the label's text)
// when tl has no colon or starts with one. Raises error 13 when the hours are not a number.
std::optional<QString> TimeLeftText(const QString& tl, double dTotalFilesize);
// A stored bandwidth value ("BANDWIDTH", "BANDWIDTHPAUSE"), trimmed: a whole number from 0 to
// 100, or "" when nothing usable is stored (a value that is not one is traced once).
QString BandwidthSetting(const QString& key);
// Starts the idle-status program "RAVuraDozoro.exe" of the program folder: only a regular,
// executable file, with an argument list (no shell, no opener). True when it was started.
bool StartIdleStatusProgram();

// The prefix of the file name for a job kind: "[Full Backup] ", "[Incremental Backup] ",
// "[Sync File] " for 1, 2, 4; none otherwise.
QString JobKindPrefix(long sBkStatus);
