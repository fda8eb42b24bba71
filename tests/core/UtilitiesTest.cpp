/*
 * Checks the size formatter and parser, the version queries, the remote-path, byte-field and
 * pointer helpers, exclusion matching, and local folder removal. Each test compares results and
 * the trace lines the code writes through TraceLines. Locale and OS version are global settings
 * that some tests change and then set back to their defaults. The exclusion lists are globals that
 * one test fills and leaves filled. The removal tests build real folder trees in temporary folders
 * and look at what survives.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/Scheduler.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/LocalFolders.h"
#include "platform/Locale.h"
#include "platform/OsVersion.h"
#include "platform/VbError.h"

using namespace testing_support;

// The unit changes only when the count is strictly above a boundary, so 1024 stays "1,024.00 B"
// while 1025 becomes "1.00 KB". 1152 / 1024 = 1.125 shows that a half is rounded up to "1.13".
TEST(Utilities, GetProperSizeValueUnitsAndBoundaries) {
    struct Case {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "0.00 B"},           {1023, "1,023.00 B"},
        {1024, "1,024.00 B"},    {1025, "1.00 KB"},
        {1536, "1.50 KB"},       {1048576, "1,024.00 KB"},
        {1048577, "1.00 MB"},    {1073741824, "1,024.00 MB"},
        {1073741825, "1.00 GB"}, {5497558138880.0, "5,120.00 GB"},
        {-5, "-5.00 B"},         {1152, "1.13 KB"},  // 1.125: halves go up
    };
    for (const Case& c : cases) EXPECT_EQ(GetProperSizeValue(c.bytes), c.text) << c.bytes;
    // None of the finite cases writes a trace line; only the overflow below does.
    EXPECT_TRUE(TraceLines().isEmpty());
    // Infinity takes the error path, which answers "0 KB" and traces one overflow line.
    EXPECT_EQ(GetProperSizeValue(std::numeric_limits<double>::infinity()), "0 KB");
    EXPECT_EQ(TraceLines(), QStringList({"Error in GetProperSizeValue Overflow"}));
}

// Whole byte counts take a shorter way to their text than other numbers; the text is the
// general formatter's, under locales with other separators, grouping and leading zeros, at the
// unit boundaries, at halves of a hundredth, up to the largest counts that take the shorter way,
// and over a sweep of counts of every magnitude.
TEST(Utilities, GetProperSizeValueOfWholeBytesIsTheGeneralFormattersText) {
    const auto general = [](double bytes) {
        const double kb = 1024.0, mb = kb * 1024, gb = mb * 1024;
        if (bytes > gb) return platform::FormatNumber(bytes / gb, 2) + " GB";
        if (bytes > mb) return platform::FormatNumber(bytes / mb, 2) + " MB";
        if (bytes > kb) return platform::FormatNumber(bytes / kb, 2) + " KB";
        return platform::FormatNumber(bytes, 2) + " B";
    };
    // Boundary counts on both sides of each unit, counts around 1e13, fractions, and negative
    // zero.
    std::vector<double> sizes = {0,          1,           5,          999,           1000,
                                 1023,       1024,        1025,       1029,          1034,
                                 1152,       10239,       999999,     1048575,       1048576,
                                 1048577,    1053818,     1073741823, 1073741824,    1073741825,
                                 1078110208, 99999999999, 1e12,       1099511627776, 9.99e12,
                                 1e13 - 1,   1e13,        1e13 + 1,   4.5e15,        1536.5,
                                 0.25,       -0.0};
    // A hundredth's half in each unit: 100 * n / unit ends in exactly .5.
    for (double unit : {1024.0, 1048576.0, 1073741824.0})
        for (double k : {1.0, 7.0, 1023.0, 9000.0}) sizes.push_back(unit * k + unit / 200);
    // A fixed seed keeps the 20000-value sweep the same on every run.
    std::mt19937_64 rng(27);
    for (int i = 0; i < 20000; ++i) {
        // digits runs from 1 to 13, so each value is below 10^digits and the sweep covers every
        // magnitude up to just under 1e13.
        const int digits = 1 + int(rng() % 13);
        sizes.push_back(double(rng() % qint64(std::pow(10.0, digits))));
    }
    // Four locales: the default, a swapped comma/dot one, one with group size 0 and no leading
    // zero, and one with multi-character separators and groups of two. 0.25 checks the
    // leading-zero setting.
    platform::LocaleSettings german;
    german.decimalSeparator = ",";
    german.thousandSeparator = ".";
    platform::LocaleSettings plain;
    plain.thousandSeparator = "'";
    plain.groupSize = 0;
    plain.leadingZero = false;
    platform::LocaleSettings wide;
    wide.decimalSeparator = " dec ";
    wide.thousandSeparator = " ";
    wide.groupSize = 2;
    wide.leadingZero = false;
    for (const platform::LocaleSettings& l : {platform::LocaleSettings(), german, plain, wide}) {
        platform::SetLocale(l);
        for (double bytes : sizes)
            ASSERT_EQ(GetProperSizeValue(bytes), general(bytes))
                << QString::number(bytes, 'f', 2).toStdString() << " under "
                << l.decimalSeparator.toStdString();
    }
    // Puts the default locale back so the fixed text below and later tests see default grouping.
    platform::SetLocale(platform::LocaleSettings());
    // 9999999999999 / 1073741824 = 9313.2257..., which prints as "9,313.23 GB".
    EXPECT_EQ(GetProperSizeValue(1e13 - 1), "9,313.23 GB");
    EXPECT_TRUE(TraceLines().isEmpty());
}

// A number, one space and a unit read in any case: "2 gb" gives 2 * 1073741824. Grouped numbers
// like "1,024.00" are read. An unknown unit, a missing number, a leading space or a double space
// give 0 without a trace. Only a non-numeric number traces a type mismatch.
TEST(Utilities, GetSizeinBytesReadsSizeTexts) {
    struct Case {
        const char* text;
        double bytes;
    } cases[] = {
        {"1.50 KB", 1536},
        {"12 MB", 12582912},
        {"7 B", 7},
        {"1,024.00 B", 1024},
        {"2 gb", 2147483648.0},
        {"5 TB", 0},
        {"GB", 0},
        {" 5 GB", 0},
        {"", 0},
        {"5  GB", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetSizeinBytes(c.text), c.bytes) << c.text;
    EXPECT_TRUE(TraceLines().isEmpty());
    EXPECT_EQ(GetSizeinBytes("abc GB"), 0);
    EXPECT_EQ(TraceLines(), QStringList({"Error in GetSizeinBytes. Type mismatch"}));
}

// Only platform 2 with version 5.1 counts as XP; 5.2, 6.1 and platform 1 do not.
TEST(Utilities, VersionAnswers) {
    struct Case {
        long platformId, major, minor;
        bool xp;
    } cases[] = {{2, 5, 1, true}, {2, 5, 2, false}, {2, 6, 1, false}, {1, 4, 10, false}};
    for (const Case& c : cases) {
        platform::SetOsVersion({c.platformId, c.major, c.minor});
        EXPECT_EQ(IsXP(), c.xp) << c.major << "." << c.minor;
        EXPECT_EQ(getVersion(), c.platformId);
        EXPECT_EQ(getMajorVersion(), c.major);
        EXPECT_EQ(getMinorVersion(), c.minor);
    }
    // An empty version setting makes getMajorVersion report 10.
    platform::SetOsVersion({});
    EXPECT_EQ(getMajorVersion(), 10);
    EXPECT_EQ(GetWindowDir(), "/etc");
}

// The first "/Files/" in exact case splits the path, so "/users/x/Files/a/Files/b" gives
// "a/Files/b". A lowercase "files" gives the text from character 7 on. "abc" gives empty text.
TEST(Utilities, RemotePathsFieldCopiesAndStrings) {
    struct {
        const char* path;
        const char* part;
    } paths[] = {{"/users/name/Files/Docs/a.txt", "Docs/a.txt"},
                 {"/users/name/Files/", ""},
                 {"/users/x/Files/a/Files/b", "a/Files/b"},
                 {"/users/name/files/x", "/name/files/x"},  // exact case only: from character 7
                 {"abc", ""}};
    for (auto& p : paths) {
        EXPECT_EQ(GetRemotePath(p.path, true), p.part);
        EXPECT_EQ(GetRemotePath(p.path, false), p.part);  // the converter keeps remote paths
    }

    struct {
        QString text;
        long n;
        QByteArray before, after;
    } fields[] = {
        {"ab", 8, QByteArray(8, 'x'), QByteArray("a\0b\0\0\0\0\0", 8)},
        {"abcdef", 8, QByteArray(8, 'x'), QByteArray("a\0b\0c\0\0\0", 8)},
        {"", 8, QByteArray(8, 'x'), QByteArray(8, 'x')},  // left alone
        {QString(QChar(0x20AC)), 6, QByteArray(6, 'x'), QByteArray("\xAC\x20\0\0\0\0", 6)},
    };
    // Each field starts as 'x' bytes, so the empty-text case shows that an empty string writes
    // nothing at all.
    for (auto& f : fields) {
        QByteArray field = f.before;
        StrToByteArray(f.text, field, f.n);
        EXPECT_EQ(field, f.after) << f.text.toStdString();
    }
    // Asking for more bytes than the field holds raises VbError.
    QByteArray shortField(4, 'x');
    EXPECT_THROW(StrToByteArray("ab", shortField, 8), VbError);

    EXPECT_EQ(PtrToString(nullptr), "");
    EXPECT_EQ(PtrToString(u"tip text"), "tip text");

    // Id 31 answers the short date pattern of the current locale; an unknown id answers empty
    // text.
    EXPECT_EQ(Scheduler->GetLocaleString(31), "M/d/yyyy");
    EXPECT_EQ(Scheduler->GetLocaleString(123456), "");
    platform::LocaleSettings l;
    l.shortDatePattern = "dd/MM/yyyy";
    platform::SetLocale(l);
    EXPECT_EQ(Scheduler->GetLocaleString(31), "dd/MM/yyyy");
    platform::SetLocale({});
}

// The first call, made while both lists are empty, shows that one trailing separator is cut from
// the caller's string, since path is passed by reference. The lists set below are globals and stay
// set after this test.
TEST(Utilities, IsExcludedDropsOneTrailingSeparatorAndMatchesLists) {
    QString path = "/home/u/Docs/";
    EXPECT_FALSE(IsExcluded(path, "Folder"));  // the lists start empty
    EXPECT_EQ(path, "/home/u/Docs");
    strExcludedFolderPaths = "/home/u/docs1\n";
    // The padded, uppercase entry matches "a.tmp" and "a.tmp.bak" but not a folder named "x.tmp"
    // higher in the path. The kind must be exactly "File" or "Folder"; "file" matches nothing.
    colExcludedFileNames.Add(" .TMP ");
    struct Case {
        QString path, kind;
        bool excluded;
    } cases[] = {
        {"/HOME/U/Docs/", "Folder", true},  {"/home/u/Docs", "File", false},
        {"/home/u/Docsx", "Folder", false}, {"/x/a.tmp", "File", true},
        {"/x/a.tmp.bak", "File", true},     {"/x.tmp/a", "File", false},
        {"/x/a.tmp", "Folder", false},      {"/x/a.tmp", "file", false},
    };
    for (Case& c : cases) EXPECT_EQ(IsExcluded(c.path, c.kind), c.excluded) << c.path.toStdString();
}

namespace {
// Permission bits of the path itself, not of a link target, since lstat does not follow links; -1
// when the path does not exist.
int mode(const QString& p) {
    struct stat st;
    return ::lstat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
}  // namespace

// The tree holds a hidden file, a read-only file, a folder without write rights, and links to a
// folder and a file outside it. Removal must clear all of these while leaving the link targets
// alone.
TEST(RemoveLocalDir, RemovesTheTreeDepthFirstWithoutFollowingLinks) {
    const QString root = NewTempFolder() + "/ORVANETEMP";
    const QString outside = NewTempFolder();
    WriteFile(outside + "/precious.txt", "keep");
    WriteFile(root + "/a.txt", "1");
    WriteFile(root + "/.hidden", "2");
    WriteFile(root + "/sub/deeper/b.txt", "3");
    WriteFile(root + "/sub/readonly.txt", "4");
    QFile::setPermissions(root + "/sub/readonly.txt", QFile::ReadOwner);
    ::chmod(QFile::encodeName(root + "/sub/deeper").constData(), 0500);  // no write right
    QFile::link(outside, root + "/link-to-folder");
    QFile::link(outside + "/precious.txt", root + "/sub/link-to-file");
    ::chmod(QFile::encodeName(outside).constData(), 0700);

    // A trailing separator on the path is accepted.
    EXPECT_TRUE(Transfer->Trf_RemoveLocalDir(root + "/"));
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_EQ(FileBytes(outside + "/precious.txt"), QByteArray("keep"));
    EXPECT_EQ(mode(outside), 0700);
    QStringList trace = TraceLines();
    EXPECT_EQ(trace.first(), "Enter Trf_RemoveLocalDir " + root + "/");
    EXPECT_EQ(trace.last(), "Exit Trf_RemoveLocalDir True");
    // Three successful exits, one per real folder (root, sub, deeper). The linked folder is not
    // walked as a folder.
    EXPECT_EQ(trace.filter("Exit Trf_RemoveLocalDir True").size(), 3);  // root, sub, deeper
    // Error lines begin with a number and two spaces; a clean run writes none.
    EXPECT_TRUE(trace.filter(QRegularExpression("^\\d+  ")).isEmpty());
}

// A missing folder traces error 76. The root and an empty path are refused with error 5. In every
// case the exit line reports False.
TEST(RemoveLocalDir, MissingFolderRootAndLinkInItsPlace) {
    const QString dir = NewTempFolder();
    struct Case {
        QString path;
        bool result;
        QString errorLine;
    } cases[] = {
        {dir + "/missing", false, "76  Path not found"},
        {"/", false, "5  The root folder is never removed"},
        {"", false, "5  The root folder is never removed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Transfer->Trf_RemoveLocalDir(c.path), c.result) << c.path.toStdString();
        QStringList t = TraceLines();
        // At least the enter line, the error line and the exit line.
        ASSERT_GE(t.size(), 3);
        EXPECT_EQ(t[t.size() - 2], c.errorLine);
        EXPECT_EQ(t.last(), "Exit Trf_RemoveLocalDir False");
    }
    WriteFile(dir + "/target/keep.txt", "k");
    QFile::link(dir + "/target", dir + "/link");
    // A link standing in the folder's place is removed as a link; the folder it points to keeps
    // its file.
    EXPECT_TRUE(Transfer->Trf_RemoveLocalDir(dir + "/link"));
    EXPECT_FALSE(QFileInfo(dir + "/link").isSymLink());
    EXPECT_EQ(FileBytes(dir + "/target/keep.txt"), QByteArray("k"));
    // A relative path is taken from the program folder.
    WriteFile(AppPath() + "/ORVANETEMP/x.txt", "x");
    EXPECT_TRUE(Transfer->Trf_RemoveLocalDir("ORVANETEMP"));
    EXPECT_FALSE(QFileInfo::exists(AppPath() + "/ORVANETEMP"));
}

// The refusal hook makes one file undeletable. Everything else goes, the folders holding that file
// stay, and the call still returns true.
TEST(RemoveLocalDir, AFileThatCannotGoStaysWithItsFoldersAndTheRunStillSucceeds) {
    const QString root = NewTempFolder() + "/t";
    WriteFile(root + "/held/busy.txt", "b");
    WriteFile(root + "/held/free.txt", "f");
    WriteFile(root + "/other.txt", "o");
    platform::SetRemovalRefusal([](const QString& p) { return p.endsWith("/busy.txt"); });
    EXPECT_TRUE(Transfer->Trf_RemoveLocalDir(root));
    // Clears the hook so later removals are not refused.
    platform::SetRemovalRefusal({});
    EXPECT_TRUE(QFile::exists(root + "/held/busy.txt"));
    EXPECT_FALSE(QFile::exists(root + "/held/free.txt"));
    EXPECT_FALSE(QFile::exists(root + "/other.txt"));
    QStringList t = TraceLines();
    // Each level traces its last error: the folders that could not be emptied.
    EXPECT_EQ(t.filter(QRegularExpression("^\\d+  ")),
              QStringList({"75  Path/File access error", "75  Path/File access error"}));
    EXPECT_EQ(t.last(), "Exit Trf_RemoveLocalDir True");
}
