// The system clock in local time, read through the OS layer (so faketime and
// TZ work).
#pragma once

#include "platform/core/clock.h"

namespace kx {

class Os;

// The system clock in local time, read through the OS layer.
class SystemClock final : public Clock {
 public:
  explicit SystemClock(Os& os) : os_(os) {}
  Date today() const override;
  TimeOfDay now() const override;

 private:
  Os& os_;
};

}  // namespace kx
