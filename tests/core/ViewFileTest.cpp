/*
 * Checks that Trf_ViewFile hands an existing file or an http(s) address to the configured shell
 * opener as one argument, and shows a message with the reason when it refuses or the opener fails.
 * RecordingOpener yields an opener that records each argument in a file named through args and
 * exits with the given code. MesgBoxForm::QueueAnswer answers the next message box ahead of time,
 * and AnsweredTexts collects the texts of the boxes shown.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "../support/TestSupport.h"
#include "core/MesgBox.h"
#include "core/Transfer.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"

using namespace testing_support;

TEST(ViewFile, OpensFilesAndWebPagesAsOneArgument) {
    QString args;
    platform::SetShellOpener({RecordingOpener(&args, 0)});
    // Spaces, a semicolon and "$(...)" in the name must reach the opener untouched, as a single
    // argument.
    QString doc = NewTempFolder() + "/a b;$(touch x).txt";
    WriteFile(doc, "x");
    Transfer->Trf_ViewFile(nullptr, doc);
    Transfer->Trf_ViewFile(nullptr, "https://example.org/p?q=1&r=2");
    EXPECT_EQ(QString::fromUtf8(FileBytes(args)), doc + "\nhttps://example.org/p?q=1&r=2\n");
    // Successful opens show no message box.
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
    QStringList trace = TraceLines();
    EXPECT_EQ(trace.first(), "Enter Trf_ViewFile " + doc);
    EXPECT_EQ(trace.last(), "Exit Trf_ViewFile");
}

TEST(ViewFile, RefusesWithoutRunningAndTellsWhy) {
    QString args;
    platform::SetShellOpener({RecordingOpener(&args, 0)});
    QString dir = NewTempFolder();
    struct Case {
        QString doc;
        QString reason;
    } cases[] = {
        {dir + "/missing.txt", "File not found"},
        {dir, "Only existing files and web pages (http, https) can be opened."},
        {"-e relative.txt", "Only existing files and web pages (http, https) can be opened."},
        {"file:///etc/passwd", "Only existing files and web pages (http, https) can be opened."},
        {"javascript:alert(1)", "Only existing files and web pages (http, https) can be opened."},
    };
    for (const Case& c : cases) {
        // One queued answer per case, since each refusal shows one box.
        MesgBoxForm::QueueAnswer(0);
        Transfer->Trf_ViewFile(nullptr, c.doc);
        EXPECT_EQ(MesgBoxForm::AnsweredTexts().last(),
                  "Unable to open the file " + c.doc + "\r\nReason: " + c.reason);
    }
    // The record file was never created, so the opener never ran for any refused case: a folder,
    // option-like text, a file: address or a script address.
    EXPECT_FALSE(QFile::exists(args));
}

TEST(ViewFile, NoAssociatedProgramGivesAClearMessage) {
    QString args;
    // Exit code 3 from the opener is reported as no program being set up for the document type.
    platform::SetShellOpener({RecordingOpener(&args, 3)});
    QString doc = NewTempFolder() + "/a.unknownext";
    WriteFile(doc, "x");
    MesgBoxForm::QueueAnswer(0);
    Transfer->Trf_ViewFile(nullptr, doc);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts().last(),
              "Unable to open the file " + doc +
                  "\r\nReason: No program is set up to open this kind of document.");
}

// A help page that exists, with the opener missing or failing: the message names that reason.
TEST(ViewFile, MissingOrFailingOpenerIsNamed) {
    QString doc = NewTempFolder() + "/help.html";
    WriteFile(doc, "<p>help</p>");
    QString args;
    // An opener that exits with 1 is reported as failing; a path to nothing is reported as not
    // installed.
    const QString failing = RecordingOpener(&args, 1);
    const QString missing = NewTempFolder() + "/no-such-opener";
    struct Case {
        QString opener, reason;
    } cases[] = {
        {missing, "The program that opens files and web pages (" + missing +
                      ") is not installed or could not be started. On Debian it comes with the "
                      "package xdg-utils."},
        {failing,
         "The program that opens files and web pages (" + failing + ") reported an error."},
    };
    for (const Case& c : cases) {
        platform::SetShellOpener({c.opener});
        MesgBoxForm::QueueAnswer(0);
        Transfer->Trf_ViewFile(nullptr, doc);
        EXPECT_EQ(MesgBoxForm::AnsweredTexts().last(),
                  "Unable to open the file " + doc + "\r\nReason: " + c.reason);
    }
    // Only the failing opener actually ran, once, with the document path.
    EXPECT_EQ(QString::fromUtf8(FileBytes(args)), doc + "\n");
}
