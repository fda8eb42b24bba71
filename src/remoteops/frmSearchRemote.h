#pragma once
// "Search Orvane for Quillmere Account": the user types part of a file name (wildcards
// allowed), the engine lists the scope's folders, the names are matched here, and the results
// can be checked and then restored or deleted.
#include <QElapsedTimer>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/forms/Animation.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/UniControls.h"
#include "platform/forms/UniListView.h"
#include "remoteops/SearchResults.h"

class frmSearchRemoteForm : public forms::Form {
  public:
    frmSearchRemoteForm();

    // Set by the main window when it opens the window with a key: the search starts when the
    // window is activated.
    bool bSearchFromMainScreen = false;
    // Re-entry guard of the Search button (also set by the main window with a key).
    bool bSingleCall = false;

    // ---- Controls ----
    forms::Label* lblCapbar = nullptr;
    forms::Label* lblTitle = nullptr;
    forms::Image* imgTitleinfo = nullptr;
    forms::PictureBox* picTitleinfo = nullptr;
    forms::PictureBox* PicClose = nullptr;
    forms::PictureBox* PicHelp = nullptr;
    forms::Label* Label1 = nullptr;
    forms::UniTextBoxEx* txt_Searchkey = nullptr;
    forms::Label* lblscrch = nullptr;
    forms::UniLabel* lblSearchpath = nullptr;
    forms::Label* lbl_Searching = nullptr;
    forms::Animation* Animation1 = nullptr;
    forms::UniListView* lvw_SearchResult = nullptr;
    forms::Label* lblDispItems = nullptr;
    forms::Label* LblDisplayNumFiles = nullptr;
    forms::PictureBox* lblBack = nullptr;
    forms::PictureBox* lblNext = nullptr;
    forms::CheckBox* chkSelectAll = nullptr;
    forms::CheckBox* chkCancelCheckChange = nullptr;
    // Picture buttons and their caption labels.
    forms::PictureBox* cmdOK = nullptr;
    forms::Label* lbl_cmdOK = nullptr;
    forms::PictureBox* cmd_Refresh = nullptr;
    forms::Label* lbl_cmd_Refresh = nullptr;
    forms::PictureBox* CmdDeleteFullpath = nullptr;
    forms::Label* lbl_CmdDeleteFullpath = nullptr;
    forms::PictureBox* wiz_res3_next = nullptr;
    forms::Label* lbl_wiz_res3_next = nullptr;
    forms::PictureBox* cmd_cancel = nullptr;
    forms::Label* lbl_cmd_cancel = nullptr;
    // Skin holders.
    forms::PictureBox* piccentre = nullptr;
    forms::PictureBox* picleft = nullptr;
    forms::PictureBox* picright = nullptr;
    forms::PictureBox* PicturePaintBottom = nullptr;
    forms::PictureBox* PicturePaintBottomRt = nullptr;

    // ---- The search run ----
    void RunSearch();
    // Reads the result file of one folder's search and adds the matching files.
    void ParseSearchResultFile(const QString& folder);
    // The stop poll of the engine's search callback: "2" answers True (stop).
    bool UpdateProgress(const QString& sItem);
    // True while the innermost engine search under way belongs to the window's current run
    // (a run ended by a close, or replaced by a newer one, has its engine search stopped).
    bool OwnsEngineSearch() const;
    // The display text of a listing date.
    QString CalculateDateTime(const QString& Timeattribute);
    void StopSearch();

    // ---- Commands ----
    void cmdOK_Click();
    void cmd_Refresh_Click();
    void RestoreCheckedResults();
    void DeleteCheckedResults();
    void DeleteCheckedWhenIdle();
    void CloseSearchWindow();
    void StopAndClose();
    void PicHelp_Click();
    void chkSelectAll_Click();
    void ApplySelectAll();

    // The main window's search box back to its placeholder look.
    static void ResetMainSearchBox();

  protected:
    void CreateControls() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;

  private:
    void makeButton(forms::PictureBox*& face, forms::Label*& caption, const QString& name,
                    const QString& text, int width, int index);
    void paintButtons(int hovered);  // -1 none; 0 Search .. 4 Close
    void PaintSkin();
    void ResizecontrolDPI();
    void lvw_SearchResult_BeforeItemCheck(forms::ListItem* item, bool newChecked, bool& Cancel);
    void lvw_SearchResult_ItemCheck(forms::ListItem* item);
    // One result row.
    void addRow(const QString& path, const QString& size, const QString& date);
    // The pattern of the key box's text; the last one is kept while the text stays the same.
    const NamePattern* currentPattern();
    bool matches(QStringView name);
    // One folder's engine search and its rows; false when the engine failed.
    bool searchFolder(const QString& folder);
    // Handles events while time passes, for at most the given milliseconds; false when the
    // run was stopped or closed meanwhile.
    bool waitAnswering(int milliseconds);
    // Handles events when a slice of work is done (at the first call of a run, then every
    // 20 ms); false when the run was stopped or closed meanwhile.
    bool answerBetweenSlices();
    // The run was ended by a close of the window or replaced by a newer run.
    bool runClosed(unsigned token) const { return !IsLoaded() || runToken_ != token; }
    // The idle state after a run (also after a stopped or failed one).
    void finishRun();
    // The buttons, key box, status and animation of the idle window.
    void showIdle();
    // The files root of the signed-in account ("/users/<account>/Files/").
    static QString filesRoot();
    // The start of Restore and Delete: refused while a job runs; the hourglass and two message
    // pumps; false when the window was closed meanwhile.
    bool startRowCommand();
    // Tells that the list holds no rows (the message box without its close box) and puts the
    // focus on Search.
    void refuseEmptyList(int message);
    // The checked rows' entries into the restore set (which is emptied first), every one a
    // file; their sizes are added to total when one is given.
    void collectCheckedRows(double* total);

    bool bSelectAllActive = true;
    QString patternKey_;
    std::optional<NamePattern> pattern_;
    QString patternError_;
    // Failures of the engine during the current run, in its words.
    QStringList runErrors_;
    // Changes when a run starts and when the window unloads: a run whose token has changed
    // was ended by a close (or replaced by a newer run) and touches nothing more.
    unsigned runToken_ = 0;
    // The run tokens of the engine searches under way, innermost last.
    std::vector<unsigned> engineCalls_;
    // The date cells of the current run, in the main tree's display zone.
    std::optional<SearchDateCells> dates_;
    // When events were last handled during the run; invalid before the first slice.
    QElapsedTimer sinceAnswered_;
};

extern forms::FormRef<frmSearchRemoteForm> frmSearchRemote;
