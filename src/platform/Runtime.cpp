/*
 * Process-wide runtime services with hooks tests can set. Each hook lives in a function-local
 * static, reached through its accessor and created on first use. Now returns the fixed time while
 * that time is valid, and Timer reads Now, so fixing the clock fixes Timer too. Sleep, TickCount
 * and EndProgram each use their installed handler or source, and otherwise fall back to a real
 * sleep, a monotonic timer or process exit.
 */
#include "platform/Runtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace platform {
namespace {
QDateTime& fixedNow() {
    static QDateTime t;
    return t;
}
}  // namespace

void DoEvents() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {
std::function<void(int)>& sleepHandler() {
    static std::function<void(int)> h;
    return h;
}
}  // namespace

void Sleep(int milliseconds) {
    // h is a copy, so a handler that calls SetSleepHandler while it runs does not destroy the
    // function being executed.
    if (auto h = sleepHandler()) {
        h(milliseconds);
        return;
    }
    if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void SetSleepHandler(std::function<void(int)> handler) {
    sleepHandler() = std::move(handler);
}

QDateTime Now() {
    if (fixedNow().isValid()) return fixedNow();
    return QDateTime::currentDateTime();
}

namespace {
QString& appTitle() {
    static QString t;
    return t;
}
}  // namespace

QString AppTitle() {
    return appTitle();
}
void SetAppTitle(const QString& title) {
    appTitle() = title;
}

void SetNow(const QDateTime& fixed) {
    fixedNow() = fixed;
}

double Timer() {
    // For 13:30:15.250 the result is 48615.25.
    QTime t = Now().time();
    return t.msecsSinceStartOfDay() / 1000.0;
}

namespace {
qint64 (*&tickSource())() {
    static qint64 (*source)() = nullptr;
    return source;
}
}  // namespace

void SetTickSource(qint64 (*source)()) {
    tickSource() = source;
}

qint64 TickCount() {
    if (tickSource()) return tickSource()();
    // The timer starts on the first real call, so that call returns about 0.
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer.elapsed();
}

}  // namespace platform

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace platform {
namespace {
void (*&endHandler())(int) {
    static void (*h)(int) = nullptr;
    return h;
}
}  // namespace

void SetEndHandler(void (*handler)(int)) {
    endHandler() = handler;
}

void EndProgram(int code) {
    if (endHandler()) {
        endHandler()(code);
        // A handler that returns asks the caller's code to unwind.
        throw std::runtime_error("program ended");
    }
    // _exit skips stdio flushing, atexit handlers and destructors, so buffered output is flushed
    // here first.
    std::fflush(nullptr);
    ::_exit(code);
}
}  // namespace platform
