/*
 * Checks the three logs written through the options object: the trace file, the transfer log and
 * the schedule error log. The trace and transfer logs are expected to begin with the UTF-16
 * little-endian byte-order mark, while the schedule error log holds one 8-bit byte per character.
 * The transfer-log test pins the clock through platform::SetNow so every time stamp is known, and
 * compares only the text each call appends. The size check and the clear commands run against
 * files the tests write or delete themselves, with message-box answers queued before each call.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "platform/Runtime.h"
#include "platform/TextFile.h"

using namespace testing_support;

namespace {
// Reads the whole transfer log back as text; the table test below compares successive reads to
// isolate what a single call added.
QString transferLog() { return platform::ReadAllText(TransferLogPath()); }
}  // namespace

TEST(TraceFile, TrimsOuterBlanksAndWritesUtf16Lines) {
    Options->WriteTrace("  Enter ShowHelpFile  ");
    Options->WriteTrace("a  b");
    // Both calls must land in one file: its first two bytes are the byte-order mark, and the
    // decoded text shows that only the outer spaces were removed while the inner double blank
    // stayed.
    QByteArray bytes = FileBytes(TraceFilePath());
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(platform::ReadAllText(TraceFilePath()), "Enter ShowHelpFile\r\na  b\r\n");
}

TEST(TransferLog, LevelTextsKindsAndCuts) {
    // Pins the clock so every line carries the fixed ts stamp below; SetNow({}) at the end gives
    // later tests the real time again.
    platform::SetNow(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4)));
    const QString ts = "03/07/2026 09:05:04 : ";
    // Level names are padded to one width before " : ". A CR or a NUL cuts the message there
    // ("line1\rline2" keeps "line1"), kind 4 adds a leading CR LF and keeps the message whole,
    // kinds 7 and -1 append only CR LF, and each pair of slashes becomes one, so "//" gives "/"
    // and "///" gives "//".
    struct Case {
        QString msg;
        short kind;
        QString expected;  // what the call appends, CR LF included
    } cases[] = {
        {"Signed in", 0, "Information : " + ts + "Signed in\r\n"},
        {"Done", 1, "Success     : " + ts + "Done\r\n"},
        {"Failed", 2, "Error       : " + ts + "Failed\r\n"},
        {"Dbg", 3, "Debug       : " + ts + "Dbg\r\n"},
        {"line1\rline2", 0, "Information : " + ts + "line1\r\n"},
        {QString("a") + QChar(0) + "b", 1, "Success     : " + ts + "a\r\n"},
        {"whole\r\nthing", 4, "\r\nInformation : " + ts + "whole\r\nthing\r\n"},
        {"ignored", 7, "\r\n"},
        {"ignored", -1, "\r\n"},
        {"/users//x//y", 0, "Information : " + ts + "/users/x/y\r\n"},
        {"a///b", 0, "Information : " + ts + "a//b\r\n"},
    };
    // before holds the log as it was before the current call, so now.mid(before.size()) is exactly
    // what that call appended.
    QString before;
    for (const Case& c : cases) {
        Options->Opt_WriteInto_TransferLog(c.msg, c.kind);
        QString now = transferLog();
        EXPECT_EQ(now.mid(before.size()), c.expected) << c.msg.toStdString() << " kind " << c.kind;
        before = now;
    }
    // The stamp of the last line written is also left in the global strLogTimeStamp.
    EXPECT_EQ(strLogTimeStamp, ts);
    EXPECT_EQ(FileBytes(TransferLogPath()).left(2), QByteArray("\xFF\xFE", 2));
    platform::SetNow({});
}

TEST(TransferLog, CheckLogFileSizesCutsOnlyOverTheLimit) {
    // Each size is applied to both the transfer log and the trace file: 100000 bytes is kept as it
    // is, 100001 bytes is replaced by a file holding only the byte-order mark, and a missing file
    // is not created.
    struct Case {
        const char* name;
        qint64 size;  // -1: missing
        bool replaced;
    } cases[] = {{"exact", 100000, false}, {"over", 100001, true}, {"missing", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& path : {TransferLogPath(), TraceFilePath()}) {
            // Starts every case from a known state, since an earlier case may have left either
            // file behind.
            if (platform::FileExists(path)) platform::DeleteFile(path);
            if (c.size >= 0) WriteFile(path, QByteArray(c.size, 'x'));
        }
        CheckLogFileSizes();
        for (const QString& path : {TransferLogPath(), TraceFilePath()}) {
            if (c.size < 0)
                EXPECT_FALSE(platform::FileExists(path));
            else if (c.replaced)
                EXPECT_EQ(FileBytes(path), QByteArray("\xFF\xFE", 2));
            else
                EXPECT_EQ(FileBytes(path).size(), c.size);
        }
    }
}

TEST(TransferLog, ClearAsksAndDeletesOnlyOnYes) {
    Options->Opt_WriteInto_TransferLog("x");
    // Answer 7 counts as No: the log must survive, and the question's text is still recorded.
    MesgBoxForm::QueueAnswer(7);
    Options->Opt_Clear_TransferLog();
    EXPECT_TRUE(platform::FileExists(TransferLogPath()));
    ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts()[0], "Do you want to delete the log?");

    // Answer 6 counts as Yes, and the log is deleted.
    MesgBoxForm::QueueAnswer(6);
    Options->Opt_Clear_TransferLog();
    EXPECT_FALSE(platform::FileExists(TransferLogPath()));

    // Yes with no log: nothing happens, nothing is traced.
    MesgBoxForm::QueueAnswer(6);
    Options->Opt_Clear_TransferLog();
    EXPECT_FALSE(platform::FileExists(TransferLogPath()));
    EXPECT_TRUE(TraceLines().isEmpty());

    // The error log is cleared the same way, behind a question of its own.
    WriteFile(ErrorLogPath(), "e");
    MesgBoxForm::QueueAnswer(6);
    Options->Opt_Clear_ErrorLog();
    EXPECT_EQ(MesgBoxForm::AnsweredTexts().last(), "Do you want to delete the error log?");
    EXPECT_FALSE(platform::FileExists(ErrorLogPath()));
}

TEST(ScheduleErrorLog, EightBitLines) {
    // The accented letter given in UTF-8 must reach the file as the single byte 0xE9, followed by
    // CR LF and with no byte-order mark.
    Options->Opt_WriteInto_SchErrorLog(QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(FileBytes(SchErrorLogPath()), QByteArray("caf\xE9\r\n"));
}

TEST(TraceFile, OnlyBlanksAreTrimmed) {
    // Tabs survive at both ends, so the trimming takes only space characters.
    Options->WriteTrace("\tx\t");
    EXPECT_EQ(platform::ReadAllText(TraceFilePath()), "\tx\t\r\n");
}
