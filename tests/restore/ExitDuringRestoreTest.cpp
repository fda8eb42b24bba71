// Exit chosen while a restore runs ends the program at once; the restore's session log is still
// whole: every file restored up to then, and the ending a Stop writes; a file being replaced
// keeps its old bytes, and the temporary file of its new ones is gone. The exit is real here:
// each case runs again in a child process in which ending the program ends the process, and
// this process reads what the child left behind.
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "RestoreTestSupport.h"
#include "core/MesgBox.h"
#include "core/modGeneralTray.h"
#include "platform/AppPaths.h"
#include "platform/Runtime.h"
#include "platform/TrayIcon.h"
#include "restore/frmProgressDisplay.h"
#include "restore/frmreswizscr3.h"
#include "signin/clsMonitor.h"

using namespace restoretest;
using namespace testing_support;

namespace {

constexpr int kFiles = 2400;
constexpr char kChildFolder[] = "ORVANE_EXIT_TEST_FOLDER";  // set in the child only
constexpr char kChildPath[] = "ORVANE_EXIT_TEST_PATH";

QString FileName(int i) {
    return QString("f%1.bin").arg(i, 4, 10, QChar('0'));
}
QByteArray SourceBytes(int i) {
    return Pattern(100 + i % 50, i);
}

// How the user asks to exit, and at which file of the restore.
struct ExitPath {
    const char* name;
    int atFile;  // Exit is chosen once this file is being restored
    std::function<void()> choose;
};
const ExitPath kPaths[] = {
    // Few files restored: their lines are still in the log's first block.
    {"tray menu Exit", 7,
     [] {
         platform::SimulateTrayMouse(517);  // right button up on the icon
         QMenu* menu = Ruzud->mnuTray->menu();
         QTest::mouseClick(menu, Qt::LeftButton, {},
                           menu->actionGeometry(Ruzud->mnuTrayClose->action()).center());
     }},
    // Many files restored: part of the log has been written already.
    {"main window's close box", 2000,
     [] { QTest::mouseClick(Ruzud->PicClose->widget(), Qt::LeftButton); }},
};

void WriteText(const QString& path, const QString& text) {
    testing_support::WriteFile(path, text.toUtf8());
}

// The child: a restore of `files` (path below the backup's root -> bytes) of the folder
// `top` through the windows into the folder Here on the desktop, which `prepare` fills first,
// and Exit chosen by `choose` once `due` holds (it is asked while the progress window shows
// the restore). Returns only when the program did not end.
void ExitInTheMiddleOfARestore(const QString& folder, const std::map<QString, QByteArray>& files,
                               const QString& top,
                               const std::function<void(const QString& target)>& prepare,
                               const std::function<bool(const QString& target)>& due,
                               const std::function<void()>& choose) {
    platform::SetEndHandler(nullptr);  // ending the program ends this process
    platform::SetProgramFolder(folder + "/program");
    QDir().mkpath(folder + "/program");
    Store store(files);
    Home home;
    const QString target = home.desktop() + "/Here";
    QDir().mkpath(target);
    prepare(target);
    WriteText(folder + "/target", target);
    SignIn();
    Ruzud->Show();
    AddToTray(Ruzud.instance(), Ruzud->mnuTray);
    forms::UniTreeViewMC* remote = Ruzud->ColumnRemoteTreeView;
    remote->UserToggleCheck(Child(remote->NodeItem(1), top));
    // Every progress call redraws and pumps events (the clock moves on by the least time
    // between two redraws whenever it is read).
    platform::SetTickSource([] {
        static qint64 now = 0;
        return now += clsMonitor::kRedrawGapMs;
    });

    // The question that Exit asks is answered Yes with a click.
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!MesgBox.IsLoaded() || !MesgBox.instance()->IsShownModal()) return;
        answer.stop();
        WriteText(folder + "/question",
                  MesgBox->lblText->Caption() + MesgBox->lblSmallText->Caption());
        QTest::mouseClick(MesgBox->cmdButton[0]->widget(), Qt::LeftButton);
    });
    // A window that held the child up ends the wait, and the case fails below.
    QTimer giveUp;
    ArmGiveUp(giveUp, 60000);
    bool chosen = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (chosen || !bRestoreRunning || !frmProgressDisplay.IsLoaded() ||
            !frmProgressDisplay->Visible() || !due(target))
            return;
        chosen = true;
        giveUp.start();
        answer.start();
        choose();
    });
    Soon([&] {
        ASSERT_TRUE(frmreswizscr3.IsLoaded());
        frmreswizscr3Form* w = frmreswizscr3.instance();
        forms::TreeNode* desktop = Child(w->LocalTreeView->NodeItem(1), "Desktop");
        w->LocalTreeView->UserExpand(desktop, true);
        ClickNode(w->LocalTreeView, Child(desktop, "Here"));
        watch.start();
        QTest::mouseClick(w->wiz_res3_next->widget(), Qt::LeftButton);
        watch.stop();
    });
    QTest::mouseClick(Ruzud->Trf_ImgRestore->widget(), Qt::LeftButton);
    ADD_FAILURE() << "the program went on after Exit (chosen: " << chosen << ")";
}

// The child of the first case: kFiles files restored, Exit chosen at the path's file.
void ExitAtAFile(const QString& folder, const ExitPath& path) {
    std::map<QString, QByteArray> files;
    for (int i = 0; i < kFiles; ++i) files["Many/" + FileName(i)] = SourceBytes(i);
    const QRegularExpression current("^Many/f(\\d{4})\\.bin$");
    ExitInTheMiddleOfARestore(
        folder, files, "Many", [](const QString&) {},
        [&](const QString&) {
            const QRegularExpressionMatch m = current.match(TransferProgress.sFileName);
            return m.hasMatch() && m.captured(1).toInt() >= path.atFile;
        },
        path.choose);
}

// Large files that replace files of the same names in the destination: Exit is chosen with
// the close box while the second one is on its way, its first bytes written.
constexpr int kLargeFiles = 3;
constexpr qint64 kLargeSize = 24 << 20;  // three progress calls within each file
QString LargeName(int i) {
    return QString("Large/b%1.bin").arg(i);
}
QByteArray NewBytes(int i) {
    return Pattern(kLargeSize, 500 + i);
}
QByteArray OldBytes(int i) {
    return Pattern(kLargeSize / 2, 900 + i);
}
// The temporary files below a folder: hidden copies on their way (".orvane-....part").
QStringList Temporaries(const QString& folder) {
    QStringList out;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (fi.fileName().startsWith(".orvane-")) out << fi.fileName();
    return out;
}

void ExitWhileAFileIsReplaced(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (int i = 0; i < kLargeFiles; ++i) files[LargeName(i)] = NewBytes(i);
    ExitInTheMiddleOfARestore(
        folder, files, "Large",
        [](const QString& target) {
            for (int i = 0; i < kLargeFiles; ++i)
                testing_support::WriteFile(target + "/" + LargeName(i), OldBytes(i));
        },
        [](const QString& target) {
            if (TransferProgress.sFileName != LargeName(1)) return false;
            for (const QString& t : Temporaries(target + "/Large"))
                if (QFileInfo(target + "/Large/" + t).size() > 0) return true;
            return false;
        },
        [] { QTest::mouseClick(Ruzud->PicClose->widget(), Qt::LeftButton); });
}

QString Text(const QString& path) {
    return QString::fromUtf8(testing_support::FileBytes(path));
}

}  // namespace

TEST(ExitDuringRestore, TheSessionLogListsEveryRestoredFileAndSaysTheRestoreWasStopped) {
    if (qEnvironmentVariableIsSet(kChildFolder)) {
        for (const ExitPath& p : kPaths)
            if (qEnvironmentVariable(kChildPath) == p.name)
                ExitAtAFile(qEnvironmentVariable(kChildFolder), p);
        return;
    }
    for (const ExitPath& path : kPaths) {
        SCOPED_TRACE(path.name);
        QTemporaryDir top;
        QProcess child;
        StartCaseAgain(child, {{kChildFolder, top.path()}, {kChildPath, path.name}},
                       top.path() + "/tmp");
        child.waitForFinished(-1);
        // The program ended itself, with status 0, after the user had answered its question.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_TRUE(Text(top.path() + "/question").contains("abruptly stop the file transfer"))
            << Text(top.path() + "/question").toStdString();

        // Exit came in the middle: some files are there, whole, and not all.
        const QString target = Text(top.path() + "/target");
        ASSERT_FALSE(target.isEmpty());
        const std::map<QString, QByteArray> present = Tree(target + "/Many");
        EXPECT_GE(present.size(), size_t(path.atFile));
        EXPECT_LT(present.size(), size_t(kFiles));
        QStringList presentNames;
        for (const auto& [name, bytes] : present) {
            presentNames << "Many/" + name;
            const int i = name.mid(1, 4).toInt();
            EXPECT_EQ(name, FileName(i));
            EXPECT_EQ(bytes, SourceBytes(i)) << name.toStdString();
        }

        // The session log names exactly those files and ends as a Stop's log does.
        const QString data = top.path() + "/program/OrvaneQM";
        const QStringList logs = QDir(data + "/Session").entryList(QDir::Files);
        ASSERT_EQ(logs.size(), 1) << logs.join(", ").toStdString();
        const QString log = Text(data + "/Session/" + logs[0]);
        QStringList listed;
        for (const QString& line : log.split('\n'))
            if (line.startsWith("Restored:  ")) listed << line.section("  ", 1, 1);
        EXPECT_EQ(listed, presentNames)
            << "listed " << listed.size() << " of " << presentNames.size() << "; the log holds "
            << log.toUtf8().size() << " bytes";
        const QRegularExpressionMatch ending =
            QRegularExpression(
                "\n\nThe restore was stopped by the user\\. (\\d+) files restored "
                "\\(.+\\), 0 failed, in \\d\\d:\\d\\d:\\d\\d\\.\n$")
                .match(log);
        EXPECT_TRUE(ending.hasMatch()) << "the log ends with: " << log.right(200).toStdString();
        EXPECT_EQ(ending.captured(1), QString::number(present.size()));
        const QString engineLog = Text(data + "/EngineLog.txt");
        EXPECT_TRUE(
            engineLog.contains(QString("Restore stopped: %1 files restored (").arg(present.size())))
            << engineLog.toStdString();
    }
}

// Exit while a restore replaces a file: the temporary that held the new bytes is gone before
// the program ends, and every file that was there is whole, with its old bytes or (restored
// before the Exit, and listed so in the session log) its new ones.
TEST(ExitDuringRestore, AFileBeingReplacedKeepsItsOldOrNewBytesAndNoTemporaryIsLeft) {
    if (qEnvironmentVariableIsSet(kChildFolder)) {
        ExitWhileAFileIsReplaced(qEnvironmentVariable(kChildFolder));
        return;
    }
    QTemporaryDir top;
    QProcess child;
    StartCaseAgain(child, {{kChildFolder, top.path()}}, top.path() + "/tmp");
    child.waitForFinished(-1);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(Text(top.path() + "/question").contains("abruptly stop the file transfer"));

    const QString target = Text(top.path() + "/target");
    ASSERT_FALSE(target.isEmpty());
    EXPECT_EQ(Temporaries(target + "/Large"), QStringList());
    std::map<QString, QByteArray> present = Tree(target + "/Large");
    QStringList replaced, names;
    for (int i = 0; i < kLargeFiles; ++i) {
        const QString name = LargeName(i).section('/', 1);
        names << name;
        const QByteArray& bytes = present[name];
        EXPECT_TRUE(bytes == OldBytes(i) || bytes == NewBytes(i))
            << name.toStdString() << " holds " << bytes.size() << " bytes of neither";
        if (bytes == NewBytes(i)) replaced << LargeName(i);
    }
    QStringList all;
    for (const auto& [name, bytes] : present) all << name;
    EXPECT_EQ(all, names);
    // The first file was replaced before the Exit, the second was on its way.
    EXPECT_EQ(replaced, QStringList{LargeName(0)});

    const QString data = top.path() + "/program/OrvaneQM";
    const QStringList logs = QDir(data + "/Session").entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    QStringList listed;
    for (const QString& line : Text(data + "/Session/" + logs[0]).split('\n'))
        if (line.startsWith("Restored:  ")) listed << line.section("  ", 1, 1);
    EXPECT_EQ(listed, replaced);
}
