// The files the client replaces through a temporary and a rename are looked at by one rule
// before they are replaced, whichever writer replaces them: a symbolic link in the file's place
// is followed (the file it leads to gets the new content and the link stays) or refused, never
// replaced by a file of the writer's own; a file the writer may not write stays as it is; and a
// file that is replaced keeps its owner, group and permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/Scheduler.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/FlagFiles.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

using namespace testing_support;

namespace {

constexpr uid_t kNobody = 65534;

QByteArray raw(const QString& path) {
    return QFile::encodeName(path);
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::lstat(raw(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// What every writer finds in the file before it writes: a UTF-16 flag line, which the settings
// writer reads as a line of no section.
const QByteArray kOld = QByteArray("\xFF\xFE", 2) + platform::ToUtf16LE("1\r\n");

struct Writer {
    const char* what;
    bool followsLinks;  // a link is followed; otherwise it is refused
    // Writes new content to the file at the path; true when the writer says it did.
    std::function<bool(const QString&)> write;
};

const Writer kWriters[] = {
    {"flag file", true, [](const QString& p) { return platform::WriteFirstChar(p, "2"); }},
    {"scheduler status file", true,
     [](const QString& p) {
         // The writer says nothing; what the file holds afterwards tells.
         Scheduler->sch_changefiledata("status 2", p, true);
         return FileBytes(p) == "status 2\r\n";
     }},
    {"settings file", true,
     [](const QString& p) { return platform::WritePrivateProfileString("S", "k", "new", p); }},
    {"text file", false,
     [](const QString& p) {
         return VbErrorNumberOf([&] { platform::WriteAllUtf16(p, "new"); }) == 0;
     }},
};

// A folder that another user may write into, for the cases where the writer is that user.
QString sharedFolder() {
    const QString folder = NewTempFolder();
    ::chmod(raw(folder).constData(), 0777);
    return folder;
}

// Runs the write as the user nobody in a child process: 1 when it said it wrote, 0 when not.
int writeAsNobody(const Writer& w, const QString& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        ::_exit(w.write(path) ? 1 : 0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// A link in the file's place, to a file in another folder: the writers that follow links write
// the file it leads to and leave the link; the others refuse and change nothing. No writer
// puts a file of its own in the link's place, which would leave the old content where the link
// led.
TEST(ReplacedFiles, ALinkInTheFilesPlaceIsFollowedOrRefusedNeverReplaced) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        const QString folder = NewTempFolder(), elsewhere = NewTempFolder();
        const QString path = folder + "/scheduleData.txt", target = elsewhere + "/flag.txt";
        WriteFile(target, kOld);
        ASSERT_EQ(::symlink(raw(target).constData(), raw(path).constData()), 0);
        EXPECT_EQ(w.write(path), w.followsLinks);
        EXPECT_TRUE(QFileInfo(path).isSymLink()) << "the link was replaced";
        EXPECT_EQ(QFileInfo(path).symLinkTarget(), target);
        if (w.followsLinks)
            EXPECT_NE(FileBytes(target), kOld) << "the file the link leads to kept the old content";
        else
            EXPECT_EQ(FileBytes(target), kOld);
        // Nothing is left beside the link or beside its target.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                         QDir::NoDotAndDotDot),
                  QStringList{"scheduleData.txt"});
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                            QDir::NoDotAndDotDot),
                  QStringList{"flag.txt"});
    }
}

// A read-only file (no write permission for the writer) in a folder the writer may write into:
// every writer leaves it byte for byte and says it did not write, as an open for writing would
// be refused. Root may write any file, so as root the writer is another user.
TEST(ReplacedFiles, AFileTheWriterMayNotWriteIsLeftAsItIs) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        const QString path = sharedFolder() + "/scheduleData.txt";
        WriteFile(path, kOld);
        ASSERT_EQ(::chmod(raw(path).constData(), 0444), 0);
        const ino_t before = inodeOf(path);
        if (::geteuid() == 0)
            EXPECT_EQ(writeAsNobody(w, path), 0);
        else
            EXPECT_FALSE(w.write(path));
        EXPECT_EQ(FileBytes(path), kOld);
        EXPECT_EQ(inodeOf(path), before) << "the file was replaced";
    }
}

// A file of another user that root rewrites (the kept password as well) stays that user's, with
// its group and permission bits.
TEST(ReplacedFiles, AReplacedFileKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    std::vector<Writer> writers(std::begin(kWriters), std::end(kWriters));
    writers.push_back({"kept password", false, [](const QString&) {
                           return WritePathFile("alice", Transfer->EncryptPwd("new-pw"), 1);
                       }});
    platform::CreateOwnerOnlyFolder(DataFolder());
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        const bool kept = QString(w.what) == "kept password";
        QString path = NewTempFolder() + "/scheduleData.txt";
        if (kept) {
            ASSERT_TRUE(WritePathFile("alice", Transfer->EncryptPwd("old-pw"), 1));
            path = DataFolder() + "/alice/alice.txt";
        } else {
            WriteFile(path, kOld);
        }
        ASSERT_EQ(::chown(raw(path).constData(), kNobody, kNobody), 0);
        const mode_t mode = kept ? 0600 : 0640;
        ASSERT_EQ(::chmod(raw(path).constData(), mode), 0);
        const QByteArray before = FileBytes(path);
        EXPECT_TRUE(w.write(path));
        EXPECT_NE(FileBytes(path), before);
        struct stat st {};
        ASSERT_EQ(::lstat(raw(path).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kNobody);
        EXPECT_EQ(st.st_gid, kNobody);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("alice", true), "new-pw");
}
