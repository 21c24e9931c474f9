// The SELIC table (table 51, UFIRM: one rate per month, "YYYYMM") and the
// cumulative percentage read from it (ACHAJURO).
#pragma once

#include <string>
#include <vector>

#include "platform/core/date.h"
#include "platform/core/decimal.h"
#include "platform/core/status.h"

namespace kx {

class Session;

struct SelicMonth {
  std::string anomes;  // "201305"
  Decimal rate;        // TJM, percent with two decimals
};

struct SelicPercent {
  Decimal percent;        // 1 + the rates of the months from after `first` up to before `pay`
  bool outdated = false;  // the table ended before `pay` and its last month is older than 30 days ago
};

// ACHAJURO on the months in key order: 1 for the month of payment, plus
// the rate of every month after `first` and before `pay`; 0 when `first` is
// later than `pay`.  When the table ends before `pay` the rates after
// `first` are all there is, and `outdated` says whether its last month is
// older than the month of `today` - 30 days.
SelicPercent achajuro(const std::vector<SelicMonth>& months, const std::string& first, const std::string& pay,
                      Date today);
// The first month of the two modes: 1, the due date's month; 2 (quotas 2
// to 8), April of the due date's year.
std::string selic_first_month(int mode, Date due);
// "YYYYMM" of a date.
std::string year_month(Date d);

// The months of table 51 of the program folder, in key order (nothing when
// the table is missing: an empty table counts as outdated for its readers).
Result<std::vector<SelicMonth>> read_selic(Session& s);

}  // namespace kx
