#pragma once

#include "platform/Component.h"

#include <memory>

namespace platform {

// A periodic timer whose ticks arrive through the message loop on the UI thread, also while a
// modal box runs its own loop. Enabled from creation, as a freshly placed timer is.
class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  unsigned Interval() const { return interval_; } // milliseconds
  void SetInterval(unsigned milliseconds);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TNotifyEvent OnTimer;

private:
  class Clock; // the window system's timer (Timer.cpp)

  void Update();

  unsigned interval_ = 1000;
  bool enabled_ = true;
  std::unique_ptr<Clock> timer_;
};

} // namespace platform
