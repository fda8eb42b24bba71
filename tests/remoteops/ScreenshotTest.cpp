// Pictures of the search window (results of a key typed in the main window, then a refused
// key) and of the delete window (confirmation, then in the middle of a folder), for a person
// to look at. Runs only when ORVANE_SHOTS_DIR names a folder (e.g. under xvfb-run with
// QT_QPA_PLATFORM=xcb); writes PNG files there.
#include <QDir>
#include <QImage>

#include "RemoteOpsTestSupport.h"
#include "core/FrmInputBox.h"

using namespace remoteopstest;

namespace {
// The folder for the pictures comes from the environment; empty means each test here is skipped.
QString shotsDir() {
    return qEnvironmentVariable("ORVANE_SHOTS_DIR");
}

// The window is grabbed with its shape and saved as a PNG. The pixel 12 rows down at mid-width
// must be clearly blue, its blue exceeding its red by more than 60, as a sign that the title band
// was drawn.
void save(QWidget* w, const QString& file) {
    const QImage img = testing_support::GrabShaped(w);
    EXPECT_TRUE(img.save(QDir(shotsDir()).filePath(file))) << file.toStdString();
    const QColor band = img.pixelColor(img.width() / 2, 12);
    EXPECT_GT(band.blue(), band.red() + 60) << file.toStdString();  // the title band is blue
}

class Screenshot : public RemoteOps {};
}  // namespace

TEST_F(Screenshot, SearchAndDeleteWindows) {
    if (shotsDir().isEmpty()) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
    QDir().mkpath(shotsDir());
    // The title is shown in the windows' captions in the pictures.
    strProductTitle = QStringLiteral("Orvane for Quillmere - Zazavez Azivizo");
    // Sizes and names are varied for the results list: 35000 bytes, 2 << 20 = 2,097,152 bytes, a
    // long name, accented letters, a currency sign and CJK characters.
    std::map<QString, QByteArray> files = {
        {"Documents/Reports/Q1 report.txt", restoretest::Pattern(35000, 1)},
        {"Documents/Reports/Q2 report - final version for the board meeting.docx",
         restoretest::Pattern(2 << 20, 2)},
        {"Documents/résumé report €.pdf", "pdf"},
        {"Documents/报告 report.txt", "cjk"},
        {"Music/report.mp3", "mp3"},
        {"top report.txt", "top"},
    };
    // Thirty old reports, "report 00.txt" through "report 29.txt" (two digits padded with zeros),
    // make the list long.
    for (int i = 0; i < 30; ++i)
        files[QString("Archive/2023/report %1.txt").arg(i, 2, 10, QChar('0'))] = "old";
    SignIn(files);

    When results(
        [] {
            // Waits until the search is idle and both flags are cleared, so the pictures show the
            // finished results.
            return SearchIdle() && !frmSearchRemote->bSearchFromMainScreen &&
                   !frmSearchRemote->bSingleCall;
        },
        [&] {
            forms::UniListView* lv = frmSearchRemote->lvw_SearchResult;
            // Rows 2 and 4 are checked by clicks in their boxes, so the picture shows checked
            // rows.
            ClickRowBox(lv, lv->Item(2));
            ClickRowBox(lv, lv->Item(4));
            // The window is set to 11500 by 8400 twips, so every picture has the same size.
            frmSearchRemote->Move(frmSearchRemote->Left(), frmSearchRemote->Top(), 11500, 8400);
            save(frmSearchRemote->window(), "search-results.png");
            // "report[" is a key the window refuses; the second picture is taken after Enter.
            frmSearchRemote->txt_Searchkey->setText("report[");
            QTest::keyClick(frmSearchRemote->txt_Searchkey->widget(), Qt::Key_Return);
            save(frmSearchRemote->window(), "search-refused-key.png");
            QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
        },
        "the search");
    Ruzud->txtSearchText->setText("report");
    // Enter in the main window's box opens the search window modally, and the When action runs
    // inside it, so results are done by the time keyClick returns.
    QTest::keyClick(Ruzud->txtSearchText->widget(), Qt::Key_Return);
    ASSERT_TRUE(results.done());

    forms::TreeNode* root = Ruzud->ColumnRemoteTreeView->NodeItem(1);
    // The Archive folder and one file are checked, so the delete goes through a folder with many
    // files.
    Ruzud->ColumnRemoteTreeView->UserToggleCheck(Child(root, "Archive"));
    Ruzud->ColumnRemoteTreeView->UserToggleCheck(Child(root, "top report.txt"));
    bool progressShot = false;
    // Registered before the delete starts. It fires mid-run, when the path label shows a name
    // containing "report".
    When progress(
        [] {
            return Deleteremotefrm.IsLoaded() && Deleteremotefrm->Delfilepathtxt->Visible() &&
                   Deleteremotefrm->Delfilepathtxt->Caption().contains("report");
        },
        [&] {
            save(Deleteremotefrm->window(), "delete-progress.png");
            progressShot = true;
        },
        "the delete in progress");
    // Takes the confirmation picture, then clicks OK, which starts the delete that the progress
    // picture captures.
    When confirm([] { return Deleteremotefrm.IsLoaded() && Deleteremotefrm->IsShownModal(); },
                 [&] {
                     save(Deleteremotefrm->window(), "delete-confirm.png");
                     QTest::mouseClick(Deleteremotefrm->OK->widget(), Qt::LeftButton);
                 },
                 "the delete window");
    // Both When objects are polled while the delete window runs, so by the return of this click
    // the progress picture must have been taken.
    QTest::mouseClick(Ruzud->Pic_Rem_Delete->widget(), Qt::LeftButton);
    EXPECT_TRUE(progressShot);
}

TEST_F(Screenshot, RemoteFolderCreateAndRename) {
    if (shotsDir().isEmpty()) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
    QDir().mkpath(shotsDir());
    strProductTitle = QStringLiteral("Orvane for Quillmere - Zazavez Azivizo");
    SignIn({{"Documents/Reports/Q1 report.txt", "q1"},
            {"Music/song.mp3", "mp3"},
            {"top report.txt", "top"}});
    forms::UniTreeViewMC* tree = Ruzud->ColumnRemoteTreeView;
    // Like answerWithKeys, except the picture is taken after typing and before Enter, so the typed
    // name shows in it.
    auto typeAndShoot = [&](forms::Menu* item, const QString& typed, const QString& shot) {
        When up([] { return FrmInputBox.IsLoaded() && FrmInputBox->IsShownModal(); },
                [&] {
                    QWidget* w = FrmInputBox->txtbksetname->widget();
                    testing_support::TypeText(w, typed);
                    save(FrmInputBox->window(), shot);
                    QTest::keyClick(w, Qt::Key_Return);
                },
                "the input box");
        item->Click();
        EXPECT_TRUE(up.done());
    };
    restoretest::ClickNode(tree, Child(tree->NodeItem(1), "Documents"));
    typeAndShoot(Ruzud->popmnucreateremdir, "Neu €_#@ 漢", "create-folder-input.png");
    restoretest::ClickNode(tree, Child(tree->NodeItem(1), "top report.txt"));
    typeAndShoot(Ruzud->popmnuRenameRemote, "Über report.txt", "rename-input.png");
    // The tree listed again, with the new folder shown.
    forms::TreeNode* docs = Child(tree->NodeItem(1), "Documents");
    ASSERT_NE(docs, nullptr);
    // The folder is expanded so the new folder's node is listed and can be selected for the
    // picture.
    tree->UserExpand(docs);
    ASSERT_TRUE(Child(docs, "Neu €_#@ 漢"));
    tree->setSelectedItem(Child(docs, "Neu €_#@ 漢"));
    save(Ruzud->window(), "tree-after-create-rename.png");
    // A refused rename as the user sees it.
    restoretest::ClickNode(tree, Child(tree->NodeItem(1), "Music"));
    // Registered before the rename, so it catches the refusal shown after the input box closes;
    // "Enc.music" is refused because of its prefix.
    When box([] { return MesgBox.IsLoaded() && MesgBox->IsShownModal(); },
             [&] {
                 save(MesgBox->window(), "rename-refused.png");
                 QTest::keyClick(MesgBox->window(), Qt::Key_Return);
             },
             "the message box");
    typeAndShoot(Ruzud->mnuRemaneRemote, "Enc.music", "rename-enc-input.png");
    EXPECT_TRUE(box.done());
}
