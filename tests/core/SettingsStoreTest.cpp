#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

using namespace testing_support;

namespace {
QString profile() {
    return DataFolder() + "/orvane.ini";
}
QString section(const QString& s, const QString& k) {
    return platform::GetPrivateProfileString(s, k, "<none>", 256, profile());
}
int mode(const QString& path) {
    struct stat st;
    // -1 for a missing path makes any mode comparison fail instead of reading uninitialised data.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
class SettingsStore : public ::testing::Test {
  protected:
    // Every test starts with the data folder present, since one test removes it.
    void SetUp() override { QDir().mkpath(DataFolder()); }
};
}  // namespace

// The key "DateFormat" is matched without regard to case, but only as a whole name, so
// "DateFormatX" goes to "Orvane".
TEST_F(SettingsStore, DateFormatKeyHasItsOwnSectionEveryOtherKeyGoesToOrvane) {
    struct Case {
        const char* key;
        const char* section;
    } cases[] = {{"DateFormat", "DateFormat"}, {"dateformat", "DateFormat"},
                 {"DATEFORMAT", "DateFormat"}, {"DateFormatX", "Orvane"},
                 {"ProxyName", "Orvane"},      {"Session", "Orvane"}};
    for (const Case& c : cases) {
        Transfer->Trf_WriteUserProfile(c.key, QString("v-") + c.key);
        EXPECT_EQ(section(c.section, c.key), QString("v-") + c.key) << c.key;
        EXPECT_EQ(Transfer->Trf_ReadUserProfile(c.key), QString("v-") + c.key) << c.key;
    }
    EXPECT_EQ(section("Proxy", "ProxyName"), "<none>");
    // Each key is written to one section only, never copied into the other.
    EXPECT_EQ(section("Orvane", "DateFormat"), "<none>");
}

TEST_F(SettingsStore, EmptyMissingAndLongPlainValues) {
    Transfer->Trf_WriteUserProfile("TempFolder", "x");
    Transfer->Trf_WriteUserProfile("TempFolder", "");
    EXPECT_EQ(section("Orvane", "TempFolder"), "");  // the key stays, with an empty value
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("TempFolder"), "");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("NeverWritten"), "");
    const QString longValue = QString(300, 'a');
    Transfer->Trf_WriteUserProfile("Long", longValue);
    // Reads stop at 255 characters, so a 300-character value comes back cut.
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("Long"), longValue.left(255));
    Transfer->Trf_WriteUserProfile("Blanks", "  kept  ");
    // Plain values keep their blanks, unlike path files, which are trimmed.
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("Blanks"), "  kept  ");
    EXPECT_TRUE(TraceLines().isEmpty());
}

TEST_F(SettingsStore, ProxyDetailsAndAnyFile) {
    Transfer->Trf_WriteProxyProfile("ProxyName", "proxy.example");
    Transfer->Trf_WriteProxyProfile("ProxyPort", "8080");
    EXPECT_EQ(section("Proxy", "ProxyName"), "proxy.example");
    EXPECT_EQ(Transfer->Trf_ReadProxyProfile("proxyport"), "8080");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("ProxyName"), "");  // not in section "Orvane"
    Transfer->Trf_WriteKXDetails("SessionFileRestore", "/tmp/s.txt");
    const QString details = DataFolder() + "/OrvaneDetails.ini";
    // The section and key are matched without regard to case, as the lowercase names show.
    EXPECT_EQ(Transfer->Trf_ReadProfile(details, "orvane", "sessionfilerestore"), "/tmp/s.txt");
    WriteFile(AppPath() + "/AutoPause.ini", "[AutoPause]\nBackupIdleState=1\n");
    // A bare file name is looked up in the application folder.
    EXPECT_EQ(Transfer->Trf_ReadProfile("AutoPause.ini", "AutoPause", "BackupIdleState"), "1");
    EXPECT_EQ(Transfer->Trf_ReadProfile(details + ".missing", "Orvane", "x"), "");
}

TEST_F(SettingsStore, WritesAreLostWhileTheDataFolderIsMissing) {
    QDir(DataFolder()).removeRecursively();
    // The write does not create the missing data folder, so the value is lost.
    Transfer->Trf_WriteUserProfile("UserName", "alice");
    EXPECT_FALSE(QFile::exists(profile()));
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("UserName"), "");
}

TEST_F(SettingsStore, ValuesThatWouldBreakTheFileAreRefusedWithATraceLine) {
    Transfer->Trf_WriteUserProfile("ISPName", "good");
    // A line break could start a new section and inject "ProxyName", so the whole write is refused
    // and "good" is kept.
    Transfer->Trf_WriteUserProfile("ISPName", "x\n[Proxy]\nProxyName=evil");
    Transfer->Trf_WriteProxyProfile("ProxyUser", "a\rb");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("ISPName"), "good");
    EXPECT_EQ(Transfer->Trf_ReadProxyProfile("ProxyName"), "");
    // Each refused write adds one trace line: the user-profile line begins with "Error in
    // Trf_WriteUserProfile", while the proxy line has no prefix.
    EXPECT_EQ(
        TraceLines(),
        QStringList(
            {"Error in Trf_WriteUserProfile 5  An INI entry may not contain a line break or NUL",
             "5  An INI entry may not contain a line break or NUL"}));
}

TEST_F(SettingsStore, SecureValuesRoundTripInTheirOwnOwnerOnlyFile) {
    struct Case {
        const char* key;
        const char* value;
        const char* readBack;
    } cases[] = {
        {"alice", "s3cret!", "s3cret!"},
        {"bob@example.org", "  blanks around  ", "  blanks around  "},
        {"carol", "~`!@#$%^&*()_+{}|:\"<>?[];',./\\", "~`!@#$%^&*()_+{}|:\"<>?[];',./\\"},
        {"dave", "   ", ""},  // blanks only: an empty line
    };
    for (const Case& c : cases) {
        // The third argument selects the secure store.
        Transfer->Trf_WriteUserProfile(c.key, c.value, true);
        EXPECT_EQ(Transfer->Trf_ReadUserProfile(c.key, true), c.readBack) << c.key;
        // The two stores are separate.
        EXPECT_EQ(Transfer->Trf_ReadUserProfile(c.key), "") << c.key;
        const QString file = DataFolder() + "/" + c.key + "/" + c.key + ".txt";
        EXPECT_EQ(mode(file), 0600) << c.key;
        // The key folder is 0700 and the file inside it is 0600, so only the owner can reach
        // either.
        EXPECT_EQ(mode(DataFolder() + "/" + c.key), 0700) << c.key;
    }
    // A value of blanks only scrambles to empty, so the file holds just CRLF and reads back as "".
    EXPECT_EQ(platform::ReadAllText(DataFolder() + "/dave/dave.txt"), "\r\n");
    // Secure writes never create the profile file.
    EXPECT_FALSE(QFile::exists(profile()));  // the profile file holds nothing for them
    Transfer->Trf_WriteUserProfile("Plain", "p");
    // A plain entry is not visible to a secure read.
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("Plain", true), "");
    EXPECT_TRUE(TraceLines().isEmpty());
}

TEST_F(SettingsStore, SecureValueThatCannotComeBackIsNotKept) {
    Transfer->Trf_WriteUserProfile("erin", "old password", true);
    ASSERT_EQ(Transfer->Trf_ReadUserProfile("erin", true), "old password");
    struct Case {
        QString value;
        QString reason;
    } cases[] = {
        {QString::fromUtf8("p\xC3\xA4\xE4\xB8\xAD"),
         "A secure value may hold only characters of the Windows-1252 code page"},
        // The first character is scrambled with "U" (85): U+00B5 becomes 10, a line feed,
        // which the one-line file cannot keep.
        {QString(QChar(0xB5)), "The value cannot be kept in scrambled form"},
    };
    for (const Case& c : cases) {
        Transfer->Trf_WriteUserProfile("erin", c.value, true);
        // A failed secure write also loses the value that was stored before, rather than keeping
        // it.
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("erin", true), "");  // nothing remembered
        EXPECT_EQ(TraceLines().last(), "Error encrypting Reason: " + c.reason + "  5");
    }
    // Text of the code page that scrambles cleanly comes back whole, the signs of 0x80-0x9F
    // ("€", "Š", "‰", "–", "Ÿ") included.
    for (const QString& text :
         {QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                            "e"),
          QString::fromUtf8("Pässwörd€ #1"), QString::fromUtf8("€uro-Š‰–Ÿ")}) {
        Transfer->Trf_WriteUserProfile("erin", text, true);
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("erin", true), text) << text.toStdString();
    }
}

TEST_F(SettingsStore, ScramblerUsesKeyLettersFromTheSecondOnAndItsKeyIsASetting) {
    // Key "QUILMRE": positions 1..9 use letters 2,3,4,5,6,7,1,2,3 = U I L M R E Q U I.
    const QString expected = "UILMREQUI";
    // '!' is code 33, so subtracting 33 from each scrambled code recovers the key letter used at
    // that position.
    QString scrambled = Transfer->EncryptPwd("!!!!!!!!!");  // 33 plus each letter
    QString letters;
    for (QChar c : scrambled) letters += QChar(c.unicode() - 33);
    EXPECT_EQ(letters, expected);
    EXPECT_EQ(Transfer->DecryptPwd(scrambled), "!!!!!!!!!");
    EXPECT_EQ(Transfer->EncryptPwd(""), "");
    // A value of blanks only scrambles to an empty string, which is why the "dave" file above held
    // an empty line.
    EXPECT_EQ(Transfer->EncryptPwd("   "), "");
    EXPECT_EQ(Transfer->DecryptPwd("   "), "");
    // Printable ASCII scrambles to codes 97..216: no blank, line break or NUL.
    QString ascii;
    for (int c = 32; c <= 126; ++c) ascii += QChar(c);
    // Every character in 32–126 must land in 97–216, so no scrambled character is a blank, a line
    // break or NUL.
    for (QChar c : Transfer->EncryptPwd(ascii)) {
        EXPECT_GE(c.unicode(), 97);
        EXPECT_LE(c.unicode(), 216);
    }

    // Another key in the service settings scrambles differently; both directions use it.
    WriteFile(DataFolder() + "/service.ini", "[Service]\nScramblerKey=ABCDEFG\n");
    QString other = Transfer->EncryptPwd("!!!!!!!!!");
    EXPECT_NE(other, scrambled);
    // The first character uses the key's second letter, 'B', in the same way as the default key.
    EXPECT_EQ(other.at(0).unicode(), 33 + 'B');
    EXPECT_EQ(Transfer->DecryptPwd(other), "!!!!!!!!!");
    // A key that is not seven capital letters scrambles nothing.
    WriteFile(DataFolder() + "/service.ini", "[Service]\nScramblerKey=abc\n");
    // An invalid key gives an empty result instead of scrambling with the default key, and the
    // failure is traced.
    EXPECT_EQ(Transfer->EncryptPwd("x"), "");
    EXPECT_EQ(TraceLines().last(),
              "Error encrypting Reason: The scrambler key must be seven capital letters  5");
}

TEST_F(SettingsStore, NoSecretReachesTheTraceOrTheTransferLog) {
    const QString password = "Tr0ub4dor&3";
    Options->Opt_WriteInto_TransferLog("signing in");
    // Both successful and failing secure writes run here, so every code path that could trace or
    // log has been taken before the logs are checked.
    Transfer->Trf_WriteUserProfile("frank", password, true);
    Transfer->Trf_WriteUserProfile("frank@example.org", password, true);
    Transfer->Trf_ReadUserProfile("frank", true);
    Transfer->Trf_WriteUserProfile("bad/key", password, true);                // refused, traced
    Transfer->Trf_WriteUserProfile("frank", password + QChar(0x4E2D), true);  // not kept, traced
    ASSERT_FALSE(TraceLines().isEmpty());
    const QString scrambled = Transfer->EncryptPwd(password);
    // Neither the plain password nor its scrambled form may appear in either log file.
    for (const QString& log : {TraceFilePath(), TransferLogPath()}) {
        const QString text = platform::ReadAllText(log);
        EXPECT_FALSE(text.contains(password)) << log.toStdString();
        EXPECT_FALSE(text.contains(scrambled)) << log.toStdString();
    }
    // The profile file may be missing; if it exists, it must not hold the password.
    EXPECT_FALSE(QFile::exists(profile()) && platform::ReadAllText(profile()).contains(password));
}
