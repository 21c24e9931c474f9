/*
 * Reads the OS layer's current time, converts it to local broken-down time, and builds a Date or a
 * seconds-since-midnight TimeOfDay from its fields.
 */
#include "platform/os/system_clock.h"

#include <chrono>
#include <ctime>

#include "platform/os/os.h"

namespace kx {
namespace {

std::tm local_time(Os& os) {
  std::time_t t = std::chrono::system_clock::to_time_t(os.now());
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

Date SystemClock::today() const {
  std::tm tm = local_time(os_);
  // tm_year counts from 1900 and tm_mon from 0; a date the fields cannot form gives the empty
  // Date.
  return Date::from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday).value_or(Date::empty());
}

TimeOfDay SystemClock::now() const {
  std::tm tm = local_time(os_);
  return TimeOfDay{tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec};
}

}  // namespace kx
