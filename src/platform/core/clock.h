// Today and the time of day, through one injectable clock.
//
// Production reads the system clock (`SystemClock`, os/system_clock.h);
// tests fix the clock and move it by hand.
#pragma once

#include "platform/core/date.h"

namespace kx {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date today() const = 0;        // DATE()
  virtual TimeOfDay now() const = 0;     // SECONDS() / TIME()
};

// A clock that says what a test tells it.
class FixedClock final : public Clock {
 public:
  FixedClock(Date today, TimeOfDay now = {}) : today_(today), now_(now) {}
  Date today() const override { return today_; }
  TimeOfDay now() const override { return now_; }
  void set(Date today, TimeOfDay now = {}) {
    today_ = today;
    now_ = now;
  }
  // Moves the time on, rolling over midnight into the next day.
  void advance(int seconds);

 private:
  Date today_;
  TimeOfDay now_;
};

}  // namespace kx
