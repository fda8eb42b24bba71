#include "restore/frmProgressDisplay.h"

#include "core/Globals.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"

forms::FormRef<frmProgressDisplayForm> frmProgressDisplay;

frmProgressDisplayForm::frmProgressDisplayForm() : Form(QStringLiteral("frmProgressDisplay")) {
    BorderStyle = 0;
}

void frmProgressDisplayForm::CreateControls() {
    Move(0, 0, 7200, 3300);
    Make(txtRsyncFileName1, QStringLiteral("txtRsyncFileName1"));
    txtRsyncFileName1->Move(360, 1080, 6480, 495);
    txtRsyncFileName1->setFontName(QStringLiteral("Tahoma"));
    txtRsyncFileName1->setFontSize(8.25);
    txtRsyncFileName1->setWordWrap(true);
    Make(lblTempDummy, QStringLiteral("lblTempDummy"));
    lblTempDummy->Move(360, 2520, 120, 195);
    lblTempDummy->setFontName(QStringLiteral("Tahoma"));
    lblTempDummy->setFontSize(8.25);
    lblTempDummy->setAutoSize(true);
    lblTempDummy->setCaption(QStringLiteral(" "));
    lblTempDummy->setVisible(false);
}

void frmProgressDisplayForm::Form_Load() {
    // A fresh progress record for the job that opens the window. The buffer and file-size
    // totals are kept.
    TransferProgress.bStopRequested = false;
    TransferProgress.sFileName.clear();
    TransferProgress.timeelapsed.clear();
    TransferProgress.TimeRemaining.clear();
    TransferProgress.sTrfRate.clear();
    TransferProgress.sBkStatus = 0;
    TransferProgress.dFileSize = 0;
    TransferProgress.iTotalProg = 0;
    TransferProgress.engNumber = 0;
    TransferProgress.dTotalSize = 0;
    TransferProgress.dDoneSize = 0;
    TransferProgress.dRateBytes = 0;
    TransferProgress.lRateSeconds = 0;
    TransferProgress.lStartTime = 0;
    try {
        clsRounder().RoundedBorder(this);
    } catch (...) {
    }
}

void frmProgressDisplayForm::UpdateProgress() {
    txtRsyncFileName1->setCaption(WrapPathToWidth(TransferProgress.sFileName, txtRsyncFileName1->Width()));
    setCaption(QString::number(TransferProgress.iTotalProg) + QStringLiteral("% ") + strProductTitle);
    TransferProgress.bTransferView = false;
    TransferProgress.bEngineStopped = false;
}

void frmProgressDisplayForm::cmdStop_Click() { TransferProgress.bStopRequested = true; }
