// Every window the client shows over another is owned by it, as the X server holds it
// (WM_TRANSIENT_FOR): a click on the window below then does not bury it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include "../support/XServer.h"
#include "ScriptedListing.h"
#include "browser/TreeViewControl.h"
#include "core/FrmInputBox.h"
#include "core/MesgBox.h"
#include "core/modGeneral.h"
#include "remoteops/Deleteremotefrm.h"
#include "remoteops/frmSearchRemote.h"
#include "reports/AboutKXWIN.h"
#include "reports/frmErrorReport1.h"
#include "reports/frmSessionLog.h"
#include "restore/frmProgressDisplay.h"
#include "restore/frmreswizscr3.h"
#include "signin/Login.h"
#include "signin/Proxysetting.h"
#include "signin/clsController.h"

using scripted::entry;
using testing_support::XTransientFor;
using testing_support::XWindowOf;

namespace {
struct Case {
    const char* what;
    forms::Form* (*window)();    // the window that comes up
    std::function<void()> open;  // the user's command that brings it up
};

// Runs open() and gives the owner the X server holds for the window once it is up; the window
// is then hidden again (which also ends a modal wait).
quint32 ownerOnceUp(forms::Form* (*window)(), const std::function<void()>& open, bool* up) {
    quint32 owner = 0;
    *up = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        forms::Form* w = window();
        if (*up || !w->IsLoaded() || !w->Visible()) return;
        *up = true;
        owner = XTransientFor(w->window());
        w->Hide();
    });
    watch.start();
    open();
    // An owner of 0 with *up false tells the caller the window never came.
    (void)QTest::qWaitFor([&] { return *up; });
    return owner;
}
}  // namespace

TEST(WindowOwners, EveryWindowShownOverAnotherIsOwnedByIt) {
    RUN_ON_X_SERVER();
    scripted::Script script;
    scripted::Use(script);
    strRemoteRoot = "/users/ann/Files/";
    const QString r = strRemoteRoot;
    script.folders[r] = {entry(r + "b.txt"), entry(r + "Docs/")};
    script.folders[r + "Docs/"] = {entry(r + "Docs/x.txt")};
    SetProductTitles();

    // Over the sign-in window.
    Login->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Login->window()));
    const Case overSignIn[] = {
        {"message box", []() -> forms::Form* { return MesgBox.instance(); },
         [] { MesgBox->MessageBox("Text", 0, 0, strProductTitle); }},
        {"settings", []() -> forms::Form* { return Proxysetting.instance(); },
         [] { QTest::keyClick(Login->window(), Qt::Key_S, Qt::AltModifier); }},
    };
    for (const Case& c : overSignIn) {
        SCOPED_TRACE(c.what);
        QApplication::setActiveWindow(Login->window());
        bool up = false;
        const quint32 owner = ownerOnceUp(c.window, c.open, &up);
        ASSERT_TRUE(up);
        EXPECT_EQ(owner, XWindowOf(Login->window()));
    }
    Login->Hide();

    // Over the main window.
    RuzudForm* main = Ruzud.operator->();
    ASSERT_TRUE(TreeViewControl->PopulateRemoteTreeView(main, main->ColumnRemoteTreeView, false,
                                                        true, true, false, false));
    main->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main->window()));
    forms::TreeNode* root = main->ColumnRemoteTreeView->NodeItem(1);
    forms::TreeNode* docs = nullptr;
    for (forms::TreeNode* n = root->Child(); n; n = n->Next())
        if (n->Text() == "Docs") docs = n;
    ASSERT_NE(docs, nullptr);
    // The please-wait window and the progress window are up while the engine works.
    quint32 pleaseWaitOwner = 0, progressOwner = 0;
    script.whileListing = [&] {
        if (PreStatus.IsLoaded() && PreStatus->Visible())
            pleaseWaitOwner = XTransientFor(PreStatus->window());
    };
    script.whileRestoring = [&] { progressOwner = XTransientFor(frmProgressDisplay->window()); };
    const quint32 mainId = XWindowOf(main->window());
    const Case overMain[] = {
        {"message box", []() -> forms::Form* { return MesgBox.instance(); },
         [] { MesgBox->MessageBox("Text", 0, 0, strProductTitle); }},
        {"input box", []() -> forms::Form* { return FrmInputBox.instance(); },
         [] { FrmInputBox->ShowInputMessage("Name:", "Title", ""); }},
        {"search", []() -> forms::Form* { return frmSearchRemote.instance(); },
         [main] { QTest::keyClick(main->txtSearchText->widget(), Qt::Key_Return); }},
        {"delete", []() -> forms::Form* { return Deleteremotefrm.instance(); },
         [main, docs] {
             if (docs->CheckState() != forms::tvChecked)
                 main->ColumnRemoteTreeView->UserToggleCheck(docs);
             main->DeleteButtonClick();
         }},
        {"session log", []() -> forms::Form* { return frmSessionLog.instance(); },
         [main] { main->mnuSession_Click(); }},
        {"version", []() -> forms::Form* { return AboutKXWIN.instance(); },
         [main] { main->mnuAboutKestrix_Click(); }},
        {"feedback", []() -> forms::Form* { return frmErrorReport1.instance(); },
         [main] { main->mnuSendReport_Click(); }},
        {"destination", []() -> forms::Form* { return frmreswizscr3.instance(); },
         [main, docs] {
             if (docs->CheckState() != forms::tvChecked)
                 main->ColumnRemoteTreeView->UserToggleCheck(docs);
             main->Trf_ImgRestoreClick();
         }},
    };
    for (const Case& c : overMain) {
        SCOPED_TRACE(c.what);
        QApplication::setActiveWindow(main->window());
        bool up = false;
        const quint32 owner = ownerOnceUp(c.window, c.open, &up);
        ASSERT_TRUE(up);
        EXPECT_EQ(owner, mainId);
        c.window()->Unload();
    }

    // Expanding a folder lists it behind the please-wait window.
    main->ColumnRemoteTreeView->UserExpand(docs, true);
    EXPECT_EQ(pleaseWaitOwner, mainId);
    // A restore runs behind the progress window.
    colRestoreItemSet.Add("F_" + r + "b.txt");
    dRestoreSetSize = 1;
    clsController->Cont_Restore(QDir::tempPath() + "/", false, true, false, false, false, false,
                                false);
    EXPECT_EQ(progressOwner, mainId);
}
