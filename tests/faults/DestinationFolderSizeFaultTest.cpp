// The destination window's "Get folder size" on a folder that cannot be counted whole: no size
// is shown rather than the size of the part that could be read.
#include <QFile>

#include "../restore/RestoreTestSupport.h"
#include "../support/FailCalls.h"
#include "core/MesgBox.h"
#include "restore/frmreswizscr3.h"

using namespace restoretest;
using namespace testing_support;

// Six 1024-byte files in inner and one at the top of Work give 7 × 1024 bytes, which the window
// shows as 7.00 KB.
TEST(DestinationFolderSizeFaults, AFolderThatCannotBeCountedWholeShowsNoSize) {
    Home home;
    const QString work = home.desktop() + "/Work";
    for (int i = 0; i < 6; ++i)
        WriteFile(work + QString("/inner/f%1.bin").arg(i), QByteArray(1024, 'x'));
    WriteFile(work + "/top.bin", QByteArray(1024, 't'));
    frmreswizscr3Form* w = frmreswizscr3.instance();
    w->Show();
    forms::TreeNode* desktop = Child(w->LocalTreeView->NodeItem(1), "Desktop");
    // Work's node is looked up only after Desktop is expanded as a user would expand it.
    desktop->Tree()->UserExpand(desktop, true);
    forms::TreeNode* node = Child(desktop, "Work");
    ASSERT_NE(node, nullptr);
    // The size is shown in a message box: one queued answer closes it, and the first answered text
    // is what it said, or empty when no box appeared.
    auto sizeShown = [&] {
        w->LocalTreeView->setSelectedItem(node);
        w->lhs_popupmenu->setVisible(true);
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueueAnswer(0);
        QTest::mouseClick(w->mnuGetFolderSize->widget(), Qt::LeftButton);
        MesgBoxForm::QueuedAnswers().clear();
        return MesgBoxForm::AnsweredTexts().value(0);
    };
    ASSERT_EQ(sizeShown(), " Folder size '" + work + "/' is 7.00 KB");
    // Each rule breaks the count in a different place: listing inner, looking at one file's size,
    // or opening inner.
    for (const failcalls::Rule& rule : {failcalls::Rule{"readdir", "*/Work/inner", EIO, 4},
                                        failcalls::Rule{"fstatat", "*/Work/inner/f2.bin", EIO},
                                        failcalls::Rule{"openat", "*/Work/inner", EACCES}}) {
        SCOPED_TRACE(rule.call);
        failcalls::Set({rule});
        const QString shown = sizeShown();
        EXPECT_FALSE(failcalls::HitLines().isEmpty()) << "the fault was never given";
        failcalls::Clear();
        EXPECT_EQ(shown, "") << "a part size was shown";
    }
    // With the rules cleared, the same folder counts whole again.
    EXPECT_EQ(sizeShown(), " Folder size '" + work + "/' is 7.00 KB");
}
