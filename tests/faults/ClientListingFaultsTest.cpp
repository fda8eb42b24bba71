// The client's own folder listings when the listing ends with an error part-way, or one entry
// cannot be looked at: each answers as it does for a folder that cannot be read, never with the
// part it saw as if it were the whole folder.
#include <gtest/gtest.h>

#include <QDir>

#include "../reports/SessionLogWindowSupport.h"
#include "../support/FailCalls.h"
#include "../support/TestSupport.h"
#include "core/MesgBox.h"
#include "platform/DialUp.h"
#include "platform/LocalFolders.h"
#include "reports/SessionLogs.h"

using failcalls::Rule;
using testing_support::NewTempFolder;
using testing_support::VbErrorNumberOf;
using testing_support::WriteFile;

TEST(ClientListingFaults, AFolderThatCannotBeListedWholeIsAFolderThatCannotBeRead) {
    struct Case {
        const char* what;
        Rule rule;
        bool entriesFail;  // the folder-entry listing of removals fails too
    } cases[] = {
        {"the listing ends with an error after three entries", {"readdir", "*/logs", EIO, 5}, true},
        {"one log cannot be looked at",
         {"lstat", "*/logs/Restore 01-02-2021  10-00-03.txt", EIO},
         false},
        {"one connection cannot be looked at",
         {"stat", "*/logs/Restore 01-02-2021  10-00-03.txt", EIO},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ten session logs, which serve as ten dial-up connections as well.
        const QString dir = NewTempFolder() + "/logs";
        for (int i = 0; i < 10; ++i)
            WriteFile(dir + QString("/Restore 01-02-2021  10-00-%1.txt").arg(i, 2, 10, QChar('0')),
                      "x");
        ASSERT_EQ(ListSessionLogNames(dir).size(), 10);
        failcalls::Set({c.rule});
        QStringList logs;
        const int logsError = VbErrorNumberOf([&] { logs = ListSessionLogNames(dir); });
        const int entriesError = VbErrorNumberOf([&] { platform::ListFolderEntries(dir); });
        QStringList connections;
        int systemError = 0;
        const long dialUp = platform::EnumDialUpEntries(dir, &connections, &systemError);
        EXPECT_FALSE(failcalls::HitLines().isEmpty()) << "the fault was never given";
        failcalls::Clear();

        // The session logs raise rather than answer with the part they saw.
        EXPECT_EQ(logsError, c.rule.call != "stat" ? 75 : 0);
        EXPECT_EQ(logs.size(), c.rule.call != "stat" ? 0 : 10);
        EXPECT_EQ(entriesError, c.entriesFail ? 75 : 0);
        if (c.rule.call != "lstat") {
            EXPECT_EQ(dialUp, 3);
            EXPECT_EQ(systemError, EIO);
            EXPECT_EQ(connections, QStringList());
        }
    }
}

// The session-log window over a Session folder whose listing ends with an error part-way (or at
// once): the list stays empty and the user is told that the session logs cannot be read, not
// left to take the empty list for a folder without logs. Looked at again without the fault, the
// window lists them all.
TEST(ClientListingFaults, TheSessionLogWindowSaysWhenTheLogsCannotBeRead) {
    const QStringList names = sessionlogtest::writeLogs(6);
    for (const int seen : {0, 5}) {
        SCOPED_TRACE(seen);
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueueAnswer(0);
        failcalls::Set({{"readdir", "*/OrvaneQM/Session", EIO, seen}});
        sessionlogtest::Window x;
        const QStringList hits = failcalls::HitLines();
        failcalls::Clear();
        MesgBoxForm::QueuedAnswers().clear();
        EXPECT_FALSE(hits.isEmpty()) << "the fault was never given";
        EXPECT_EQ(x.rows(), QStringList());
        EXPECT_EQ(x.w->lblDispItems->Caption(), "");
        EXPECT_EQ(
            MesgBoxForm::AnsweredTexts(),
            QStringList{"The session logs could not be read. Reason: Path/File access error"});
        x.w->Unload();
    }
    MesgBoxForm::AnsweredTexts().clear();
    sessionlogtest::Window x;
    EXPECT_EQ(x.rows(), names);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList());
}
