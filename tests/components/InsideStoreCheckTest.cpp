// The check that a chosen folder lies inside the backup store (before a restore or a new folder
// writes there), made by the store's owner rather than root, who may read every folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <thread>
#include <vector>

#include "../support/TestSupport.h"
#include "components/engine/ServiceEngine.h"

namespace {
QByteArray raw(const QString& path) {
    return QFile::encodeName(path);
}
}  // namespace

// A folder of the store that its owner may enter and write but not read (mode 0300), a folder
// below it, and a link to it lie inside the store all the same; so does every folder of a store
// whose own folder has that mode: the check needs only to reach a folder and the folders above
// it. It runs on a thread that takes the owner's user id alone (root's other threads keep
// theirs); a user other than root runs it as itself.
TEST(InsideStoreCheck, AFolderItsOwnerMayEnterButNotReadLiesInsideTheStore) {
    const bool root = ::geteuid() == 0;
    const uid_t uid = root ? 4242 : ::geteuid();
    const gid_t gid = root ? 4343 : ::getegid();
    const QString base = testing_support::NewFolderOthersCanReach();
    ASSERT_FALSE(base.isEmpty());
    const QString store = base + "/store", files = store + "/users/ann/Files";
    const QString secret = files + "/Secret", inner = secret + "/Inner";
    const QString outside = base + "/outside", link = base + "/to-secret";
    ASSERT_TRUE(QDir().mkpath(inner));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_EQ(::symlink(raw(secret).constData(), raw(link).constData()), 0);
    for (const QString& f :
         {store, store + "/users", store + "/users/ann", files, secret, inner, outside, link})
        ASSERT_EQ(::lchown(raw(f).constData(), uid, gid), 0) << f.toStdString();
    SetEngineStoreFolder(store);

    struct Case {
        QString folder;
        bool inside;
    };
    const std::vector<Case> cases = {{store, true}, {files, true}, {secret, true},
                                     {inner, true}, {link, true},  {outside, false}};
    // The folder of mode 0300: one inside the store, then the store's own.
    for (const QString& locked : {secret, store}) {
        SCOPED_TRACE(locked.toStdString());
        ASSERT_EQ(::chmod(raw(locked).constData(), 0300), 0);
        std::vector<int> got;
        bool tookId = false, lockedReadable = true;
        std::thread owner([&] {
            // Raw calls: the C library's would change the ids of every thread of the process.
            if (root && (::syscall(SYS_setgroups, 0, nullptr) != 0 ||
                         ::syscall(SYS_setresgid, gid, gid, gid) != 0 ||
                         ::syscall(SYS_setresuid, uid, uid, uid) != 0))
                return;
            tookId = ::geteuid() == uid;
            if (DIR* d = ::opendir(raw(locked).constData())) {
                ::closedir(d);
            } else {
                lockedReadable = false;
            }
            for (const Case& c : cases) got.push_back(IsInsideEngineStore(c.folder) ? 1 : 0);
        });
        owner.join();
        // The folders stay the owner's to remove.
        ::chmod(raw(locked).constData(), 0700);
        ASSERT_TRUE(tookId) << "the thread did not take the user id " << uid;
        ASSERT_FALSE(lockedReadable) << "the owner reads the folder of mode 0300: no case to check";
        ASSERT_EQ(got.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(got[i] == 1, cases[i].inside) << cases[i].folder.toStdString();
    }
}
