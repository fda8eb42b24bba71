/*
 * Helpers that tests share: file and trace access, typing by key events, watchers that turn a hang
 * into a failure, and ways to run the current gtest case again in a child process, also as another
 * user from a copy that user can run. Temporary folders are kept in function-local static vectors,
 * so every path handed out stays valid until the process ends. Each rerun passes
 * --gtest_filter=Suite.Name and sets ORVANE_TEST_ONE_CASE, so the child's main runs that one case
 * itself. RunawayGuard keeps a watcher thread that checks resident memory and a deadline until its
 * destructor stops it.
 */
#include "TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Options.h"
#include "platform/AppPaths.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"

namespace testing_support {

// A function-local static, so the end handler that main installs and EndRequests share one
// counter, zero before the first request.
int& endCounter() {
    static int n = 0;
    return n;
}

QString ProgramFolder() {
    return platform::ProgramFolder();
}

// Each QTemporaryDir is kept in the static vector, so its folder is not removed when this returns;
// the folders go only when the vector is destroyed at process exit.
QString NewTempFolder() {
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

QStringList TraceLines() {
    if (!platform::FileExists(TraceFilePath())) return {};
    QString text = platform::ReadAllText(TraceFilePath());
    // A trailing CRLF leaves an empty last element, which is dropped: "a\r\nb\r\n" gives {"a",
    // "b"}, and a missing file gives an empty list.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    // Parent folders are made first; if the file still cannot be opened nothing is written and
    // nothing is reported.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

int EndRequests() {
    return endCounter();
}

QString RecordingOpener(QString* argsFile, int exitCode) {
    const QString dir = NewTempFolder();
    *argsFile = dir + "/args";
    const QString script = dir + "/opener.sh";
    // The script appends each argument as its own line, so several runs add up in one args file;
    // %1 is the args path in single quotes, %2 the exit status. Run with x and "y z", it adds the
    // lines x and y z.
    WriteFile(
        script,
        QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\nexit %2\n")
            .arg(*argsFile)
            .arg(exitCode)
            .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

void TypeText(QWidget* target, const QString& text) {
    static const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
    for (const QChar c : text) {
        int key;
        // ASCII letters map to Qt::Key_A through Key_Z: 'g' gives Key_A + 6, which is Key_G.
        // Anything else uses the code of its capital form.
        if (c.unicode() < 0x80 && c.isLetter())
            key = Qt::Key_A + (c.toUpper().unicode() - 'A');
        else
            key = c.toUpper().unicode();  // Qt's key for a character is its (capital) code
        // Shift goes with capitals and with the shifted symbols above; 'É' is upper case and gets
        // Shift, 'é' does not.
        const bool shift = c.isUpper() || shifted.contains(c);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), QString(c),
                            shift ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

QStringList TypingSamples() {
    QString ascii;
    // Every printable ASCII character, 0x20 through 0x7E, in one string of 95 characters.
    for (char16_t c = 0x20; c <= 0x7E; ++c) ascii += QChar(c);
    return {
        ascii,
        QStringLiteral("anna.müller+backup@exämple.com"),
        QStringLiteral("Pässwört€_!#~%&*()[]{}<>|\"':^$?"),
        QStringLiteral("ÉLÈVE çà ñ ß Øre"),
        QStringLiteral("用户 名"),
    };
}

int VbErrorNumberOf(const std::function<void()>& f) {
    try {
        // Only VbError is caught: any other exception reaches the caller, and a normal return
        // gives 0.
        f();
    } catch (const VbError& e) {
        return e.Number;
    }
    return 0;
}

void WhenUp(std::function<bool()> up, std::function<void()> act) {
    // The timer has no parent and is deleted only once up() holds; until then it fires every 5 ms
    // whenever an event loop runs.
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, up, act] {
        if (!up()) return;
        // Stopped before act runs, so an act that opens a modal event loop is not started a second
        // time by this timer.
        t->stop();
        t->deleteLater();
        act();
    });
    t->start();
}

int ListenOnLoopback(int backlog, quint16* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), len), 0);
    EXPECT_EQ(::listen(fd, backlog), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

bool ReturnsWithoutAWriter(const QString& fifoPath, const std::function<void()>& read) {
    // read runs on a thread of its own through std::async; the answer is whether it was done
    // within the first 10 seconds.
    auto done = std::async(std::launch::async, read);
    const bool returned = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Past that, the FIFO's write end is opened and closed every 100 ms, so a reader blocked on it
    // sees a writer come and go and returns. A non-blocking open for writing fails while no reader
    // has the FIFO open, which is why it repeats until the read is done.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(QFile::encodeName(fifoPath).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    // get rethrows any exception that read threw.
    done.get();
    return returned;
}

namespace {
bool startCase(QProcess& child, QProcessEnvironment env, const QString& program) {
    // The filter is the running case's suite and name, as in Suite.Case; env is a copy, so the
    // caller's environment is not changed.
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    env.insert("ORVANE_TEST_ONE_CASE", "1");
    child.setProcessEnvironment(env);
    child.start(program, {QString("--gtest_filter=%1.%2")
                              .arg(QString::fromUtf8(self->test_suite_name()),
                                   QString::fromUtf8(self->name()))});
    return child.waitForStarted(-1);
}

// Whether every user may pass through the folder and each folder above it.
bool othersCanPass(const QString& folder) {
    // Walks from the cleaned path up to "/": for /tmp/x it checks /tmp/x, /tmp and /. Each needs
    // the others-execute bit, and a folder that cannot be stat'ed counts as closed.
    for (QString f = QDir::cleanPath(folder);; f = QFileInfo(f).path()) {
        struct stat st {};
        if (::stat(QFile::encodeName(f).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (f == QLatin1String("/")) return true;
    }
}
}  // namespace

bool StartThisCaseAgain(QProcess& child, QProcessEnvironment env) {
    return startCase(child, env, QCoreApplication::applicationFilePath());
}

QString NewFolderOthersCanReach() {
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    // QDir::tempPath() follows TMPDIR, so that folder is tried first and /tmp second; a candidate
    // with a closed folder above it is skipped.
    for (const QString& under : {QDir::tempPath(), QStringLiteral("/tmp")}) {
        if (!othersCanPass(under)) continue;
        auto dir = std::make_unique<QTemporaryDir>(under + QStringLiteral("/orvane-test-XXXXXX"));
        // chmod to 0755 lets other users enter and read the folder; a folder that cannot be made
        // or opened up is skipped.
        if (!dir->isValid() || ::chmod(QFile::encodeName(dir->path()).constData(), 0755) != 0)
            continue;
        dirs.push_back(std::move(dir));
        return dirs.back()->path();
    }
    ADD_FAILURE() << "no temporary folder that other users can reach ("
                  << QDir::tempPath().toStdString() << ", /tmp)";
    return {};
}

QString CopyOthersCanRun(const QString& program) {
    static std::map<QString, QString> copies;
    // The map entry is created empty on first lookup and filled only after a successful copy, so a
    // failed copy leaves it empty and the next call tries again in a new folder.
    QString& copy = copies[program];
    if (!copy.isEmpty()) return copy;
    const QString folder = NewFolderOthersCanReach();
    if (folder.isEmpty()) return {};
    const QString made = folder + QLatin1Char('/') + QFileInfo(program).fileName();
    if (!QFile::copy(program, made) || ::chmod(QFile::encodeName(made).constData(), 0755) != 0) {
        ADD_FAILURE() << "could not copy " << program.toStdString() << " to " << made.toStdString();
        return {};
    }
    copy = made;
    return copy;
}

void RunAs(QProcess& child, uid_t uid, gid_t gid) {
    // The modifier runs in the child after fork and before exec. Supplementary groups are dropped
    // first, then the group IDs, then the user IDs, because once the user has changed the process
    // may no longer change its groups.
    child.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0)
            ::_exit(127);
    });
}

bool StartThisCaseAgainAs(QProcess& child, QProcessEnvironment env, uid_t uid, gid_t gid) {
    const QString program = CopyOthersCanRun(QCoreApplication::applicationFilePath());
    if (program.isEmpty()) return false;
    RunAs(child, uid, gid);
    return startCase(child, env, program);
}

void StartCaseAgain(QProcess& child, const std::map<QString, QString>& vars,
                    const QString& tmpFolder) {
    QDir().mkpath(tmpFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TMPDIR points the child's temporary folders below tmpFolder; vars are inserted afterwards
    // and so may override it.
    env.insert("TMPDIR", tmpFolder);
    for (const auto& [name, value] : vars) env.insert(name, value);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // ASSERT_TRUE fails the running test and returns from this function when the child does not
    // start.
    ASSERT_TRUE(StartThisCaseAgain(child, env));
}

namespace {
// The process's resident memory in kB (VmRSS), 0 when it cannot be read.
long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
}  // namespace

// Held through a pointer so the watcher thread, which keeps st, uses the same object for the
// guard's whole life.
struct RunawayGuard::State {
    std::mutex m;
    std::condition_variable over;
    bool done = false;
    std::thread watcher;
};

RunawayGuard::RunawayGuard(int growthMb, int deadlineMs) : state_(std::make_unique<State>()) {
    // The baseline is taken at construction, so growth counts from there.
    const long startKb = residentKb();
    State* st = state_.get();
    st->watcher = std::thread([st, startKb, growthMb, deadlineMs] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        std::unique_lock<std::mutex> lock(st->m);
        while (!st->done) {
            const long grownKb = residentKb() - startKb;
            const char* why = nullptr;
            // growthMb is widened to long before the multiplication: growthMb 200 allows 204800 kB
            // of growth.
            if (grownKb > long(growthMb) * 1024)
                why = "its memory grew without bound";
            else if (std::chrono::steady_clock::now() >= end)
                why = "it ran past its deadline";
            // _exit ends the process at once, with no unwinding, so no test code runs after the
            // failure message; the parent sees exit status 3.
            if (why) {
                std::fprintf(stderr, "RunawayGuard: the case failed: %s (%ld MB more)\n", why,
                             grownKb / 1024);
                std::fflush(stderr);
                ::_exit(3);
            }
            // Wakes every 50 ms to check again; the destructor's notify ends the wait early.
            st->over.wait_for(lock, std::chrono::milliseconds(50));
        }
    });
}

RunawayGuard::~RunawayGuard() {
    {
        std::lock_guard<std::mutex> lock(state_->m);
        // done is set under the mutex, so the watcher cannot miss it between its check and its
        // wait; join then waits until the thread is gone.
        state_->done = true;
    }
    state_->over.notify_all();
    state_->watcher.join();
}

}  // namespace testing_support

QImage testing_support::GrabShaped(QWidget* w) {
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion mask = w->mask();
    // Pixels outside a non-empty mask become 0, transparent in ARGB32; a widget with no mask comes
    // back as grabbed.
    if (!mask.isEmpty())
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!mask.contains(QPoint(x, y))) img.setPixel(x, y, 0);
    return img;
}
