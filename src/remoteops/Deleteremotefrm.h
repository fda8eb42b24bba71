#pragma once
// "Delete": lists the items about to be deleted from the remote backup and asks for
// confirmation; OK runs the delete, showing the item in progress, and Close cancels it before
// or during the run.
#include "platform/forms/Animation.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/MultiLineTextBox.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/UniControls.h"

class DeleteremotefrmForm : public forms::Form {
  public:
    DeleteremotefrmForm();

    // ---- Controls ----
    forms::PictureBox* PicClose = nullptr;
    forms::Label* lblClose = nullptr;
    forms::PictureBox* picleft = nullptr;
    forms::PictureBox* picright = nullptr;
    forms::PictureBox* piccentre = nullptr;
    forms::PictureBox* PicturePaintBottom = nullptr;
    forms::PictureBox* PicturePaintBottomRt = nullptr;
    forms::PictureBox* OK = nullptr;
    forms::Label* lbl_OK = nullptr;
    // The synchronisation mode's button: nothing selects that mode, so it has no command and
    // stays disabled (the callers hide it as well).
    forms::PictureBox* cmdDeleteSync = nullptr;
    forms::Label* lbl_cmdDeleteSync = nullptr;
    forms::PictureBox* Cancel = nullptr;
    forms::Label* lbl_cancel = nullptr;
    forms::UniContainer* titleframe = nullptr;
    forms::Label* Delmsg = nullptr;
    forms::Label* SyncMsg = nullptr;
    // The list of items to delete, one display path per line (each followed by CR LF).
    forms::MultiLineTextBox* LstSyncData = nullptr;
    forms::UniContainer* Frame2 = nullptr;
    // The path of the item being deleted, broken into lines that fit the label.
    forms::UniLabel* Delfilepathtxt = nullptr;
    forms::Animation* Animation1 = nullptr;
    forms::Label* Label1 = nullptr;
    forms::Label* lblCapbar = nullptr;
    forms::Label* lblSyncCaption = nullptr;
    forms::Label* lblTitle = nullptr;

    // OK: runs the multiple delete.
    void OK_Click();
    // Close: sets the cancel request; the window closes at once, a run in progress stops
    // after its current item.
    void cancel_Click();

    // Shows the item being deleted (below the account's root, as "My Orvane/...") and answers
    // whether the user cancelled the delete.
    bool UpdateProgress(const QString& sItem);

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;

  private:
    void makeButton(forms::PictureBox*& face, forms::Label*& caption, const QString& name,
                    const QString& text, int index);
    void paintButtons(int hovered);  // -1 none; 0 OK, 1 Sync, 2 Close
    void PaintSkin();
    void ResizecontrolDPI();
};

extern forms::FormRef<DeleteremotefrmForm> Deleteremotefrm;
