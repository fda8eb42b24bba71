/*
 * Checks StrUtil and TextConverter against fixed inputs: which texts can be one item name, how
 * '>'-joined tree keys split into fields, the last part of a path, single-pass replacement, email
 * address checks, a folder write probe that really writes, and percent decoding of paths for
 * display. Only the write probe touches the disk, and only inside a fresh temp folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <unistd.h>

#include "../support/TestSupport.h"
#include "components/strutil/StrUtil.h"

using namespace testing_support;

TEST(StrUtil, IsValidNameRefusesWhatCannotBeOneName) {
    StrUtil u;
    // Lengths up to 255 pass and 256 fails. C0 controls, DEL and C1 controls are refused, but
    // U+00A0 is not. Backslash and '<' are accepted; only '/' and '>' are refused as separators.
    struct {
        QString name;
        bool valid;
    } cases[] = {{"report.txt", true},
                 {"a b", true},
                 {"back\\slash", true},
                 {QString::fromUtf8("\xC3\xA9t\xC3\xA9"), true},
                 {"", false},
                 {".", false},
                 {"..", false},
                 {"a/b", false},
                 {"/", false},
                 {QString("a") + QChar(0), false},
                 {"tab\tname", false},
                 {"line\nbreak", false},
                 {QString(QChar(0x7F)), false},
                 {QString(255, 'x'), true},
                 {QString(256, 'x'), false},
                 {"...", true},
                 // ">" joins a tree key's fields; C1 controls end at U+009F.
                 {"a>b", false},
                 {QString("a") + QChar(0x80), false},
                 {QString("a") + QChar(0x9F), false},
                 {QString("a") + QChar(0xA0) + "b", true},
                 {"<a>", false},
                 {"a<b", true}};
    for (auto& c : cases) EXPECT_EQ(u.IsValidName(c.name), c.valid) << c.name.toStdString();
}

TEST(StrUtil, KeyFieldsAndPathParts) {
    StrUtil u;
    // Six '>'-joined fields, numbered from 0: field 3 is the plain path and field 5 the escaped
    // path.
    QString key = "x>Mon, 01 Jan 2024 10:00:00 GMT>1234>/users/a/Files/d/f.txt>y>%2Fusers%2Fa";
    EXPECT_EQ(u.GetKeyField(1, key), "Mon, 01 Jan 2024 10:00:00 GMT");
    EXPECT_EQ(u.GetKeyField(2, key), "1234");
    EXPECT_EQ(u.GetKeyField(3, key), "/users/a/Files/d/f.txt");
    EXPECT_EQ(u.GetKeyField(5, key), "%2Fusers%2Fa");
    // An index past the last field, or below zero, gives an empty string rather than failing.
    EXPECT_EQ(u.GetKeyField(6, key), "");
    EXPECT_EQ(u.GetKeyField(-1, key), "");
    // Text with no '>' is read as field 3 alone, so a bare path serves as a key and other fields
    // come back empty.
    EXPECT_EQ(u.GetKeyField(3, "/users/a/Files/"), "/users/a/Files/");
    EXPECT_EQ(u.GetKeyField(2, "/users/a/Files/"), "");
    QStringList parts;
    // SplitText returns the number of parts and fills the list.
    EXPECT_EQ(u.SplitText(key, ">", parts), 6);
    EXPECT_EQ(parts[4], "y");

    struct {
        QString path, sep, last;
    } paths[] = {{"/users/a/Files/d/f.txt", "/", "f.txt"},
                 {"/users/a/Files/d/", "/", "d"},
                 {"name", "/", "name"},
                 {"/home/u/x", "\\", "/home/u/x"}};
    // A trailing separator is ignored ("d/" gives "d"); with no separator present, the whole text
    // is returned.
    for (auto& p : paths) EXPECT_EQ(u.GetLastPathPart(p.path, p.sep), p.last);
}

TEST(StrUtil, ReplaceAllScansOnce) {
    StrUtil u;
    EXPECT_EQ(u.ReplaceAll("a//b", "//", "/"), "a/b");
    // Replaced text is not scanned again: "a///b" matches at the first "//" only, leaving "/" +
    // "/b".
    EXPECT_EQ(u.ReplaceAll("a///b", "//", "/"), "a//b");
    EXPECT_EQ(u.ReplaceAll("a////b", "//", "/"), "a//b");
    EXPECT_EQ(u.ReplaceAll("12-31-2024", "-", "/"), "12/31/2024");
    // An empty pattern leaves the text unchanged instead of looping.
    EXPECT_EQ(u.ReplaceAll("abc", "", "x"), "abc");
}

TEST(StrUtil, EmailAddresses) {
    StrUtil u;
    struct {
        QString text;
        bool ok;
    } cases[] = {{"ann@example.com", true},     {"a.b+c@mail.example.org", true},
                 {"ann@example", false},        {"@example.com", false},
                 {"ann@@example.com", false},   {"ann example@x.com", false},
                 {"ann@exa mple.com", false},   {"ann@example.com\r\nBcc: x@y.z", false},
                 {"", false},                   {"ann@-example.com", false}};
    for (auto& c : cases) EXPECT_EQ(u.IsEmailAddress(c.text), c.ok) << c.text.toStdString();
}

TEST(StrUtil, IsFolderWritableProbesForReal) {
    StrUtil u;
    QString dir = NewTempFolder();
    EXPECT_TRUE(u.IsFolderWritable(dir));
    EXPECT_TRUE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "the probe file must be removed";
    // A missing path, a regular file and an empty path all report not writable.
    EXPECT_FALSE(u.IsFolderWritable(dir + "/missing"));
    WriteFile(dir + "/file", "x");
    EXPECT_FALSE(u.IsFolderWritable(dir + "/file"));
    EXPECT_FALSE(u.IsFolderWritable(""));
    QString ro = dir + "/ro";
    QDir().mkdir(ro);
    // Owner may only read and enter, so the probe's write fails for non-root users.
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
    // root can write anywhere; the probe must then say so.
    EXPECT_EQ(u.IsFolderWritable(ro), ::geteuid() == 0);
}

TEST(TextConverter, PathsAreDecodedForDisplay) {
    TextConverter t;
    EXPECT_EQ(t.ConvertPath("/users/a/Files/My%20Docs/caf%C3%A9.txt"),
              QString::fromUtf8("/users/a/Files/My Docs/caf\xC3\xA9.txt"));
    // A '%' not followed by two hex digits is left as it is.
    EXPECT_EQ(t.ConvertPath("100% sure/"), "100% sure/");
    EXPECT_EQ(t.ConvertPath("plain"), "plain");
}
