// A key that a message box answers is the box's alone: Enter that dismisses the box does not
// also act in the window the box was shown over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "remoteops/frmSearchRemote.h"
#include "signin/Login.h"

namespace {
bool boxUp() {
    return MesgBox.exists() && MesgBox.instance()->IsShownModal() && MesgBox.instance()->Visible();
}

// Enter goes down in the message box (which answers it and closes) and comes up in the window
// below, where the window system has handed the keyboard back.
void enterInBoxOver(QWidget* below) {
    testing_support::WhenUp(boxUp, [below] {
        QWidget* inBox = QApplication::focusWidget();
        if (!inBox || inBox->window() != MesgBox->window()) inBox = MesgBox->window();
        QTest::keyPress(inBox, Qt::Key_Return);
        ASSERT_FALSE(boxUp());
        QApplication::setActiveWindow(below->window());
        below->setFocus();
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
    });
}
}  // namespace

TEST(KeysAcrossWindows, EnterThatDismissesABoxOverTheSearchBoxStartsNoSearch) {
    RuzudForm* r = Ruzud.operator->();
    r->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r->window()));
    r->txtSearchText->SetFocus();
    QTest::keyClick(r->txtSearchText->widget(), Qt::Key_A);
    // A search window that opens is recorded and closed again.
    bool searchOpened = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (frmSearchRemote.exists() && frmSearchRemote.instance()->IsShownModal()) {
            searchOpened = true;
            frmSearchRemote.Unload();
        }
    });
    watch.start();

    enterInBoxOver(r->txtSearchText->widget());
    MesgBox->MessageBox(GetMessageText(366), 0, 0, strProductTitle);
    QTest::qWait(0);
    EXPECT_FALSE(searchOpened);
    EXPECT_FALSE(MesgBox.IsLoaded() && MesgBox->Visible());

    // Enter of the search box's own still launches the search there.
    QTest::keyClick(r->txtSearchText->widget(), Qt::Key_Return);
    EXPECT_TRUE(searchOpened);
}

TEST(KeysAcrossWindows, EnterThatDismissesABoxOverTheSignInWindowSignsInNoFurther) {
    SetProductTitles();
    Login->Show(forms::vbModeless);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Login->window()));
    Login->txtUserName->setText("");
    Login->txtPassword->setText("pw");
    // Every box that comes up is answered with Enter, as the user does.
    int boxes = 0;
    bool answering = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!boxUp() || answering) return;
        ++boxes;
        answering = true;
        enterInBoxOver(Login->txtUserName->widget());
    });
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!boxUp()) answering = false;
    });
    watch.start();
    // Enter in the sign-in window with no name asks for the name, once.
    QTest::keyClick(Login->txtUserName->widget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return !boxUp(); }));
    QTest::qWait(0);
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(boxUp());
    EXPECT_TRUE(Login->Visible());
    EXPECT_TRUE(Login->Enabled());
}
