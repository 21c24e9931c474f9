// The cumulative SELIC percentage of a payment (ACHAJURO) from the months
// of the SELIC table given in, and the months it counts from.
#pragma once

#include <string>
#include <vector>

#include "platform/core/date.h"
#include "platform/core/decimal.h"

namespace kx {

struct SelicMonth {
  std::string anomes;  // "201605"
  Decimal rate;        // TJM, percent with two decimals
};

struct SelicPercent {
  Decimal percent;        // 1 + the rate of each month after `first` and before `pay`
  bool outdated = false;  // the table's last month with a rate is older than the month of 30 days ago
  std::string lacking;    // "mm/aaaa" of the first month counted that has no rate ("": the percent is known)
  bool known() const { return lacking.empty(); }
};

// ACHAJURO: 1 for the month of payment plus the rate of each calendar month
// after `first` and before `pay`, each month once (the first row of a month
// stored twice); 0 when `first` is not before `pay` (none inside the due
// month).  A month counted with no row or no rate makes the percent
// unknown (`lacking` names it): it is never taken as 0.  `outdated` says
// whether the table's last month with a rate is older than the month of
// `today` - 30 days.
SelicPercent achajuro(const std::vector<SelicMonth>& months, const std::string& first, const std::string& pay,
                      Date today);
// The first month of the two modes: 1, the due date's month; 2 (quotas 2
// to 8), April of the due date's year.
std::string selic_first_month(int mode, Date due);
// "YYYYMM" of a date.
std::string year_month(Date d);

}  // namespace kx
