// The progress window's bandwidth and auto-pause controls: the stored settings at load, the
// check box and the Auto-Pause toggle, the slider with mouse and keys, the idle state at each
// refresh, and the idle-status program.
#include <gtest/gtest.h>

#include <QFile>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/forms/Screen.h"
#include "restore/frmProgressDisplay.h"

using namespace testing_support;

namespace {
QString stored(const char* key) {
    return Transfer->Trf_ReadUserProfile(key);
}
void store(const char* key, const QString& v) {
    Transfer->Trf_WriteUserProfile(key, v);
}
void idleState(const QString& v) {
    platform::WritePrivateProfileString("AUTOPAUSE", "BackupIdleState", v,
                                        DataFolder() + "/AutoPause.ini");
}
// A transfer-view refresh as the engine's callback makes it.
void refresh() {
    TransferProgress.sFileName = "a.txt";
    TransferProgress.engNumber = 1;
    TransferProgress.bTransferView = true;
    frmProgressDisplay->UpdateProgress();
}
// The window of a backup job, which shows the controls.
frmProgressDisplayForm* backupWindow() {
    bBackupRunning = true;
    frmProgressDisplayForm* w = frmProgressDisplay.operator->();
    w->Show();
    return w;
}
// An idle-status program that leaves a mark in the program folder when it runs.
QString installIdleProgram(bool executable) {
    const QString mark = DataFolder() + "/idle-started";
    const QString path = ProgramFolder() + "/RAVuraDozoro.exe";
    WriteFile(path, QString("#!/bin/sh\necho \"$#\" > '%1'\n").arg(mark).toUtf8());
    QFile::setPermissions(path, executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                           : QFile::ReadOwner | QFile::WriteOwner);
    return mark;
}

// The height at which the slider's groove lies (the ticks take the rest).
int grooveY(QSlider* s) {
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = opt.sliderValue = s->value();
    opt.tickPosition = s->tickPosition();
    opt.tickInterval = s->tickInterval();
    opt.subControls = QStyle::SC_All;
    return s->style()
        ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, s)
        .center()
        .y();
}

// The data folder exists, as the client makes it at start-up.
class ProgressBandwidth : public ::testing::Test {
  protected:
    void SetUp() override { platform::CreateOwnerOnlyFolder(DataFolder()); }
};
}  // namespace

TEST_F(ProgressBandwidth, StoredValuesAreReadOnlyWhenTheyArePercentages) {
    struct {
        QString value, read;
    } cases[] = {{"", ""},       {"40", "40"}, {" 40 ", "40"}, {"0", "0"},
                 {"100", "100"}, {"007", "7"}, {"abc", ""},    {"150", ""},
                 {"-5", ""},     {"7.5", ""},  {"1e2", ""},    {"4 0", ""}};
    for (const auto& c : cases) {
        store("BANDWIDTH", c.value);
        EXPECT_EQ(BandwidthSetting("BANDWIDTH"), c.read) << c.value.toStdString();
    }
    // A value that is not usable is traced once, however often it is read.
    store("BANDWIDTHPAUSE", "lots");
    BandwidthSetting("BANDWIDTHPAUSE");
    BandwidthSetting("BANDWIDTHPAUSE");
    EXPECT_EQ(TraceLines().filter("BANDWIDTHPAUSE is not a percentage").size(), 1);
}

TEST_F(ProgressBandwidth, CheckBoxWithNothingStored) {
    frmProgressDisplayForm* w = backupWindow();
    EXPECT_EQ(w->chkbandwidth->Value(), 0);
    EXPECT_EQ(w->sliderBandwidth->Value(), 100);
    EXPECT_EQ(w->lablBandWidth->Caption(), "100%");
    EXPECT_TRUE(w->sliderBandwidth->Visible());

    // A click on the Auto-Pause button checks the box; the pause throttle starts at 25%.
    QTest::mouseClick(w->btnAutoPause->widget(), Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(w->chkbandwidth->Value(), 1);
    EXPECT_EQ(w->sliderBandwidth->Value(), 25);
    EXPECT_EQ(w->lablBandWidth->Caption(), "25%");
    EXPECT_EQ(stored("BANDWIDTHPAUSE"), "75");
    EXPECT_EQ(stored("AUTOPAUSECHECK"), "1");
    EXPECT_TRUE(w->LabelPauseMsg->Visible());

    // Alt+A switches it off again: 25% without a stored normal throttle, which stays unwritten.
    QTest::keyClick(w->window(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(w->chkbandwidth->Value(), 0);
    EXPECT_EQ(w->sliderBandwidth->Value(), 25);
    EXPECT_EQ(w->lablBandWidth->Caption(), "25%");
    EXPECT_EQ(stored("AUTOPAUSECHECK"), "0");
    EXPECT_EQ(stored("BANDWIDTH"), "");
    EXPECT_FALSE(w->LabelPauseMsg->Visible());
}

TEST_F(ProgressBandwidth, LoadReadsTheStoredThrottles) {
    struct {
        QString bw, bwp, check;
        int box, slider;
        QString pauseWritten;
    } cases[] = {
        {"30", "60", "0", 0, 70, "60"},
        {"30", "60", " 1 ", 1, 40, "60"},
        {"", "", "1", 1, 25, "75"},
        // Unusable values read as nothing and break nothing.
        {"x", "60", "", 0, 100, "60"},
        {"30", "300", "1", 1, 25, "75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bw.toStdString() + "/" + c.bwp.toStdString() + "/" + c.check.toStdString());
        store("BANDWIDTH", c.bw);
        store("BANDWIDTHPAUSE", c.bwp);
        store("AUTOPAUSECHECK", c.check);
        frmProgressDisplayForm* w = frmProgressDisplay.operator->();
        EXPECT_EQ(w->chkbandwidth->Value(), c.box);
        EXPECT_EQ(w->sliderBandwidth->Value(), c.slider);
        EXPECT_EQ(w->lablBandWidth->Caption(), QString::number(c.slider) + "%");
        EXPECT_EQ(stored("BANDWIDTHPAUSE"), c.pauseWritten);
        frmProgressDisplay.Unload();
    }
}

TEST_F(ProgressBandwidth, SliderWithMouseAndKeys) {
    frmProgressDisplayForm* w = backupWindow();
    QSlider* s = w->sliderBandwidth->slider();
    // A click beside the thumb moves it a large step towards the click; the release stores the
    // share not used.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(5, grooveY(s)));
    EXPECT_EQ(w->sliderBandwidth->Value(), 90);
    EXPECT_EQ(w->lablBandWidth->Caption(), "90%");
    EXPECT_EQ(w->sliderBandwidth->ToolTipText(), "90%");
    EXPECT_EQ(stored("BANDWIDTH"), "10");

    // Keys move it too, and the moved value is kept.
    s->setFocus();
    QTest::keyClick(s, Qt::Key_Left);
    QTest::keyClick(s, Qt::Key_Left);
    EXPECT_EQ(w->sliderBandwidth->Value(), 88);
    EXPECT_EQ(w->lablBandWidth->Caption(), "88%");
    EXPECT_EQ(stored("BANDWIDTH"), "12");
    QTest::keyClick(s, Qt::Key_Home);
    EXPECT_EQ(stored("BANDWIDTH"), "100");

    // With auto-pause on, the slider sets the pause throttle.
    w->chkbandwidth->setValue(1);
    QTest::keyClick(s, Qt::Key_End);
    EXPECT_EQ(w->sliderBandwidth->Value(), 100);
    EXPECT_EQ(stored("BANDWIDTHPAUSE"), "0");
    EXPECT_EQ(stored("BANDWIDTH"), "100");

    // A value set by code is not a move of the user: nothing is stored.
    w->sliderBandwidth->setValue(50);
    EXPECT_EQ(stored("BANDWIDTHPAUSE"), "0");
    EXPECT_THROW(w->sliderBandwidth->setValue(101), std::exception);
}

TEST_F(ProgressBandwidth, EachRefreshAppliesTheIdleState) {
    frmProgressDisplayForm* w = backupWindow();
    store("BANDWIDTH", "20");
    store("BANDWIDTHPAUSE", "70");
    store("AUTOPAUSECHECK", "1");
    refresh();  // the first refresh also resets the idle state, once
    struct {
        QString idle;
        int slider;
        bool message;
    } cases[] = {{"1", 80, false}, {"0", 30, true}, {"", 30, true}, {"2", 30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idle.toStdString());
        idleState(c.idle);
        refresh();
        EXPECT_EQ(w->chkbandwidth->Value(), 1);
        EXPECT_EQ(w->sliderBandwidth->Value(), c.slider);
        EXPECT_EQ(w->LabelPauseMsg->Visible(), c.message);
    }
    // Off: the normal throttle, no message. An unusable stored throttle counts as 0.
    store("AUTOPAUSECHECK", "0");
    store("BANDWIDTH", "zz");
    refresh();
    EXPECT_EQ(w->chkbandwidth->Value(), 0);
    EXPECT_EQ(w->sliderBandwidth->Value(), 100);
    EXPECT_FALSE(w->LabelPauseMsg->Visible());
    EXPECT_EQ(TraceLines().filter("Error in progress timer").size(), 0);
}

TEST_F(ProgressBandwidth, AltADuringARestoreStartsTheIdleProgramOnce) {
    const QString mark = installIdleProgram(true);
    bRestoreRunning = true;
    frmProgressDisplayForm* w = frmProgressDisplay.operator->();
    w->Show();
    EXPECT_FALSE(w->chkbandwidth->Visible());
    EXPECT_FALSE(w->sliderBandwidth->Visible());
    QTest::keyClick(w->window(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(stored("AUTOPAUSECHECK"), "1");
    EXPECT_FALSE(w->LabelPauseMsg->Visible());  // never shown while a restore runs
    EXPECT_FALSE(w->bIdleStatusStarted);

    refresh();
    EXPECT_TRUE(w->bIdleStatusStarted);
    EXPECT_EQ(
        Transfer->Trf_ReadProfile(DataFolder() + "/AutoPause.ini", "AutoPause", "BackupIdleState"),
        "0");
    // Started with no arguments.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FileBytes(mark) == "0\n"; }, 20000))
        << "the program's mark: [" << FileBytes(mark).toStdString() << "]";

    // Once per process: the idle state the program keeps is not reset by later refreshes.
    idleState("1");
    refresh();
    EXPECT_EQ(
        Transfer->Trf_ReadProfile(DataFolder() + "/AutoPause.ini", "AutoPause", "BackupIdleState"),
        "1");
}

TEST_F(ProgressBandwidth, OnlyAnExecutableFileOfTheProgramFolderIsStarted) {
    EXPECT_FALSE(StartIdleStatusProgram());  // none there
    installIdleProgram(false);
    EXPECT_FALSE(StartIdleStatusProgram());
    const QString mark = installIdleProgram(true);
    EXPECT_TRUE(StartIdleStatusProgram());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(mark); }, 20000))
        << "the program did not start";
    // A link in its place is not followed.
    QFile::remove(ProgramFolder() + "/RAVuraDozoro.exe");
    QFile::link("/bin/true", ProgramFolder() + "/RAVuraDozoro.exe");
    EXPECT_FALSE(StartIdleStatusProgram());
}

TEST_F(ProgressBandwidth, SliderLayoutAbove96Dpi) {
    forms::Screen::SetTwipsPerPixel(12, 12);  // 120 dots per inch: controls divided by 1.18
    frmProgressDisplayForm* w = frmProgressDisplay.operator->();
    EXPECT_EQ(w->sliderBandwidth->Top(), int(VbRound(2640 / 1.18)) - 200);
    EXPECT_EQ(w->sliderBandwidth->Width(), int(VbRound(3000 / 1.18)));
    forms::Screen::Reset();
}
