#include "platform/Timer.h"

#include "platform/HandlerGuard.h"

#include <QTimer>

namespace platform {

class TTimer::Clock final : public QTimer {};

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(std::make_unique<Clock>()) {
  // A coarse timer may stretch a 20 ms period by 5 %; the animation's pace is its tick rate.
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    if (OnTimer) {
      GuardHandler([this] { OnTimer(this); });
    }
  });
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

void TTimer::Update() {
  if (enabled_ && interval_ > 0) {
    timer_->start(static_cast<int>(interval_));
  } else {
    timer_->stop();
  }
}

} // namespace platform
