// The numbered message catalogue, the wizard error-code mapping and the looked-up hover note.
#include "core/Messages.h"

#include <exception>

#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/ServiceSettings.h"

namespace {

// Wizard error codes and the messages they show.
struct CodeMessage {
    // The wizard error code as KXwinError receives it; short matches that parameter.
    short code;
    // The message number handed to GetMessageText for that code.
    int number;
};
// KXwinError scans every entry and keeps the last match; the codes are distinct, so each maps to
// one number. For example, code 104 maps to 487, which fixedText shares with 230 and others as
// "Enter a valid email address."
constexpr CodeMessage kWizardCodes[] = {
    {11, 484},  {101, 485}, {103, 486}, {104, 487}, {105, 488}, {106, 489}, {108, 490},
    {201, 491}, {202, 492}, {203, 493}, {204, 494}, {205, 495}, {206, 496},
};

// Texts that never change. Numbers that share a wording share a case. Numbers kept only for the
// backup side of the shared code base, which no window of the restore client shows, carry no
// text here (555 is the exception: it is assembled in GetMessageText).
QString fixedText(int number) {
    // Several texts open or close a quote or end in a space (125 "Folder size '", 126 "' is 0
    // KB.", 472/473), so they read as pieces of a longer sentence. Each is returned exactly, with
    // its spaces and line breaks.
    switch (number) {
        case 11:
            return QStringLiteral("Your email could not be sent for the following reason(s):\r\n");
        case 12:
            return QStringLiteral("Enter your email address. ");
        case 14:
            return QStringLiteral("Enter your feedback/query. ");
        case 125:
        case 127:
            return QStringLiteral(" Folder size '");
        case 126:
            return QStringLiteral("' is 0 KB.");
        case 128:
        case 367:
            return QStringLiteral("' is ");
        case 129:
        case 130:
            return QStringLiteral("Select the folder/drive under 'My Files' to restore your data.");
        case 131:
            return QStringLiteral(
                "Unable to continue with the restore operation. Ensure that disk is not full or "
                "write protected.");
        case 132:
            return QStringLiteral(
                "Do you want to view the logs for the restore operation now? \r\n\r\n");
        case 133:
            return QStringLiteral(
                "Do you want to view the logs for the restore operation now?\r\n\r\n");
        case 166:
            return QStringLiteral("There are no items to delete.");
        case 167:
        case 377:
            return QStringLiteral("Select the file(s)/folder(s) to delete.");
        case 168:
            return QStringLiteral("Enter the full/partial file name and click 'Search'.");
        case 169:
            return QStringLiteral("There are no items to restore.");
        case 170:
            return QStringLiteral("Select the file(s)/folder(s) to restore.");
        case 175:
            return QStringLiteral("Select the item(s) that you want to delete.");
        case 176:
            return QStringLiteral("Select an item to view its details.");
        case 177:
            return QStringLiteral("There is no item to view.");
        case 178:
            return QStringLiteral("Select the file(s) to delete.");
        case 227:
            return QStringLiteral(
                "Unable to connect to server. Ensure that you have an Orvane account associated "
                "with this email address.");
        case 230:
        case 487:
        case 488:
        case 489:
        case 495:
        case 496:
        case 500:
            return QStringLiteral("Enter a valid email address.");
        // Seven numbers share this wording. Five of them (487, 488, 489, 495, 496) are reached
        // from the wizard codes 104, 105, 106, 205 and 206.
        case 234:
            return QStringLiteral("Unable to load the application completely.");
        case 260:
            return QStringLiteral("Enter the proxy name.");
        case 261:
            return QStringLiteral("Enter the proxy port.");
        case 262:
            return QStringLiteral("Enter the username for the proxy authentication.");
        case 263:
            return QStringLiteral("Enter the proxy authentication password.");
        case 264:
            return QStringLiteral("Internet proxy settings are currently disabled.");
        case 338:
            return QStringLiteral(
                "This operation will abruptly stop the file transfer that is underway.\r\nDo you "
                "want to proceed? ");
        case 339:
            return QStringLiteral(
                "The Used Quota information is calculated on a periodical basis and not real time. "
                "Click the 'Recalculate' button to view the current usage. This process may take "
                "some time.");
        case 340:
            return QStringLiteral("Do you want to disconnect?");
        case 366:
            return QStringLiteral("Size of folder 'My Orvane/");
        case 371:
            return QStringLiteral("Are you sure you wish to clear the scheduler log?");
        case 379:
            return QStringLiteral("Select file(s)/folder(s) to restore to your local machine.");
        case 406:
            return QStringLiteral(
                "Synchronize Backups option in preference is enabled.\r\nThis option will delete "
                "the files from destination that does not exist in source.\r\nFiles that are "
                "deleted may not be recovered. \r\n\r\nAre you sure you wish to enabled this "
                "option. ");
        case 407:
            return QStringLiteral("Do you want to delete the error log?");
        case 408:
            return QStringLiteral("Do you want to delete the log?");
        case 421:
        case 422:
        case 430:
            return QStringLiteral("Click on a folder/drive under 'My Files' to restore your data.");
        case 423:
        case 431:
            return QStringLiteral(" folder is not available ");
        case 424:
        case 427:
        case 432:
        case 435:
            return QStringLiteral("Selected ");
        case 425:
        case 428:
        case 433:
        case 436:
            return QStringLiteral("  drive is not ready. ");
        case 426:
            return QStringLiteral("Selected drive does not exist.");
        case 429:
        case 434:
            return QStringLiteral("Selected drive does not exist. ");
        case 437:
            return QStringLiteral("The selected drive does not exist.");
        case 444:
            return QStringLiteral("Creating the directory ");
        case 445:
        case 457:
        case 478:
            return QStringLiteral("\r\nReason: ");
        case 446:
        case 479:
            return QStringLiteral(
                "Right-click on a folder or 'My Orvane' and select the 'Create a directory' option "
                "from the menu.");
        case 454:
            return QStringLiteral("Can not rename the file to ");
        case 455:
            return QStringLiteral("Reason: Filename beginning with Enc. is not allowed.");
        case 456:
            return QStringLiteral("Can not  rename ");
        case 458:
        case 459:
            return QStringLiteral("Click on the file/folder to be renamed.");
        case 472:
            return QStringLiteral("Can not create the folder '");
        case 473:
            return QStringLiteral("'. Reason: A folder with this name already exists.");
        case 474:
            return QStringLiteral("' drive is not ready.");
        case 475:
            return QStringLiteral("It is not possible to create a folder in this path.");
        case 476:
            return QStringLiteral("Select a valid folder/drive.");
        case 477:
            return QStringLiteral("Creating the folder ");
        case 480:
            return QStringLiteral("Unable to get the contents of this folder as \u2026.");
        case 484:
            return QStringLiteral("Enter your Orvane for Quillmere username/email address.");
        case 485:
            return QStringLiteral("You have not selected any transfer set.");
        case 486:
            return QStringLiteral("You have not specified any Zip File Name.");
        case 490:
            return QStringLiteral(
                "The selected date/time for the scheduled backup/restore has passed. Enter new "
                "settings.");
        case 491:
            return QStringLiteral("Select the file to be backed up.");
        case 492:
            return QStringLiteral("Select a folder to backup your data.");
        case 493:
            return QStringLiteral("Select the file to be restored. ");
        case 494:
            return QStringLiteral("Select a folder to restore your data.");
        case 498:
            return QStringLiteral(
                "Unable to connect to the server. Ensure that you have an Orvane account and that "
                "you have entered the Username/email address that was used to register the "
                "account. Login may also fail if the application has not been granted the "
                "necessary firewall privileges. If you are behind a proxy server, set the relevant "
                "proxy server setting parameters under 'Settings'.");
        case 499:
            return QStringLiteral(
                " There are multiple accounts associated with this email address. Enter the "
                "specific username associated with this email address to login.");
        case 503:
            return QStringLiteral("Enter your Orvane for Quillmere password.");
        // Six numbers share one wording, so they cannot be told apart by their text.
        case 506:
        case 507:
        case 508:
        case 509:
        case 510:
        case 511:
            return QStringLiteral(
                "Unable to connect to server as the username/email address or password is "
                "incorrect.");
        case 512:
            return QStringLiteral(
                "Unable to connect to the server as the security certificate revocation has "
                "failed. To resolve the same, from the Internet Explorer menu, go to Tools  > "
                "Internet Options...-> Advanced  > 'Check for server certificate revocation "
                "(requires restart)' and try again.");
        case 513:
        case 515:
            return QStringLiteral("Unable to connect to the server. Reason: account '");
        case 514:
            return QStringLiteral("' has been canceled.");
        case 516:
            return QStringLiteral("' has expired.");
        case 517:
            return QStringLiteral("An error has occurred while loading the Snapshots. Try later.");
        case 518:
            return QStringLiteral("An error has occurred while hiding the Snapshots. Try later.");
        case 519:
            return QStringLiteral(
                "The Snapshots feature is currently not available for Sub-Account holders.");
        case 522:
            return QStringLiteral("Unable to connect to the server. Try later. \r\nReason: ");
        case 523:
            return QStringLiteral("Unable to connect to Server. Try later.");
        case 526:
            // The same advice as 498 without its opening "Unable to connect to the server."
            // sentence.
            return QStringLiteral(
                "Ensure that you have an Orvane account and that you have entered the "
                "Username/email address that was used to register the account. Login may also fail "
                "if the application has not been granted the necessary firewall privileges. If you "
                "are behind a proxy server, set the relevant proxy server setting parameters under "
                "'Settings'.");
        case 568:
            return QStringLiteral("Unable to connect to the server. Reason: Invalid Username");
        case 569:
            return QStringLiteral("Unable to connect to the server. Reason: Invalid Password");
        case 570:
            return QStringLiteral("Select the specific username to login");
        // Any number without a case gives an empty QString. The four numbers built in
        // GetMessageText never get here from it.
        default:
            return QString();
    }
}

// The host of the account web site as shown in texts; "" when it cannot be read.
QString webSiteHost() {
    // AccountWebSiteHost may throw; swallowing that still lets the caller's text form. For
    // example, 502 then reads "...visit  to subscribe." with the host left out.
    try {
        return AccountWebSiteHost();
    } catch (...) {
        return QString();
    }
}

}  // namespace

// Numbers 420, 502, 555 and 1011 are built at call time; every other number is taken from
// fixedText.
QString GetMessageText(int number) {
    // Never fails and never traces: anything unexpected gives "".
    try {
        // Zero, negative numbers and anything above 1011 give "" before any lookup.
        if (number < 1 || number > 1011) return QString();
        switch (number) {
            case 420:
                // The pieces join without spaces around the quotes: Select"'My Orvane'"contents
                // for restore (with a trailing space).
                return QStringLiteral("Select") + QLatin1Char('"') + QStringLiteral("'My Orvane'") +
                       QLatin1Char('"') + QStringLiteral("contents for restore ");
            case 502:
                return QStringLiteral(
                           "Enter your Orvane for Quillmere username/email address.\r\nIf you do "
                           "not have an account, visit ") +
                       webSiteHost() + QStringLiteral(" to subscribe.");
            case 555:
                // strProductTitle is read on each call, so the text follows its current value.
                return strProductTitle +
                       QStringLiteral(
                           " is now configured to backup data from this computer to the folder '");
            case 1011:
                // The leading line break makes this read as a sentence appended below another
                // message.
                return QStringLiteral("\r\nUse the feedback form provided on our website ") +
                       webSiteHost() + QStringLiteral(".");
            default:
                return fixedText(number);
        }
    } catch (...) {
        // Catches anything thrown while building, including from the string operations, so callers
        // always get a string.
        return QString();
    }
}

// Traces entry and exit, and shows a message only for codes in kWizardCodes.
void KXwinError(short code) {
    try {
        Options->WriteTrace(QStringLiteral("Enter KXWinError ") + QString::number(code));
        // Any code missing from the table leaves 0, and then only the two trace lines are written.
        int number = 0;  // any code outside the table shows nothing
        for (const CodeMessage& m : kWizardCodes) {
            if (m.code == code) number = m.number;
        }
        if (number != 0) {
            // Error cross, OK alone; the answer is of no interest.
            MesgBox->MessageBox(GetMessageText(number), 2, 0, strProductTitle);
        }
        Options->WriteTrace(QStringLiteral("Exit KXWinError "));
    } catch (const std::exception& e) {
        // Only std::exception is caught here; the exit trace line is skipped once anything throws.
        TraceError(e, QStringLiteral("in procedure KXwinError of Module modGeneral"));
    }
}

// The comparison is on the lowercased name, so "RuZud.LblRecalculate" matches too. Every other
// name gives "".
QString GetToolTipText(const QString& qualifiedName) {
    try {
        if (qualifiedName.toLower() == QLatin1String("ruzud.lblrecalculate"))
            return QStringLiteral(
                "Recalculating quota may take some time based on your account size. The quota "
                "field will automatically update when it is complete.");
        return QString();
    } catch (...) {
        return QString();
    }
}
