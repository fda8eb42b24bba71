// File attributes on a real file system: read-only, hidden, folder and the archive mark.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "../support/TestSupport.h"
#include "platform/FileAttributes.h"
#include "platform/VbError.h"

using namespace testing_support;
using namespace platform;

TEST(FileAttributes, BitsFollowTheEntry) {
    const QString dir = NewTempFolder();
    WriteFile(dir + "/plain.txt", "x");
    WriteFile(dir + "/.hidden", "x");
    QDir().mkpath(dir + "/folder");
    WriteFile(dir + "/locked.txt", "x");
    ASSERT_EQ(::chmod(QFile::encodeName(dir + "/locked.txt").constData(), 0444), 0);

    struct Case {
        QString name;
        int attrs;
    } cases[] = {
        {"plain.txt", kAttrArchive},
        {".hidden", kAttrHidden | kAttrArchive},
        {"folder", kAttrDirectory | kAttrArchive},
        {"locked.txt", kAttrReadOnly | kAttrArchive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir + "/" + c.name;
        EXPECT_EQ(GetFileAttributes(path), c.attrs);
        // Clearing the archive mark keeps the other bits; setting it again brings it back.
        SetFileAttributes(path, c.attrs & ~kAttrArchive);
        EXPECT_EQ(GetFileAttributes(path), c.attrs & ~kAttrArchive);
        SetFileAttributes(path, c.attrs);
        EXPECT_EQ(GetFileAttributes(path), c.attrs);
    }

    // Read-only is the owner's write permission, both ways; hidden and folder bits cannot be set.
    SetFileAttributes(dir + "/plain.txt", kAttrReadOnly | kAttrHidden | kAttrDirectory);
    EXPECT_EQ(GetFileAttributes(dir + "/plain.txt"), kAttrReadOnly);
    SetFileAttributes(dir + "/locked.txt", kAttrNormal);
    EXPECT_TRUE(QFileInfo(dir + "/locked.txt").permissions() & QFile::WriteOwner);
    EXPECT_EQ(GetFileAttributes(dir + "/locked.txt"), kAttrNormal);
}

TEST(FileAttributes, AnyChangeToTheFileSetsTheArchiveMark) {
    const QString file = NewTempFolder() + "/data.bin";
    WriteFile(file, "12345");
    SetFileAttributes(file, kAttrNormal);
    ASSERT_EQ(GetFileAttributes(file), kAttrNormal);
    // Same size, new content.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("54321");
    f.close();
    EXPECT_EQ(GetFileAttributes(file), kAttrArchive);
}

TEST(FileAttributes, EntriesThatCannotBeRead) {
    const QString dir = NewTempFolder();
    struct Case {
        QString path;
        int number;
    } cases[] = {
        {dir + "/missing.txt", 53},
        {dir + "/no/such/file.txt", 76},
        {"", 53},
        {"/proc/self/status", 75},  // no extended attributes there
    };
    for (const Case& c : cases) {
        try {
            GetFileAttributes(c.path);
            ADD_FAILURE() << c.path.toStdString() << " raised nothing";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number, c.number) << c.path.toStdString();
        }
    }
}
