// The delete window and the multiple delete behind it, over a local store: confirmation and
// cancel before OK, the delete with its transfer-log lines, cancel in the middle of a folder,
// failures told once, and the window's keys, buttons and progress answers.
#include <QDir>
#include <QRegularExpression>

#include "../support/StoreLockHolder.h"
#include "../support/XServer.h"
#include "RemoteOpsTestSupport.h"
#include "components/engine/LocalStore.h"
#include "platform/Runtime.h"

using namespace remoteopstest;
using restoretest::Tree;

namespace {

class MultipleDelete : public RemoteOps {
  protected:
    void check(const QString& name) {
        forms::TreeNode* n = Child(Ruzud->ColumnRemoteTreeView->NodeItem(1), name);
        ASSERT_NE(n, nullptr) << name.toStdString();
        Ruzud->ColumnRemoteTreeView->UserToggleCheck(n);
    }
    // Opens the delete window with the toolbar's delete button; action runs while it waits.
    void deleteChecked(std::function<void()> action) {
        When up([] { return Deleteremotefrm.IsLoaded() && Deleteremotefrm->IsShownModal(); },
                std::move(action), "the delete window");
        QTest::mouseClick(Ruzud->Pic_Rem_Delete->widget(), Qt::LeftButton);
        EXPECT_TRUE(up.done());
    }
    // Two folders ticked in the main tree, Music and then Pictures, with files of their own.
    void signInWithTwoFolders() {
        std::map<QString, QByteArray> files = {{"keep.txt", "k"}};
        for (int i = 1; i <= 5; ++i) {
            files[QString("Music/song%1.mp3").arg(i)] = QByteArray(i, 's');
            files[QString("Pictures/picture%1.jpg").arg(i)] = QByteArray(i, 'p');
        }
        SignIn(files);
        check("Music");
        check("Pictures");
    }
    QStringList logLines() const {
        QStringList out;
        for (const QString& l : TransferLog().split("\r\n", Qt::SkipEmptyParts))
            out << l.section(" : ", 0, 0).trimmed() + ": " + l.section(" : ", 2);
        return out;
    }
    // A Close (or the window system's close request) stopped the delete at Music: the transfer
    // log's one line says that its delete was cancelled, no box came, the window is gone and the
    // cancel request stands.
    void expectMusicCancelledQuietly(const MessageBoxesClicked& boxes) const {
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
        EXPECT_TRUE(
            lines[0].startsWith("Error: Could not delete My Orvane/Music/ Reason: The "
                                "delete of \"/users/ann/Files/Music/\" was cancelled"))
            << lines[0].toStdString();
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
        EXPECT_FALSE(Deleteremotefrm.IsLoaded());
        EXPECT_TRUE(bDeleteCancel);
    }
};

}  // namespace

TEST_F(MultipleDelete, CloseBeforeOkDeletesNothing) {
    SignIn({{"Docs/a.txt", "a"}, {"top.txt", "t"}});
    check("Docs");
    check("top.txt");
    forms::TreeNode* rootBefore = Ruzud->ColumnRemoteTreeView->NodeItem(1);
    QString listed;
    bool okShown = false, progressHidden = false;
    deleteChecked([&] {
        listed = Deleteremotefrm->LstSyncData->Text();
        okShown = Deleteremotefrm->OK->Visible();
        progressHidden = !Deleteremotefrm->Delfilepathtxt->Visible();
        QTest::mouseClick(Deleteremotefrm->lbl_cancel->widget(), Qt::LeftButton);
    });
    EXPECT_EQ(listed, "Docs/\r\ntop.txt\r\n");
    EXPECT_TRUE(okShown);
    EXPECT_TRUE(progressHidden);
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
    EXPECT_TRUE(bDeleteCancel);
    EXPECT_EQ(Tree(storeFiles()).size(), 3u);
    EXPECT_EQ(colRestoreItemSet.Count(), 2);  // the set is kept, the tree not listed again
    EXPECT_EQ(Ruzud->ColumnRemoteTreeView->NodeItem(1), rootBefore);
    EXPECT_EQ(TransferLog(), "");
}

TEST_F(MultipleDelete, OkDeletesEveryEntryAndListsTheTreeAgain) {
    SignIn({{"Docs/a.txt", "a"}, {"Docs/sub/b.txt", "b"}, {"top.txt", "t"}, {"keep.txt", "k"}});
    check("Docs");
    check("top.txt");
    deleteChecked([&] { QTest::mouseClick(Deleteremotefrm->OK->widget(), Qt::MiddleButton); });
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
    const auto left = Tree(storeFiles());
    EXPECT_EQ(left.size(), 1u);
    EXPECT_EQ(left.count("keep.txt"), 1u);
    EXPECT_EQ(logLines(), QStringList({"Success: Deleted  My Orvane/Docs/",
                                       "Success: Deleted  My Orvane/top.txt"}));
    forms::TreeNode* root = Ruzud->ColumnRemoteTreeView->NodeItem(1);
    EXPECT_EQ(Child(root, "Docs"), nullptr);
    EXPECT_NE(Child(root, "keep.txt"), nullptr);
    EXPECT_EQ(colRestoreItemSet.Count(), 0);
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
    EXPECT_EQ(Ruzud->MousePointer(), forms::vbDefault);
}

TEST_F(MultipleDelete, CloseDuringAFolderStopsItAndLeavesTheRest) {
    std::map<QString, QByteArray> files;
    for (int i = 0; i < 40; ++i) files[QString("Big/f%1.txt").arg(i, 2, 10, QChar('0'))] = "x";
    files["later.txt"] = "later";
    SignIn(files);
    check("Big");
    check("later.txt");
    QString shown;
    // Close is pressed once the folder's delete has removed some of its files.
    const QString big = storeFiles() + "/Big";
    When inFolder(
        [&] {
            return Deleteremotefrm.IsLoaded() &&
                   Deleteremotefrm->Delfilepathtxt->Caption().contains("Big/f") &&
                   QDir(big).entryList(QDir::Files).size() < 40;
        },
        [&] {
            shown = Deleteremotefrm->Delfilepathtxt->Caption();
            QTest::mouseClick(Deleteremotefrm->Cancel->widget(), Qt::LeftButton);
        },
        "the folder's delete");
    deleteChecked([&] { AltKey(Deleteremotefrm->window(), Qt::Key_O); });
    ASSERT_TRUE(inFolder.done());
    EXPECT_TRUE(shown.startsWith("My Orvane/Big/f")) << shown.toStdString();
    const auto left = Tree(storeFiles());
    // The later entry was never tried, and the rest of the folder is still there.
    EXPECT_EQ(left.count("later.txt"), 1u);
    int bigLeft = 0;
    for (const auto& [path, bytes] : left) bigLeft += path.startsWith("Big/f");
    EXPECT_GT(bigLeft, 0);
    EXPECT_LT(bigLeft, 40);
    // The stopped folder is logged as not deleted; a cancel is not reported as a failure.
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Error: Could not delete My Orvane/Big/ Reason: "));
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
    EXPECT_EQ(colRestoreItemSet.Count(), 0);
    EXPECT_TRUE(bDeleteCancel);
}

TEST_F(MultipleDelete, FailuresAreToldInOneMessage) {
    SignIn({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    check("a.txt");
    check("b.txt");
    check("c.txt");
    // Two of them go away on the service before OK.
    ASSERT_TRUE(QFile::remove(storeFiles() + "/a.txt"));
    ASSERT_TRUE(QFile::remove(storeFiles() + "/c.txt"));
    MesgBoxForm::QueueAnswer(0);
    deleteChecked([&] { QTest::mouseClick(Deleteremotefrm->lbl_OK->widget(), Qt::LeftButton); });
    EXPECT_TRUE(Tree(storeFiles()).empty());
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Error: Could not delete My Orvane/a.txt Reason: "));
    EXPECT_GT(lines[0].size(), QString("Error: Could not delete My Orvane/a.txt Reason: ").size());
    EXPECT_EQ(lines[1], "Success: Deleted  My Orvane/b.txt");
    EXPECT_TRUE(lines[2].startsWith("Error: Could not delete My Orvane/c.txt Reason: "));
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList({"2 of the 3 item(s) could not be deleted. The transfer log has the "
                           "details."}));
}

TEST_F(MultipleDelete, KeysAndButtonsActOnlyAsTheyShould) {
    SignIn({{"a.txt", "a"}});
    check("a.txt");
    struct Seen {
        bool loaded;
        int files;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        seen.push_back({Deleteremotefrm.IsLoaded(), int(Tree(storeFiles()).size())});
    };
    deleteChecked([&] {
        QWidget* w = Deleteremotefrm->window();
        AltKey(w, Qt::Key_O, Qt::ControlModifier);
        AltKey(w, Qt::Key_O, Qt::ShiftModifier);
        AltKey(w, Qt::Key_C, Qt::ControlModifier);
        QTest::mouseClick(Deleteremotefrm->OK->widget(), Qt::RightButton);
        QTest::mouseClick(Deleteremotefrm->Cancel->widget(), Qt::RightButton);
        QTest::mouseClick(Deleteremotefrm->lblClose->widget(), Qt::RightButton);
        // The synchronisation button has no command: it is disabled.
        QTest::mouseClick(Deleteremotefrm->cmdDeleteSync->widget(), Qt::LeftButton);
        look();
        AltKey(w, Qt::Key_C);
        look();
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].loaded);
    EXPECT_EQ(seen[0].files, 1);
    EXPECT_FALSE(seen[1].loaded);
    EXPECT_EQ(seen[1].files, 1);
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
}

TEST_F(MultipleDelete, ProgressAnswersFollowTheCancelFlag) {
    strUserName = "ann";
    Deleteremotefrm->Load();
    forms::UniLabel* label = Deleteremotefrm->Delfilepathtxt;
    label->setCaption("before");
    struct Case {
        const char* item;
        bool cancel;
        const char* label;
    } cases[] = {
        {"bob/Docs/x.txt", false, "before"},  // not the account: nothing changes
        {"ann", true, "before"},              // nothing after the name: the label stays
        {"ann/Docs/x.txt", false, "My Orvane/Docs/x.txt"},
        {"ann/Docs/y.txt", true, "My Orvane/Docs/y.txt"},
    };
    for (const Case& c : cases) {
        bDeleteCancel = c.cancel;
        EXPECT_EQ(Deleteremotefrm->UpdateProgress(c.item), c.cancel) << c.item;
        EXPECT_EQ(label->Caption(), c.label) << c.item;
    }
    // The cancel flag is not cleared by loading the window: the command that shows it does.
    Deleteremotefrm.Unload();
    bDeleteCancel = true;
    Deleteremotefrm->Load();
    EXPECT_TRUE(bDeleteCancel);
}

// OK while another program holds the store: the delete of Music waits for it to begin. A Close
// clicked through the X server during that wait acts once the wait has taken the store, as a
// Close made at that moment without a wait: the folder in hand is left whole (its delete is
// cancelled before anything of it is removed) and nothing after it is touched.
TEST_F(MultipleDelete, CloseMadeWhileAFolderWaitsForTheStoreLeavesThatFolderWhole) {
    RUN_ON_X_SERVER();
    signInWithTwoFolders();
    const auto before = Tree(storeFiles());
    testing_support::StoreLockHolder holder(store_->folder, true, 6 * LocalStore::kLockWaitMs);
    ASSERT_TRUE(holder.Holding());
    testing_support::XEventsTaken taken;
    bool clicked = false;
    When inWait(
        [&] {
            return Deleteremotefrm.IsLoaded() && !Deleteremotefrm->OK->Visible() &&
                   testing_support::WaitsForStoreLock(store_->folder);
        },
        [&] {
            clicked = testing_support::XClick(Deleteremotefrm->Cancel->widget()) &&
                      taken.Send(Deleteremotefrm->window());
        },
        "the wait of Music's delete");
    When takenIn([&] { return clicked && taken.Taken(); }, [&] { holder.Release(); },
                 "the click taken in");
    MessageBoxesClicked boxes;
    deleteChecked([&] { AltKey(Deleteremotefrm->window(), Qt::Key_O); });
    ASSERT_TRUE(inWait.done());
    ASSERT_TRUE(clicked) << "no click through the X server (XTEST)";
    ASSERT_TRUE(takenIn.done());
    EXPECT_FALSE(holder.KilledBySafety());
    EXPECT_EQ(Tree(storeFiles()), before);
    expectMusicCancelledQuietly(boxes);
}

// Another program takes the store while Music is deleted and keeps it: the wait to record the
// end of Music's delete runs out. The folder is gone all the same, and the command goes on; a
// Close clicked through the X server during that wait is handed on as after a wait that takes
// the store: the delete stops after Music, Pictures is not touched, and no message is shown.
TEST_F(MultipleDelete, CloseMadeWhileAFolderWaitsToRecordItsEndStopsTheDeleteAfterIt) {
    RUN_ON_X_SERVER();
    signInWithTwoFolders();
    const auto before = Tree(storeFiles());
    std::unique_ptr<testing_support::StoreLockHolder> holder;
    When inMusic(
        [&] {
            return Deleteremotefrm.IsLoaded() &&
                   Deleteremotefrm->Delfilepathtxt->Caption().contains("Music/song");
        },
        [&] {
            holder = std::make_unique<testing_support::StoreLockHolder>(
                store_->folder, true, 6 * LocalStore::kLockWaitMs);
        },
        "Music's files being deleted");
    testing_support::XEventsTaken taken;
    bool clicked = false;
    When inWait(
        [&] {
            return holder && !QFileInfo::exists(storeFiles() + "/Music") &&
                   testing_support::WaitsForStoreLock(store_->folder);
        },
        [&] {
            clicked = testing_support::XClick(Deleteremotefrm->Cancel->widget()) &&
                      taken.Send(Deleteremotefrm->window());
        },
        "the wait to record the end of Music's delete");
    MessageBoxesClicked boxes;
    deleteChecked([&] { AltKey(Deleteremotefrm->window(), Qt::Key_O); });
    ASSERT_TRUE(inMusic.done());
    ASSERT_TRUE(holder && holder->Holding());
    ASSERT_TRUE(inWait.done());
    ASSERT_TRUE(clicked) << "no click through the X server (XTEST)";
    EXPECT_FALSE(holder->KilledBySafety());
    auto expected = before;
    for (auto it = expected.begin(); it != expected.end();)
        it = it->first.startsWith("Music/") ? expected.erase(it) : std::next(it);
    EXPECT_EQ(Tree(storeFiles()), expected);
    EXPECT_EQ(logLines(), QStringList{"Success: Deleted  My Orvane/Music/"});
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
    EXPECT_FALSE(Deleteremotefrm.IsLoaded());
    EXPECT_TRUE(bDeleteCancel);
}

namespace {
// The window manager's request to close the delete window (as Alt+F4 makes it), made through
// the X server while Music's delete runs, or while it waits for the store that another program
// holds.
struct CloseRequestCase {
    const char* name;
    bool inAWait;
};

void PrintTo(const CloseRequestCase& c, std::ostream* os) {
    *os << c.name;
}

class CloseRequestDuringAFolder : public MultipleDelete,
                                  public ::testing::WithParamInterface<CloseRequestCase> {};
}  // namespace

// The close request is the Close command: the folder in hand stops (it is left whole when the
// request came during its wait), nothing after it is touched, and the cancel is no failure: no
// message says that an item could not be deleted.
TEST_P(CloseRequestDuringAFolder, CancelsAsCloseDoesAndIsNoFailure) {
    RUN_ON_X_SERVER();
    const CloseRequestCase c = GetParam();
    signInWithTwoFolders();
    const auto before = Tree(storeFiles());
    std::unique_ptr<testing_support::StoreLockHolder> holder;
    if (c.inAWait) {
        holder = std::make_unique<testing_support::StoreLockHolder>(store_->folder, true,
                                                                    6 * LocalStore::kLockWaitMs);
        ASSERT_TRUE(holder->Holding());
    }
    testing_support::XEventsTaken taken;
    bool requested = false;
    When inMusic(
        [&] {
            if (!Deleteremotefrm.IsLoaded() || Deleteremotefrm->OK->Visible()) return false;
            return c.inAWait ? testing_support::WaitsForStoreLock(store_->folder)
                             : Deleteremotefrm->Delfilepathtxt->Caption().contains("Music/song");
        },
        [&] {
            requested = testing_support::XCloseRequest(Deleteremotefrm->window()) &&
                        taken.Send(Ruzud->window());
            // Without a wait the request is taken in while the folder's delete lets events run,
            // as a person's request that comes then is.
            if (!c.inAWait && requested)
                requested = QTest::qWaitFor([&] { return taken.Taken(); }, 10000);
        },
        "Music's delete");
    When takenIn([&] { return requested && taken.Taken(); },
                 [&] {
                     if (holder) holder->Release();
                 },
                 "the close request taken in");
    MessageBoxesClicked boxes;
    deleteChecked([&] { AltKey(Deleteremotefrm->window(), Qt::Key_O); });
    ASSERT_TRUE(inMusic.done());
    ASSERT_TRUE(requested) << "no close request through the X server";
    ASSERT_TRUE(takenIn.done());
    if (holder) {
        EXPECT_FALSE(holder->KilledBySafety());
    }
    // Pictures, after Music, is untouched. Music is whole when the request came during its
    // wait, and not all gone otherwise.
    auto left = Tree(storeFiles());
    auto others = before;
    int musicLeft = 0, musicBefore = 0;
    for (auto* t : {&left, &others})
        for (auto it = t->begin(); it != t->end();) {
            if (!it->first.startsWith("Music/")) {
                ++it;
                continue;
            }
            ++(t == &left ? musicLeft : musicBefore);
            it = t->erase(it);
        }
    EXPECT_EQ(left, others);
    EXPECT_GT(musicLeft, 0);
    if (c.inAWait) {
        EXPECT_EQ(musicLeft, musicBefore);
    }
    expectMusicCancelledQuietly(boxes);
    EXPECT_EQ(colRestoreItemSet.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, CloseRequestDuringAFolder,
                         ::testing::Values(CloseRequestCase{"WhileItRuns", false},
                                           CloseRequestCase{"WhileItWaitsForTheStore", true}),
                         [](const ::testing::TestParamInfo<CloseRequestCase>& i) {
                             return std::string(i.param.name);
                         });
