#pragma once
// The small runtime services of the event-driven client: message pumping, sleeping and a
// clock that tests can set.
#include <QDateTime>
#include <functional>

namespace platform {

// Processes pending window events (the runtime's DoEvents).
void DoEvents();
// The application's title (the runtime's App.Title). Only kept: it names nothing on disk.
QString AppTitle();
void SetAppTitle(const QString& title);
// Sleeps the thread for the given milliseconds without pumping messages.
void Sleep(int milliseconds);
// Takes the sleeps over (tests): while set, Sleep hands the milliseconds to the handler and
// returns without sleeping. An empty function sleeps again.
void SetSleepHandler(std::function<void(int milliseconds)> handler);

// The current local date and time; fixed or shifted by tests.
QDateTime Now();
void SetNow(const QDateTime& fixed);  // an invalid value returns to the real clock
// Seconds since midnight, with fractions (the runtime's Timer).
double Timer();
// Milliseconds since an arbitrary start, monotonic; tests give their own source.
qint64 TickCount();
void SetTickSource(qint64 (*source)());  // nullptr returns to the real clock

}  // namespace platform

using platform::DoEvents;

namespace platform {
// Ends the program at once (the runtime's End). Tests install a handler that records the
// request instead.
[[noreturn]] void EndProgram(int code = 0);
void SetEndHandler(void (*handler)(int code));
}  // namespace platform
