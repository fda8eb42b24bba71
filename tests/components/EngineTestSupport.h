/*
 * Test helpers for the engine: a store in a temporary folder with two accounts, an engine signed
 * in to it, repeatable file contents, and a monitor that records what the engine reports into one
 * process-wide script. InstallMonitor makes each monitor the engine asks for a TestMonitor. Each
 * of these appends to Script() and answers with the script's functions, so a test sets those
 * functions before the engine runs and reads the recorded lists afterwards. TestStore points the
 * engine at its folder when it is built, so build it before calling SignedIn.
 */
#pragma once
// A store in a temporary folder and a recording monitor for the engine tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "../support/TestSupport.h"
#include "components/engine/LocalServiceEngine.h"
#include "components/engine/LocalStore.h"
#include "platform/AppPaths.h"

namespace enginetest {

// One UpdateMonitor call as the monitor saw it.
struct MonitorCall {
    // Fields copied, in order, from UpdateMonitor's arguments; its float and long arguments are
    // not kept.
    QString fileName;
    double fileSize, totalFileSize, fileBuff, totalBuffer;
    QString rate;
    short fileProg, totalProg;
    QString elapsed, remaining;
    short engNumber, preCall;
};

// What the monitors of this test process saw, and how they answer.
struct MonitorScript {
    // progress holds every UpdateMonitor call, and refresh, search and del hold the items of the
    // three relay callbacks, each in call order.
    std::vector<MonitorCall> progress;
    QStringList refresh, search, del;
    // Answers: UpdateMonitor returns 0 when this returns false; the relays cancel when theirs
    // return true. Each may also act on the engine (sign out, release it).
    std::function<bool(const MonitorCall&)> goOn = [](const MonitorCall&) { return true; };
    std::function<bool(const QString&)> cancelRefresh = [](const QString&) { return false; };
    std::function<bool(const QString&)> cancelSearch = [](const QString&) { return false; };
    std::function<bool(const QString&)> cancelDelete = [](const QString&) { return false; };
    // Raised by the factory that InstallMonitor sets, once for each monitor made.
    int monitorsCreated = 0;
};

inline MonitorScript& Script() {
    // One script for the whole process: every TestMonitor writes to it and nothing here clears it,
    // so records and answers set by an earlier test stay until a test replaces them.
    static MonitorScript s;
    return s;
}

class TestMonitor : public IEngineMonitor {
public:
    int UpdateMonitor(QString& sFileName, double& dFileSize, double& dTotalFilesize,
                      double& dfileBuff, double& dTotalBuffer, QString& sTrfRate, short& iFileProg,
                      short& iTotalProg, float&, QString& timeelapsed, QString& TimeRemaining,
                      short& engNumber, short& preCall, long) override {
        MonitorCall c{sFileName, dFileSize,  dTotalFilesize, dfileBuff,     dTotalBuffer, sTrfRate,
                      iFileProg, iTotalProg, timeelapsed,    TimeRemaining, engNumber,    preCall};
        Script().progress.push_back(c);
        // A file name of "?stop", in any case, continues at once after the call is recorded,
        // without asking goOn.
        if (sFileName.toLower() == QLatin1String("?stop")) return 1;
        return Script().goOn(c) ? 1 : 0;
    }
    bool updateDelProgress(const QString& sItem) override {
        Script().del << sItem;
        return Script().cancelDelete(sItem);
    }
    bool updateSearchProgress(const QString& sItem) override {
        Script().search << sItem;
        return Script().cancelSearch(sItem);
    }
    bool updateRefresh(const QString& sItem) override {
        Script().refresh << sItem;
        return Script().cancelRefresh(sItem);
    }
};

inline void InstallMonitor() {
    SetEngineMonitorFactory([]() -> std::unique_ptr<IEngineMonitor> {
        ++Script().monitorsCreated;
        return std::make_unique<TestMonitor>();
    });
}

// Sets a file's modified time (seconds since 1970, UTC).
inline void SetMtime(const QString& path, qint64 secs) {
    struct timespec ts[2];
    ts[0].tv_sec = secs;
    ts[0].tv_nsec = 0;
    ts[1] = ts[0];
    // Sets the access time and the modified time alike; with AT_SYMLINK_NOFOLLOW a link gets the
    // times itself rather than its target. A failure is not reported.
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), ts, AT_SYMLINK_NOFOLLOW);
}

// Bytes from a 32-bit xorshift step (shifts 13, 17, 5) started from a constant plus seed, keeping
// the low byte of each state; the same size and seed give the same bytes on every run.
inline QByteArray Pattern(qint64 size, int seed) {
    QByteArray b(size, '\0');
    quint32 x = 2463534242u + quint32(seed);
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x & 0xFF);
    }
    return b;
}

// alice's password as TestStore stores it, and the default that SignedIn uses.
inline const QString kPassword = QStringLiteral("secret-pw-1");

// A store in a temporary folder with the accounts "alice" (2 GB) and "bob".
struct TestStore {
    QString folder;
    // Declared after folder, so store is built with folder already set.
    LocalStore store;

    TestStore() : folder(testing_support::NewTempFolder() + "/store"), store(folder) {
        QString err;
        EXPECT_TRUE(store.Create(&err)) << err.toStdString();
        // 2LL << 30 is 2147483648 bytes (2 GiB); bob gets 1 GiB.
        add("alice", kPassword, AccountStatus::Active, 2LL << 30);
        add("bob", QStringLiteral("bobs-password"), AccountStatus::Active, 1LL << 30);
        // Every engine made after this uses this store.
        SetEngineStoreFolder(folder);
    }
    void add(const QString& name, const QString& pw, AccountStatus st, qint64 quota,
             bool sub = false) {
        StoreAccount a;
        a.name = name;
        // The password is stored only as a hash; the e-mail is the name followed by @example.org.
        a.passwordHash = LocalStore::HashPassword(pw);
        a.email = name + "@example.org";
        a.quotaBytes = quota;
        a.status = st;
        a.subAccount = sub;
        QString err;
        EXPECT_TRUE(store.AddAccount(a, &err)) << err.toStdString();
    }
    QString files(const QString& account = "alice") const {
        // An account keeps its current files under users/<name>/Files and its earlier versions
        // under users/<name>/Versions.
        return folder + "/users/" + account + "/Files";
    }
    QString versions(const QString& account = "alice") const {
        return folder + "/users/" + account + "/Versions";
    }
    // Writes a file below the account's files root ("docs/a.txt").
    QString put(const QString& rel, const QByteArray& bytes, qint64 mtime = 1709634030,
                const QString& account = "alice") const {
        QString path = files(account) + "/" + rel;
        testing_support::WriteFile(path, bytes);
        // Writing the file sets its modified time to now, so the fixed time has to be set after
        // the write.
        SetMtime(path, mtime);
        return path;
    }
    void mkdir(const QString& rel, const QString& account = "alice") const {
        QDir().mkpath(files(account) + "/" + rel);
    }
};

// An engine signed in as alice, initialised with the test's program folder.
inline std::unique_ptr<LocalServiceEngine> SignedIn(const QString& user = "alice",
                                                    const QString& pw = kPassword) {
    auto e = std::make_unique<LocalServiceEngine>();
    // Init takes these as variables rather than literals, hence the locals; the app name matches
    // the one DataFolder appends.
    QString folder = platform::ProgramFolder(), u = user, app = "OrvaneQM";
    int mode = 1;
    e->Init(folder, mode, u, app);
    // A failed sign-in is only recorded as a test failure; the engine is returned either way.
    EXPECT_TRUE(e->Login(user, pw, false)) << e->GetErrorText().toStdString();
    return e;
}

inline QString DataFolder() {
    return platform::ProgramFolder() + "/OrvaneQM";
}

// Every file below a folder, as relative path -> bytes (links listed as "->target").
inline std::map<QString, QByteArray> Tree(const QString& root) {
    // The map keeps paths sorted, so two trees compare equal whatever order the folder listing
    // gave.
    std::map<QString, QByteArray> out;
    std::function<void(const QString&)> walk = [&](const QString& rel) {
        QDir d(root + (rel.isEmpty() ? QString() : "/" + rel));
        for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot)) {
            QString r = rel.isEmpty() ? fi.fileName() : rel + "/" + fi.fileName();
            // Checked before isDir, so a link to a folder is listed as its target and never
            // walked.
            if (fi.isSymLink())
                out[r] = "->" + fi.symLinkTarget().toUtf8();
            else if (fi.isDir()) {
                // A folder gets its own key, with a trailing slash and no bytes, so empty folders
                // show up and are compared too.
                out[r + "/"] = QByteArray();
                walk(r);
            } else
                out[r] = testing_support::FileBytes(fi.filePath());
        }
    };
    walk(QString());
    return out;
}

}  // namespace enginetest
