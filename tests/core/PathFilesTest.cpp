/*
 * Tests how per-key path files are written and read under the data folder, how the emulated
 * registry file picks its hive from the OS major version, how typed registry values become
 * QVariant results, and how the run-at-login entry turns into an autostart desktop file. The
 * helpers set up inputs: utf16 gives the byte form a path file is compared against, setMajor
 * switches the OS version the code sees, and putValue writes raw typed values into the client's
 * registry store. setMajor changes global state, so the hive test ends by restoring major version
 * 10. Several tests expect an empty trace list, so they rely on each test starting with no trace
 * lines.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/Autostart.h"
#include "platform/OsVersion.h"
#include "platform/Registry.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"

using namespace testing_support;
using platform::RegHive;

namespace {
// Two bytes that every path file starts with, ahead of its text in the form utf16 produces.
const QByteArray kBom("\xFF\xFE", 2);
QByteArray utf16(const QString& s) {
    // RegText ends its result with a two-byte NUL, as the limits test counts 1023 characters as
    // 2048 bytes.
    QByteArray b = platform::RegText(s);
    // File contents carry no terminator, so the NUL is dropped to make the bytes comparable with
    // FileBytes.
    b.chop(2);
    return b;
}
void setMajor(long major, long minor = 0) {
    // Only the major and minor numbers vary; the platform id stays 2 for every call.
    platform::SetOsVersion({2, major, minor});
}
// Writes a value of any type straight into the client's store.
void putValue(RegHive hive, const QString& key, const QString& name, int type,
              const QByteArray& data) {
    // This goes through the store directly rather than WriteProfileToRegistry, so a test can set
    // any value type (dword, binary, expand string) under any key path.
    platform::RegistryStore store = ClientRegistry();
    platform::RegKey k;
    // ASSERT_* in a void helper only leaves the helper on failure; the calling test keeps running.
    ASSERT_EQ(store.CreateKey(platform::HiveKey(hive), key, &k), platform::ERROR_SUCCESS);
    ASSERT_EQ(store.SetValue(k, name, type, data), platform::ERROR_SUCCESS);
}
}  // namespace

// Types 1 to 4 each map to their own file in the key's folder, and only type 1 takes its file name
// from the key. Each write trims the value, adds CRLF and leaves the file readable by its owner
// only.
TEST(PathFiles, EachTypeHasItsFileAndOneTrimmedLine) {
    struct Case {
        short type;
        const char* file;
    } cases[] = {{1, "abc/abc.txt"},
                 {2, "abc/KXOpenfilepath.txt"},
                 {3, "abc/OVTemppath.txt"},
                 {4, "abc/KXSystemStatePath.txt"}};
    for (const Case& c : cases) {
        // The blanks around " x " check trimming: the file must hold exactly "x" and CRLF after
        // the leading mark.
        WritePathFile("abc", " x ", c.type);
        const QString path = DataFolder() + "/" + c.file;
        EXPECT_EQ(FileBytes(path), kBom + utf16("x\r\n")) << c.file;
        EXPECT_EQ(ReadPathFile("abc", c.type), "x") << c.file;
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // 0600 means owner read and write only, and no access for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << c.file;
    }
    // Type 5 (the proxy password, scrambled by the caller) lies in the data folder itself.
    WritePathFile("", Transfer->EncryptPwd("proxy pw"), 5);
    // Type 5 ignores the empty key and uses a fixed file name in the data folder root.
    EXPECT_TRUE(QFile::exists(DataFolder() + "/KXProxyUser.txt"));
    EXPECT_EQ(ReadPathFile("", 5), "proxy pw");
    // Unknown types write and read nothing.
    WritePathFile("abc", "y", 6);
    // Type 0 is unknown on the read side as well, so it returns an empty string rather than any
    // file's content.
    EXPECT_EQ(ReadPathFile("abc", 0), "");
    // The four files are the ones the loop wrote, which shows that type 6 created nothing under
    // "abc".
    EXPECT_EQ(QDir(DataFolder() + "/abc").entryList(QDir::Files).size(), 4);
    // Only the first line comes back.
    WritePathFile("multi", "first\r\nsecond", 3);
    EXPECT_EQ(ReadPathFile("multi", 3), "first");
    WritePathFile("multi", "one\ntwo", 3);
    EXPECT_EQ(ReadPathFile("multi", 3), "one");
}

TEST(PathFiles, EmptyValuesAndTheRegistryFallback) {
    WritePathFile("", Transfer->EncryptPwd("pw"), 5);
    // For type 5, an empty value deletes the file instead of leaving an empty line, unlike types 1
    // to 4 (see the check on OVTemppath.txt below).
    WritePathFile("", "", 5);
    EXPECT_FALSE(QFile::exists(DataFolder() + "/KXProxyUser.txt"));
    EXPECT_EQ(ReadPathFile("", 5), "");

    const QString key = "acct";
    // Each type that has a fallback reads one registry name when its file line is empty. For type
    // 1 that name is the scrambled key, not a fixed name.
    struct Case {
        short type;
        QString registryName;  // "" : no fallback
    } cases[] = {{1, Transfer->EncryptPwd(key)},
                 {2, "VSSTEMPPATH"},
                 {3, "TempFolder"},
                 {4, "SYSSTATE"},
                 {5, ""}};
    for (const Case& c : cases) {
        WritePathFile(key, "", c.type);  // an empty line (type 5: no file at all)
        // The registry value carries blanks, so the expected "from registry" shows that the
        // fallback result is trimmed too.
        if (!c.registryName.isEmpty()) WriteProfileToRegistry(c.registryName, " from registry ");
        EXPECT_EQ(ReadPathFile(key, c.type), c.registryName.isEmpty() ? "" : "from registry")
            << c.type;
    }
    // An empty value still leaves a file holding only CRLF, and that empty line is what triggers
    // the fallback.
    EXPECT_EQ(platform::ReadAllText(DataFolder() + "/acct/OVTemppath.txt"), "\r\n");
    // A file that holds a value wins over the registry.
    WritePathFile(key, "/tmp/orvane", 3);
    // The registry still holds "TempFolder", so this shows that a non-empty file line is used
    // without consulting the registry.
    EXPECT_EQ(ReadPathFile(key, 3), "/tmp/orvane");
    // Neither the fallbacks nor the empty writes added any trace line.
    EXPECT_TRUE(TraceLines().isEmpty());
}

TEST(PathFiles, KeysAreTrimmedOnWriteAndUnsafeKeysAreRefused) {
    // On write, the ends are trimmed and the inner line break is removed, which gives the folder
    // "abcd".
    WritePathFile(" ab\ncd ", "v", 3);
    EXPECT_TRUE(QFile::exists(DataFolder() + "/abcd/OVTemppath.txt"));
    // Reading only trims, so a reader must already pass "abcd"; passing " ab\ncd " would miss the
    // file.
    EXPECT_EQ(ReadPathFile(" abcd ", 3), "v");  // read: trimmed only
    // Type 1 writes "k/k .txt" (the key and ".txt", trimmed) and reads " k .txt": callers pass
    // trimmed keys.
    WritePathFile(" k ", "secure", 1);
    EXPECT_TRUE(QFile::exists(DataFolder() + "/k/k .txt"));
    EXPECT_EQ(ReadPathFile(" k ", 1), "");
    WritePathFile("k", "secure", 1);
    // With a trimmed key, the write path and the read path agree.
    EXPECT_EQ(ReadPathFile("k", 1), "secure");

    // Files a bad key would reach are never touched.
    const QString outside = AppPath() + "/OVTemppath.txt";
    // This file sits where a ".." key with type 3 would land, one level above the data folder.
    WriteFile(outside, "keep");
    QDir().mkpath(AppPath() + "/elsewhere");
    // A type-1 key of "../elsewhere" would resolve to this file.
    WriteFile(AppPath() + "/elsewhere/elsewhere.txt", "keep");
    // "linked" is a plain single name that still points outside the data folder, which tests the
    // link check separately from the name check.
    QFile::link(AppPath() + "/elsewhere", DataFolder() + "/linked");
    struct Case {
        QString key;
        short type;
    } refused[] = {{"..", 3}, {".", 3},  {"a/b", 3},          {QString("a") + QChar(0) + "b", 3},
                   {"", 1},   {"..", 1}, {"../elsewhere", 1}, {"\n", 1}};
    // Each refused write must add exactly one trace line. The read in the same pass must add none,
    // or the next pass's count would be off by one.
    int traces = 0;
    for (const Case& c : refused) {
        WritePathFile(c.key, "evil", c.type);
        EXPECT_EQ(TraceLines().size(), ++traces) << c.key.toStdString();
        EXPECT_EQ(TraceLines().last(),
                  "Error in WritePathFile: the key is not a single file name; nothing was written");
        // A refused key reads back empty as well, even where a file exists at the path it would
        // reach.
        EXPECT_EQ(ReadPathFile(c.key, c.type), "") << c.key.toStdString();
    }
    // A key folder that is a symbolic link is neither written through nor read through.
    WritePathFile("linked", "evil", 3);
    EXPECT_EQ(ReadPathFile("linked", 3), "");
    EXPECT_FALSE(QFile::exists(AppPath() + "/elsewhere/OVTemppath.txt"));
    // The files placed at the reachable paths still hold their original bytes.
    EXPECT_EQ(FileBytes(outside), QByteArray("keep"));
    EXPECT_EQ(FileBytes(AppPath() + "/elsewhere/elsewhere.txt"), QByteArray("keep"));
}

// Major versions below 6 store under HKEY_LOCAL_MACHINE and 6 or above under HKEY_CURRENT_USER.
// The minor number makes no difference, as 5.0 and 5.1 show.
TEST(Registry, HiveFollowsTheMajorVersion) {
    struct Case {
        long major, minor;
        const char* hive;
    } cases[] = {{5, 0, "HKEY_LOCAL_MACHINE"},
                 {5, 1, "HKEY_LOCAL_MACHINE"},
                 {6, 0, "HKEY_CURRENT_USER"},
                 {10, 0, "HKEY_CURRENT_USER"}};
    for (const Case& c : cases) {
        setMajor(c.major, c.minor);
        // The store file is removed first, so the text check sees only the section this pass
        // writes.
        QFile::remove(DataFolder() + "/registry.ini");
        // The name is trimmed before it is stored, so "CurrLogin" is the entry later read back.
        WriteProfileToRegistry(" CurrLogin ", "alice");
        const QString text = QString::fromUtf8(FileBytes(DataFolder() + "/registry.ini"));
        // The store is an INI-like text file with one section per hive and key path, and each
        // value line is prefixed with its type ("sz:").
        EXPECT_TRUE(
            text.contains(QString("[") + c.hive + "\\Software\\OVZav]\nCurrLogin=sz:alice\n"))
            << text.toStdString();
        EXPECT_EQ(ReadProfilefromRegistry("CurrLogin"), "alice");
        // This switches to a version on the other side of 6 (10 if below, else 5), so the read
        // looks in the other hive.
        setMajor(c.major < 6 ? 10 : 5);  // the other hive does not see it
        EXPECT_EQ(ReadProfilefromRegistry("CurrLogin"), "");
    }
    // Later tests expect the current-user hive, so version 10 is restored.
    setMajor(10);
}

TEST(Registry, ReadProfilefromRegistryLimits) {
    // No store file exists yet; a missing file and a missing key both read as empty.
    EXPECT_EQ(ReadProfilefromRegistry("x"), "");            // no store, no key
    WriteProfileToRegistry("fits", QString(1023, 'a'));     // 2048 bytes with the NUL
    // 2050 bytes is over the 2048 the read allows, so the whole value is lost rather than cut
    // short.
    WriteProfileToRegistry("toolong", QString(1024, 'a'));  // 2050 bytes
    WriteProfileToRegistry("lines", "one\r\ntwo");
    // Characters that mean something in INI syntax are stored without harm, and the read at the
    // end shows that names match without regard to case.
    WriteProfileToRegistry("odd=;[name]%", "v");
    EXPECT_EQ(ReadProfilefromRegistry("fits"), QString(1023, 'a'));
    EXPECT_EQ(ReadProfilefromRegistry("toolong"), "");
    // Only the first line of a stored value is returned.
    EXPECT_EQ(ReadProfilefromRegistry("lines"), "one");
    EXPECT_EQ(ReadProfilefromRegistry("ODD=;[NAME]%"), "v");
    EXPECT_EQ(ReadProfilefromRegistry("missing"), "");
}

// Each value type maps to its own QVariant type: REG_SZ gives QString, REG_DWORD gives Int,
// one-byte binary gives UChar and longer binary gives Short. Expand strings, empty strings,
// missing values, missing keys and paths with two leading backslashes all give an invalid
// QVariant.
TEST(Registry, RegGetValueByType) {
    const RegHive cu = RegHive::CurrentUser;
    const QString key = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    putValue(cu, key, "ProxyServer", platform::REG_SZ, platform::RegText("proxy:8080"));
    putValue(cu, key, "ProxyEnable", platform::REG_DWORD, platform::RegDword(1));
    putValue(cu, key, "Expand", platform::REG_EXPAND_SZ, platform::RegText("%TEMP%"));
    putValue(cu, key, "Bin", platform::REG_BINARY, QByteArray("\x07", 1));
    putValue(cu, key, "BinLong", platform::REG_BINARY, QByteArray("\x01\x02\x03\x04\x05", 5));
    putValue(cu, key, "BinBig", platform::REG_BINARY, QByteArray("\x00\x01", 2));
    putValue(cu, key, "Empty", platform::REG_SZ, QByteArray());
    const platform::RegKey hive = platform::HiveKey(cu);

    QVariant v = RegGetValue(hive, "\\" + key, "ProxyServer");  // one leading "\" is dropped
    EXPECT_EQ(v.typeId(), QMetaType::QString);
    EXPECT_EQ(v.toString(), "proxy:8080");
    v = RegGetValue(hive, key, "ProxyEnable");
    EXPECT_EQ(v.typeId(), QMetaType::Int);
    EXPECT_EQ(v.toInt(), 1);
    v = RegGetValue(hive, key, "Bin");
    EXPECT_EQ(v.typeId(), QMetaType::UChar);
    EXPECT_EQ(v.toInt(), 7);
    v = RegGetValue(hive, key, "BinLong");
    EXPECT_EQ(v.typeId(), QMetaType::Short);
    // The five-byte binary comes back as a Short holding 0, not as any of its bytes.
    EXPECT_EQ(v.toInt(), 0);
    EXPECT_FALSE(RegGetValue(hive, key, "Expand").isValid());
    EXPECT_FALSE(RegGetValue(hive, key, "Empty").isValid());
    EXPECT_FALSE(RegGetValue(hive, key, "Missing").isValid());
    // Only one leading backslash is stripped, so the second one leaves a path that does not match.
    EXPECT_FALSE(RegGetValue(hive, "\\\\" + key, "ProxyServer").isValid());
    EXPECT_FALSE(RegGetValue(hive, "Software\\Nope", "ProxyServer").isValid());
    try {
        RegGetValue(hive, key, "BinBig");  // 256 is no byte; the caller's trap gets it
        FAIL() << "expected overflow";
    } catch (const VbError& e) {
        // The error surfaces as a thrown VbError, not as an invalid QVariant.
        EXPECT_EQ(e.Number, 6);
    }
}

TEST(Registry, SetkeyvalueWritesOnlyExistingKeysAndQueryValueReadsBack) {
    const platform::RegKey cu = platform::HiveKey(RegHive::CurrentUser);
    // Setkeyvalue opens but never creates, so nothing is written while "RemoteAccess" does not
    // exist.
    Setkeyvalue(cu, "RemoteAccess", "InternetProfile", "Dial-up", 1);
    EXPECT_EQ(QueryValue(cu, "RemoteAccess", "InternetProfile"), "");  // key not created
    // This creates the key by putting an unrelated empty value in it, so the later writes have a
    // key to open.
    putValue(RegHive::CurrentUser, "RemoteAccess", "other", platform::REG_SZ,
             platform::RegText(""));

    Setkeyvalue(cu, "RemoteAccess", "InternetProfile", "Dial-up", 1);
    // Type 4 turns the text "42" into a number, and QueryValue turns it back into text.
    Setkeyvalue(cu, "RemoteAccess", "Count", "42", 4);
    // Type 3 is not written at all and does not add a trace line.
    Setkeyvalue(cu, "RemoteAccess", "Skipped", "x", 3);
    EXPECT_EQ(QueryValue(cu, "RemoteAccess", "InternetProfile"), "Dial-up");
    EXPECT_EQ(QueryValue(cu, "RemoteAccess", "Count"), "42");
    EXPECT_EQ(QueryValue(cu, "RemoteAccess", "Skipped"), "");
    EXPECT_TRUE(TraceLines().isEmpty());

    platform::RegistryStore store = ClientRegistry();
    platform::RegKey k;
    ASSERT_EQ(store.OpenKey(cu, "RemoteAccess", &k), platform::ERROR_SUCCESS);
    EXPECT_EQ(SetValueEx(k, "Five", 1, "abcde"), platform::ERROR_SUCCESS);
    qsizetype size = 0;
    int type = 0;
    // A null buffer with length -1 asks only for the type and size.
    store.QueryValue(k, "Five", &type, nullptr, -1, &size);
    // The string is stored as two bytes per character plus a two-byte NUL: (5 + 1) × 2 = 12.
    EXPECT_EQ(size, 12);  // five characters and the NUL
    // Nothing was stored, and the answer says so.
    EXPECT_EQ(SetValueEx(k, "Bad", 4, "not a number"), platform::ERROR_WRITE_FAULT);
    EXPECT_TRUE(TraceLines().last().startsWith("Error in SetValueEx.Reason:"));
    EXPECT_TRUE(TraceLines().last().endsWith("Error No:13"));

    putValue(RegHive::CurrentUser, "RemoteAccess", "Huge", platform::REG_SZ,
             platform::RegText(QString(3072, 'h')));  // 6146 bytes: more than the buffer
    EXPECT_EQ(QueryValue(cu, "RemoteAccess", "Huge"), "");
}

TEST(Registry, RunEntryIsAnAutostartFile) {
    const QString config = NewTempFolder();
    // Pointing XDG_CONFIG_HOME at a temporary folder makes AddRunEntry create
    // autostart/KXWIN.desktop there.
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    // The quote, the blank and the dollar sign test how the Exec line escapes a path.
    const QString program = NewTempFolder() + "/my \"app\" $dir";
    QDir().mkpath(program);
    platform::SetProgramFolder(program);
    AddRunEntry();
    const QString entry = config + "/autostart/KXWIN.desktop";
    const QString text = QString::fromUtf8(FileBytes(entry));
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(
        "\nExec=" + platform::DesktopExecArgument(program + "/OrvaneQMRestore_100") + "\n"));
    // In the file, quotes and the dollar sign appear with a backslash doubled before each.
    EXPECT_TRUE(text.contains(R"(\\"app\\" \\$dir/OrvaneQMRestore_100")")) << text.toStdString();
    RemoveRunEntry();
    EXPECT_FALSE(QFile::exists(entry));
    // Removing an entry that is not there is not an error and adds no trace line.
    RemoveRunEntry();  // nothing there: no error
    EXPECT_TRUE(TraceLines().isEmpty());

    // An autostart folder that cannot be made is traced.
    WriteFile(config + "/blocked", "a file, not a folder");
    qputenv("XDG_CONFIG_HOME", (config + "/blocked").toUtf8());
    AddRunEntry();
    // The failure is written to the trace file as this exact text with CRLF line ends.
    EXPECT_EQ(platform::ReadAllText(TraceFilePath()),
              "Error while writing into registry. \r\nReason: Path not found  76\r\n");
}
