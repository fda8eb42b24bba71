// The account picker: the names it lists and what it hands back.
#include <gtest/gtest.h>

#include <QTest>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/modGeneral.h"
#include "platform/forms/Screen.h"
#include "signin/frmSelectUserName.h"

namespace {
// Each test starts with the product titles set and strDisplayUserName at "before", so a test can
// tell whether the picker wrote it.
class AccountPicker : public ::testing::Test {
  protected:
    void SetUp() override {
        SetProductTitles();
        strDisplayUserName = "before";
    }
    // Loads the picker with the names and shows it (not modal, so the test can drive it).
    frmSelectUserNameForm* open(const QString& names) {
        // The names go in as one space-separated string: "ann bob" lists two items, a doubled
        // space lists an empty item between them, and "" lists none.
        frmSelectUserName.instance()->strUserNames = names;
        frmSelectUserName->Show(forms::vbModeless);
        return frmSelectUserName.instance();
    }
    QStringList items(frmSelectUserNameForm* p) {
        QStringList l;
        // Collects Combo1's items in list order, so a test can compare the whole list at once.
        for (int i = 0; i < p->Combo1->ListCount(); ++i) l << p->Combo1->List(i);
        return l;
    }
};
}  // namespace

TEST_F(AccountPicker, EnterHandsBackTheSelectedName) {
    frmSelectUserNameForm* p = open("ann bob");
    EXPECT_EQ(items(p), (QStringList{"ann", "bob"}));
    // The first name comes up already selected, so Enter alone accepts it.
    EXPECT_EQ(p->Combo1->ListIndex(), 0);
    EXPECT_EQ(p->AppCaption->Caption(), strProductTitle);
    // Enter on the combo accepts the choice: the form unloads, and strUserNames, which held the
    // list, now holds only the chosen name, as does strDisplayUserName.
    QTest::keyClick(p->Combo1->widget(), Qt::Key_Return);
    EXPECT_FALSE(frmSelectUserName.IsLoaded());
    EXPECT_EQ(p->strUserNames, "ann");
    EXPECT_EQ(strDisplayUserName, "ann");

    p = open("ann bob");
    p->Combo1->setListIndex(1);
    // Enter on Picture2 accepts as well, here with the second item selected.
    QTest::keyClick(p->Picture2->widget(), Qt::Key_Return);
    EXPECT_EQ(p->strUserNames, "bob");
}

TEST_F(AccountPicker, CloseBoxShowsItsWholePicture) {
    frmSelectUserNameForm* p = open("ann bob");
    const QPixmap& pic = p->PicClose->Picture().pixmap();
    // The control's size is in twips and the pixmap's in pixels, so the size is converted before
    // comparing; the last check keeps the box's right edge inside Picture1.
    EXPECT_GE(forms::TwipsToPxX(p->PicClose->Width()), pic.width());
    EXPECT_GE(forms::TwipsToPxY(p->PicClose->Height()), pic.height());
    EXPECT_LE(p->PicClose->Left() + p->PicClose->Width(), p->Picture1->Width());
}

TEST_F(AccountPicker, EmptyChoiceIsAskedForAndTheWindowStays) {
    frmSelectUserNameForm* p = open("ann  bob");
    EXPECT_EQ(items(p), (QStringList{"ann", "", "bob"}));
    p->Combo1->setListIndex(1);
    // Queues an answer for the message box so it does not wait for a person; the message shown
    // must be message 570.
    MesgBoxForm::QueueAnswer(0);
    QTest::keyClick(p->Combo1->widget(), Qt::Key_Return);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{GetMessageText(570)});
    EXPECT_TRUE(frmSelectUserName.IsLoaded());
    p->Combo1->setListIndex(2);
    p->lbl_cmdOK->onMouseUp(2, 0, 0, 0);  // any button on the caption accepts
    EXPECT_FALSE(frmSelectUserName.IsLoaded());
    EXPECT_EQ(p->strUserNames, "bob");
}

TEST_F(AccountPicker, ClosingHandsBackNothing) {
    frmSelectUserNameForm* p = open("ann bob");
    QTest::keyClick(p->Combo1->widget(), Qt::Key_Escape);
    EXPECT_FALSE(frmSelectUserName.IsLoaded());
    // Escape closes without a choice: strUserNames is emptied rather than left holding the list,
    // and strDisplayUserName keeps "before".
    EXPECT_EQ(p->strUserNames, "");
    EXPECT_EQ(strDisplayUserName, "before");

    p = open("ann bob");
    QTest::mouseClick(p->PicClose->widget(), Qt::LeftButton);
    EXPECT_FALSE(frmSelectUserName.IsLoaded());
    EXPECT_EQ(p->strUserNames, "");

    // However the window goes without a choice, the list itself never comes back as a name.
    p = open("ann bob");
    frmSelectUserName.Unload(forms::vbFormControlMenu);
    EXPECT_EQ(p->strUserNames, "");
}

TEST_F(AccountPicker, RightButtonOnThePictureDoesNothing) {
    frmSelectUserNameForm* p = open("ann bob");
    // A right-button click on cmdOK leaves the picker open; the left-button click then accepts the
    // preselected first name.
    QTest::mouseClick(p->cmdOK->widget(), Qt::RightButton);
    EXPECT_TRUE(frmSelectUserName.IsLoaded());
    QTest::mouseClick(p->cmdOK->widget(), Qt::LeftButton);
    EXPECT_FALSE(frmSelectUserName.IsLoaded());
    EXPECT_EQ(p->strUserNames, "ann");
}

TEST_F(AccountPicker, EmptyListClosesWithNothing) {
    frmSelectUserNameForm* p = open("");
    EXPECT_EQ(p->Combo1->ListCount(), 0);
    // With no items, Enter closes the picker with an empty result and shows no message.
    QTest::keyClick(p->Combo1->widget(), Qt::Key_Return);
    EXPECT_FALSE(frmSelectUserName.IsLoaded());
    EXPECT_EQ(p->strUserNames, "");
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
}
