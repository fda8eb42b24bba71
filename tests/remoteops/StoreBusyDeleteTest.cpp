// A delete of search results that meets an account store which another program keeps locked:
// the run waits the store's bound with the windows painted, stops at that item with one
// message, and the result rows and the main tree show exactly what was deleted.
#include <QFileInfo>

#include "../support/EventGaps.h"
#include "../support/StoreLockHolder.h"
#include "RemoteOpsTestSupport.h"
#include "components/engine/LocalStore.h"

using namespace remoteopstest;

namespace {

// Types a key into the main window's search box and presses Enter there.
void typeInMainSearchBox(const QString& key) {
    forms::UniTextBoxEx* box = Ruzud->txtSearchText;
    box->setText(QString());
    box->SetFocus();
    TypeText(box->widget(), key);
    QTest::keyClick(box->widget(), Qt::Key_Return);
}

bool autoRunDone() {
    return SearchIdle() && !frmSearchRemote->bSearchFromMainScreen && !frmSearchRemote->bSingleCall;
}

class StoreBusyDelete : public RemoteOps {};

}  // namespace

TEST_F(StoreBusyDelete, TheRunStopsAtTheBusyItemWithOneMessageAndThePaintedWindowsShowWhatWasDone) {
    SignIn({{"a report.txt", "a"},
            {"b report.txt", "b"},
            {"c report.txt", "c"},
            {"d report.txt", "d"},
            {"keep.txt", "k"}});
    MesgBoxForm::QueueAnswer(0);
    QStringList before, after;
    auto gone = [&] {
        QStringList out;
        for (const QString& row : before)
            if (!QFileInfo::exists(storeFiles() + "/" + row)) out << row;
        return out;
    };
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
                [] {
                    return Deleteremotefrm.IsLoaded() && Deleteremotefrm->IsShownModal() &&
                           Deleteremotefrm->OK->Visible();
                },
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
            QTest::mouseClick(frmSearchRemote->CmdDeleteFullpath->widget(), Qt::LeftButton);
            after = Rows();
            QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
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
    EXPECT_LT(gaps.LongestGapMs(), 300);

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
