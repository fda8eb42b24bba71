/*
 * Test forms that give the backup-side procedures real controls to find by name. Each constructor
 * passes the form's name, and each CreateControls override builds its controls with Make under the
 * same names as the member pointers, then places or prepares them. The member pointers stay null
 * until the form is loaded and CreateControls has run, so tests call Load, or touch the form,
 * before they reach a control. EmptyFixtureForm creates no controls, so tests use it to see how a
 * procedure traps a missing control. The progress and backup-set forms also set a starting state
 * that later tests check.
 */
#pragma once
// Forms that stand in for the backup side's dialogs: they hold controls of the kinds and names
// the backup-side procedures reach by name.
#include "platform/forms/CheckBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/ProgressBarXP.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/TreeView.h"
#include "platform/forms/UniControls.h"
#include "platform/forms/UniListView.h"
#include "platform/forms/UniTreeViewMC.h"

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
    // Each control is made under its member's name, so a lookup by name and the member pointer
    // reach the same object; the Move calls then stack the controls down one column.
    void CreateControls() override {
        Make(cmbMailTo, QStringLiteral("cmbMailTo"));
        Make(cmbMailCc, QStringLiteral("cmbMailCc"));
        Make(lstMailAdd, QStringLiteral("lstMailAdd"));
        Make(txtHostname, QStringLiteral("txtHostname"));
        Make(chkMailLog, QStringLiteral("chkMailLog"));
        Make(txtEmailNotification, QStringLiteral("txtEmailNotification"));
        // Each box starts 420 below the one before (120, 540, 960). The list box is 1200 high and
        // ends at 2160, so the host name box starts 120 below it at 2280, and the steps of 420
        // resume from there.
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
        // Hidden at creation so that a test can see SetDefaulttime make the elapsed-time line
        // visible again.
        timeelapsed->setVisible(false);
    }
};

// A schedule dialog's backup-set list (with its total), a second list for the duplicate
// checks, a plain local tree and a multi-column tree.
class BackupSetFixtureForm : public forms::Form {
  public:
    BackupSetFixtureForm() : Form(QStringLiteral("frmBackupSet")) {
        // The set's total is a dynamic property, not a control, and it starts as an empty string;
        // procedures read and write it by this name.
        setProperty("Totalbksetsize", QString());
    }
    forms::UniListView* Sch_LV_bkset = nullptr;
    forms::UniListView* lvwOther = nullptr;
    forms::TreeView* tvwLocal = nullptr;
    forms::UniTreeViewMC* tvwCol = nullptr;

  protected:
    void CreateControls() override {
        Make(Sch_LV_bkset, QStringLiteral("Sch_LV_bkset"));
        Make(lvwOther, QStringLiteral("lvwOther"));
        Make(tvwLocal, QStringLiteral("tvwLocal"));
        Make(tvwCol, QStringLiteral("tvwCol"));
        // Both lists get the same five columns, keyed name, kind, date, size and code, so the same
        // rows fit either list.
        for (forms::UniListView* lv : {Sch_LV_bkset, lvwOther}) {
            lv->AddColumn("name", "Name", 3000);
            lv->AddColumn("kind", "Kind", 900);
            lv->AddColumn("date", "Modified", 1800);
            lv->AddColumn("size", "Size", 1000);
            lv->AddColumn("code", "Code", 600);
        }
        // The two lists are stacked on the left, the plain tree sits to their right, and the
        // multi-column tree spans the full width below them.
        Sch_LV_bkset->Move(120, 120, 7200, 2400);
        lvwOther->Move(120, 2640, 7200, 1200);
        tvwLocal->Move(7440, 120, 3000, 3720);
        tvwCol->Move(120, 3960, 10320, 2400);
    }
};
