#pragma once
// "Session Log": the list of the session logs that the engine writes, one per restore, newest
// first and fifty to a page. A log opens with the desktop's program for it; checked logs are
// deleted. The main window opens it modally from its Session Log button and menu item.
#include "platform/Collection.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/UniListView.h"

// Special views of the window (a log kind of the backup side): while any is set, the window
// lists nothing. The main window clears all three before it opens the window, and nothing in
// the client sets them.
extern bool bSessionLogMode1;
extern bool bSessionLogMode2;
extern bool bSessionLogMode3;

class frmSessionLogForm : public forms::Form {
  public:
    frmSessionLogForm();

    // ---- Controls ----
    forms::Label* lblCapbar = nullptr;
    forms::Label* lblTitle = nullptr;
    forms::Image* imgTitleinfo = nullptr;
    forms::PictureBox* picTitleinfo = nullptr;
    forms::Label* lblTitleInfo = nullptr;
    forms::PictureBox* PicClose = nullptr;
    forms::PictureBox* PicHelp = nullptr;
    forms::UniListView* LstSessionLogView = nullptr;
    forms::Label* lblDispItems = nullptr;
    forms::PictureBox* lblBack = nullptr;
    forms::PictureBox* lblNext = nullptr;
    forms::CheckBox* chkSelectAll = nullptr;
    forms::PictureBox* cmdView = nullptr;
    forms::Label* lbl_cmdView = nullptr;
    forms::PictureBox* cmdDelete = nullptr;
    forms::Label* lbl_cmdDelete = nullptr;
    forms::PictureBox* cmdCloseSessionLog = nullptr;
    forms::Label* lbl_cmdCloseSessionLog = nullptr;
    forms::CheckBox* chkCancelCheckChange = nullptr;
    // The paging buttons' pictures ("next_reg", "next_dis", "next_ove" and the same for back);
    // the window takes them from ImageList1Zav.
    forms::ImageList* ImageList1Zav = nullptr;
    forms::ImageList* ImageList1QM = nullptr;
    // The list's small icons: 1 a Schedule log, 2 a Restore log.
    forms::ImageList* ImageListIcons = nullptr;

    // ---- Listing and paging ----
    // The file names of all listed logs, newest first.
    StringCollection colSessionFiles;
    // 0 while everything fits the first page; otherwise the position (from 1) of the last log
    // of the page window shown.
    long nPageEnd = 0;
    long nPageSize = 50;
    static constexpr int kSCol = 3;  // the hidden sort column, as a sub-item

    // Appends the names of the listable logs to the collection, newest first; always false.
    bool ListSessionFiles(StringCollection& EnumSessionFileList);
    // Empties the list and shows the logs at positions nStartIdx to nEndIdx (from 1); every
    // row keeps its log's exact file name in its Tag.
    void FindSessionFiles(const StringCollection& EnumSessionFileList, long nStartIdx,
                          long nEndIdx);
    void lblNext_Click();
    void lblBack_Click();
    void LstSessionLogView_ColumnClick(int column);

    // ---- View, delete, select all ----
    void cmdView_Click();
    void cmdDelete_Click();
    void cmdCloseSessionLog_Click();
    void LstSessionLogView_DblClick();
    void LstSessionLogView_ItemCheck(forms::ListItem* item);
    void chkSelectAll_Click();
    void chkSelectAll_MouseUp(int Button, int Shift, float X, float Y);
    void ApplySelectAll();
    void PicClose_Click();
    void PicHelp_Click();
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;

    // ---- Single-row commands that no control, menu or key of the window starts ----
    // Deletes the log of the selected row (checked or not) and removes the row, without
    // listing the folder afresh; message 178 when no row is selected.
    void mnudelete_Click();
    // View, between its own trace lines.
    void mnuView_Click();
    // A second double-click handler, connected to nothing: does what the double click does.
    void LstSessionLogView_DoubleClick();
    // Whether the hidden box chkCancelCheckChange is checked (nothing in the window asks).
    bool CancelCheckChangeSet() const;

    // True while the window reads the Session folder (it lets events run meanwhile); the
    // window's commands wait for the reading to end.
    bool Listing() const { return listing_; }

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;

  private:
    // The first page of a fresh reading (on loading, and after a delete).
    void showFirstPage(bool onLoad);
    void SortListview();
    void chkSelectAllClick();
    // The View, Delete and select-all controls usable or not, as the list has rows.
    void applyRowStates();
    // Picture-button looks: hovered 0 View, 1 Delete, 2 Close, -1 none.
    void paintButtons(int hovered);
    void setPaging(forms::PictureBox* button, bool usable, const char* usableKey,
                   const char* unusableKey);
    void makeButton(forms::PictureBox*& face, forms::Label*& caption, const QString& name,
                    const QString& text, int left, int width, int index);
    void ResizecontrolDPI();

    bool bSelectAllArmed = true;
    bool listing_ = false;
    // What to tell the user after a listing of the Session folder that failed; empty when none.
    QString listingFailure_;
};

extern forms::FormRef<frmSessionLogForm> frmSessionLog;
