// Restores as a person makes them, with one file of the backup that cannot be looked at (the
// destination window says the restore was not completed, and the session log names the file),
// or with a session log that cannot be written.
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "../restore/RestoreTestSupport.h"
#include "../support/FailCalls.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "platform/Shell.h"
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

// A restore whose session log cannot be made, the Session folder not writable: the user is told
// that this restore wrote no session log, with the engine's reason, and is not offered the
// earlier restore's log as this one's (the opener is never started).
TEST(RestoreWindowFaults, ARestoreWhoseSessionLogCannotBeWrittenSaysSoAndOffersNoOtherLog) {
    Store store({{"Docs/a.txt", Pattern(700, 1)}, {"Docs/b.txt", Pattern(800, 2)}});
    Home home;
    const QString target = home.desktop() + "/Here";
    QDir().mkpath(target);
    QString opened;
    platform::SetShellOpener({RecordingOpener(&opened)});
    SignIn();
    Ruzud->Show();
    auto restore = [&](const std::vector<failcalls::Rule>& rules, int answer) {
        forms::TreeNode* root = Ruzud->ColumnRemoteTreeView->NodeItem(1);
        ASSERT_NE(Child(root, "Docs"), nullptr);
        if (Child(root, "Docs")->CheckState() != 2)
            Ruzud->ColumnRemoteTreeView->UserToggleCheck(Child(root, "Docs"));
        Soon([&] {
            frmreswizscr3Form* w = frmreswizscr3.instance();
            forms::TreeNode* desktop = Child(w->LocalTreeView->NodeItem(1), "Desktop");
            ClickNode(w->LocalTreeView, Child(desktop, "Here"));
            MesgBoxForm::AnsweredTexts().clear();
            MesgBoxForm::QueueAnswer(answer);
            MesgBoxForm::QueueAnswer(answer);
            failcalls::Set(rules);
            QTest::keyClick(w->LocalTreeView->view(), Qt::Key_Return);
        });
        QTest::mouseClick(Ruzud->Trf_ImgRestore->widget(), Qt::LeftButton);
    };
    // An earlier restore wrote its log; its question is answered No.
    restore({}, 7);
    ASSERT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList{"Do you want to view the logs for the restore operation now?\r\n\r\n"});
    const QString earlier = Transfer->Trf_ReadProfile(DataFolder() + "/OrvaneDetails.ini", "Orvane",
                                                      "SessionFileRestore");
    ASSERT_TRUE(QFile::exists(earlier));
    QDir(target).removeRecursively();
    QDir().mkpath(target);

    // New files cannot be made in the Session folder; every answer is Yes.
    restore({{"openat", "*/OrvaneQM/Session/*", EACCES}}, 6);
    const QStringList hits = failcalls::HitLines();
    failcalls::Clear();
    EXPECT_FALSE(hits.isEmpty()) << "the fault was never given";
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
              QStringList{"There is no session log of this restore to view.\r\nReason: the "
                          "session log cannot be written: permission denied"});
    EXPECT_FALSE(QFile::exists(opened)) << "a log was opened: " << FileBytes(opened).toStdString();
    // The restore itself went through.
    EXPECT_TRUE(Tree(target) == (std::map<QString, QByteArray>{{"Docs/", {}},
                                                               {"Docs/a.txt", Pattern(700, 1)},
                                                               {"Docs/b.txt", Pattern(800, 2)}}));
    EXPECT_FALSE(TraceLines().filter("Restore without a session log: the session log").isEmpty());
}

// The same restore with each call on the details file that names the session log, or on the
// engine log that tells why there is none, failing: the k-th such call once, and every call from
// the k-th on, for every k the restore reaches (the engine's own writes of both files included).
// Whatever fails, no earlier restore's log is offered or opened as this one's: the user is asked
// about this restore's own log, whose name the details file gives, or told that there is none
// to view and why.
TEST(RestoreWindowFaults, NoCallThatFailsMakesAnEarlierLogThisRestoresOwn) {
    Store store({{"Docs/a.txt", Pattern(700, 1)}});
    Home home;
    const QString target = home.desktop() + "/Here";
    QDir().mkpath(target);
    QString opened;
    platform::SetShellOpener({RecordingOpener(&opened)});
    SignIn();
    Ruzud->Show();
    const QString details = DataFolder() + "/OrvaneDetails.ini";
    auto restore = [&](const std::vector<failcalls::Rule>& rules) {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        forms::TreeNode* root = Ruzud->ColumnRemoteTreeView->NodeItem(1);
        if (Child(root, "Docs")->CheckState() != 2)
            Ruzud->ColumnRemoteTreeView->UserToggleCheck(Child(root, "Docs"));
        Soon([&] {
            frmreswizscr3Form* w = frmreswizscr3.instance();
            forms::TreeNode* desktop = Child(w->LocalTreeView->NodeItem(1), "Desktop");
            ClickNode(w->LocalTreeView, Child(desktop, "Here"));
            MesgBoxForm::AnsweredTexts().clear();
            for (int i = 0; i < 3; ++i) MesgBoxForm::QueueAnswer(6);
            failcalls::Set(rules);
            QTest::keyClick(w->LocalTreeView->view(), Qt::Key_Return);
        });
        QTest::mouseClick(Ruzud->Trf_ImgRestore->widget(), Qt::LeftButton);
        MesgBoxForm::QueuedAnswers().clear();
    };
    restore({});  // a first log, named in the details file
    const QString question = "Do you want to view the logs for the restore operation now?\r\n\r\n";
    const QString none = "There is no session log of this restore to view.\r\nReason: ";
    const struct {
        const char* what;
        std::string pattern;
    } files[] = {{"details file", "*/OrvaneQM/OrvaneDetails.ini*"},
                 {"engine log", "*/OrvaneQM/EngineLog.txt"}};
    const char* calls[] = {"lstat", "stat",  "fstat", "open",   "openat", "read",
                           "write", "fsync", "close", "fchmod", "rename"};
    int cases = 0, offered = 0, notOffered = 0;
    for (const auto& file : files) {
        for (const char* call : calls) {
            for (const int times : {1, -1}) {
                for (int k = 0;; ++k) {
                    SCOPED_TRACE(std::string(file.what) + ", " + call +
                                 (times == 1 ? " once at call " : " from call ") +
                                 std::to_string(k));
                    const QStringList earlier =
                        QDir(DataFolder() + "/Session").entryList(QDir::Files);
                    QFile::remove(opened);
                    restore({{call, file.pattern, EIO, k, times}});
                    const int hits = failcalls::Hits();
                    failcalls::Clear();
                    if (hits == 0) break;  // past the restore's last such call
                    ++cases;
                    const QStringList said = MesgBoxForm::AnsweredTexts();
                    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
                    if (said[0] == question) {
                        ++offered;
                        const QString log =
                            Transfer->Trf_ReadProfile(details, "Orvane", "SessionFileRestore");
                        EXPECT_FALSE(earlier.contains(QFileInfo(log).fileName()))
                            << "an earlier log offered: " << log.toStdString();
                        EXPECT_EQ(FileBytes(opened), QFile::encodeName(log) + "\n");
                    } else {
                        ++notOffered;
                        EXPECT_TRUE(said[0].startsWith(none)) << said[0].toStdString();
                        EXPECT_FALSE(QFile::exists(opened))
                            << "a log was opened: " << FileBytes(opened).toStdString();
                    }
                }
            }
        }
    }
    std::printf("restore log sweep: %d cases (%d offered this restore's log, %d offered none)\n",
                cases, offered, notOffered);
    EXPECT_GT(notOffered, 0);
}
