// The search window as a person uses it over a local store: a key typed in the main window's
// search box, the tree's pop-up Search on a folder, wildcards, no results, a failing engine,
// Stop and Close during a run, select-all, and restore and delete of the checked results (also
// when another program keeps the account store locked).
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "../support/EventGaps.h"
#include "../support/StoreLockHolder.h"
#include "../support/XServer.h"
#include "RemoteOpsTestSupport.h"
#include "browser/TreeViewControl.h"
#include "components/engine/LocalStore.h"
#include "platform/Locale.h"
#include "platform/Runtime.h"

using namespace remoteopstest;
using restoretest::ClickNode;
using restoretest::Home;
using restoretest::Pattern;
using restoretest::Tree;

namespace {

const std::map<QString, QByteArray> kFiles = {
    {"top report.txt", "top!"},
    {"README", "no dot"},
    {"README.md", "markdown"},
    {" lead.txt", "with a blank before its name"},
    {"lead.txt", "plain"},
    {"Docs/report one.txt", Pattern(1536, 1)},
    {"Docs/Q1_Report.pdf", "pdf"},
    {"Docs/notes.md", "notes"},
    {"Docs/sub/deep report.pdf", "deep"},
    {"Music/report.mp3", "mp3"},
    {"Music/song.mp3", "song"},
};

// Types a key into the main window's search box and presses Enter there.
void typeInMainSearchBox(const QString& key) {
    forms::UniTextBoxEx* box = Ruzud->txtSearchText;
    box->setText(QString());
    box->SetFocus();
    TypeText(box->widget(), key);
    QTest::keyClick(box->widget(), Qt::Key_Return);
}

// Replaces the key box's text by typing, then searches with Enter.
void searchFor(const QString& key) {
    forms::UniTextBoxEx* box = frmSearchRemote->txt_Searchkey;
    box->SetFocus();
    QTest::keyClick(box->widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box->widget(), Qt::Key_Delete);
    TypeText(box->widget(), key);
    QTest::keyClick(box->widget(), Qt::Key_Return);
}

QString statusText() {
    return frmSearchRemote->lbl_Searching->Caption();
}

// A run started from the main window has finished.
bool autoRunDone() {
    return SearchIdle() && !frmSearchRemote->bSearchFromMainScreen && !frmSearchRemote->bSingleCall;
}

// A store file's modified time as the main tree shows dates: in the display zone (PST when
// the profile names none), followed by the zone's name.
QString dateOf(const QString& storeFile) {
    QDateTime t = QFileInfo(storeFile).lastModified().toUTC();
    t = QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()), Qt::UTC);
    return platform::FormatGeneralDate(t.addSecs(-8 * 3600)) + " PST";
}

class Search : public RemoteOps {
  protected:
    // The paths, among these below the account's files, whose files are gone from the store.
    QStringList goneFromStore(const QStringList& paths) const {
        QStringList out;
        for (const QString& p : paths)
            if (!QFileInfo::exists(storeFiles() + "/" + p)) out << p;
        return out;
    }
};

// The delete window asks whether to delete the checked results.
bool deleteQuestionShown() {
    return Deleteremotefrm.IsLoaded() && Deleteremotefrm->IsShownModal() &&
           Deleteremotefrm->OK->Visible();
}

// Deletes the checked results, then closes the search window; returns the rows left after the
// delete.
QStringList deleteCheckedThenClose() {
    QTest::mouseClick(frmSearchRemote->CmdDeleteFullpath->widget(), Qt::LeftButton);
    const QStringList left = Rows();
    QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
    return left;
}

// Checks the rows' boxes, and answers OK to the delete question that the delete brings.
std::unique_ptr<When> checkAndConfirmDelete(const QStringList& rows) {
    for (const QString& row : rows) ClickRowBox(frmSearchRemote->lvw_SearchResult, RowNamed(row));
    return std::make_unique<When>(
        deleteQuestionShown,
        [] { QTest::mouseClick(Deleteremotefrm->OK->widget(), Qt::LeftButton); },
        "the delete window");
}

}  // namespace

TEST_F(Search, KeyTypedInTheMainWindowSearchesTheWholeBackupAtOnce) {
    SignIn(kFiles);
    // A folder is selected, but a typed key searches everything.
    ClickNode(Ruzud->ColumnRemoteTreeView, Child(Ruzud->ColumnRemoteTreeView->NodeItem(1), "Docs"));
    struct Seen {
        QString scope, key, status, size, date, topDate, treeDate;
        QStringList rows;
        bool searchShown = false, stopShown = true;
    } seen;
    When done(
        autoRunDone,
        [&] {
            seen.scope = frmSearchRemote->lblSearchpath->Caption();
            seen.key = frmSearchRemote->txt_Searchkey->Text();
            seen.status = statusText();
            seen.rows = Rows();
            if (forms::ListItem* r = RowNamed("Docs/report one.txt")) {
                seen.size = r->SubItems(1);
                seen.date = r->SubItems(2);
            }
            if (forms::ListItem* r = RowNamed("top report.txt")) seen.topDate = r->SubItems(2);
            seen.searchShown = frmSearchRemote->cmdOK->Visible();
            seen.stopShown = frmSearchRemote->cmd_Refresh->Visible();
            AltKey(frmSearchRemote->txt_Searchkey->widget(), Qt::Key_C);
        },
        "the search from the main window");
    seen.treeDate = Child(Ruzud->ColumnRemoteTreeView->NodeItem(1), "top report.txt")->CellText(2);
    typeInMainSearchBox(" Report ");
    ASSERT_TRUE(done.done());
    EXPECT_EQ(seen.scope, "My Orvane/");
    EXPECT_EQ(seen.key, " Report ");
    // Files at the top first, then each folder's files as the engine lists them.
    EXPECT_EQ(seen.rows,
              QStringList({"top report.txt", "Docs/sub/deep report.pdf", "Docs/Q1_Report.pdf",
                           "Docs/report one.txt", "Music/report.mp3"}));
    EXPECT_EQ(seen.status, "");
    EXPECT_EQ(seen.size, "1.50 KB");
    // Both kinds of row show their dates as the main tree does: one clock for one file.
    EXPECT_EQ(seen.date, dateOf(storeFiles() + "/Docs/report one.txt"));
    EXPECT_EQ(seen.topDate, dateOf(storeFiles() + "/top report.txt"));
    EXPECT_EQ(seen.topDate, seen.treeDate);
    EXPECT_TRUE(seen.searchShown);
    EXPECT_FALSE(seen.stopShown);
    // Alt+C closed the window and put the main search box back to its placeholder.
    EXPECT_FALSE(frmSearchRemote.IsLoaded());
    EXPECT_FALSE(bSearchRunning);
    EXPECT_EQ(Ruzud->txtSearchText->Text(), "Search for files/folders");
    EXPECT_TRUE(Ruzud->txtSearchText->edit()->font().italic());
}

TEST_F(Search, FolderFromThePopupWaitsForAKeyAndMatchesWildcards) {
    SignIn(kFiles);
    ClickNode(Ruzud->ColumnRemoteTreeView, Child(Ruzud->ColumnRemoteTreeView->NodeItem(1), "Docs"));
    struct Step {
        QString key;
        QStringList rows;
        QString status;
    };
    std::vector<Step> seen;
    QString scope;
    int rowsAtOpen = -1;
    QString statusAtOpen = "x";
    When done(
        SearchIdle,
        [&] {
            scope = frmSearchRemote->lblSearchpath->Caption();
            rowsAtOpen = frmSearchRemote->lvw_SearchResult->Count();
            statusAtOpen = statusText();
            for (const char* key :
                 {"*.pdf", "q?_r", "[nr]ote", "[_ ]REP", "zzz", "report[", "é€中@_!#+?"}) {
                searchFor(QString::fromUtf8(key));
                seen.push_back({frmSearchRemote->txt_Searchkey->Text(), Rows(), statusText()});
            }
            QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
        },
        "the search window on Docs");
    Ruzud->popmnufindremote->onClick();
    ASSERT_TRUE(done.done());
    EXPECT_EQ(scope, "My Orvane/Docs/");
    EXPECT_EQ(rowsAtOpen, 0);  // nothing runs by itself
    EXPECT_EQ(statusAtOpen, "");
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0].rows, QStringList({"Docs/sub/deep report.pdf", "Docs/Q1_Report.pdf"}));
    EXPECT_EQ(seen[1].rows, QStringList({"Docs/Q1_Report.pdf"}));
    EXPECT_EQ(seen[2].rows, QStringList({"Docs/notes.md"}));
    EXPECT_EQ(seen[3].rows, QStringList({"Docs/sub/deep report.pdf", "Docs/Q1_Report.pdf"}));
    EXPECT_EQ(seen[4].rows, QStringList());
    EXPECT_EQ(seen[4].status, "Search is complete. There are no results to display.");
    // A key that is no pattern is refused before anything changes.
    EXPECT_EQ(seen[5].rows, QStringList());
    EXPECT_TRUE(seen[5].status.contains("has no closing")) << seen[5].status.toStdString();
    // What people type reaches the key box as typed.
    EXPECT_EQ(seen[6].key, QString::fromUtf8("é€中@_!#+?"));
    EXPECT_EQ(seen[6].status, "Search is complete. There are no results to display.");
    EXPECT_FALSE(frmSearchRemote.IsLoaded());
}

TEST_F(Search, EmptyKeyAndAltKeys) {
    SignIn(kFiles);
    QStringList afterCtrlAlt, afterAlt, afterBlank;
    QString keyAfterAlt;
    When done(
        SearchIdle,
        [&] {
            forms::UniTextBoxEx* box = frmSearchRemote->txt_Searchkey;
            box->SetFocus();
            QTest::keyClicks(box->widget(), "song");
            // Only Alt alone runs the command (the list has the focus: nothing is typed).
            QWidget* list = frmSearchRemote->lvw_SearchResult->view();
            list->setFocus();
            AltKey(list, Qt::Key_S, Qt::ControlModifier);
            AltKey(list, Qt::Key_S, Qt::ShiftModifier);
            afterCtrlAlt = Rows();
            // Alt+S in the key box searches and types nothing.
            box->SetFocus();
            AltKey(box->widget(), Qt::Key_S);
            afterAlt = Rows();
            keyAfterAlt = box->Text();
            // Blanks only: message 168; the rows stay.
            searchFor("   ");
            afterBlank = Rows();
            QTest::mouseClick(frmSearchRemote->PicClose->widget(), Qt::LeftButton);
        },
        "the search window");
    MesgBoxForm::QueueAnswer(0);
    Ruzud->popmnufindremote->onClick();
    ASSERT_TRUE(done.done());
    EXPECT_EQ(afterCtrlAlt, QStringList());
    EXPECT_EQ(afterAlt, QStringList({"Music/song.mp3"}));
    EXPECT_EQ(keyAfterAlt, "song");
    EXPECT_EQ(afterBlank, QStringList({"Music/song.mp3"}));
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList({"Enter the full/partial file name and click 'Search'."}));
    EXPECT_FALSE(frmSearchRemote.IsLoaded());
}

TEST_F(Search, AFailingEngineIsToldAsAFailureNotAsNoResults) {
    SignIn(kFiles);
    ClickNode(Ruzud->ColumnRemoteTreeView, Child(Ruzud->ColumnRemoteTreeView->NodeItem(1), "Docs"));
    // The folder goes away on the service after the tree was listed.
    ASSERT_TRUE(QDir(storeFiles() + "/Docs").removeRecursively());
    // A result file of an earlier search is never read for this one.
    {
        const QString stale = QString("-rw-r--r-- ") + QString("1").rightJustified(11, ' ') +
                              QString("2024-01-01 00:00:00").leftJustified(20, ' ') +
                              " stale report.txt\n";
        QByteArray bytes("\xFF\xFE", 2);
        for (QChar c : stale) bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        testing_support::WriteFile(DataFolder() + "/OrvaneSearchResult.txt", bytes);
    }
    QString status;
    QStringList rows;
    When done(
        SearchIdle,
        [&] {
            searchFor("report");
            status = statusText();
            rows = Rows();
            QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
        },
        "the search window");
    Ruzud->popmnufindremote->onClick();
    ASSERT_TRUE(done.done());
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(status.startsWith("The search did not complete: ")) << status.toStdString();
    EXPECT_GT(status.size(), QString("The search did not complete: ").size());
    EXPECT_TRUE(TransferLog().contains(QRegularExpression(
        "Error       : [0-9/: ]+ : Search of My Orvane/Docs/ failed. Reason: .+")))
        << TransferLog().toStdString();
}

namespace {
// Three folders with matching files; the first is large enough to be in the engine's hands
// when Stop or Close is pressed.
std::map<QString, QByteArray> threeFolders() {
    std::map<QString, QByteArray> files;
    for (int i = 0; i < 60; ++i) files[QString("A/a%1.txt").arg(i, 3, 10, QChar('0'))] = "a";
    for (int i = 0; i < 3; ++i) {
        files[QString("B/b%1.txt").arg(i)] = "b";
        files[QString("C/c%1.txt").arg(i)] = "c";
    }
    return files;
}
}  // namespace

TEST_F(Search, StopKeepsWhatWasFoundAndSearchesNoFurtherFolder) {
    SignIn(threeFolders());
    QStringList rows;
    QString status;
    bool searchShownAfterStop = false;
    When inEngine([] { return frmSearchRemote.IsLoaded() && frmSearchRemote->OwnsEngineSearch(); },
                  [&] {
                      QTest::mouseClick(frmSearchRemote->cmd_Refresh->widget(), Qt::LeftButton);
                      searchShownAfterStop = frmSearchRemote->cmdOK->Visible();
                  },
                  "the engine's search of A");
    When done([&] { return inEngine.done() && autoRunDone(); },
              [&] {
                  rows = Rows();
                  status = statusText();
                  QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
              },
              "the end of the stopped search");
    typeInMainSearchBox(".txt");
    ASSERT_TRUE(done.done());
    EXPECT_TRUE(searchShownAfterStop);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_LT(rows.size(), 60);
    for (const QString& r : rows) EXPECT_TRUE(r.startsWith("A/")) << r.toStdString();
    EXPECT_EQ(status, "");
}

namespace {
// The ways a person closes the search window, and the moments of a run started from the main
// window at which the close comes.
enum class CloseBy { CloseButton, ClosePicture, AltC };
enum class CloseAt { FirstPump, InTheEngine, LastPump };
struct CloseCase {
    CloseBy by;
    CloseAt at;
};

bool reached(CloseAt at) {
    if (!frmSearchRemote.IsLoaded() || !frmSearchRemote->IsShownModal()) return false;
    // The window's activation runs the search: it has taken the start request and not yet
    // cleared the re-entry guard.
    const bool inActivation =
        !frmSearchRemote->bSearchFromMainScreen && frmSearchRemote->bSingleCall;
    const int rows = frmSearchRemote->lvw_SearchResult->Count();
    switch (at) {
        case CloseAt::FirstPump:  // before the running flag is set
            return inActivation && !bSearchRunning && rows == 0;
        case CloseAt::InTheEngine:
            return inActivation && frmSearchRemote->OwnsEngineSearch();
        case CloseAt::LastPump:  // after the finish step, before the activation returns
            return inActivation && !bSearchRunning && rows > 0;
    }
    return false;
}

void closeBy(CloseBy by) {
    switch (by) {
        case CloseBy::CloseButton:
            QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
            break;
        case CloseBy::ClosePicture:
            QTest::mouseClick(frmSearchRemote->PicClose->widget(), Qt::LeftButton);
            break;
        case CloseBy::AltC:
            AltKey(frmSearchRemote->txt_Searchkey->widget(), Qt::Key_C);
            break;
    }
}

std::string CloseCaseName(const testing::TestParamInfo<CloseCase>& info) {
    static const char* const by[] = {"CloseButton", "ClosePicture", "AltC"};
    static const char* const at[] = {"AtTheFirstPump", "InTheEngine", "AtTheLastPump"};
    return std::string(by[int(info.param.by)]) + at[int(info.param.at)];
}

// After a close during a run: the window has gone quietly, once the events under way have been
// handled, and the main window then searches for key as before, finding only expected.
void expectClosedQuietlyAndSearchAgain(const QString& key, const QString& expected) {
    for (int i = 0; i < 5; ++i) DoEvents();
    EXPECT_FALSE(frmSearchRemote.IsLoaded());
    EXPECT_FALSE(bSearchRunning);
    EXPECT_EQ(Ruzud->txtSearchText->Text(), "Search for files/folders");
    for (const QString& line : testing_support::TraceLines())
        EXPECT_FALSE(line.startsWith("Error")) << line.toStdString();

    QStringList rows;
    When again(
        autoRunDone,
        [&] {
            rows = Rows();
            AltKey(frmSearchRemote->txt_Searchkey->widget(), Qt::Key_C);
        },
        "the second search");
    typeInMainSearchBox(key);
    ASSERT_TRUE(again.done());
    EXPECT_EQ(rows, QStringList({expected}));
}

class SearchClosed : public RemoteOps, public testing::WithParamInterface<CloseCase> {};
}  // namespace

TEST_P(SearchClosed, ClosingAtAnyMomentOfARunFromTheMainWindowEndsItQuietly) {
    SignIn(threeFolders());
    const CloseCase c = GetParam();
    When closing([c] { return reached(c.at); }, [c] { closeBy(c.by); }, "the moment of the close");
    typeInMainSearchBox(".txt");
    ASSERT_TRUE(closing.done());
    expectClosedQuietlyAndSearchAgain("c1.txt", "C/c1.txt");
}

INSTANTIATE_TEST_SUITE_P(Close, SearchClosed,
                         testing::Values(CloseCase{CloseBy::CloseButton, CloseAt::FirstPump},
                                         CloseCase{CloseBy::ClosePicture, CloseAt::FirstPump},
                                         CloseCase{CloseBy::AltC, CloseAt::FirstPump},
                                         CloseCase{CloseBy::CloseButton, CloseAt::InTheEngine},
                                         CloseCase{CloseBy::ClosePicture, CloseAt::InTheEngine},
                                         CloseCase{CloseBy::AltC, CloseAt::InTheEngine},
                                         CloseCase{CloseBy::CloseButton, CloseAt::LastPump},
                                         CloseCase{CloseBy::ClosePicture, CloseAt::LastPump},
                                         CloseCase{CloseBy::AltC, CloseAt::LastPump}),
                         CloseCaseName);

namespace {
// Where the Space key that starts a select-all over many rows is pressed: on a row (the one
// row left unchecked: checking it checks the select-all box, which applies itself to every
// row) or on the select-all box itself.
enum class SpaceOn { ARow, TheSelectAllBox };

int checkedRows() {
    forms::UniListView* lv = frmSearchRemote->lvw_SearchResult;
    int n = 0;
    for (int i = 1; i <= lv->Count(); ++i) n += lv->Item(i)->Checked() ? 1 : 0;
    return n;
}

class SearchClosedDuringSelectAll : public RemoteOps,
                                    public testing::WithParamInterface<SpaceOn> {};
}  // namespace

TEST_P(SearchClosedDuringSelectAll, AltCClosesTheWindowWhileTheSelectAllRuns) {
    constexpr int kCount = 3000;
    std::map<QString, QByteArray> files;
    for (int i = 0; i < kCount; ++i) files[QString("Big/f%1.txt").arg(i, 4, 10, QChar('0'))] = {};
    SignIn(files);
    const SpaceOn on = GetParam();
    QPointer<QWidget> spaceTarget;
    bool spaceUnderway = false;
    int rowsAtClose = -1;
    // The select-all runs inside the Space key's handling and lets events run every few rows:
    // Alt+C comes from the keyboard then, to the control that has the Space key.
    When walking(
        [&] {
            if (!spaceUnderway || !frmSearchRemote.IsLoaded() ||
                frmSearchRemote->chkSelectAll->Value() != forms::vbChecked)
                return false;
            const int n = checkedRows();
            return on == SpaceOn::ARow || (n > 0 && n < kCount);
        },
        [&] {
            rowsAtClose = checkedRows();
            QTest::keyClick(spaceTarget, Qt::Key_C, Qt::AltModifier);
        },
        "the select-all under way");
    int rows = -1;
    bool closedDuringTheWalk = false;
    When found(
        autoRunDone,
        [&] {
            rows = frmSearchRemote->lvw_SearchResult->Count();
            forms::UniListView* lv = frmSearchRemote->lvw_SearchResult;
            if (on == SpaceOn::ARow) {
                // Every row checked with the box, then the first one unchecked with Space.
                QTest::mouseClick(frmSearchRemote->chkSelectAll->widget(), Qt::LeftButton);
                spaceTarget = lv->view();
                spaceTarget->setFocus();
                QTest::keyClick(spaceTarget, Qt::Key_Home);
                QTest::keyClick(spaceTarget, Qt::Key_Space);
                EXPECT_EQ(checkedRows(), kCount - 1);
            } else {
                spaceTarget = frmSearchRemote->chkSelectAll->widget();
                spaceTarget->setFocus();
            }
            EXPECT_EQ(frmSearchRemote->chkSelectAll->Value(), forms::vbUnchecked);
            spaceUnderway = true;
            QTest::keyClick(spaceTarget, Qt::Key_Space);
            spaceUnderway = false;
            closedDuringTheWalk = !frmSearchRemote.IsLoaded();
            if (!closedDuringTheWalk)
                QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
        },
        "the results");
    typeInMainSearchBox(".txt");
    ASSERT_TRUE(found.done());
    EXPECT_EQ(rows, kCount);
    ASSERT_TRUE(walking.done());
    EXPECT_TRUE(closedDuringTheWalk);
    if (on == SpaceOn::TheSelectAllBox) {
        EXPECT_GT(rowsAtClose, 0);
        EXPECT_LT(rowsAtClose, kCount);
    }
    expectClosedQuietlyAndSearchAgain("f2999", "Big/f2999.txt");
}

INSTANTIATE_TEST_SUITE_P(Space, SearchClosedDuringSelectAll,
                         testing::Values(SpaceOn::ARow, SpaceOn::TheSelectAllBox),
                         [](const testing::TestParamInfo<SpaceOn>& info) {
                             return info.param == SpaceOn::ARow ? std::string("SpaceOnARow")
                                                                : std::string("SpaceOnTheBox");
                         });

TEST_F(Search, StopActsDuringThePauseBetweenTopLevelFolders) {
    // A, then 40 empty folders, then Z: each folder is followed by a pause.
    std::map<QString, QByteArray> files = {{"A/a.txt", "a"}, {"Z/z.txt", "z"}};
    for (int i = 1; i <= 40; ++i) files[QString("E%1/").arg(i, 2, 10, QChar('0'))] = {};
    SignIn(files);
    int rowsAtStop = -1;
    When foundA([] { return frmSearchRemote.IsLoaded() && RowNamed("A/a.txt") != nullptr; },
                [&] {
                    rowsAtStop = frmSearchRemote->lvw_SearchResult->Count();
                    QTest::mouseClick(frmSearchRemote->cmd_Refresh->widget(), Qt::LeftButton);
                },
                "the row of A");
    QStringList rows;
    When done([&] { return foundA.done() && autoRunDone(); },
              [&] {
                  rows = Rows();
                  QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
              },
              "the end of the stopped search");
    typeInMainSearchBox(".txt");
    ASSERT_TRUE(done.done());
    // Stop was seen in the pause after A, so Z was never searched.
    EXPECT_EQ(rowsAtStop, 1);
    EXPECT_EQ(rows, QStringList({"A/a.txt"}));
}

TEST_F(Search, StopActsWhileALargeResultIsRead) {
    std::map<QString, QByteArray> files;
    constexpr int kCount = 3000;  // several slices of the result file
    for (int i = 0; i < kCount; ++i) files[QString("Big/f%1.txt").arg(i, 4, 10, QChar('0'))] = {};
    SignIn(files);
    ClickNode(Ruzud->ColumnRemoteTreeView, Child(Ruzud->ColumnRemoteTreeView->NodeItem(1), "Big"));
    int rowsAtStop = -1;
    When reading(
        [] { return frmSearchRemote.IsLoaded() && frmSearchRemote->lvw_SearchResult->Count() > 0; },
        [&] {
            rowsAtStop = frmSearchRemote->lvw_SearchResult->Count();
            QTest::mouseClick(frmSearchRemote->cmd_Refresh->widget(), Qt::LeftButton);
        },
        "the first rows");
    int rows = -1;
    QString status;
    // The run itself has ended (Stop alone leaves the key box locked until it has).
    When done(
        [&] { return reading.done() && SearchIdle() && !frmSearchRemote->txt_Searchkey->Locked(); },
        [&] {
            rows = frmSearchRemote->lvw_SearchResult->Count();
            status = statusText();
            QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
        },
        "the end of the stopped search");
    When key([] { return SearchIdle(); }, [] { searchFor("f"); }, "the search window");
    Ruzud->popmnufindremote->onClick();
    ASSERT_TRUE(done.done());
    // The window answered while the result was read: Stop ended the reading there, and the
    // rows read so far stayed.
    EXPECT_GT(rowsAtStop, 0);
    EXPECT_LT(rowsAtStop, kCount);
    EXPECT_EQ(rows, rowsAtStop);
    EXPECT_EQ(status, "");
}

TEST_F(Search, SelectAllAndSingleRows) {
    SignIn(kFiles);
    struct Seen {
        QString checks, tags;
        int box = -1;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        Seen s;
        forms::UniListView* lv = frmSearchRemote->lvw_SearchResult;
        for (int i = 1; i <= lv->Count(); ++i) {
            s.checks += lv->Item(i)->Checked() ? "x" : ".";
            s.tags += lv->Item(i)->Tag;
        }
        s.box = frmSearchRemote->chkSelectAll->Value();
        seen.push_back(s);
    };
    bool boxEnabled = false;
    When done(
        autoRunDone,
        [&] {
            boxEnabled = frmSearchRemote->chkSelectAll->Enabled();
            forms::UniListView* lv = frmSearchRemote->lvw_SearchResult;
            QTest::mouseClick(frmSearchRemote->chkSelectAll->widget(), Qt::LeftButton);
            look();
            ClickRowBox(lv, lv->Item(2));
            look();
            ClickRowBox(lv, lv->Item(2));
            look();
            // Alt+A applies the box as it stands: unchecked, every row clears.
            frmSearchRemote->chkSelectAll->setValue(forms::vbUnchecked);
            look();
            ClickRowBox(lv, lv->Item(1));
            AltKey(frmSearchRemote->txt_Searchkey->widget(), Qt::Key_A);
            look();
            // A right-button click on the list changes nothing.
            QTest::mouseClick(lv->view()->viewport(), Qt::RightButton, {},
                              lv->view()->visualRect(lv->view()->model()->index(0, 0)).center());
            look();
            QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
        },
        "the search");
    typeInMainSearchBox("report");
    ASSERT_TRUE(done.done());
    EXPECT_TRUE(boxEnabled);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].checks, "xxxxx");
    EXPECT_EQ(seen[0].tags, "11111");
    EXPECT_EQ(seen[0].box, 1);
    EXPECT_EQ(seen[1].checks, "x.xxx");  // one row cleared: the box clears, the rows stay
    EXPECT_EQ(seen[1].tags, "10111");
    EXPECT_EQ(seen[1].box, 0);
    EXPECT_EQ(seen[2].checks, "xxxxx");  // checked again: the box follows
    EXPECT_EQ(seen[2].box, 1);
    EXPECT_EQ(seen[3].checks, ".....");
    EXPECT_EQ(seen[3].tags, "00000");
    EXPECT_EQ(seen[4].checks, ".....");
    EXPECT_EQ(seen[5].checks, ".....");
}

TEST_F(Search, EmptyListAndNothingCheckedAreRefusedWithTheirMessages) {
    SignIn(kFiles);
    When done(
        SearchIdle,
        [&] {
            QTest::mouseClick(frmSearchRemote->CmdDeleteFullpath->widget(), Qt::LeftButton);
            QTest::mouseClick(frmSearchRemote->wiz_res3_next->widget(), Qt::LeftButton);
            searchFor("song");
            QTest::mouseClick(frmSearchRemote->lbl_CmdDeleteFullpath->widget(), Qt::LeftButton);
            AltKey(frmSearchRemote->txt_Searchkey->widget(), Qt::Key_R);
            // The right button does nothing on the buttons.
            QTest::mouseClick(frmSearchRemote->wiz_res3_next->widget(), Qt::RightButton);
            QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
        },
        "the search window");
    for (int i = 0; i < 4; ++i) MesgBoxForm::QueueAnswer(0);
    Ruzud->popmnufindremote->onClick();
    ASSERT_TRUE(done.done());
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList({"There are no items to delete.", "There are no items to restore.",
                           "Select the file(s)/folder(s) to delete.",
                           "Select the file(s)/folder(s) to restore."}));
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
    EXPECT_FALSE(frmreswizscr3.IsLoaded());
}

TEST_F(Search, CheckedResultsAreRestored) {
    SignIn(kFiles);
    Home home;
    QDir().mkpath(home.desktop() + "/Here");
    QStringList set;
    double total = -1;
    bool searchHidden = false;
    bool searchBack = false;
    When search(
        autoRunDone,
        [&] {
            ClickRowBox(frmSearchRemote->lvw_SearchResult, RowNamed("top report.txt"));
            ClickRowBox(frmSearchRemote->lvw_SearchResult, RowNamed("Docs/report one.txt"));
            QTest::mouseClick(frmSearchRemote->wiz_res3_next->widget(), Qt::LeftButton);
        },
        "the search");
    When wizard([] { return frmreswizscr3.IsLoaded() && frmreswizscr3->IsShownModal(); },
                [&] {
                    set = colRestoreItemSet.items();
                    total = dRestoreSetSize;
                    searchHidden = !frmSearchRemote->Visible();
                    frmreswizscr3Form* w = frmreswizscr3.instance();
                    forms::TreeNode* desktop = Child(w->LocalTreeView->NodeItem(1), "Desktop");
                    w->LocalTreeView->UserExpand(desktop, true);
                    ClickNode(w->LocalTreeView, Child(desktop, "Here"));
                    MesgBoxForm::QueueAnswer(7);  // no session log
                    QTest::mouseClick(w->wiz_res3_next->widget(), Qt::LeftButton);
                },
                "the restore wizard");
    // After the restore the search window comes back with its rows.
    When back([&] { return wizard.done() && SearchIdle() && frmSearchRemote->Visible(); },
              [&] {
                  searchBack = frmSearchRemote->lvw_SearchResult->Count() == 5;
                  QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
              },
              "the search window after the restore");
    typeInMainSearchBox("report");
    ASSERT_TRUE(back.done());
    EXPECT_EQ(set, QStringList({"F_/users/ann/Files/top report.txt",
                                "F_/users/ann/Files/Docs/report one.txt"}));
    EXPECT_DOUBLE_EQ(total, 1536 + 4);
    EXPECT_TRUE(searchHidden);
    EXPECT_TRUE(searchBack);
    const auto restored = Tree(home.desktop() + "/Here");
    EXPECT_EQ(restored.count("top report.txt"), 1u);
    EXPECT_EQ(restored.count("Docs/report one.txt"), 1u);
    EXPECT_EQ(restored.count("Docs/Q1_Report.pdf"), 0u);
    EXPECT_FALSE(bRestoreFromSearch);
    for (int i = 0; i < 5; ++i) DoEvents();
    EXPECT_FALSE(frmSearchRemote.IsLoaded());
    EXPECT_FALSE(frmreswizscr3.IsLoaded());
}

TEST_F(Search, DeletedResultsLeaveTheListByTheirExactPath) {
    SignIn(kFiles);
    struct Round {
        const char* key;
        const char* check;
        bool cancel;
        const char* putBack;  // written to the store again before the search
        QStringList rowsAfter;
        QString listed;
    };
    Round rounds[] = {
        {"lead", " lead.txt", false, nullptr, {}, {}},  // a name that begins with a blank
        {"README", "README", false, nullptr, {}, {}},   // a file without a dot is a file
        {"notes", "Docs/notes.md", false, nullptr, {}, {}},
        // Cancelled: nothing leaves, not even what the delete before removed and what was put
        // back since.
        {".md", "README.md", true, "Docs/notes.md", {}, {}}};
    size_t at = 0;
    std::unique_ptr<When> confirm;
    std::function<void()> next = [&] {
        if (at == std::size(rounds)) {
            QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
            return;
        }
        Round& r = rounds[at];
        if (r.putBack) testing_support::WriteFile(storeFiles() + "/" + r.putBack, "back again");
        searchFor(r.key);
        ClickRowBox(frmSearchRemote->lvw_SearchResult, RowNamed(r.check));
        confirm = std::make_unique<When>(
            [] { return Deleteremotefrm.IsLoaded() && Deleteremotefrm->IsShownModal(); },
            [&] {
                r.listed = Deleteremotefrm->LstSyncData->Text();
                QTest::mouseClick(
                    (r.cancel ? Deleteremotefrm->Cancel : Deleteremotefrm->OK)->widget(),
                    Qt::LeftButton);
            },
            "the delete window");
        QTest::mouseClick(frmSearchRemote->CmdDeleteFullpath->widget(), Qt::LeftButton);
        r.rowsAfter = Rows();
        ++at;
        next();
    };
    When done(
        SearchIdle, [&] { next(); }, "the search window");
    Ruzud->popmnufindremote->onClick();
    ASSERT_TRUE(done.done());
    ASSERT_EQ(at, std::size(rounds));
    EXPECT_EQ(rounds[0].listed, " lead.txt\r\n");
    EXPECT_EQ(rounds[0].rowsAfter, QStringList({"lead.txt"}));
    EXPECT_EQ(rounds[1].rowsAfter, QStringList({"README.md"}));
    EXPECT_EQ(rounds[2].rowsAfter, QStringList());
    EXPECT_EQ(rounds[3].rowsAfter, QStringList({"README.md", "Docs/notes.md"}));
    const auto left = Tree(storeFiles());
    EXPECT_EQ(left.count(" lead.txt"), 0u);
    EXPECT_EQ(left.count("lead.txt"), 1u);
    EXPECT_EQ(left.count("README"), 0u);
    EXPECT_EQ(left.count("README.md"), 1u);
    EXPECT_EQ(left.count("Docs/notes.md"), 1u);
    EXPECT_TRUE(TransferLog().contains("Deleted  My Orvane/ lead.txt"));
    EXPECT_TRUE(TransferLog().contains("Deleted  My Orvane/README\r\n"));
    EXPECT_FALSE(bDeleteFromSearch);
    // The main window's tree was listed again without them.
    forms::TreeNode* root = Ruzud->ColumnRemoteTreeView->NodeItem(1);
    EXPECT_EQ(Child(root, "README"), nullptr);
    EXPECT_NE(Child(root, "README.md"), nullptr);
}

TEST_F(Search, CloseDuringADeleteOfResultsRemovesTheRowsOfWhatWasDeleted) {
    SignIn(kFiles);
    // Docs/Q1_Report.pdf stays unchecked; the others are deleted in the list's order.
    const QStringList checked = {"top report.txt", "Docs/sub/deep report.pdf",
                                 "Docs/report one.txt", "Music/report.mp3"};
    auto goneOfChecked = [&] { return goneFromStore(checked); };
    QStringList before, after, goneAtClose;
    std::unique_ptr<When> confirm, midway;
    When search(
        autoRunDone,
        [&] {
            before = Rows();
            confirm = checkAndConfirmDelete(checked);
            // Close is pressed while the run is under way, once two files are gone.
            midway = std::make_unique<When>(
                [&] {
                    return Deleteremotefrm.IsLoaded() && !Deleteremotefrm->OK->Visible() &&
                           goneOfChecked().size() >= 2;
                },
                [&] {
                    goneAtClose = goneOfChecked();
                    QTest::mouseClick(Deleteremotefrm->Cancel->widget(), Qt::LeftButton);
                },
                "two files deleted");
            after = deleteCheckedThenClose();
        },
        "the search");
    typeInMainSearchBox("report");
    ASSERT_TRUE(search.done());
    ASSERT_TRUE(midway->done());
    // No entry was tried after the Close, and the run had entries left when it came.
    const QStringList gone = goneOfChecked();
    EXPECT_EQ(gone, goneAtClose);
    EXPECT_GE(gone.size(), 2);
    EXPECT_LT(gone.size(), checked.size());
    // Exactly the rows whose files are gone have left; the rows agree with the store.
    QStringList expected;
    for (const QString& row : before)
        if (!gone.contains(row)) expected << row;
    EXPECT_EQ(before.size(), 5);
    EXPECT_EQ(after, expected);
    for (const QString& row : after)
        EXPECT_TRUE(QFileInfo::exists(storeFiles() + "/" + row)) << row.toStdString();
    for (const QString& p : gone)
        EXPECT_TRUE(TransferLog().contains("Deleted  My Orvane/" + p)) << p.toStdString();
    EXPECT_TRUE(bDeleteCancel);
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
}

// Another program takes the store's lock in the middle of a delete of results: the run waits the
// store's bound with the windows painted, stops at that item with one message, and the result
// rows and the main tree show exactly what was deleted.
TEST_F(Search, ABusyStoreStopsTheDeleteOfResultsAtThatItemWithOneMessageAndPaintedWindows) {
    SignIn({{"a report.txt", "a"},
            {"b report.txt", "b"},
            {"c report.txt", "c"},
            {"d report.txt", "d"},
            {"keep.txt", "k"}});
    MesgBoxForm::QueueAnswer(0);
    QStringList before, after;
    auto gone = [&] { return goneFromStore(before); };
    // Another program takes the store's lock once two of the four files are gone.
    std::unique_ptr<testing_support::StoreLockHolder> holder;
    testing_support::EventGaps gaps;
    std::unique_ptr<When> confirm, midway;
    When search(
        autoRunDone,
        [&] {
            before = Rows();
            for (const QString& row : before)
                ClickRowBox(frmSearchRemote->lvw_SearchResult, RowNamed(row));
            gaps.Watch(frmSearchRemote->window());
            gaps.Watch(Ruzud->window());
            confirm = std::make_unique<When>(
                deleteQuestionShown,
                [&] {
                    gaps.Watch(Deleteremotefrm->window());
                    AltKey(Deleteremotefrm->window(), Qt::Key_O);
                    gaps.Stop();
                },
                "the delete window");
            midway = std::make_unique<When>(
                [&] { return Deleteremotefrm.IsLoaded() && gone().size() == 2; },
                [&] {
                    holder = std::make_unique<testing_support::StoreLockHolder>(
                        store_->folder, true, 6 * LocalStore::kLockWaitMs);
                    gaps.Start();
                },
                "two files deleted");
            after = deleteCheckedThenClose();
        },
        "the search");
    typeInMainSearchBox("report");
    ASSERT_TRUE(search.done());
    ASSERT_TRUE(midway->done());
    ASSERT_TRUE(holder && holder->Holding());
    EXPECT_FALSE(holder->KilledBySafety());
    holder.reset();

    // While it waited the windows answered: painted, their timers running all along.
    EXPECT_GT(gaps.Ticks(), 10);
    EXPECT_GT(gaps.Paints(), 0);
    // A stall of the machine (the window thread waiting for a CPU) is not the program's.
    EXPECT_LT(gaps.LongestOwnGapMs(), 300)
        << "longest gap " << gaps.LongestGapMs() << " ms; the machine stalled "
        << gaps.MachineStallMs() << " ms at worst";

    // The run stopped at the third item: the fourth was never tried.
    ASSERT_EQ(before.size(), 4);
    EXPECT_EQ(gone(), before.mid(0, 2));
    EXPECT_EQ(after, before.mid(2));
    for (const QString& row : after)
        EXPECT_TRUE(QFileInfo::exists(storeFiles() + "/" + row)) << row.toStdString();
    forms::TreeNode* root = Ruzud->ColumnRemoteTreeView->NodeItem(1);
    for (const QString& row : before)
        EXPECT_EQ(Child(root, row) != nullptr, after.contains(row)) << row.toStdString();
    EXPECT_NE(Child(root, "keep.txt"), nullptr);

    // One message, the run's line for the item that met the busy store.
    const QString line = "Could not delete My Orvane/" + before[2] + " Reason: ";
    ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1)
        << MesgBoxForm::AnsweredTexts().join('|').toStdString();
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts()[0].startsWith(line))
        << MesgBoxForm::AnsweredTexts()[0].toStdString();
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts()[0].contains("busy"));
    const QString log = TransferLog();
    EXPECT_TRUE(log.contains(line)) << log.toStdString();
    EXPECT_FALSE(log.contains(before[3])) << log.toStdString();

    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
    EXPECT_EQ(colRestoreItemSet.Count(), 0);
}

// A person clicks the delete window's Close while the delete of the third of six results waits
// for the store that another program holds: the click is made through the X server, as a real
// one. The run deletes the item it was waiting for once the store is free, and then stops: the
// Close counts from the end of that item, as a Close at any other moment does.
TEST_F(Search, CloseClickedWhileAnItemWaitsForTheStoreStopsTheDeleteAfterThatItem) {
    RUN_ON_X_SERVER();
    std::map<QString, QByteArray> files = {{"keep.txt", "k"}};
    for (int i = 1; i <= 6; ++i) files[QString("r%1 report.txt").arg(i)] = QByteArray(i, 'r');
    SignIn(files);
    QStringList before, after;
    auto gone = [&] { return goneFromStore(before); };
    std::unique_ptr<testing_support::StoreLockHolder> holder;
    testing_support::XEventsTaken clickTaken;
    bool clicked = false;
    std::unique_ptr<When> confirm, lockAfterTwo, clickInWait, freeAfterClick;
    When search(
        autoRunDone,
        [&] {
            before = Rows();
            confirm = checkAndConfirmDelete(before);
            lockAfterTwo = std::make_unique<When>(
                [&] { return Deleteremotefrm.IsLoaded() && gone().size() == 2; },
                [&] {
                    holder = std::make_unique<testing_support::StoreLockHolder>(
                        store_->folder, true, 6 * LocalStore::kLockWaitMs);
                },
                "two files deleted");
            // Events run inside the run only while it waits for the store, once the progress
            // label names the third item (the pause after the second names the second).
            clickInWait = std::make_unique<When>(
                [&] {
                    return holder && LocalStore::LockWaitScope::Active() &&
                           Deleteremotefrm.IsLoaded() &&
                           Deleteremotefrm->Delfilepathtxt->Caption().contains(before[2]);
                },
                [&] {
                    clicked = testing_support::XClick(Deleteremotefrm->Cancel->widget()) &&
                              clickTaken.Send(Deleteremotefrm->window());
                },
                "the wait of the third item");
            // The store is free once the client has the click in hand.
            freeAfterClick =
                std::make_unique<When>([&] { return clicked && clickTaken.Taken(); },
                                       [&] { holder->Release(); }, "the click taken in");
            after = deleteCheckedThenClose();
        },
        "the search");
    typeInMainSearchBox("report");
    ASSERT_TRUE(search.done());
    ASSERT_TRUE(clickInWait->done());
    ASSERT_TRUE(clicked) << "no click through the X server (XTEST)";
    ASSERT_TRUE(freeAfterClick->done());
    ASSERT_TRUE(holder && holder->Holding());
    EXPECT_FALSE(holder->KilledBySafety());

    // The third item, in hand when Close was clicked, was deleted; nothing after it was tried.
    ASSERT_EQ(before.size(), 6);
    EXPECT_EQ(gone(), before.mid(0, 3));
    EXPECT_EQ(after, before.mid(3));
    const QString log = TransferLog();
    EXPECT_TRUE(log.contains("Deleted  My Orvane/" + before[2])) << log.toStdString();
    for (const QString& row : before.mid(3)) {
        EXPECT_TRUE(QFileInfo::exists(storeFiles() + "/" + row)) << row.toStdString();
        EXPECT_FALSE(log.contains(row)) << row.toStdString();
    }
    EXPECT_TRUE(bDeleteCancel);
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty())
        << MesgBoxForm::AnsweredTexts().join('|').toStdString();
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
}
