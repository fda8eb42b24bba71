// The main window over the demo store: sign in from the sign-in window, then expand folders as
// a user does. With ORVANE_SHOTS_DIR set (e.g. under xvfb-run with
// QT_QPA_PLATFORM=xcb) it also writes pictures of the window there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTreeView>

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
// Seeds the demo store where the engine looks by default (<program folder>/OrvaneStore) and
// signs in from the sign-in window as a user does.
// What a pop-up menu showed: its visible items, and a picture of the main window with the
// menu drawn where it opened (saved when ORVANE_SHOTS_DIR is set).
struct Opened {
    QStringList items;
    bool seen = false;
};
// Runs open() (which pops a menu up and returns); once the menu is on screen, takes what it
// shows and closes it with Esc.
Opened whileMenuOpen(const std::function<void()>& open, const QString& file) {
    Opened o;
    open();
    QMenu* menu = nullptr;
    o.seen = QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    });
    if (!o.seen) return o;
    for (QAction* a : menu->actions())
        if (a->isVisible()) o.items << (a->isSeparator() ? QString("-") : a->text());
    const QString dir = qEnvironmentVariable("ORVANE_SHOTS_DIR");
    if (!dir.isEmpty()) {
        QWidget* w = Ruzud->window();
        const QPoint at = menu->pos() - w->pos();
        QImage shot(QRect(QPoint(0, 0), w->size()).united(QRect(at, menu->size())).size(),
                    QImage::Format_ARGB32);
        shot.fill(Qt::white);
        QPainter p(&shot);
        p.drawPixmap(0, 0, w->grab());
        p.drawPixmap(at, menu->grab());
        p.end();
        QDir().mkpath(dir);
        shot.save(QDir(dir).filePath(file));
    }
    QTest::keyClick(menu, Qt::Key_Escape);
    return o;
}

void signInToTheDemoStore() {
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
}
}  // namespace

TEST(DemoStoreMainWindow, SignedInWindowShowsTheBackupAndListsFoldersOnExpansion) {
    ASSERT_NO_FATAL_FAILURE(signInToTheDemoStore());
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

TEST(DemoStoreMainWindow, MenusOpenOverTheSignedInWindow) {
    ASSERT_NO_FATAL_FAILURE(signInToTheDemoStore());
    RuzudForm* r = Ruzud.instance();
    QWidget* w = r->window();

    // The tray menu, where a right click on the tray icon opens it.
    QCursor::setPos(w->mapToGlobal(QPoint(w->width() - 160, w->height() - 120)));
    Opened tray = whileMenuOpen([&] { r->SysTrayMouseEventHandler(); }, "menu_tray.png");
    EXPECT_TRUE(tray.seen);
    EXPECT_EQ(tray.items, QStringList({"Minimize", "Ma&ximize", "-", "&Exit"}));

    // The tree's context menu, after a right click on a folder.
    forms::UniTreeViewMC* tv = r->ColumnRemoteTreeView;
    TreeNode* docs = child(tv->NodeItem(1), "Documents");
    ASSERT_TRUE(docs);
    docs->setSelected(true);
    QTreeView* view = tv->view();
    QModelIndex index = view->model()->index(0, 0, view->model()->index(0, 0));
    const QPoint row = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row);
    QCursor::setPos(view->viewport()->mapToGlobal(row));
    Opened context = whileMenuOpen(
        [&] { QTest::mouseClick(view->viewport(), Qt::RightButton, {}, row); }, "menu_context.png");
    EXPECT_TRUE(context.seen);
    EXPECT_EQ(context.items, QStringList({"&Get folder size", "-", "&Search", "&Refresh.."}));

    // The help menu under the Help button.
    Opened help = whileMenuOpen(
        [&] {
            QTest::mousePress(r->Pict_Help->widget(), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(r->Pict_Help->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        },
        "menu_help.png");
    EXPECT_TRUE(help.seen);
    EXPECT_EQ(help.items, QStringList({"Help Topics", "Send Error Report", "-",
                                       "About Orvane for Quillmere ..."}));
}
