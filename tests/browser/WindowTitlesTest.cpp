// The title the window system shows for each window (task switcher, window list) is the title
// the window itself shows, never the window's internal name.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "../support/XServer.h"
#include "browser/PreStatus.h"
#include "browser/Ruzud.h"
#include "core/FrmInputBox.h"
#include "core/Globals.h"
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
#include "signin/frmSelectUserName.h"

using testing_support::XWindowTitle;

namespace {
struct Titled {
    forms::Form* form;
    forms::Label* title;  // the label that shows the window's title
};

// What a modal box's window is called while it waits, then the box is answered with Enter.
QString titleWhileUp(forms::Form* box, const std::function<void()>& show) {
    QString seen;
    QTimer::singleShot(0, [&] {
        seen = XWindowTitle(box->window());
        QTest::keyClick(box->window(), Qt::Key_Return);
    });
    show();
    return seen;
}
}  // namespace

TEST(WindowTitles, EachWindowIsCalledByTheTitleItShows) {
    RUN_ON_X_SERVER();
    SetProductTitles();
    // The sign-in window first, as at start-up: it names the product.
    Login->Show();
    EXPECT_EQ(XWindowTitle(Login->window()), strProductTitle);
    // The main window's task-bar text, said once.
    EXPECT_EQ(XWindowTitle(Ruzud->window()), "Orvane for Quillmere");

    bRestoreRunning = true;  // the progress window is opened by a restore
    const Titled windows[] = {
        {PreStatus.operator->(), PreStatus->lblTitle},
        {frmSelectUserName.operator->(), frmSelectUserName->AppCaption},
        {Proxysetting.operator->(), Proxysetting->lblTitle},
        {frmSearchRemote.operator->(), frmSearchRemote->lblTitle},
        {Deleteremotefrm.operator->(), Deleteremotefrm->lblTitle},
        {frmreswizscr3.operator->(), frmreswizscr3->lblTitle},
        {frmProgressDisplay.operator->(), frmProgressDisplay->lblTitle},
        {frmSessionLog.operator->(), frmSessionLog->lblTitle},
        {frmErrorReport1.operator->(), frmErrorReport1->lblTitle},
        {AboutKXWIN.operator->(), AboutKXWIN->Label4},
    };
    bRestoreRunning = false;
    for (const Titled& w : windows) {
        SCOPED_TRACE(w.form->Name().toStdString());
        const QString shown = w.title->label()->text();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(XWindowTitle(w.form->window()), shown);
    }

    // The boxes, under the title they are given.
    EXPECT_EQ(
        titleWhileUp(MesgBox.instance(), [] { MesgBox->MessageBox("Text", 0, 0, "Box title"); }),
        "Box title");
    EXPECT_EQ(titleWhileUp(FrmInputBox.instance(),
                           [] { FrmInputBox->ShowInputMessage("Name:", "Input title", ""); }),
              "Input title");
}
