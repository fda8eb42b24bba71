// The sign-in window's picture buttons, which Tab reaches, show which of them has the focus.
#include <gtest/gtest.h>

#include <QTest>

#include "../support/TestSupport.h"
#include "core/modGeneral.h"
#include "signin/Login.h"

namespace {
QImage face(forms::PictureBox* button) {
    return button->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
}  // namespace

TEST(ButtonFocusMark, TabShowsWhichPictureButtonHasTheFocus) {
    SetProductTitles();
    Login->Show(forms::vbModeless);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Login->window()));
    forms::PictureBox* buttons[] = {Login->cmdOK, Login->cmdCancel, Login->Setting};
    // Their faces while the password box has the focus.
    Login->txtPassword->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return Login->txtPassword->widget()->hasFocus(); }));
    QImage plain[3];
    for (int i = 0; i < 3; ++i) plain[i] = face(buttons[i]);

    QWidget* from = Login->txtPassword->widget();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(buttons[i]->Name().toStdString());
        QTest::keyClick(from, Qt::Key_Tab);
        ASSERT_TRUE(buttons[i]->widget()->hasFocus());
        // The focused face differs from its plain look on its rim, not under the caption.
        const QImage focused = face(buttons[i]);
        ASSERT_EQ(focused.size(), plain[i].size());
        int rim = 0;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                if (focused.pixel(x, y) != plain[i].pixel(x, y)) {
                    const bool nearEdge =
                        x < 6 || y < 6 || x >= focused.width() - 6 || y >= focused.height() - 6;
                    EXPECT_TRUE(nearEdge) << x << "," << y;
                    rim += nearEdge;
                }
        EXPECT_GT(rim, focused.width() / 2);
        // The others look as they did.
        for (int j = 0; j < 3; ++j)
            if (j != i) {
                EXPECT_EQ(face(buttons[j]), plain[j]) << buttons[j]->Name().toStdString();
            }
        from = buttons[i]->widget();
    }
    QTest::keyClick(from, Qt::Key_Tab);
    EXPECT_EQ(face(Login->Setting), plain[2]);  // focus gone: the mark goes with it
}
