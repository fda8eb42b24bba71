/*
 * Checks GetMessageText, GetToolTipText and KXwinError against the message catalogue. Texts are
 * compared exactly, with blanks, quotes and line breaks included. Some texts are built at call
 * time from strProductTitle or from the web host in service.ini under the data folder. KXwinError
 * is checked through the queued answers and the trace file: each code in the table either shows
 * one message box or none, and writes an enter line and, after it, an exit line.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"

using namespace testing_support;

namespace {

// These spell the line breaks and double quotes inside the expected texts.
const QString kCrLf = QStringLiteral("\r\n");
const QString kQuote = QStringLiteral("\"");

struct NumberText {
    int number;
    QString text;
};

}  // namespace

TEST(Messages, NumbersWithoutTextGiveEmpty) {
    // Numbers with no entry, including gaps inside the used range and both int limits, must give
    // an empty string.
    for (int number : {0, -1, 1012, INT_MAX, INT_MIN, 238, 553, 560, 571, 600, 999, 1004, 1010}) {
        EXPECT_EQ(GetMessageText(number), QString()) << number;
    }
}

// Texts whose blanks, quotes, line breaks or odd spellings are easy to get wrong.
TEST(Messages, ExactTexts) {
    // The rows pin the easily lost details: leading or trailing blanks (12, 125, 499), doubled
    // blanks (425, 456), quotes with no space around them (420), a single ellipsis character (480)
    // and trailing CR LF pairs (132, 133). Entries 132 and 133 differ only by the blank before the
    // breaks.
    const std::vector<NumberText> cases = {
        {11, "Your email could not be sent for the following reason(s):" + kCrLf},
        {12, "Enter your email address. "},
        {125, " Folder size '"},
        {126, "' is 0 KB."},
        {132, "Do you want to view the logs for the restore operation now? " + kCrLf + kCrLf},
        {133, "Do you want to view the logs for the restore operation now?" + kCrLf + kCrLf},
        {168, "Enter the full/partial file name and click 'Search'."},
        {338, "This operation will abruptly stop the file transfer that is underway." + kCrLf +
                  "Do you want to proceed? "},
        {366, "Size of folder 'My Orvane/"},
        {406, "Synchronize Backups option in preference is enabled." + kCrLf +
                  "This option will delete the files from destination that does not exist in "
                  "source." +
                  kCrLf + "Files that are deleted may not be recovered. " + kCrLf + kCrLf +
                  "Are you sure you wish to enabled this option. "},
        {420, "Select" + kQuote + "'My Orvane'" + kQuote + "contents for restore "},
        {425, "  drive is not ready. "},
        {426, "Selected drive does not exist."},
        {429, "Selected drive does not exist. "},
        {437, "The selected drive does not exist."},
        {445, kCrLf + "Reason: "},
        {455, "Reason: Filename beginning with Enc. is not allowed."},
        {456, "Can not  rename "},
        {473, "'. Reason: A folder with this name already exists."},
        {480, "Unable to get the contents of this folder as " + QString(QChar(0x2026)) + "."},
        {493, "Select the file to be restored. "},
        {499,
         " There are multiple accounts associated with this email address. Enter the specific "
         "username associated with this email address to login."},
        {512,
         "Unable to connect to the server as the security certificate revocation has failed. "
         "To resolve the same, from the Internet Explorer menu, go to Tools  > Internet "
         "Options...-> Advanced  > 'Check for server certificate revocation (requires "
         "restart)' and try again."},
        {514, "' has been canceled."},
        {522, "Unable to connect to the server. Try later. " + kCrLf + "Reason: "},
        {523, "Unable to connect to Server. Try later."},
        {526,
         "Ensure that you have an Orvane account and that you have entered the Username/email "
         "address that was used to register the account. Login may also fail if the "
         "application has not been granted the necessary firewall privileges. If you are "
         "behind a proxy server, set the relevant proxy server setting parameters under "
         "'Settings'."},
        {569, "Unable to connect to the server. Reason: Invalid Password"},
    };
    for (const NumberText& c : cases) EXPECT_EQ(GetMessageText(c.number), c.text) << c.number;
}

// Numbers that share one wording give it each.
TEST(Messages, SharedWordings) {
    // Every number in a group must return the identical text; 425 and 445 also appear in
    // ExactTexts with the same wording.
    const struct {
        std::vector<int> numbers;
        QString text;
    } groups[] = {
        {{230, 487, 488, 489, 495, 496, 500}, "Enter a valid email address."},
        {{506, 507, 508, 509, 510, 511},
         "Unable to connect to server as the username/email address or password is incorrect."},
        {{421, 422, 430}, "Click on a folder/drive under 'My Files' to restore your data."},
        {{424, 427, 432, 435}, "Selected "},
        {{425, 428, 433, 436}, "  drive is not ready. "},
        {{445, 457, 478}, kCrLf + "Reason: "},
        {{513, 515}, "Unable to connect to the server. Reason: account '"},
        {{128, 367}, "' is "},
        {{167, 377}, "Select the file(s)/folder(s) to delete."},
        {{446, 479},
         "Right-click on a folder or 'My Orvane' and select the 'Create a directory' option from "
         "the menu."},
    };
    for (const auto& g : groups) {
        for (int number : g.numbers) EXPECT_EQ(GetMessageText(number), g.text) << number;
    }
}

TEST(Messages, ConfiguredTextFollowsProductTitleAtCallTime) {
    const QString tail =
        QStringLiteral(" is now configured to backup data from this computer to the folder '");
    // The title is read on each call: while it is empty the text begins with the blank, and once
    // it is set the same number gains it as a prefix.
    strProductTitle.clear();
    EXPECT_EQ(GetMessageText(555), tail);
    strProductTitle = QStringLiteral("Title X");
    EXPECT_EQ(GetMessageText(555), "Title X" + tail);
}

TEST(Messages, WebSiteHostIsTakenFromServiceSettings) {
    // The texts 502 and 1011 must embed the WebHost value read from this service.ini.
    WriteFile(DataFolder() + "/service.ini", "[Service]\r\nWebHost=site.test.invalid\r\n");
    EXPECT_EQ(GetMessageText(502),
              "Enter your Orvane for Quillmere username/email address." + kCrLf +
                  "If you do not have an account, visit site.test.invalid to subscribe.");
    EXPECT_EQ(GetMessageText(1011),
              kCrLf + "Use the feedback form provided on our website site.test.invalid.");
}

TEST(Messages, WizardCodesShowTheirMessageBetweenTraceLines) {
    const struct {
        short code;
        QString shown;  // "" when no box is expected
    } cases[] = {
        {105, "Enter a valid email address."},
        {11, "Enter your Orvane for Quillmere username/email address."},
        {203, "Select the file to be restored. "},
        {206, "Enter a valid email address."},
        {102, ""},
        {107, ""},
        {10, ""},
        {207, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Both queues are cleared and one answer queued: a shown box consumes it and leaves the
        // queue empty, while no box leaves it at one.
        MesgBoxForm::QueuedAnswers().clear();
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueueAnswer(0);
        // Only the trace lines written by this call are searched.
        const int linesBefore = TraceLines().size();

        KXwinError(c.code);

        if (c.shown.isEmpty()) {
            EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
            EXPECT_EQ(MesgBoxForm::QueuedAnswers().size(), 1u);
        } else {
            EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{c.shown});
            EXPECT_TRUE(MesgBoxForm::QueuedAnswers().empty());
        }
        const QStringList lines = TraceLines().mid(linesBefore);
        const QString enter = "Enter KXWinError " + QString::number(c.code);
        // The exit line is searched from enterAt on, so it must follow the enter line of the same
        // call.
        const int enterAt = lines.indexOf(enter);
        ASSERT_GE(enterAt, 0) << lines.join('|').toStdString();
        EXPECT_GT(lines.indexOf(QStringLiteral("Exit KXWinError"), enterAt), enterAt)
            << lines.join('|').toStdString();
    }
}

TEST(Messages, RecalculateHoverNoteIgnoresCase) {
    const QString note = QStringLiteral(
        "Recalculating quota may take some time based on your account size. The quota field will "
        "automatically update when it is complete.");
    // The name is matched whatever its case, but it must match whole: a trailing space, a missing
    // form prefix, another form or a similar control name all give no text.
    for (const char* name :
         {"Ruzud.lblrecalculate", "RUZUD.LBLRECALCULATE", "ruzud.LblReCalculate"})
        EXPECT_EQ(GetToolTipText(name), note) << name;
    for (const char* name : {"Ruzud.lblRecalcMess", "", "lblrecalculate", "Ruzud.lblrecalculate ",
                             "Login.lblrecalculate"})
        EXPECT_EQ(GetToolTipText(name), QString()) << name;
}
