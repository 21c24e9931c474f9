/*
 * Counts the DARF months to pay per kind: a month counts when its summed amount is above zero, and
 * the total adds those amounts. Self-assessment counts each positive month of each row on its own,
 * while gains and variable income first sum all rows month by month and then count.
 */
#include "domain/darf_counters.h"

namespace kx {
namespace {

// The months with something to pay; -1 when there were rows and none.
SlipCount count_months(const MonthValues& month, bool rows) {
  SlipCount out;
  for (int m = 1; m <= 12; ++m)
    if (month[m].sign() > 0) {
      ++out.count;
      out.total += month[m];
    }
  // Only a kind that had rows can yield -1.
  if (rows && out.count == 0) out.count = -1;
  return out;
}

}  // namespace

SlipCount self_assessment_slips(const std::vector<MonthValues>& corrected) {
  SlipCount out;
  for (const MonthValues& row : corrected)
    for (int m = 1; m <= 12; ++m)
      if (row[m].sign() > 0) {
        ++out.count;
        out.total += row[m];
      }
  return out;
}

GainSlips gain_slips(const std::vector<GainRow>& rows) {
  MonthValues gain{}, variable{};
  bool gains = false, variables = false;
  for (const GainRow& r : rows) {
    if (!r.variable_income) {
      gains = true;
      for (int m = 1; m <= 12; ++m) gain[m] += r.due[m] - r.paid[m];
      continue;
    }
    const int sign = r.line == Decimal(25) ? 1 : r.line >= Decimal(26) && !r.day_trade ? -1 : 0;
    if (sign == 0) continue;
    variables = true;
    for (int m = 1; m <= 12; ++m) variable[m] += sign > 0 ? r.monthly[m] : -r.monthly[m];
  }
  return {count_months(gain, gains), count_months(variable, variables)};
}

}  // namespace kx
