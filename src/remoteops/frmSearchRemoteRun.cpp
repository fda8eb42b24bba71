// The search run: the scope from the scope label, one engine search per folder of the scope,
// the engine's result file read and matched against the key here, the stop request, and the
// window's idle state afterwards.
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/WindowKit.h"
#include "core/modGeneral.h"
#include "platform/Runtime.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/WholeFile.h"
#include "remoteops/frmSearchRemote.h"
#include "signin/clsController.h"

namespace {
using vb::step;

const QString kInProgress = QStringLiteral("Search is in progress...");
const QString kNoResults = QStringLiteral("Search is complete. There are no results to display.");

// The dates of the result list in the zone the main tree shows its dates in.
SearchDateCells displayZoneDates() {
    step([] { TreeViewControl->ChangeNewStdTime(); });
    if (arrDisplayZone.size() >= 2)
        return SearchDateCells(arrDisplayZone[0],
                               Secondcalculation(arrDisplayZone[1]).toLongLong());
    // A zone stored without its offset: the dates stay in UTC and are named so.
    return SearchDateCells(QStringLiteral("GMT"), 0);
}

const QString kResultsNotRead = QStringLiteral(
    "The search results could not be read completely, so the list may miss some of them. The "
    "trace file tells why.");

QString resultFilePath() {
    return DataFolder() + QStringLiteral("/OrvaneSearchResult.txt");
}

// Removes the result file of an earlier search; false when one is still there afterwards.
bool removeResultFile() {
    const QString path = resultFilePath();
    // Gone is only what is not there: a removal or look that fails otherwise leaves it in place.
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}
}  // namespace

const NamePattern* frmSearchRemoteForm::currentPattern() {
    // The key box is read afresh for every name; the pattern is made again only when its
    // text has changed.
    const QString key = txt_Searchkey ? txt_Searchkey->Text() : patternKey_;
    if (!pattern_ || key != patternKey_) {
        patternKey_ = key;
        patternError_.clear();
        pattern_ = NamePattern::ForKey(key, &patternError_);
    }
    return pattern_ ? &*pattern_ : nullptr;
}

bool frmSearchRemoteForm::matches(QStringView name) {
    const NamePattern* p = currentPattern();
    return p && p->Matches(name);
}

QString frmSearchRemoteForm::CalculateDateTime(const QString& Timeattribute) {
    if (!dates_) dates_ = displayZoneDates();
    return dates_->FromListing(Timeattribute, strShortDateFormat);
}

void frmSearchRemoteForm::addRow(const QString& path, const QString& size, const QString& date) {
    step([&] {
        forms::ListItem* row = lvw_SearchResult->AddItem(
            path, path, int(TreeViewControl->iconIndex(QStringLiteral("file"))));
        row->setSubItems(1, size);
        row->setSubItems(2, date);
        row->setSubItems(4, QStringLiteral("2"));
        row->Tag = QStringLiteral("0");
    });
}

void frmSearchRemoteForm::RunSearch() {
    DoEvents();
    DoEvents();
    if (!IsLoaded() || JobProgressCheck()) return;
    lbl_Searching->setCaption(QString());
    Animation1->setVisible(false);
    step([&] { Animation1->Stop(); });

    if (platform::Trim(txt_Searchkey->Text()).isEmpty()) {
        MesgBox->MessageBox(GetMessageText(168), 0, 0, strProductTitle);
        if (!IsLoaded()) return;
        lbl_Searching->setCaption(QString());
        Animation1->setVisible(false);
        step([&] { Animation1->Stop(); });
        step([&] { txt_Searchkey->SetFocus(); });
        return;
    }
    // A key that is not a pattern is refused before anything changes.
    if (!currentPattern()) {
        lbl_Searching->setCaption(patternError_ +
                                  QStringLiteral(" Correct the search text and search again."));
        step([&] { txt_Searchkey->SetFocus(); });
        return;
    }

    const unsigned token = ++runToken_;
    auto closed = [&] { return !IsLoaded() || runToken_ != token; };
    LblDisplayNumFiles->setVisible(false);
    lbl_Searching->setCaption(kInProgress);
    Animation1->setVisible(true);
    step([&] { Animation1->Play(); });
    bSearchRunning = true;
    bSearchStop = false;
    runErrors_.clear();
    sinceAnswered_.invalidate();
    dates_ = displayZoneDates();
    DoEvents();
    DoEvents();
    if (closed()) return;
    setMousePointer(forms::vbHourglass);
    step([] { removeResultFile(); });
    chkSelectAll->setValue(forms::vbUnchecked);

    QString scope = QStringLiteral("/");
    if (!lblSearchpath->Caption().isEmpty())
        scope = platform::Trim(lblSearchpath->Caption().mid(9));

    cmdOK->setVisible(false);
    cmdOK->setEnabled(false);
    cmd_Refresh->setEnabled(true);
    {
        QString key = QStringLiteral("button_med_enb");
        step([&] { SetButtonState(cmd_Refresh, ButtonNormal, lbl_cmd_Refresh, key); });
    }
    cmd_Refresh->Move(cmdOK->Left(), cmdOK->Top());
    cmd_Refresh->setVisible(true);
    CmdDeleteFullpath->setEnabled(false);
    wiz_res3_next->setEnabled(false);
    txt_Searchkey->setLocked(true);
    lvw_SearchResult->Clear();

    if (scope != QLatin1String("/")) {
        searchFolder(scope);
    } else {
        ClearBacksetData(colSearchItemSet);
        step([&] {
            forms::UniTreeViewMC* tree = Ruzud->ColumnRemoteTreeView;
            TreeViewControl->TraverseColTreeSearch(tree, tree->NodeItem(1), true, true, true);
        });
        // First the files at the top, matched here.
        const QStringList entries = colSearchItemSet.items();
        for (int i = 1; i <= entries.size(); ++i) {
            const QString& entry = entries[i - 1];
            if (entry.startsWith(QLatin1String("F_"))) {
                const QStringList piece = entry.split(QLatin1Char('>'));
                if (piece.size() >= 2 && !platform::Trim(piece[0]).isEmpty()) {
                    const QString name = piece[0].mid(3);
                    if (matches(name)) {
                        const QString bytes =
                            piece.size() > 2 ? platform::Trim(StripNull(piece[2])) : QString();
                        const QString when = platform::Trim(StripNull(piece[1]));
                        addRow(name, SearchSizeText(bytes),
                               when.isEmpty() ? piece[1] : CalculateDateTime(piece[1]));
                    }
                }
            }
            if (i % 20 == 0) {
                DoEvents();
                if (closed()) return;
            }
        }
        // Then every folder at the top, searched by the engine in tree order.
        for (const QString& entry : entries) {
            if (!entry.startsWith(QLatin1String("D_"))) continue;
            const QStringList piece = entry.split(QLatin1Char('>'));
            if (bSearchStop) break;
            step([] { removeResultFile(); });
            if (piece.size() >= 2 && !platform::Trim(piece[0]).isEmpty()) {
                searchFolder(platform::Trim(piece[0]).mid(2));
                if (closed()) return;
            }
            // The pause between two folders answers the window all along, so that Stop and
            // Close act at once.
            if (!waitAnswering(100)) {
                if (closed()) return;
                break;
            }
        }
    }
    if (closed()) return;
    finishRun();
}

bool frmSearchRemoteForm::searchFolder(const QString& folder) {
    const unsigned token = runToken_;
    // Only a result file written by this search is read.
    if (!removeResultFile()) {
        const QString why = QStringLiteral(
            "the result file of an earlier search could not be "
            "removed");
        runErrors_ << why;
        Options->Opt_WriteInto_TransferLog(QStringLiteral("Search of My Orvane") + folder +
                                               QStringLiteral(" failed. Reason: ") + why,
                                           2);
        return false;
    }
    QString path = folder, user = strUserName, password = strPassword;
    strEngineError.clear();
    engineCalls_.push_back(token);
    const bool ok = clsController->Cont_SearchRemItem(path, user, password);
    engineCalls_.pop_back();
    if (!IsLoaded() || runToken_ != token) return false;
    ParseSearchResultFile(folder);
    if (!ok && !bSearchStop) {
        QString why = dav_geterrorstring();
        if (why.isEmpty()) why = QStringLiteral("the service gave no reason");
        runErrors_ << why;
        Options->Opt_WriteInto_TransferLog(QStringLiteral("Search of My Orvane") + folder +
                                               QStringLiteral(" failed. Reason: ") + why,
                                           2);
    }
    return ok;
}

bool frmSearchRemoteForm::answerBetweenSlices() {
    if (sinceAnswered_.isValid() && sinceAnswered_.elapsed() < 20) return true;
    const unsigned token = runToken_;
    DoEvents();
    sinceAnswered_.start();
    return !runClosed(token) && !bSearchStop;
}

bool frmSearchRemoteForm::waitAnswering(int milliseconds) {
    const unsigned token = runToken_;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        DoEvents();
        if (runClosed(token) || bSearchStop) return false;
        const qint64 left = milliseconds - clock.elapsed();
        if (left <= 0) return true;
        platform::Sleep(int(std::min<qint64>(left, 10)));
    }
}

void frmSearchRemoteForm::ParseSearchResultFile(const QString& folder) {
    if (!IsLoaded()) return;
    const unsigned token = runToken_;
    if (!dates_) dates_ = displayZoneDates();
    step([&] {
        // Read whole (WholeFile.h): a read that fails part way, or a file that ends before its
        // size, is said as one that cannot be read at all. No file is no result.
        platform::FileSliceReader file(resultFilePath());
        auto readFailed = [&] {
            Options->WriteTrace(QStringLiteral("Error in ParseSearchResultFile: ") +
                                resultFilePath() + QStringLiteral(" could not be read: ") +
                                file.state().ErrorText());
            MesgBox->MessageBox(kResultsNotRead, 3, 0, strProductTitle);
        };
        if (file.error() != 0) {
            if (file.error() != ENOENT) readFailed();
            return;
        }
        const QString below = folder.mid(1);
        // The key box is read again whenever events have run (only they can change it).
        const NamePattern* pattern = currentPattern();
        auto onFile = [&](const SearchResultLine& line) {
            if (!pattern || !pattern->Matches(line.name)) return;
            addRow(below + line.name.toString(), SearchSizeText(line.size),
                   dates_->FromResultFile(line.date));
        };
        // Read a slice at a time, answering the window between slices: a large result is
        // never held whole, and Stop ends the reading (the rows so far stay).
        SearchResultReader reader;
        QByteArray slice(64 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 got = file.Next(slice.data(), slice.size());
            if (got < 0) {
                readFailed();
                break;
            }
            if (got == 0) break;
            reader.Feed(slice.constData(), got, onFile);
            if (!answerBetweenSlices()) return;
            pattern = currentPattern();
        }
        reader.Finish(onFile);
    });
    if (runClosed(token)) return;
    step([&] { chkSelectAll->setEnabled(lvw_SearchResult->Count() > 0); });
}

bool frmSearchRemoteForm::OwnsEngineSearch() const {
    return IsLoaded() && !engineCalls_.empty() && engineCalls_.back() == runToken_;
}

bool frmSearchRemoteForm::UpdateProgress(const QString& sItem) {
    DoEvents();
    DoEvents();
    if (platform::Trim(sItem.toLower()) == QLatin1String("2")) return true;
    platform::Sleep(100);
    return false;
}

void frmSearchRemoteForm::showIdle() {
    cmdOK->setVisible(true);
    cmdOK->setEnabled(true);
    cmd_Refresh->setVisible(false);
    cmd_Refresh->setEnabled(false);
    CmdDeleteFullpath->setEnabled(true);
    wiz_res3_next->setEnabled(true);
    txt_Searchkey->setLocked(false);
    lbl_Searching->setCaption(QString());
    Animation1->setVisible(false);
    step([&] { Animation1->Stop(); });
}

void frmSearchRemoteForm::finishRun() {
    bSearchRunning = false;
    showIdle();
    if (!runErrors_.isEmpty()) {
        // A failed search is told as such, never as an empty result.
        lbl_Searching->setCaption(QStringLiteral("The search did not complete: ") +
                                  runErrors_.first());
    } else if (lvw_SearchResult->Count() == 0) {
        lbl_Searching->setCaption(kNoResults);
    }
    setMousePointer(forms::vbDefault);
    DoEvents();
    DoEvents();
    if (!IsLoaded()) return;
    chkSelectAll->setEnabled(lvw_SearchResult->Count() > 0);
}

void frmSearchRemoteForm::StopSearch() {
    bSearchStop = true;
    bSearchRunning = false;
    DoEvents();
    DoEvents();
    if (!IsLoaded()) return;
    lbl_Searching->setCaption(QString());
    lblDispItems->setCaption(QString());
    Animation1->setVisible(false);
    step([&] { Animation1->Stop(); });
    setMousePointer(forms::vbDefault);
    cmdOK->setVisible(true);
    cmdOK->setEnabled(true);
    cmd_Refresh->setVisible(false);
    if (window()) window()->repaint();
}
