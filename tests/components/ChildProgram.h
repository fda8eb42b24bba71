#pragma once
// A test case started again as a child program that works on a store beside the test (another
// program on the same account), what the test and the child say to each other, and the figures
// the store keeps against the disk.
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "EngineTestSupport.h"

namespace enginetest {

// Set in a child that this test program starts: what it does, and over which store.
inline constexpr char kChildRole[] = "ORVANE_CHILD_ROLE";
inline constexpr char kChildStore[] = "ORVANE_CHILD_STORE";

// What a child is to work on besides its role (a folder, the moves to make).
inline constexpr char kChildArg[] = "ORVANE_CHILD_ARG";

// Starts this test case again as a child in a role over the store. It says what it does on its
// standard output, one line at a time.
inline std::unique_ptr<QProcess> StartChild(const QString& role, const QString& store,
                                            const QString& arg = {}) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildRole, role);
    env.insert(kChildStore, store);
    env.insert(kChildArg, arg);
    child->setProcessChannelMode(QProcess::SeparateChannels);
    EXPECT_TRUE(testing_support::StartThisCaseAgain(*child, env));
    return child;
}

// Reads the child's lines until one satisfies done; false when the child ended first.
inline bool ReadUntil(QProcess& child, const std::function<bool(const QString&)>& done) {
    for (;;) {
        while (child.canReadLine())
            if (done(QString::fromUtf8(child.readLine()).trimmed())) return true;
        if (!child.waitForReadyRead(1000) && child.state() == QProcess::NotRunning) return false;
    }
}

inline void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The engine of a child, signed in as alice over the store it was given.
inline std::unique_ptr<LocalServiceEngine> ChildEngine() {
    SetEngineStoreFolder(qEnvironmentVariable(kChildStore));
    return SignedIn();
}

// In a child: waits until the test says go (a line on standard input).
inline void WaitForGo() {
    std::string line;
    std::getline(std::cin, line);
}

inline void Go(QProcess& child) {
    child.write("go\n");
    child.waitForBytesWritten(-1);
}

// Whether the process waits in the kernel for a file lock (a "->" line of /proc/locks).
inline bool WaitsForALock(qint64 pid) {
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 5 && f[1] == "->" && f[5].toLongLong() == pid) return true;
    }
    return false;
}

// Waits until the child waits in the kernel for a file lock (true), or until it says a line
// that `last` accepts (kept in *said) or ends first (false).
inline bool WaitsForALockOrEnds(QProcess& child, const std::function<bool(const QString&)>& last,
                                QString* said) {
    while (!WaitsForALock(child.processId())) {
        child.waitForReadyRead(1);
        while (child.canReadLine()) {
            const QString l = QString::fromUtf8(child.readLine()).trimmed();
            if (last(l)) {
                *said = l;
                return false;
            }
        }
        if (child.state() == QProcess::NotRunning) return false;
    }
    return true;
}

// The last line the child wrote before it ended ("" when it wrote none of its own).
inline QString EndOf(QProcess& child) {
    child.waitForFinished(-1);
    QString last;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QString l = QString::fromUtf8(line).trimmed();
        if (!l.isEmpty() && !l.startsWith('[') && !l.startsWith("Note:")) last = l;
    }
    return last;
}

// The used bytes accounts.ini records for the account (-1: not counted).
inline qint64 Recorded(const QString& store, const QString& account = "alice") {
    LocalStore s(store);
    QString err;
    EXPECT_TRUE(s.Load(&err)) << err.toStdString();
    const std::optional<StoreAccount> a = s.Find(account);
    return a ? a->usedBytes : -2;
}

// The bytes of the account's regular files and earlier versions, summed from disk.
inline qint64 OnDisk(const QString& store, const QString& account = "alice") {
    qint64 total = 0;
    for (const char* area : {"/Files", "/Versions"}) {
        QDirIterator it(store + "/users/" + account + area, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (!it.fileInfo().isSymLink()) total += it.fileInfo().size();
        }
    }
    return total;
}

}  // namespace enginetest
