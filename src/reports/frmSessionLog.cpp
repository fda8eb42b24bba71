/*
 * Runs the Session Log window: it reads the session log names from the Session folder into
 * colSessionFiles, shows them fifty rows to a page sorted on a hidden key column, and lets the
 * user view the selected log or delete the checked ones. Form_Load sets up the pictures and calls
 * showFirstPage(true), which reads the folder inside a ListingScope so that listing_ stays set for
 * the whole reading. Because that reading lets events run, the view, delete, paging, sort and
 * select-all handlers return at once while listing_ is set. Paging keeps only nPageEnd and
 * nPageSize and rebuilds the rows from the collection through FindSessionFiles on every move. A
 * delete walks the checked rows, reads the folder afresh through showFirstPage(false), and then
 * re-applies the states that depend on whether the list has rows.
 */
#include "reports/frmSessionLog.h"

#include <utility>

#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/ArtworkReports.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/WindowKit.h"
#include "core/clsRounder.h"
#include "core/modGeneral.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/forms/KeyCodes.h"
#include "reports/SessionLogs.h"

forms::FormRef<frmSessionLogForm> frmSessionLog;
bool bSessionLogMode1 = false;
bool bSessionLogMode2 = false;
bool bSessionLogMode3 = false;

namespace {
using vb::step;

const QString kOwner = QStringLiteral(" of Form frmSessionLog");
// Builds the location text for TraceError: where("Form_Load") gives "in procedure Form_Load of
// Form frmSessionLog".
QString where(const char* proc) {
    return QStringLiteral("in procedure ") + QLatin1String(proc) + kOwner;
}

// Background colour of the window, also given to the picture buttons and to the Select All box so
// they blend in.
constexpr unsigned kWindowBack = 0xF6F6F6;
// Shared top of the bottom row: Select All and the three picture buttons.
constexpr int kButtonsTop = 7215;
// Shared top of the page caption and the two paging arrows.
constexpr int kPagingTop = 6800;
// Button indices shared by makeButton's release handler and paintButtons; paintButtons takes -1
// for no hovered button.
enum { kView = 0, kDelete = 1, kClose = 2 };

// Column widths of the list, in twips; the last column holds the sort key and stays hidden.
constexpr int kTypeWidth = 1000, kStartWidth = 3000, kDescriptionWidth = 5000;

// Runs while the window's reading flag is set, and clears it however the work ends.
class ListingScope {
  public:
    // Sets the flag on construction; the destructor clears it, so an exception or early return out
    // of the scope still ends the reading state.
    explicit ListingScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~ListingScope() { flag_ = false; }
    // Copying is forbidden: a copy's destructor would clear the flag while the first scope is
    // still open.
    ListingScope(const ListingScope&) = delete;
    ListingScope& operator=(const ListingScope&) = delete;

  private:
    bool& flag_;
};

// Shows message text number `number` with the product title; the window uses numbers 175 to 178.
void showMessage(int number) {
    MesgBox->MessageBox(GetMessageText(number), 0, 0, strProductTitle);
}
}  // namespace

// KeyPreview lets Form_KeyDown and Form_KeyUp see keys before the focused control does; the window
// has no border and no taskbar entry.
frmSessionLogForm::frmSessionLogForm() : Form(QStringLiteral("frmSessionLog")) {
    BorderStyle = 0;
    ShowInTaskbar = false;
    KeyPreview = true;
    StartUpPosition = forms::vbStartUpOwner;
}

// Builds one picture button: a face plus a caption label placed in the face's container, both
// carrying the same tooltip and both running the command for `index` on release.
void frmSessionLogForm::makeButton(forms::PictureBox*& face, forms::Label*& caption,
                                   const QString& name, const QString& text, int left, int width,
                                   int index) {
    Make(face, name);
    face->Move(left, kButtonsTop);
    Make(caption, QStringLiteral("lbl_") + name, face->container());
    SetUpPictureButton(face, caption, text, width, kWindowBack);
    // The tooltip drops the mnemonic sign, so "&View Details" becomes "View Details".
    face->setToolTipText(QString(text).remove(QLatin1Char('&')));
    caption->setToolTipText(face->ToolTipText());
    // Hovering the caption repaints the buttons with this one highlighted.
    caption->onMouseMove = [this, index](int, int, float, float) { paintButtons(index); };
    // The caption passes its release on to its button. A release with the right button, or
    // away from the button, runs nothing.
    auto release = [this, index](int Button, int, float X, float Y, forms::Control* at) {
        if (Button == forms::vbRightButton || !MouseOverControl(at, X, Y)) return;
        if (index == kView)
            cmdView_Click();
        else if (index == kDelete)
            cmdDelete_Click();
        else
            cmdCloseSessionLog_Click();
    };
    // The pointers are captured by value, so each handler passes the control that actually
    // received the release to MouseOverControl.
    forms::Label* label = caption;
    caption->onMouseUp = [release, label](int b, int s, float x, float y) {
        release(b, s, x, y, label);
    };
    face->onMouseUp = [release, face](int b, int s, float x, float y) {
        release(b, s, x, y, face);
    };
}

void frmSessionLogForm::CreateControls() {
    // 10125 by 7875 twips; the list spans 225 to 9900 across, and the Close button ends at 8805 +
    // 1095 = 9900, so the button row lines up with the list's right edge.
    Move(Left(), Top(), 10125, 7875);
    setBackColor(kWindowBack);

    // Both paging image lists get the same pictures; setPaging reads only from ImageList1Zav.
    Make(ImageList1Zav, QStringLiteral("ImageList1Zav"));
    Make(ImageList1QM, QStringLiteral("ImageList1QM"));
    for (const auto& [key, pixmap] : artwork::PagingImages()) {
        ImageList1Zav->Add(key, pixmap);
        ImageList1QM->Add(key, pixmap);
    }
    Make(ImageListIcons, QStringLiteral("ImageListIcons"));
    for (const auto& [key, pixmap] : artwork::SessionLogIcons()) ImageListIcons->Add(key, pixmap);

    // The title band draws the caption "Session Log" together with the Help and Close pictures.
    Make(lblCapbar, QStringLiteral("lblCapbar"));
    Make(lblTitle, QStringLiteral("lblTitle"));
    lblTitle->setTitlesWindow(true);  // the window system shows the title the window shows
    Make(PicHelp, QStringLiteral("PicHelp"));
    Make(PicClose, QStringLiteral("PicClose"));
    SetUpWideTitleBand(this, lblCapbar, lblTitle, QStringLiteral("Session Log"), PicHelp, PicClose);
    PicHelp->onClick = [this] { PicHelp_Click(); };
    PicClose->onClick = [this] { PicClose_Click(); };

    Make(imgTitleinfo, QStringLiteral("imgTitleinfo"));
    imgTitleinfo->Move(225, 640, 480, 480);
    // Never seen: it stands outside the window.
    Make(picTitleinfo, QStringLiteral("picTitleinfo"));
    picTitleinfo->Move(-2000, 640, 480, 480);
    picTitleinfo->setBackStyle(0);
    picTitleinfo->setVisible(false);
    picTitleinfo->setToolTipText(QStringLiteral("Automatic Selection, Restore and Vantrel"));

    Make(lblTitleInfo, QStringLiteral("lblTitleInfo"));
    lblTitleInfo->Move(900, 900, 8900, 300);
    lblTitleInfo->setFontName(QStringLiteral("Tahoma"));
    lblTitleInfo->setFontSize(8.25);
    lblTitleInfo->setUseMnemonic(false);
    lblTitleInfo->setCaption(QStringLiteral("Logs of the restore operations"));

    Make(LstSessionLogView, QStringLiteral("LstSessionLogView"));
    LstSessionLogView->Move(225, 1700, 9675, 4980);
    // Checkboxes mark the rows that Delete acts on; the selection marks the row that View acts on,
    // and it stays visible without focus.
    LstSessionLogView->setCheckboxes(true);
    LstSessionLogView->setHideSelection(false);
    UseTahoma(LstSessionLogView->view());
    LstSessionLogView->AddColumn(QStringLiteral("Type"), QStringLiteral("Type"), kTypeWidth);
    LstSessionLogView->AddColumn(QStringLiteral("StartTime"), QStringLiteral("Start Time"),
                                 kStartWidth);
    LstSessionLogView->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"),
                                 kDescriptionWidth);
    LstSessionLogView->AddColumn(QStringLiteral("SCol"), QStringLiteral("SCol"), 0);
    {
        // The list's icons follow ImageListIcons' 1-based order from index 0, so FindSessionFiles
        // passes SessionLogIcon's value minus one.
        QList<QIcon> icons;
        for (int i = 1; i <= ImageListIcons->Count(); ++i)
            icons << QIcon(ImageListIcons->ListImages(i).Picture.pixmap());
        LstSessionLogView->setImages(icons);
    }
    LstSessionLogView->onColumnClick = [this](int c) { LstSessionLogView_ColumnClick(c); };
    LstSessionLogView->onItemCheck = [this](forms::ListItem* it) {
        LstSessionLogView_ItemCheck(it);
    };
    LstSessionLogView->onDblClick = [this] { LstSessionLogView_DblClick(); };

    Make(lblDispItems, QStringLiteral("lblDispItems"));
    lblDispItems->Move(6780, kPagingTop, 2550, 255);
    lblDispItems->setAlignment(1);
    lblDispItems->setFontName(QStringLiteral("Tahoma"));
    lblDispItems->setFontSize(8.25);
    lblDispItems->setUseMnemonic(false);
    Make(lblBack, QStringLiteral("lblBack"));
    lblBack->Move(9360, kPagingTop, 240, 240);
    lblBack->setBackStyle(0);
    lblBack->setMousePointer(forms::vbCustom);
    lblBack->setToolTipText(QStringLiteral("Previous page"));
    lblBack->onClick = [this] { lblBack_Click(); };
    Make(lblNext, QStringLiteral("lblNext"));
    lblNext->Move(9630, kPagingTop, 240, 240);
    lblNext->setBackStyle(0);
    lblNext->setMousePointer(forms::vbCustom);
    lblNext->setToolTipText(QStringLiteral("Next page"));
    lblNext->onClick = [this] { lblNext_Click(); };

    Make(chkSelectAll, QStringLiteral("chkSelectAll"));
    chkSelectAll->Move(225, kButtonsTop, 1800, 345);
    chkSelectAll->setCaption(QStringLiteral("&Select All"));
    chkSelectAll->setToolTipText(QStringLiteral("Select All"));
    chkSelectAll->setFontName(QStringLiteral("Tahoma"));
    chkSelectAll->setFontSize(8.25);
    chkSelectAll->onClick = [this] { chkSelectAll_Click(); };
    chkSelectAll->onMouseUp = [this](int b, int s, float x, float y) {
        chkSelectAll_MouseUp(b, s, x, y);
    };
    // Hidden box that only CancelCheckChangeSet reads.
    Make(chkCancelCheckChange, QStringLiteral("chkCancelCheckChange"));
    chkCancelCheckChange->Move(0, 0, 200, 200);
    chkCancelCheckChange->setCaption(QStringLiteral("CancelCheckChange"));
    chkCancelCheckChange->setVisible(false);

    // Buttons sit at 5595, 7200 and 8805, leaving gaps of 105 twips: 5595 + 1500 + 105 = 7200.
    makeButton(cmdView, lbl_cmdView, QStringLiteral("cmdView"), QStringLiteral("&View Details"),
               5595, 1500, kView);
    makeButton(cmdDelete, lbl_cmdDelete, QStringLiteral("cmdDelete"), QStringLiteral("&Delete Log"),
               7200, 1500, kDelete);
    makeButton(cmdCloseSessionLog, lbl_cmdCloseSessionLog, QStringLiteral("cmdCloseSessionLog"),
               QStringLiteral("&Close"), 8805, 1095, kClose);
}

void frmSessionLogForm::Form_Load() {
    // Stays false until every control is set up; after that, a failure in the first listing no
    // longer aborts the load.
    bool statesSet = false;
    try {
        setMousePointer(forms::vbHourglass);
        step([&] {
            const forms::StdPicture& logs =
                Ruzud->ImageList4QM->ListImages(QStringLiteral("kx_logs")).Picture;
            // The picture is replaced only when its handle differs from the one already shown.
            if (imgTitleinfo->Picture().Handle() != logs.Handle()) imgTitleinfo->setPicture(logs);
            AssignListPicture(picTitleinfo, Ruzud->ImageList4QM, QStringLiteral("kx_logs"));
        });
        step([&] { AssignListPicture(PicClose, Ruzud->ImageList1QM, QStringLiteral("kx_close")); });
        step([&] { AssignListPicture(PicHelp, Ruzud->ImageList1QM, QStringLiteral("kx_help")); });
        step([&] {
            setIcon(Ruzud->ImageList4QM->ListImages(QStringLiteral("quillmere_ico")).Picture);
        });
        PicHelp->setVisible(true);
        PicClose->setVisible(true);

        lblTitle->setForeColor(kCaptionWhite);
        lblTitle->setTop(110);
        imgTitleinfo->setTop(655);
        lblTitleInfo->setTop(920);
        LstSessionLogView->setTop(1740);
        lblDispItems->setTop(kPagingTop);
        lblBack->setTop(kPagingTop);
        lblNext->setTop(kPagingTop);
        chkSelectAll->setTop(kButtonsTop);
        chkSelectAll->setBackColor(kWindowBack);
        for (forms::PictureBox* b : {cmdView, cmdDelete, cmdCloseSessionLog})
            b->setTop(kButtonsTop);

        paintButtons(-1);
        // Arms Select All, so the first click on the box applies its value to every row.
        bSelectAllArmed = true;
        statesSet = true;
        showFirstPage(true);
    } catch (const std::exception& e) {
        if (!statesSet) {
            // A failure before the controls are ready ends the load here, before the DPI layout
            // and the pointer reset.
            TraceError(e, where("Form_Load"));
            return;
        }
    }
    if (!IsLoaded()) return;  // closed while the folder was read
    // The layout work runs only once the list is shown and the window is still open.
    step([&] { ResizecontrolDPI(); });
    step([&] {
        clsRounder rounder;
        rounder.SetImagetoScreen(this);
    });
    bSkipActivateRefresh = true;
    step([&] { Ruzud->setMousePointer(forms::vbDefault); });
    step([&] { setMousePointer(forms::vbDefault); });
}

// ---- Listing and paging ----

bool frmSessionLogForm::ListSessionFiles(StringCollection& EnumSessionFileList) {
    listingFailure_.clear();
    // Any special view leaves the collection empty and sets no failure text, so the window shows
    // an empty list with no message.
    if (bSessionLogMode1 || bSessionLogMode2 || bSessionLogMode3) return false;
    QStringList names;
    try {
        // The callback runs DoEvents during the reading, which is why listing_ guards the
        // handlers.
        names = ListSessionLogNames(SessionFolder(), [] { DoEvents(); });
    } catch (const std::exception& e) {
        // Nothing is listed, and the window says why: an empty list alone would say that there
        // are no logs.
        listingFailure_ = SessionLogsNotReadText(e);
        TraceError(e, where("ListSessionFiles"));
    }
    // On failure `names` is still empty, so nothing is added.
    for (const QString& name : names) EnumSessionFileList.Add(name);
    return false;
}

void frmSessionLogForm::FindSessionFiles(const StringCollection& EnumSessionFileList,
                                         long nStartIdx, long nEndIdx) {
    // Every page starts from an empty list; rows from the previous page are never kept.
    step([&] { LstSessionLogView->Clear(); });
    for (long i = nStartIdx; i <= nEndIdx; ++i) {
        step([&] {
            // An index outside 1..Count gives an empty name, so callers may pass an end past the
            // last log (as lblBack_Click does) and simply get fewer rows.
            const QString name = i >= 1 && i <= EnumSessionFileList.Count()
                                     ? EnumSessionFileList.Item(int(i))
                                     : QString();
            // Names without a space are not shown; the empty name from an out-of-range index also
            // stops here.
            if (!name.contains(QLatin1Char(' '))) return;
            // The row's own text stays empty: the columns come from its sub-items, and the Tag
            // keeps the file name that View and Delete need.
            forms::ListItem* row = LstSessionLogView->AddItem(QString(), QString());
            row->Tag = name;
            // A zero icon means the log kind has no picture, and the row is left without one.
            if (const int icon = SessionLogIcon(name)) row->setSmallIcon(icon - 1);
            row->setSubItems(2, SessionLogDescription(name));
            const QString start = SessionLogStartTime(name);
            row->setSubItems(1, start);
            // The hidden column holds a key derived from the start time; SortListview and most
            // header clicks sort on it.
            row->setSubItems(kSCol, SessionLogSortColumn(start));
        });
    }
}

// Shows a paging arrow as usable or not: picture, enabled state and, only when usable, visibility.
void frmSessionLogForm::setPaging(forms::PictureBox* button, bool usable, const char* usableKey,
                                  const char* unusableKey) {
    step([&] {
        AssignListPicture(button, ImageList1Zav,
                          QString::fromLatin1(usable ? usableKey : unusableKey));
    });
    step([&] { button->setEnabled(usable); });
    // An unusable arrow keeps its current visibility: one hidden on an empty list stays hidden,
    // and a visible one shows the disabled picture.
    if (usable) step([&] { button->setVisible(true); });
}

void frmSessionLogForm::showFirstPage(bool onLoad) {
    {
        // listing_ is set only for the reading itself and is cleared at the end of this block,
        // before the page is built.
        ListingScope reading(listing_);
        if (onLoad) step([&] { LstSessionLogView->Clear(); });
        nPageEnd = 0;
        // The page size is reset with every fresh reading.
        nPageSize = 50;
        ClearBacksetData(colSessionFiles);
        ListSessionFiles(colSessionFiles);
    }
    if (!IsLoaded()) return;  // closed while the folder was read
    // A folder that could not be read is said once the page shows what is known: no logs.
    const QString failure = std::exchange(listingFailure_, QString());
    auto tellFailure = [&] {
        // Nothing is shown if the window was closed in the meantime.
        if (!failure.isEmpty() && IsLoaded())
            step([&] { MesgBox->MessageBox(failure, 3, 0, strProductTitle); });
    };
    const long n = colSessionFiles.Count();
    // Example: n = 30 shows rows 1 to 30 with caption (1, 30, 30) and nPageEnd stays 0; n = 120
    // shows rows 1 to 50, caption (1, 50, 120), and nPageEnd becomes 50.
    if (n <= nPageSize) {
        if (n != 0) {
            FindSessionFiles(colSessionFiles, 1, n);
        } else {
            // The list shows what the folder holds now: rows left from before a delete whose
            // logs have all gone meanwhile go too.
            step([&] { LstSessionLogView->Clear(); });
        }
        step([&] { lblDispItems->setCaption(SessionLogPageCaption(1, int(n), int(n))); });
        setPaging(lblNext, false, "next_reg", "next_dis");
    } else {
        FindSessionFiles(colSessionFiles, 1, nPageSize);
        step([&] { lblDispItems->setCaption(SessionLogPageCaption(1, int(nPageSize), int(n))); });
        nPageEnd = nPageSize;
        setPaging(lblNext, true, "next_reg", "next_dis");
    }
    // The first page never has a previous one.
    setPaging(lblBack, false, "back_reg", "back_dis");
    // After a delete, cmdDelete_Click does its own sorting, refreshing and button states, so only
    // the failure is told here.
    if (!onLoad) {
        tellFailure();
        return;
    }
    SortListview();
    step([&] { LstSessionLogView->Refresh(); });
    step([&] {
        // With no rows both arrows are hidden rather than just disabled.
        if (LstSessionLogView->Count() == 0) {
            lblBack->setVisible(false);
            lblNext->setVisible(false);
        }
    });
    step([&] {
        // The selection is cleared first, so with rows the first row ends up selected and with
        // none nothing is selected.
        LstSessionLogView->setSelectedItem(nullptr);
        if (LstSessionLogView->Count() > 0)
            LstSessionLogView->setSelectedItem(LstSessionLogView->Item(1));
    });
    applyRowStates();
    tellFailure();
}

void frmSessionLogForm::applyRowStates() {
    step([&] {
        // Close stays usable whether the list has rows or not.
        const bool rows = LstSessionLogView->Count() > 0;
        if (!rows) {
            lblBack->setVisible(false);
            lblNext->setVisible(false);
        }
        cmdView->setEnabled(rows);
        cmdDelete->setEnabled(rows);
        lbl_cmdView->setEnabled(rows);
        lbl_cmdDelete->setEnabled(rows);
        chkSelectAll->setEnabled(rows);
        // Repaints the buttons so the disabled look matches the new enabled states.
        paintButtons(-1);
    });
}

void frmSessionLogForm::SortListview() {
    try {
        // Descending on the hidden key column, the order every page is shown in.
        LstSessionLogView->setSortOrder(forms::lvwDescending);
        LstSessionLogView->setSortKey(kSCol);
        LstSessionLogView->setSorted(true);
    } catch (const std::exception& e) {
        TraceError(e, where("SortListview"));
    }
}

void frmSessionLogForm::LstSessionLogView_ColumnClick(int column) {
    if (listing_) return;
    try {
        // Each click reverses the current order, so the first click after loading sorts ascending.
        LstSessionLogView->setSortOrder(LstSessionLogView->SortOrder() == forms::lvwDescending
                                            ? forms::lvwAscending
                                            : forms::lvwDescending);
        // "Type" orders by the start time as written, the other headers by the sort key.
        LstSessionLogView->setSortKey(column == 1 ? 1 : kSCol);
        LstSessionLogView->setSorted(true);
    } catch (const std::exception& e) {
        TraceError(e, where("LstSessionLogView_ColumnClick"));
    }
}

void frmSessionLogForm::lblNext_Click() {
    if (listing_) return;
    try {
        // nPageEnd is the end of the page window now shown. Example with n = 120 and nPageEnd =
        // 50: rows 51 to 100 and caption (51, 100, 120), then nPageEnd becomes 100; the next click
        // shows rows 101 to 120 with caption (101, 120, 120), and nPageEnd becomes 150.
        const long n = colSessionFiles.Count();
        if (n <= nPageEnd + nPageSize) {
            if (n != 0) FindSessionFiles(colSessionFiles, nPageEnd + 1, n);
            lblDispItems->setCaption(SessionLogPageCaption(int(nPageEnd + 1), int(n), int(n)));
            setPaging(lblNext, false, "next_reg", "next_dis");
        } else {
            FindSessionFiles(colSessionFiles, nPageEnd + 1, nPageEnd + nPageSize);
            lblDispItems->setCaption(
                SessionLogPageCaption(int(nPageEnd + 1), int(nPageEnd + nPageSize), int(n)));
            setPaging(lblNext, true, "next_reg", "next_dis");
        }
        SortListview();
        LstSessionLogView->Refresh();
        // nPageEnd moves a whole page even when the last page is partial, so it can exceed n;
        // lblBack_Click relies on that.
        nPageEnd += nPageSize;
        // Any page reached by Next has a page before it.
        setPaging(lblBack, true, "back_reg", "back_dis");
    } catch (...) {
    }
}

void frmSessionLogForm::lblBack_Click() {
    if (listing_) return;
    try {
        const long n = colSessionFiles.Count();
        // Stepping back two pages from the window's end reaches the start of the previous page
        // minus one. Example: from 150 to 50, showing rows 51 to 100; from 100 to 0, showing rows
        // 1 to 50.
        nPageEnd = nPageEnd - 2 * nPageSize < 0 ? 0 : nPageEnd - 2 * nPageSize;
        FindSessionFiles(colSessionFiles, nPageEnd + 1, nPageEnd + nPageSize);
        lblDispItems->setCaption(
            SessionLogPageCaption(int(nPageEnd + 1), int(nPageEnd + nPageSize), int(n)));
        SortListview();
        LstSessionLogView->Refresh();
        setPaging(lblBack, nPageEnd > 0, "back_reg", "back_dis");
        // Example with n = 120 and nPageEnd = 50 (rows 51 to 100 shown): Back stays usable and
        // Next is usable because 120 >= 100.
        setPaging(lblNext, n >= nPageEnd + nPageSize, "next_reg", "next_dis");
        nPageEnd += nPageSize;
    } catch (...) {
    }
}

// ---- View, delete, select all ----

void frmSessionLogForm::cmdView_Click() {
    if (listing_) return;
    try {
        Options->WriteTrace(QStringLiteral("Enter cmdView_Click()of frmSessionLog form"));
        // An empty list gives message 177; rows without a selection give message 176.
        if (LstSessionLogView->Count() == 0) {
            showMessage(177);
        } else if (!LstSessionLogView->SelectedItem()) {
            showMessage(176);
        } else {
            TreeViewControl->GetSessionFileSelected_View(this, true);
            // Viewing can close the window, so the row is touched only while the window is still
            // loaded.
            if (IsLoaded()) {
                if (forms::ListItem* row = LstSessionLogView->SelectedItem())
                    row->setSelected(true);
            }
        }
        Options->WriteTrace(QStringLiteral("Exit cmdView_Click()of frmSessionLog form"));
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("cmdView_Click : ") + QString::number(ErrNumber(e)) +
                            ErrDescription(e));
    }
}

void frmSessionLogForm::LstSessionLogView_DblClick() {
    try {
        Options->WriteTrace(
            QStringLiteral("Enter LstSessionLogView_DblClick()of frmSessionLog form"));
        // The listing_ check is made inside cmdView_Click.
        cmdView_Click();
        Options->WriteTrace(
            QStringLiteral("Exit LstSessionLogView_DblClick()of frmSessionLog form"));
    } catch (const std::exception& e) {
        TraceError(e, where("LstSessionLogView_DblClick"));
    }
}

void frmSessionLogForm::cmdDelete_Click() {
    if (listing_) return;
    try {
        Options->WriteTrace(QStringLiteral("Enter cmdDelete_Click() of frmSessionLog form"));
        const bool hadRows = LstSessionLogView->Count() > 0;
        bool deleted = false;
        QStringList failures;
        // The walk runs from the last row up, so removing a row never shifts the rows still to be
        // visited; it stops if the window is unloaded.
        for (int i = LstSessionLogView->Count(); i >= 1 && IsLoaded(); --i) {
            // Guards against the delete call having removed more than one row, which would leave i
            // past the end.
            if (i > LstSessionLogView->Count()) continue;
            if (!LstSessionLogView->Item(i)->Checked()) continue;
            const QString failure = TreeViewControl->GetSessionFileSelected_Delete(this, false, i);
            // Prepending while walking upward leaves the failures in top-to-bottom row order in
            // the one message.
            if (!failure.isEmpty()) failures.prepend(failure);
            // A failed attempt still counts: the folder is read afresh, so rows whose logs stayed
            // reappear.
            deleted = true;
            if (LstSessionLogView->Count() == 0) break;
        }
        // Logs that could not be deleted are named, each with its reason, in one message.
        if (!failures.isEmpty())
            MesgBox->MessageBox(failures.join(QStringLiteral("\r\n")), 3, 0, strProductTitle);
        // Rows but nothing checked gives message 175, and the list is left as it was.
        if (hadRows && !deleted) showMessage(175);
        // An empty list is also read afresh, which picks up logs that have appeared since.
        if (deleted || !hadRows) {
            showFirstPage(false);
            if (!IsLoaded()) return;
            // The box is unchecked so it does not stay checked over the freshly listed first page.
            if (chkSelectAll->Value() == forms::vbChecked)
                chkSelectAll->setValue(forms::vbUnchecked);
            SortListview();
            LstSessionLogView->Refresh();
        }
        applyRowStates();
        Options->WriteTrace(QStringLiteral("Exit cmdDelete_Click()of frmSessionLog form"));
    } catch (const std::exception& e) {
        TraceError(e, where("cmdDelete_Click"));
    }
}

void frmSessionLogForm::mnudelete_Click() {
    if (listing_) return;
    try {
        Options->WriteTrace(QStringLiteral("Enter mnudelete_Click() of frmSessionLog form"));
        forms::ListItem* row =
            LstSessionLogView->Count() > 0 ? LstSessionLogView->SelectedItem() : nullptr;
        if (!row) {
            showMessage(178);
        } else {
            const QString name = SessionLogOfRow(row);
            // The row goes only with its log; a log that stays keeps its row and is named.
            try {
                DeleteSessionLogIfPresent(name);
            } catch (const std::exception& e) {
                TraceError(e, where("mnudelete_Click"));
                MesgBox->MessageBox(SessionLogNotDeletedText(name, e), 3, 0, strProductTitle);
                // On failure the row stays and the exit trace line is not written.
                return;
            }
            // Only this row goes; the collection and the page caption are not read again.
            LstSessionLogView->Remove(row->Index());
        }
        Options->WriteTrace(QStringLiteral("Exit mnudelete_Click()of frmSessionLog form"));
    } catch (const std::exception& e) {
        TraceError(e, where("mnudelete_Click"));
    }
}

void frmSessionLogForm::mnuView_Click() {
    try {
        Options->WriteTrace(QStringLiteral("Enter mnuView_Click()of frmSessionLog form"));
        cmdView_Click();
        Options->WriteTrace(QStringLiteral("Exit mnuView_Click()of frmSessionLog form"));
    } catch (const std::exception& e) {
        TraceError(e, where("mnuView_Click"));
    }
}

void frmSessionLogForm::LstSessionLogView_DoubleClick() {
    LstSessionLogView_DblClick();
}

bool frmSessionLogForm::CancelCheckChangeSet() const {
    // Also false before CreateControls has made the box.
    return chkCancelCheckChange && chkCancelCheckChange->Value() == forms::vbChecked;
}

void frmSessionLogForm::cmdCloseSessionLog_Click() {
    try {
        Unload();
    } catch (const std::exception& e) {
        TraceError(e, where("cmdCloseSessionLog_Click"));
    }
}

void frmSessionLogForm::PicClose_Click() {
    // Unload runs inside step, unlike the Close button, whose failures are traced.
    step([&] { Unload(); });
}

void frmSessionLogForm::PicHelp_Click() {
    step([&] { ShowHelpFile(this, kHelpViewLogs); });
}

void frmSessionLogForm::LstSessionLogView_ItemCheck(forms::ListItem* item) {
    step([&] {
        // Checking a row also selects it, so View then acts on the last row checked; unchecking
        // leaves the selection as it is.
        if (item->Checked()) item->setSelected(true);
    });
    step([&] {
        bool all = true;
        // The scan stops at the first unchecked row; with no rows, `all` stays true.
        for (int i = 1; i <= LstSessionLogView->Count() && all; ++i)
            all = LstSessionLogView->Item(i)->Checked();
        // Setting the box raises its click when its value changes; that click only re-arms the
        // flag when the box is unchecked here.
        bSelectAllArmed = all;
        chkSelectAll->setValue(all ? forms::vbChecked : forms::vbUnchecked);
    });
}

void frmSessionLogForm::chkSelectAll_Click() {
    // A click on the box is handled as a left-button release, so both events take the same path.
    chkSelectAll_MouseUp(forms::vbLeftButton, 0, 0, 0);
}

void frmSessionLogForm::chkSelectAll_MouseUp(int, int, float, float) {
    chkSelectAllClick();
}

void frmSessionLogForm::chkSelectAllClick() {
    if (listing_) return;
    try {
        // A disarmed click, raised when ItemCheck unchecks the box, is swallowed once and re-arms
        // the box, so the rows' own checks survive.
        if (!bSelectAllArmed) {
            bSelectAllArmed = true;
            return;
        }
        if (LstSessionLogView->Count() > 0) ApplySelectAll();
    } catch (const std::exception& e) {
        TraceError(e, where("chkSelectAll_Click"));
    }
}

void frmSessionLogForm::ApplySelectAll() {
    try {
        const bool checked = chkSelectAll->Value() == forms::vbChecked;
        // Every row gets the box's value; only rows of the page now shown exist in the list.
        for (int i = LstSessionLogView->Count(); i >= 1; --i)
            LstSessionLogView->Item(i)->setChecked(checked);
    } catch (...) {
        Options->WriteTrace(QStringLiteral("Error in checkbox operation of session log"));
    }
}

// ---- Keys, looks, layout ----

void frmSessionLogForm::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode == forms::vbKeyReturn) {
        // Clearing KeyCode keeps Enter from going on to the focused control; Enter always closes
        // the window.
        KeyCode = 0;
        cmdCloseSessionLog_Click();
    }
}

void frmSessionLogForm::Form_KeyUp(int& KeyCode, int Shift) {
    // The Alt keys act whether or not their buttons are usable.
    if (IsAltLetter(KeyCode, Shift, 'v')) {
        KeyCode = 0;
        cmdView_Click();
    } else if (IsAltLetter(KeyCode, Shift, 'd')) {
        KeyCode = 0;
        cmdDelete_Click();
    } else if (IsAltLetter(KeyCode, Shift, 'c')) {
        KeyCode = 0;
        cmdCloseSessionLog_Click();
    }
}

void frmSessionLogForm::paintButtons(int hovered) {
    // A disabled button always gets the disabled look; otherwise the hovered index chooses the
    // hover look.
    auto look = [hovered](forms::PictureBox* b, int index) -> short {
        if (!b->Enabled()) return ButtonDisabled;
        return hovered == index ? ButtonHover : ButtonNormal;
    };
    // A button whose caption is under the pointer but which is unusable changes nothing.
    if (hovered == kView && !cmdView->Enabled()) return;
    if (hovered == kDelete && !cmdDelete->Enabled()) return;
    step([&] {
        const short s = look(cmdView, kView);
        // Only the hover look takes the "button_med_ovr" picture; the normal and disabled looks
        // both pass "button_med_enb".
        QString key = QLatin1String(s == ButtonHover ? "button_med_ovr" : "button_med_enb");
        SetButtonState(cmdView, s, lbl_cmdView, key);
    });
    step([&] {
        const short s = look(cmdDelete, kDelete);
        QString key = QLatin1String(s == ButtonHover ? "button_med_ovr" : "button_med_enb");
        SetButtonState(cmdDelete, s, lbl_cmdDelete, key);
    });
    step([&] {
        // Close has no disabled state here and takes no picture key.
        SetButtonState(cmdCloseSessionLog, hovered == kClose ? ButtonHover : ButtonNormal,
                       lbl_cmdCloseSessionLog);
    });
}

void frmSessionLogForm::Form_MouseMove(int, int, float, float) {
    // Moving over the window itself, off every caption, clears any hover look.
    paintButtons(-1);
}

void frmSessionLogForm::ResizecontrolDPI() {
    // At 96 DPI or less the layout from CreateControls stays as it is.
    if (ScreenDpi() <= 96) return;
    // The paging buttons keep their size and are placed beside the caption afterwards.
    const int backLeft = lblBack->Left(), nextLeft = lblNext->Left();
    const int backTop = lblBack->Top(), nextTop = lblNext->Top();
    const int backW = lblBack->Width(), backH = lblBack->Height();
    const int nextW = lblNext->Width(), nextH = lblNext->Height();
    ::ResizecontrolDPI(this);
    step([&] { lblBack->Move(backLeft, backTop, backW, backH); });
    step([&] { lblNext->Move(nextLeft, nextTop, nextW, nextH); });
    step([&] { chkSelectAll->setLeft(imgTitleinfo->Left()); });
    step([&] {
        imgTitleinfo->setWidth(imgTitleinfo->Width() + 100);
        imgTitleinfo->setHeight(imgTitleinfo->Height() + 100);
    });
    step([&] {
        // Puts Back 30 twips right of the caption and 15 below its top, and Next 30 twips right of
        // Back. With the unscaled sizes this gives 6780 + 2550 + 30 = 9360 and 9360 + 240 + 30 =
        // 9630, the lefts set in CreateControls.
        lblBack->Move(lblDispItems->Left() + lblDispItems->Width() + 30, lblDispItems->Top() + 15);
        lblNext->Move(lblBack->Left() + lblBack->Width() + 30, lblDispItems->Top() + 15);
    });
    step([&] {
        // Close and Help get a fixed size of 290 by 190 twips whatever the scaling made of them.
        PicClose->Move(PicClose->Left(), PicClose->Top(), 290, 190);
        PicHelp->Move(PicHelp->Left(), PicHelp->Top(), 290, 190);
    });
}
