/*
 * Tests FindProcess, which reports whether a process with a given executable name is running and,
 * when asked, ends one of them. The fixture copies /bin/sleep under names that carry the test's
 * process id and starts each copy with a 60-second argument, so it lives through the checks.
 * TearDown kills the children and waits for them, then resets the OS version and the
 * debug-privilege flag that VersionBranches changes, so no later test inherits them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <memory>
#include <vector>

#include "../support/TestSupport.h"
#include "core/modGeneral.h"
#include "platform/OsVersion.h"
#include "platform/Processes.h"

using namespace testing_support;

namespace {
// Copies of /bin/sleep under names of the test's own, started as children.
class ProcessControl : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder is reachable by other users, so a copy can also be started under another user
        // id.
        folder_ = NewFolderOthersCanReach();  // other users may run them too
        // The process id suffix keeps these names apart from other runs and from real programs.
        uniq_ = QString::number(::getpid());
    }
    void TearDown() override {
        for (auto& p : children_) {
            p->kill();
            p->waitForFinished(2000);
        }
        platform::SetOsVersion({});
        platform::SetDebugPrivilege(false);
    }
    QString name(const QString& stem) const { return stem + uniq_; }
    QProcess* start(const QString& exeName, bool asOtherUser = false) {
        const QString path = folder_ + "/" + exeName;
        // The file is copied only once per name, so starting the same name twice runs two
        // processes from one file.
        if (!QFile::exists(path)) {
            EXPECT_TRUE(QFile::copy("/bin/sleep", path));
            ::chmod(QFile::encodeName(path).constData(), 0755);
        }
        auto p = std::make_unique<QProcess>();
        p->setProgram(path);
        p->setArguments({"60"});
        // The child runs under user and group 65534 instead of the test's own ids.
        if (asOtherUser) RunAs(*p, 65534, 65534);
        p->start();
        EXPECT_TRUE(p->waitForStarted(5000)) << exeName.toStdString();
        children_.push_back(std::move(p));
        return children_.back().get();
    }
    static bool running(QProcess* p) {
        // The short wait gives a process that was just ended time to be reaped, so state() no
        // longer reports Running.
        p->waitForFinished(100);
        return p->state() == QProcess::Running;
    }

    QString folder_, uniq_;
    std::vector<std::unique_ptr<QProcess>> children_;
};
}  // namespace

TEST_F(ProcessControl, MatchesTheWholeExecutableNameOnly) {
    QProcess* helper = start(name("orvqhelper"));
    QProcess* longer = start(name("orvqhelper") + "_prox");
    struct Case {
        QString target;
        bool found;
    } cases[] = {
        {name("orvqhelper"), true},
        {name("ORVQHELPER") + ".EXE", true},  // case does not matter; ".exe" may be left off
        {name("orvqhelper") + "_prox.exe", true},
        {name("orvqhelper") + "_ssl.exe", false},  // a running name that only begins the target
        {name("orvqhelp"), false},                 // the beginning of a running name
        {name("orvqhelper") + ".ex", false},
        {"", false},
    };
    // Matching ignores case and an optional ".exe", and it compares the whole name, never a prefix
    // either way.
    for (const Case& c : cases)
        EXPECT_EQ(FindProcess(c.target, false), c.found) << c.target.toStdString();
    EXPECT_TRUE(running(helper));
    EXPECT_TRUE(running(longer));
}

TEST_F(ProcessControl, EndsTheFirstMatchOnlyAndLeavesNearNamesAlone) {
    QProcess* first = start(name("orvqssl"));
    QProcess* second = start(name("orvqssl"));
    QProcess* near = start(name("orvqssl") + "x");
    // With the kill flag set, only the first match is ended and the call waits for it to stop.
    EXPECT_TRUE(FindProcess(name("orvqssl") + ".exe", true));
    // FindProcess waited for the end, so exactly one of the two is gone now.
    EXPECT_NE(running(first), running(second));
    EXPECT_TRUE(running(near));
    EXPECT_TRUE(FindProcess(name("orvqssl"), true));
    EXPECT_FALSE(running(first));
    EXPECT_FALSE(running(second));
    // Once nothing matches, the kill request returns false even though a process with a longer
    // name is still running.
    EXPECT_FALSE(FindProcess(name("orvqssl"), true));  // none left: not found
    EXPECT_TRUE(running(near));
}

TEST_F(ProcessControl, ProcessesOfOtherUsersAreNeverFoundOrEnded) {
    // Running a child under another user id needs root, so other users skip this test.
    if (::getuid() != 0) GTEST_SKIP() << "starting a process as another user needs root";
    QProcess* other = start(name("orvqother"), true);
    EXPECT_FALSE(FindProcess(name("orvqother"), false));
    EXPECT_FALSE(FindProcess(name("orvqother"), true));
    EXPECT_TRUE(running(other));
}

// Each case sets the platform id, the version and a hint, then checks the result and whether the
// debug privilege was turned on. Only platform id 2 with major version 5 enables it, and platform
// id 3 at 5.1 finds the process only with hint 6.
TEST_F(ProcessControl, VersionBranches) {
    start(name("orvqver"));
    struct Case {
        platform::OsVersionInfo os;
        long hint;
        bool found;
        bool privilege;  // the older NT walk asks for the debug privilege
    } cases[] = {
        {{2, 10, 0}, 0, true, false}, {{2, 6, 1}, 0, true, false},  {{2, 5, 1}, 0, true, true},
        {{2, 5, 0}, 6, true, true},   {{1, 4, 10}, 0, true, false}, {{3, 5, 1}, 0, false, false},
        {{3, 5, 1}, 6, true, false},  {{3, 6, 0}, 0, true, false},
    };
    for (const Case& c : cases) {
        platform::SetOsVersion(c.os);
        platform::SetDebugPrivilege(false);
        EXPECT_EQ(FindProcess(name("orvqver"), false, c.hint), c.found)
            << c.os.platformId << " " << c.os.major << "." << c.os.minor;
        EXPECT_EQ(platform::DebugPrivilegeEnabled(), c.privilege)
            << c.os.platformId << " " << c.os.major << "." << c.os.minor;
    }
}
