#pragma once
// "Where to Restore?": the restore wizard's destination window. The user picks a local folder
// in the tree of "My Files" and "My Computer"; Restore checks it and runs the restore, Back and
// Close leave the window.
#include "platform/forms/DriveListBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/UniTreeViewMC.h"

class frmreswizscr3Form : public forms::Form {
  public:
    frmreswizscr3Form();

    // Controls.
    forms::Label* lblCapbar = nullptr;
    forms::Label* lblTitle = nullptr;
    forms::PictureBox* PicHelp = nullptr;
    forms::PictureBox* PicClose = nullptr;
    forms::PictureBox* picTitleinfo = nullptr;
    forms::Image* imgTitleinfo = nullptr;
    forms::Label* Label3 = nullptr;
    forms::UniTreeViewMC* LocalTreeView = nullptr;
    forms::PictureBox* wiz_res3_back = nullptr;
    forms::Label* lbl_wiz_res3_back = nullptr;
    forms::PictureBox* wiz_res3_next = nullptr;
    forms::Label* lbl_wiz_res3_next = nullptr;
    forms::PictureBox* wiz_res3_cancel = nullptr;
    forms::Label* lbl_wiz_res3_cancel = nullptr;
    forms::PictureBox* lhs_popupmenu = nullptr;
    forms::Label* mnuGetFolderSize = nullptr;
    forms::Label* mnucreatedir = nullptr;
    forms::UniTextBoxEx* contentswhereto = nullptr;
    forms::UniTextBoxEx* contentsmodhowto = nullptr;
    forms::UniTextBoxEx* contentsziphowto = nullptr;
    forms::UniTextBoxEx* mirrtxt = nullptr;
    forms::DriveListBox* Drive1 = nullptr;

    // Commands (the buttons, their Alt keys and Enter run these).
    void wiz_res3_next_Click();
    void wiz_res3_back_Click();
    void wiz_res3_cancel_Click();
    void PicClose_Click();
    void PicHelp_Click();

    // Tree and popup handlers.
    void LocalTreeView_BeforeExpand(forms::TreeNode* Node);
    void LocalTreeView_Collapse(forms::TreeNode* Node);
    void LocalTreeView_NodeCheck(forms::TreeNode* Node);
    void LocalTreeView_NodeClick(forms::TreeNode* Node);
    void LocalTreeView_MouseDown(int Button, int Shift, int X, int Y);
    void LocalTreeView_KeyDown(int& KeyCode, int Shift);
    void mnuGetFolderSize_Click();
    void mnucreatedir_Click();

    // The folder's total size in bytes (files below it, links not followed).
    static double FolderSize(const QString& path);

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& Cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;
    void Form_MouseUp(int Button, int Shift, float X, float Y) override;

  private:
    void ConfiremRestore();
    void clearresfrm7();
    void fillresfrm7();
    void HidePopupMenu();
    void ResizecontrolDPI();
    void paintButtons(int hovered);  // -1 none, 0 Back, 1 Restore, 2 Close
    void highlightPopupItem(forms::Label* item);
    void makeButton(forms::PictureBox*& face, forms::Label*& caption, const QString& name,
                    const QString& text, int left, int index);
    // Recovers the window and the flags after a failure inside the restore start.
    void recoverAfterFailure();
    void openSessionLog(const QString& log);
};

extern forms::FormRef<frmreswizscr3Form> frmreswizscr3;

// Shown when the chosen destination lies inside the backup store (%1: the folder).
extern const QString kDestinationInStoreText;
