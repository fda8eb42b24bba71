#pragma once
// Whether the windows keep answering while the client waits: from Start to Stop, a timer asks
// the watched windows to repaint every 20 ms, and the longest stretch without a tick of it and
// the paints the windows received are recorded.
//
// A busy machine stalls threads now and then, whatever the program does: a thread that is ready
// to run waits for a CPU. A bound on the window's gaps measures what the program controls, so
// each gap is also taken without the time the window thread spent waiting for a CPU in it (the
// kernel counts that time per thread). Over the same stretch a plain timer on a thread of its
// own (it only sleeps 20 ms at a time) shows how late the machine let a thread run at worst.
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace testing_support {

class EventGaps : public QObject {
  public:
    static constexpr int kIntervalMs = 20;

    EventGaps() {
        timer_.setInterval(kIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    ~EventGaps() override {
        stopPlain();
        for (const QPointer<QWidget>& w : watched_)
            if (w) w->removeEventFilter(this);
    }
    // Counts the window's paints, and asks it to repaint at every tick.
    void Watch(QWidget* window) {
        if (!window) return;
        window->installEventFilter(this);
        watched_ << window;
    }
    void Start() {
        clock_.start();
        cpuWaitAtTick_ = cpuWaitMs();
        on_ = true;
        timer_.start();
        startPlain();
    }
    // The stretch from the last tick up to now counts as well.
    void Stop() {
        if (on_) gap();
        on_ = false;
        timer_.stop();
        stopPlain();
    }
    // The longest stretch without a tick, as the clock on the wall shows it.
    qint64 LongestGapMs() const { return longest_; }
    // The longest stretch without a tick less the time the window thread waited for a CPU in
    // it: how long the program itself kept its windows from answering.
    // Where the kernel does not count that time, the plain timer's worst lateness is taken off
    // the longest gap instead.
    qint64 LongestOwnGapMs() const {
        return cpuWaitCounted_ ? longestOwn_ : std::max<qint64>(0, longest_ - plainLateMs_);
    }
    // The machine's own stall over the stretch: the most the window thread waited for a CPU
    // within one gap, or how much later than its 20 ms the plain timer ran, whichever is more.
    qint64 MachineStallMs() const { return std::max<qint64>(longestCpuWait_, plainLateMs_); }
    int Ticks() const { return ticks_; }
    int Paints() const { return paints_; }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && on_) ++paints_;
        return false;
    }

  private:
    // The time this thread has spent ready to run but waiting for a CPU, in ms (the second
    // field of its schedstat); -1 where the kernel does not count it.
    static qint64 cpuWaitMs() {
        QFile f(QStringLiteral("/proc/thread-self/schedstat"));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QList<QByteArray> fields = f.readAll().simplified().split(' ');
        bool ok = false;
        const qint64 ns = fields.size() >= 2 ? fields[1].toLongLong(&ok) : 0;
        return ok ? ns / 1000000 : -1;
    }
    void gap() {
        const qint64 wall = clock_.restart();
        const qint64 now = cpuWaitMs();
        cpuWaitCounted_ = now >= 0;
        const qint64 waited = now >= 0 && cpuWaitAtTick_ >= 0 ? now - cpuWaitAtTick_ : 0;
        cpuWaitAtTick_ = now;
        longest_ = std::max(longest_, wall);
        longestOwn_ = std::max(longestOwn_, wall - waited);
        longestCpuWait_ = std::max(longestCpuWait_, waited);
    }
    void tick() {
        if (!on_) return;
        gap();
        ++ticks_;
        for (const QPointer<QWidget>& w : watched_)
            if (w && w->isVisible()) w->update();
    }
    void startPlain() {
        stopPlain();
        plainOn_ = true;
        plain_ = std::thread([this] {
            using Clock = std::chrono::steady_clock;
            const auto interval = std::chrono::milliseconds(kIntervalMs);
            auto last = Clock::now();
            while (plainOn_) {
                std::this_thread::sleep_for(interval);
                const auto now = Clock::now();
                const qint64 late =
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count() -
                    kIntervalMs;
                if (late > plainLateMs_) plainLateMs_ = late;
                last = now;
            }
        });
    }
    void stopPlain() {
        plainOn_ = false;
        if (plain_.joinable()) plain_.join();
    }
    QTimer timer_;
    QElapsedTimer clock_;
    QList<QPointer<QWidget>> watched_;
    bool on_ = false;
    qint64 cpuWaitAtTick_ = -1;
    bool cpuWaitCounted_ = false;
    qint64 longest_ = 0;
    qint64 longestOwn_ = 0;
    qint64 longestCpuWait_ = 0;
    int ticks_ = 0;
    int paints_ = 0;
    std::thread plain_;
    std::atomic<bool> plainOn_{false};
    std::atomic<qint64> plainLateMs_{0};
};

}  // namespace testing_support
