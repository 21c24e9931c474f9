// The DARF counters of a save: slips per kind and their total.
#include "domain/darf_counters.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

Decimal D(std::string_view s) { return *Decimal::parse(s); }

MonthValues months(std::initializer_list<std::pair<int, const char*>> values) {
  MonthValues out{};
  for (auto [m, v] : values) out[static_cast<std::size_t>(m)] = D(v);
  return out;
}

TEST(DarfCounters, SelfAssessmentCountsEveryMonthDue) {
  EXPECT_EQ(self_assessment_slips({}), (SlipCount{0, Decimal(0)}));
  // Two rows: zero and negative months are not due.
  const SlipCount c = self_assessment_slips(
      {months({{1, "100.00"}, {2, "0.00"}, {3, "-5.00"}}), months({{1, "50.50"}, {12, "10.00"}})});
  EXPECT_EQ(c.count, 3);
  EXPECT_EQ(c.total, D("160.50"));
}

TEST(DarfCounters, GainsAndVariableIncomeByMonth) {
  struct Case {
    const char* name;
    std::vector<GainRow> rows;
    SlipCount gains, variable;
  };
  GainRow operation;
  operation.due = months({{3, "300.00"}, {4, "100.00"}});
  operation.paid = months({{3, "300.00"}, {4, "40.00"}});
  GainRow paid_up;
  paid_up.due = months({{5, "10.00"}});
  paid_up.paid = months({{5, "10.00"}});
  auto sheet = [](const char* line, bool day_trade, MonthValues monthly) {
    GainRow r;
    r.variable_income = true;
    r.line = D(line);
    r.day_trade = day_trade;
    r.monthly = monthly;
    return r;
  };
  const Case cases[] = {
      {"nothing", {}, {0, Decimal(0)}, {0, Decimal(0)}},
      // Month 3 paid in full, month 4 owes 60.
      {"an operation", {operation}, {1, D("60.00")}, {0, Decimal(0)}},
      // Operations and no month to pay: -1.
      {"paid up", {paid_up}, {-1, Decimal(0)}, {0, Decimal(0)}},
      // Line 25 adds, line 26 without a sheet subtracts; a line below 25 and a
      // day-trade line 26 count for nothing.
      {"a sheet",
       {sheet("25", false, months({{1, "80.00"}, {2, "20.00"}})), sheet("26", false, months({{1, "30.00"}})),
        sheet("24", false, months({{6, "999.00"}})), sheet("26", true, months({{2, "999.00"}}))},
       {0, Decimal(0)},
       {2, D("70.00")}},
      {"a sheet with nothing due", {sheet("26", false, months({{1, "5.00"}}))}, {0, Decimal(0)}, {-1, Decimal(0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GainSlips s = gain_slips(c.rows);
    EXPECT_EQ(s.gains.count, c.gains.count);
    EXPECT_EQ(s.gains.total, c.gains.total);
    EXPECT_EQ(s.variable_income.count, c.variable.count);
    EXPECT_EQ(s.variable_income.total, c.variable.total);
  }
}

}  // namespace
}  // namespace kx
