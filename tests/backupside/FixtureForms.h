#pragma once
// Forms that stand in for the backup side's dialogs: they hold controls of the kinds and names
// the backup-side procedures reach by name.
#include "platform/forms/CheckBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/ProgressBarXP.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/UniControls.h"

// A schedule dialog's mail controls and its notification box.
class ScheduleFixtureForm : public forms::Form {
  public:
    ScheduleFixtureForm() : Form(QStringLiteral("frmSchedule")) {}
    forms::ComboBox* cmbMailTo = nullptr;
    forms::ComboBox* cmbMailCc = nullptr;
    forms::ListBox* lstMailAdd = nullptr;
    forms::TextBox* txtHostname = nullptr;
    forms::CheckBox* chkMailLog = nullptr;
    forms::TextBox* txtEmailNotification = nullptr;

  protected:
    void CreateControls() override {
        Make(cmbMailTo, QStringLiteral("cmbMailTo"));
        Make(cmbMailCc, QStringLiteral("cmbMailCc"));
        Make(lstMailAdd, QStringLiteral("lstMailAdd"));
        Make(txtHostname, QStringLiteral("txtHostname"));
        Make(chkMailLog, QStringLiteral("chkMailLog"));
        Make(txtEmailNotification, QStringLiteral("txtEmailNotification"));
        cmbMailTo->Move(120, 120, 3600, 315);
        cmbMailCc->Move(120, 540, 3600, 315);
        lstMailAdd->Move(120, 960, 3600, 1200);
        txtHostname->Move(120, 2280, 3600, 315);
        chkMailLog->Move(120, 2700, 3600, 315);
        txtEmailNotification->Move(120, 3120, 3600, 315);
    }
};

// A form without any of those controls.
class EmptyFixtureForm : public forms::Form {
  public:
    EmptyFixtureForm() : Form(QStringLiteral("frmEmpty")) {}
};

// An older progress window: its time lines, bars and file-name lines.
class ProgressFixtureForm : public forms::Form {
  public:
    ProgressFixtureForm() : Form(QStringLiteral("frmBackupProgress")) {}
    forms::UniLabel* timeelapsed = nullptr;
    forms::UniLabel* timerem = nullptr;
    forms::ProgressBarXP* tsetprgbar = nullptr;
    forms::Label* status = nullptr;
    forms::ProgressBarXP* FileCopyPBr = nullptr;
    forms::ProgressBarXP* FileCopyPBr1 = nullptr;
    forms::UniLabel* Filenamesizelbl = nullptr;
    forms::UniLabel* filenamesizelbl1 = nullptr;
    forms::Label* FromTofolderlbl = nullptr;

  protected:
    void CreateControls() override {
        Make(timeelapsed, QStringLiteral("timeelapsed"));
        Make(timerem, QStringLiteral("timerem"));
        Make(tsetprgbar, QStringLiteral("tsetprgbar"));
        Make(status, QStringLiteral("status"));
        Make(FileCopyPBr, QStringLiteral("FileCopyPBr"));
        Make(FileCopyPBr1, QStringLiteral("FileCopyPBr1"));
        Make(Filenamesizelbl, QStringLiteral("Filenamesizelbl"));
        Make(filenamesizelbl1, QStringLiteral("filenamesizelbl1"));
        Make(FromTofolderlbl, QStringLiteral("FromTofolderlbl"));
        timeelapsed->setVisible(false);
    }
};
