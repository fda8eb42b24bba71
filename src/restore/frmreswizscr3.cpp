/*
 * The last step of the restore wizard: the user picks a local destination in a tree of drives and
 * folders, then starts the restore. CreateControls builds the title band, the tree, three
 * picture-box buttons with caption labels, a hand-made two-item popup and hidden text boxes, and
 * Form_Load fills in the pictures and the tree. Mouse releases, Enter and the Alt letters all lead
 * to the same three click handlers. Restore checks the chosen folder and then runs
 * ConfiremRestore, which disables and hides the window, runs the engine and reports the outcome.
 * It then offers the session log and leaves the wizard. The globals bRestoreRunning,
 * bRestoreFromSearch and strRestoreDestPath are shared with the rest of the wizard.
 */
#include "restore/frmreswizscr3.h"

#include <QApplication>
#include <QFileInfo>

#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "components/engine/ServiceEngine.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"
#include "core/modGeneral.h"
#include "platform/Drives.h"
#include "platform/LocalFolders.h"
#include "platform/Runtime.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"
#include "remoteops/frmSearchRemote.h"
#include "reports/SessionLogs.h"
#include "restore/RestoreSessionLog.h"
#include "restore/wizard.h"
#include "signin/clsController.h"

forms::FormRef<frmreswizscr3Form> frmreswizscr3;

// The message for a destination inside the backup store; wiz_res3_next_Click puts the folder in
// place of %1 with arg().
const QString kDestinationInStoreText = QStringLiteral(
    "The folder %1 is inside the backup store, and a restore never writes into the backup. "
    "Choose a folder outside it.");

namespace {
using vb::step;

const QString kOwner = QStringLiteral(" of Form frmreswizscr3");
// Builds the location passed to TraceError, e.g. where("Form_Load") gives "in procedure Form_Load
// of Form frmreswizscr3".
QString where(const char* proc) {
    return QStringLiteral("in procedure ") + QLatin1String(proc) + kOwner;
}

// The back colour given to every button face in makeButton.
constexpr unsigned kButtonBack = 0xF4F4F4;
// The window's back colour, set in CreateControls.
constexpr unsigned kWindowBack = 0xF5F5F5;

// The system's highlight colour, as 0x00BBGGRR.
unsigned highlightColour() {
    // Used by highlightPopupItem as the back colour of the lit popup item.
    return forms::VbColorValue(QApplication::palette().color(QPalette::Highlight));
}

// Sets the picture only when the handles differ, so a box that already shows the image is left
// untouched.
void assignPicture(forms::PictureBox* box, forms::ImageList* list, const QString& key) {
    const forms::StdPicture& pic = list->ListImages(key).Picture;
    if (box->Picture().Handle() != pic.Handle()) box->setPicture(pic);
}
}  // namespace

// Opens the session log that the engine named, or tells the user why it cannot be opened: the
// user asked for it.
void frmreswizscr3Form::openSessionLog(const QString& log) {
    // Only a file that passes IsSessionLogFile is opened; anything else gets a reason instead of
    // being viewed.
    if (IsSessionLogFile(log)) {
        Transfer->Trf_ViewFile(this, log);
        return;
    }
    QString reason;
    if (log.trimmed().isEmpty()) {
        reason = QStringLiteral("The restore did not name a session log.");
    } else {
        Options->WriteTrace(QStringLiteral("Session log not opened: ") + log);
        // A path that does not exist at all gets "File not found"; one that exists but failed the
        // test gets the session-folder reason.
        reason = platform::EntryTypeNoFollow(log) == platform::EntryType::Missing
                     ? QStringLiteral("File not found")
                     : QStringLiteral("It is not a session log in the Session folder.");
    }
    MesgBox->MessageBox(QStringLiteral("Unable to open the session log ") + log +
                            QStringLiteral("\r\nReason: ") + reason,
                        3, 0, strProductTitle);
}

// Borderless and kept out of the taskbar. KeyPreview lets Form_KeyDown and Form_KeyUp see keys
// before the tree does.
frmreswizscr3Form::frmreswizscr3Form() : Form(QStringLiteral("frmreswizscr3")) {
    BorderStyle = 0;
    ShowInTaskbar = false;
    KeyPreview = true;
    StartUpPosition = forms::vbStartUpOwner;
}

// Builds one bottom-row button: a picture-box face and a caption label inside it, at the given
// left. The tooltip is the text without '&' and '<', trimmed, e.g. "< &Back" gives "Back". index
// picks the handler (0 Back, 1 Restore, 2 Close) and the button paintButtons lights on hover.
void frmreswizscr3Form::makeButton(forms::PictureBox*& face, forms::Label*& caption,
                                   const QString& name, const QString& text, int left, int index) {
    Make(face, name);
    face->Move(left, 7275, 1095, 345);
    face->setBackColor(kButtonBack);
    face->setMousePointer(forms::vbCustom);
    face->setToolTipText(QString(text).remove(QLatin1Char('&')).remove(QLatin1Char('<')).trimmed());
    Make(caption, QStringLiteral("lbl_") + name, face->container());
    SetUpButtonCaption(caption, text);
    caption->setToolTipText(face->ToolTipText());
    // Hovering the caption lights this button, since the label covers most of the face.
    caption->onMouseMove = [this, index](int, int, float, float) { paintButtons(index); };
    // The caption passes its release on to its button; the button acts unless the right
    // button was released.
    auto release = [this, index](int Button, int, float, float) {
        // Any release other than the right button triggers the click.
        if (Button == forms::vbRightButton) return;
        if (index == 0)
            wiz_res3_back_Click();
        else if (index == 1)
            wiz_res3_next_Click();
        else
            wiz_res3_cancel_Click();
    };
    // Face and caption share one handler, so a release on either acts the same.
    caption->onMouseUp = release;
    face->onMouseUp = release;
}

void frmreswizscr3Form::CreateControls() {
    Move(Left(), Top(), 10125, 7875);
    setBackColor(kWindowBack);

    Make(lblCapbar, QStringLiteral("lblCapbar"));
    Make(lblTitle, QStringLiteral("lblTitle"));
    lblTitle->setTitlesWindow(true);  // the window system shows the title the window shows
    Make(PicHelp, QStringLiteral("PicHelp"));
    Make(PicClose, QStringLiteral("PicClose"));
    // Lays out the title band with the caption "Where to Restore?" and the help and close
    // pictures.
    SetUpWideTitleBand(this, lblCapbar, lblTitle, QStringLiteral("Where to Restore?"), PicHelp,
                       PicClose);
    PicHelp->onClick = [this] { PicHelp_Click(); };
    PicClose->onClick = [this] { PicClose_Click(); };

    Make(picTitleinfo, QStringLiteral("picTitleinfo"));
    picTitleinfo->Move(225, 650, 480, 480);
    picTitleinfo->setBackStyle(0);
    picTitleinfo->setToolTipText(QStringLiteral("Automatic Selection, Restore and Vantrel"));
    Make(imgTitleinfo, QStringLiteral("imgTitleinfo"));
    imgTitleinfo->Move(225, 650, 480, 480);
    imgTitleinfo->setVisible(false);

    Make(Label3, QStringLiteral("Label3"));
    Label3->Move(900, 924, 8900, 600);
    Label3->setFontName(QStringLiteral("Tahoma"));
    Label3->setFontSize(8.25);
    Label3->setWordWrap(true);
    Label3->setUseMnemonic(false);
    Label3->setCaption(QStringLiteral(
        "Select a folder/drive under 'My Files' to restore your files/folders to it on your "
        "local machine"));

    // The destination tree; its events are routed to the LocalTreeView_ handlers below.
    Make(LocalTreeView, QStringLiteral("LocalTreeView"));
    LocalTreeView->Move(225, 1500, 9675, 5260);
    LocalTreeView->onBeforeExpand = [this](forms::TreeNode* n) { LocalTreeView_BeforeExpand(n); };
    LocalTreeView->onCollapse = [this](forms::TreeNode* n) { LocalTreeView_Collapse(n); };
    LocalTreeView->onNodeCheck = [this](forms::TreeNode* n) { LocalTreeView_NodeCheck(n); };
    LocalTreeView->onNodeClick = [this](forms::TreeNode* n) { LocalTreeView_NodeClick(n); };
    LocalTreeView->onMouseDown = [this](int b, int s, int x, int y) {
        LocalTreeView_MouseDown(b, s, x, y);
    };
    LocalTreeView->onMouseMove = [](int, int, int, int) { platform::Sleep(3); };
    LocalTreeView->onKeyDown = [this](int& k, int s) { LocalTreeView_KeyDown(k, s); };
    // Leaving the tree hides the popup, as do form clicks and key presses.
    LocalTreeView->onLostFocus = [this] { HidePopupMenu(); };

    // The indices 0, 1 and 2 must match the release handler in makeButton and the tests in
    // paintButtons.
    makeButton(wiz_res3_back, lbl_wiz_res3_back, QStringLiteral("wiz_res3_back"),
               QStringLiteral("< &Back"), 6355, 0);
    makeButton(wiz_res3_next, lbl_wiz_res3_next, QStringLiteral("wiz_res3_next"),
               QStringLiteral("&Restore"), 7570, 1);
    makeButton(wiz_res3_cancel, lbl_wiz_res3_cancel, QStringLiteral("wiz_res3_cancel"),
               QStringLiteral("&Close"), 8800, 2);

    // The popup is a hidden bordered picture box holding two labels, not a system menu.
    // LocalTreeView_MouseDown shows it, and HidePopupMenu hides it.
    Make(lhs_popupmenu, QStringLiteral("lhs_popupmenu"));
    lhs_popupmenu->Move(0, 0, 1635, 555);
    lhs_popupmenu->setBackColor(0xFFFFFF);
    lhs_popupmenu->setBorderStyle(1);
    lhs_popupmenu->setVisible(false);
    Make(mnuGetFolderSize, QStringLiteral("mnuGetFolderSize"), lhs_popupmenu->container());
    mnuGetFolderSize->Move(15, 15, 1590, 255);
    mnuGetFolderSize->setCaption(QStringLiteral("      Get &folder size     "));
    Make(mnucreatedir, QStringLiteral("mnucreatedir"), lhs_popupmenu->container());
    mnucreatedir->Move(15, 270, 1590, 255);
    mnucreatedir->setCaption(QStringLiteral("     Create &directory"));
    for (forms::Label* item : {mnuGetFolderSize, mnucreatedir}) {
        item->setFontName(QStringLiteral("Tahoma"));
        item->setFontSize(8.25);
        item->setBackColor(0xFFFFFF);
        // Hovering an item lights it; highlightPopupItem leaves disabled items unlit.
        item->onMouseMove = [this, item](int, int, float, float) { highlightPopupItem(item); };
    }
    mnuGetFolderSize->onClick = [this] { mnuGetFolderSize_Click(); };
    mnucreatedir->onClick = [this] { mnucreatedir_Click(); };

    // Four hidden text boxes share one place. At Restore, clearresfrm7 empties them and
    // fillresfrm7 writes the destination into contentswhereto.
    for (auto [slot, name] :
         {std::pair{&contentswhereto, "contentswhereto"},
          std::pair{&contentsmodhowto, "contentsmodhowto"},
          std::pair{&contentsziphowto, "contentsziphowto"}, std::pair{&mirrtxt, "mirrtxt"}}) {
        Make(*slot, QString::fromLatin1(name));
        (*slot)->Move(225, 7300, 1200, 285);
        (*slot)->setVisible(false);
    }
    contentswhereto->setText(
        QStringLiteral("This shows where on your local machine your files/folders are restored."));

    // Hidden drive list; ResizecontrolDPI leaves DriveListBox controls at their design size.
    Make(Drive1, QStringLiteral("Drive1"));
    Drive1->Move(1600, 7300, 1500, 315);
    Drive1->setVisible(false);
}

void frmreswizscr3Form::Form_Load() {
    try {
        step([&] {
            // picTitleinfo goes through assignPicture, and imgTitleinfo gets the same image with
            // the same handle check written out.
            assignPicture(picTitleinfo, Ruzud->ImageList4QM, QStringLiteral("kx_folder"));
            const forms::StdPicture& pic =
                Ruzud->ImageList4QM->ListImages(QStringLiteral("kx_folder")).Picture;
            if (imgTitleinfo->Picture().Handle() != pic.Handle()) imgTitleinfo->setPicture(pic);
        });
        step([&] { assignPicture(PicClose, Ruzud->ImageList1QM, QStringLiteral("kx_close")); });
        step([&] { assignPicture(PicHelp, Ruzud->ImageList1QM, QStringLiteral("kx_help")); });
        step([&] {
            setIcon(Ruzud->ImageList4QM->ListImages(QStringLiteral("quillmere_ico")).Picture);
        });

        // Positions are set again at every load; the tree moves down to 1800 from the 1500 given
        // in CreateControls.
        PicHelp->setVisible(true);
        PicClose->setVisible(true);
        lblTitle->setTop(110);
        lblTitle->setForeColor(kCaptionWhite);
        LocalTreeView->setTop(1800);
        LocalTreeView->setHeight(5260);
        imgTitleinfo->setTop(650);
        Label3->setTop(924);
        picTitleinfo->ZOrder(0);

        // -1 draws no button hovered; Back is drawn disabled if it is disabled.
        paintButtons(-1);

        // The hourglass covers the tree's image list, columns and population and is reset straight
        // after.
        setMousePointer(forms::vbHourglass);
        TreeViewControl->setUpImageList(LocalTreeView, this);
        TreeViewControl->setUpColumns(LocalTreeView, 450, 0, 250);
        LocalTreeView->ClearNodes();
        TreeViewControl->PopulateLocalTreeView(LocalTreeView, this, true, true, false);
        setMousePointer(forms::vbDefault);

        // Runs after the load's own placements, so the scaling starts from the final 96-DPI
        // layout.
        ResizecontrolDPI();

        {
            clsRounder rounder;
            rounder.SetImagetoScreen(this);
            rounder.RoundedBorder(this);
        }
        // Set only when the load gets this far; an exception earlier leaves the flag as it was.
        bSkipActivateRefresh = true;
    } catch (const std::exception& e) {
        TraceError(e, where("Form_Load"));
    }
}

// Divides every size by dpi/96. At 144 DPI the ratio is 1.5, so the tree's width of 9675 becomes
// VbRound(6450) = 6450. At 96 DPI or less nothing changes, and any exception is swallowed.
void frmreswizscr3Form::ResizecontrolDPI() {
    // Layout for displays above 96 dots per inch: everything keeps its 96-DPI size in pixels.
    try {
        const double dpi = ScreenDpi();
        if (dpi <= 96) return;
        const double ratio = dpi / 96.0;
        auto scaled = [ratio](int v) { return int(VbRound(v / ratio)); };
        step([&] {
            setWidth(scaled(Width()));
            setHeight(scaled(Height()));
        });
        for (forms::Control* c : Controls()) {
            // The popup and its items are skipped, so they keep their design size and their
            // placement from the tree's scaled position.
            if (c == lhs_popupmenu || c == mnuGetFolderSize || c == mnucreatedir) continue;
            const QString kind = c->TypeName();
            // Pictures without windows, drive lists and menus keep their design size, and so do
            // the hidden option boxes, which are never shown.
            if (kind == QLatin1String("Image") || kind == QLatin1String("DriveListBox") ||
                kind == QLatin1String("Menu") || kind == QLatin1String("UniTextBoxEx"))
                continue;
            step([&] {
                c->Move(scaled(c->Left()), scaled(c->Top()), scaled(c->Width()),
                        scaled(c->Height()));
            });
        }
        // Fixed corrections applied only after the scaling above, so only on displays above 96
        // DPI.
        step([&] {
            Label3->setLeft(Label3->Left() - 50);
            Label3->setHeight(Label3->Height() + 300);
            Label3->setTop(725);
        });
        step([&] {
            lblTitle->setHeight(lblTitle->Height() + 100);
            lblTitle->setWidth(lblTitle->Width() + 300);
        });
        step([&] { LocalTreeView->setHeight(LocalTreeView->Height() - 50); });
        step([&] {
            PicClose->Move(PicClose->Left(), PicClose->Top(), 290, 190);
            PicHelp->Move(PicHelp->Left(), PicHelp->Top(), 290, 190);
        });
        step([&] { imgTitleinfo->setTop(525); });
        step([&] { picTitleinfo->setTop(525); });
    } catch (...) {
    }
}

// hovered is 0, 1 or 2 for Back, Restore or Close, or -1 for none. Only Back is ever drawn
// disabled here; Restore and Close are drawn normal or hovered even while ConfiremRestore has them
// disabled.
void frmreswizscr3Form::paintButtons(int hovered) {
    step([&] {
        const bool backEnabled = wiz_res3_back->Enabled();
        SetButtonState(wiz_res3_back,
                       !backEnabled   ? ButtonDisabled
                       : hovered == 0 ? ButtonHover
                                      : ButtonNormal,
                       lbl_wiz_res3_back);
    });
    step([&] {
        SetButtonState(wiz_res3_next, hovered == 1 ? ButtonHover : ButtonNormal, lbl_wiz_res3_next);
    });
    step([&] {
        SetButtonState(wiz_res3_cancel, hovered == 2 ? ButtonHover : ButtonNormal,
                       lbl_wiz_res3_cancel);
    });
}

// Each activation resets the pointer and redraws Back for its enabled state; the other buttons are
// left as they are.
void frmreswizscr3Form::Form_Activate() {
    try {
        setMousePointer(forms::vbDefault);
        SetButtonState(wiz_res3_back, wiz_res3_back->Enabled() ? ButtonNormal : ButtonDisabled,
                       lbl_wiz_res3_back);
    } catch (const std::exception& e) {
        TraceError(e, where("Form_Activate"));
    }
}

// Moving over the window's background clears every button's hover state.
void frmreswizscr3Form::Form_MouseMove(int, int, float, float) {
    paintButtons(-1);
}

void frmreswizscr3Form::Form_MouseUp(int, int, float, float) {
    HidePopupMenu();
}

void frmreswizscr3Form::Form_KeyPress(int&) {
    HidePopupMenu();
}

// Alt+B, Alt+R and Alt+C act like Back, Restore and Close; KeyCode is set to 0 so the key goes no
// further.
void frmreswizscr3Form::Form_KeyUp(int& KeyCode, int Shift) {
    // The Alt keys act whatever the buttons' enabled state.
    if (IsAltLetter(KeyCode, Shift, 'b')) {
        KeyCode = 0;
        wiz_res3_back_Click();
    } else if (IsAltLetter(KeyCode, Shift, 'r')) {
        KeyCode = 0;
        wiz_res3_next_Click();
    } else if (IsAltLetter(KeyCode, Shift, 'c')) {
        KeyCode = 0;
        wiz_res3_cancel_Click();
    }
}

void frmreswizscr3Form::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode == forms::vbKeyReturn) {
        // Handled here, before the tree sees it, so that Enter starts the restore once.
        KeyCode = 0;
        wiz_res3_next_Click();
    }
}

// Enter reaches this only with KeyCode still set; after Form_KeyDown has zeroed it, the test
// fails.
void frmreswizscr3Form::LocalTreeView_KeyDown(int& KeyCode, int) {
    HidePopupMenu();
    if (KeyCode == forms::vbKeyReturn) {
        KeyCode = 0;
        wiz_res3_next_Click();
    }
}

// Unless the wizard is already being left, ExitWizard decides, and a true result cancels the
// unload. A restore begun from the search window also unloads that window here.
void frmreswizscr3Form::Form_Unload(int& Cancel) {
    try {
        if (!bExitingWizard) {
            bool flag = false;
            Cancel = ExitWizard(this, flag) ? 1 : 0;
        } else {
            Cancel = 0;
        }
        if (bRestoreFromSearch) {
            bRestoreFromSearch = false;
            frmSearchRemote.Unload();
        }
    } catch (const std::exception& e) {
        TraceError(e, where("Form_Unload"));
    }
}

// Checks for null so that it can be called before CreateControls has made the popup.
void frmreswizscr3Form::HidePopupMenu() {
    step([&] {
        if (lhs_popupmenu) lhs_popupmenu->setVisible(false);
    });
}

// ---- Back and Close ----

void frmreswizscr3Form::wiz_res3_back_Click() {
    // Outside a search-started restore, Back only hides this window. Otherwise the search window
    // is loaded and shown modally, owned by the main window, after this one hides.
    try {
        if (!bRestoreFromSearch) {
            Hide();
            return;
        }
        frmSearchRemote->Load();
        Hide();
        frmSearchRemote->setMousePointer(forms::vbDefault);
        frmSearchRemote->Show(forms::vbModal, Ruzud.instance());
    } catch (const std::exception& e) {
        Options->WriteTrace(
            QStringLiteral("Error in back button event of restore wiz 3 scrn. Reason: ") +
            ErrDescription(e));
    }
}

void frmreswizscr3Form::wiz_res3_cancel_Click() {
    try {
        // Unload goes through Form_Unload, where ExitWizard may cancel it.
        Unload();
    } catch (const std::exception& e) {
        TraceError(e, where("wiz_res3_cancel_Click"));
    }
}

void frmreswizscr3Form::PicClose_Click() {
    // The title-bar close acts like Close.
    step([&] { Unload(); });
}

void frmreswizscr3Form::PicHelp_Click() {
    step([&] { ShowHelpFile(this, kHelpRestoreFolders); });
}

// ---- The tree and its popup ----

void frmreswizscr3Form::LocalTreeView_BeforeExpand(forms::TreeNode* Node) {
    // Fills the node's children before it opens. The icon switches to the open folder only for a
    // closed-folder node that has children, so drives and empty folders keep their icons. On error
    // the pointer is reset and the user is told.
    try {
        setMousePointer(forms::vbHourglass);
        TreeViewControl->PopulateLocalFolder(Node, true, false, false);
        const long folder = TreeViewControl->iconIndex(QStringLiteral("folder"));
        if (Node->ChildCount() > 0 && Node->Image() == folder) {
            const long open = TreeViewControl->iconIndex(QStringLiteral("openfolder"));
            Node->setImage(open);
            Node->setSelectedImage(open);
        }
        Node->setSelected(true);
        setMousePointer(forms::vbDefault);
    } catch (const std::exception& e) {
        setMousePointer(forms::vbDefault);
        MesgBox->MessageBox(
            QStringLiteral("Unable to expand the directory contents \r\nReason : ") +
                ErrDescription(e),
            3, 0, strProductTitle);
    }
}

// The reverse of BeforeExpand: only an open-folder icon goes back to the closed folder.
void frmreswizscr3Form::LocalTreeView_Collapse(forms::TreeNode* Node) {
    try {
        const long open = TreeViewControl->iconIndex(QStringLiteral("openfolder"));
        if (Node->Image() == open) {
            const long folder = TreeViewControl->iconIndex(QStringLiteral("folder"));
            Node->setImage(folder);
            Node->setSelectedImage(folder);
        }
        Node->setSelected(true);
    } catch (const std::exception& e) {
        TraceError(e, where("LocalTreeView_Collapse"));
    }
}

// Checking a node also selects it, so the Restore target follows the check.
void frmreswizscr3Form::LocalTreeView_NodeCheck(forms::TreeNode* Node) {
    try {
        Node->setSelected(true);
    } catch (const std::exception& e) {
        TraceError(e, where("LocalTreeView_NodeCheck"));
    }
}

// Selects the node and sets the popup items for it. Get folder size is enabled only on folder
// icons. Create directory is enabled unless the node is a file, My Computer or the desktop, and a
// drive node can turn it off again below.
void frmreswizscr3Form::LocalTreeView_NodeClick(forms::TreeNode* Node) {
    if (!Node) return;
    step([&] { Node->setSelected(true); });
    step([&] { highlightPopupItem(nullptr); });
    const long img = Node->Image();
    step([&] {
        mnuGetFolderSize->setEnabled(img == TreeViewControl->iconIndex(QStringLiteral("folder")) ||
                                     img ==
                                         TreeViewControl->iconIndex(QStringLiteral("openfolder")));
    });
    step([&] {
        mnucreatedir->setEnabled(img != TreeViewControl->iconIndex(QStringLiteral("file")) &&
                                 img != TreeViewControl->iconIndex(QStringLiteral("mycomp")) &&
                                 img != TreeViewControl->iconIndex(QStringLiteral("mydesktop")));
    });
    step([&] {
        // A drive's node: its key is the mount point itself (no fields). Folders can be made
        // only on fixed and network drives.
        const QString& key = Node->Key();
        // Only a key that starts with '/' and has no '>' field is taken as a mount point, e.g.
        // "/media/usb"; folder and special nodes are skipped.
        if (key.contains(QLatin1Char('>')) || !key.startsWith(QLatin1Char('/'))) return;
        auto drive = platform::GetDrive(key);
        // A mount point that GetDrive does not know keeps the enabled state set above.
        if (!drive) return;
        if (drive->DriveType != platform::DriveFixed && drive->DriveType != platform::DriveNetwork)
            mnucreatedir->setEnabled(false);
    });
}

// A left or middle press only hides the popup. A right press selects the node under the pointer
// and shows the popup 300 below the click. Its left is clamped to half the tree's width: with Left
// 225, Width 9675 and X 6000 it is min(6225, 4837) = 4837.
void frmreswizscr3Form::LocalTreeView_MouseDown(int Button, int, int X, int Y) {
    if (Button != forms::vbRightButton) {
        HidePopupMenu();
        return;
    }
    step([&] {
        // A right click selects the node under the mouse and sets the popup's items for it.
        if (forms::TreeNode* node = LocalTreeView->HitTest(X, Y)) LocalTreeView_NodeClick(node);
    });
    step([&] {
        lhs_popupmenu->setTop(LocalTreeView->Top() + Y + 300);
        lhs_popupmenu->setLeft(std::min(LocalTreeView->Left() + X, LocalTreeView->Width() / 2));
        lhs_popupmenu->setVisible(true);
        lhs_popupmenu->ZOrder(0);
    });
}

// Called with nullptr, it unlights both items; an item lights only when it is the one given and is
// enabled.
void frmreswizscr3Form::highlightPopupItem(forms::Label* item) {
    for (forms::Label* it : {mnuGetFolderSize, mnucreatedir}) {
        step([&] {
            const bool lit = it == item && it->Enabled();
            it->setBackColor(lit ? highlightColour() : 0xFFFFFF);
            it->setForeColor(lit ? 0xFFFFFF : 0);
        });
    }
}

double frmreswizscr3Form::FolderSize(const QString& path) {
    // Regular files only, links not followed. A folder that cannot be counted whole (a
    // subfolder that cannot be opened, a listing cut short, an entry that cannot be looked at)
    // has no size to show: the part that could be counted would be a wrong figure.
    return double(platform::LocalFolderSize(path));
}

void frmreswizscr3Form::mnuGetFolderSize_Click() {
    HidePopupMenu();
    try {
        if (!LocalTreeView->SelectedItem()) return;
        const QString path = Transfer->Trf_getLocalSelectedItemPath(LocalTreeView);
        if (platform::FolderExists(path)) {
            setMousePointer(forms::vbHourglass);
            // The size is compared with 0 below to choose between the two messages.
            const double size = FolderSize(path);
            // Zero gives messages 125 and 126 around the path; any other size gives 127 and 128
            // with the size from GetProperSizeValue.
            if (size == 0)
                MesgBox->MessageBox(GetMessageText(125) + path + GetMessageText(126), 0, 0,
                                    strProductTitle);
            else
                MesgBox->MessageBox(
                    GetMessageText(127) + path + GetMessageText(128) + GetProperSizeValue(size), 0,
                    0, strProductTitle);
        }
    } catch (...) {
    }
    step([&] { setMousePointer(forms::vbDefault); });
    // Repaints the tree after the message box has closed over it.
    step([&] { LocalTreeView->view()->viewport()->update(); });
}

void frmreswizscr3Form::mnucreatedir_Click() {
    HidePopupMenu();
    // CreateLocalDir works on the tree's selected node.
    Transfer->CreateLocalDir(this, LocalTreeView);
}

// ---- Restore ----

void frmreswizscr3Form::wiz_res3_next_Click() {
    // Checks run in a fixed order: a node is selected, it is not a special node, the folder
    // exists, it is not inside the store, it is writable. Then Trf_validateRestoreData runs, the
    // hidden boxes are filled and the restore starts.
    try {
        forms::TreeNode* node = LocalTreeView->SelectedItem();
        if (!node) {
            MesgBox->MessageBox(GetMessageText(129), 0, 0, strProductTitle);
        } else {
            const long img = node->Image();
            // My Computer, a file or the desktop cannot be a destination.
            const bool refused = img == TreeViewControl->iconIndex(QStringLiteral("mycomp")) ||
                                 img == TreeViewControl->iconIndex(QStringLiteral("file")) ||
                                 img == TreeViewControl->iconIndex(QStringLiteral("mydesktop"));
            if (refused) {
                MesgBox->MessageBox(GetMessageText(130), 0, 0, strProductTitle);
                return;
            }
            // Turns the node's key into the folder path checked below.
            const QString folder = DestinationFromKey(node->Key());
            // A folder removed since the tree was built is not available: saying that the disk
            // may be full would mislead.
            if (!platform::FolderExists(folder)) {
                MesgBox->MessageBox(folder + GetMessageText(423), 3, 0, strProductTitle);
                return;
            }
            // A restore never writes into the backup store: refused before the writability
            // check leaves its probe file in the folder.
            if (IsInsideEngineStore(folder)) {
                MesgBox->MessageBox(kDestinationInStoreText.arg(folder), 3, 0, strProductTitle);
                return;
            }
            // Message 131 is shown for every unwritable folder; only the transfer-log line depends
            // on whether it is a drive root.
            if (!objStrUtil->IsFolderWritable(folder)) {
                MesgBox->MessageBox(GetMessageText(131), 3, 0, strProductTitle);
                // A drive's root (a mount point) gets the line about the disk.
                if (platform::IsDriveRoot(folder))
                    Options->Opt_WriteInto_TransferLog(
                        QStringLiteral(
                            "Unable to continue the restore operation. Make sure that the "
                            "disk is not full or write protected."),
                        0);
                else
                    Options->Opt_WriteInto_TransferLog(
                        QStringLiteral("Unable to continue the restore operation. Check the "
                                       "permissions of the destination folder : ") +
                            folder,
                        0);
                return;
            }
        }
        // A refusal here returns with nothing filled in and the window still enabled.
        if (!Transfer->Trf_validateRestoreData(this)) return;
        setMousePointer(forms::vbDefault);
        setMousePointer(forms::vbHourglass);
        // Clearing before filling leaves only the current destination in the hidden boxes.
        clearresfrm7();
        fillresfrm7();
        setMousePointer(forms::vbDefault);
        ConfiremRestore();
    } catch (const std::exception& e) {
        Options->WriteTrace(
            QStringLiteral("Error in next button event of restore wiz 4 scrn. Reason: ") +
            ErrDescription(e));
    }
}

// Empties the four hidden boxes; errors are traced.
void frmreswizscr3Form::clearresfrm7() {
    try {
        contentswhereto->setText(QString());
        contentsmodhowto->setText(QString());
        contentsziphowto->setText(QString());
        mirrtxt->setText(QString());
    } catch (const std::exception& e) {
        TraceError(e, where("clearresfrm7"));
    }
}

// Stores the destination in the shared strRestoreDestPath and shows it in contentswhereto.
void frmreswizscr3Form::fillresfrm7() {
    try {
        strRestoreDestPath = SelectedDestination(LocalTreeView);
        contentswhereto->setText(strRestoreDestPath);
    } catch (const std::exception& e) {
        TraceError(e, where("fillresfrm7"));
    }
}

namespace {
// "UNCOMP": a whole number, anything but 0 asks for uncompressing; text that is not a whole
// number asks for nothing.
bool uncompressSetting() {
    // Empty gives false. Otherwise the value is read again and trimmed: " 1 " gives true, "0"
    // false, and "yes" false because toLong fails.
    const QString value = Transfer->Trf_ReadUserProfile(QStringLiteral("UNCOMP"));
    if (value.isEmpty()) return false;
    bool ok = false;
    const long n =
        platform::Trim(Transfer->Trf_ReadUserProfile(QStringLiteral("UNCOMP"))).toLong(&ok);
    return ok && n != 0;
}
}  // namespace

// Undoes ConfiremRestore's lockout after an exception. If the window is gone, e.g. after the error
// 364 thrown when it was closed mid-restore, only the flag and the main window's pointer are
// reset.
void frmreswizscr3Form::recoverAfterFailure() {
    bRestoreRunning = false;
    step([&] { Ruzud->setMousePointer(forms::vbDefault); });
    if (!IsLoaded()) return;
    step([&] { wiz_res3_back->setEnabled(true); });
    step([&] { wiz_res3_cancel->setEnabled(true); });
    step([&] { wiz_res3_next->setEnabled(true); });
    step([&] { setEnabled(true); });
    step([&] { setMousePointer(forms::vbDefault); });
}

// Locks the window, hides it and runs the engine. It reports a failure, clears the restore item
// set, re-enables the buttons, offers the log and leaves the wizard. Incremental and mirror are
// always false here; only uncompress comes from the profile.
void frmreswizscr3Form::ConfiremRestore() {
    try {
        setMousePointer(forms::vbHourglass);
        wiz_res3_back->setEnabled(false);
        wiz_res3_cancel->setEnabled(false);
        wiz_res3_next->setEnabled(false);
        setEnabled(false);
        setMousePointer(forms::vbHourglass);

        const bool incremental = false, mirror = false;
        const bool uncompress = uncompressSetting();

        // The flag is raised only after the window is disabled, and cleared again after
        // Cont_Restore returns.
        bRestoreRunning = true;
        Hide();
        // Recomputed from the tree just before the engine runs.
        strRestoreDestPath = SelectedDestination(LocalTreeView);
        Ruzud->setMousePointer(forms::vbHourglass);

        // A reason told after this restore is this restore's own, and so is the log offered.
        strEngineError.clear();
        // Marked before the restore so RestoreSessionLog can tell a log written by this run from
        // an older one.
        const RestoreLogMark logMark = MarkRestoreLog();
        // A status of 1 counts as completed; any other value is reported as stopped or failed
        // below.
        const short status =
            clsController->Cont_Restore(wizard->Wiz_GetlocalSelectedItempath(), uncompress,
                                        incremental, mirror, false, false, true, false);
        // The wrapper clears the flag after every restore it ran; one it did not run leaves it.
        bRestoreRunning = false;
        // Closed during the restore: the throw leads to the catch, where recoverAfterFailure
        // returns early.
        if (!IsLoaded())
            throw VbError(364, QStringLiteral("The window was closed during the restore"));
        if (status != 1) {
            // Stopped or failed: the user hears why, in the engine's words.
            const QString reason = dav_geterrorstring();
            QString text = QStringLiteral("The restore was not completed.");
            if (!reason.isEmpty()) text += QStringLiteral("\r\nReason: ") + reason;
            // The log line replaces the message's "\r\n" with a space so it stays on one line.
            Options->Opt_WriteInto_TransferLog(
                QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")), 2);
            MesgBox->MessageBox(text, 3, 0, strProductTitle);
        }
        // Runs after success and failure alike, so the next restore starts from an empty item set.
        Transfer->Trf_ClearEnumRestoreItemSet();

        wiz_res3_back->setEnabled(true);
        wiz_res3_cancel->setEnabled(true);
        wiz_res3_next->setEnabled(true);
        setEnabled(true);
        Hide();
        setMousePointer(forms::vbDefault);

        // A minimized main window picks question 132 over 133. It also leaves the wizard without
        // reopening the search window or unloading this one.
        const bool minimized = Ruzud->WindowState() == forms::vbMinimized;
        const int question = minimized ? 132 : 133;
        // The log is offered only when this restore wrote one: an earlier restore's log is not
        // this one's, and a log that could not be written is said, with the engine's reason.
        QString noLog;
        const QString log = RestoreSessionLog(logMark, &noLog);
        if (log.isEmpty()) {
            Options->WriteTrace(QStringLiteral("Restore without a session log: ") + noLog);
            MesgBox->MessageBox(NoRestoreLogText(noLog), 3, 0, strProductTitle);
        } else if (MesgBox->MessageBox(GetMessageText(question), 1, 2, strProductTitle) == 6) {
            openSessionLog(log);
        }

        bool flag = true;
        if (minimized) {
            Ruzud->setMousePointer(forms::vbDefault);
            ExitWizard(this, flag);
            return;
        }
        // A search-started restore returns to the search window, shown modally; the flag is
        // cleared once that Show returns.
        if (bRestoreFromSearch) {
            frmSearchRemote->setMousePointer(forms::vbDefault);
            frmSearchRemote->Show(forms::vbModal, Ruzud.instance());
            bRestoreFromSearch = false;
        }
        Ruzud->setMousePointer(forms::vbDefault);
        ExitWizard(this, flag);
        // Unload comes after ExitWizard, so Form_Unload runs with the wizard already being left.
        Unload();
    } catch (const std::exception& e) {
        // Every exception is only traced; the user is not told here, and recoverAfterFailure gives
        // back the controls.
        Options->WriteTrace(
            QStringLiteral("Error in procedure ConfiremRestore of form frmreswizscr3. Reason: ") +
            ErrDescription(e));
        recoverAfterFailure();
    }
}
