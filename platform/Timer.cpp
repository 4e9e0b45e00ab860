#include "platform/Timer.h"

#include "platform/HandlerGuard.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>

namespace platform {

// What keeps the period. The animation's pace is its tick rate, so the ticks must come every
// 20.00 ms, not merely on average: Qt's timers wake the loop through poll timeouts in whole
// milliseconds, which on this loop makes most intervals 20.4 ms and every third or so 19.4. A
// timerfd has the kernel keep deadlines fixed from the start to the microsecond, and the loop
// only watches its descriptor. Should a tick come late (a slow handler, a busy machine) the
// missed deadlines are not made up with a burst of ticks: they are one late tick, and the next
// comes at the next deadline. Where no timerfd can be had, a precise Qt timer, which skips
// missed deadlines too, but wakes the loop at its millisecond grain.
class TTimer::Clock {
public:
  explicit Clock(std::function<void()> fire) : fire_(std::move(fire)) {
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
      notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
      notifier_->setEnabled(false);
      QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Expired(); });
    } else {
      fallback_ = std::make_unique<QTimer>();
      // A coarse timer may stretch a 20 ms period by 5 %.
      fallback_->setTimerType(Qt::PreciseTimer);
      QObject::connect(fallback_.get(), &QTimer::timeout, [this] { fire_(); });
    }
  }
  ~Clock() {
    notifier_.reset();
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // The first tick one period from now, then one each period.
  void Start(unsigned milliseconds) {
    if (fallback_) {
      fallback_->start(static_cast<int>(milliseconds));
      return;
    }
    const timespec period{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    const itimerspec schedule{period, period};
    timerfd_settime(fd_, 0, &schedule, nullptr);
    notifier_->setEnabled(true);
  }

  void Stop() {
    if (fallback_) {
      fallback_->stop();
      return;
    }
    const itimerspec off{};
    timerfd_settime(fd_, 0, &off, nullptr);
    notifier_->setEnabled(false);
  }

private:
  void Expired() {
    std::uint64_t expirations = 0;
    // Nothing to read: the timer was stopped or set anew since the loop saw it fire.
    if (read(fd_, &expirations, sizeof expirations) == static_cast<ssize_t>(sizeof expirations) && expirations > 0) {
      fire_();
    }
  }

  std::function<void()> fire_;
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<QTimer> fallback_;
};

TTimer::TTimer(TComponent* owner) : TComponent(owner), clock_(std::make_unique<Clock>([this] { Fire(); })) {
  Update();
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(unsigned milliseconds) {
  interval_ = milliseconds;
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Update();
}

void TTimer::Fire() {
  if (OnTimer) {
    GuardHandler([this] { OnTimer(this); });
  }
}

void TTimer::Update() {
  if (enabled_ && interval_ > 0) {
    clock_->Start(interval_);
  } else {
    clock_->Stop();
  }
}

} // namespace platform
