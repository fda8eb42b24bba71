/*
 * Tests the private-profile reader and writer against files in fresh temporary folders. The reader
 * is checked for case-insensitive names, trimming, quote removal, first-match rules and the size
 * cut, and the writer for changing only the affected line. Further tests cover round trips of
 * awkward values, kept UTF-16 and Windows-1252 files, refused entries that leave a file unchanged,
 * and unwritable paths. The last test puts a FIFO where a settings file should be and checks that
 * IniDocument, both profile functions, RegistryStore and ServiceSetting each return promptly with
 * their unreadable result and leave the FIFO in place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/ServiceSettings.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/VbError.h"

using namespace testing_support;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

TEST(IniFile, ReadsByPrivateProfileRules) {
    QString ini = NewTempFolder() + "/a.ini";
    // CR LF lines holding a key before any section, blanks around a key and value, quoted values,
    // a duplicate key, a line with no '=', a section name padded inside its brackets, and a second
    // lower-case copy of Orvane.
    WriteFile(ini,
              "; comment\r\n"
              "top=ignored\r\n"
              "[Orvane]\r\n"
              "  UserName = alice  \r\n"
              "Empty=\r\n"
              "Quoted=\"  padded \"\r\n"
              "Single='x'\r\n"
              "Dup=first\r\n"
              "Dup=second\r\n"
              "noequals\r\n"
              "[ Proxy ]\r\n"
              "ProxyName=host\r\n"
              "[orvane]\r\n"
              "Late=in a second copy of the section\r\n");
    struct Case {
        const char *section, *key, *def, *expected;
    } cases[] = {
        {"Orvane", "UserName", "d", "alice"},
        {"ORVANE", "username", "d", "alice"},    // names compare without regard to case
        {"Orvane", "Empty", "d", ""},            // an empty value is a value, not the default
        {"Orvane", "Quoted", "d", "  padded "},  // the quotes go, what they hold stays
        {"Orvane", "Single", "d", "x"},
        {"Orvane", "Dup", "d", "first"},
        {"Orvane", "Missing", "d", "d"},
        {"Orvane", "top", "d", "d"},  // lines before any section belong to none
        {"Orvane", "noequals", "d", "d"},
        {"Orvane", "Late", "d", "d"},  // the first copy of a section is the one read
        {"Proxy", "PROXYNAME", "", "host"},
        {"NoSuch", "UserName", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, 256, ini), c.expected)
            << c.section << "/" << c.key;
    // A file that does not exist gives the default.
    EXPECT_EQ(GetPrivateProfileString("Orvane", "UserName", "dflt", 256, ini + ".missing"), "dflt");
}

TEST(IniFile, ReadsAreCutToSizeMinusOne) {
    QString ini = NewTempFolder() + "/a.ini";
    const QString longValue = QString(300, 'v');
    ASSERT_TRUE(WritePrivateProfileString("S", "k", longValue, ini));
    // The size counts one place for a terminator, so 256 keeps 255 characters and 301 keeps all
    // 300.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", 256, ini), QString(255, 'v'));
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", 301, ini), longValue);
    // The default is cut the same way: "abcdef" with size 4 gives "abc", and size 0 gives an empty
    // string.
    EXPECT_EQ(GetPrivateProfileString("S", "missing", "abcdef", 4, ini), "abc");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", 0, ini), "");
}

TEST(IniFile, WriteKeepsEverythingElseAsItWas) {
    QString ini = NewTempFolder() + "/a.ini";
    const QByteArray before =
        "; keep me\r\n[One]\r\nA=1\r\n\r\n; about two\r\n[Two]\r\nb = 2\r\nC=3\r\n";
    WriteFile(ini, before);
    // The existing "b = 2" is found regardless of case and becomes "b=changed", keeping the file's
    // spelling of the key and losing the blanks.
    ASSERT_TRUE(WritePrivateProfileString("two", "B", "changed", ini));  // existing, other case
    // The new key goes straight after the last key of [One], ahead of the blank line and comment
    // that precede [Two].
    ASSERT_TRUE(WritePrivateProfileString("One", "New", "n", ini));      // new key in a section
    // A new section is appended after a blank line, and an empty value is written as "x=".
    ASSERT_TRUE(WritePrivateProfileString("Three", "x", "", ini));       // new section, empty value
    EXPECT_EQ(
        FileBytes(ini),
        QByteArray(
            "; keep me\r\n[One]\r\nA=1\r\nNew=n\r\n\r\n; about two\r\n[Two]\r\nb=changed\r\nC=3\r\n"
            "\r\n[Three]\r\nx=\r\n"));
    EXPECT_EQ(GetPrivateProfileString("Three", "x", "default", 256, ini), "");
}

TEST(IniFile, ValuesRoundTripAndEncodingsArePreserved) {
    QString dir = NewTempFolder();
    // Blanks at the ends, surrounding quotes, '=', ';' and brackets, non-Latin text and the empty
    // string must all read back exactly as written.
    const QString values[] = {"  blanks around  ",
                              "\"quoted\"",
                              "'single'",
                              "a=b;c [d]",
                              QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5"),
                              ""};
    for (const QString& v : values) {
        // Each value overwrites the same key in the same file, which is created by the first
        // write.
        ASSERT_TRUE(WritePrivateProfileString("S", "k", v, dir + "/new.ini"));
        EXPECT_EQ(GetPrivateProfileString("S", "k", "x", 256, dir + "/new.ini"), v);
    }
    EXPECT_FALSE(FileBytes(dir + "/new.ini").startsWith("\xEF\xBB\xBF"));  // new files: UTF-8
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dir + "/new.ini").constData(), &st), 0);
    // A file the writer creates is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A UTF-16 file stays UTF-16 with CR LF; a Windows-1252 file is read as such.
    WriteFile(dir + "/wide.ini", QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0", 12));
    ASSERT_TRUE(
        WritePrivateProfileString("S", "k", QString::fromUtf8("\xC3\xA9"), dir + "/wide.ini"));
    // The key is written in UTF-16 after the existing line, with CR LF, giving 22 bytes in all.
    EXPECT_EQ(FileBytes(dir + "/wide.ini"),
              QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0", 22));
    WriteFile(dir + "/ansi.ini", "[S]\nk=caf\xE9 \x80\n");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", 256, dir + "/ansi.ini"),
              QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
}

TEST(IniFile, RefusedEntriesAndUnwritableFilesChangeNothing) {
    QString dir = NewTempFolder();
    QString ini = dir + "/a.ini";
    WriteFile(ini, "[S]\nk=old\n");
    struct Case {
        QString section, key, value;
    } refused[] = {
        {"S", "k", "two\nlines"}, {"S", "k", "cr\rhere"}, {"S", "k", QString("n") + QChar(0)},
        {"S", "a=b", "v"},        {"S", "[k", "v"},       {"S", ";k", "v"},
        {"S]x", "k", "v"},        {"", "k", "v"},         {"S", "  ", "v"},
        {"S", "k\n[Proxy]", "v"},
    };
    for (const Case& c : refused) {
        try {
            WritePrivateProfileString(c.section, c.key, c.value, ini);
            // Reached only if the write returned instead of throwing.
            ADD_FAILURE() << "accepted " << c.key.toStdString();
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number, 5);
        }
    }
    // After every refusal the bytes are as before, LF line endings included.
    EXPECT_EQ(FileBytes(ini), QByteArray("[S]\nk=old\n"));
    // A missing folder loses the write; a folder in place of the file is left alone.
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", dir + "/nofolder/a.ini"));
    QDir().mkpath(dir + "/isdir.ini");
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", dir + "/isdir.ini"));
}

// Every reader of settings files meets a FIFO in a file's place without waiting for a writer,
// and reads it as a file that cannot be read: defaults for the profile readers, "access denied"
// from the registry (not a missing key), an error from the service settings (no value, and not
// the defaults either), and no write over it
// (a writer would replace the FIFO with a file of its own). The FIFO is still there afterwards.
TEST(IniFile, AFifoInAnIniFilesPlaceIsReadAsUnreadableWithoutWaiting) {
    const QString folder = NewTempFolder();
    QDir().mkpath(DataFolder());
    const QString serviceIni = DataFolder() + "/service.ini";
    const platform::RegKey software{platform::RegHive::CurrentUser, "Software\\OVZav", true};
    struct Case {
        const char* what;
        QString fifo;
        std::function<QString(const QString&)> read;  // what the reader gave
        QString expected;
    } cases[] = {
        {"IniDocument::Load", folder + "/orvane.ini",
         [](const QString& f) {
             bool readable = true;
             const platform::IniDocument doc = platform::IniDocument::Load(f, &readable);
             // Load reports through the pointer whether the file could be read; a FIFO gives no
             // sections and readable false.
             return QString("sections %1, readable %2").arg(doc.Sections().size()).arg(readable);
         },
         "sections 0, readable 0"},
        {"GetPrivateProfileString", folder + "/orvane.ini",
         [](const QString& f) { return GetPrivateProfileString("Orvane", "User", "none", 256, f); },
         "none"},
        {"WritePrivateProfileString", folder + "/orvane.ini",
         [](const QString& f) {
             return QString::number(WritePrivateProfileString("Orvane", "User", "alice", f));
         },
         "0"},
        {"RegistryStore::OpenKey", folder + "/registry.ini",
         [&](const QString& f) {
             platform::RegKey k;
             return QString::number(platform::RegistryStore(f).OpenKey(software, QString(), &k));
         },
         QString::number(platform::ERROR_ACCESS_DENIED)},
        {"RegistryStore::QueryValue", folder + "/registry.ini",
         [&](const QString& f) {
             int type = 0;
             QByteArray data;
             return QString::number(
                 platform::RegistryStore(f).QueryValue(software, "CurrLogin", &type, &data, 2048));
         },
         QString::number(platform::ERROR_ACCESS_DENIED)},
        {"RegistryStore::CreateKey", folder + "/registry.ini",
         [&](const QString& f) {
             platform::RegKey k;
             return QString::number(platform::RegistryStore(f).CreateKey(
                 platform::HiveKey(platform::RegHive::CurrentUser), "Software\\OVZav", &k));
         },
         QString::number(platform::ERROR_ACCESS_DENIED)},
        {"RegistryStore::SetValue", folder + "/registry.ini",
         [&](const QString& f) {
             return QString::number(platform::RegistryStore(f).SetValue(
                 software, "CurrLogin", platform::REG_SZ, platform::RegText("alice")));
         },
         QString::number(platform::ERROR_ACCESS_DENIED)},
        {"ServiceSetting", serviceIni,
         [](const QString&) {
             try {
                 return ServiceSetting("SmtpServer");
             } catch (const std::exception& e) {
                 // Neither a value nor the default: the settings cannot be read.
                 const QString why = ErrDescription(e);
                 // Only the fixed start of the description is checked; any other error is returned
                 // whole so the failure shows it.
                 return why.startsWith("The service settings (service.ini) cannot be read. ")
                            ? QString("cannot be read")
                            : why;
             }
         },
         "cannot be read"},
    };
    for (const Case& c : cases) {
        // Cases sharing a path reuse the FIFO made by an earlier case, which must have left it in
        // place.
        if (!QFileInfo::exists(c.fifo)) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(c.fifo).constData(), 0600), 0);
        }
        QString got;
        // The reader runs through the helper, which must report that the reader returned without a
        // writer opening the FIFO.
        EXPECT_TRUE(ReturnsWithoutAWriter(c.fifo, [&] { got = c.read(c.fifo); }))
            << c.what << " waited for a writer";
        EXPECT_EQ(got, c.expected) << c.what;
        // lstat checks the path itself, so a regular file written in the FIFO's place fails the
        // check.
        struct stat st {};
        EXPECT_TRUE(::lstat(QFile::encodeName(c.fifo).constData(), &st) == 0 &&
                    S_ISFIFO(st.st_mode))
            << c.what << " replaced the FIFO";
    }
}
