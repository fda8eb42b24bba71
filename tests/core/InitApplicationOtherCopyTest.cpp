// A copy of the client that finds another copy holding the single-instance lock ends itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/modGeneral.h"
#include "platform/SingleInstance.h"

using namespace testing_support;

TEST(InitApplicationOtherCopy, EndsWithATraceLine) {
    // Another process's lock: a descriptor of a child process holding it.
    QDir().mkpath(platform::InstanceLockFolder());
    const QByteArray path =
        QFile::encodeName(platform::InstanceLockFolder() + "/Global_OrvaneforQuillmere.lock");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        ::flock(fd, LOCK_EX);
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_ANY_THROW(InitApplication());
    EXPECT_EQ(EndRequests(), 1);
    EXPECT_TRUE(TraceLines().contains("An instance of this application is already running."));
    ::kill(child, SIGKILL);
}
