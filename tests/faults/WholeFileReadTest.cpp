// The whole-file reader: a file comes whole or the read fails, whether a read fails at once,
// fails part way or the file ends before its size; a read interrupted by a signal is tried
// again. The text-file readers built on it raise instead of giving part of a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QRegularExpression>

#include "../support/FailCalls.h"
#include "../support/TestSupport.h"
#include "platform/TextFile.h"
#include "platform/WholeFile.h"

using namespace testing_support;

TEST(WholeFileRead, AFileComesWholeOrTheReadFails) {
    const QString path = NewTempFolder() + "/f.txt";
    QByteArray bytes("\xFF\xFE", 2);
    for (int i = 0; i < 65; ++i) bytes += platform::ToUtf16LE(QString(QChar(u'a' + i % 26)));
    ASSERT_EQ(bytes.size(), 132);
    WriteFile(path, bytes);
    struct Case {
        const char* what;
        failcalls::Rule rule;
        QString why;  // empty: the file comes whole
    } cases[] = {
        {"two reads interrupted by a signal", {"read", "*/f.txt", EINTR, 0, 2}, ""},
        {"a read fails at once", {"read", "*/f.txt", EIO}, "Input/output error"},
        {"a read fails after 30 bytes", {"read", "*/f.txt", EIO, 0, -1, 30}, "Input/output error"},
        {"the file ends after 30 bytes",
         {"read", "*/f.txt", 0, 0, -1, 30},
         "only 30 of its 132 bytes could be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool whole = c.why.isEmpty();
        failcalls::Set({c.rule});
        const platform::WholeFile read = platform::ReadWholeFile(path);
        EXPECT_FALSE(failcalls::HitLines()
                         .filter(QRegularExpression(": (4|5|ended at 30 bytes)$"))
                         .isEmpty());
        EXPECT_EQ(read.ok(), whole);
        EXPECT_EQ(read.bytes, whole ? bytes : QByteArray());
        EXPECT_EQ(read.ErrorText(), c.why);

        // A slice at a time: the slices are the file, or the last call fails.
        failcalls::Set({c.rule});
        platform::FileSliceReader slices(path);
        QByteArray got;
        char slice[16];
        qint64 n;
        while ((n = slices.Next(slice, sizeof slice)) > 0) got.append(slice, n);
        EXPECT_EQ(n, whole ? 0 : -1);
        EXPECT_EQ(got, whole ? bytes : got.left(30));
        EXPECT_EQ(slices.state().ErrorText(), c.why);

        // The text-file readers, whole file and tail.
        failcalls::Set({c.rule});
        EXPECT_EQ(VbErrorNumberOf([&] { platform::ReadAllText(path); }), whole ? 0 : 57);
        failcalls::Set({c.rule});
        bool all = true;
        EXPECT_EQ(VbErrorNumberOf([&] { platform::ReadTextTail(path, 60, &all); }), whole ? 0 : 57);
        failcalls::Clear();
    }
    EXPECT_EQ(platform::ReadAllText(path).size(), 65);
}

// Nothing at the path, or something other than a regular file in its place (never waited on),
// is said at once by its own error.
TEST(WholeFileRead, AMissingFileOrOneThatIsNoRegularFileIsSaid) {
    const QString dir = NewTempFolder();
    EXPECT_EQ(platform::ReadWholeFile(dir + "/missing").error, ENOENT);
    EXPECT_EQ(platform::ReadWholeFile(dir).error, EINVAL);
    const QString fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(ReturnsWithoutAWriter(
        fifo, [&] { EXPECT_EQ(platform::ReadWholeFile(fifo).error, EINVAL); }));
}
