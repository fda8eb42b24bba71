#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <memory>
#include <vector>

#include "../support/TestSupport.h"
#include "platform/AppPaths.h"
#include "platform/Locale.h"
#include "platform/Runtime.h"
#include "platform/ServiceControl.h"
#include "platform/TextFile.h"
#include "stopper/NTService.h"
#include "stopper/StopKXModules.h"

using namespace testing_support;

namespace {
// A UTF-16 text file's bytes: the byte-order mark and the text.
QByteArray utf16(const QString& text) {
    return QByteArray("\xFF\xFE", 2) + platform::ToUtf16LE(text);
}

// True while the process exists and has not ended (a zombie has ended).
bool alive(qint64 pid) {
    const QByteArray stat = FileBytes(QString("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

void makeExecutable(const QString& path, const QByteArray& content) {
    WriteFile(path, content);
    ::chmod(QFile::encodeName(path).constData(), 0755);
}
}  // namespace

TEST(Stopper, NamesMatchWholeOnly) {
    struct Case {
        QString exe, wanted;
        bool match;
    } cases[] = {
        {"OrvaneQMRestore_100", "OrvaneQMRestore_100.exe", true},
        {"orvane_ssl_int_100", "orvane_ssl_int_100", true},
        // Linux names are case-sensitive, and the list's ".exe" is not part of them.
        {"OrvaneQMRestore_100.exe", "OrvaneQMRestore_100.exe", false},
        {"orvaneqmrestore_100", "OrvaneQMRestore_100.exe", false},
        {"ORVANEQMRESTORE_100.EXE", "OrvaneQMRestore_100.exe", false},
        {"orvane_ssl_int_100.exe", "orvane_ssl_int_100", false},
        {"OrvaneQMRestore_100 (deleted)", "OrvaneQMRestore_100.exe", false},
        {"OrvaneQMRestore_10", "OrvaneQMRestore_100.exe", false},
        {"OrvaneQMRestore_1000", "OrvaneQMRestore_100.exe", false},
        {"orvane", "orvane_int_100.exe", false},  // the beginning every wanted name shares
        {"orvane.exe", "orvane_int_100.exe", false},
        {"orvane_ssl", "orvane_ssl_int_100.exe", false},
        {"orvane_int_100.exe.bak", "orvane_int_100.exe", false},
        {"", "orvane_int_100.exe", false},
        {"x", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stopper::ExeNameMatches(c.exe, c.wanted), c.match)
            << c.exe.toStdString() << " / " << c.wanted.toStdString();

    EXPECT_EQ(stopper::ProcessNames(),
              QStringList({"OrvaneQMRestore_100.exe", "orvane_int_100.exe",
                           "orvane_ssl_int_100.exe", "orvane_ssl_prox_int_100.exe"}));
    struct Line {
        QStringList args;
        bool start;
    } lines[] = {
        {{}, false}, {{""}, false}, {{"  ", ""}, false}, {{" /SILENT"}, true}, {{"", "x"}, true}};
    for (const Line& l : lines)
        EXPECT_EQ(stopper::HasCommandLine(l.args), l.start) << l.args.join('|').toStdString();
}

// The real program, run as a user of its own (root picks an unused user id) so that it cannot
// touch anything else of the machine, beside processes named like the product's.
TEST(Stopper, EndsTheClientsProcessesThenStartsTheUninstallerWithItsArguments) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root: the program runs under a user id of its own, so that the "
                        "client's processes of the person running the tests are left alone";
    uid_t uid = 20000 + uid_t(::getpid()) % 30000;
    while (::getpwuid(uid)) ++uid;
    // The programs run as that user: copies in a folder the user can reach.
    const QString folder = NewFolderOthersCanReach();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), uid, uid), 0);
    ASSERT_TRUE(QFile::copy(ORVANE_BIN_DIR "/RestoreHalt", folder + "/RestoreHalt"));
    ::chmod(QFile::encodeName(folder + "/RestoreHalt").constData(), 0755);
    // The uninstaller records its arguments and which programs still ran when it started.
    makeExecutable(
        folder + "/unins000",
        "#!/bin/sh\n"
        "d=$(dirname \"$0\")\n"
        "for p in /proc/[0-9]*; do readlink \"$p/exe\" 2>/dev/null; done > \"$d/running.tmp\"\n"
        ": > \"$d/args.tmp\"\n"
        "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$d/args.tmp\"; done\n"
        "mv \"$d/running.tmp\" \"$d/running.out\"\n"
        "mv \"$d/args.tmp\" \"$d/args.out\"\n");

    std::vector<std::unique_ptr<QProcess>> children;
    auto start = [&](const QString& name, uid_t as) {
        const QString path = folder + "/" + name;
        if (!QFile::exists(path)) {
            EXPECT_TRUE(QFile::copy("/bin/sleep", path));
            ::chmod(QFile::encodeName(path).constData(), 0755);
        }
        auto p = std::make_unique<QProcess>();
        p->setProgram(path);
        p->setArguments({"120"});
        RunAs(*p, as, as);
        p->start();
        EXPECT_TRUE(p->waitForStarted(5000)) << name.toStdString();
        children.push_back(std::move(p));
        return children.back().get();
    };
    const QStringList targets = {"OrvaneQMRestore_100", "OrvaneQMRestore_100", "orvane_int_100",
                                 "orvane_ssl_int_100"};
    // Look-alikes: other names, other case, the list's extension, and a file that really is
    // named with the mark the kernel gives a removed executable.
    const QStringList decoys = {"OrvaneQMRestore_10",
                                "OrvaneQMRestore_1000",
                                "orvane",
                                "orvane_ssl",
                                "orvane_int_100x",
                                "orvaneqmrestore_100",
                                "ORVANEQMRESTORE_100.EXE",
                                "orvane_ssl_int_100.exe",
                                "ORVANE_SSL_PROX_INT_100",
                                "OrvaneQMRestore_100 (deleted)"};
    std::vector<QProcess*> ended, kept;
    for (const QString& n : targets) ended.push_back(start(n, uid));
    for (const QString& n : decoys) kept.push_back(start(n, uid));
    // The two running OrvaneQMRestore_100 lose their file: one is replaced by a new copy (which
    // a third process runs), and orvane_int_100's is removed. All are still recognised.
    const QString client = folder + "/OrvaneQMRestore_100";
    ASSERT_TRUE(QFile::copy("/bin/sleep", client + ".new"));
    ASSERT_EQ(::rename(QFile::encodeName(client + ".new").constData(),
                       QFile::encodeName(client).constData()),
              0);
    ::chmod(QFile::encodeName(client).constData(), 0755);
    ended.push_back(start("OrvaneQMRestore_100", uid));
    ASSERT_TRUE(QFile::remove(folder + "/orvane_int_100"));
    // A client whose name is removed while a second hard link to its file remains: the file
    // still has a link, but the name the kernel shows with its mark names nothing.
    ASSERT_EQ(::mkdir(QFile::encodeName(folder + "/linked").constData(), 0755), 0);
    ended.push_back(start("linked/OrvaneQMRestore_100", uid));
    ASSERT_EQ(::link(QFile::encodeName(folder + "/linked/OrvaneQMRestore_100").constData(),
                     QFile::encodeName(folder + "/linked/keep").constData()),
              0);
    ASSERT_TRUE(QFile::remove(folder + "/linked/OrvaneQMRestore_100"));
    kept.push_back(start("OrvaneQMRestore_100", 65534));  // another user's
    // A program really named with the mark, in a folder that the stopper's user can no longer
    // search once the program runs: that its path cannot be looked up does not make it a
    // removed client.
    const QByteArray locked = QFile::encodeName(folder + "/locked");
    ASSERT_EQ(::mkdir(locked.constData(), 0755), 0);  // root's
    kept.push_back(start("locked/OrvaneQMRestore_100 (deleted)", uid));
    ASSERT_EQ(::chmod(locked.constData(), 0700), 0);

    const QStringList args = {"/SILENT", "two words", "", " lead", "é€中", "--", "$HOME;rm -rf x"};
    QProcess halt;
    halt.setProgram(folder + "/RestoreHalt");
    halt.setArguments(args);
    RunAs(halt, uid, uid);
    halt.start();
    ASSERT_TRUE(halt.waitForFinished(60000));
    EXPECT_EQ(halt.exitCode(), 0);

    for (QProcess* p : ended) {
        p->waitForFinished(5000);
        EXPECT_EQ(p->state(), QProcess::NotRunning) << p->program().toStdString();
    }
    for (QProcess* p : kept) EXPECT_TRUE(alive(p->processId())) << p->program().toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder + "/args.out"); }, 30000));
    QList<QByteArray> got = FileBytes(folder + "/args.out").split('\0');
    got.removeLast();
    QStringList received;
    for (const QByteArray& a : got) received << QString::fromUtf8(a);
    EXPECT_EQ(received, args);
    // The uninstaller started only after the client's processes had ended.
    const QString running = QString::fromUtf8(FileBytes(folder + "/running.out"));
    for (const QString& n : targets)
        EXPECT_FALSE(running.split('\n').contains(folder + "/" + n)) << n.toStdString();
    EXPECT_TRUE(running.split('\n').contains(folder + "/orvane_ssl"));

    for (auto& p : children) {
        p->kill();
        p->waitForFinished(5000);
    }
}

TEST(Stopper, CarriesItsVersionRecord) {
    const QByteArray program = FileBytes(ORVANE_BIN_DIR "/RestoreHalt");
    for (const char* entry :
         {"FileVersion=1.00\n", "ProductVersion=1.00\n",
          "ProductName=Orvane for Quillmere - Zazavez Azivizo\n", "InternalName=RestoreHalt\n"})
        EXPECT_TRUE(program.contains(entry)) << entry;
}

namespace {
class StopperFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir().mkpath(ProgramFolder() + "/KXCOMMON");
        QDir().mkpath(ProgramFolder() + "/KXUNICODE");
        platform::SetNow(QDateTime(QDate(2024, 6, 5), QTime(7, 8, 9)));
    }
    void TearDown() override {
        platform::SetNow(QDateTime());
        platform::SetLocale({});
        platform::SetServiceControlProgram({});
    }
    static QString flag() { return NTService::ScheduleFlagPath(); }
    static QString log() { return stopper::ServiceLogPath(); }
};
}  // namespace

TEST_F(StopperFiles, ScheduledBackupIsAskedToStop) {
    const QByteArray logged = utf16(
        "Information : 06/05/2024 07:08:09 : Stopping scheduled backup, Reason : Operation "
        "interrupted due to uninstallation.\r\n");
    struct Case {
        const char* what;
        QByteArray before;  // empty: no flag file
        QByteArray after;
        bool logs;
    } cases[] = {
        {"running", utf16("1\r\nnext 05/06/2024 € 中\r\n"), utf16("2\r\nnext 05/06/2024 € 中\r\n"),
         true},
        {"flag between blanks", utf16("  1 \r\n"), utf16("  2 \r\n"), true},
        {"idle", utf16("0\r\n"), utf16("0\r\n"), false},
        {"other first line", utf16("12\r\n"), utf16("12\r\n"), false},
        {"missing", {}, {}, false},
    };
    for (const Case& c : cases) {
        QFile::remove(flag());
        QFile::remove(log());
        if (!c.before.isEmpty()) WriteFile(flag(), c.before);
        NTService service;
        service.stopWaitMs = 0;
        service.StopTransfer();
        EXPECT_EQ(FileBytes(flag()), c.after) << c.what;
        EXPECT_EQ(FileBytes(log()), c.logs ? logged : QByteArray()) << c.what;
    }
}

TEST_F(StopperFiles, ServiceLogLines) {
    platform::LocaleSettings dotted;
    dotted.dateSeparator = ".";
    dotted.timeSeparator = ".";
    struct Case {
        QString message;
        int level;
        QString line;
        bool dots;
    } cases[] = {
        {"started", 0, "Information : 06/05/2024 07:08:09 : started", false},
        {"  done  ", 1, "Success     : 06/05/2024 07:08:09 :   done", false},
        {QString("failed") + QChar(0) + "junk", 2, "Error       : 06/05/2024 07:08:09 : failed",
         false},
        {"state", 2, "Error       : 06.05.2024 07.08.09 : state", true},
        {"   ", 0, "", false},
        {"other level", 3, "", false},
        {"negative level", -1, "", false},
    };
    for (const Case& c : cases) {
        QFile::remove(log());
        platform::SetLocale(c.dots ? dotted : platform::LocaleSettings{});
        stopper::WriteServiceLog(c.message, c.level);
        EXPECT_EQ(FileBytes(log()), utf16(c.line + "\r\n")) << c.message.toStdString();
    }
    // Without its folder the log is not written.
    QDir(ProgramFolder() + "/KXUNICODE").removeRecursively();
    stopper::WriteServiceLog("x", 0);
    EXPECT_FALSE(QFile::exists(log()));
}

TEST_F(StopperFiles, ServiceControlThroughSystemctl) {
    // A stand-in for systemctl: records its arguments, answers from a file, fails on request.
    const QString dir = NewTempFolder();
    makeExecutable(dir + "/systemctl", ("#!/bin/sh\n"
                                        "d='" +
                                        dir +
                                        "'\n"
                                        "printf '%s\\n' \"$*\" >> \"$d/calls\"\n"
                                        "[ -f \"$d/fail\" ] && exit 1\n"
                                        "cat \"$d/reply\" 2>/dev/null\n"
                                        "exit 0\n")
                                           .toUtf8());
    platform::SetServiceControlProgram(dir + "/systemctl");
    NTService service;
    struct State {
        const char* reply;
        bool fail;
        QString text;
    } states[] = {
        {"LoadState=loaded\nActiveState=active\nFreezerState=running\n", false, "Running"},
        {"LoadState=loaded\nActiveState=inactive\nFreezerState=running\n", false, "Stopped"},
        {"LoadState=loaded\nActiveState=active\nFreezerState=frozen\n", false, "Paused"},
        {"LoadState=loaded\nActiveState=activating\n", false, "Start Pending"},
        {"LoadState=not-found\nActiveState=inactive\n", false, ""},
        {"LoadState=loaded\nActiveState=active\n", true, ""},
    };
    for (const State& s : states) {
        WriteFile(dir + "/reply", s.reply);
        if (s.fail) WriteFile(dir + "/fail", "");
        EXPECT_EQ(service.GetServiceStatus(), s.text) << s.reply;
        QFile::remove(dir + "/fail");
    }
    QFile::remove(dir + "/calls");
    service.ServiceStart();
    service.ServiceStop();
    service.ServicePause();
    service.ServiceResume();
    service.GetServiceStatus();
    EXPECT_EQ(QString::fromUtf8(FileBytes(dir + "/calls")),
              "--user start --no-block -- kxwin-service.service\n"
              "--user stop --no-block -- kxwin-service.service\n"
              "--user freeze -- kxwin-service.service\n"
              "--user thaw -- kxwin-service.service\n"
              "--user show --property=LoadState --property=ActiveState --property=FreezerState -- "
              "kxwin-service.service\n");
    // No systemctl at all: the state is unknown and nothing is raised.
    platform::SetServiceControlProgram(dir + "/missing");
    EXPECT_EQ(service.GetServiceStatus(), "");
    service.ServiceStop();
}
