// The fault library itself: a rule fails the chosen call for the chosen path only, as many
// times as it says, in this process and in a child program.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "../support/FailCalls.h"
#include "../support/TestSupport.h"

using testing_support::NewTempFolder;
using testing_support::WriteFile;

TEST(FailCalls, FailsTheChosenCallOnTheChosenPathOnly) {
    const QString dir = NewTempFolder();
    WriteFile(dir + "/a.txt", "aaaa");
    WriteFile(dir + "/b.txt", "bbbb");
    failcalls::Set({{"read", "*/b.txt", EIO, 1, 1}});
    auto readAll = [](const QString& p, int* err) {
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY);
        char buf[8];
        ssize_t n = ::read(fd, buf, 2);
        *err = n < 0 ? errno : 0;
        ::close(fd);
        return n;
    };
    int err = 0;
    EXPECT_EQ(readAll(dir + "/a.txt", &err), 2);
    EXPECT_EQ(readAll(dir + "/b.txt", &err), 2) << "the first read is skipped";
    EXPECT_EQ(readAll(dir + "/b.txt", &err), -1);
    EXPECT_EQ(err, EIO);
    EXPECT_EQ(readAll(dir + "/b.txt", &err), 2) << "one failure only";
    EXPECT_EQ(failcalls::Hits(), 1);
    ASSERT_EQ(failcalls::HitLines().size(), 1);
    EXPECT_TRUE(failcalls::HitLines()[0].startsWith("read " + dir + "/b.txt"))
        << failcalls::HitLines()[0].toStdString();

    // A listing gives the entries it may, then fails.
    for (int i = 0; i < 6; ++i) WriteFile(dir + QString("/sub/f%1").arg(i), "x");
    failcalls::Set({{"readdir", "*/sub", EIO, 4, -1}});
    DIR* d = ::opendir(QFile::encodeName(dir + "/sub").constData());
    ASSERT_NE(d, nullptr);
    int seen = 0;
    errno = 0;
    while (::readdir(d)) ++seen;
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(seen, 4);
    ::closedir(d);
    failcalls::Clear();
    EXPECT_EQ(QDir(dir + "/sub").entryList(QDir::Files).size(), 6);

    // Calls made inside Qt fail too.
    failcalls::Set({{"read", "*/a.txt"}});
    QFile f(dir + "/a.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().isEmpty());
    EXPECT_NE(f.error(), QFileDevice::NoError);
}

TEST(FailCalls, HoldInAChildProgram) {
    const QString dir = NewTempFolder();
    WriteFile(dir + "/gone.txt", "x");
    const QString hits = dir + "/hits";
    QProcess rm;
    rm.setProcessEnvironment(
        failcalls::ChildEnvironment({{"unlinkat", "*/gone.txt", EBUSY}}, hits));
    rm.start("rm", {"-f", dir + "/gone.txt"});
    ASSERT_TRUE(rm.waitForFinished(10000));
    EXPECT_NE(rm.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(dir + "/gone.txt"));
    EXPECT_TRUE(testing_support::FileBytes(hits).startsWith("unlinkat " + QFile::encodeName(dir) +
                                                            "/gone.txt: 16"))
        << testing_support::FileBytes(hits).toStdString();
}

// A rule with a byte mark lets part of the file through and then fails, for reads and writes
// alike; Qt's readAll then gives the part with no error, which is why the program's readers
// must not trust it. A read rule with error 0 ends the file at the mark instead.
TEST(FailCalls, ReadsAndWritesCutShortAtAByteMarkThenFail) {
    const QString dir = NewTempFolder();
    WriteFile(dir + "/f.txt", QByteArray(132, 'x'));
    failcalls::Set({{"read", "*/f.txt", EIO, 0, -1, 30}});
    const int fd = ::open(QFile::encodeName(dir + "/f.txt").constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buf[64];
    EXPECT_EQ(::read(fd, buf, 20), 20) << "under the mark: whole";
    EXPECT_EQ(::read(fd, buf, 64), 10) << "cut at the mark";
    errno = 0;
    EXPECT_EQ(::read(fd, buf, 64), -1);
    EXPECT_EQ(errno, EIO);
    ::close(fd);
    EXPECT_TRUE(failcalls::HitLines().join("\n").contains("read " + dir + "/f.txt: cut at 30 bytes"))
        << failcalls::HitLines().join("\n").toStdString();

    failcalls::Set({{"read", "*/f.txt", EIO, 0, -1, 30}});
    QFile f(dir + "/f.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const QByteArray got = f.readAll();
    EXPECT_EQ(got.size(), 30);
    f.close();

    // With error 0 the file ends at the mark instead: the reads after it give 0 bytes.
    failcalls::Set({{"read", "*/f.txt", 0, 0, -1, 30}});
    const int efd = ::open(QFile::encodeName(dir + "/f.txt").constData(), O_RDONLY);
    ASSERT_GE(efd, 0);
    EXPECT_EQ(::read(efd, buf, 64), 30);
    errno = 0;
    EXPECT_EQ(::read(efd, buf, 64), 0);
    EXPECT_EQ(errno, 0);
    ::close(efd);
    EXPECT_TRUE(
        failcalls::HitLines().join("\n").contains("read " + dir + "/f.txt: ended at 30 bytes"))
        << failcalls::HitLines().join("\n").toStdString();

    failcalls::Set({{"write", "*/w.txt", ENOSPC, 0, -1, 5}});
    const int wfd =
        ::open(QFile::encodeName(dir + "/w.txt").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(wfd, 0);
    EXPECT_EQ(::write(wfd, "0123456789", 10), 5);
    errno = 0;
    EXPECT_EQ(::write(wfd, "56789", 5), -1);
    EXPECT_EQ(errno, ENOSPC);
    ::close(wfd);
    failcalls::Clear();
    EXPECT_EQ(testing_support::FileBytes(dir + "/w.txt"), "01234");
}
