#include "components/engine/LocalStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "components/engine/RemotePath.h"
#include "components/engine/StepRecord.h"
#include "components/engine/StoreFs.h"
#include "platform/AppPaths.h"
#include "platform/LocalFolders.h"
#include "platform/ReplaceFile.h"
#include "platform/TextFile.h"
#include "platform/WholeFile.h"

using namespace storefs;
using steprecord::movesMayBeRecorded;

namespace {

constexpr int kIterations = 120000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
const QString kHashScheme = QStringLiteral("pbkdf2-sha256");

std::atomic<qint64> derivations{0};

// PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes; empty when it cannot be computed.
QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations) {
    ++derivations;
    QByteArray pw = password.toUtf8();
    QByteArray key(kKeyBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), kKeyBytes,
                                     reinterpret_cast<unsigned char*>(key.data()));
    OPENSSL_cleanse(pw.data(), size_t(pw.size()));
    if (ok != 1) return {};
    return key;
}

// Passwords verified in this process, so that the steps of one sign-in (the account lookup and
// the engine instances) check a password once. Kept in memory only, and never the password:
// the stored hash it matched and a digest of it keyed with a secret drawn once per process.
struct VerifiedPassword {
    QString storedHash;
    QByteArray digest;
};
constexpr size_t kMaxVerified = 8;

std::mutex& verifiedLock() {
    static std::mutex m;
    return m;
}
std::vector<VerifiedPassword>& verified() {
    static std::vector<VerifiedPassword> v;
    return v;
}

QByteArray passwordDigest(const QString& password) {
    static const QByteArray secret = [] {
        QByteArray k(32, '\0');
        QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(k.data()),
                                             reinterpret_cast<quint32*>(k.data() + k.size()));
        return k;
    }();
    QByteArray pw = password.toUtf8();
    QByteArray digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int len = 0;
    const bool ok = HMAC(EVP_sha256(), secret.constData(), int(secret.size()),
                         reinterpret_cast<const unsigned char*>(pw.constData()), size_t(pw.size()),
                         reinterpret_cast<unsigned char*>(digest.data()), &len) != nullptr;
    OPENSSL_cleanse(pw.data(), size_t(pw.size()));
    if (!ok) return {};
    digest.resize(int(len));
    return digest;
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= uchar(a[i]) ^ uchar(b[i]);
    return diff == 0;
}

QString iniKey(const QString& line, QString* value) {
    int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0) return {};
    *value = line.mid(eq + 1).trimmed();
    return line.left(eq).trimmed().toLower();
}

// The temporary files that writes of accounts.ini make: "accounts.ini.<8 hex digits>.tmp".
QString temporaryName(const QString& path) {
    return path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::system()->generate(), 8, 16,
                                                QLatin1Char('0'));
}

bool isTemporaryOf(const char* name, const QByteArray& fileName) {
    const size_t len = std::strlen(name);
    const size_t prefix = size_t(fileName.size()) + 1;
    if (len != prefix + 8 + 4 || std::strncmp(name, fileName.constData(), prefix - 1) != 0 ||
        name[prefix - 1] != '.' || std::strcmp(name + prefix + 8, ".tmp") != 0)
        return false;
    for (size_t i = prefix; i < prefix + 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Removes the temporary files of `fileName` in the folder that writers killed mid-write left
// behind. The caller holds the store's exclusive lock, which every writer holds while its
// temporary file exists, so none of them belongs to a writer at work.
// A temporary that stays (its listing or removal failed) is never read, and the next rewrite
// tries again: its failure cannot change accounts.ini.
void removeStaleTemporaries(const QString& folder, const QString& fileName) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return;
    const QByteArray name = QFile::encodeName(fileName);
    (void)platform::ReadEntries(dir, [&](const dirent& e) {
        if (isTemporaryOf(e.d_name, name)) ::unlinkat(::dirfd(dir), e.d_name, 0);
        return true;
    });
    ::closedir(dir);
}

// Whether this process may change the owner of what it makes (it runs as root). What such a
// process makes in a store must become the store's owner's; one that may not gives what it may
// and otherwise keeps its files its own, as every user's program does.
bool mayChangeOwners() {
    return ::geteuid() == 0;
}

// Gives a new file the folder's owner and group, so that a store root changes stays its
// owner's. False (errno set) when a process that may change owners cannot: the file must then
// not be used. A process that may not gives what it may, and its file otherwise stays its own.
bool takeFolderOwner(int fd, const QString& folder) {
    struct stat dir {};
    struct stat file {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0 || ::fstat(fd, &file) != 0)
        return !mayChangeOwners();
    if ((file.st_uid != dir.st_uid || file.st_gid != dir.st_gid) &&
        ::fchown(fd, dir.st_uid, dir.st_gid) != 0)
        return !mayChangeOwners();
    return true;
}

// Writes the file by way of a temporary file and a rename. A file that is replaced keeps its
// owner, group and permission bits; a new one is owner-only and belongs to the folder's owner.
// A process that may change owners and cannot give the new file its owner leaves the file as it
// was; one that may not keeps them as far as it may (the file then stays the writer's).
bool writeFileAtomically(const QString& folder, const QString& fileName, const QByteArray& bytes,
                         QString* error) {
    const QString path = folder + QLatin1Char('/') + fileName;
    // The temporary takes the owner and mode of the file it replaces before it is flushed. Only
    // a file that is not there is new: one that cannot be looked at keeps the write from going
    // on, since its owner and mode are not known.
    auto takeOwnerAndMode = [&](int fd) {
        struct stat old {};
        const bool there = ::lstat(QFile::encodeName(path).constData(), &old) == 0;
        if (!there && errno != ENOENT) return false;
        if (there && S_ISREG(old.st_mode)) {
            struct stat now {};
            if (::fstat(fd, &now) != 0 || ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
                                           ::fchown(fd, old.st_uid, old.st_gid) != 0)) {
                if (mayChangeOwners()) return false;
            }
            return ::fchmod(fd, old.st_mode & 0777) == 0;
        }
        return takeFolderOwner(fd, folder);
    };
    platform::ReplaceOptions opt;
    opt.mode = 0600;
    opt.temporary = temporaryName(path);
    opt.prepare = takeOwnerAndMode;
    if (const int err = platform::ReplaceFile(path, bytes, opt)) {
        if (error) *error = QStringLiteral("Cannot write %1: %2").arg(path, ErrnoText(err));
        return false;
    }
    return true;
}

// Opens a lock file of the store for reading and writing, making it when it is missing: a new
// one belongs to the store folder's owner before it carries its name (one that cannot be given
// is not made). errno is left set on failure.
int openLockFile(const QByteArray& path, const QString& storeFolder) {
    int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        const QString file = QFile::decodeName(path);
        Fd dir = OpenFolder(QFileInfo(file).path());
        Fd made = dir.ok() ? MakeNewFile(dir.get(), QFileInfo(file).fileName(), 0600,
                                         [&](int f) { return takeFolderOwner(f, storeFolder); })
                           : Fd();
        if (made.ok())
            fd = made.release();
        else if (errno == EEXIST)  // another program made it just now
            fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    }
    return fd;
}

// The waiters of this thread's store-lock waits (none: a wait blocks the thread).
thread_local const LocalStore::LockWaitScope* currentWaitScope = nullptr;

using Clock = std::chrono::steady_clock;

// How a wait in the kernel for a lock ended.
enum class LockWaitEnd { Taken, RanOut, GivenUp, Failed };

// The signal that ends a flock() waiting in the kernel: its handler does nothing and is
// installed without SA_RESTART, so that the call returns with EINTR. It is only ever sent to a
// thread that waits for a lock.
int lockWaitSignal() {
    static const int sig = [] {
        const int s = SIGRTMIN + 5;
        struct sigaction sa {};
        sa.sa_handler = [](int) {};
        ::sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        // Fails only for a number that is no signal, which this is not.
        ::sigaction(s, &sa, nullptr);
        return s;
    }();
    return sig;
}

// Waits in the kernel until flock(fd, op) takes the lock, the deadline passes, or *stop is set
// (whoever sets it also sends this thread lockWaitSignal()). A timer of this thread sends it the
// signal at the deadline and every millisecond after it, so that a signal which lands just
// before the call cannot leave the call waiting.
LockWaitEnd waitInKernel(int fd, int op, Clock::time_point deadline, const std::atomic<bool>* stop,
                         int* err) {
    const int sig = lockWaitSignal();
    sigset_t only, old;
    ::sigemptyset(&only);
    ::sigaddset(&only, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &only, &old);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = sig;
    event._sigev_un._tid = ::gettid();
    timer_t timer{};
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
        *err = errno;
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return LockWaitEnd::Failed;
    }
    const qint64 left = std::max<qint64>(
        1, std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count());
    itimerspec when{};
    when.it_value.tv_sec = time_t(left / 1000000000);
    when.it_value.tv_nsec = long(left % 1000000000);
    when.it_interval.tv_nsec = 1000000;
    // Without the timer nothing would end the wait at the deadline.
    if (::timer_settime(timer, 0, &when, nullptr) != 0) {
        *err = errno;
        ::timer_delete(timer);
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return LockWaitEnd::Failed;
    }
    LockWaitEnd end = LockWaitEnd::Failed;
    for (;;) {
        if (stop && *stop) {
            end = LockWaitEnd::GivenUp;
            break;
        }
        if (::flock(fd, op) == 0) {
            end = LockWaitEnd::Taken;
            break;
        }
        if (errno != EINTR) {
            *err = errno;
            break;
        }
        if (Clock::now() >= deadline) {
            end = LockWaitEnd::RanOut;
            break;
        }
    }
    ::timer_delete(timer);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return end;
}

// A helper thread waits in the kernel while this one asks the waiter every few milliseconds
// whether to go on (a window's thread keeps its windows answering meanwhile). A waiter that
// gives up ends the helper's wait at once.
LockWaitEnd waitAsking(LocalStore::LockWaiter& waiter, int fd, int op, Clock::time_point deadline,
                       int* errOut) {
    if (!waiter.KeepWaiting()) return LockWaitEnd::GivenUp;
    std::atomic<bool> stop{false};
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    LockWaitEnd end = LockWaitEnd::Failed;
    int err = 0;
    std::thread helper([&] {
        const LockWaitEnd e = waitInKernel(fd, op, deadline, &stop, &err);
        std::lock_guard<std::mutex> hold(m);
        end = e;
        done = true;
        cv.notify_all();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(m);
            if (cv.wait_for(hold, std::chrono::milliseconds(10), [&] { return done; })) break;
        }
        if (!waiter.KeepWaiting()) {
            stop = true;
            break;
        }
    }
    // The helper is sent the signal until it has seen the stop.
    for (;;) {
        std::unique_lock<std::mutex> hold(m);
        if (done) break;
        ::pthread_kill(helper.native_handle(), lockWaitSignal());
        cv.wait_for(hold, std::chrono::milliseconds(1), [&] { return done; });
    }
    helper.join();
    if (stop) return LockWaitEnd::GivenUp;  // a lock taken meanwhile goes with the file
    if (end == LockWaitEnd::Failed) *errOut = err;
    return end;
}

// One wait for the locks a step takes in turn (the change lock's gate, then the change lock):
// each is taken at once when it is free; otherwise it is waited for in the kernel, with the
// waiter of the thread's wait scope asked meanwhile (told when the wait runs out). The wait's
// bound, LocalStore::kLockWaitMs, runs from the first lock found taken and holds for all of
// them together, and one waiter serves them all, so a wait ends when the user is told it does.
class LockWait {
  public:
    LockWaitEnd take(int fd, int op, int* err) {
        int rc;
        while ((rc = ::flock(fd, op | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (rc == 0) return LockWaitEnd::Taken;
        if (errno != EWOULDBLOCK) {
            *err = errno;
            return LockWaitEnd::Failed;
        }
        if (!deadline_) {
            deadline_ = Clock::now() + std::chrono::milliseconds(LocalStore::kLockWaitMs);
            waiter_ = currentWaitScope ? currentWaitScope->MakeWaiter() : nullptr;
        }
        const LockWaitEnd end = waiter_ ? waitAsking(*waiter_, fd, op, *deadline_, err)
                                        : waitInKernel(fd, op, *deadline_, nullptr, err);
        if (end == LockWaitEnd::RanOut && waiter_) waiter_->RanOut();
        return end;
    }

  private:
    std::optional<Clock::time_point> deadline_;
    std::unique_ptr<LocalStore::LockWaiter> waiter_;
};

// Takes flock(fd, op), waiting as LockWait does.
LockWaitEnd takeLock(int fd, int op, int* err) {
    return LockWait().take(fd, op, err);
}

// The store's lock file. Every read-change-write of accounts.ini holds it exclusively for the
// whole step and every plain read holds it shared, so that the store tool and a signed-in
// client never write back a record the other changed meanwhile. flock locks belong to the open
// file, so a process never takes it twice at once (a second open would wait for the first).
// A lock that another program holds is waited for in the kernel, at most
// LocalStore::kLockWaitMs. Nothing is ever written to a lock file, so its close loses nothing.
class StoreLock {
  public:
    StoreLock(const QString& folder, bool exclusive) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/accounts.lock"));
        fd_ = openLockFile(path, folder);
        // A store that cannot be written is still read: its lock file may exist read-only.
        if (fd_ < 0 && !exclusive)
            fd_ = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) {
            errno_ = errno;
            return;
        }
        take(exclusive);
    }
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool ok() const { return fd_ >= 0; }
    // Other programs kept the lock for the whole wait, or the wait was given up.
    bool busy() const { return ranOut_ || givenUp_; }
    QString errorText(const QString& folder) const {
        if (ranOut_)
            return QStringLiteral(
                       "The account store %1 is busy: other programs kept it locked until the "
                       "wait ran out after %2 seconds. Nothing was read or changed; try again in "
                       "a moment.")
                .arg(folder)
                .arg(LocalStore::kLockWaitMs / 1000);
        if (givenUp_)
            return QStringLiteral(
                       "The wait for the account store %1 was given up; nothing was read or "
                       "changed.")
                .arg(folder);
        return QStringLiteral("The account store %1 cannot be locked: %2")
            .arg(folder, ErrnoText(errno_));
    }

  private:
    void take(bool exclusive) {
        switch (takeLock(fd_, exclusive ? LOCK_EX : LOCK_SH, &errno_)) {
            case LockWaitEnd::Taken:
                return;
            case LockWaitEnd::RanOut:
                ranOut_ = true;
                break;
            case LockWaitEnd::GivenUp:
                givenUp_ = true;
                break;
            case LockWaitEnd::Failed:
                break;
        }
        drop();
    }

    void drop() {
        ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    int errno_ = 0;
    bool ranOut_ = false;
    bool givenUp_ = false;
};

// Whether the lock was taken; *busy and *error say why not.
bool lockTaken(const StoreLock& lock, const QString& folder, bool* busy, QString* error) {
    *busy = lock.busy();
    if (lock.ok()) return true;
    if (error) *error = lock.errorText(folder);
    return false;
}

void setNoAccountError(const QString& name, QString* error) {
    if (error)
        *error = QStringLiteral("There is no account \"%1\".").arg(remotepath::Printable(name));
}

// The lock of an account's files, users/<account>/changes.lock (see LocalStore::FileChange).
// The steps at work hold it shared; an exclusive hold tells that none is, and keeps any from
// beginning. It is taken before the store's lock and never waited for while that is held, so
// that one account's steps never hold programs working on other accounts.
//
// A shared flock is granted while only shared holders are there, even when an exclusive request
// waits, so steps that overlap could keep a rename waiting until its bound runs out. Every taker
// therefore passes a gate first, users/<account>/changes.gate: it takes the gate exclusively,
// then the change lock, then lets the gate go. A taker that has to wait for the change lock
// waits holding the gate, so nobody who comes after it gets the lock before it does (they wait
// for the gate, within their own bound). Each lock goes with its descriptor: a taker killed
// anywhere on the way leaves nobody locked out. A holder that converts its own hold (a step
// that was alone and goes on shared, or one that ends) passes no gate: it waits for nobody.
class ChangeLock {
  public:
    ChangeLock(const QString& storeFolder, const QString& account)
        : storeFolder_(storeFolder),
          gatePath_(QFile::encodeName(storeFolder + QStringLiteral("/users/") + account +
                                      QStringLiteral("/changes.gate"))) {
        const QByteArray path = QFile::encodeName(storeFolder + QStringLiteral("/users/") +
                                                  account + QStringLiteral("/changes.lock"));
        fd_ = openLockFile(path, storeFolder);
        if (fd_ < 0) errno_ = errno;
    }
    ~ChangeLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

    // Takes (or converts to) LOCK_EX or LOCK_SH without waiting.
    static bool tryTake(int fd, int op) {
        for (;;) {
            if (::flock(fd, op | LOCK_NB) == 0) return true;
            if (errno != EINTR) return false;
        }
    }
    // Takes the lock without waiting, through the gate: false also while another taker waits
    // (it holds the gate), whose turn comes first.
    bool tryTake(int op) {
        if (fd_ < 0) return false;
        if (held_) {
            // A conversion that cannot be made at once gives the hold up (flock drops it first).
            if (tryTake(fd_, op)) return true;
            errno_ = errno;
            held_ = false;
            return false;
        }
        Fd gate = openGate();
        if (!gate.ok() || !tryTake(gate.get(), LOCK_EX)) {
            errno_ = errno;
            return false;
        }
        LocalStore::ReachedStepPoint(QStringLiteral("change lock: in the gate"));
        if (!tryTake(fd_, op)) {
            errno_ = errno;
            return false;
        }
        taken();
        return true;
    }
    // Takes the lock, waiting as a store lock is waited for: for the gate, then for the lock
    // behind it, within one bound.
    LockWaitEnd take(int op) {
        if (fd_ < 0) return LockWaitEnd::Failed;
        // A hold converts at once, or is given up: then the lock is asked for anew.
        if (held_ && tryTake(op)) return LockWaitEnd::Taken;
        Fd gate = openGate();
        if (!gate.ok()) {
            errno_ = errno;
            return LockWaitEnd::Failed;
        }
        LockWait wait;
        LockWaitEnd end = wait.take(gate.get(), LOCK_EX, &errno_);
        if (end != LockWaitEnd::Taken) return end;
        LocalStore::ReachedStepPoint(QStringLiteral("change lock: in the gate"));
        end = wait.take(fd_, op, &errno_);
        if (end == LockWaitEnd::Taken) taken();
        return end;
    }
    // Gives an exclusive hold up, or leaves the lock. (A hold that stays is converted by the
    // next take, or goes with the descriptor.)
    void unlock() {
        if (fd_ >= 0) ::flock(fd_, LOCK_UN);
        held_ = false;
    }
    int error() const { return errno_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        held_ = false;
        return fd;
    }

  private:
    // The gate, made like the lock file when it is missing. Closing it lets the next taker in.
    Fd openGate() const { return Fd(openLockFile(gatePath_, storeFolder_)); }
    // Called holding the gate and the lock; the caller then lets the gate go.
    void taken() {
        held_ = true;
        LocalStore::ReachedStepPoint(QStringLiteral("change lock: taken"));
    }

    QString storeFolder_;
    QByteArray gatePath_;
    int fd_ = -1;
    int errno_ = 0;
    bool held_ = false;  // this descriptor holds the lock (then converting passes no gate)
};

std::mutex& walkObserverLock() {
    static std::mutex m;
    return m;
}
std::function<void(const QString&, const QString&)>& walkObserver() {
    static std::function<void(const QString&, const QString&)> f;
    return f;
}

std::mutex& stepPointLock() {
    static std::mutex m;
    return m;
}
std::function<void(const QString&)>& stepPointObserver() {
    static std::function<void(const QString&)> f;
    return f;
}

// Runs long work on the store (a walk of an account's folders). A thread with a wait scope (a
// window's) runs it on a helper thread and has the scope's waiter keep its windows painted
// meanwhile; any other thread runs it itself.
void runLong(const std::function<void()>& work) {
    std::unique_ptr<LocalStore::LockWaiter> waiter =
        currentWaitScope ? currentWaitScope->MakeWaiter() : nullptr;
    if (!waiter) {
        work();
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread helper([&] {
        work();
        std::lock_guard<std::mutex> hold(m);
        done = true;
        cv.notify_all();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(m);
            if (cv.wait_for(hold, std::chrono::milliseconds(10), [&] { return done; })) break;
        }
        waiter->Working();
    }
    helper.join();
}

// The account's stored bytes, Files and Versions (see LocalStore::CountUsedBytes).
qint64 countAccount(const QString& storeFolder, const QString& account, bool* complete) {
    qint64 total = 0;
    bool whole = true;
    runLong([&] {
        std::function<void(const QString&, const QString&)> observer;
        {
            std::lock_guard<std::mutex> hold(walkObserverLock());
            observer = walkObserver();
        }
        Fd store = OpenFolder(storeFolder);
        Fd folder =
            store.ok() ? OpenDirChain(store.get(), {QStringLiteral("users"), account}) : Fd();
        if (!folder.ok()) {
            whole = false;
            return;
        }
        for (const QString& area : {QStringLiteral("Files"), QStringLiteral("Versions")}) {
            Fd dir = OpenDirAt(folder.get(), area);
            auto entering = [&](const QString& name) {
                observer(account, area + QLatin1Char('/') + name);
            };
            if (dir.ok())
                total = AddSizes(
                    total, TreeSize(dir.get(), &whole,
                                    observer ? entering : std::function<void(const QString&)>()));
            else if (errno != ENOENT)  // an account without earlier versions has no folder
                whole = false;
        }
    });
    if (total > LocalStore::kMaxRealBytes) whole = false;
    if (complete) *complete = whole;
    return total;
}

// Removes what copies of killed steps left in the account's Incoming folder. The caller holds
// the account's change lock exclusively: no step that could own any of it is at work. What
// cannot be listed or removed stays for the next step to try again: Incoming is never counted
// among the account's bytes nor read as its files, so its failure cannot change either.
void clearIncoming(const QString& storeFolder, const QString& account) {
    Fd store = OpenFolder(storeFolder);
    Fd incoming = store.ok() ? OpenDirChain(store.get(), {QStringLiteral("users"), account,
                                                          LocalStore::IncomingFolderName()})
                             : Fd();
    std::vector<DirEntry> left;
    if (!incoming.ok() || !ListDir(incoming.get(), left) || left.empty()) return;
    runLong([&] {
        for (const DirEntry& e : left) RemoveTree(incoming.get(), e.name, {}, nullptr);
    });
}

// How a file to import compares with the stored file of the same name and size.
enum class Sameness { Same, Differs, SourceUnreadable, StoredUnreadable };

// Compares the two open files from their start; both were `size` bytes when they were looked at.
// A read that fails, or a file that ends before that size, leaves the answer unknown: *why then
// says what could not be read of the file named by the result.
Sameness compareContent(int src, int stored, qint64 size, QString* why) {
    // Fills buf with n bytes of fd, read from offset `at`; false, with *why, when a read fails
    // or the file ends first.
    auto fill = [&](int fd, char* buf, size_t n, qint64 at) {
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(fd, buf + got, n - got);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                *why = ErrnoText(errno);
                return false;
            }
            if (r == 0) {
                *why = QStringLiteral("only %1 of its %2 bytes could be read")
                           .arg(at + qint64(got))
                           .arg(size);
                return false;
            }
            got += size_t(r);
        }
        return true;
    };
    auto rewind = [&](int fd) {
        if (::lseek(fd, 0, SEEK_SET) == 0) return true;
        *why = ErrnoText(errno);
        return false;
    };
    if (!rewind(src)) return Sameness::SourceUnreadable;
    if (!rewind(stored)) return Sameness::StoredUnreadable;
    std::vector<char> a(1 << 20), b(1 << 20);
    for (qint64 at = 0; at < size;) {
        const size_t n = size_t(std::min<qint64>(qint64(a.size()), size - at));
        if (!fill(src, a.data(), n, at)) return Sameness::SourceUnreadable;
        if (!fill(stored, b.data(), n, at)) return Sameness::StoredUnreadable;
        if (std::memcmp(a.data(), b.data(), n) != 0) return Sameness::Differs;
        at += qint64(n);
    }
    // Both end there, unless one grew since it was looked at.
    auto longer = [&](int fd, bool* more) {
        char extra;
        ssize_t r;
        while ((r = ::read(fd, &extra, 1)) < 0 && errno == EINTR) {
        }
        if (r < 0) {
            *why = ErrnoText(errno);
            return false;
        }
        *more = r > 0;
        return true;
    };
    bool srcMore = false, storedMore = false;
    if (!longer(src, &srcMore)) return Sameness::SourceUnreadable;
    if (!longer(stored, &storedMore)) return Sameness::StoredUnreadable;
    return srcMore || storedMore ? Sameness::Differs : Sameness::Same;
}

}  // namespace

QString AccountStatusText(AccountStatus s) {
    switch (s) {
        case AccountStatus::Active:
            return QStringLiteral("active");
        case AccountStatus::Canceled:
            return QStringLiteral("canceled");
        case AccountStatus::Expired:
            return QStringLiteral("expired");
        case AccountStatus::Other:
            return QStringLiteral("other");
    }
    return QStringLiteral("active");
}

std::optional<AccountStatus> ParseAccountStatus(const QString& text) {
    QString t = text.trimmed().toLower();
    if (t == QLatin1String("active")) return AccountStatus::Active;
    if (t == QLatin1String("canceled") || t == QLatin1String("cancelled"))
        return AccountStatus::Canceled;
    if (t == QLatin1String("expired")) return AccountStatus::Expired;
    return std::nullopt;
}

LocalStore::LockWaitScope::LockWaitScope(std::function<std::unique_ptr<LockWaiter>()> makeWaiter)
    : make_(std::move(makeWaiter)), previous_(currentWaitScope) {
    currentWaitScope = this;
}

LocalStore::LockWaitScope::~LockWaitScope() {
    currentWaitScope = previous_;
}

bool LocalStore::LockWaitScope::Active() {
    return currentWaitScope != nullptr;
}

LocalStore::LocalStore(const QString& folder) : folder_(folder) {
    while (folder_.size() > 1 && folder_.endsWith(QLatin1Char('/'))) folder_.chop(1);
}

bool LocalStore::IsValidAccountName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$"));
    return re.match(name).hasMatch();
}

bool LocalStore::IsValidFieldText(const QString& text) {
    if (text.size() > 254) return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

bool LocalStore::IsValidItemName(const QString& name) {
    return remotepath::IsListableName(name);
}

QString LocalStore::PasswordProblem(const QString& password) {
    for (QChar c : password)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("the password must not hold control characters.");
    if (password.contains(QLatin1Char(':')))
        return QStringLiteral(
            "the password must not hold \":\": the sign-in's account lookup answers in "
            "\":\"-separated fields, so such a password could never sign in.");
    if (password.startsWith(QLatin1Char(' ')) || password.endsWith(QLatin1Char(' ')))
        return QStringLiteral(
            "the password must not begin or end with a blank: the sign-in removes them, so such "
            "a password could never sign in.");
    // The message names no character of it: a password is never shown.
    for (QChar c : password)
        if (platform::AnsiCode(c) < 0)
            return QStringLiteral(
                "the password holds a character that the sign-in cannot carry (it takes only "
                "characters of the Windows-1252 code page), so such a password could never sign "
                "in.");
    return {};
}

QString LocalStore::HashPassword(const QString& password) {
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + salt.size()));
    QByteArray key = deriveKey(password, salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kHashScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool LocalStore::VerifyPassword(const QString& password, const QString& storedHash) {
    const QStringList parts = storedHash.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kHashScheme) return false;
    bool ok = false;
    int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1000 || iterations > 10000000) return false;
    QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kKeyBytes) return false;
    // A password that matched this very hash a moment ago matches it again.
    const QByteArray digest = passwordDigest(password);
    if (!digest.isEmpty()) {
        std::lock_guard<std::mutex> hold(verifiedLock());
        for (const VerifiedPassword& v : verified())
            if (v.storedHash == storedHash && constantTimeEqual(v.digest, digest)) return true;
    }
    if (!constantTimeEqual(deriveKey(password, salt, iterations), expected)) return false;
    if (!digest.isEmpty()) {
        std::lock_guard<std::mutex> hold(verifiedLock());
        std::vector<VerifiedPassword>& v = verified();
        if (v.size() >= kMaxVerified) v.erase(v.begin());
        v.push_back(VerifiedPassword{storedHash, digest});
    }
    return true;
}

void LocalStore::ForgetVerifiedPasswords() {
    std::lock_guard<std::mutex> hold(verifiedLock());
    verified().clear();
}

qint64 LocalStore::KeyDerivations() {
    return derivations;
}

QString LocalStore::VersionName(const QString& original, qint64 stampSecsUtc) {
    const QString stamp = FormatUtc(stampSecsUtc, QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    int dot = original.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot < original.size() - 1)
        return original.left(dot) + QStringLiteral(" (") + stamp + QLatin1Char(')') +
               original.mid(dot);
    return original + QStringLiteral(" (") + stamp + QLatin1Char(')');
}

std::optional<QString> LocalStore::OriginalOfVersion(const QString& versionName, qint64* stamp) {
    static const QRegularExpression re(QStringLiteral(
        "^(.+) \\((\\d{4})-(\\d\\d)-(\\d\\d) (\\d\\d)-(\\d\\d)-(\\d\\d)\\)(\\.[^.]+)?$"));
    QRegularExpressionMatch m = re.match(versionName);
    if (!m.hasMatch()) return std::nullopt;
    QString original = m.captured(1) + m.captured(8);
    QDateTime dt(QDate(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()),
                 QTime(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt()),
                 Qt::UTC);
    if (!dt.isValid()) return std::nullopt;
    // Only names this class makes count: the round trip must give the same name back.
    if (VersionName(original, dt.toSecsSinceEpoch()) != versionName) return std::nullopt;
    if (stamp) *stamp = dt.toSecsSinceEpoch();
    return original;
}

bool LocalStore::Exists() const {
    return QFile::exists(folder_ + QStringLiteral("/accounts.ini"));
}

bool LocalStore::Create(QString* error) {
    // The store folder is the one thing made as this process's own: whoever owns it owns the
    // store, and what is made inside it is given to them.
    Fd store = platform::CreateOwnerOnlyFolder(folder_) ? OpenFolder(folder_) : Fd();
    std::optional<ItemOwner> owner;
    if (!store.ok() || !NewItemOwner(store.get(), &owner) ||
        !MakeDirChain(store.get(), {QStringLiteral("users")}, 0700, owner).ok()) {
        if (error) *error = QStringLiteral("Cannot create the store folder %1.").arg(folder_);
        return false;
    }
    StoreLock lock(folder_, true);
    busy_ = lock.busy();
    if (!lock.ok()) {
        if (error) *error = lock.errorText(folder_);
        return false;
    }
    if (Exists()) return true;
    accounts_.clear();
    return writeAccounts(error);
}

bool LocalStore::Load(QString* error, QStringList* notes) {
    // Without the lock file (a store this user cannot write) the file is still read: writers
    // replace it by rename, so a reader never sees half of it. A store another program holds
    // for longer than the wait is not read.
    StoreLock lock(folder_, false);
    busy_ = lock.busy();
    if (busy_) {
        accounts_.clear();
        if (error) *error = lock.errorText(folder_);
        return false;
    }
    return readAccounts(error, notes);
}

bool LocalStore::readAccounts(QString* error, QStringList* notes) {
    accounts_.clear();
    // Opened without waiting: a named pipe put in the file's place would otherwise hold the
    // read, and the store's lock with it, until some program wrote to it. Read whole or not at
    // all: a read that fails, at once or part way, or gives fewer bytes than the file holds is a
    // store that cannot be read, never a store of fewer accounts (a change written after it
    // would drop the others).
    const platform::WholeFile file =
        platform::ReadWholeFile(folder_ + QStringLiteral("/accounts.ini"));
    if (!file.ok()) {
        if (error)
            *error = file.error == EINVAL
                         ? QStringLiteral(
                               "The account store %1 cannot be read: accounts.ini "
                               "is not a regular file.")
                               .arg(folder_)
                         : QStringLiteral("The account store %1 cannot be read: accounts.ini: %2.")
                               .arg(folder_, ReadFailureText(file));
        return false;
    }
    QString text = QString::fromUtf8(file.bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A damaged file is refused whole: reading on could give one account another's values.
    auto damaged = [&](int lineIndex, const QString& what) {
        accounts_.clear();
        if (error)
            *error = QStringLiteral("The account store %1 is damaged: accounts.ini line %2 %3.")
                         .arg(folder_)
                         .arg(lineIndex + 1)
                         .arg(remotepath::Printable(what));
        return false;
    };
    StoreAccount* cur = nullptr;
    QSet<QString> keysSeen;
    QList<bool> statusSeen;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (!IsValidAccountName(name))
                return damaged(i, QStringLiteral("names no valid account (\"%1\")").arg(name));
            if (Find(name))
                return damaged(i,
                               QStringLiteral("gives the account \"%1\" a second time").arg(name));
            accounts_.append(StoreAccount{});
            statusSeen.append(false);
            cur = &accounts_.last();
            cur->name = name;
            keysSeen.clear();
            continue;
        }
        QString value;
        const QString key = iniKey(line, &value);
        if (key.isEmpty())
            return damaged(i, QStringLiteral("is neither a section, an entry nor a comment"));
        if (!cur) return damaged(i, QStringLiteral("is an entry outside any account"));
        if (keysSeen.contains(key))
            return damaged(i, QStringLiteral("gives \"%1\" of the account \"%2\" a second time")
                                  .arg(key, cur->name));
        keysSeen.insert(key);
        if (key == QLatin1String("password"))
            cur->passwordHash = value;
        else if (key == QLatin1String("email"))
            cur->email = value;
        else if (key == QLatin1String("quota"))
            cur->quotaBytes = value.toLongLong();
        else if (key == QLatin1String("status")) {
            statusSeen.last() = true;
            const std::optional<AccountStatus> st = ParseAccountStatus(value);
            cur->status = st.value_or(AccountStatus::Other);
            if (!st) cur->unknownStatus = value;
        } else if (key == QLatin1String("edition"))
            cur->edition = value;
        else if (key == QLatin1String("subaccount"))
            cur->subAccount = value == QLatin1String("1");
        else if (key == QLatin1String("used") || key == QLatin1String("usedbase") ||
                 key == QLatin1String("usedadd")) {
            // A figure that cannot be a real size counts as not known.
            bool ok = false;
            const qint64 v = value.toLongLong(&ok);
            const qint64 figure = ok && v >= 0 && v <= kMaxRealBytes ? v : -1;
            if (key == QLatin1String("used"))
                cur->usedBytes = figure;
            else if (key == QLatin1String("usedbase"))
                cur->usedBase = figure;
            else
                cur->usedAdd = figure;
        } else if (key == QLatin1String("usedmark"))
            cur->usedMark = value;
    }
    // An account whose record ends before its status (a file cut short) is not active.
    for (int i = 0; i < accounts_.size(); ++i) {
        StoreAccount& a = accounts_[i];
        // Without a true bound of what the steps at work may add, the count from before them
        // bounds nothing.
        if (a.usedAdd < 0) {
            a.usedBase = -1;
            a.usedAdd = 0;
        }
        if (!statusSeen[i]) a.status = AccountStatus::Other;
        if (a.status == AccountStatus::Other && notes)
            *notes << (statusSeen[i]
                           ? QStringLiteral("The account \"%1\" has the unknown status \"%2\"; "
                                            "it counts as status other and cannot sign in.")
                                 .arg(a.name, remotepath::Printable(a.unknownStatus))
                           : QStringLiteral("The account \"%1\" has no status; it counts as "
                                            "status other and cannot sign in.")
                                 .arg(a.name));
    }
    return true;
}

bool LocalStore::Save(QString* error) const {
    StoreLock lock(folder_, true);
    busy_ = lock.busy();
    if (!lock.ok()) {
        if (error) *error = lock.errorText(folder_);
        return false;
    }
    return writeAccounts(error);
}

bool LocalStore::writeAccounts(QString* error) const {
    QString text = QStringLiteral(
        "; Accounts of the local store. Passwords are kept only as salted hashes.\n");
    for (const StoreAccount& a : accounts_) {
        text += QStringLiteral("\n[%1]\n").arg(a.name);
        text += QStringLiteral("password=%1\n").arg(a.passwordHash);
        text += QStringLiteral("email=%1\n").arg(a.email);
        text += QStringLiteral("quota=%1\n").arg(a.quotaBytes);
        // An unknown status is written back as it was found; a missing one stays missing.
        if (a.status != AccountStatus::Other)
            text += QStringLiteral("status=%1\n").arg(AccountStatusText(a.status));
        else if (!a.unknownStatus.isEmpty())
            text += QStringLiteral("status=%1\n").arg(a.unknownStatus);
        text += QStringLiteral("edition=%1\n").arg(a.edition);
        text += QStringLiteral("subaccount=%1\n").arg(a.subAccount ? 1 : 0);
        if (a.usedBytes >= 0) text += QStringLiteral("used=%1\n").arg(a.usedBytes);
        if (a.usedBase >= 0) text += QStringLiteral("usedbase=%1\n").arg(a.usedBase);
        if (a.usedAdd > 0) text += QStringLiteral("usedadd=%1\n").arg(a.usedAdd);
        if (!a.usedMark.isEmpty()) text += QStringLiteral("usedmark=%1\n").arg(a.usedMark);
    }
    removeStaleTemporaries(folder_, QStringLiteral("accounts.ini"));
    return writeFileAtomically(folder_, QStringLiteral("accounts.ini"), text.toUtf8(), error);
}

StoreAccount* LocalStore::findStored(const QString& name) {
    for (StoreAccount& a : accounts_)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0) return &a;
    return nullptr;
}

std::optional<StoreAccount> LocalStore::Find(const QString& name) const {
    for (const StoreAccount& a : accounts_)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0) return a;
    return std::nullopt;
}

QList<StoreAccount> LocalStore::FindByEmail(const QString& email) const {
    QList<StoreAccount> out;
    const QString e = email.trimmed();
    if (e.isEmpty()) return out;
    for (const StoreAccount& a : accounts_)
        if (a.email.compare(e, Qt::CaseInsensitive) == 0) out.append(a);
    return out;
}

bool LocalStore::AddAccount(const StoreAccount& account, QString* error) {
    if (!IsValidAccountName(account.name)) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a valid account name.")
                         .arg(remotepath::Printable(account.name));
        return false;
    }
    if (!IsValidFieldText(account.email) || !IsValidFieldText(account.edition)) {
        if (error)
            *error = QStringLiteral(
                "The e-mail address or edition holds characters that cannot be stored.");
        return false;
    }
    StoreLock lock(folder_, true);
    busy_ = lock.busy();
    if (!lock.ok()) {
        if (error) *error = lock.errorText(folder_);
        return false;
    }
    if (!readAccounts(error)) return false;
    if (Find(account.name)) {
        if (error) *error = QStringLiteral("The account \"%1\" exists already.").arg(account.name);
        return false;
    }
    Fd store = OpenFolder(folder_);
    std::optional<ItemOwner> owner;
    const QStringList base{QStringLiteral("users"), account.name};
    if (!store.ok() || !NewItemOwner(store.get(), &owner) ||
        !MakeDirChain(store.get(), base + QStringList{QStringLiteral("Files")}, 0700, owner).ok() ||
        !MakeDirChain(store.get(), base + QStringList{QStringLiteral("Versions")}, 0700, owner)
             .ok()) {
        if (error)
            *error = QStringLiteral("Cannot create the folders of the account \"%1\".")
                         .arg(account.name);
        return false;
    }
    accounts_.append(account);
    if (!writeAccounts(error)) {
        accounts_.removeLast();
        return false;
    }
    return true;
}

bool LocalStore::ChangeAccount(const QString& name,
                               const std::function<bool(StoreAccount&, QString*)>& change,
                               QString* error) {
    StoreLock lock(folder_, true);
    if (!lockTaken(lock, folder_, &busy_, error) || !readAccounts(error)) return false;
    for (StoreAccount& a : accounts_) {
        if (a.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        StoreAccount changed = a;
        if (!change(changed, error)) return false;
        changed.name = a.name;
        // The used space belongs to the steps that change the account's files (FileChange,
        // RecountUsedBytes): a change of the record leaves it as it stands.
        changed.usedBytes = a.usedBytes;
        changed.usedBase = a.usedBase;
        changed.usedAdd = a.usedAdd;
        changed.usedMark = a.usedMark;
        if (!IsValidFieldText(changed.email) || !IsValidFieldText(changed.edition)) {
            if (error)
                *error = QStringLiteral(
                    "The e-mail address or edition holds characters that cannot be stored.");
            return false;
        }
        const StoreAccount old = a;
        a = changed;
        if (!writeAccounts(error)) {
            a = old;
            return false;
        }
        return true;
    }
    setNoAccountError(name, error);
    return false;
}

bool LocalStore::UpdateAccount(const StoreAccount& account, QString* error) {
    return ChangeAccount(
        account.name,
        [&](StoreAccount& a, QString*) {
            a = account;
            return true;
        },
        error);
}

QString LocalStore::AccountFolder(const QString& storedName) const {
    return folder_ + QStringLiteral("/users/") + storedName;
}

void LocalStore::RunWalk(const std::function<void()>& walk) {
    runLong(walk);
}

qint64 LocalStore::CountUsedBytes(const QString& storedName, bool* complete) const {
    return countAccount(folder_, storedName, complete);
}

void LocalStore::SetStepPointObserver(std::function<void(const QString&)> observer) {
    std::lock_guard<std::mutex> hold(stepPointLock());
    stepPointObserver() = std::move(observer);
}

void LocalStore::ReachedStepPoint(const QString& point) {
    std::function<void(const QString&)> observer;
    {
        std::lock_guard<std::mutex> hold(stepPointLock());
        observer = stepPointObserver();
    }
    if (observer) observer(point);
}

void LocalStore::SetCountWalkObserver(
    std::function<void(const QString&, const QString&)> observer) {
    std::lock_guard<std::mutex> hold(walkObserverLock());
    walkObserver() = std::move(observer);
}

std::optional<StoreAccount> LocalStore::readAccount(const QString& name, QString* error) {
    {
        StoreLock lock(folder_, false);
        if (!lockTaken(lock, folder_, &busy_, error) || !readAccounts(error)) return std::nullopt;
    }
    std::optional<StoreAccount> a = Find(name);
    if (!a) setNoAccountError(name, error);
    return a;
}

bool LocalStore::settleCount(const QString& storedName, qint64* used, QString* error,
                             bool* stored) {
    if (stored) *stored = false;
    if (!completeMoves(storedName, error)) return false;
    clearIncoming(folder_, storedName);
    bool complete = true;
    const qint64 count = countAccount(folder_, storedName, &complete);
    if (used) *used = complete ? count : -1;
    StoreLock lock(folder_, true);
    if (!lockTaken(lock, folder_, &busy_, error) || !readAccounts(error)) return false;
    StoreAccount* a = findStored(storedName);
    if (!a) {
        setNoAccountError(storedName, error);
        return false;
    }
    // No step is at work, so what earlier ones may have added is all on disk now (or was never
    // stored); a count that missed a part of the account is not known.
    a->usedBytes = complete ? count : -1;
    a->usedBase = -1;
    a->usedAdd = 0;
    a->usedMark.clear();
    if (!writeAccounts(error)) return false;
    if (stored) *stored = complete;
    if (!complete && error)
        *error = QStringLiteral("a part of the files of the account \"%1\" could not be read")
                     .arg(storedName);
    return true;
}

bool LocalStore::RecountUsedBytes(const QString& storedName, qint64* used, QString* error,
                                  bool* stored) {
    if (stored) *stored = false;
    const std::optional<StoreAccount> a = readAccount(storedName, error);
    if (!a) return false;
    ChangeLock changes(folder_, a->name);
    if (!changes.tryTake(LOCK_EX)) {
        // A step is changing the account's files (or another count is under way): the count
        // of the moment is not kept.
        bool complete = true;
        const qint64 now = CountUsedBytes(a->name, &complete);
        if (used) *used = complete ? now : -1;
        if (error)
            *error = changes.error() == EWOULDBLOCK
                         ? QStringLiteral("another step changes the account's files")
                         : QStringLiteral("the account's files cannot be locked: ") +
                               ErrnoText(changes.error());
        return true;
    }
    return settleCount(a->name, used, error, stored);
}

bool LocalStore::SettleUsedBytes(const QString& storedName, QString* error) {
    const std::optional<StoreAccount> a = readAccount(storedName, error);
    if (!a) return false;
    ChangeLock changes(folder_, a->name);
    if (!changes.tryTake(LOCK_EX)) return true;
    return settleCount(a->name, nullptr, error, nullptr);
}

bool LocalStore::markUsedUnknown(const QString& storedName, QString* error) {
    StoreLock lock(folder_, true);
    if (!lockTaken(lock, folder_, &busy_, error) || !readAccounts(error)) return false;
    StoreAccount* a = findStored(storedName);
    if (!a) {
        setNoAccountError(storedName, error);
        return false;
    }
    if (a->usedBytes < 0) return true;
    a->usedBytes = -1;
    a->usedBase = -1;
    a->usedAdd = 0;
    a->usedMark.clear();
    return writeAccounts(error);
}

bool LocalStore::SetAsideRecord(const QString& storedName, QString* where, QString* error) {
    const std::optional<StoreAccount> a = readAccount(storedName, error);
    if (!a) return false;
    // As a completion is made: while no step is at work on the account.
    ChangeLock changes(folder_, a->name);
    if (!changes.tryTake(LOCK_EX)) {
        busy_ = changes.error() == EWOULDBLOCK;
        if (error)
            *error = busy_ ? QStringLiteral(
                                 "Another step changes the files of the account \"%1\"; "
                                 "nothing was set aside. Try again in a moment.")
                                 .arg(a->name)
                           : QStringLiteral("The files of the account \"%1\" cannot be locked: %2")
                                 .arg(a->name, ErrnoText(changes.error()));
        return false;
    }
    QString name;
    if (const int err = setAsideRecord(a->name, &name)) {
        if (error)
            *error =
                err == ENOENT
                    ? QStringLiteral(
                          "The account \"%1\" holds no record of an interrupted "
                          "rename or folder delete.")
                          .arg(a->name)
                    : QStringLiteral("The record of the account \"%1\" cannot be set aside: %2")
                          .arg(a->name, ErrnoText(err));
        return false;
    }
    if (where) *where = AccountFolder(a->name) + QLatin1Char('/') + name;
    return true;
}

LocalStore::FileChange::FileChange(const QString& storeFolder, const QString& storedName)
    : store_(storeFolder), name_(storedName) {}

LocalStore::FileChange::~FileChange() {
    release();
}

void LocalStore::FileChange::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool LocalStore::FileChange::Begin(const Check& check, QString* error, qint64 adds,
                                   bool exclusive) {
    release();
    first_ = false;
    const std::optional<StoreAccount> found = store_.readAccount(name_, error);
    if (!found) return false;
    const QString account = found->name;
    ChangeLock changes(store_.folder_, account);
    auto lockFailed = [&](LockWaitEnd end) {
        store_.busy_ = end != LockWaitEnd::Failed;
        if (error)
            *error =
                QStringLiteral("The files of the account \"%1\" cannot be locked: %2")
                    .arg(account, store_.busy_ ? QStringLiteral("the wait ran out or was given up")
                                               : ErrnoText(changes.error()));
        return false;
    };
    bool alone = changes.tryTake(LOCK_EX);
    if (!alone) {
        LockWaitEnd end = changes.take(exclusive ? LOCK_EX : LOCK_SH);
        if (end != LockWaitEnd::Taken) return lockFailed(end);
        alone = exclusive;
        // A step killed in the middle of its moves left their record: it is completed before
        // anything else, by a step that waits to be alone for it.
        if (!alone && movesMayBeRecorded(store_.folder_, account)) {
            changes.unlock();
            end = changes.take(LOCK_EX);
            if (end != LockWaitEnd::Taken) return lockFailed(end);
            alone = true;
        }
    }
    if (alone && !store_.completeMoves(account, error)) return false;
    for (int attempt = 0;; ++attempt) {
        // Nobody else is at work: what killed steps left goes, and a count left unknown is
        // made now, holding the change lock so that no step changes the files meanwhile.
        if (alone) {
            const std::optional<StoreAccount> now = store_.readAccount(account, error);
            if (!now) return false;
            if (now->usedBytes < 0) {
                QString why;
                if (!store_.settleCount(account, nullptr, &why, nullptr)) {
                    if (error) *error = why;
                    return false;
                }
            } else {
                clearIncoming(store_.folder_, account);
            }
        }
        bool waitForOthers = false;
        {
            StoreLock lock(store_.folder_, true);
            if (!lockTaken(lock, store_.folder_, &store_.busy_, error) ||
                !store_.readAccounts(error))
                return false;
            StoreAccount* a = store_.findStored(account);
            if (!a) {
                setNoAccountError(account, error);
                return false;
            }
            // The most the account's bytes can be once the steps at work are done.
            const qint64 most = a->usedBytes >= 0  ? a->usedBytes
                                : a->usedBase >= 0 ? AddSizes(a->usedBase, a->usedAdd)
                                                   : -1;
            if (check && most < 0) {
                if (alone || attempt > 0) {
                    if (error)
                        *error = QStringLiteral(
                                     "The used space of the account \"%1\" cannot be counted: "
                                     "a part of its files cannot be read.")
                                     .arg(account);
                    return false;
                }
                // Other steps are at work on a count nobody knows: this step waits until they
                // are done, then counts itself.
                waitForOthers = true;
            } else {
                if (check && !check(*a, most, error)) return false;
                mark_ = QStringLiteral("%1%2")
                            .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
                            .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
                if (a->usedBytes >= 0) {
                    // The count is known, so no step that marked it is at work: this one
                    // begins anew.
                    first_ = true;
                    a->usedBase = a->usedBytes;
                    a->usedAdd = 0;
                } else if (alone) {
                    // The count could not be made; what killed steps meant to add went with them.
                    a->usedBase = -1;
                    a->usedAdd = 0;
                }
                a->usedBytes = -1;
                a->usedAdd = AddSizes(a->usedAdd, std::max<qint64>(0, adds));
                a->usedMark = mark_;
                if (!store_.writeAccounts(error)) return false;
            }
        }
        if (!waitForOthers) break;
        // Waited for with the store's lock given back.
        changes.unlock();
        const LockWaitEnd end = changes.take(LOCK_EX);
        if (end != LockWaitEnd::Taken) return lockFailed(end);
        alone = true;
    }
    // An exclusive hold becomes the step's shared one (at once: no other holder can be there),
    // unless the step is to be alone until it ends.
    if (alone && !exclusive && !changes.tryTake(LOCK_SH)) {
        if (error)
            *error = QStringLiteral("The files of the account \"%1\" cannot be locked: %2")
                         .arg(account, ErrnoText(changes.error()));
        return false;
    }
    name_ = account;
    fd_ = changes.release();
    return true;
}

bool LocalStore::FileChange::Finish(std::optional<qint64> delta, QString* error) {
    if (fd_ < 0) return true;
    // Another step at work keeps the count unknown: the last of them settles it. (A failed
    // take gives the shared lock up as well, which the step no longer needs.)
    if (!ChangeLock::tryTake(fd_, LOCK_EX)) {
        release();
        return true;
    }
    bool counted = false;
    {
        StoreLock lock(store_.folder_, true);
        if (!lockTaken(lock, store_.folder_, &store_.busy_, error) || !store_.readAccounts(error)) {
            release();
            return false;
        }
        StoreAccount* a = store_.findStored(name_);
        if (!a) {
            release();
            setNoAccountError(name_, error);
            return false;
        }
        qint64 after = -1;
        if (first_ && delta && a->usedMark == mark_ && a->usedBase >= 0 &&
            !__builtin_add_overflow(a->usedBase, *delta, &after) && after >= 0 &&
            after <= kMaxRealBytes) {
            a->usedBytes = after;
            a->usedBase = -1;
            a->usedAdd = 0;
            a->usedMark.clear();
            counted = true;
            if (!store_.writeAccounts(error)) {
                release();
                return false;
            }
        }
    }
    // The step's own change does not tell the count: it is made from disk, holding the change
    // lock (steps of this account wait meanwhile; the store's lock is free).
    const bool ok = counted || store_.settleCount(name_, nullptr, error, nullptr);
    // Given back only now, so that no step begins before the count is settled.
    release();
    return ok;
}

namespace {

struct Importer {
    int versionsRoot;  // the account's Versions folder
    ImportReport& report;
    std::optional<ItemOwner> owner;  // who the folders and files made are given to
    // The account's Incoming folder (-1: none), where the new content of a changed file is put
    // together before it replaces the current one, so that an import killed part-way leaves
    // nothing half-made among the account's files (what it leaves in Incoming goes at the
    // next step that finds no other step at work).
    int incoming = -1;
    std::optional<FolderId> incomingId;
    // What the import may still add: the size of the source when it began. A source that grew
    // since would add more than the account's used space allows for, so what no longer fits
    // is not imported.
    qint64 budget = 0;
    // Whether that size is of the whole source: a part that could not be looked at then is not
    // in it, and what no longer fits is refused for that, not for growing.
    bool budgetWhole = true;

    bool stagedHere(int dstDir) const {
        const std::optional<FolderId> id = incoming >= 0 ? IdOf(dstDir) : std::nullopt;
        return id && incomingId && id->dev == incomingId->dev;
    }

    // Copies the new content into Incoming, then renames it over the current file (a regular
    // file only: a link or folder that appeared meanwhile is left alone).
    bool replaceThroughIncoming(int srcFd, const Stat& srcSt, int dstDir, const QString& name,
                                CopyOptions opt, QString* err) {
        const QString staged =
            QStringLiteral("import-%1")
                .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const QByteArray stagedRaw = EncodeName(staged);
        opt.replaceFile = false;
        if (CopyFileInto(srcFd, srcSt, incoming, staged, opt, {}, err) != CopyResult::Done)
            return false;
        const Stat now = StatAt(dstDir, name);
        int rc = -1;
        if (now.kind == Kind::File)
            rc = ::renameat(incoming, stagedRaw.constData(), dstDir, EncodeName(name).constData());
        else
            errno = now.kind == Kind::Missing ? ENOENT : now.kind == Kind::Dir ? EISDIR : ELOOP;
        if (rc != 0) {
            *err = ErrnoText(errno);
            ::unlinkat(incoming, stagedRaw.constData(), 0);  // else the next step clears it
            return false;
        }
        return true;
    }

    void note(int& counter, const QString& rel, const QString& what) {
        ++counter;
        report.messages << rel + QStringLiteral(": ") + what;
    }

    // Keeps the current file `name` of dstDir as a version in the versions folder of relDir:
    // a second name (hard link) for the same content, so that the current name stays as it is
    // until the new content has fully arrived. Returns the version's folder and name.
    bool keepAsVersion(int dstDir, const QStringList& relDir, const QString& name, const Stat& st,
                       Fd* vdirOut, QString* vnameOut, QString* why) {
        Fd vdir = MakeDirChain(versionsRoot, relDir, 0700, owner);
        if (!vdir.ok()) {
            *why = QStringLiteral("cannot create the versions folder: ") + ErrnoText(errno);
            return false;
        }
        qint64 stamp = st.mtimeSec;
        for (int i = 0; i < 1000; ++i, ++stamp) {
            const QString vname = LocalStore::VersionName(name, stamp);
            if (!remotepath::IsListableName(vname)) {
                *why = QStringLiteral("the version name would be too long");
                return false;
            }
            int rc = ::linkat(dstDir, EncodeName(name).constData(), vdir.get(),
                              EncodeName(vname).constData(), 0);
            if (rc == 0) {
                *vdirOut = std::move(vdir);
                *vnameOut = vname;
                return true;
            }
            if (errno != EEXIST) {
                *why = QStringLiteral("cannot keep the earlier version: ") + ErrnoText(errno);
                return false;
            }
        }
        *why = QStringLiteral("too many versions with the same time");
        return false;
    }

    void importDir(int srcDir, int dstDir, const QStringList& relDir) {
        std::vector<DirEntry> entries;
        const QString relPrefix =
            relDir.isEmpty() ? QString() : relDir.join(QLatin1Char('/')) + QLatin1Char('/');
        if (!ListDir(
                srcDir, entries,
                [&](const QByteArray& raw) {
                    note(report.skipped,
                         relPrefix + QString::fromLatin1(raw.toPercentEncoding("/")),
                         QStringLiteral("the name is not valid text; skipped"));
                },
                [&](const QString& name, int err) {
                    note(report.failed, relPrefix + remotepath::Printable(name),
                         QStringLiteral("cannot be read: ") + ErrnoText(err));
                })) {
            note(report.failed, relPrefix,
                 QStringLiteral("cannot read the folder: ") + ErrnoText(errno));
            return;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
        for (const DirEntry& e : entries) {
            const QString rel = relPrefix + remotepath::Printable(e.name);
            if (!LocalStore::IsValidItemName(e.name)) {
                note(report.skipped, rel,
                     QStringLiteral("the name cannot be kept in the store; skipped"));
                continue;
            }
            if (e.st.kind == Kind::Link) {
                note(report.skipped, rel, QStringLiteral("symbolic link; skipped"));
                continue;
            }
            if (e.st.kind == Kind::Other) {
                note(report.skipped, rel, QStringLiteral("not a regular file or folder; skipped"));
                continue;
            }
            Stat target = StatAt(dstDir, e.name);
            if (e.st.kind == Kind::Dir) {
                if (target.kind != Kind::Missing && target.kind != Kind::Dir) {
                    note(report.failed, rel, QStringLiteral("the store holds a file of that name"));
                    continue;
                }
                Fd src = OpenDirAt(srcDir, e.name);
                Fd dst = MakeDirChain(dstDir, {e.name}, 0700, owner);
                if (!src.ok() || !dst.ok()) {
                    note(report.failed, rel, ErrnoText(errno));
                    continue;
                }
                importDir(src.get(), dst.get(), relDir + QStringList{e.name});
                continue;
            }
            Stat srcSt;
            QString openError;
            Fd in = OpenFileAt(srcDir, e.name, &srcSt, &openError);
            if (!in.ok()) {
                note(report.failed, rel, openError);
                continue;
            }
            auto overBudget = [&] {
                if (srcSt.size <= budget) return false;
                note(report.failed, rel,
                     budgetWhole
                         ? QStringLiteral("the folder grew while it was imported; not imported")
                         : QStringLiteral("a part of the folder could not be read when its size "
                                          "was counted before the import; not imported"));
                return true;
            };
            bool replacing = false;
            Fd vdir;
            QString vname;
            if (target.kind == Kind::File) {
                // A file of the stored file's size is compared with it. One whose comparison
                // cannot be made is neither unchanged nor changed: it fails, and nothing of it
                // is stored (no earlier version is made of content that may be the same).
                if (target.size == srcSt.size) {
                    QString why;
                    Fd cur = OpenFileAt(dstDir, e.name, nullptr, &why);
                    const Sameness same =
                        cur.ok() ? compareContent(in.get(), cur.get(), srcSt.size, &why)
                                 : Sameness::StoredUnreadable;
                    if (same == Sameness::Same) {
                        ++report.unchanged;
                        continue;
                    }
                    if (same == Sameness::SourceUnreadable) {
                        note(report.failed, rel, QStringLiteral("cannot be read: ") + why);
                        continue;
                    }
                    if (same == Sameness::StoredUnreadable) {
                        note(report.failed, rel,
                             QStringLiteral("the stored file cannot be read: ") + why);
                        continue;
                    }
                }
                if (overBudget()) continue;
                QString why;
                if (!keepAsVersion(dstDir, relDir, e.name, target, &vdir, &vname, &why)) {
                    note(report.failed, rel, why);
                    continue;
                }
                replacing = true;
            } else if (target.kind != Kind::Missing) {
                note(report.failed, rel,
                     QStringLiteral("the store holds a folder or link of that name"));
                continue;
            } else if (overBudget()) {
                continue;
            }
            CopyOptions opt;
            opt.replaceFile = replacing;
            opt.mode = (srcSt.mode & 0777) | 0600;
            opt.owner = owner;
            QString err;
            const bool copied =
                replacing && stagedHere(dstDir)
                    ? replaceThroughIncoming(in.get(), srcSt, dstDir, e.name, opt, &err)
                    : CopyFileInto(in.get(), srcSt, dstDir, e.name, opt, {}, &err) ==
                          CopyResult::Done;
            if (!copied) {
                // The current content stays; the version made for it goes again (one that stays
                // is a true earlier version of the file, counted when the import settles the
                // used space from disk).
                if (replacing) ::unlinkat(vdir.get(), EncodeName(vname).constData(), 0);
                note(report.failed, rel, err);
                continue;
            }
            budget -= srcSt.size;
            if (replacing)
                ++report.replaced;
            else
                ++report.added;
        }
    }
};

}  // namespace

bool LocalStore::ImportFolder(const QString& storedName, const QString& localFolder,
                              const QStringList& targetParts, ImportReport& report,
                              QString* error) {
    if (!Load(error)) return false;
    std::optional<StoreAccount> a = Find(storedName);
    if (!a) {
        if (error)
            *error = QStringLiteral("There is no account \"%1\".")
                         .arg(remotepath::Printable(storedName));
        return false;
    }
    for (const QString& p : targetParts) {
        if (!IsValidItemName(p)) {
            if (error)
                *error = QStringLiteral("The target folder name \"%1\" cannot be used.")
                             .arg(remotepath::Printable(p));
            return false;
        }
    }
    // A folder inside the store, or one that holds it, would feed the import its own output.
    const QString canonSrc = QFileInfo(localFolder).canonicalFilePath();
    const QString canonStore = QFileInfo(folder_).canonicalFilePath();
    if (!canonSrc.isEmpty() && !canonStore.isEmpty() &&
        (canonSrc == canonStore || canonSrc.startsWith(canonStore + QLatin1Char('/')) ||
         canonStore.startsWith(canonSrc + QLatin1Char('/')))) {
        if (error)
            *error =
                QStringLiteral("A folder inside the store, or holding it, cannot be imported.");
        return false;
    }
    Fd src = OpenFolder(localFolder);
    if (!src.ok()) {
        if (error) *error = QStringLiteral("Cannot open %1: %2").arg(localFolder, ErrnoText(errno));
        return false;
    }
    // The most the import can add: every file it finds, stored anew (a changed file's earlier
    // content stays as a version). A part that cannot be counted is not imported either: the
    // import's own listing fails there too, and what does not fit this figure is refused.
    bool counted = true;
    const qint64 adds = TreeSize(src.get(), &counted);
    // Nothing is made in the store before the step has begun: an account that is busy, or
    // whose files cannot be locked, is left as it is.
    FileChange change(folder_, a->name);
    const bool begun = change.Begin({}, error, adds);
    notes_ << change.TakeNotes();
    if (!begun) return false;
    Fd store = OpenFolder(folder_);
    std::optional<ItemOwner> owner;
    Fd account = store.ok() && NewItemOwner(store.get(), &owner)
                     ? OpenDirChain(store.get(), {QStringLiteral("users"), a->name})
                     : Fd();
    Fd files =
        account.ok() ? MakeDirChain(account.get(), {QStringLiteral("Files")}, 0700, owner) : Fd();
    Fd versions = account.ok()
                      ? MakeDirChain(account.get(), {QStringLiteral("Versions")}, 0700, owner)
                      : Fd();
    if (!files.ok() || !versions.ok()) {
        if (error)
            *error = QStringLiteral("The folders of the account \"%1\" cannot be opened: %2")
                         .arg(a->name, ErrnoText(errno));
        change.Finish(0, nullptr);
        return false;
    }
    Fd target = MakeDirChain(files.get(), targetParts, 0700, owner);
    ReachedStepPoint(QStringLiteral("import: the target folder is open"));
    Fd versionsTarget = MakeDirChain(versions.get(), targetParts, 0700, owner);
    if (!target.ok() || !versionsTarget.ok()) {
        if (error)
            *error =
                QStringLiteral("The target folder cannot be created: %1").arg(ErrnoText(errno));
        change.Finish(std::nullopt, nullptr);
        return false;
    }
    Importer imp{versionsTarget.get(), report, owner, -1, std::nullopt, adds, counted};
    Fd incoming = MakeDirChain(account.get(), {IncomingFolderName()}, 0700, owner);
    if (incoming.ok()) {
        imp.incoming = incoming.get();
        imp.incomingId = IdOf(incoming.get());
    }
    imp.importDir(src.get(), target.get(), {});
    const bool finished = change.Finish(std::nullopt, error);
    notes_ << change.TakeNotes();
    return finished;
}
