// The per-session preparation at each accepted sign-in.
#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/Locale.h"
#include "platform/SingleInstance.h"
#include "platform/TextFile.h"

using namespace testing_support;

namespace {
QString session() {
    return Transfer->Trf_ReadUserProfile("Session");
}
void writeTrace() {
    Options->WriteTrace("a line");
}
}  // namespace

TEST(InitApplication, SessionCounterRotatesTheTraceFileEveryThirdTime) {
    strProductTitle = "T";
    writeTrace();
    QStringList seen;
    for (int i = 0; i < 7; ++i) {
        const bool traceBefore = platform::FileExists(TraceFilePath());
        InitApplication();
        seen << session() + (traceBefore && !platform::FileExists(TraceFilePath()) ? "*" : "");
        writeTrace();
    }
    // "*": the trace file was deleted at that sign-in.
    EXPECT_EQ(seen, (QStringList{"1", "2", "3", "1*", "2", "3", "1*"}));
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
}

TEST(InitApplication, StoredCounterValues) {
    struct Case {
        QString stored, after;
    } cases[] = {{"4", "5"},   {"99", "100"},  {"3", "1"},   {"x", "1"},  {"", "1"},
                 {"2.5", "3"}, {"32767", "1"}, {"-2", "-1"}, {"1e9", "1"}};
    platform::CreateOwnerOnlyFolder(DataFolder());
    for (const Case& c : cases) {
        Transfer->Trf_WriteUserProfile("Session", c.stored);
        InitApplication();
        EXPECT_EQ(session(), c.after) << c.stored.toStdString();
    }
    // A damaged value neither blocks the sign-in with a message nor deletes anything.
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
}

TEST(InitApplication, MissingTraceFileAtTheThirdSessionIsNoError) {
    platform::CreateOwnerOnlyFolder(DataFolder());
    Transfer->Trf_WriteUserProfile("Session", "3");
    ASSERT_FALSE(platform::FileExists(TraceFilePath()));
    InitApplication();
    EXPECT_EQ(session(), "1");
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
}

TEST(InitApplication, DataFolderDateFormatAndTemporaryFolder) {
    ASSERT_FALSE(platform::FolderExists(DataFolder()));
    InitApplication();
    EXPECT_TRUE(platform::FolderExists(DataFolder()));
    platform::LocaleSettings german;
    german.shortDatePattern = "dd.MM.yyyy";
    platform::SetLocale(german);
    InitApplication();
    EXPECT_EQ(strShortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("DateFormat"), "dd.MM.yyyy");
    // The temporary-folder setting of the (still empty) account name.
    EXPECT_EQ(ReadPathFile("", 3), AppPath() + "/ORVANETEMP");
    EXPECT_FALSE(platform::FolderExists(AppPath() + "/ORVANETEMP"));

    // An empty pattern leaves the stored one; a stored temporary folder stays.
    platform::LocaleSettings none;
    none.shortDatePattern.clear();
    platform::SetLocale(none);
    WritePathFile("", "/somewhere/else", 3);
    InitApplication();
    EXPECT_TRUE(strShortDateFormat.isEmpty());
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("DateFormat"), "dd.MM.yyyy");
    EXPECT_EQ(ReadPathFile("", 3), "/somewhere/else");

    // A later sign-in of the process uses the previous account's setting.
    strUserName = "ann";
    InitApplication();
    EXPECT_EQ(ReadPathFile("ann", 3), AppPath() + "/ORVANETEMP");
    platform::SetLocale(platform::LocaleSettings());
}

TEST(InitApplication, AnotherRunningCopyEndsThisOne) {
    // This process holds the lock: no other copy.
    ASSERT_TRUE(MakeSingleInstance("Global\\OrvaneforQuillmere"));
    InitApplication();
    EXPECT_EQ(EndRequests(), 0);
    EXPECT_FALSE(platform::AnotherInstanceRunning("Global\\OrvaneforQuillmere"));
}
