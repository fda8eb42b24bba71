#include <gtest/gtest.h>

#include "core/Globals.h"
#include "restore/frmProgressDisplay.h"

TEST(ProgressDisplay, LoadingResetsTheProgressRecordButKeepsTheTotals) {
    TransferProgressRecord& p = TransferProgress;
    p.bStopRequested = true;
    p.bTransferView = true;
    p.bEngineStopped = true;
    p.sFileName = "a.txt";
    p.timeelapsed = "00:01";
    p.TimeRemaining = "00:02";
    p.sTrfRate = "3 KB/s";
    p.sBkStatus = 4;
    p.dFileSize = 5;
    p.iTotalProg = 6;
    p.engNumber = 7;
    p.dTotalSize = 8;
    p.dDoneSize = 9;
    p.dRateBytes = 10;
    p.lRateSeconds = 11;
    p.lStartTime = 12;
    p.dTotalBuffer = 13;
    p.dTotalFilesize = 14;

    forms::UniLabel* measure = frmProgressDisplay->lblTempDummy;  // loads the window

    EXPECT_FALSE(p.bStopRequested);
    EXPECT_EQ(p.sFileName, "");
    EXPECT_EQ(p.timeelapsed, "");
    EXPECT_EQ(p.TimeRemaining, "");
    EXPECT_EQ(p.sTrfRate, "");
    for (double v :
         {double(p.sBkStatus), p.dFileSize, double(p.iTotalProg), double(p.engNumber), p.dTotalSize,
          p.dDoneSize, p.dRateBytes, double(p.lRateSeconds), double(p.lStartTime)})
        EXPECT_EQ(v, 0);
    // Not part of the reset.
    EXPECT_EQ(p.dTotalBuffer, 13);
    EXPECT_EQ(p.dTotalFilesize, 14);
    EXPECT_TRUE(p.bTransferView);
    EXPECT_TRUE(p.bEngineStopped);

    // The measuring label: hidden, sized to its caption, a single blank between measurements.
    EXPECT_FALSE(measure->Visible());
    EXPECT_TRUE(measure->AutoSize());
    EXPECT_EQ(measure->Caption(), " ");
    EXPECT_DOUBLE_EQ(measure->FontSize(), frmProgressDisplay->txtRsyncFileName1->FontSize());
    // Rounded with the progress window's margins: 480 + 0.5 and 220 + 0.75 pixels.
    QRect r = frmProgressDisplay->WindowRegion().boundingRect();
    EXPECT_EQ(QSize(r.right() + 1, r.bottom() + 1), QSize(480, 221));
}
