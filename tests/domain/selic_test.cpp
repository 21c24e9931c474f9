#include "domain/selic.h"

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
    std::string lacking;
  };
  const Case cases[] = {
      {"201304", "201305", "1", ""},     // a quota paid in May: the month of payment only
      {"201304", "201306", "1.60", ""},  // June: 1 plus May's rate
      {"201304", "201307", "2.21", ""},  // July: plus May and June
      {"201307", "201305", "0", ""},     // paid before it fell due
      {"201304", "201304", "0", ""},     // inside the due month: none
      {"201306", "201308", "1.72", ""},  // the table's last month counted
      {"201306", "201310", "1.72", "08/2013"},  // past the table's end: unknown, never 0 for a month
      {"201212", "201302", "1", "01/2013"},     // a month before the table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " -> " + c.pay);
    const SelicPercent p = achajuro(months, c.first, c.pay, july);
    EXPECT_EQ(p.lacking, c.lacking);
    if (c.lacking.empty()) {
      EXPECT_EQ(p.percent, *Decimal::parse(c.percent));
    }
  }
  // A gap and an empty rate are lacking months; a month stored twice counts once.
  const std::vector<SelicMonth> gap = {{"201304", Decimal::of(61, 2)}, {"201306", Decimal::of(61, 2)},
                                       {"201306", Decimal::of(99, 2)}, {"201307", Decimal(0)}};
  EXPECT_EQ(achajuro(gap, "201304", "201306", july).lacking, "05/2013");
  EXPECT_EQ(achajuro(gap, "201305", "201307", july).percent, *Decimal::parse("1.61"));
  EXPECT_EQ(achajuro(gap, "201305", "201308", july).lacking, "07/2013");
  // The table's last month older than 30 days before today: outdated.
  EXPECT_FALSE(achajuro(months, "201306", "201308", july).outdated);
  EXPECT_TRUE(achajuro(months, "201306", "201310", *Date::from_ymd(2013, 10, 5)).outdated);
  EXPECT_TRUE(achajuro({}, "201304", "201306", july).outdated);  // an empty table
  EXPECT_EQ(selic_first_month(2, *Date::from_ymd(2013, 6, 28)), "201304");
  EXPECT_EQ(selic_first_month(1, *Date::from_ymd(2013, 6, 28)), "201306");
}

}  // namespace
}  // namespace kx
