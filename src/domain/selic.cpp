/*
 * Adds up SELIC rates over a span of months: achajuro keeps only six-digit month keys from the
 * table, then walks the calendar months after `first`, stopping before `pay`. selic_first_month
 * picks where that span starts.
 */
#include "domain/selic.h"

#include <cstdio>
#include <map>

#include "platform/core/text.h"

namespace kx {

std::string year_month(Date d) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04d%02d", d.year(), d.month());
  return buf;
}

std::string selic_first_month(int mode, Date due) {
  if (mode == 2) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d04", due.year());
    return buf;
  }
  return year_month(due);
}

SelicPercent achajuro(const std::vector<SelicMonth>& months, const std::string& first, const std::string& pay,
                      Date today) {
  SelicPercent out;
  std::map<std::string, Decimal> rates;  // the first row of each month
  std::string last;
  for (const SelicMonth& m : months) {
    if (m.anomes.size() != 6 || m.anomes.find_first_not_of("0123456789") != std::string::npos) continue;
    rates.emplace(m.anomes, m.rate);
    if (!m.rate.is_zero() && m.anomes > last) last = m.anomes;
  }
  // Keys are "YYYYMM" strings of equal length, so string order is date order. A table with no
  // nonzero rate leaves `last` empty, and it then always counts as outdated.
  out.outdated = last < year_month(today - 30);
  if (first.size() != 6 || pay.size() != 6 || first >= pay) {
    out.percent = Decimal(0);
    return out;
  }
  out.percent = Decimal(1);
  int year = std::stoi(first.substr(0, 4)), month = std::stoi(first.substr(4, 2));
  for (;;) {
    // Example: first "201611", pay "201702" counts 201612, rolls over to 201701 and counts it,
    // then stops at 201702.
    if (++month > 12) {
      month = 1;
      ++year;
    }
    const std::string key = strzero(Decimal(year), 4) + strzero(Decimal(month), 2);
    if (key >= pay) break;
    auto it = rates.find(key);
    if (it == rates.end() || it->second.is_zero()) {
      if (out.lacking.empty()) out.lacking = strzero(Decimal(month), 2) + "/" + strzero(Decimal(year), 4);
      continue;
    }
    out.percent += it->second;
  }
  return out;
}

}  // namespace kx
