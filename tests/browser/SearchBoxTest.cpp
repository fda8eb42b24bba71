// The main window's search box: its placeholder look, and typing into it with real keys.
#include <gtest/gtest.h>

#include <QTest>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"

namespace {
const QString kPlaceholder = "Search for files/folders";

class SearchBox : public ::testing::Test {
  protected:
    void SetUp() override {
        r = Ruzud.operator->();
        r->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(r->window()));
        box = r->txtSearchText;
    }
    // The box's look: text colour and italics.
    bool placeholderLook() const { return box->ForeColor() == 0xC0C0C0u && box->FontItalic(); }
    bool typingLook() const { return box->ForeColor() == 0u && !box->FontItalic(); }
    void leave() {
        // Tab moves the focus to the next control, as a user leaves the box.
        QTest::keyClick(box->widget(), Qt::Key_Tab);
        if (box->widget()->hasFocus()) r->ColumnRemoteTreeView->SetFocus();
        QTest::qWait(0);
    }
    RuzudForm* r = nullptr;
    forms::UniTextBoxEx* box = nullptr;
};
}  // namespace

TEST_F(SearchBox, StartsWithTheGreyPlaceholderNotYetItalic) {
    EXPECT_EQ(box->Text(), kPlaceholder);
    EXPECT_EQ(box->ForeColor(), 0xC0C0C0u);
    EXPECT_FALSE(box->FontItalic());
    EXPECT_EQ(box->edit()->font().family(), "Tahoma");
    EXPECT_DOUBLE_EQ(box->FontSize(), 8.25);
}

TEST_F(SearchBox, WhatPeopleTypeGoesInAsTyped) {
    // Everything people type (printable ASCII, accented letters, the euro sign, a CJK letter), a
    // file name and a key with blanks around it.
    QStringList keys = testing_support::TypingSamples();
    keys << "r\u00E9sum\u00E9_2024.docx"
         << "  spaced  ";
    for (const QString& k : keys) {
        SCOPED_TRACE(k.toStdString());
        box->setText(kPlaceholder);
        box->SetFocus();
        testing_support::TypeText(box->widget(), k);
        EXPECT_EQ(box->Text(), k);
        EXPECT_TRUE(typingLook());
        leave();
        EXPECT_EQ(box->Text(), k);  // text, blanks included, stays in the typing look
        EXPECT_TRUE(typingLook());
    }
}

TEST_F(SearchBox, PlaceholderComesAndGoes) {
    // A mouse press clears the placeholder, also in other letter case or with blanks around.
    for (const QString& shown : {kPlaceholder, QString(" SEARCH FOR FILES/FOLDERS ")}) {
        box->setText(shown);
        QTest::mouseClick(box->widget(), Qt::LeftButton);
        EXPECT_EQ(box->Text(), "") << shown.toStdString();
        EXPECT_TRUE(typingLook());
    }
    // Leaving it empty brings the placeholder back, grey and italic.
    leave();
    EXPECT_EQ(box->Text(), kPlaceholder);
    EXPECT_TRUE(placeholderLook());
    // A key clears only the exact placeholder: with a blank before it the key is added.
    box->setText(" " + kPlaceholder);
    box->SetFocus();
    box->edit()->end(false);
    QTest::keyClick(box->widget(), Qt::Key_X);
    EXPECT_EQ(box->Text(), " " + kPlaceholder + "x");
    EXPECT_TRUE(typingLook());
    // A mouse press on other text keeps it.
    box->setText("notes");
    QTest::mouseClick(box->widget(), Qt::LeftButton);
    EXPECT_EQ(box->Text(), "notes");
    // Blanks only are text: they stay when the box is left.
    box->setText("   ");
    leave();
    EXPECT_EQ(box->Text(), "   ");
    EXPECT_TRUE(typingLook());
}
