// A restore as a person does it, with one file of the backup that cannot be looked at: the
// destination window says the restore was not completed, and the session log names the file.
#include <QFile>

#include "../restore/RestoreTestSupport.h"
#include "../support/FailCalls.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "restore/frmreswizscr3.h"

using namespace restoretest;
using namespace testing_support;

TEST(RestoreWindowFaults, AFileThatCannotBeLookedAtLeavesTheRestoreNotCompleted) {
    std::map<QString, QByteArray> files;
    for (int i = 0; i < 10; ++i) files[QString("Docs/f%1.txt").arg(i)] = Pattern(500 + i, i);
    Store store(files);
    Home home;
    const QString target = home.desktop() + "/Here";
    QDir().mkpath(target);
    SignIn();
    Ruzud->Show();
    forms::TreeNode* root = Ruzud->ColumnRemoteTreeView->NodeItem(1);
    ASSERT_NE(Child(root, "Docs"), nullptr);
    Ruzud->ColumnRemoteTreeView->UserToggleCheck(Child(root, "Docs"));

    failcalls::Set({{"fstatat", "*/users/ann/Files/Docs/f3.txt", EIO}});
    Soon([&] {
        frmreswizscr3Form* w = frmreswizscr3.instance();
        forms::TreeNode* desktop = Child(w->LocalTreeView->NodeItem(1), "Desktop");
        ClickNode(w->LocalTreeView, Child(desktop, "Here"));
        MesgBoxForm::QueueAnswer(0);  // the restore was not completed
        MesgBoxForm::QueueAnswer(7);  // no session log
        QTest::keyClick(w->LocalTreeView->view(), Qt::Key_Return);
    });
    QTest::mouseClick(Ruzud->Trf_ImgRestore->widget(), Qt::LeftButton);
    EXPECT_FALSE(failcalls::HitLines().isEmpty()) << "the fault was never given";
    failcalls::Clear();

    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList({"The restore was not completed.\r\nReason: 1 item(s) could not be "
                           "restored; the session log names them.",
                           "Do you want to view the logs for the restore operation now?\r\n\r\n"}));
    EXPECT_FALSE(TransferLog().contains("Completed the Restore."));
    files.erase("Docs/f3.txt");
    std::map<QString, QByteArray> expected{{"Docs/", {}}};
    for (const auto& [rel, bytes] : files) expected[rel] = bytes;
    EXPECT_TRUE(Tree(target) == expected);
    const QString session = Transfer->Trf_ReadProfile(DataFolder() + "/OrvaneDetails.ini", "Orvane",
                                                      "SessionFileRestore");
    const QString log = QString::fromUtf8(FileBytes(session));
    EXPECT_TRUE(log.contains("Failed:    Docs/f3.txt  Reason: input/output error\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("9 files restored")) << log.toStdString();
}
