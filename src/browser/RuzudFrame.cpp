// The main window as a frame: its controls, what happens when it loads, is activated, resized
// and closed, the caption bar that moves and maximizes it, its window buttons and the tray
// menu's items.
#include <QApplication>
#include <QSizeGrip>

#include "browser/Ruzud.h"
#include "browser/RuzudArtwork.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/modGeneral.h"
#include "core/modGeneralTray.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/forms/Screen.h"
#include "platform/forms/WindowProc.h"
#include "restore/frmProgressDisplay.h"
#include "signin/clsController.h"

using forms::PictureBox;

namespace {
const QString kForm = QStringLiteral(" of Form Ruzud");
QString where(const char* proc) {
    return QStringLiteral("in procedure ") + QLatin1String(proc) + kForm;
}

using vb::step;

// The size the window has when it is created, and the least it can be made (twips).
constexpr int kStartWidth = 11100;
constexpr int kStartHeight = 8000;
constexpr int kMinWidth = 10100;
constexpr int kMinHeight = 8000;
}  // namespace

void RuzudForm::CreateFrameImages() {
    // The two skin lists hold the main window's own images already; the hand cursor's list
    // is the window's own.
    const auto draw = [](const QString& key) {
        return [key] { return artwork::DrawMainWindow(key); };
    };
    const auto size = [](const QString& key) { return artwork::MainWindowImageSize(key); };
    Make(ImageList4Zav, QStringLiteral("ImageList4Zav"));
    for (const QString& key : artwork::MainWindowZavKeys())
        ImageList4Zav->AddDrawnWhenUsed(key, draw(key), size(key));
}

void RuzudForm::CreateFrameControls() {
    setCaption(QStringLiteral("Orvane for Zav - Zazavez  Azivizo"));

    // Hidden holders of the skin pieces.
    Make(picleft, QStringLiteral("picleft"));
    Make(piccentre, QStringLiteral("piccentre"));
    Make(picright, QStringLiteral("picright"));
    Make(picrightbottom, QStringLiteral("picrightbottom"));
    Make(PicturePaintTmp, QStringLiteral("PicturePaintTmp"));
    for (PictureBox* holder : {picleft, piccentre, picright, picrightbottom, PicturePaintTmp})
        holder->setVisible(false);

    // The caption bar lies behind everything else of the header.
    Make(lblCapbar, QStringLiteral("lblCapbar"));
    lblCapbar->Move(15, 0, 11895, 1980);
    lblCapbar->setBackStyle(0);
    lblCapbar->ZOrder(1);
    lblCapbar->onMouseDown = [this](int b, int s, float x, float y) {
        lblCapbar_MouseDown(b, s, x, y);
    };
    lblCapbar->onMouseMove = [this](int b, int s, float x, float y) {
        lblCapbar_MouseMove(b, s, x, y);
    };
    lblCapbar->onMouseUp = [this](int b, int s, float x, float y) {
        lblCapbar_MouseUp(b, s, x, y);
    };
    lblCapbar->onDblClick = [this] { lblCapbar_DblClick(); };

    Make(imgLogo, QStringLiteral("imgLogo"));
    imgLogo->Move(105, 0, 495, 375);
    imgLogo->setBackStyle(0);
    imgLogo->setAutoSize(true);

    auto windowButton = [this](PictureBox*& slot, const char* name, int left, const char* tip) {
        if (!slot) Make(slot, QString::fromLatin1(name));
        slot->Move(left, 120, 375, 240);
        slot->setBackStyle(0);
        slot->setToolTipText(QString::fromLatin1(tip));
    };
    windowButton(PicMin, "PicMin", 10878, "Minimize");
    windowButton(PicMax, "PicMax", 11177, "Maximize");
    windowButton(PicClose, "PicClose", 11476, "Close");
    PicMin->setPicture(ImageList1QM->ListImages(QStringLiteral("kx_min")).Picture);
    PicClose->setPicture(ImageList1QM->ListImages(QStringLiteral("kx_close")).Picture);
    PicMin->onMouseUp = [this](int b, int s, float x, float y) { PicMin_MouseUp(b, s, x, y); };
    PicMax->onMouseUp = [this](int b, int s, float x, float y) { PicMax_MouseUp(b, s, x, y); };
    PicClose->onMouseUp = [this](int b, int s, float x, float y) { PicClose_MouseUp(b, s, x, y); };

    // Toolbar. The command buttons (Refresh, Delete, the remote pane's Delete and Restore) are
    // made with their commands; here they take their places.
    auto toolbarButton = [this](PictureBox*& slot, const char* name, int left, const char* tip,
                                const char* picture) {
        if (!slot) Make(slot, QString::fromLatin1(name));
        slot->setAutoSize(false);
        slot->Move(left, 505, 1140, 1080);
        slot->setBackStyle(0);
        slot->setToolTipText(QString::fromLatin1(tip));
        slot->setPicture(ImageList1QM->ListImages(QString::fromLatin1(picture)).Picture);
    };
    toolbarButton(Pict_Refresh, "Pict_Refresh", 179, "Refresh", "refresh_reg");
    toolbarButton(Pict_Sess_Log, "Pict_Sess_Log", 1394, "Session Log", "sesslog_reg");
    toolbarButton(Pic_Snap, "Pic_Snap", 2877, "Show Snapshots", "snap_reg");
    toolbarButton(Pict_Help, "Pict_Help", 4275, "Help", "help_reg");
    toolbarButton(Pict_Delete, "Pict_Delete", 7850, "Delete", "delete_reg");

    // Quota line, search box and the remote pane's buttons.
    Make(lblrecalculate, QStringLiteral("lblrecalculate"));
    lblrecalculate->Move(75, 1435, 525, 525);
    lblrecalculate->setBackStyle(0);
    lblrecalculate->setToolTipText(QStringLiteral("Recalculate"));
    lblrecalculate->setPicture(ImageList4QM->ListImages(QStringLiteral("kx_recalculate")).Picture);
    KXDiskPBar->Move(815, 1480, 2190, 285);
    if (!Pic_Rem_Delete) Make(Pic_Rem_Delete, QStringLiteral("Pic_Rem_Delete"));
    Pic_Rem_Delete->setAutoSize(false);
    Pic_Rem_Delete->Move(7725, 1730, 390, 495);
    Pic_Rem_Delete->setBackStyle(0);
    Pic_Rem_Delete->setToolTipText(QStringLiteral("Delete"));
    Pic_Rem_Delete->setPicture(ImageList4QM->ListImages(QStringLiteral("Del_Reg")).Picture);
    Make(txtSearchText, QStringLiteral("txtSearchText"));
    txtSearchText->Move(8910, 1445, 2130, 330);
    Make(Pic_Rem_search, QStringLiteral("Pic_Rem_search"));
    Pic_Rem_search->Move(11175, 1435, 525, 525);
    Pic_Rem_search->setBackStyle(0);
    Pic_Rem_search->setToolTipText(QStringLiteral("Search"));
    Pic_Rem_search->setPicture(ImageList4QM->ListImages(QStringLiteral("Sea_Reg")).Picture);

    // The remote tree and the Restore button under it.
    ColumnRemoteTreeView->Move(75, 1990, 11715, 5265);
    ColumnRemoteTreeView->setVisible(true);
    ColumnRemoteTreeView->view()->setFont(QFont(QStringLiteral("Arial"), 8));
    if (!Trf_ImgRestore) Make(Trf_ImgRestore, QStringLiteral("Trf_ImgRestore"));
    Trf_ImgRestore->setAutoSize(false);
    Trf_ImgRestore->Move(8895, 7805, 1290, 420);
    Trf_ImgRestore->setBackStyle(0);
    Trf_ImgRestore->setToolTipText(QStringLiteral("Restore"));
    Trf_ImgRestore->setVisible(true);

    // The grip in the bottom-right corner resizes the window, which has no system border.
    sizeGrip_ = new QSizeGrip(window());
    sizeGrip_->resize(14, 14);
    sizeGrip_->show();
}

forms::Control* RuzudForm::ControlNamed(const QString& name) const {
    for (forms::Control* c : Controls())
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

void RuzudForm::Form_Load() {
    // Runs at start-up, before anyone has signed in: nothing here may need an account.
    try {
        SetFormIconFromFile(this);
        bTreeHover = false;
        bToolbarNormal = false;
        auto assign = [](PictureBox* box, forms::ImageList* list, const char* key) {
            const forms::StdPicture& pic = list->ListImages(QString::fromLatin1(key)).Picture;
            if (box->Picture().Handle() != pic.Handle()) box->setPicture(pic);
        };
        assign(Trf_ImgRestore, ImageList4QM, "kx_main_res");
        assign(PicClose, ImageList1QM, "kx_close");
        assign(PicMax, ImageList1QM, "kx_max");
        assign(PicMin, ImageList1QM, "kx_min");
        assign(Pict_Help, ImageList1QM, "help_reg");
        setIcon(ImageList4QM->ListImages(QStringLiteral("quillmere_ico")).Picture);
        platform::SetAppTitle(QStringLiteral("Orvane for Quillmere - Zazavez Azivizo"));
        DoEvents();
        imgLogo->setPicture(ImageList4QM->ListImages(QStringLiteral("qm_app_icon")).Picture);
        imgLogo->setVisible(true);
        Pict_Delete->setVisible(false);

        imgLogo->setTop(60);
        imgLogo->setLeft(60);
        if (auto* version =
                dynamic_cast<forms::Label*>(ControlNamed(QStringLiteral("lblVersionDisp")))) {
            version->setTop(imgLogo->Top());
            version->setLeft(imgLogo->Left() + imgLogo->Width() + 75);
            version->setForeColor(0xFFFFFF);
        }
        ColumnRemoteTreeView->setTop(2350);
        lblrecalculate->setTop(1730);
        Pic_Rem_Delete->setTop(1730);
        Pic_Rem_search->setTop(1730);
        KXDiskPBar->setTop(1825);
        txtSearchText->setTop(1810);
        if (forms::Control* quota = ControlNamed(QStringLiteral("lblUserQuota")))
            quota->setTop(1860);
        for (PictureBox* button : {Pict_Refresh, Pict_Sess_Log, Pic_Snap, Pict_Help})
            button->setTop(585);
        setBackColor(0xF6F6F6);
        // "Connect at restart" would be checked for the start-up marker "Auto", which this
        // client never sets.
        mnuautologin->setChecked(strLoadingOption == QLatin1String("Auto"));
        const QString askMe = Transfer->Trf_ReadUserProfile(QStringLiteral("Askme"));
        if (askMe == QLatin1String("True") || askMe.isEmpty()) mnuexitsetting->setChecked(true);
        TreeViewControl->setUpImageList(ColumnRemoteTreeView, this);
        TreeViewControl->setUpColumns(ColumnRemoteTreeView, 280, 150, 270);
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in scrn load of main UI. Reason: ") +
                            ErrDescription(e));
        return;
    }
    step([&] { SaveSizes(this); });
    step([&] { AssignDataToArray(); });
    step([&] { ResetToolbarImages(0); });
    step([&] { DoEvents(); });
    // Centred in the desktop work area.
    int L = 0, T = 0, W = 0, H = 0;
    step([&] { GetWorkArea(L, T, W, H, true); });
    step([&] { setHeight(kStartHeight); });
    step([&] { setTop(T + H / 2 - Height() / 2); });
    step([&] { setWidth(kStartWidth); });
    step([&] { setLeft(L + W / 2 - Width() / 2); });
    step([&] { ResizecontrolDPI(this); });
    if (ScreenDpi() > 96) {
        step([&] { Pict_Refresh->setTop(Height() - 7525); });
        for (PictureBox* button : {Pict_Sess_Log, Pic_Snap, Pict_Delete, Pict_Help})
            step([&] { button->setTop(Pict_Refresh->Top()); });
        step([&] { lblrecalculate->setTop(Height() - 6860); });
        step([&] { KXDiskPBar->setTop(lblrecalculate->Top()); });
        step([&] { Pic_Rem_search->setTop(lblrecalculate->Top()); });
        step([&] { txtSearchText->setTop(lblrecalculate->Top()); });
        step([&] { txtSearchText->setHeight(txtSearchText->Height() - 45); });
        step([&] {
            if (forms::Control* quota = ControlNamed(QStringLiteral("lblUserQuota")))
                quota->setTop(lblrecalculate->Top() + 50);
        });
        step([&] { ColumnRemoteTreeView->setTop(Height() - 6350); });
    }
    step([&] { SetTitleBarStyle(false); });
}

void RuzudForm::Form_Activate() {
    // No message pumping here: the window system's activation is still being handled, and
    // letting events run could delete the window that was active before (the sign-in window
    // unloads as this one comes up) while the activation still refers to it. The repaint is
    // queued instead, and runs with the next events.
    try {
        bTreeHover = false;
        if (bDisconnected) return;
        if (bSkipActivateRefresh) {
            bSkipActivateRefresh = false;
            return;
        }
        if (window()) window()->update();
    } catch (const std::exception& e) {
        TraceError(e, where("Form_Activate"));
    }
}

void RuzudForm::Form_Resize() {
    try {
        const int state = WindowState();
        if (state != forms::vbMinimized) {
            if (Width() < kMinWidth) setWidth(kMinWidth);
            if (Height() < kMinHeight) setHeight(kMinHeight);
        }
        DoEvents();
        DoEvents();
        bSearchPressed = false;
        bDeletePressed = false;
        bRefreshPressed = false;
        bHelpPressed = false;
        auto trayItems = [this](bool max, bool min, bool move, bool restore, bool size) {
            mnuTrayMaximize->setEnabled(max);
            mnuTrayMinimize->setEnabled(min);
            mnuTrayMove->setEnabled(move);
            mnuTrayRestore->setEnabled(restore);
            mnuTraySize->setEnabled(size);
            mnuTrayClose->setEnabled(true);
        };
        if (state == forms::vbMinimized) {
            trayItems(true, false, false, true, false);
            vbBMaximized = false;
        } else if (vbBMaximized) {
            trayItems(false, true, false, true, false);
        } else if (state == forms::vbNormal) {
            trayItems(true, true, true, false, true);
        }
        DoEvents();
        ResizecontrolDPI(this);
        DoEvents();
        DoEvents();
    } catch (const std::exception& e) {
        TraceError(e, where("Form_Resize"));
    }
}

void RuzudForm::Form_Unload(int& Cancel) {
    // The window is never unloaded: closing it ends the process, or changes nothing.
    Cancel = 1;
    step([] { UnsubclassMainWindow(); });
    bool running = false;
    step([&] { running = JobProgressCheck(); });
    if (running) {
        int answer = 0;
        step([&] { answer = MesgBox->MessageBox(GetMessageText(338), 1, 2, strProductTitle); });
        if (answer == 6) {
            step([] { ApplyFileversioning(true); });
            step([] { clsController->Cont_Exit(); });
            step([] { platform::EndProgram(0); });
        } else {
            step([this] { frmProgressDisplay->Show(forms::vbModeless, this); });
        }
        return;
    }
    step([] { ApplyFileversioning(true); });
    step([] {
        Transfer->Trf_WriteUserProfile(QStringLiteral("FILEVER"), QStringLiteral("0"), false);
    });
    step([] { clsController->Cont_Exit(); });
    step([] { platform::EndProgram(0); });
}

// ---- caption bar ----

void RuzudForm::lblCapbar_MouseDown(int, int, float, float) {
    bCaptionDrag = true;
}

void RuzudForm::lblCapbar_MouseUp(int, int, float, float) {
    bCaptionDrag = false;
}

void RuzudForm::lblCapbar_MouseMove(int Button, int, float, float) {
    // The test is on the window state only: a window maximized by this program (state normal)
    // can be dragged too.
    step([&] {
        if (bCaptionDrag && WindowState() == forms::vbNormal && Button == 1) DragWindow();
    });
}

void RuzudForm::lblCapbar_DblClick() {
    bTreeHover = false;
    step([&] { EnableRefreshSnap(false); });
    step([&] { ToggleMaximize(); });
    step([&] { EnableRefreshSnap(true); });
    step([&] { ResetToolbarImages(0); });
}

// ---- window buttons ----

void RuzudForm::PicMax_MouseUp(int Button, int, float, float) {
    bTreeHover = false;
    if (Button == 1) step([&] { ToggleMaximize(); });
}

void RuzudForm::PicMin_MouseUp(int Button, int, float, float) {
    bTreeHover = false;
    if (Button != 2) step([&] { MinimizeWindow(); });
}

void RuzudForm::PicClose_MouseUp(int Button, int, float, float) {
    if (Button != 2) step([&] { Smart_Cancel_Click(); });
}

void RuzudForm::Smart_Cancel_Click() {
    try {
        Unload();
    } catch (const std::exception& e) {
        TraceError(e, where("Smart_Cancel_Click"));
    }
}

void RuzudForm::MinimizeWindow() {
    bTreeHover = false;
    step([&] {
        if (WindowState() == forms::vbNormal) {
            // Minimizing runs the resize handler, which clears the maximized flag; the window
            // keeps the flag it had, so that it comes back maximized or normal as it went.
            const bool wasMaximized = vbBMaximized;
            setWindowState(forms::vbMinimized);
            vbBMaximized = wasMaximized;
        } else if (vbBMaximized) {
            setWindowState(forms::vbMinimized);
            vbBMaximized = false;
        }
    });
}

// ---- tray menu ----

void RuzudForm::mnuTrayMinimize_Click() {
    step([&] { vbBMaximized = false; });
    step([&] { setWindowState(forms::vbMinimized); });
    step([&] {
        if (window()) window()->showMinimized();
    });
}

void RuzudForm::mnuTrayMaximize_Click() {
    try {
        if (WindowState() == forms::vbMinimized) {
            setWindowState(forms::vbNormal);
            if (window()) window()->showNormal();
        }
        // The maximize button restores the window to where it is now.
        KeepRestoreBounds();
        int L = 0, T = 0, W = 0, H = 0;
        GetWorkArea(L, T, W, H, true);
        // Flagged before the size changes, so that the resize handler they run already sets
        // the tray items of the maximized window.
        vbBMaximized = true;
        setTop(T);
        setHeight(H);
        setLeft(L);
        setWidth(W);
    } catch (const std::exception& e) {
        TraceError(e, where("mnuTrayMaximize_Click"));
    }
}

void RuzudForm::mnuTrayClose_Click() {
    step([&] { Unload(); });
}

void RuzudForm::mnuTrayMove_Click() {
    step([&] { forms::SendMessage(hWnd(), forms::WM_SYSCOMMAND, 0xF010, 0); });
}

void RuzudForm::mnuTrayRestore_Click() {
    step([&] { forms::SendMessage(hWnd(), forms::WM_SYSCOMMAND, 0xF120, 0); });
}

void RuzudForm::mnuTraySize_Click() {
    step([&] { forms::SendMessage(hWnd(), forms::WM_SYSCOMMAND, 0xF000, 0); });
}
