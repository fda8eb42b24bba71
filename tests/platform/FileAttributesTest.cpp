// File attributes on a real file system: read-only, hidden, folder and the archive mark.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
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

namespace {
const QDateTime kOldTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

void setModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}
}  // namespace

TEST(FileAttributes, AnyChangeToTheFileSetsTheArchiveMark) {
    struct Case {
        const char* what;
        QByteArray content;
        bool keepOldTime;  // the change leaves the modification time as it was
    } cases[] = {
        {"same size, new time", "54321", false},
        {"other size, same time", "123456", true},
        {"emptied", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = NewTempFolder() + "/data.bin";
        WriteFile(file, "12345");
        // An old time, so that the write below gives the file another one however soon it comes.
        setModified(file, kOldTime);
        SetFileAttributes(file, kAttrNormal);
        ASSERT_EQ(GetFileAttributes(file), kAttrNormal);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        if (c.keepOldTime) setModified(file, kOldTime);
        EXPECT_EQ(GetFileAttributes(file), kAttrArchive);
    }

    // A file replaced by another one of the same name carries no mark of ours.
    const QString dir = NewTempFolder();
    WriteFile(dir + "/doc.txt", "v1");
    setModified(dir + "/doc.txt", kOldTime);
    SetFileAttributes(dir + "/doc.txt", kAttrNormal);
    WriteFile(dir + "/new.txt", "v2");
    setModified(dir + "/new.txt", kOldTime);
    ASSERT_TRUE(QFile::remove(dir + "/doc.txt"));
    ASSERT_TRUE(QFile::rename(dir + "/new.txt", dir + "/doc.txt"));
    EXPECT_EQ(GetFileAttributes(dir + "/doc.txt"), kAttrArchive);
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
