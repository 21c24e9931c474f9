// The slip of a quota as the DARF run prints it.
#include "payments/darf.h"

#include <array>

#include <gtest/gtest.h>

#include "domain/darf_core.h"

namespace kx {
namespace {

// A future quota printed without its interest is valid up to its due date;
// one priced for this month is valid up to the payment date.
TEST(SlipToPrint, FutureQuotasWithoutInterestKeepTheirDueDate) {
  using namespace payments;
  const std::array<Date, 8> due = {*Date::from_ymd(2013, 4, 30), *Date::from_ymd(2013, 5, 31),
                                   *Date::from_ymd(2013, 6, 28), *Date::from_ymd(2013, 7, 31),
                                   *Date::from_ymd(2013, 8, 30), *Date::from_ymd(2013, 9, 30),
                                   *Date::from_ymd(2013, 10, 31), *Date::from_ymd(2013, 11, 29)};
  const QuotaFigures q{*Decimal::parse("1000.00"), 4, false};
  const Date paid = *Date::from_ymd(2013, 4, 30);
  const Slip slip = quota_slip(3, q, due);
  const Amounts a = amounts(slip.principal, *Decimal::parse("0.00"), *Decimal::parse("1.00"));
  const DarfSlip without = slip_to_print(slip, a, DarfKind::income_tax, 3, paid, false, {"22550916905", "CARLA", ""});
  EXPECT_FALSE(without.interest_known);
  EXPECT_EQ(without.valid_until, slip.due);
  const DarfSlip with = slip_to_print(slip, a, DarfKind::income_tax, 3, paid, true, {"22550916905", "CARLA", ""});
  EXPECT_TRUE(with.interest_known);
  EXPECT_EQ(with.interest, *Decimal::parse("10.00"));
}

}  // namespace
}  // namespace kx
