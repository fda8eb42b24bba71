/*
 * Checks the text-file helpers. Created files begin with the two-byte mark FF FE and hold UTF-16
 * text low byte first with CR LF line ends, and each failure raises a VbError whose number the
 * cases list. A FIFO in a file's place is refused without blocking, and text converts to and from
 * single bytes of the ANSI code page.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "../support/TestSupport.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"

using namespace testing_support;

TEST(TextFile, CreateAppendReadUtf16WithMark) {
    QString path = NewTempFolder() + "/a.txt";
    // false means an existing file is not overwritten; a new file gets the mark alone.
    platform::CreateUtf16File(path, false);
    EXPECT_EQ(FileBytes(path), QByteArray("\xFF\xFE", 2));
    platform::AppendUtf16Line(path, QString::fromUtf8("h\xC3\xA9"));
    platform::AppendUtf16Line(path, "x");
    // Two bytes of mark, then 4 characters (h, é, CR, LF) and 3 characters (x, CR, LF) at two
    // bytes each: 2 + 8 + 6 = 16.
    EXPECT_EQ(FileBytes(path), QByteArray("\xFF\xFEh\0\xE9\0\r\0\n\0x\0\r\0\n\0", 16));
    EXPECT_EQ(platform::ReadAllText(path), QString::fromUtf8("h\xC3\xA9\r\nx\r\n"));
    // FileLen counts bytes, the mark included.
    EXPECT_EQ(platform::FileLen(path), 16);
}

TEST(TextFile, CreateWithoutOverwriteKeepsFileAndRaises) {
    QString path = NewTempFolder() + "/a.txt";
    // Appending to a missing file creates it, so the create below finds it there.
    platform::AppendUtf16Line(path, "keep");
    try {
        platform::CreateUtf16File(path, false);
        FAIL() << "expected error 58";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number, 58);
    }
    // The refused create leaves the text as it was.
    EXPECT_EQ(platform::ReadAllText(path), "keep\r\n");
}

TEST(TextFile, ErrorsCarryRuntimeNumbers) {
    QString dir = NewTempFolder();
    // A missing file raises 53 and a missing folder on the path raises 76; CreateFolder makes no
    // missing parents.
    struct Case {
        std::function<void()> call;
        int number;
    } cases[] = {
        {[&] { platform::FileLen(dir + "/missing"); }, 53},
        {[&] { platform::DeleteFile(dir + "/missing"); }, 53},
        {[&] { platform::ReadAllText(dir + "/missing"); }, 53},
        {[&] { platform::AppendUtf16Line(dir + "/no/such/folder/f.txt", "x"); }, 76},
        {[&] { platform::CreateFolder(dir + "/no/such"); }, 76},
    };
    for (auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error, expected " << c.number;
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number, c.number);
        }
    }
}

// A FIFO in a file's place is refused at once with error 53, not waited on until some writer
// opens it. When a read has not come back within 10 s, the test opens the FIFO's other end
// itself, so that a reader that waits fails the test instead of hanging it.
TEST(TextFile, AFifoInAFilesPlaceIsRefusedWithoutWaiting) {
    const QString fifo = NewTempFolder() + "/OrvaneLogFile.txt";
    // A FIFO takes the file's name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* what;
        std::function<QString()> read;
    } cases[] = {
        {"ReadAllText", [&] { return platform::ReadAllText(fifo); }},
        {"ReadTextTail", [&] { return platform::ReadTextTail(fifo, 1 << 20, nullptr); }},
    };
    for (const Case& c : cases) {
        int error = -1;
        EXPECT_TRUE(
            ReturnsWithoutAWriter(fifo, [&] { error = VbErrorNumberOf([&] { c.read(); }); }))
            << c.what << " waited for a writer";
        EXPECT_EQ(error, 53) << c.what;
    }
}

TEST(TextFile, AnsiCodePageRoundTripAndUnmappable) {
    QString text =
        QString::fromUtf8("\xE2\x82\xAC caf\xC3\xA9 \xE2\x80\x94");  // euro, e-acute, em dash
    // Each of the three characters becomes a single byte and converts back unchanged.
    QByteArray ansi = platform::ToAnsi(text);
    EXPECT_EQ(ansi, QByteArray("\x80 caf\xE9 \x97"));
    EXPECT_EQ(platform::FromAnsi(ansi), text);
    // A character with no byte in the code page becomes "?", and AnsiCode answers -1 for such a
    // character.
    EXPECT_EQ(platform::ToAnsi(QString::fromUtf8("\xE4\xB8\xAD")), QByteArray("?"));  // CJK
    EXPECT_EQ(platform::AnsiCode(QChar(0x0100)), -1);
}
