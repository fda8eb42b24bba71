#pragma once
// The main window. Loaded hidden at start-up; shown after a successful sign-in.
#include <QPointer>
#include <vector>

#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Label.h"
#include "platform/forms/Menu.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ProgressBarXP.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/UniTreeViewMC.h"

class RuzudForm : public forms::Form {
  public:
    RuzudForm();

    // ---- Menus (RuzudMenus.cpp): one tree whose top-level menus are never shown; the tray
    // menu, the tree's context menu and the help menu pop up. ----
    // The tray menu (its items' handlers are with the frame).
    forms::Menu* mnuTray = nullptr;
    forms::Menu* mnuTrayMinimize = nullptr;
    forms::Menu* mnuTrayMaximize = nullptr;
    forms::Menu* mnuTraySep = nullptr;
    forms::Menu* mnuTrayClose = nullptr;
    forms::Menu* mnuTraySize = nullptr;
    forms::Menu* mnuTrayMove = nullptr;
    forms::Menu* mnuTrayRestore = nullptr;
    // The remote tree's context menu.
    forms::Menu* popmnuremote = nullptr;
    forms::Menu* popmnucutremote = nullptr;
    forms::Menu* popmnucopyremote = nullptr;
    forms::Menu* popmnupasteremote = nullptr;
    forms::Menu* popmnudelremote = nullptr;
    forms::Menu* mnuGetSize = nullptr;
    forms::Menu* popmnuRenameRemote = nullptr;
    forms::Menu* popmnucreateremdir = nullptr;
    forms::Menu* popmnuremsep = nullptr;
    forms::Menu* popmnuviewremote = nullptr;
    forms::Menu* popmnuViewremdirinfo = nullptr;
    forms::Menu* popmnuvhideremdirinfo = nullptr;
    forms::Menu* popmnufindremote = nullptr;
    forms::Menu* popmnurefremote = nullptr;
    // The help menu of the toolbar's Help button.
    forms::Menu* mnuHelp = nullptr;
    forms::Menu* mnuLocal1 = nullptr;
    forms::Menu* mnuSendReport = nullptr;
    forms::Menu* mnudemo = nullptr;
    forms::Menu* mnuWebsite = nullptr;
    forms::Menu* mnudash6 = nullptr;
    forms::Menu* mnuAboutKestrix = nullptr;
    // Menus that are never shown; some procedures change their enabled or checked states.
    forms::Menu* mnuFile = nullptr;
    forms::Menu* mnuConnect = nullptr;
    forms::Menu* mnuDisconnect = nullptr;
    forms::Menu* mnudash1 = nullptr;
    forms::Menu* mnuexit = nullptr;
    forms::Menu* mnuActions = nullptr;
    forms::Menu* mnuKestrix = nullptr;
    forms::Menu* mnucutkx = nullptr;
    forms::Menu* mnucopykx = nullptr;
    forms::Menu* mnupastekx = nullptr;
    forms::Menu* mnuDeletekx = nullptr;
    forms::Menu* mnuRemaneRemote = nullptr;
    forms::Menu* mnucreateremdir = nullptr;
    forms::Menu* mnudash3 = nullptr;
    forms::Menu* mnuremdirinfo = nullptr;
    forms::Menu* mnuViewremdirinfo = nullptr;
    forms::Menu* mnuhideremdirinfo = nullptr;
    forms::Menu* mnurefremote = nullptr;
    forms::Menu* mnuSearchkx = nullptr;
    forms::Menu* mnuRestoreOption = nullptr;
    forms::Menu* mnuAutoUnZip = nullptr;
    forms::Menu* sepr = nullptr;
    forms::Menu* mnuRestoreTypes = nullptr;
    forms::Menu* mnuFullrs = nullptr;
    forms::Menu* mnuIncrementalrs = nullptr;
    forms::Menu* mnuBackupRestore = nullptr;
    forms::Menu* mnuBkpRestRestore = nullptr;
    forms::Menu* mnuSqlsep = nullptr;
    forms::Menu* mnuwizards = nullptr;
    forms::Menu* mnurestore = nullptr;
    forms::Menu* mnuoptions = nullptr;
    forms::Menu* mnuautologin = nullptr;
    forms::Menu* mnuencrypt = nullptr;
    forms::Menu* mnuTempFolder = nullptr;
    forms::Menu* mnuexitsetting = nullptr;
    forms::Menu* mnuTimeStamp = nullptr;
    forms::Menu* mnuLogs = nullptr;
    forms::Menu* mnuSession = nullptr;
    forms::Menu* mnuSummary = nullptr;
    forms::Menu* mnuViewtr = nullptr;
    forms::Menu* mnuCleartr = nullptr;
    forms::Menu* mnuTools = nullptr;
    forms::Menu* mnuPref = nullptr;
    forms::Menu* mnuChangeTimeZone = nullptr;
    forms::Menu* mnupopup = nullptr;
    forms::Menu* mnuGetFolderFileSize = nullptr;
    forms::Menu* mnuDeleteSelectedItem = nullptr;
    forms::Menu* mnuDeleteallItem = nullptr;

    // Menu handlers. Those with the guard "no job" do nothing while a restore or search runs.
    void mnuGetSize_Click();
    void popmnurefremote_Click();
    void mnuLocal1_Click();
    void mnuDisconnect_Click();
    void mnuexit_Click();
    void mnuDeletekx_Click();
    void popmnudelremote_Click();
    void mnurefremote_Click();
    void mnurestore_Click();
    void mnuBkpRestRestore_Click();
    void mnuautologin_Click();
    void mnuViewtr_Click();
    void mnuCleartr_Click();
    void mnuChangeTimeZone_Click();
    void mnudemo_Click();
    void mnuWebsite_Click();
    // The feedback, version and session-log windows' items (with those windows).
    void mnuSendReport_Click();
    void mnuAboutKestrix_Click();
    void mnuSession_Click();
    // ---- end of menus ----

    // Remote pane.
    forms::UniTreeViewMC* ColumnRemoteTreeView = nullptr;
    // Node images of the remote and local trees.
    forms::ImageList* ImageListColTree = nullptr;
    forms::ProgressBarXP* KXDiskPBar = nullptr;
    // The quota line under the bar and the header line with the product and the user.
    forms::Label* lblUserQuota = nullptr;
    forms::Label* lblVersionDisp = nullptr;
    // Skin sources of every window: image lists by key, and the hidden holders of the big
    // (1) and small (2) title-band images.
    forms::ImageList* ImageList1QM = nullptr;
    forms::ImageList* ImageList4QM = nullptr;
    forms::PictureBox* piccentre1 = nullptr;
    forms::PictureBox* picleft1 = nullptr;
    forms::PictureBox* picright1 = nullptr;
    forms::PictureBox* piccentre2 = nullptr;
    forms::PictureBox* picleft2 = nullptr;
    forms::PictureBox* picright2 = nullptr;
    // The maximize button of the title band.
    forms::PictureBox* PicMax = nullptr;
    // True while the window fills the work area by the program's own maximize.
    bool vbBMaximized = false;

    // Brings the window to the front and pops up the tray menu at the mouse.
    void SysTrayMouseEventHandler();
    // Sizes the window to the desktop work area.
    void GetDesktopRectt();
    // Before a maximize: remembers the window's place and size for the restore that follows,
    // unless the window is maximized already (it then keeps the place it had before).
    void KeepRestoreBounds();

    // ---- Restore, delete and refresh commands (RuzudCommands.cpp) ----
    // Their toolbar buttons.
    forms::PictureBox* Trf_ImgRestore = nullptr;
    forms::PictureBox* Pict_Refresh = nullptr;
    forms::PictureBox* Pict_Delete = nullptr;
    forms::PictureBox* Pic_Rem_Delete = nullptr;
    // Restore: the checked items become the restore item set; the destination window opens.
    void Trf_ImgRestoreClick();
    // Delete from the toolbar: the checked items are listed in the delete window.
    void DeleteButtonClick();
    // Lists the delete set (the checked items, or the search window's when it deletes its
    // results) in the delete window and shows it.
    void DeleteRemotecontents();
    // Lists the account's root again; expanded folders and check marks are gone.
    void RefreshRemoteTree();

    // ---- Frame: title band, window buttons, caption drag, tray items, load and close ----
    // Caption bar across the top: drag to move, double-click to maximize or restore.
    forms::Label* lblCapbar = nullptr;
    forms::PictureBox* imgLogo = nullptr;
    forms::PictureBox* PicMin = nullptr;
    forms::PictureBox* PicClose = nullptr;
    // Toolbar, quota-line and remote-pane buttons (the command buttons are with the commands).
    forms::PictureBox* Pict_Sess_Log = nullptr;
    forms::PictureBox* Pic_Snap = nullptr;
    forms::PictureBox* Pict_Help = nullptr;
    forms::PictureBox* lblrecalculate = nullptr;
    forms::UniTextBoxEx* txtSearchText = nullptr;
    forms::PictureBox* Pic_Rem_search = nullptr;
    // Holders of the header band's skin pieces and of the bottom-right corner.
    forms::PictureBox* picleft = nullptr;
    forms::PictureBox* piccentre = nullptr;
    forms::PictureBox* picright = nullptr;
    forms::PictureBox* picrightbottom = nullptr;
    forms::PictureBox* PicturePaintTmp = nullptr;
    forms::ImageList* ImageList4Zav = nullptr;
    // The window's tag: the design caption, kept while the title bar is hidden.
    QString Tag;
    // Declared members that nothing reads or writes.
    QString Tempviewfile;
    short openfileStatus = 0;
    bool Flagforclick = false;
    // Toolbar state: the buttons show their normal pictures; the mouse has moved over the tree
    // since the last press; the pressed flags that a release tests.
    bool bToolbarNormal = false;
    bool bTreeHover = false;
    bool bRefreshPressed = false;
    bool bSessLogPressed = false;
    bool bDeletePressed = false;
    bool bHelpPressed = false;
    bool bSearchPressed = false;
    bool bSnapPressed = false;

    // Layout: the controls' design places, then a pass that places them for the window's size.
    void SaveSizes(forms::Form* frm);
    void ResizecontrolDPI(forms::Form* frm);
    // Gives every toolbar button its normal picture, except the one whose skip code is given.
    void ResetToolbarImages(short skipCode);
    void EnableRefreshSnap(bool bEnable);

    void lblCapbar_MouseDown(int Button, int Shift, float X, float Y);
    void lblCapbar_MouseMove(int Button, int Shift, float X, float Y);
    void lblCapbar_MouseUp(int Button, int Shift, float X, float Y);
    void lblCapbar_DblClick();
    void PicMax_MouseUp(int Button, int Shift, float X, float Y);
    void PicMin_MouseUp(int Button, int Shift, float X, float Y);
    void PicClose_MouseUp(int Button, int Shift, float X, float Y);
    void mnuTrayMinimize_Click();
    void mnuTrayMaximize_Click();
    void mnuTrayClose_Click();
    void mnuTrayMove_Click();
    void mnuTrayRestore_Click();
    void mnuTraySize_Click();
    // ---- end of frame ----

    // ---- Remote tree events and the tree's context menu ----
    void ColumnRemoteTreeView_BeforeExpand(forms::TreeNode* node);
    void ColumnRemoteTreeView_Collapse(forms::TreeNode* node);
    void ColumnRemoteTreeView_MouseDown(int Button, int Shift, int x, int y);
    void ColumnRemoteTreeView_MouseMove(int Button, int Shift, int x, int y);
    void ColumnRemoteTreeView_nodeCheck(forms::TreeNode* node);
    void ColumnRemoteTreeView_NodeNotify(forms::TreeNode* node);
    void ColumnRemoteTreeView_NodeClick(forms::TreeNode* node);
    void ColumnRemoteTreeView_OLEDragOver(float x, float y);
    // ---- end of remote tree events ----

    // ---- Toolbar picture buttons (RuzudToolbar.cpp): a press shows the pressed picture, a
    // move the hand pointer, a release over the button runs the command ----
    void Pict_Refresh_MouseDown(int Button, int Shift, float X, float Y);
    void Pict_Refresh_MouseMove(int Button, int Shift, float X, float Y);
    void Pict_Refresh_MouseUp(int Button, int Shift, float X, float Y);
    void Pict_Sess_Log_MouseDown(int Button, int Shift, float X, float Y);
    void Pict_Sess_Log_MouseMove(int Button, int Shift, float X, float Y);
    void Pict_Sess_Log_MouseUp(int Button, int Shift, float X, float Y);
    void Pict_Delete_MouseDown(int Button, int Shift, float X, float Y);
    void Pict_Delete_MouseMove(int Button, int Shift, float X, float Y);
    void Pict_Delete_MouseUp(int Button, int Shift, float X, float Y);
    void Pic_Snap_MouseDown(int Button, int Shift, float X, float Y);
    void Pic_Snap_MouseMove(int Button, int Shift, float X, float Y);
    void Pic_Snap_MouseUp(int Button, int Shift, float X, float Y);
    void Pict_Help_MouseDown(int Button, int Shift, float X, float Y);
    void Pict_Help_MouseMove(int Button, int Shift, float X, float Y);
    void Pict_Help_MouseUp(int Button, int Shift, float X, float Y);
    void Pic_Rem_search_MouseDown(int Button, int Shift, float X, float Y);
    void Pic_Rem_search_MouseMove(int Button, int Shift, float X, float Y);
    void Pic_Rem_search_MouseUp(int Button, int Shift, float X, float Y);
    void Pic_Rem_Delete_MouseDown(int Button, int Shift, float X, float Y);
    void Pic_Rem_Delete_MouseMove(int Button, int Shift, float X, float Y);
    void Pic_Rem_Delete_MouseUp(int Button, int Shift, float X, float Y);
    void Trf_ImgRestore_MouseMove(int Button, int Shift, float X, float Y);
    void Trf_ImgRestore_MouseUp(int Button, int Shift, float X, float Y);
    // ---- end of toolbar ----

    // ---- File snapshots switch (RuzudSnapshots.cpp) ----
    // Flips "FILEVER", applies it through the engine and gives the button its picture.
    void ToggleFileSnapshots();

    // ---- Quota recalculation (RuzudRecalculate.cpp) ----
    // The balloon shown while the recalculation waits, and its note.
    forms::PictureBox* PicRecalcMess = nullptr;
    forms::Label* lblRecalcMess = nullptr;
    // Set by a press on Recalculate (never cleared); true while a recalculation runs.
    bool bRecalcPressed = false;
    bool bRecalculating = false;
    // The service counts the used space again; the root is listed and the quota line redrawn.
    void lblrecalculateClick();
    void lblrecalculate_MouseDown(int Button, int Shift, float X, float Y);
    void lblrecalculate_MouseMove(int Button, int Shift, float X, float Y);
    void lblrecalculate_MouseUp(int Button, int Shift, float X, float Y);

    // ---- Search box (RuzudSearchBox.cpp): an empty box shows a grey placeholder ----
    void txtSearchText_KeyDown(int& KeyCode, int Shift);
    void txtSearchText_KeyUp(int& KeyCode, int Shift);
    void txtSearchText_MouseDown(int Button, int Shift, float X, float Y);
    void txtSearchText_LostFocus();
    // ---- Search launch (RuzudSearchLaunch.cpp) ----
    // Opens the search window: with a key typed in the search box it searches the whole
    // backup at once; otherwise it opens on the selected folder. Nothing while a job runs or
    // no session is connected.
    void LaunchSearch();
    // The tree's pop-up Search: the search window on the selected item, without a key.
    void popmnufindremote_Click();

    // ---- Procedures of the backup side's main window that nothing here is bound to
    // (RuzudUnwired.cpp) ----
    void ShowQuotaInfoMessage();
    void StartRestore();
    // The session-log window in the scheduler-log view (which lists nothing here).
    void ShowScheduleLog();
    // Asks OpenScreen for the schedule wizard, which this program does not have.
    void OpenScheduleWizard();
    // Deletes the service log "OrvaneQM/KXWServiceLog.txt" of the program folder after a Yes.
    void ClearSchedulerLog();
    void ViewSchedulerLog();
    void OpenLocalSearch1();
    void OpenLocalSearch2();
    // Opens the document at path with its associated program; the outcome is not checked.
    void ShellOpen(const QString& unused1, const QString& unused2, const QString& path);
    // Presses of the backup side's buttons: each sets its flag and ends the hover state.
    void Pic_Rem_searchPress_MouseDown(int Button, int Shift, float X, float Y);
    void Pic_Backup_MouseDown(int Button, int Shift, float X, float Y);
    void Pic_Schedule_MouseDown(int Button, int Shift, float X, float Y);
    void Pic_LocalSearch_MouseDown(int Button, int Shift, float X, float Y);
    void Pic_LocalDelete_MouseDown(int Button, int Shift, float X, float Y);
    bool bBackupPressed = false;
    bool bSchedulePressed = false;
    bool bLocalSearchPressed = false;
    bool bLocalDeletePressed = false;
    void SetParameterDisplay();
    // Enables or disables the commands that a drag and drop must not meet: Refresh, snapshots,
    // the remote tree, Delete and the Wizards, Preferences and Time Zone menus.
    void DisableEnableCompForDragnDrop(bool bEnable);
    void CheckJobState();
    // Pairs ordered by their first text; the second travels along.
    struct SortPair {
        QString First;
        QString Second;
    };
    void QuickSortPairs(std::vector<SortPair>& pairs, bool bAscending, bool bCaseSensitive);

    // ---- Remote folder creation and rename (RuzudRemoteFolders.cpp) ----
    void mnucreateremdir_Click();
    void popmnucreateremdir_Click();
    void mnuRemaneRemote_Click();
    void popmnuRenameRemote_Click();

  protected:
    void CreateControls() override;
    void CreateSkinSources();
    void CreateCommandControls();
    void Form_Load() override;
    // ---- Frame ----
    void CreateFrameImages();
    void CreateFrameControls();
    void CreateTreeEvents();
    void CreateMenus();
    void CreateToolbarEvents();
    void CreateQuotaControls();
    void CreateSearchBox();
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;

  private:
    void QuickSortPairsRange(std::vector<SortPair>& pairs, int lo, int hi, int d, int mode);
    void PartitionPairs(std::vector<SortPair>& pairs, int lo, int hi, int d, int mode,
                        int& pivotAt);
    void ToggleMaximize();
    void SetTitleBarStyle(bool bShow);
    void PaintSkin(forms::Form* frm);
    // The skin is painted when the window is shown: until then a resize only marks it stale.
    void PaintSkinWhenShown(forms::Form* frm);
    bool skinStale_ = false;
    QPointer<QObject> showWatcher_;
    void MinimizeWindow();
    void Smart_Cancel_Click();
    // A control of this window by name (controls that other parts of the window add).
    forms::Control* ControlNamed(const QString& name) const;
    bool bCaptionDrag = false;
    // The grip in the bottom-right corner that resizes the borderless window.
    QPointer<QWidget> sizeGrip_;
    // Design places recorded by SaveSizes, by the control's position in the window.
    struct ControlSize {
        float Left = 0, Top = 0, Width = 0, Height = 0;
    };
    std::vector<ControlSize> ControlSizes;
    float sngSavedScaleWidth = 0, sngSavedScaleHeight = 0;
    // The bounds before the last maximize (KeepRestoreBounds).
    long lRestoreLeft = 0, lRestoreTop = 0, lRestoreWidth = 0, lRestoreHeight = 0;
    // ---- end of frame ----
};

extern forms::FormRef<RuzudForm> Ruzud;

// The value "FILEVER" had just before the last snapshot toggle.
extern QString strFileVer;
// True while the directory-info mode is on (nothing turns it on in this client).
extern bool bRemoteDirInfoShown;
// Applies the stored snapshot choice ("FILEVER") through the engine: for a user's toggle with
// the please-wait window, messages and a rebuilt tree; at exit (bExit) quietly switching shown
// snapshots off.
void ApplyFileversioning(bool bExit);
