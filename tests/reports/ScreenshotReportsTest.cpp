// Pictures of the session-log window and the version window, for a person to look at. Runs only
// when ORVANE_SHOTS_DIR names a folder (e.g. under xvfb-run with QT_QPA_PLATFORM=xcb).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/WindowKit.h"
#include "reports/AboutKXWIN.h"
#include "reports/SessionLogs.h"
#include "reports/frmSessionLog.h"

using namespace testing_support;

namespace {
// Empty when unset, which makes the test skip.
QString shotsDir() {
    return qEnvironmentVariable("ORVANE_SHOTS_DIR");
}

// Waits until the window is exposed so the grab shows it drawn. The ASSERT ends only this helper,
// not the test.
void save(forms::Form* form, const QString& file) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->window()));
    QImage img = form->window()->grab().toImage();
    EXPECT_TRUE(img.save(QDir(shotsDir()).filePath(file)));
}
}  // namespace

TEST(ScreenshotReports, SessionLogWindowAndVersionWindow) {
    if (shotsDir().isEmpty()) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
    QDir().mkpath(shotsDir());
    strProductTitle = QStringLiteral("Orvane for Quillmere - Zazavez Azivizo");
    QDir().mkpath(SessionFolder());
    // 57 log files, 5437 seconds apart. Index 0 is Schedule and 11 is Backup, while 55 is Schedule
    // because the %5 test comes first.
    for (int i = 0; i < 57; ++i) {
        const QDateTime t = QDateTime(QDate(2024, 3, 1), QTime(9, 0)).addSecs(qint64(i) * 5437);
        const QString type = i % 5 == 0 ? "Schedule" : i % 11 == 0 ? "Backup" : "Restore";
        WriteFile(SessionFolder() + "/" + type + t.toString(" MM-dd-yyyy  HH-mm-ss") + ".txt", "x");
    }
    frmSessionLogForm* w = frmSessionLog.instance();
    w->Show();
    // Two rows are checked so the first picture shows checked items.
    w->LstSessionLogView->Item(2)->setChecked(true);
    w->LstSessionLogView->Item(3)->setChecked(true);
    save(w, "session_log_page1.png");
    // lblNext moves to the next page of the list, and the pointer then rests over the View button
    // for the hover picture.
    QTest::mouseClick(w->lblNext->widget(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseMove(w->lbl_cmdView->widget(), QPoint(5, 5));
    save(w, "session_log_page2_view_hover.png");
    w->Unload();
    // The folder is removed so the third picture shows the empty window.
    QDir(SessionFolder()).removeRecursively();
    w = frmSessionLog.instance();
    w->Show();
    save(w, "session_log_empty.png");
    w->Unload();

    // The version window is created only after this file has been copied into AppPath.
    ASSERT_TRUE(QFile::copy(QString(ORVANE_BIN_DIR) + "/OrvaneQMRestore_100",
                            AppPath() + "/OrvaneQMRestore_100"));
    AboutKXWINForm* a = AboutKXWIN.instance();
    a->Show();
    save(a, "version_window.png");
    QTest::mouseMove(a->lbl_lblcopy->widget(), QPoint(5, 5));
    // The pointer's move reaches the window through the display: wait until the button lights.
    EXPECT_TRUE(QTest::qWaitFor([&] { return a->lbl_lblcopy->ForeColor() == kCaptionWhite; }));
    save(a, "version_window_ok_hover.png");
}
