// The main window over the demo store: sign in from the sign-in window, then expand folders as
// a user does. With ORVANE_SHOTS_DIR set (e.g. under xvfb-run with
// QT_QPA_PLATFORM=xcb) it also writes pictures of the window there.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTest>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "signin/Login.h"
#include "signin/WebRequest.h"

using forms::TreeNode;

namespace {
QStringList names(TreeNode* n) {
    QStringList out;
    for (TreeNode* c = n->Child(); c; c = c->Next()) out << c->Text();
    return out;
}
TreeNode* child(TreeNode* n, const QString& text) {
    for (TreeNode* c = n->Child(); c; c = c->Next())
        if (c->Text() == text) return c;
    return nullptr;
}
void save(const QString& file) {
    const QString dir = qEnvironmentVariable("ORVANE_SHOTS_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QTest::qWait(200);
    EXPECT_TRUE(Ruzud->window()->grab().save(QDir(dir).filePath(file)));
}
}  // namespace

TEST(DemoStoreMainWindow, SignedInWindowShowsTheBackupAndListsFoldersOnExpansion) {
    // The demo store where the engine looks by default: <program folder>/OrvaneStore.
    const QString script =
        QDir::cleanPath(QStringLiteral(ORVANE_TEST_DATA) + "/../../scripts/seed-demo-store.sh");
    QProcess seed;
    seed.start("bash", {script, ORVANE_BIN_DIR, AppPath() + "/OrvaneStore"});
    ASSERT_TRUE(seed.waitForFinished(120000));
    ASSERT_EQ(seed.exitCode(), 0) << seed.readAllStandardError().toStdString();

    strShortDateFormat = "M/d/yyyy";
    // As at start-up, then the sign-in window as a user fills it in.
    InstallWebClientDefaults();
    SetProductTitles();
    Login->Show(forms::vbModeless);
    Login->txtUserName->setText("demo");
    Login->txtPassword->setText("demo1234");
    QTest::keyClick(Login->window(), Qt::Key_Return);
    ASSERT_FALSE(Login.IsLoaded()) << MesgBoxForm::AnsweredTexts().join("|").toStdString();
    ASSERT_TRUE(bConnected);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Ruzud->window()));
    forms::UniTreeViewMC* tv = Ruzud->ColumnRemoteTreeView;

    TreeNode* root = tv->NodeItem(1);
    EXPECT_EQ(root->Text(), "My Orvane");
    EXPECT_EQ(names(root), QStringList({"Documents", "Empty folder", "Music", "Pictures"}));
    save("main_window_signed_in.png");

    // Expanding Documents with the keys lists it: folders first, then the files.
    TreeNode* docs = child(root, "Documents");
    ASSERT_TRUE(docs);
    docs->setSelected(true);
    tv->view()->setFocus();
    QTest::keyClick(tv->view(), Qt::Key_Right);
    EXPECT_EQ(names(docs),
              QStringList({"Letters", "Reports", "budget.txt", "empty note.txt", "todo.txt"}));
    EXPECT_EQ(docs->Image(), TreeViewControl->iconIndex("openfolder"));
    TreeNode* todo = child(docs, "todo.txt");
    ASSERT_TRUE(todo);
    EXPECT_EQ(todo->CellText(1), "29.00 B");
    EXPECT_EQ(todo->CellText(2), "2/1/2024 4:00:00 AM PST");  // 12:00 GMT in the default zone
    TreeNode* reports = child(docs, "Reports");
    reports->setSelected(true);
    QTest::keyClick(tv->view(), Qt::Key_Right);
    EXPECT_EQ(names(reports), QStringList({"Q1 report.txt", "Q2 report.txt"}));
    tv->UserToggleCheck(child(reports, "Q1 report.txt"));
    EXPECT_EQ(docs->CheckState(), forms::tvPartial);
    // An empty folder loses its expand button once listed.
    TreeNode* empty = child(root, "Empty folder");
    empty->setSelected(true);
    QTest::keyClick(tv->view(), Qt::Key_Right);
    EXPECT_FALSE(empty->HasChildrenFlag());
    reports->setSelected(true);
    save("main_window_folder_expanded.png");
}
