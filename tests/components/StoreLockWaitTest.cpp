// Waits for the store's lock against another program that takes it again the moment it lets it
// go: the wait is answered by the kernel, so it is not starved.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "EngineTestSupport.h"

using namespace enginetest;

namespace {

// A second process that holds the store's lock for about 2 ms at a time and takes it again at
// once, for as long as it lives.
class EagerWriter {
  public:
    explicit EagerWriter(const QString& store) {
        const QByteArray path = QFile::encodeName(store + "/accounts.lock");
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls that are safe after a fork of a threaded process.
            const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
            bool told = false;
            for (;;) {
                if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
                if (!told) {
                    (void)!::write(ready[1], "1", 1);
                    told = true;
                }
                const timespec hold{0, 2000000};
                ::nanosleep(&hold, nullptr);
                ::flock(fd, LOCK_UN);
            }
        }
        ::close(ready[1]);
        char c = 0;
        running_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~EagerWriter() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    bool Running() const { return running_; }

  private:
    pid_t pid_ = -1;
    bool running_ = false;
};

}  // namespace

// Against a writer that holds the lock 2 ms and retakes it at once, every read and every change
// gets the lock within the store's bound, and the change is written.
TEST(StoreLockWait, AWriterThatRetakesTheLockAtOnceDoesNotStarveTheWait) {
    TestStore ts;
    EagerWriter writer(ts.folder);
    ASSERT_TRUE(writer.Running());
    QStringList took;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        QElapsedTimer clock;
        clock.start();
        LocalStore store(ts.folder);
        QString err;
        const bool ok = i % 2 == 0 ? store.Load(&err)
                                   : store.ChangeAccount(
                                         "alice",
                                         [&](StoreAccount& a, QString*) {
                                             a.email = QString("alice%1@example.org").arg(i);
                                             return true;
                                         },
                                         &err);
        took << QString::number(clock.elapsed());
        EXPECT_TRUE(ok) << err.toStdString();
        EXPECT_FALSE(store.Busy());
    }
    std::printf("ms to take the lock: %s\n", took.join(' ').toUtf8().constData());
    LocalStore after(ts.folder);
    QString err;
    ASSERT_TRUE(after.Load(&err)) << err.toStdString();
    EXPECT_EQ(after.Find("alice")->email, "alice9@example.org");
}
