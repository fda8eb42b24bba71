/*
 * Tests the feedback report: the tail of a UTF-16 log read back as LF-ended lines with blank ones
 * dropped, the report body's log and locale sections, locale ids and time formats, the header
 * block, the message part and the subject. The fixture makes the data folder, points the system
 * folder at a fresh temporary folder holding a French locale.conf, and sets LC_ALL to German, so
 * one report shows two different locales. Each test writes logs under DataFolder and calls
 * ReadLogTail with the bare name. Every tail check also requires the scratch file to be gone
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSysInfo>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "platform/AppPaths.h"
#include "platform/LocaleDetails.h"
#include "platform/OsVersion.h"
#include "platform/TextFile.h"
#include "reports/FeedbackReport.h"

using namespace testing_support;

namespace {
// A data folder with logs written as the client writes them, a system folder of the test's own
// and fixed locales; everything is put back afterwards.
class FeedbackReport : public ::testing::Test {
  protected:
    // The flags are recorded apart from the values because qgetenv gives an empty array both for
    // an unset variable and for one set to empty.
    void SetUp() override {
        platform::CreateOwnerOnlyFolder(DataFolder());
        system_ = NewTempFolder();
        platform::SetSystemFolder(system_);
        hadLcAll_ = qEnvironmentVariableIsSet("LC_ALL");
        hadLang_ = qEnvironmentVariableIsSet("LANG");
        oldLcAll_ = qgetenv("LC_ALL");
        oldLang_ = qgetenv("LANG");
        // LC_ALL decides the standards-and-format part (kGerman), while LANG in locale.conf
        // decides the system-language part, which BodyHasTheLogSectionsThatExistAndBothLocales
        // reads as French.
        qputenv("LC_ALL", "de_DE.UTF-8");
        WriteFile(system_ + "/locale.conf", "# system locale\nLANG=\"fr_FR.UTF-8\"\n");
    }
    // Points the system folder back at /etc and puts both variables back, so a test that unsets
    // LC_ALL or sets LANG leaves nothing behind for the next test.
    void TearDown() override {
        platform::SetSystemFolder("/etc");
        restore("LC_ALL", hadLcAll_, oldLcAll_);
        restore("LANG", hadLang_, oldLang_);
    }
    // A variable that was unset before is removed rather than set to an empty value, which would
    // leave it present.
    static void restore(const char* name, bool had, const QByteArray& value) {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Writes through the same UTF-16 writer the report reads, relative to DataFolder, so tests
    // pass only the file name.
    static void writeLog(const QString& name, const QString& text) {
        platform::WriteAllUtf16(DataFolder() + "/" + name, text);
    }
    // The temporary file ReadLogTail may use; tests expect it removed after every call, including
    // on a missing or empty log.
    static QString scratch() { return DataFolder() + "/TmpLogAttach.txt"; }

    // Per-test folder standing in as the system folder; the pairs below hold LC_ALL and LANG as
    // they were before SetUp.
    QString system_;
    QByteArray oldLcAll_, oldLang_;
    bool hadLcAll_ = false, hadLang_ = false;
};

QString numberedLines(int from, int to, int width, const QString& sep) {
    QString out;
    for (int i = from; i <= to; ++i)
        out += QString("line %1").arg(i, 5, 10, QChar('0')).leftJustified(width, '.') + sep;
    return out;
}

// The exact Regional detail for de_DE.UTF-8: CRLF between fields and none after the last.
const QString kGerman =
    "Locale ID: 0407\r\nCountry: Germany  (DEU)\r\nLanguage: German (Germany)\r\n"
    "Decimal: ,\r\nThousands: .\r\nTime Format: HH:mm:ss\r\nShort Date: dd.MM.yy";
}  // namespace

// The cases show a line without a line end is dropped when alone ("only line") but kept after
// earlier lines ("x\r\ny"), and that NUL or a lone CR ends the line, dropping the rest up to CRLF.
TEST_F(FeedbackReport, TailsKeepTheFilesOrderWithoutBlankLines) {
    struct Case {
        const char* what;
        QString log;
        QString tail;
    } cases[] = {
        {"100 short lines",
         numberedLines(1, 50, 9, "\r\n") + "\r\n   \r\n" + numberedLines(51, 100, 9, "\r\n"),
         numberedLines(1, 100, 9, "\n")},
        {"one line without a line end", "only line", ""},
        {"empty", "", ""},
        {"NUL and a lone CR cut a line", QString("a") + QChar(0) + "b\r\nc\rd\r\ne\r\n",
         "a\nc\ne\n"},
        {"text after the last line end", "x\r\ny", "x\ny\n"},
        {"symbols and other scripts", "Café € 中 @_!#+?\r\n", "Café € 中 @_!#+?\n"},
    };
    // Each case rewrites the same log, so nothing carries over from the previous case.
    for (const Case& c : cases) {
        writeLog("OrvaneLogFile.txt", c.log);
        EXPECT_EQ(ReadLogTail("OrvaneLogFile.txt"), c.tail) << c.what;
        EXPECT_FALSE(platform::FileExists(scratch())) << c.what;
    }
    // A log that does not exist gives an empty tail rather than an error.
    EXPECT_EQ(ReadLogTail("NoSuchLog.txt"), "");
}

TEST_F(FeedbackReport, ALongLogGivesItsLastLinesUpToTheBound) {
    // Lines of 50 characters: the scratch file holds 2 + 100 bytes per line, so the 200th line
    // from the end brings it to 20002 bytes and is the first line of the tail.
    writeLog("OrvaneLogFile.txt", numberedLines(1, 1000, 50, "\r\n"));
    EXPECT_EQ(ReadLogTail("OrvaneLogFile.txt"), numberedLines(801, 1000, 50, "\n"));
    // A scratch file left from before (larger than the bound) does not shorten the tail.
    WriteFile(scratch(), QByteArray("\xFF\xFE", 2) + QByteArray(30000, 'z'));
    EXPECT_EQ(ReadLogTail("OrvaneLogFile.txt"), numberedLines(801, 1000, 50, "\n"));
    // The stale scratch file is removed too, not only one the call made itself.
    EXPECT_FALSE(platform::FileExists(scratch()));
}

// When the log's last megabyte holds too few whole lines to reach the bound (a last line
// longer than that, or a megabyte of blank lines), the tail reads further back and still gives
// the last lines up to the bound; nothing further than 16 MB from the end is read.
TEST_F(FeedbackReport, TailsReadFurtherBackWhenTheLastMegabyteHoldsTooFewLines) {
    const QString longLine(600000, 'x');      // 1.2 MB in the file
    const QString beyondReach(9 << 20, 'y');  // 18 MB in the file
    struct Case {
        const char* what;
        QString log;
        QString tail;
    } cases[] = {
        {"a last line longer than a megabyte", numberedLines(1, 10, 50, "\r\n") + longLine + "\r\n",
         longLine + "\n"},
        {"a short last line after one longer than a megabyte",
         numberedLines(1, 10, 50, "\r\n") + longLine + "\r\nlast\r\n", longLine + "\nlast\n"},
        {"a last megabyte of empty lines",
         numberedLines(1, 300, 50, "\r\n") + QString("\r\n").repeated(300000),
         numberedLines(101, 300, 50, "\n")},
        {"a last megabyte of blanks",
         numberedLines(1, 300, 50, "\r\n") + QString("   \r\n").repeated(120000),
         numberedLines(101, 300, 50, "\n")},
        {"a last line longer than 16 MB", "first\r\n" + beyondReach + "\r\n", ""},
        {"more than 16 MB of empty lines at the end",
         "first\r\n" + QString("\r\n").repeated((9 << 20) / 2), ""},
    };
    for (const Case& c : cases) {
        writeLog("OrvaneLogFile.txt", c.log);
        const QString tail = ReadLogTail("OrvaneLogFile.txt");
        // EXPECT_TRUE instead of EXPECT_EQ so a failure prints the size and the first 60
        // characters rather than megabytes of text.
        EXPECT_TRUE(tail == c.tail) << c.what << ": " << tail.size() << " characters, \""
                                    << tail.left(60).toStdString() << "\"";
        EXPECT_FALSE(platform::FileExists(scratch())) << c.what;
    }
}

// GetLocaleDetail("CODEPAGE") follows the system locale file, here French, and "Regional" follows
// LC_ALL, here German.
TEST_F(FeedbackReport, BodyHasTheLogSectionsThatExistAndBothLocales) {
    const QString fr = GetLocaleDetail("CODEPAGE");
    EXPECT_TRUE(
        fr.startsWith("Locale ID: 040c\r\nCountry: France  (FRA)\r\nLanguage: French (France)\r\n"
                      "Decimal: ,\r\n"))
        << fr.toStdString();
    EXPECT_EQ(GetLocaleDetail("Regional"), kGerman);

    writeLog("OrvaneLogFile.txt", "Information : one\r\n\r\nError       : two\r\n");
    // Without a trace file only the transfer log section appears; the blank line in the log is
    // dropped from its section.
    QFile::remove(TraceFilePath());
    QString text = "HEAD";
    const QString expected =
        "HEAD\r\n\r\n----------OrvaneLogFile----------------\r\n"
        "Information : one\nError       : two\n"
        "\r\nSystem language details: \r\n"
        "\r\nStandards and format details:\r\n" +
        kGerman + "\r\n\r\nLanguage for non-Unicode programs:\r\n" + fr;
    // BuildReportBody appends to the string it is given and returns the same text, so both must
    // match.
    EXPECT_EQ(BuildReportBody(text), expected);
    EXPECT_EQ(text, expected);

    // Both logs: the transfer log first; an empty trace gives its heading alone.
    writeLog("TraceFile.txt", "");
    // Cleared first, so the body starts with the CRLF pair before the first heading.
    text.clear();
    BuildReportBody(text);
    EXPECT_TRUE(
        text.startsWith("\r\n\r\n----------OrvaneLogFile----------------\r\nInformation : one\n"
                        "Error       : two\n\r\n\r\n----------OrvaneTraceFile--------------\r\n"
                        "\r\nSystem language details: "))
        << text.toStdString();

    // Neither log: straight on to the locale part.
    QFile::remove(TransferLogPath());
    QFile::remove(TraceFilePath());
    text.clear();
    EXPECT_TRUE(BuildReportBody(text).startsWith("\r\nSystem language details: \r\n"));
}

// C and POSIX map to the same id as en_US, and the @euro modifier is dropped so de_AT still gives
// 0c07; an unknown locale gives an empty id. Rows with an empty time only check the id.
TEST_F(FeedbackReport, LocaleIdsAndPictures) {
    struct Case {
        QString posix, id, time;
    } cases[] = {
        {"en_US.UTF-8", "0409", "h:mm:ss tt"},
        {"C.UTF-8", "0409", "h:mm:ss tt"},
        {"POSIX", "0409", "h:mm:ss tt"},
        {"de_AT@euro", "0c07", "HH:mm:ss"},
        {"de_LU.UTF-8", "0407", "HH:mm:ss"},
        {"zh_TW", "0404", ""},
        {"xx_YY", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::LocaleIdFor(c.posix), c.id) << c.posix.toStdString();
        if (!c.time.isEmpty()) {
            EXPECT_EQ(platform::LocaleDetailFor(c.posix).timeFormat, c.time)
                << c.posix.toStdString();
        }
    }
    // The system locale from the second setting file, then the default.
    QFile::remove(system_ + "/locale.conf");
    // With locale.conf gone the system locale comes from default/locale, and with neither it is
    // "C".
    WriteFile(system_ + "/default/locale", "LANG=ja_JP.UTF-8\n");
    EXPECT_EQ(platform::SystemLocaleName(), "ja_JP.UTF-8");
    QFile::remove(system_ + "/default/locale");
    EXPECT_EQ(platform::SystemLocaleName(), "C");
    // Once LC_ALL is unset, LANG decides the Regional detail, so pt_BR gives 0416.
    qunsetenv("LC_ALL");
    qputenv("LANG", "pt_BR.UTF-8");
    EXPECT_TRUE(
        GetLocaleDetail("Regional").startsWith("Locale ID: 0416\r\nCountry: Brazil  (BRA)"));
}

// PRETTY_NAME loses its outer quotes and its escaped quotes are unescaped, and the leading space
// of the e-mail is kept, which gives two spaces after the label. With os-release removed the
// system name is empty but its line remains.
TEST_F(FeedbackReport, HeaderBlock) {
    WriteFile(system_ + "/os-release",
              "NAME=Test\nPRETTY_NAME=\"Test OS 12 \\\"quoted\\\" (bookworm)\"\nID=test\n");
    strLoginName = "ana_o'neil";
    strQuotaTotal = "2048 MB";
    strQuotaUsed = "17 MB";
    EXPECT_EQ(BuildReportHeader(" ana@example.org", ""),
              "<<< USER FEEDBACK FROM ORVANE FOR QUILLMERE - ZAZAVEZ AZIVIZO version >>>1.0.0\r\n"
              "User's Operating System:  Test OS 12 \"quoted\" (bookworm)\r\n"
              "OS Version: " +
                  QSysInfo::kernelVersion() +
                  "\r\n"
                  "User's Browser: Internet Explorer version  \r\n"
                  "Does the user connect through a proxy server? Direct (No Proxy Server)\r\n"
                  "Orvane Username: ana_o'neil\r\n"
                  "User's Quota: 2048 MB\r\n"
                  "User's Used Space: 17 MB\r\n"
                  "User's e-mail address:  ana@example.org\r\n"
                  "User's Contact Phone Number:\r\n"
                  "User 's technical issues/comments/suggestions:\r\n\r\n");
    QFile::remove(system_ + "/os-release");
    EXPECT_TRUE(BuildReportHeader("a@b.c", "+1 555").contains("User's Operating System:  \r\n"));
}

// An empty or whitespace-only box gives nothing and one line stays as typed; with several lines
// CRLF becomes LF and one LF is added, so "a\r\n" gives "a\n\n". The ticket is trimmed, and each
// CR and LF in it becomes a space ("12  Bcc"), while NUL is dropped.
TEST_F(FeedbackReport, MessagePartAndSubject) {
    struct {
        QString box, part;
    } messages[] = {
        {"", ""},
        {"   ", ""},
        {"one line", "one line"},
        {"a\r\nb", "a\nb\n"},
        {"a\r\n", "a\n\n"},
        {"  lead\r\n\r\n€ 中", "  lead\n\n€ 中\n"},
    };
    for (auto& m : messages) EXPECT_EQ(BuildMessagePart(m.box), m.part) << m.box.toStdString();

    const QString base = "Orvane for Quillmere - Zazavez Azivizo";
    struct {
        QString ticket, subject;
    } subjects[] = {
        {"", base + " user feedback"},
        {"   ", base + " user feedback"},
        {"  123  ", base + " Ticket : 123"},
        {"TK-42 é", base + " Ticket : TK-42 é"},
        {"12\r\nBcc: x@y.z", base + " Ticket : 12  Bcc: x@y.z"},
        {QString("7") + QChar(0), base + " Ticket : 7"},
    };
    for (auto& s : subjects)
        EXPECT_EQ(FeedbackSubject(s.ticket), s.subject) << s.ticket.toStdString();
}

// A log of any size gives its tail from a read of its end: a 256 MB trace (sparse, so the test
// writes little) raises the process's peak memory by a few megabytes, not by the log's size.
TEST_F(FeedbackReport, AHugeLogIsReadFromItsEndInBoundedMemory) {
    const QString path = DataFolder() + "/TraceFile.txt";
    const QString lines = numberedLines(1, 300, 50, "\r\n");
    const qint64 size = qint64(256) << 20;
    {
        // Writes the BOM, extends the file to 256 MB without writing the gap, then writes the 300
        // lines at the end, so they are the log's last lines.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xFE", 2);
        ASSERT_TRUE(f.resize(size));
        ASSERT_TRUE(f.seek(size));
        f.write(platform::ToUtf16LE(lines));
    }
    // Reads the peak resident size in kB from the VmHWM line, e.g. "VmHWM:   123456 kB" gives
    // 123456.
    auto peakKb = [] {
        const QString status = QString::fromUtf8(FileBytes("/proc/self/status"));
        const qsizetype at = status.indexOf("VmHWM:");
        return status.mid(at + 6, status.indexOf('\n', at) - at - 6)
            .trimmed()
            .split(' ')[0]
            .toLongLong();
    };
    // Writing 5 to clear_refs asks the kernel to reset the peak, so the difference reflects only
    // the read below.
    WriteFile("/proc/self/clear_refs", "5");  // starts the peak afresh where the kernel allows
    const qint64 before = peakKb();
    EXPECT_EQ(ReadLogTail("TraceFile.txt"), numberedLines(101, 300, 50, "\n"));
    // The bound of 64 MB is a quarter of the log's size.
    EXPECT_LT(peakKb() - before, 64 * 1024) << "kB more at the peak";
}
