#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/modGeneral.h"
#include "platform/SingleInstance.h"
#include "signin/Login.h"

using namespace testing_support;

TEST(Startup, MainLoadsHiddenMainWindowBeforeSignInWindow) {
    ASSERT_TRUE(Main());
    EXPECT_EQ(strAppType, "OrvaneQM");
    EXPECT_EQ(strProductTitle, "Orvane for Quillmere - Zazavez Azivizo");
    auto loaded = forms::Form::LoadedForms();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->Name(), "Ruzud");
    EXPECT_EQ(loaded[1]->Name(), "Login");
    EXPECT_FALSE(Ruzud.instance()->Visible());
    EXPECT_TRUE(Login.instance()->Visible());
    EXPECT_EQ(Ruzud->mnuAboutKestrix->Caption(), "About Orvane for Quillmere ...");
}

TEST(Startup, SecondInstanceInSameProcessIsRefused) {
    EXPECT_TRUE(MakeSingleInstance("Global\\Test"));
    EXPECT_FALSE(MakeSingleInstance("Global\\Test"));
    EXPECT_TRUE(MakeSingleInstance("Global\\Other"));
    // Being refused is not an error: nothing is traced.
    EXPECT_TRUE(TraceLines().isEmpty());
}

// The real client started twice over one program folder: the second ends at once, shows and
// writes nothing, and the first goes on.
TEST(Startup, SecondClientProcessEndsSilently) {
    QString prog = NewTempFolder();
    QString exe = prog + "/OrvaneQMRestore_100";
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANE_BIN_DIR "/OrvaneQMRestore_100"), exe));
    QString runtime = NewTempFolder();
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe, {});
    ASSERT_TRUE(first.waitForStarted());
    QString lock = runtime + "/Global_OrvaneforQuillmere.lock";
    for (int i = 0; i < 100 && !QFileInfo::exists(lock); ++i) QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(lock));
    QThread::msleep(200);
    QStringList before = QDir(prog).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().isEmpty());
    EXPECT_EQ(QDir(prog).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

// Another user's client holds its own lock; ours is unaffected.
TEST(Startup, AnotherUsersLockDoesNotBlockOurs) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    QString shared = NewTempFolder();
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::WriteOther | QFileDevice::ExeOther);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        // Another user: no runtime folder of its own, so it falls back to /tmp/orvane-<uid>.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("HOME", "/nonexistent", 1);
        platform::SetInstanceLockFolder({});
        bool ok = platform::AcquireInstanceLock("Global\\OrvaneforQuillmere") ==
                  platform::InstanceLock::Acquired;
        char c = ok ? 'y' : 'n';
        (void)::write(ready[1], &c, 1);
        ::sleep(5);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    // Ours, with the same fallback rules.
    platform::SetInstanceLockFolder({});
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("HOME", shared.toLocal8Bit().constData(), 1);
    EXPECT_EQ(platform::AcquireInstanceLock("Global\\OrvaneforQuillmere"),
              platform::InstanceLock::Acquired);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}
