#pragma once
#include <functional>
#include <map>
#include <memory>
// Helpers shared by the tests. Every test runs in its own process with its own temporary
// program folder (see TestMain.cpp).
#include <sys/types.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <ostream>

class QImage;
class QProcess;
class QWidget;

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const QString& s : l) *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}

namespace testing_support {

// The temporary program folder of this test process.
QString ProgramFolder();
// A fresh temporary folder that lives until the process ends.
QString NewTempFolder();
// The trace file's lines ("" when missing).
QStringList TraceLines();
// Raw bytes of a file.
QByteArray FileBytes(const QString& path);
// Writes bytes to a file, creating folders.
void WriteFile(const QString& path, const QByteArray& bytes);
// Counts EndProgram requests caught by the test handler.
int EndRequests();
// A document opener for platform::SetShellOpener that writes each argument it gets as one line
// of *argsFile and exits with exitCode.
QString RecordingOpener(QString* argsFile, int exitCode = 0);

// The window as drawn, with what lies outside its window region (rounded corners) left
// transparent: the picture a person would see.
QImage GrabShaped(QWidget* w);

// Types text into target with the key events a keyboard gives for it: per character a press
// and a release of its key (Qt's key for the character, capital letters and the shifted symbols
// of a US layout with Shift held, so Shift's own press and release come too), carrying the
// character as the event's text. Unlike QTest::keyClicks it types any character, not only
// Latin-1 ones.
void TypeText(QWidget* target, const QString& text);
// The number of the VbError that f raises; 0 when it raises none.
int VbErrorNumberOf(const std::function<void()>& f);
// Printable ASCII (blank to tilde), accented letters, the euro sign and a CJK letter: what people
// type into name, address and password boxes.
QStringList TypingSamples();
// Runs act once up() holds, checking every few milliseconds while the event loop runs (as it
// does while a modal window waits).
void WhenUp(std::function<bool()> up, std::function<void()> act);
// A TCP socket listening on a free port of the loopback address; the port is stored in *port.
int ListenOnLoopback(int backlog, quint16* port);
// Runs read, which reads what lies at fifoPath (a FIFO the test made), on a thread of its own
// and tells whether it came back without a writer. A read that has not come back within 10 s
// waits on the FIFO: its other end is then opened until the read comes back, so that such a
// reader fails the test instead of hanging it.
bool ReturnsWithoutAWriter(const QString& fifoPath, const std::function<void()>& read);
// Starts the running test case alone in `child`, with `env` and ORVANE_TEST_ONE_CASE set in
// it; the caller sets the child's channels first. Waits until it has started and tells whether
// it did.
bool StartThisCaseAgain(QProcess& child, QProcessEnvironment env);
// What a test runs as another user lies where that user can reach it: the build may lie in a
// folder that only its owner can enter (a clone inside a folder of mode 0700, as mktemp -d makes
// it, or root's home).
// A fresh folder of mode 0755 that every user can reach (each folder above it lets others pass),
// below the temporary folder or else below /tmp; it lives until the process ends. Fails the
// running test, giving "", when there is none.
QString NewFolderOthersCanReach();
// A copy of the program, mode 0755, in such a folder: made once per program and process.
QString CopyOthersCanRun(const QString& program);
// Has the child run as the user and group, with no other groups; a child that cannot take them
// ends with status 127 before it runs anything.
void RunAs(QProcess& child, uid_t uid, gid_t gid);
// StartThisCaseAgain as the user and group, from a copy of the test program they can run.
bool StartThisCaseAgainAs(QProcess& child, QProcessEnvironment env, uid_t uid, gid_t gid);
// Starts the running test case again in a child process, for a case that needs a real second
// process (one that ends itself, or one that is killed): `vars` are added to the child's
// environment (the case reads one of them to know it is the child), the child's temporary
// folders go below tmpFolder, and its output is this process's. Waits until it has started.
void StartCaseAgain(QProcess& child, const std::map<QString, QString>& vars,
                    const QString& tmpFolder);

// Ends the process with a failure, saying why, when the window thread runs away while it lives
// (it may then not return to the test's own checks): when the process's resident memory grows by
// more than growthMb, or when it has lived for deadlineMs. A case that runs in a process of its
// own (on its own X server, or with ORVANE_TEST_ONE_CASE) fails then instead of hanging.
class RunawayGuard {
  public:
    RunawayGuard(int growthMb, int deadlineMs);
    ~RunawayGuard();
    RunawayGuard(const RunawayGuard&) = delete;
    RunawayGuard& operator=(const RunawayGuard&) = delete;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testing_support
