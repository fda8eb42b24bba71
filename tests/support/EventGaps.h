#pragma once
// Whether the windows keep answering while the client waits: from Start to Stop, a timer asks
// the watched windows to repaint every 20 ms, and the longest stretch without a tick of it and
// the paints the windows received are recorded.
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace testing_support {

class EventGaps : public QObject {
  public:
    EventGaps() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    ~EventGaps() override {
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
        on_ = true;
        timer_.start();
    }
    // The stretch from the last tick up to now counts as well.
    void Stop() {
        if (on_) longest_ = std::max(longest_, clock_.elapsed());
        on_ = false;
        timer_.stop();
    }
    qint64 LongestGapMs() const { return longest_; }
    int Ticks() const { return ticks_; }
    int Paints() const { return paints_; }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && on_) ++paints_;
        return false;
    }

  private:
    void tick() {
        if (!on_) return;
        longest_ = std::max(longest_, clock_.restart());
        ++ticks_;
        for (const QPointer<QWidget>& w : watched_)
            if (w && w->isVisible()) w->update();
    }
    QTimer timer_;
    QElapsedTimer clock_;
    QList<QPointer<QWidget>> watched_;
    bool on_ = false;
    qint64 longest_ = 0;
    int ticks_ = 0;
    int paints_ = 0;
};

}  // namespace testing_support
