// The schedule-dialog helpers, driven through a form that holds the dialog's mail controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>

#include "FixtureForms.h"
#include "TestHelpers.h"
#include "backupside/BackupSets.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Scheduler.h"
#include "platform/Runtime.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "platform/forms/Screen.h"

using namespace testing_support;

namespace {
const QChar kSep(8);

// A dialog with the mail combo boxes and the address list only.
class PartialScheduleForm : public forms::Form {
  public:
    PartialScheduleForm() : Form(QStringLiteral("frmPartial")) {}
    // These pointers stay null until Load runs CreateControls, which fills them through Make.
    forms::ComboBox* cmbMailTo = nullptr;
    forms::ComboBox* cmbMailCc = nullptr;
    forms::ListBox* lstMailAdd = nullptr;

  protected:
    // No host-name box is made here, so Sch_maildisable gets through both combo boxes and then
    // fails at the host name.
    void CreateControls() override {
        Make(cmbMailTo, QStringLiteral("cmbMailTo"));
        Make(lstMailAdd, QStringLiteral("lstMailAdd"));
        Make(cmbMailCc, QStringLiteral("cmbMailCc"));
    }
};

// Loads the full fixture form and puts a value into every mail control, including a non-ASCII
// address and host name typed into the edits. This gives disabling something to clear.
void fill(ScheduleFixtureForm& f) {
    f.Load();
    f.cmbMailTo->AddItem("ann@example.org");
    f.cmbMailCc->AddItem("bob@example.org");
    f.cmbMailCc->setListIndex(0);
    TypeText(f.cmbMailTo->combo()->lineEdit(), "zoë+€@example.org");
    TypeText(f.txtHostname->edit(), "smtp.例え.jp");
    f.chkMailLog->setValue(1);
}
}  // namespace

// Disabling clears the texts, the choice and the check and greys the controls; enabling turns the
// controls back on and leaves their values alone.
TEST(ScheduleDialogs, MailControlsAreSwitchedOffAndOn) {
    ScheduleFixtureForm f;
    fill(f);
    EXPECT_EQ(f.cmbMailTo->Text(), "zoë+€@example.org");

    // The trace names the form by its own form name.
    EXPECT_EQ(TracedBy([&] { Scheduler->Sch_maildisable(&f); }),
              (QStringList{"Enter Sch_maildisable frmSchedule", "Exit Sch_maildisable"}));
    EXPECT_EQ(f.cmbMailTo->Text(), "");
    EXPECT_EQ(f.cmbMailCc->Text(), "");
    EXPECT_EQ(f.cmbMailCc->ListIndex(), -1);
    EXPECT_EQ(f.txtHostname->Text(), "");
    EXPECT_EQ(f.chkMailLog->Value(), 0);
    // Every control except the notification text is switched off.
    for (forms::Control* c : f.Controls()) {
        if (c != f.txtEmailNotification) {
            EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
        }
    }
    // The disabled boxes all get the same back colour. The host-name edit's palette base carries
    // that colour too, so it is actually drawn.
    EXPECT_EQ(f.cmbMailTo->BackColor(), 0xC0C0C0u);
    EXPECT_EQ(f.cmbMailCc->BackColor(), 0xC0C0C0u);
    EXPECT_EQ(f.txtHostname->BackColor(), 0xC0C0C0u);
    EXPECT_EQ(f.txtHostname->edit()->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));

    // Enabling leaves texts, choices and the check as they are.
    f.cmbMailCc->setListIndex(0);
    f.chkMailLog->setValue(1);
    EXPECT_EQ(TracedBy([&] { Scheduler->Sch_mailenable(&f); }),
              (QStringList{"Enter Sch_mailenable frmSchedule", "Exit Sch_mailenable"}));
    // Enabling makes no exception: every control ends up on, the notification text included.
    for (forms::Control* c : f.Controls()) EXPECT_TRUE(c->Enabled()) << c->Name().toStdString();
    EXPECT_EQ(f.cmbMailTo->BackColor(), 0xFFFFFFu);
    EXPECT_EQ(f.txtHostname->BackColor(), 0xFFFFFFu);
    EXPECT_EQ(f.cmbMailCc->Text(), "bob@example.org");
    EXPECT_EQ(f.chkMailLog->Value(), 1);

    // A form without the controls: one trace line, nothing else.
    EmptyFixtureForm other;
    // On a form lacking the controls, the procedure stops at the first missing member. The trace
    // holds the enter line and the error, with no exit line.
    EXPECT_EQ(TracedBy([&] { Scheduler->Sch_maildisable(&other); }),
              (QStringList{"Enter Sch_maildisable frmEmpty",
                           "Error Reason :Object doesn't support this property or method in "
                           "procedure Sch_maildisable of Class Module Scheduler"}));

    // A dialog without a host-name box: the controls before it are switched off all the same.
    PartialScheduleForm partial;
    partial.Load();
    TypeText(partial.cmbMailTo->combo()->lineEdit(), "ann@example.org");
    // Only the last trace line is checked, because the partial form's enter line carries its own
    // form name.
    EXPECT_EQ(TracedBy([&] { Scheduler->Sch_maildisable(&partial); }).last(),
              "Error Reason :Object doesn't support this property or method in procedure "
              "Sch_maildisable of Class Module Scheduler");
    EXPECT_EQ(partial.cmbMailTo->Text(), "");
    EXPECT_FALSE(partial.cmbMailTo->Enabled());
    EXPECT_FALSE(partial.cmbMailCc->Enabled());
}

// The status goes in whole, as single-byte text, when the third argument is true; otherwise it
// replaces only the first character of a UTF-16 file.
TEST(ScheduleDialogs, StatusWrittenIntoAScheduleFile) {
    const QString dir = NewTempFolder();
    // The whole file becomes the status line: nothing of the longer old content stays.
    WriteFile(dir + "/sql.txt", "old status line\r\nmore\r\n");
    // The file is rewritten as the status plus CR LF in single-byte form, so é becomes the single
    // byte shown.
    Scheduler->sch_changefiledata("R", dir + "/sql.txt", true);
    EXPECT_EQ(FileBytes(dir + "/sql.txt"), "R\r\n");
    Scheduler->sch_changefiledata("Fertig é", dir + "/sql.txt", true);
    EXPECT_EQ(FileBytes(dir + "/sql.txt"), "Fertig \xE9\r\n");

    // Otherwise the first character of a UTF-16 file; a relative name is in the program folder.
    WriteRecordFile(ProgramFolder() + "/OrvaneQM/schedule.txt", {"1 running", "rest"});
    // Here the file stays UTF-16, and only its first character is replaced, so the remaining text
    // and its line endings stay as they were.
    Scheduler->sch_changefiledata("2", "OrvaneQM/schedule.txt");
    EXPECT_EQ(platform::ReadAllText(ProgramFolder() + "/OrvaneQM/schedule.txt"),
              "2 running\r\nrest\r\n");

    struct Case {
        QString file;
        QString trace;
    } refused[] = {
        {dir + "/no/such/folder/sql.txt", "sch_changefiledata = 76"},
        {dir + "/bad\nname.txt", "sch_changefiledata = 52"},
        {dir + "/bad" + QString(kSep) + "name.txt", "sch_changefiledata = 52"},
    };
    // Each refused name traces only an error number and creates nothing.
    for (const Case& c : refused) {
        EXPECT_EQ(TracedBy([&] { Scheduler->sch_changefiledata("X", c.file, true); }),
                  QStringList{c.trace});
        EXPECT_FALSE(QFileInfo::exists(c.file));
    }
    // A name holding a line break or the separator is turned away before any part of it reaches
    // the disk.
    EXPECT_FALSE(QFileInfo::exists(dir + "/bad"));
}

// The list's horizontal extent is set from the longest entry, so the list scrolls sideways just
// far enough.
TEST(ScheduleDialogs, ListScrollsAsFarAsItsLongestEntry) {
    ScheduleFixtureForm f;
    f.Load();
    f.Move(0, 0, 4500, 4500);
    f.Show();
    f.lstMailAdd->AddItem("abc");
    f.lstMailAdd->AddItem("abcdefg");
    // When entries are equally long, the first of them is measured, not the one that is widest in
    // pixels.
    f.lstMailAdd->AddItem("WWWWWWW");  // as long, wider: the first of the longest is measured
    for (int tpp : {15, 12}) {
        forms::Screen::SetTwipsPerPixel(tpp, tpp);
        EXPECT_EQ(TracedBy([&] { Scheduler->Sch_AddScroll(f.lstMailAdd); }),
                  (QStringList{"Enter Sch_AddScroll lstMailAdd", "Exit Sch_AddScroll"}));
        // The width is measured with a trailing space and given in twips; the extent is that width
        // divided as an integer by twips per pixel. For example, 1500 twips at 15 gives 100
        // pixels.
        const long width = std::lround(f.TextWidth("abcdefg "));
        EXPECT_EQ(f.lstMailAdd->HorizontalExtent(), width / tpp);
    }
    // The screen scale is reset so that later tests see the default.
    forms::Screen::Reset();

    // A long address: the list can now be scrolled sideways to its end.
    const QString longest = QString(120, 'x') + "@example.org";
    f.lstMailAdd->AddItem(longest);
    Scheduler->Sch_AddScroll(f.lstMailAdd);
    // Pending events are processed so the scroll bar takes up the new extent.
    QApplication::processEvents();
    QScrollBar* bar = f.lstMailAdd->list()->horizontalScrollBar();
    // The scroll range equals the extent less the width of the visible viewport.
    EXPECT_EQ(bar->maximum(),
              f.lstMailAdd->HorizontalExtent() - f.lstMailAdd->list()->viewport()->width());
    EXPECT_GT(bar->maximum(), 0);

    // A null list gives only the error line, with no enter line.
    EXPECT_EQ(TracedBy([] { Scheduler->Sch_AddScroll(nullptr); }),
              QStringList{"Error Reason :Object variable or With block variable not set in "
                          "procedure Sch_AddScroll of Class Module Scheduler"});
}

// The clock is fixed, so every case compares against the same moment. The moment itself and a
// minute later pass, a minute earlier fails, a date alone for the next day passes, and text that
// is not a date fails.
TEST(ScheduleDialogs, ScheduledTimeMustNotBeInThePast) {
    platform::SetNow(QDateTime(QDate(2024, 5, 6), QTime(14, 30, 0)));
    struct Case {
        QString when;
        bool ok;
    } cases[] = {
        {"5/6/2024 2:31:00 PM", true}, {"5/6/2024 14:30:00", true},
        {"5/6/2024 2:29 PM", false},   {"5/7/2024", true},
        {"not a date", false},         {"", false},
    };
    for (const Case& c : cases) {
        const QStringList lines = TracedBy(
            [&] { EXPECT_EQ(Scheduler->Sch_dat_validate(c.when), c.ok) << c.when.toStdString(); });
        // The enter line has the input appended with no space.
        EXPECT_EQ(lines.first(), "Enter Sch_dat_validate" + c.when);
        // Text that is not a date ends in a type-mismatch error line, while the empty string is
        // only checked for its result.
        if (c.when == "not a date") {
            EXPECT_EQ(lines.last(),
                      "Error Reason :Type mismatch in procedure Sch_dat_validate of "
                      "Class Module Scheduler");
        } else if (!c.when.isEmpty()) {
            EXPECT_EQ(lines.last(), QString("Exit Sch_dat_validate") + (c.ok ? "True" : "False"));
        }
    }
}

TEST(ScheduleDialogs, MailAddressesFillTheComboBoxes) {
    ScheduleFixtureForm f;
    f.Load();
    // An entry already in the Cc box shows that existing entries are never cleared.
    f.cmbMailCc->AddItem("kept@example.org");
    // Nothing names the "To" file and there is no "Cc" file yet.
    Scheduler->Sch_LoadMailid(&f);
    // With the To file unnamed and no Cc file present, nothing is added.
    EXPECT_EQ(f.cmbMailTo->ListCount(), 0);
    EXPECT_EQ(f.cmbMailCc->ListCount(), 1);

    strMailDataFile = NewTempFolder() + "/to.txt";
    WriteRecordFile(strMailDataFile, {"ann@example.org", "zoë@example.org"});
    // The Cc file has a fixed name in the program's data folder.
    WriteRecordFile(ProgramFolder() + "/OrvaneQM/CCto.txt", {"cc@example.org"});
    // Loaded addresses are appended after what each box already holds, and the Cc addresses also
    // fill colMailCcData.
    Scheduler->Sch_LoadMailid(&f);
    EXPECT_EQ(f.cmbMailTo->ListCount(), 2);
    EXPECT_EQ(f.cmbMailTo->List(1), "zoë@example.org");
    EXPECT_EQ(f.cmbMailCc->ListCount(), 2);
    EXPECT_EQ(f.cmbMailCc->List(1), "cc@example.org");
    EXPECT_EQ(ItemsOf(colMailCcData), QStringList{"cc@example.org"});
}

namespace {
// A dialog with the "Cc" box alone.
class CcOnlyForm : public forms::Form {
  public:
    CcOnlyForm() : Form(QStringLiteral("frmCcOnly")) {}
    forms::ComboBox* cmbMailCc = nullptr;

  protected:
    void CreateControls() override { Make(cmbMailCc, QStringLiteral("cmbMailCc")); }
};
}  // namespace

TEST(ScheduleDialogs, MailAddressesReachTheBoxesAFormHas) {
    WriteRecordFile(ProgramFolder() + "/OrvaneQM/CCto.txt", {"cc@example.org", "zoë@example.org"});
    CcOnlyForm f;
    // No "To" addresses: the missing "To" box is never needed.
    EXPECT_TRUE(TracedBy([&] { Scheduler->Sch_LoadMailid(&f); }).filter("Error").isEmpty());
    EXPECT_EQ(f.cmbMailCc->ListCount(), 2);
    EXPECT_EQ(f.cmbMailCc->List(1), "zoë@example.org");

    // With "To" addresses the missing box ends the procedure, before the "Cc" box.
    strMailDataFile = NewTempFolder() + "/to.txt";
    WriteRecordFile(strMailDataFile, {"ann@example.org"});
    // With To addresses present, the procedure reaches the missing box and errors there. It stops
    // before the Cc box, which therefore keeps its two entries.
    EXPECT_EQ(TracedBy([&] { Scheduler->Sch_LoadMailid(&f); }).filter("Error"),
              QStringList({"Error Reason :Object doesn't support this property or method in "
                           "procedure Sch_LoadMailid of Class Module Scheduler"}));
    EXPECT_EQ(f.cmbMailCc->ListCount(), 2);
}

// On the fixture form the host-name check passes and traces True. The record index starts at 0 and
// holds a value beyond the 16-bit range.
TEST(ScheduleDialogs, HostNameCheckAndTheRecordIndex) {
    ScheduleFixtureForm f;
    EXPECT_EQ(
        TracedBy([&] { EXPECT_TRUE(Scheduler->Sch_Process_Hostname(&f)); }),
        (QStringList{"Enter Sch_Process_Hostname frmSchedule", "Exit Sch_Process_Hostname True"}));
    EXPECT_EQ(Scheduler->getRecordIndex(), 0);
    Scheduler->setRecordIndex(70000);
    EXPECT_EQ(Scheduler->getRecordIndex(), 70000);
}

TEST(ScheduleDialogs, ServiceLogOpensWithItsProgram) {
    QString args;
    // The recording opener writes what it was asked to open into the file named by args, so the
    // test can check the open without launching anything.
    platform::SetShellOpener({RecordingOpener(&args, 0)});
    ScheduleFixtureForm f;
    const QString log = ProgramFolder() + "/OrvaneQM/KXWServiceLog.txt";

    // No data folder yet: the log cannot be made, and that is traced.
    EXPECT_EQ(TracedBy([&] { Scheduler->sch_OpenschLogfile(&f); }),
              QStringList{"sch_OpenschLogfile  : 76Path not found"});
    EXPECT_FALSE(QFileInfo::exists(args));

    QDir().mkpath(ProgramFolder() + "/OrvaneQM");
    Scheduler->sch_OpenschLogfile(&f);
    // A new log holds only the UTF-16 byte-order mark, and its path is what gets opened.
    EXPECT_EQ(FileBytes(log), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(QString::fromUtf8(FileBytes(args)), log + "\n");

    // An existing log is opened as it is.
    WriteRecordFile(log, {"Information : entry"});
    Scheduler->sch_OpenschLogfile(&f);
    EXPECT_EQ(platform::ReadAllText(log), "Information : entry\r\n");
}

TEST(ScheduleDialogs, BackupSetRecordFromTheSelection) {
    // With nothing selected, the record is just the set name.
    EXPECT_EQ(Scheduler->Sch_mainBuildData("Daily"), "Daily");
    // Only items with an upper-case D_ or F_ prefix are taken. Each one appears as its path,
    // without the prefix, after a separator.
    colSchBackupItemSet.Add("D_/home/ann/Data/");
    colSchBackupItemSet.Add("F_/home/ann/a b€.txt");
    colSchBackupItemSet.Add("X_other");
    colSchBackupItemSet.Add("d_/lower/case/");
    EXPECT_EQ(Scheduler->Sch_mainBuildData("Daily"),
              "Daily" + QString(kSep) + "/home/ann/Data/" + kSep + "/home/ann/a b€.txt");
    // A well-formed record raises no message box.
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());

    // A path or name that would break the record line is refused with the save message.
    colSchBackupItemSet.Add("F_/home/ann/two\nlines.txt");
    // An answer is queued for each refusal, so the message box does not wait for input.
    MesgBoxForm::QueueAnswer(0);
    // A refused record comes back as an empty string.
    EXPECT_EQ(Scheduler->Sch_mainBuildData("Daily"), "");
    colSchBackupItemSet.Clear();
    MesgBoxForm::QueueAnswer(0);
    // The set name is checked as well as the paths, even when no items are selected.
    EXPECT_EQ(Scheduler->Sch_mainBuildData("Dai" + QString(kSep) + "ly"), "");
    const QString refusal =
        "Unable to save the Backup set.\r\nReason : A backup set's name or "
        "path cannot hold a line break or the record separator.";
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), (QStringList{refusal, refusal}));
}

TEST(ScheduleDialogs, NameOfTheAutomaticBackupSet) {
    ScheduleFixtureForm f;
    f.Load();
    f.txtHostname->setText("unchanged");
    strBacksetDataFile = "OrvaneQM/ann/BacksetData.txt";
    const QString file = ProgramFolder() + "/" + strBacksetDataFile;

    // With no file, the result is false and the control's text is left as it was.
    EXPECT_FALSE(Scheduler->Sch_LoadBacksetNameatbkup(f.txtHostname));
    EXPECT_EQ(f.txtHostname->Text(), "unchanged");

    // Records named with either automatic-set name match, the simple one in either letter case,
    // and the name of the last match goes into the control's text.
    WriteRecordFile(file, {"Daily" + QString(kSep) + "/a/", "KXSIMPLEAUTOBKUP" + QString(kSep),
                           "autobkupkxwin" + QString(kSep) + "/b/"});
    // The result is false even when a name is found.
    EXPECT_FALSE(Scheduler->Sch_LoadBacksetNameatbkup(f.txtHostname));
    EXPECT_EQ(f.txtHostname->Text(), "autobkupkxwin");

    // The last matching record wins; the text of a combo box or a Unicode label works as well.
    WriteRecordFile(file, {"autobkupkxwin" + QString(kSep), "kxsimpleautobkup" + QString(kSep)});
    EXPECT_FALSE(Scheduler->Sch_LoadBacksetNameatbkup(f.cmbMailTo));
    EXPECT_EQ(f.cmbMailTo->Text(), "kxsimpleautobkup");

    // A check box has no text to receive the name, so the procedure errors there.
    EXPECT_EQ(TracedBy([&] { Scheduler->Sch_LoadBacksetNameatbkup(f.chkMailLog); }),
              QStringList{"Error Reason :Object doesn't support this property or method in "
                          "procedure Sch_LoadBacksetNameatbkup of Class Module Scheduler"});
}
