// Pictures of the search window (results of a key typed in the main window, then a refused
// key) and of the delete window (confirmation, then in the middle of a folder), for a person
// to look at. Runs only when ORVANE_SHOTS_DIR names a folder (e.g. under xvfb-run with
// QT_QPA_PLATFORM=xcb); writes PNG files there.
#include <QDir>
#include <QImage>

#include "RemoteOpsTestSupport.h"

using namespace remoteopstest;

namespace {
QString shotsDir() {
    return qEnvironmentVariable("ORVANE_SHOTS_DIR");
}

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
    strProductTitle = QStringLiteral("Orvane for Quillmere - Zazavez Azivizo");
    std::map<QString, QByteArray> files = {
        {"Documents/Reports/Q1 report.txt", restoretest::Pattern(35000, 1)},
        {"Documents/Reports/Q2 report - final version for the board meeting.docx",
         restoretest::Pattern(2 << 20, 2)},
        {"Documents/résumé report €.pdf", "pdf"},
        {"Documents/报告 report.txt", "cjk"},
        {"Music/report.mp3", "mp3"},
        {"top report.txt", "top"},
    };
    for (int i = 0; i < 30; ++i)
        files[QString("Archive/2023/report %1.txt").arg(i, 2, 10, QChar('0'))] = "old";
    SignIn(files);

    When results(
        [] {
            return SearchIdle() && !frmSearchRemote->bSearchFromMainScreen &&
                   !frmSearchRemote->bSingleCall;
        },
        [&] {
            forms::UniListView* lv = frmSearchRemote->lvw_SearchResult;
            ClickRowBox(lv, lv->Item(2));
            ClickRowBox(lv, lv->Item(4));
            frmSearchRemote->Move(frmSearchRemote->Left(), frmSearchRemote->Top(), 11500, 8400);
            save(frmSearchRemote->window(), "search-results.png");
            frmSearchRemote->txt_Searchkey->setText("report[");
            QTest::keyClick(frmSearchRemote->txt_Searchkey->widget(), Qt::Key_Return);
            save(frmSearchRemote->window(), "search-refused-key.png");
            QTest::mouseClick(frmSearchRemote->cmd_cancel->widget(), Qt::LeftButton);
        },
        "the search");
    Ruzud->txtSearchText->setText("report");
    QTest::keyClick(Ruzud->txtSearchText->widget(), Qt::Key_Return);
    ASSERT_TRUE(results.done());

    forms::TreeNode* root = Ruzud->ColumnRemoteTreeView->NodeItem(1);
    Ruzud->ColumnRemoteTreeView->UserToggleCheck(Child(root, "Archive"));
    Ruzud->ColumnRemoteTreeView->UserToggleCheck(Child(root, "top report.txt"));
    bool progressShot = false;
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
    When confirm([] { return Deleteremotefrm.IsLoaded() && Deleteremotefrm->IsShownModal(); },
                 [&] {
                     save(Deleteremotefrm->window(), "delete-confirm.png");
                     QTest::mouseClick(Deleteremotefrm->OK->widget(), Qt::LeftButton);
                 },
                 "the delete window");
    QTest::mouseClick(Ruzud->Pic_Rem_Delete->widget(), Qt::LeftButton);
    EXPECT_TRUE(progressShot);
}
