// The search window: its controls, opening and automatic start, the result list's check marks
// and select-all box, restore and delete of the checked results, and the ways to close it.
// The search run is in frmSearchRemoteRun.cpp, the skin and layout in frmSearchRemoteLayout.cpp.
#include "remoteops/frmSearchRemote.h"

#include <QSizeGrip>

#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/modGeneral.h"
#include "platform/Locale.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"
#include "remoteops/RemoteDelete.h"
#include "restore/frmreswizscr3.h"

// Other files use this reference to load, show and test the search window.
forms::FormRef<frmSearchRemoteForm> frmSearchRemote;

namespace {
using vb::step;

constexpr unsigned kWindowBack = 0xF6F6F6;
constexpr unsigned kButtonBack = 0xF6F6F6;
// The main window's search box gets this text back when the window closes, together with its grey
// italic look.
const QString kPlaceholder = QStringLiteral("Search for files/folders");

// Button indexes of paintButtons.
enum { kSearch = 0, kStop = 1, kDelete = 2, kRestore = 3, kClose = 4 };
}  // namespace

// The window has no border, so its own caption bar and title buttons drag and close it. KeyPreview
// lets Form_KeyDown and Form_KeyUp see keys before the focused control does.
frmSearchRemoteForm::frmSearchRemoteForm() : Form(QStringLiteral("frmSearchRemote")) {
    BorderStyle = 0;
    KeyPreview = true;
    StartUpPosition = forms::vbStartUpScreen;
}

// Each button is a picture face with a caption label inside it. Hovering the caption repaints
// every button with this one highlighted. A release on either the face or the caption runs the
// command picked by index.
void frmSearchRemoteForm::makeButton(forms::PictureBox*& face, forms::Label*& caption,
                                     const QString& name, const QString& text, int width,
                                     int index) {
    Make(face, name);
    Make(caption, QStringLiteral("lbl_") + name, face->container());
    SetUpPictureButton(face, caption, text, width, kButtonBack);
    caption->onMouseMove = [this, index](int, int, float, float) { paintButtons(index); };
    // The caption passes its release on to its button. Stop Search acts on any button; the
    // others not on the right one.
    auto release = [this, index](int Button, int, float, float) {
        if (Button == forms::vbRightButton && index != kStop) return;
        switch (index) {
            case kSearch:
                cmdOK_Click();
                break;
            case kStop:
                cmd_Refresh_Click();
                break;
            case kDelete:
                DeleteCheckedResults();
                break;
            case kRestore:
                RestoreCheckedResults();
                break;
            default:
                CloseSearchWindow();
                break;
        }
    };
    caption->onMouseUp = release;
    face->onMouseUp = release;
}

void frmSearchRemoteForm::CreateControls() {
    // Later controls are placed from this width and height, so the size must be set before any of
    // them.
    Move(Left(), Top(), 10245, 7920);
    setBackColor(kWindowBack);

    // These five picture boxes are created auto-sized and hidden. Nothing in this file shows them.
    for (auto [slot, name] :
         {std::pair{&piccentre, "piccentre"}, std::pair{&picleft, "picleft"},
          std::pair{&picright, "picright"}, std::pair{&PicturePaintBottom, "PicturePaintBottom"},
          std::pair{&PicturePaintBottomRt, "PicturePaintBottomRt"}}) {
        Make(*slot, QString::fromLatin1(name));
        (*slot)->setAutoSize(true);
        (*slot)->setVisible(false);
    }

    Make(lblCapbar, QStringLiteral("lblCapbar"));
    lblCapbar->Move(0, 0, Width() - 400, 480);
    // Moving the mouse over the caption bar or the title hands the button state to CaptionDrag,
    // which stands in for the missing system border.
    lblCapbar->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    Make(lblTitle, QStringLiteral("lblTitle"));
    lblTitle->setTitlesWindow(true);  // the window system shows the title the window shows
    lblTitle->Move(600, 90, 6000, 300);
    lblTitle->setFontName(QStringLiteral("Arial"));
    lblTitle->setFontSize(9.75);
    lblTitle->setFontBold(true);
    lblTitle->setUseMnemonic(false);
    lblTitle->onMouseMove = [this](int b, int, float, float) { CaptionDrag(this, b); };

    Make(PicClose, QStringLiteral("PicClose"));
    SetUpTitleButton(PicClose, Width() - 575, 90, 375, 240, QStringLiteral("Close"));
    // The title's Close resets the main search box, then stops the search and unloads. Form_Unload
    // then sets the stop flags again.
    PicClose->onClick = [this] {
        ResetMainSearchBox();
        StopAndClose();
    };
    Make(PicHelp, QStringLiteral("PicHelp"));
    SetUpTitleButton(PicHelp, Width() - 1000, 90, 375, 240, QStringLiteral("Help"));
    PicHelp->onClick = [this] { PicHelp_Click(); };

    Make(picTitleinfo, QStringLiteral("picTitleinfo"));
    picTitleinfo->Move(225, 630, 480, 480);
    picTitleinfo->setBackStyle(0);
    Make(imgTitleinfo, QStringLiteral("imgTitleinfo"));
    imgTitleinfo->Move(225, 630, 480, 480);
    imgTitleinfo->setVisible(false);

    // This sets up the plain labels in Tahoma 8.25 with mnemonics off, so an "&" in a caption
    // shows as it is.
    auto text = [this](forms::Label*& slot, const char* name, int l, int t, int w, int h,
                       const QString& caption) {
        Make(slot, QString::fromLatin1(name));
        slot->Move(l, t, w, h);
        slot->setFontName(QStringLiteral("Tahoma"));
        slot->setFontSize(8.25);
        slot->setUseMnemonic(false);
        slot->setCaption(caption);
    };
    text(Label1, "Label1", 900, 600, 7000, 240,
         QStringLiteral("Enter full or partial file/folder name or wildchar characters"));

    Make(txt_Searchkey, QStringLiteral("txt_Searchkey"));
    // The key box stops 4095 short of the right edge, leaving room for the Search button placed at
    // Width() - 2000.
    txt_Searchkey->Move(900, 840, Width() - 4095, 330);
    txt_Searchkey->setFontName(QStringLiteral("Tahoma"));
    txt_Searchkey->setFontSize(9);

    text(lblscrch, "lblscrch", 900, 1270, 900, 240, QStringLiteral("Search in:"));
    lblscrch->setFontBold(true);
    Make(lblSearchpath, QStringLiteral("lblSearchpath"));
    lblSearchpath->Move(1850, 1270, Width() - 4000, 240);
    lblSearchpath->setFontName(QStringLiteral("Tahoma"));
    lblSearchpath->setFontSize(8.25);

    text(lbl_Searching, "lbl_Searching", 900, 1800, 6900, 420, QString());
    lbl_Searching->setWordWrap(true);
    Make(Animation1, QStringLiteral("Animation1"));
    Animation1->Move(7950, 1755, 1500, 405);
    Animation1->setVisible(false);

    Make(lvw_SearchResult, QStringLiteral("lvw_SearchResult"));
    // The list takes the width less 795 and the height less 3570, which leaves the band at
    // Height() - 800 for the select-all box and the bottom buttons.
    lvw_SearchResult->Move(225, 2250, Width() - 795, Height() - 3570);
    lvw_SearchResult->setCheckboxes(true);
    lvw_SearchResult->setFontName(QStringLiteral("Tahoma"));
    lvw_SearchResult->setFontSize(8.25);
    lvw_SearchResult->onBeforeItemCheck = [this](forms::ListItem* it, bool c, bool& cancel) {
        lvw_SearchResult_BeforeItemCheck(it, c, cancel);
    };
    lvw_SearchResult->onItemCheck = [this](forms::ListItem* it) { lvw_SearchResult_ItemCheck(it); };

    // The count labels are only ever cleared or hidden: the window shows no count.
    text(lblDispItems, "lblDispItems", Width() - 4605, Height() - 1140, 3000, 240,
         QStringLiteral("Number of items found: "));
    lblDispItems->setVisible(false);
    text(LblDisplayNumFiles, "LblDisplayNumFiles", 225, Height() - 1140, 3000, 240,
         QStringLiteral("Number of items found: "));
    LblDisplayNumFiles->setVisible(false);
    for (auto [slot, name] : {std::pair{&lblBack, "lblBack"}, std::pair{&lblNext, "lblNext"}}) {
        Make(*slot, QString::fromLatin1(name));
        (*slot)->Move(0, 0, 240, 240);
        (*slot)->setVisible(false);
    }

    // The box stays disabled until there are rows. Form_Activate and a delete enable it by the
    // list's count.
    Make(chkSelectAll, QStringLiteral("chkSelectAll"));
    chkSelectAll->Move(225, Height() - 800, 1800, 300);
    chkSelectAll->setCaption(QStringLiteral("Select &All"));
    chkSelectAll->setBackColor(kWindowBack);
    chkSelectAll->setFontName(QStringLiteral("Tahoma"));
    chkSelectAll->setFontSize(8.25);
    chkSelectAll->setEnabled(false);
    chkSelectAll->onClick = [this] { chkSelectAll_Click(); };
    // This hidden check box works as a switch: while it is checked, BeforeItemCheck cancels every
    // check change in the list.
    Make(chkCancelCheckChange, QStringLiteral("chkCancelCheckChange"));
    chkCancelCheckChange->Move(0, 0, 200, 200);
    chkCancelCheckChange->setVisible(false);

    makeButton(cmdOK, lbl_cmdOK, QStringLiteral("cmdOK"), QStringLiteral("&Search"), 1500, kSearch);
    makeButton(cmd_Refresh, lbl_cmd_Refresh, QStringLiteral("cmd_Refresh"),
               QStringLiteral("Sto&p Search"), 1500, kStop);
    // Stop Search starts hidden and disabled, on the same spot as Search.
    cmd_Refresh->setVisible(false);
    cmd_Refresh->setEnabled(false);
    makeButton(CmdDeleteFullpath, lbl_CmdDeleteFullpath, QStringLiteral("CmdDeleteFullpath"),
               QStringLiteral("&Delete"), 1095, kDelete);
    makeButton(wiz_res3_next, lbl_wiz_res3_next, QStringLiteral("wiz_res3_next"),
               QStringLiteral("&Restore"), 1095, kRestore);
    makeButton(cmd_cancel, lbl_cmd_cancel, QStringLiteral("cmd_cancel"), QStringLiteral("&Close"),
               1095, kClose);
    for (forms::PictureBox* b : {cmdOK, cmd_Refresh}) b->Move(Width() - 2000, 825);
    CmdDeleteFullpath->Move(Width() - 4095, Height() - 800);
    wiz_res3_next->Move(Width() - 2850, Height() - 800);
    cmd_cancel->Move(Width() - 1620, Height() - 800);
    CmdDeleteFullpath->setToolTipText(QStringLiteral("Delete the checked results"));
    wiz_res3_next->setToolTipText(QStringLiteral("Restore the checked results"));

    // The grip in the bottom-right corner resizes the window, which has no system border.
    auto* grip = new QSizeGrip(window());
    grip->resize(14, 14);
    grip->setObjectName(QStringLiteral("sizeGrip"));
    grip->show();
}

void frmSearchRemoteForm::Form_Load() {
    setCaption(strProductTitle);
    step([&] {
        // The first three columns are path, size and date. The last two have zero width, so
        // whatever they hold is not shown.
        lvw_SearchResult->AddColumn(QString(), QStringLiteral("File/Folder Path"), 4545);
        lvw_SearchResult->AddColumn(QString(), QStringLiteral("Size"), 1000, forms::lvwColumnRight);
        // Wide enough for a date and time with its AM/PM and the display zone's name (up to
        // four letters) in the list's font.
        const QString widest = platform::FormatGeneralDate(
                                   QDateTime(QDate(2026, 12, 28), QTime(22, 58, 58), Qt::UTC)) +
                               QStringLiteral(" WWWW");
        // The date column is the sample's measured width plus 16 pixels, in twips, but never under
        // 2400. For example, a sample 180 px wide gives max(2400, PxToTwipsX(196)).
        const int px = lvw_SearchResult->view()->fontMetrics().horizontalAdvance(widest) + 16;
        lvw_SearchResult->AddColumn(QString(), QStringLiteral("Modified Date"),
                                    std::max(2400, forms::PxToTwipsX(px)));
        lvw_SearchResult->AddColumn(QString(), QString(), 0);
        lvw_SearchResult->AddColumn(QString(), QString(), 0);
    });
    step([&] {
        // Images are copied from the main window's tree image list in the same order, so an index
        // means the same picture in both lists.
        QList<QIcon> icons;
        forms::ImageList* list = Ruzud->ImageListColTree;
        for (int i = 1; i <= list->Count(); ++i)
            icons << QIcon(list->ListImages(i).Picture.pixmap());
        lvw_SearchResult->setImages(icons);
    });
    step(
        [&] { setIcon(Ruzud->ImageList4QM->ListImages(QStringLiteral("quillmere_ico")).Picture); });
    step(
        [&] { AssignListPicture(picTitleinfo, Ruzud->ImageList4QM, QStringLiteral("kx_search")); });
    step([&] {
        const forms::StdPicture& pic =
            Ruzud->ImageList4QM->ListImages(QStringLiteral("kx_search")).Picture;
        // The picture is assigned only when its handle differs from the one already shown.
        if (imgTitleinfo->Picture().Handle() != pic.Handle()) imgTitleinfo->setPicture(pic);
    });
    step([&] { AssignListPicture(PicClose, Ruzud->ImageList1QM, QStringLiteral("kx_close")); });
    step([&] { AssignListPicture(PicHelp, Ruzud->ImageList1QM, QStringLiteral("kx_help")); });
    lblTitle->setCaption(QStringLiteral("Search Orvane for Quillmere Account"));
    lblTitle->setForeColor(kCaptionWhite);
    paintButtons(-1);
    lbl_Searching->setCaption(QString());
    lblDispItems->setCaption(QString());
    // The animation is opened now but left hidden and stopped. If the file cannot be opened, the
    // load still goes on to the next steps.
    step([&] { Animation1->Open(AppPath() + QStringLiteral("/images/SearchQM.avi")); });
    Animation1->setVisible(false);
    step([&] { Animation1->Stop(); });

    // The select-all box starts armed, so its first click applies its state to the rows.
    bSelectAllActive = true;
    // Placement before the layout for the screen.
    lblTitle->setTop(110);
    lblscrch->Move(txt_Searchkey->Left(), txt_Searchkey->Top() + txt_Searchkey->Height() + 100);
    lblSearchpath->Move(lblscrch->Left() + lblscrch->Width() + 50, lblscrch->Top());
    txt_Searchkey->setTop(840);
    lbl_Searching->setTop(1800);
    Animation1->setTop(1755);
    lvw_SearchResult->setTop(2250);
    ResizecontrolDPI();
    bSkipActivateRefresh = true;
}

// Each activation enables the select-all box by whether the list has rows. Only an opening from
// the main screen starts a search, and only once, because the flag is cleared before RunSearch.
void frmSearchRemoteForm::Form_Activate() {
    step([&] { chkSelectAll->setEnabled(lvw_SearchResult->Count() > 0); });
    if (!bSearchFromMainScreen) return;
    bSearchFromMainScreen = false;
    lblDispItems->setCaption(QString());
    LblDisplayNumFiles->setCaption(QString());
    RunSearch();
    bSingleCall = false;
}

// All five buttons are repainted, the one at index hovered in its hover state. Passing -1 puts
// them all in normal state. Only Search and Stop Search get the medium picture key; the others
// pass an empty key.
void frmSearchRemoteForm::paintButtons(int hovered) {
    struct B {
        forms::PictureBox* face;
        forms::Label* caption;
        bool medium;
    } buttons[] = {{cmdOK, lbl_cmdOK, true},
                   {cmd_Refresh, lbl_cmd_Refresh, true},
                   {CmdDeleteFullpath, lbl_CmdDeleteFullpath, false},
                   {wiz_res3_next, lbl_wiz_res3_next, false},
                   {cmd_cancel, lbl_cmd_cancel, false}};
    for (int i = 0; i < 5; ++i) {
        const B& b = buttons[i];
        // A button not yet created is skipped, so this can run before CreateControls has made
        // every face.
        if (!b.face) continue;
        const bool hover = i == hovered;
        QString key =
            b.medium ? QString::fromLatin1(hover ? "button_med_ovr" : "button_med_enb") : QString();
        step([&] { SetButtonState(b.face, hover ? ButtonHover : ButtonNormal, b.caption, key); });
    }
}

void frmSearchRemoteForm::Form_MouseMove(int, int, float, float) {
    paintButtons(-1);
}

void frmSearchRemoteForm::Form_KeyDown(int& KeyCode, int Shift) {
    // The Alt keys act on release; their press must not type the letter into the key box.
    for (char letter : {'s', 'p', 'd', 'r', 'c', 'a'})
        if (IsAltLetter(KeyCode, Shift, letter)) {
            KeyCode = 0;
            return;
        }
    // Enter anywhere in the window is swallowed and starts a search, unless a restore or search
    // job is already running.
    if (KeyCode != forms::vbKeyReturn) return;
    KeyCode = 0;
    if (!JobProgressCheck()) RunSearch();
}

// On release, Alt plus a letter runs its command. S searches, P stops, D deletes, R restores, C
// closes and A applies the select-all box. Alt+S calls RunSearch directly rather than through
// cmdOK_Click.
void frmSearchRemoteForm::Form_KeyUp(int& KeyCode, int Shift) {
    struct Key {
        char letter;
        void (frmSearchRemoteForm::*action)();
    } keys[] = {{'s', &frmSearchRemoteForm::RunSearch},
                {'p', &frmSearchRemoteForm::cmd_Refresh_Click},
                {'d', &frmSearchRemoteForm::DeleteCheckedResults},
                {'r', &frmSearchRemoteForm::RestoreCheckedResults},
                {'c', &frmSearchRemoteForm::CloseSearchWindow},
                {'a', &frmSearchRemoteForm::ApplySelectAll}};
    for (const Key& k : keys)
        if (IsAltLetter(KeyCode, Shift, k.letter)) {
            KeyCode = 0;
            (this->*k.action)();
            return;
        }
}

void frmSearchRemoteForm::PicHelp_Click() {
    step([&] { ShowHelpFile(this, kHelpSearch); });
}

// ---- Buttons ----

void frmSearchRemoteForm::cmdOK_Click() {
    // While a search started from here has not returned, a further click on Search does nothing.
    // The flag is cleared when RunSearch returns.
    if (bSingleCall) return;
    bSingleCall = true;
    RunSearch();
    bSingleCall = false;
}

void frmSearchRemoteForm::cmd_Refresh_Click() {
    // The list is refreshed only if stopping the search left the window loaded.
    StopSearch();
    if (IsLoaded()) lvw_SearchResult->Refresh();
}

// ---- The result list ----

void frmSearchRemoteForm::lvw_SearchResult_BeforeItemCheck(forms::ListItem* item, bool newChecked,
                                                           bool& Cancel) {
    // Tag holds "1" for checked and "0" for clear. ItemCheck, ApplySelectAll and
    // collectCheckedRows read it instead of the row's check state.
    item->Tag = newChecked ? QStringLiteral("1") : QStringLiteral("0");
    if (chkCancelCheckChange->Value() == forms::vbChecked) Cancel = true;
}

void frmSearchRemoteForm::lvw_SearchResult_ItemCheck(forms::ListItem*) {
    step([&] {
        bool anyClear = false;
        // The scan stops at the first clear row.
        for (int i = 1; i <= lvw_SearchResult->Count() && !anyClear; ++i)
            anyClear = lvw_SearchResult->Item(i)->Tag == QLatin1String("0");
        // The box's click then applies its state to the rows (a checked box over checked rows
        // changes nothing) or, cleared by the window, only resets the flag.
        bSelectAllActive = !anyClear;
        chkSelectAll->setValue(anyClear ? forms::vbUnchecked : forms::vbChecked);
    });
}

// When the box is checked, or cleared while armed, its value is applied to every row. When it was
// cleared by ItemCheck after a row was cleared, the flag is disarmed, and this click only re-arms
// it and leaves the rows alone.
void frmSearchRemoteForm::chkSelectAll_Click() {
    try {
        if (chkSelectAll->Value() == forms::vbChecked) bSelectAllActive = true;
        if (bSelectAllActive) {
            if (lvw_SearchResult->Count() > 0) ApplySelectAll();
        } else {
            bSelectAllActive = true;
        }
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error Reason :") + ErrDescription(e) +
                            QStringLiteral("in procedure chkSelectAll_Click of Form search"));
    }
}

void frmSearchRemoteForm::ApplySelectAll() {
    try {
        const int n = lvw_SearchResult->Count();
        for (int i = 1; i <= n; ++i) {
            // The box is read again for each row, so a click handled during the pause below
            // changes the rows that remain.
            const bool check = chkSelectAll->Value() == forms::vbChecked;
            forms::ListItem* row = lvw_SearchResult->Item(i);
            row->setChecked(check);
            row->Tag = check ? QStringLiteral("1") : QStringLiteral("0");
            // Events run after every fifth row. A list of 12 rows, for example, pauses after rows
            // 5 and 10.
            if (i % 5 == 0) {
                DoEvents();
                // The window may have been closed, or the list emptied, meanwhile.
                if (!IsLoaded() || lvw_SearchResult->Count() != n) return;
            }
        }
    } catch (...) {
        Options->WriteTrace(QStringLiteral("Error in checkbox operation of search form"));
    }
}

// ---- Restore and delete of the checked results ----

QString frmSearchRemoteForm::filesRoot() {
    // For a user "u", this gives "/users/u/Files/". Result rows hold paths relative to it.
    return QStringLiteral("/users/") + strUserName + QStringLiteral("/Files/");
}

// The message is shown with the message box's Close hidden. Close is shown again afterwards, and
// focus goes back to Search if the window is still open.
void frmSearchRemoteForm::refuseEmptyList(int message) {
    step([&] { MesgBox->MsgClose->setVisible(false); });
    MesgBox->MessageBox(GetMessageText(message), 2, 0, strProductTitle);
    step([&] { MesgBox->MsgClose->setVisible(true); });
    if (IsLoaded()) step([&] { cmdOK->SetFocus(); });
}

// The shared item set is rebuilt from rows whose Tag is "1" and whose text is not blank. Row
// "docs/a.txt" for user "u" gives "F_/users/u/Files/docs/a.txt". The delete run strips the first
// two characters, and the "F_" sends the entry to the file delete rather than the folder delete.
void frmSearchRemoteForm::collectCheckedRows(double* total) {
    Transfer->Trf_ClearEnumRestoreItemSet();
    for (int i = 1; i <= lvw_SearchResult->Count(); ++i) {
        forms::ListItem* row = lvw_SearchResult->Item(i);
        if (row->Tag != QLatin1String("1") || platform::Trim(row->Text()).isEmpty()) continue;
        // Every result is a file, whether or not its name has a dot; its path stands as it is
        // (a name may begin with blanks).
        colRestoreItemSet.Add(QStringLiteral("F_") + filesRoot() + row->Text());
        // When a total is given, each added row's size column is summed into it in bytes.
        if (total) *total += GetSizeinBytes(row->SubItems(1));
    }
}

// This refuses while a job runs. Otherwise it shows the hourglass and lets events run twice, and
// goes on only if the window is still loaded. The caller puts the pointer back.
bool frmSearchRemoteForm::startRowCommand() {
    if (JobProgressCheck()) return false;
    setMousePointer(forms::vbHourglass);
    DoEvents();
    DoEvents();
    return IsLoaded();
}

void frmSearchRemoteForm::RestoreCheckedResults() {
    if (!startRowCommand()) return;
    if (lvw_SearchResult->Count() == 0) {
        refuseEmptyList(169);
    } else {
        // The flag stays set through the modal restore wizard and is cleared only after it
        // returns.
        bRestoreFromSearch = true;
        dRestoreSetSize = 0;
        collectCheckedRows(&dRestoreSetSize);
        if (colRestoreItemSet.Count() == 0) {
            MesgBox->MessageBox(GetMessageText(170), 0, 0, strProductTitle);
        } else {
            frmreswizscr3->Load();
            // The search window hides before the wizard is shown modally over the main window.
            // Nothing here shows it again.
            Hide();
            frmreswizscr3->Show(forms::vbModal, Ruzud.instance());
        }
    }
    DoEvents();
    DoEvents();
    bRestoreFromSearch = false;
    if (IsLoaded()) setMousePointer(forms::vbDefault);
}

// A delete request that arrives while a job runs is dropped silently. DeleteCheckedResults would
// also call JobProgressCheck.
void frmSearchRemoteForm::DeleteCheckedWhenIdle() {
    if (!JobProgressCheck()) DeleteCheckedResults();
}

void frmSearchRemoteForm::DeleteCheckedResults() {
    if (!startRowCommand()) return;
    if (lvw_SearchResult->Count() == 0) {
        refuseEmptyList(166);
    } else {
        // While this flag is set, the delete run passes each path through objTextConv before the
        // engine call.
        bDeleteFromSearch = true;
        collectCheckedRows(nullptr);
        if (colRestoreItemSet.Count() == 0) {
            MesgBox->MessageBox(GetMessageText(167), 0, 0, strProductTitle);
        } else {
            // Rows leave the list only for what this delete removed; a delete window closed
            // before its run leaves nothing to prune.
            DeletedEntries().clear();
            // The main window runs the delete. Afterwards, what the engine removed is read back
            // from DeletedEntries.
            Ruzud->DeleteRemotecontents();
            // Only what the engine deleted leaves the list.
            if (IsLoaded()) {
                // The returned paths are used to find and drop the matching result rows.
                const QStringList deleted = DeletedPathsBelow(filesRoot());
                // Rows are removed from last to first, so a removal does not shift the rows still
                // to be checked. The loop ends at once if nothing was deleted.
                for (int i = lvw_SearchResult->Count(); i >= 1 && !deleted.isEmpty(); --i) {
                    if (IsDeletedPath(deleted, lvw_SearchResult->Item(i)->Text()))
                        lvw_SearchResult->Remove(i);
                }
                // Once the last row is gone, the select-all box is disabled again.
                chkSelectAll->setEnabled(lvw_SearchResult->Count() > 0);
            }
        }
    }
    DoEvents();
    DoEvents();
    if (IsLoaded()) setMousePointer(forms::vbDefault);
    // The flag is cleared only after the delete and the pruning, and whether or not the window is
    // still loaded.
    bDeleteFromSearch = false;
}

// ---- Closing ----

void frmSearchRemoteForm::ResetMainSearchBox() {
    // The main window or its box may already be gone, for example at shutdown, and then nothing is
    // reset.
    if (!Ruzud.IsLoaded() || !Ruzud->txtSearchText) return;
    forms::UniTextBoxEx* box = Ruzud->txtSearchText;
    step([&] { box->setText(kPlaceholder); });
    step([&] { box->setForeColor(0xC0C0C0); });
    step([&] { box->setFontItalic(true); });
}

// The stop flags are set, and events run twice so a running search sees them. If the window is
// still loaded, the idle look and the main search box are restored before unloading.
void frmSearchRemoteForm::CloseSearchWindow() {
    bSearchStop = true;
    bSearchRunning = false;
    DoEvents();
    DoEvents();
    if (!IsLoaded()) return;
    showIdle();
    ResetMainSearchBox();
    Unload();
}

void frmSearchRemoteForm::StopAndClose() {
    StopSearch();
    Unload();
}

// The stop flags are set again, because an unload may arrive without CloseSearchWindow.
// Incrementing runToken_ changes the token of the current run. The captions and animation are
// reset, and the buttons and key box are left usable for the next load.
void frmSearchRemoteForm::Form_Unload(int&) {
    bSearchStop = true;
    bSearchRunning = false;
    ++runToken_;
    DoEvents();
    DoEvents();
    step([&] { lbl_Searching->setCaption(QString()); });
    step([&] { LblDisplayNumFiles->setCaption(QString()); });
    step([&] {
        Animation1->setVisible(false);
        Animation1->Stop();
    });
    step([&] {
        for (forms::PictureBox* b : {CmdDeleteFullpath, wiz_res3_next, cmdOK}) b->setEnabled(true);
        txt_Searchkey->setLocked(false);
    });
}
