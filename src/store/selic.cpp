#include "store/selic.h"

#include <map>

#include <algorithm>
#include <cstdio>

#include "platform/core/session.h"
#include "platform/core/text.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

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
  out.outdated = last < year_month(today - 30);
  if (first.size() != 6 || pay.size() != 6 || first >= pay) {
    out.percent = Decimal(0);
    return out;
  }
  out.percent = Decimal(1);
  int year = std::stoi(first.substr(0, 4)), month = std::stoi(first.substr(4, 2));
  for (;;) {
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

Result<std::vector<SelicMonth>> read_selic(Session& s) {
  WorkAreas& wa = s.part<WorkAreas>();
  const bool was_open = wa.area(table::Selic) != nullptr;
  if (!was_open)
    if (Status st = abertura(s, table::Selic); !st.ok()) return st;
  std::vector<SelicMonth> out;
  Area* a = wa.area(table::Selic);
  Status st;
  if (a) {
    for (st = a->go_top(); st.ok() && !a->eof(); st = a->skip()) {
      auto ym = a->get("ANOMES");
      auto rate = a->get("TJM");
      if (!ym.ok() || !rate.ok()) {
        st = !ym.ok() ? ym.status() : rate.status();
        break;
      }
      out.push_back({trim(ym->text()), rate->number()});
    }
  }
  if (!was_open) (void)wa.close(table::Selic);
  if (!st.ok()) return st;
  // Stable: of a month stored twice the row met first stays first, as a seek finds it.
  std::stable_sort(out.begin(), out.end(), [](const SelicMonth& x, const SelicMonth& y) { return x.anomes < y.anomes; });
  return out;
}

}  // namespace kx
