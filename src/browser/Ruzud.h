#pragma once
// The main window. Loaded hidden at start-up; shown after a successful sign-in.
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Menu.h"
#include "platform/forms/ProgressBarXP.h"
#include "platform/forms/UniTreeViewMC.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

class RuzudForm : public forms::Form {
public:
    RuzudForm();

    forms::Menu* mnuHelp = nullptr;
    forms::Menu* mnuAboutKestrix = nullptr;

    // Remote pane.
    forms::UniTreeViewMC* ColumnRemoteTreeView = nullptr;
    // Node images of the remote and local trees.
    forms::ImageList* ImageListColTree = nullptr;
    forms::ProgressBarXP* KXDiskPBar = nullptr;
    // The quota line under the bar and the header line with the product and the user.
    forms::Label* lblUserQuota = nullptr;
    forms::Label* lblVersionDisp = nullptr;
    forms::Menu* mnuFile = nullptr;
    forms::Menu* mnuConnect = nullptr;
    forms::Menu* mnuDisconnect = nullptr;
    forms::Menu* mnuView = nullptr;
    forms::Menu* mnuViewremdirinfo = nullptr;
    forms::Menu* popmnuremote = nullptr;
    forms::Menu* popmnuViewremdirinfo = nullptr;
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
    // The tray icon's pop-up menu.
    forms::Menu* mnuTray = nullptr;
    forms::Menu* mnuTrayMinimize = nullptr;
    forms::Menu* mnuTrayMaximize = nullptr;
    forms::Menu* mnuTraySep = nullptr;
    forms::Menu* mnuTrayClose = nullptr;
    // True while the window fills the work area by the program's own maximize.
    bool vbBMaximized = false;

    // Brings the window to the front and pops up the tray menu at the mouse.
    void SysTrayMouseEventHandler();
    // Sizes the window to the desktop work area.
    void GetDesktopRectt();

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

protected:
    void CreateControls() override;
    void CreateSkinSources();
    void CreateCommandControls();
    void Form_Load() override;
};

extern forms::FormRef<RuzudForm> Ruzud;
