/*
 * Moves a FixedClock's time of day by signed seconds, carrying whole days, backward too, into its
 * date.
 */
#include "platform/core/clock.h"

namespace kx {

void FixedClock::advance(int seconds) {
  long total = static_cast<long>(now_.seconds) + seconds;
  long days = total / 86400;
  total %= 86400;
  if (total < 0) {
    total += 86400;
    --days;
  }
  today_ = today_ + days;
  now_ = TimeOfDay{static_cast<int>(total)};
}

}  // namespace kx
