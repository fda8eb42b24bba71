/*
 * Tests the flag-file and service helpers. It reads the first line of a UTF-16 or 8-bit text file
 * and replaces one character while keeping every other byte. It refuses a FIFO in the file's place
 * without blocking, appends UTF-16 lines to a log, and maps systemd unit properties to a
 * ServiceState. Expected bytes are built with utf16 so comparisons are exact. inodeOf tells a file
 * replaced by rename from one rewritten in place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>

#include "../support/TestSupport.h"
#include "platform/FlagFiles.h"
#include "platform/ServiceControl.h"
#include "platform/TextFile.h"

using namespace testing_support;

namespace {
// A UTF-16 text file's bytes: the byte-order mark and the text.
QByteArray utf16(const QString& text) {
    // ToUtf16LE supplies the little-endian text that follows the mark, matching what the helpers
    // under test write.
    return QByteArray("\xFF\xFE", 2) + platform::ToUtf16LE(text);
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    // A failed stat yields 0, so a missing file gives 0 and the caller skips the inode comparison.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
}  // namespace

TEST(FlagFiles, FirstLine) {
    const QString path = NewTempFolder() + "/scheduleData.txt";
    struct Case {
        const char* what;
        QByteArray bytes;  // empty: no file
        QString line;
    } cases[] = {
        {"missing", {}, ""},
        {"mark only", utf16(""), ""},
        {"flag and more lines", utf16("1\r\nrest\r\n"), "1"},
        {"blanks around", utf16("  1 \r\n"), "1"},
        {"line feed alone", utf16("2\nx"), "2"},
        {"no line end", utf16("0"), "0"},
        {"8-bit text", QByteArray("1\r\n"), "1"},
        {"tab is not a blank", utf16("\t1\r\n"), "\t1"},
    };
    // The file is removed before each case so that an empty byte array really means no file. Only
    // blanks are trimmed and a tab is kept; CRLF and a lone LF both end the line; text without the
    // mark is still read.
    for (const Case& c : cases) {
        QFile::remove(path);
        if (!c.bytes.isEmpty()) WriteFile(path, c.bytes);
        EXPECT_EQ(platform::ReadFirstLine(path), c.line) << c.what;
    }
}

TEST(FlagFiles, FirstCharacterIsReplacedAndTheRestKeptByteForByte) {
    const QString folder = NewTempFolder();
    const QString path = folder + "/scheduleData.txt";
    struct Case {
        const char* what;
        QByteArray before;  // empty: no file
        QString flag;
        QByteArray after;
    } cases[] = {
        {"UTF-16", utf16("1\r\nlast run 05/06/2024 € 中\r\n"), "2",
         utf16("2\r\nlast run 05/06/2024 € 中\r\n")},
        {"flag given with blanks", utf16("1\r\n"), " 2 ", utf16("2\r\n")},
        {"mark only", utf16(""), "2", utf16("2")},
        {"8-bit text keeps its encoding", QByteArray("1\r\ncaf\xE9\r\n"), "2",
         QByteArray("2\r\ncaf\xE9\r\n")},
        {"missing file gets the flag asked for", {}, "2", utf16("2\r\n")},
    };
    // A missing file gets the mark and the flag with CRLF, but a file holding only the mark gets
    // the flag with no line end. A padded flag such as " 2 " writes just "2", and 8-bit text stays
    // 8-bit.
    for (const Case& c : cases) {
        QFile::remove(path);
        if (!c.before.isEmpty()) WriteFile(path, c.before);
        const ino_t old = inodeOf(path);
        EXPECT_TRUE(platform::WriteFirstChar(path, c.flag)) << c.what;
        EXPECT_EQ(FileBytes(path), c.after) << c.what;
        // Written beside and renamed: the old file was never rewritten in place.
        if (old) {
            // Different inode numbers show that the new content went into a new file renamed over
            // the old one.
            EXPECT_NE(inodeOf(path), old) << c.what;
        }
    }
    // After all cases, no temporary file may remain beside the flag file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"scheduleData.txt"});

    // Another position; a position beyond the end writes nothing.
    WriteFile(path, utf16("  1 \r\n"));
    // Position 2 counts characters after the mark, so in "  1 " it hits the "1". A position past
    // the end still returns true but changes nothing.
    EXPECT_TRUE(platform::WriteCharAt(path, 2, "2"));
    EXPECT_EQ(FileBytes(path), utf16("  2 \r\n"));
    EXPECT_TRUE(platform::WriteCharAt(path, 50, "9"));
    EXPECT_EQ(FileBytes(path), utf16("  2 \r\n"));
}

// A FIFO in the flag file's place is refused at once (EINVAL), not waited on until some
// writer opens it, and stays as it was: no file replaces it and nothing is left beside it.
// When a call has not come back within 10 s the test opens the FIFO's other end itself, so
// that a writer that waits fails the test instead of hanging it.
TEST(FlagFiles, AFifoInTheFlagFilesPlaceIsRefusedWithoutWaiting) {
    const QString folder = NewTempFolder();
    const QString fifo = folder + "/scheduleData.txt";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* what;
        std::function<bool()> write;
    } cases[] = {
        {"WriteFirstChar", [&] { return platform::WriteFirstChar(fifo, "2"); }},
        {"WriteCharAt", [&] { return platform::WriteCharAt(fifo, 2, "2"); }},
    };
    for (const Case& c : cases) {
        bool written = true;
        int error = 0;
        EXPECT_TRUE(ReturnsWithoutAWriter(fifo,
                                          [&] {
                                              written = c.write();
                                              // errno is captured right after the call, before any
                                              // test code can overwrite it.
                                              error = errno;
                                          }))
            << c.what << " waited for a writer";
        EXPECT_FALSE(written) << c.what;
        EXPECT_EQ(error, EINVAL) << c.what;
        struct stat st {};
        // lstat inspects the entry itself, so a FIFO replaced by a regular file or a link would
        // show.
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.what << ": the FIFO was replaced";
        // Hidden and System entries are listed as well, so a leftover dot-file or special file
        // written beside the FIFO would fail the check.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                         QDir::NoDotAndDotDot),
                  QStringList{"scheduleData.txt"})
            << c.what;
    }
}

TEST(FlagFiles, AppendedLines) {
    const QString folder = NewTempFolder();
    const QString path = folder + "/KXWServiceLog.txt";
    // Each appended line is trimmed of blanks but not tabs and ends with CRLF. An empty line still
    // adds CRLF, and the mark appears only once, at the start of the new file.
    platform::AppendLineToFile(path, "  first € 中  ");
    platform::AppendLineToFile(path, "");
    platform::AppendLineToFile(path, "\tkept tab");
    EXPECT_EQ(FileBytes(path), utf16("first € 中\r\n\r\n\tkept tab\r\n"));
    // A missing folder is not created and nothing is raised.
    platform::AppendLineToFile(folder + "/missing/log.txt", "x");
    // Appending into a missing folder neither creates it nor throws.
    EXPECT_FALSE(QFile::exists(folder + "/missing"));
}

TEST(ServiceControl, StatesFromTheUnitsProperties) {
    struct Case {
        const char* properties;
        platform::ServiceState state;
    } cases[] = {
        {"LoadState=loaded\nActiveState=active\nFreezerState=running\n", platform::ServiceRunning},
        {"LoadState=loaded\nActiveState=reloading\n", platform::ServiceRunning},
        {"LoadState=loaded\nActiveState=inactive\nFreezerState=running\n",
         platform::ServiceStopped},
        {"LoadState=loaded\nActiveState=failed\n", platform::ServiceStopped},
        {"LoadState=masked\nActiveState=inactive\n", platform::ServiceStopped},
        {"LoadState=loaded\nActiveState=activating\n", platform::ServiceStartPending},
        {"LoadState=loaded\nActiveState=deactivating\n", platform::ServiceStopPending},
        {"LoadState=loaded\nActiveState=active\nFreezerState=frozen\n", platform::ServicePaused},
        {"LoadState=loaded\nActiveState=active\nFreezerState=freezing\n",
         platform::ServicePausePending},
        {"LoadState=loaded\nActiveState=active\nFreezerState=thawing\n",
         platform::ServiceContinuePending},
        {"LoadState=not-found\nActiveState=inactive\n", platform::ServiceUnknown},
        {"LoadState=loaded\nActiveState=maintenance\n", platform::ServiceUnknown},
        {"", platform::ServiceUnknown},
    };
    // ActiveState picks the base state and FreezerState refines an active unit into paused or a
    // pause or continue pending state. An inactive unit stays stopped whatever its FreezerState.
    // masked counts as stopped, while not-found, an unknown ActiveState and empty text give
    // ServiceUnknown.
    for (const Case& c : cases)
        EXPECT_EQ(platform::ServiceStateFromProperties(c.properties), c.state) << c.properties;
}
