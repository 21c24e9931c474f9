#include "store/selic.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(Selic, CumulativePercentageByModeAndTable) {
  const std::vector<SelicMonth> months = {{"201304", Decimal::of(61, 2)}, {"201305", Decimal::of(60, 2)},
                                          {"201306", Decimal::of(61, 2)}, {"201307", Decimal::of(72, 2)}};
  const Date july = *Date::from_ymd(2013, 7, 15);
  struct Case {
    std::string first, pay;
    std::string percent;
    bool outdated;
  };
  const Case cases[] = {
      {"201304", "201305", "1", false},     // a quota paid in May: the month of payment only
      {"201304", "201306", "1.60", false},  // June: 1 plus May's rate
      {"201304", "201307", "2.21", false},  // July: plus May and June
      {"201307", "201305", "0", false},     // paid before it fell due
      {"201304", "201304", "1", false},
      {"201306", "201309", "1.72", false},  // past the table's end: every rate after the first month
      {"201306", "201310", "1.72", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " -> " + c.pay);
    const SelicPercent p = achajuro(months, c.first, c.pay, july);
    EXPECT_EQ(p.percent, *Decimal::parse(c.percent));
    EXPECT_EQ(p.outdated, c.outdated);
  }
  // The table's last month older than 30 days before today: outdated.
  EXPECT_TRUE(achajuro(months, "201306", "201310", *Date::from_ymd(2013, 10, 5)).outdated);
  EXPECT_TRUE(achajuro({}, "201304", "201306", july).outdated);  // an empty table
  EXPECT_EQ(selic_first_month(2, *Date::from_ymd(2013, 6, 28)), "201304");
  EXPECT_EQ(selic_first_month(1, *Date::from_ymd(2013, 6, 28)), "201306");
}

}  // namespace
}  // namespace kx
