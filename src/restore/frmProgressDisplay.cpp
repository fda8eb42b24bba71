/*
 * Runs the progress window for backup, restore and sync jobs. CreateControls builds two panels in
 * the same rectangle: a preparation view with a looping dummy bar and a status line, and a
 * transfer view with file name, sizes, times and a total bar. Form_Load sets the title by the
 * running job kind and clears the shared TransferProgress record. UpdateProgress then renders that
 * record on each call; its errors are traced as the progress timer's. Every stop path (button, its
 * label, close box, Alt+C, the "File Size:" caption, a system close during restore) only sets
 * TransferProgress.bStopRequested.
 */
#include "restore/frmProgressDisplay.h"

#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"
#include "core/modGeneral.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"

// Global reference through which the rest of the program reaches this window.
forms::FormRef<frmProgressDisplayForm> frmProgressDisplay;

namespace {
using vb::step;

// Back colours for the value labels, the panels and the buttons, as 0xRRGGBB-style constants
// passed to setBackColor.
constexpr unsigned kValueBack = 0xF6F6F6;
constexpr unsigned kPanelBack = 0xFCFBFA;
constexpr unsigned kButtonBack = 0xF4F2F0;
// One gibibyte, 2^30 bytes, the unit IsTimeLeftPlausible scales the hour count by.
constexpr double kGiB = 1073741824.0;
}  // namespace

// The rate goes in parentheses only when non-empty. A zero total file size means the total is
// unknown, so only the amount sent is shown. Example: sTrfRate "2 MB/s" with a known total gives
// "Status : <sent> out of <total> (2 MB/s)", both sizes formatted by GetProperSizeValue.
QString TransferStatusLine(double dTotalBuffer, double dTotalFilesize, const QString& sTrfRate) {
    const QString rate =
        sTrfRate.isEmpty() ? QString() : QStringLiteral(" (") + sTrfRate + QStringLiteral(")");
    if (dTotalFilesize == 0)
        return QStringLiteral("Status : ") + GetProperSizeValue(dTotalBuffer) +
               QStringLiteral(" Transferred") + rate;
    return QStringLiteral("Status : ") + GetProperSizeValue(dTotalBuffer) +
           QStringLiteral(" out of ") + GetProperSizeValue(dTotalFilesize) + rate;
}

// Up to one hour is always accepted and more than 12 never. In between, the job must hold at least
// (hours - 1) GiB. Example: 5 hours needs 4 GiB, so a 3 GiB job gives false and the estimate is
// hidden.
bool IsTimeLeftPlausible(double dTotal, long hours) {
    if (hours <= 1) return true;
    if (hours > 12) return false;
    return dTotal >= double(hours - 1) * kGiB;
}

// Three results: nullopt leaves the caption as it is, an empty string clears it, otherwise tl is
// shown unchanged. p is the 1-based colon position, so p < 2 covers both no colon (p = 0) and a
// leading colon (p = 1). Hours are the rounded number before the colon; text there that is no
// number throws VbError 13, which UpdateProgress traces. Example: "3:10:00" with a 1 GiB total
// gives h = 3, needing 2 GiB, so the caption is cleared.
std::optional<QString> TimeLeftText(const QString& tl, double dTotalFilesize) {
    if (tl.isEmpty()) return QString();
    const int p = tl.indexOf(QLatin1Char(':')) + 1;  // 1-based; 0 when there is none
    if (p < 2) return std::nullopt;
    const QString before = platform::Trim(tl.left(p - 1));
    // Blank text before the colon, as in " :05", leaves h at 0, and such an estimate is always
    // shown.
    long h = 0;
    if (!before.isEmpty()) {
        bool ok = false;
        const double v = before.toDouble(&ok);
        if (!ok) throw VbError(13, QStringLiteral("Type mismatch"));
        h = VbRound(v);
    }
    if (h > 12) return QString();
    return IsTimeLeftPlausible(dTotalFilesize, h) ? tl : QString();
}

// Prefix for the file-name line by job kind; 0, the value Form_Load resets to, and every other
// code give none.
QString JobKindPrefix(long sBkStatus) {
    switch (sBkStatus) {
        case 1:
            return QStringLiteral("[Full Backup] ");
        case 2:
            return QStringLiteral("[Incremental Backup] ");
        case 4:
            return QStringLiteral("[Sync File] ");
        default:
            return QString();
    }
}

// Borderless, with key preview so Form_KeyUp sees Alt+C and Alt+A before the focused control does;
// placed relative to its owner.
frmProgressDisplayForm::frmProgressDisplayForm() : Form(QStringLiteral("frmProgressDisplay")) {
    BorderStyle = 0;
    KeyPreview = true;
    StartUpPosition = forms::vbStartUpOwner;
}

void frmProgressDisplayForm::CreateControls() {
    Move(Left(), Top(), 7200, 3300);
    setBackColor(kPanelBack);

    Make(lblCapbar, QStringLiteral("lblCapbar"));
    lblCapbar->Move(0, 0, 6200, 450);
    // Mouse moves over the caption bar and title hand the button state to CaptionDrag, which
    // stands in for the missing system title bar.
    lblCapbar->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    Make(lblTitle, QStringLiteral("lblTitle"));
    lblTitle->setTitlesWindow(true);  // the window system shows the title the window shows
    lblTitle->Move(150, 90, 4500, 270);
    lblTitle->setFontName(QStringLiteral("Arial"));
    lblTitle->setFontSize(9);
    lblTitle->setFontBold(true);
    lblTitle->setCaption(QStringLiteral("Transfer Progress"));
    // Title and title buttons start hidden; Form_Load shows them once their pictures and colours
    // are set.
    lblTitle->setVisible(false);
    lblTitle->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    Make(PicMin, QStringLiteral("PicMin"));
    SetUpTitleButton(PicMin, 6330, 90, 375, 240, QStringLiteral("Minimize"));
    PicMin->setVisible(false);
    PicMin->onClick = [this] { PicMin_Click(); };

    Make(PicClose, QStringLiteral("PicClose"));
    SetUpTitleButton(PicClose, 6735, 90, 375, 240, QStringLiteral("Close"));
    PicClose->setVisible(false);
    PicClose->onClick = [this] { PicClose_Click(); };

    // Builds a bold Tahoma caption label of fixed height 240 inside container in.
    auto caption = [this](forms::Label*& slot, const char* name, QWidget* in, int l, int t, int w,
                          const QString& text) {
        Make(slot, QString::fromLatin1(name), in);
        slot->Move(l, t, w, 240);
        slot->setFontName(QStringLiteral("Tahoma"));
        slot->setFontSize(8.25);
        slot->setFontBold(true);
        slot->setCaption(text);
    };
    // Builds a plain Tahoma value label inside container in, with the size given.
    auto value = [this](forms::UniLabel*& slot, const char* name, QWidget* in, int l, int t, int w,
                        int h) {
        Make(slot, QString::fromLatin1(name), in);
        slot->Move(l, t, w, h);
        slot->setFontName(QStringLiteral("Tahoma"));
        slot->setFontSize(8.25);
    };

    // The transfer view first, so that the preparation view lies above it until the first file.
    Make(FraRsyncProgress, QStringLiteral("FraRsyncProgress"));
    FraRsyncProgress->Move(225, 600, 6750, 1740);
    FraRsyncProgress->setBackColor(kPanelBack);
    QWidget* tv = FraRsyncProgress->container();
    caption(lblFilename, "lblFilename", tv, 120, 90, 1380, QStringLiteral("File Name:"));
    value(txtRsyncFileName1, "txtRsyncFileName1", tv, 1560, 90, 5070, 495);
    txtRsyncFileName1->setWordWrap(true);
    caption(Label1, "Label1", tv, 120, 660, 1380, QStringLiteral("File Size:"));
    // Clicking the "File Size:" caption requests a stop, just as the Close button does.
    Label1->onClick = [this] { Label1_Click(); };
    value(txtRsyncfilesize1, "txtRsyncfilesize1", tv, 1560, 660, 1560, 240);
    caption(Label6, "Label6", tv, 120, 930, 1380, QStringLiteral("Time Elapsed:"));
    value(txtRsyncTimeElapsed, "txtRsyncTimeElapsed", tv, 1560, 930, 1560, 240);
    caption(LblEstTime, "LblEstTime", tv, 3300, 660, 2160, QStringLiteral("Estimated Time Left:"));
    value(txtRsyncTimeLeft, "txtRsyncTimeLeft", tv, 5520, 660, 1110, 240);
    value(txtRsyncFilename2, "txtRsyncFilename2", tv, 1560, 600, 5070, 15);
    value(txtRsyncfilesize2, "txtRsyncfilesize2", tv, 5520, 930, 1110, 15);
    Make(lblRsyncTransferStatus, QStringLiteral("lblRsyncTransferStatus"), tv);
    lblRsyncTransferStatus->Move(120, 1230, 6510, 240);
    lblRsyncTransferStatus->setFontName(QStringLiteral("Tahoma"));
    lblRsyncTransferStatus->setFontSize(8.25);
    // Mnemonics off so an '&' in status text shows literally instead of marking an access key.
    lblRsyncTransferStatus->setUseMnemonic(false);
    lblRsyncTransferStatus->setCaption(QStringLiteral("Status : "));
    Make(PrgbarRsyncTotal, QStringLiteral("PrgbarRsyncTotal"), tv);
    PrgbarRsyncTotal->Move(120, 1500, 6510, 180);

    // Made after the transfer panel at the same rectangle, so it covers it; UpdateProgress hides
    // it once a file name is shown.
    Make(Fradefault, QStringLiteral("Fradefault"));
    Fradefault->Move(225, 600, 6750, 1740);
    Fradefault->setBackColor(kPanelBack);
    QWidget* pv = Fradefault->container();
    Make(lblGenStatus, QStringLiteral("lblGenStatus"), pv);
    lblGenStatus->Move(120, 330, 6510, 480);
    lblGenStatus->setFontName(QStringLiteral("Tahoma"));
    lblGenStatus->setFontSize(8.25);
    lblGenStatus->setWordWrap(true);
    lblGenStatus->setUseMnemonic(false);
    lblGenStatus->setCaption(QStringLiteral("Preparing ...."));
    Make(DummyProgBar, QStringLiteral("DummyProgBar"), pv);
    DummyProgBar->Move(120, 960, 6510, 180);
    Make(PreAnimation, QStringLiteral("PreAnimation"), pv);
    PreAnimation->Move(120, 1200, 480, 480);
    PreAnimation->setVisible(false);

    Make(btnStopTransfer, QStringLiteral("btnStopTransfer"));
    btnStopTransfer->Move(5880, 2580, 1095, 345);
    btnStopTransfer->setBackColor(kButtonBack);
    btnStopTransfer->setToolTipText(QStringLiteral("Close"));
    btnStopTransfer->setMousePointer(forms::vbCustom);
    // Mouse-up on both the button and its caption label stops the job, so a click on the text
    // works too.
    btnStopTransfer->onMouseUp = [this](int b, int s, float x, float y) {
        btnStopTransfer_MouseUp(b, s, x, y);
    };
    Make(lbl_btnStopTransfer, QStringLiteral("lbl_btnStopTransfer"), btnStopTransfer->container());
    lbl_btnStopTransfer->Move(60, 45, 990, 255);
    lbl_btnStopTransfer->setFontName(QStringLiteral("Arial"));
    lbl_btnStopTransfer->setFontSize(9);
    lbl_btnStopTransfer->setFontBold(true);
    lbl_btnStopTransfer->setAlignment(2);
    lbl_btnStopTransfer->setCaption(QStringLiteral("&Close"));
    lbl_btnStopTransfer->setToolTipText(QStringLiteral("Close"));
    lbl_btnStopTransfer->onMouseUp = [this](int b, int s, float x, float y) {
        btnStopTransfer_MouseUp(b, s, x, y);
    };
    // Hovering the stop button highlights it and returns Auto-Pause to normal; Form_MouseMove
    // resets both when the pointer reaches the bare form.
    lbl_btnStopTransfer->onMouseMove = [this](int, int, float, float) {
        step([&] { SetButtonState(btnStopTransfer, ButtonHover, lbl_btnStopTransfer); });
        step([&] {
            QString key = QStringLiteral("button_med_enb");
            SetButtonState(btnAutoPause, ButtonNormal, lbl_btnAutoPause, key);
        });
    };

    Make(btnAutoPause, QStringLiteral("btnAutoPause"));
    btnAutoPause->Move(4185, 2580, 1500, 345);
    btnAutoPause->setBackColor(kButtonBack);
    btnAutoPause->setToolTipText(QStringLiteral("Auto-Pause "));
    // Auto-Pause and bandwidth controls start hidden; Form_Load shows them only for backup and
    // sync jobs.
    btnAutoPause->setVisible(false);
    Make(lbl_btnAutoPause, QStringLiteral("lbl_btnAutoPause"), btnAutoPause->container());
    lbl_btnAutoPause->Move(300, 45, 1140, 255);
    lbl_btnAutoPause->setFontName(QStringLiteral("Arial"));
    lbl_btnAutoPause->setFontSize(9);
    lbl_btnAutoPause->setFontBold(true);
    lbl_btnAutoPause->setCaption(QStringLiteral("&Auto-Pause "));
    Make(chkbandwidth, QStringLiteral("chkbandwidth"), btnAutoPause->container());
    chkbandwidth->Move(60, 60, 240, 225);
    chkbandwidth->setCaption(QStringLiteral("Enable Bandwidth Throttle"));
    Make(Label2, QStringLiteral("Label2"));
    Label2->Move(225, 2400, 1500, 240);
    Label2->setCaption(QStringLiteral("Bandwidth used"));
    Label2->setVisible(false);
    Make(lablBandWidth, QStringLiteral("lablBandWidth"));
    lablBandWidth->Move(3300, 2640, 600, 240);
    lablBandWidth->setCaption(QStringLiteral("100%"));
    lablBandWidth->setVisible(false);
    Make(LabelPauseMsg, QStringLiteral("LabelPauseMsg"));
    LabelPauseMsg->Move(225, 2940, 6750, 240);
    LabelPauseMsg->setCaption(QStringLiteral(
        "Auto-Pause is checked. This means backups may be very slow during user activity."));
    LabelPauseMsg->setVisible(false);
    CreateBandwidthControls();

    Make(lblTempDummy, QStringLiteral("lblTempDummy"));
    lblTempDummy->Move(360, 2580, 120, 195);
    lblTempDummy->setFontName(QStringLiteral("Tahoma"));
    lblTempDummy->setFontSize(8.25);
    lblTempDummy->setAutoSize(true);
    lblTempDummy->setCaption(QStringLiteral(" "));
    lblTempDummy->setVisible(false);
}

void frmProgressDisplayForm::Form_Load() {
    try {
        SetFormIconFromFile(this);
        PaintPicture(Ruzud->ImageList4QM->ListImages(QStringLiteral("kx_tooltip_progress")).Picture,
                     0, 0);
        {
            const forms::StdPicture& min =
                Ruzud->ImageList1QM->ListImages(QStringLiteral("kx_min")).Picture;
            // A picture is assigned only when its handle differs from the one already shown.
            if (PicMin->Picture().Handle() != min.Handle()) PicMin->setPicture(min);
            const forms::StdPicture& close =
                Ruzud->ImageList1QM->ListImages(QStringLiteral("kx_close")).Picture;
            if (PicClose->Picture().Handle() != close.Handle()) PicClose->setPicture(close);
        }
        setIcon(Ruzud->ImageList4QM->ListImages(QStringLiteral("quillmere_ico")).Picture);
        // Lets pending paints run before the title buttons appear.
        DoEvents();
        PicMin->setVisible(true);
        PicClose->setVisible(true);
        lblTitle->setForeColor(kCaptionWhite);
        for (forms::UniLabel* l :
             {txtRsyncTimeElapsed, txtRsyncTimeLeft, txtRsyncFileName1, txtRsyncfilesize1})
            l->setBackColor(kValueBack);
        SetButtonState(btnStopTransfer, ButtonNormal, lbl_btnStopTransfer);
        {
            QString key = QStringLiteral("button_med_enb");
            SetButtonState(btnAutoPause, ButtonNormal, lbl_btnAutoPause, key);
        }
        // Restart the preparation bar's tick and value counters for this job.
        iDummyTick = 0;
        iDummyValue = 0;
        // Clears a stop request left by an earlier job, so the new job is not stopped at once.
        TransferProgress.bStopRequested = false;
        lblTitle->setVisible(true);
        DoEvents();

        auto bandwidthControls = [&](bool show) {
            chkbandwidth->setVisible(show);
            sliderBandwidth->setVisible(show);
            btnAutoPause->setVisible(show);
            lablBandWidth->setVisible(show);
            Label2->setVisible(show);
        };
        // Checked in order, so a later set flag wins: if restore and sync both run, the sync title
        // shows along with the bandwidth controls.
        if (bBackupRunning) {
            strProgressTitle = QStringLiteral("Backup Progress");
            bandwidthControls(true);
        }
        if (bRestoreRunning) {
            strProgressTitle = QStringLiteral("Restore Progress");
            bandwidthControls(false);
        }
        if (bSyncDeleteRunning) {
            strProgressTitle = QStringLiteral("File synchronization");
            bandwidthControls(true);
        }
        if (bSyncRunning) {
            strProgressTitle = QStringLiteral("File synchronization");
            bandwidthControls(true);
        }
        lblTitle->setCaption(strProgressTitle);
        DoEvents();
        lblRsyncTransferStatus->setCaption(QString());

        // A fresh progress record for the job that opens the window. The view flags and the
        // buffer and file-size totals are the callback's; it writes them before every refresh.
        TransferProgress.dTotalSize = 0;
        TransferProgress.dDoneSize = 0;
        TransferProgress.dRateBytes = 0;
        TransferProgress.lStartTime = 0;
        TransferProgress.lRateSeconds = 0;
        TransferProgress.iFileProg = 0;
        TransferProgress.engNumber = 0;
        TransferProgress.iTotalProg = 0;
        TransferProgress.sBkStatus = 0;
        TransferProgress.dFileSize = 0;
        TransferProgress.sFileName.clear();
        TransferProgress.timeelapsed.clear();
        TransferProgress.TimeRemaining.clear();
        TransferProgress.sTrfRate.clear();

        ApplyStoredBandwidth();
        ResizecontrolDPI();
        clsRounder().RoundedBorder(this);
        bSkipActivateRefresh = true;
    } catch (const std::exception& e) {
        MesgBox->MessageBox(
            QStringLiteral("Unable to open the application\r\nReason : ") + ErrDescription(e), 3, 0,
            strProductTitle);
    }
}

// dpi is 1440 over the twips per pixel. At 96 or less nothing changes. The form shrinks by w =
// dpi/96 and controls by f = w - 0.07, so controls shrink slightly less than the form. Example at
// 120 dpi: w = 1.25 and f = 1.18, so the 7200 width becomes 5760 and a Left of 1560 becomes 1322.
void frmProgressDisplayForm::ResizecontrolDPI() {
    const double dpi = float(1440.0 / forms::Screen::TwipsPerPixelX());
    if (dpi <= 96) return;
    const double f = dpi / 96.0 - 0.07;
    const double w = dpi / 96.0;
    step([&] {
        setWidth(int(VbRound(Width() / w)));
        setHeight(int(VbRound(Height() / w)));
    });
    auto by = [f](int v) { return int(VbRound(v / f)); };
    for (forms::Control* c : Controls()) {
        const QString kind = c->TypeName();
        // Images and menus keep their geometry; combo and drive list boxes are scaled except in
        // height.
        if (kind == QLatin1String("Image") || kind == QLatin1String("Menu")) continue;
        const bool fixedHeight =
            kind == QLatin1String("ComboBox") || kind == QLatin1String("DriveListBox");
        step([&] {
            c->Move(by(c->Left()), by(c->Top()), by(c->Width()),
                    fixedHeight ? c->Height() : by(c->Height()));
        });
    }
    // Fixed offsets applied after scaling; each is a separate step, so a failing one does not
    // block the rest.
    for (forms::UniContainer* fr : {FraRsyncProgress, Fradefault})
        step([&] { fr->Move(fr->Left(), fr->Top() - 50, fr->Width() - 200, fr->Height() - 100); });
    step([&] { Label2->setTop(Fradefault->Top() + Fradefault->Height() + 25); });
    step([&] { sliderBandwidth->setTop(sliderBandwidth->Top() - 200); });
    step([&] {
        lablBandWidth->Move(lablBandWidth->Left(), lablBandWidth->Top() - 200,
                            lablBandWidth->Width() + 200);
    });
    step([&] {
        btnStopTransfer->Move(btnStopTransfer->Left() - 300, btnStopTransfer->Top() - 200);
    });
    step([&] {
        DummyProgBar->Move(DummyProgBar->Left(), DummyProgBar->Top() - 60,
                           DummyProgBar->Width() - 200);
    });
    step([&] { Label6->Move(Label6->Left() + 10, Label6->Top(), Label6->Width() + 180); });
    step([&] {
        txtRsyncTimeElapsed->Move(txtRsyncTimeElapsed->Left() + 200, txtRsyncTimeElapsed->Top(),
                                  txtRsyncTimeElapsed->Width() + 50);
    });
    step([&] { LblEstTime->setLeft(LblEstTime->Left() - 150); });
    step([&] { txtRsyncTimeLeft->setLeft(txtRsyncTimeLeft->Left() - 150); });
    // Uses Label1's already scaled place, so it must come after the loop above.
    step([&] { lblRsyncTransferStatus->setTop(Label1->Top() + Label1->Height()); });
    step([&] {
        PrgbarRsyncTotal->Move(
            PrgbarRsyncTotal->Left(),
            lblRsyncTransferStatus->Top() + lblRsyncTransferStatus->Height() + 50,
            PrgbarRsyncTotal->Width() - 300);
    });
    step([&] { txtRsyncFileName1->setWidth(txtRsyncFileName1->Width() - 400); });
    step([&] { txtRsyncFilename2->setTop(txtRsyncFilename2->Top() - 400); });
    step([&] { txtRsyncfilesize1->setWidth(txtRsyncfilesize1->Width() + 75); });
    step([&] { txtRsyncfilesize2->setWidth(txtRsyncfilesize2->Width() + 75); });
    // Auto-Pause is aligned to the stop button's row and set 100 to its left, so these follow the
    // stop button's move.
    step([&] { btnAutoPause->setTop(btnStopTransfer->Top()); });
    step([&] { lbl_btnAutoPause->setLeft(200); });
    step([&] { btnAutoPause->setLeft(btnStopTransfer->Left() - btnAutoPause->Width() - 100); });
    step([&] { chkbandwidth->setLeft(30); });
    step([&] { LabelPauseMsg->setTop(btnAutoPause->Top() + btnAutoPause->Height()); });
    step([&] {
        // A shorter caption fits the scaled width; the full sentence stays reachable as the
        // tooltip.
        LabelPauseMsg->setCaption(
            QStringLiteral("Auto-Pause is checked. This means backups may be very slow ..."));
        LabelPauseMsg->setToolTipText(QStringLiteral(
            "Auto-Pause is checked. This means backups may be very slow during user activity."));
    });
    step([&] {
        PicClose->Move(PicClose->Left(), PicClose->Top(), 290, 190);
        PicMin->Move(PicMin->Left(), PicMin->Top(), 290, 190);
    });
    // Close sits 75 in from the scaled form width and Minimize 50 to its left, so both follow the
    // resize above.
    step([&] { PicClose->setLeft(Width() - PicClose->Width() - 75); });
    step([&] { PicMin->setLeft(PicClose->Left() - PicMin->Width() - 50); });
}

// The callback sets bTransferView when it has fresh transfer data. This branch renders it and
// clears the flag, so a call without new data runs the preparation branch instead.
void frmProgressDisplayForm::UpdateProgress() {
    try {
        TransferProgressRecord& p = TransferProgress;
        IdleStatusAndPeriodicRefresh();
        if (p.bTransferView) {
            // During a sync delete the preparation panel stays on top. Otherwise it is hidden only
            // once the previous refresh has left a file name in the caption.
            if (bSyncDeleteRunning)
                Fradefault->setVisible(true);
            else if (!platform::Trim(txtRsyncFileName1->Caption()).isEmpty())
                Fradefault->setVisible(false);
            btnStopTransfer->setEnabled(true);
            p.bEngineStopped = false;
            // Engine number 0 hides the file name and size values.
            if (p.engNumber == 0) {
                DoEvents();
                txtRsyncFileName1->setVisible(false);
                txtRsyncfilesize1->setVisible(false);
            } else {
                txtRsyncFileName1->setVisible(true);
                txtRsyncfilesize1->setVisible(true);
            }
            txtRsyncTimeElapsed->setCaption(p.timeelapsed);
            // Zero total size means no known total: the bar shows only for a restore, and the
            // time-left fields are hidden.
            if (p.dTotalFilesize == 0) {
                PrgbarRsyncTotal->setVisible(bRestoreRunning);
                setCaption(strProgressTitle);
                lblTitle->setCaption(strProgressTitle);
                LblEstTime->setVisible(false);
                txtRsyncTimeLeft->setVisible(false);
            } else {
                PrgbarRsyncTotal->setVisible(true);
                LblEstTime->setVisible(true);
                txtRsyncTimeLeft->setVisible(true);
                // The percent shown is the bar's value before this refresh.
                setCaption(strProgressTitle + QStringLiteral("(") +
                           QString::number(qint64(PrgbarRsyncTotal->Value())) +
                           QStringLiteral("%") + QStringLiteral(" completed)"));
                lblTitle->setCaption(strProgressTitle);
                // nullopt keeps the last estimate shown; an empty result clears it.
                if (auto text = TimeLeftText(p.TimeRemaining, p.dTotalFilesize))
                    txtRsyncTimeLeft->setCaption(*text);
                PrgbarRsyncTotal->setValue(p.iTotalProg);
            }
            lblRsyncTransferStatus->setCaption(
                TransferStatusLine(p.dTotalBuffer, p.dTotalFilesize, p.sTrfRate));
            txtRsyncFileName1->setCaption(WrapPathToWidth(JobKindPrefix(p.sBkStatus) + p.sFileName,
                                                          txtRsyncFileName1->Width()));
            ApplyAutoPauseState();
            txtRsyncfilesize1->setCaption(GetProperSizeValue(p.dFileSize));
            if (!platform::Trim(txtRsyncFileName1->Caption()).isEmpty())
                FraRsyncProgress->setVisible(true);
            p.bTransferView = false;
        } else {
            DoEvents();
            DoEvents();
            DoEvents();
            if (Fradefault->Visible()) {
                if (iDummyTick > 100) iDummyTick = 0;
                if (iDummyValue > 100) iDummyValue = 0;
                if (iDummyTick % 80 == 0) {
                    DummyProgBar->setValue(iDummyValue);
                    iDummyValue += 1;
                }
                iDummyTick += 1;
                // In this view sFileName carries the status text shown under the bar.
                lblGenStatus->setCaption(p.sFileName);
                p.bEngineStopped = false;
            }
        }
        // Both branches clear the flag while showing activity, so it stays set only when neither
        // panel was refreshed.
        if (p.bEngineStopped) btnStopTransfer->setEnabled(true);
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in progress timer ") + ErrDescription(e) +
                            QStringLiteral("  ") + QString::number(ErrNumber(e)));
    }
}

// Only raises the flag in the shared record; ending the transfer is up to whatever reads
// bStopRequested.
void frmProgressDisplayForm::btnStopTransfer_Click() {
    try {
        TransferProgress.bStopRequested = true;
    } catch (const std::exception& e) {
        TraceError(e,
                   QStringLiteral("in procedure btnStopTransfer_Click of Form frmProgressDisplay"));
    }
}

// Traces under the stop button's procedure name, since it does the same work.
void frmProgressDisplayForm::Label1_Click() {
    try {
        TransferProgress.bStopRequested = true;
    } catch (const std::exception& e) {
        TraceError(e,
                   QStringLiteral("in procedure btnStopTransfer_Click of Form frmProgressDisplay"));
    }
}

void frmProgressDisplayForm::btnStopTransfer_MouseUp(int Button, int, float, float) {
    // Any button except the right one stops the transfer.
    if (Button != forms::vbRightButton) btnStopTransfer_Click();
}

void frmProgressDisplayForm::PicClose_Click() {
    btnStopTransfer_Click();
}

// Minimizes from the normal state, or from any other state when the main window Ruzud is
// maximized; otherwise nothing happens.
void frmProgressDisplayForm::PicMin_Click() {
    step([&] {
        if (WindowState() == forms::vbNormal)
            setWindowState(forms::vbMinimized);
        else if (Ruzud->WindowState() == forms::vbMaximized)
            setWindowState(forms::vbMinimized);
    });
}

void frmProgressDisplayForm::Form_Activate() {
    // Five passes let queued events settle on activation; a failing pass does not stop the rest.
    for (int i = 0; i < 5; ++i) step([] { DoEvents(); });
}

void frmProgressDisplayForm::Form_QueryUnload(int& Cancel, int UnloadMode) {
    // Closing the window from the window system while a restore runs asks for a stop, as the
    // close box does; the window goes when the engine has stopped.
    if (UnloadMode == forms::vbFormControlMenu && bRestoreRunning) {
        // Cancelling keeps the window open until the stop completes.
        Cancel = 1;
        btnStopTransfer_Click();
    }
}

// Alt+C stops and Alt+A toggles Auto-Pause; KeyCode is zeroed so the key goes no further.
void frmProgressDisplayForm::Form_KeyUp(int& KeyCode, int Shift) {
    if (IsAltLetter(KeyCode, Shift, 'c')) {
        KeyCode = 0;
        btnStopTransfer_Click();
    } else if (IsAltLetter(KeyCode, Shift, 'a')) {
        KeyCode = 0;
        ToggleAutoPause();
    }
}

// The pointer on the bare form, off both buttons, returns each to its normal look.
void frmProgressDisplayForm::Form_MouseMove(int, int, float, float) {
    step([&] { SetButtonState(btnStopTransfer, ButtonNormal, lbl_btnStopTransfer); });
    step([&] {
        QString key = QStringLiteral("button_med_enb");
        SetButtonState(btnAutoPause, ButtonNormal, lbl_btnAutoPause, key);
    });
}
