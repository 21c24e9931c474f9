// The computation's pure core: tax tables, totals of the rows, both models,
// allocation, limits, balance, quotas and the what-if calculations.
#include "domain/computation.h"

#include <gtest/gtest.h>

namespace kx::tax {
namespace {

// Dereferences the parse unchecked, so each literal in these tests must be a valid decimal.
Decimal D(std::string_view s) { return *Decimal::parse(s); }
Date day(int d, int m, int y) { return *Date::from_ymd(y, m, d); }
// The default "today" of run; split_quotas tests pass their own dates.
const Date kMarch10 = day(10, 3, 2013);

// Income goes to v[4] and withheld tax to v[5]. The kind defaults to 'J', and the tests below pass
// 'D', 'P' and 'A' for the other kinds.
IncomeRow company(std::string_view income, std::string_view withheld = "0", char kind = 'J') {
  IncomeRow r;
  r.kind = kind;
  r.v[4] = D(income);
  r.v[5] = D(withheld);
  return r;
}
PaymentRow payment(int code, std::string_view paid, int person = 0) { return PaymentRow{code, D(paid), {}, person}; }

// Starts every test from empty figures with only the model letter and CAL_AUTO set.
Figures model(bool simplified) {
  Figures f;
  f[Txt::USAPADRAO] = simplified ? "S" : "N";
  f[Num::CAL_AUTO] = Decimal(1);
  return f;
}

// Each pair one cent apart must give the same tax, and zero and negative bases give "0.00". Worked
// number: 30,000.00 × 15 % = 4,500.00, less 3,681.55, gives 818.45.
TEST(TaxTable, AnnualBracketsAtTheirLimits) {
  const struct {
    const char* base;
    const char* tax;
  } cases[] = {
      {"19645.32", "0.00"},  {"19645.33", "0.00"},  {"29442.00", "734.75"},  {"29442.01", "734.75"},
      {"30000.00", "818.45"},  // 15 % less 3,681.55 (7.5 % would give 776.60)
      {"39256.57", "2206.94"}, {"49051.80", "4410.87"}, {"60014.20", "7425.53"}, {"0", "0.00"}, {"-5", "0.00"},
  };
  for (const auto& c : cases) {
    const Decimal tax = annual_tax(D(c.base));
    EXPECT_EQ(tax.to_string(), c.tax) << c.base;  // never "-0.00"
  }
}

TEST(TaxTable, MonthlyAndAccumulatedIncome) {
  EXPECT_EQ(monthly_tax(D("1637.11")).to_string(), "0.00");
  EXPECT_EQ(monthly_tax(D("2000.00")).to_string(), "27.22");  // 150.00 - 122.78
  EXPECT_EQ(monthly_tax(D("5000.00")).to_string(), "618.47");

  // 60,000.00 over 12 months averages 5,000.00 a month. The expected 7,421.62 is not 12 × 618.47
  // (7,421.64), so accumulated_tax is pinned by its own rounding.
  IncomeRow a = company("60000.00", "0", 'A');
  a.at_source = "N";
  a.v[21] = Decimal(12);
  EXPECT_EQ(accumulated_tax(a).to_string(), "7421.62");
  a.v[21] = Decimal(0);  // no months: nothing to divide, no tax
  EXPECT_EQ(accumulated_tax(a).to_string(), "0.00");
  a.v[21] = Decimal(-3);
  EXPECT_EQ(accumulated_tax(a).to_string(), "0.00");
  a.v[21] = Decimal(12);
  a.at_source = "S";  // annual adjustment: no tax at source
  EXPECT_EQ(accumulated_tax(a).to_string(), "0.00");
}

// Each row's expected months come from DATAPARTI, or DATALAVRA when there is no partition, or from
// DATASAIDA and DATADECIS. A row that falls back to 12 months expects exactly one notice.
TEST(TaxTable, PeriodOfFinalEstateAndDeparture) {
  const struct {
    const char* what;
    const char* decl;  // "F" final estate, "S" departure
    Date partition, deed, out, in;
    int months;
    bool told;
  } cases[] = {
      {"partition in March", "F", day(15, 3, 2012), {}, {}, {}, 3, false},
      {"deed when no partition", "F", {}, day(2, 6, 2012), {}, {}, 6, false},
      {"no date", "F", {}, {}, {}, {}, 12, true},
      {"another year's date", "F", day(15, 3, 2011), {}, {}, {}, 12, true},
      {"exit Sept, resident from March", "S", {}, {}, day(30, 9, 2012), day(1, 3, 2012), 7, false},
      {"residence date of 2010 ignored", "S", {}, {}, day(30, 9, 2012), day(1, 3, 2010), 9, false},
      {"resident after leaving", "S", {}, {}, day(30, 3, 2012), day(1, 5, 2012), 12, true},
      {"a month after leaving", "S", {}, {}, day(30, 3, 2012), day(1, 4, 2012), 12, true},
      {"no exit date", "S", {}, {}, {}, {}, 12, true},
  };
  for (const auto& c : cases) {
    Figures f = model(false);
    f[std::string_view(c.decl) == "F" ? Txt::DECFINAL : Txt::DECSAIDA] = "S";
    f[Dat::DATAPARTI] = c.partition;
    f[Dat::DATALAVRA] = c.deed;
    f[Dat::DATASAIDA] = c.out;
    f[Dat::DATADECIS] = c.in;
    Notices n;
    EXPECT_EQ(period_months(f, &n), c.months) << c.what;
    EXPECT_EQ(n.messages.size(), c.told ? 1u : 0u) << c.what;
  }
  // Three months scale every limit and amount by 3/12: 10,000.00 falls in
  // the 22.5 % bracket (above 9,814.14), less 6,625.79 / 4.
  EXPECT_EQ(annual_tax(D("10000.00"), 3).to_string(), "593.55");
}

// Code 21 counts as a dependent and 99 as an alimony recipient, numbered 2 after it. Code 100
// stays unnumbered.
TEST(Totals, EducationCappedPerPersonAndUnknownPersonsIgnored) {
  Figures f = model(false);
  std::vector<PersonRow> persons = {{21, 1, "", {}}, {99, 0, "", {}}, {100, 0, "", {}}};
  EXPECT_TRUE(count_persons(f, persons));
  EXPECT_EQ(persons[1].number, 2);  // recipients numbered with the dependents
  EXPECT_EQ(persons[2].number, 0);  // heirs are not
  EXPECT_EQ(f[Num::N_DEPEN], Decimal(1));
  EXPECT_EQ(f[Num::DESPALIM], Decimal(1));
  const struct {
    std::vector<PaymentRow> pays;
    const char* total;
  } cases[] = {
      {{payment(1, "3000.00", 1), payment(2, "3000.00", 1)}, "3091.35"},
      {{payment(1, "3000.00", 0), payment(1, "3000.00", 1)}, "6000.00"},
      {{payment(1, "3000.00", 3), payment(1, "3000.00", -1), payment(1, "100.00", 2)}, "100.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(education(persons, c.pays).to_string(), c.total);
  // Numbers with a gap (person 1 deleted): the person numbered 3 still counts.
  std::vector<PersonRow> gap = {{21, 2, "", {}}, {21, 3, "", {}}};
  // Numbers are matched as they stand, not by position: person 3 counts, and the absent person 1
  // is ignored.
  EXPECT_EQ(education(gap, {payment(1, "3000.00", 3), payment(1, "100.00", 1)}).to_string(), "3000.00");
}

TEST(Totals, IncomeRowsReachTheirLines) {
  Figures f = model(false);
  IncomeRow j = company("50000.00", "3000.00");
  j.v[6] = D("4000.00");
  j.v[7] = D("4100.00");
  j.v[15] = D("1000.00");
  j.payer = "11.111.111/0001-11";
  IncomeRow j2 = company("50000.00", "10.00");  // a tie: the first payer stays
  j2.payer = "22.222.222/0001-22";
  IncomeRow d = company("8000.00", "100.00", 'D');
  d.v[9] = D("50.00");
  IncomeRow p = company("900.00", "0", 'P');
  p.holder = "S";
  IncomeRow rra = company("60000.00", "5000.00", 'A');
  rra.at_source = "N";
  rra.v[20] = D("7421.62");
  IncomeRow adj = company("20000.00", "1000.00", 'A');
  adj.holder = "N";
  adj.v[6] = D("300.00");
  adj.v[12] = D("200.00");
  income_totals(f, {j, j2, d, p, rra, adj});
  EXPECT_EQ(f[line(1)], D("100000.00"));
  EXPECT_EQ(f[line(2)], D("8000.00"));
  EXPECT_EQ(f[line(6)], D("20000.00"));
  EXPECT_EQ(f[line(9)], D("4900.00"));   // booklet 900 + withheld by companies 4,000
  EXPECT_EQ(f[line(10)], D("300.00"));
  EXPECT_EQ(f[line(17)], D("200.00"));
  EXPECT_EQ(f[line(25)], D("7421.62"));
  EXPECT_EQ(f[line(27)], D("3010.00"));
  EXPECT_EQ(f[line(28)], D("1100.00"));
  EXPECT_EQ(f[line(34)], D("5000.00"));
  EXPECT_EQ(f[exclusive(1)], D("4100.00"));
  EXPECT_EQ(f[exclusive(6)], D("55000.00"));
  EXPECT_EQ(f[exempt(5)], D("1000.00"));
  EXPECT_EQ(f[line(44)], D("1050.00"));
  EXPECT_EQ(f[Num::NISENDEP], D("50.00"));
  EXPECT_EQ(f[Txt::CGCPAGADOR], "11.111.111/0001-11");
}

TEST(Allocation, DonationsShareTheirLimitsInTableOrder) {
  std::vector<PaymentRow> pays = {payment(40, "400.00"), payment(41, "300.00"), payment(39, "500.00"),
                                  payment(45, "150.00"), payment(10, "80.00")};
  // Deductible 700.00 is 400 + (300 − 100) + (500 − 500) + (150 − 50): code 39 gets nothing left
  // of its limit in table order. Code 10 is not a donation.
  EXPECT_EQ(allocate_incentives(D("10000.00"), pays, false).to_string(), "700.00");
  const char* parts[] = {"0.00", "100.00", "500.00", "50.00"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pays[i].part.to_string(), parts[i]) << i;
  EXPECT_TRUE(pays[4].part.is_zero());  // not a donation: untouched
  // Simplified: nothing deductible, every donation wholly non-deductible.
  EXPECT_TRUE(allocate_incentives(D("10000.00"), pays, true).is_zero());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pays[i].part, pays[i].paid) << i;
}

struct Computed {
  Figures f;
  Rows rows;
  Outcome out;
};
// Takes figures and rows by value, so compute's changes land in the returned copy and never in the
// caller's.
Computed run(Figures f, Rows rows, Date today = kMarch10) {
  Computed c{std::move(f), std::move(rows), {}};
  c.out = compute(c.f, c.rows, today);
  return c;
}

TEST(Summary, BothModelsOnCommonDeclarations) {
  // The simplified discount stops at 14,542.60 from 72,713.00 of income.
  Computed s = run(model(true), {{company("96000.00")}, {}, {}});
  EXPECT_EQ(s.f[Num::DESPADRAO], D("14542.60"));
  EXPECT_EQ(s.f[line(21)].to_string(), "13322.41");
  EXPECT_EQ(s.f[line(36)].to_string(), "13322.41");
  EXPECT_EQ(run(model(true), {{company("50000.00")}, {}, {}}).f[Num::DESPADRAO], D("10000.00"));

  // Private pension of 10,000.00 on 50,000.00 of income deducts 6,000.00.
  Computed p = run(model(false), {{company("50000.00")}, {}, {payment(36, "10000.00")}});
  EXPECT_EQ(p.f[line(11)], D("6000.00"));
  EXPECT_TRUE(p.f[Num::DESPADRAO].is_zero());

  // The domestic employee: capped by the tax after incentives, then by 985.96.
  EXPECT_EQ(run(model(false), {{company("26312.00")}, {}, {payment(50, "1200.00")}}).f[line(24)], D("500.00"));
  Computed dom = run(model(false), {{company("60000.00")}, {}, {payment(50, "1200.00")}});
  EXPECT_EQ(dom.f[line(24)], D("985.96"));
  EXPECT_EQ(dom.f[line(26)], dom.f[line(21)] - D("985.96"));

  // More withheld than due: a refund.
  Computed r = run(model(false), {{company("40000.00", "9000.00")}, {}, {}});
  EXPECT_TRUE(r.f[line(36)].is_zero());
  EXPECT_EQ(r.f[line(38)], D("9000.00") - r.f[line(26)]);
  EXPECT_EQ(r.f[Num::IMPPGRE], -r.f[line(38)]);
  EXPECT_EQ(r.f.quotas(), 0);
}

TEST(Summary, SimplifiedModelKeepsNothingOfTheComplete) {
  Rows rows{{company("80000.00")}, {}, {payment(40, "300.00"), payment(50, "900.00")}};
  Figures f = model(true);
  f[line(22)] = D("123.00");  // left by an earlier complete computation
  f[line(24)] = D("456.00");
  Computed c = run(f, rows);
  EXPECT_TRUE(c.f[line(22)].is_zero());
  EXPECT_TRUE(c.f[line(24)].is_zero());
  EXPECT_EQ(c.rows.payments[0].part, D("300.00"));
  EXPECT_EQ(c.f[line(26)], c.f[line(21)]);
  // Complete -> simplified -> complete gives back the same figures.
  Computed first = run(model(false), rows);
  Figures back = first.f;
  back[Txt::USAPADRAO] = "S";
  Computed mid = run(back, first.rows);
  mid.f[Txt::USAPADRAO] = "N";
  Computed again = run(mid.f, mid.rows);
  EXPECT_EQ(again.f.num, first.f.num);
  EXPECT_EQ(again.rows.payments[0].part, first.rows.payments[0].part);
}

TEST(Summary, RecomputationNeverKeepsStaleLines) {
  // A pension deduction left from smaller income is recomputed from the rows.
  Figures f = model(false);
  f[line(11)] = D("100.00");
  f[line(8)] = D("1000.00");
  Computed c = run(f, {{company("50000.00")}, {}, {payment(36, "10000.00")}});
  EXPECT_EQ(c.f[line(11)], D("6000.00"));
  // The advice compares complete and simplified computed whole, never the
  // last computation's incentive: a small deduction advises the simplified model.
  EXPECT_TRUE(c.out.notices.advise_simplified == (annual_tax(D("40000.00")) <
                                                  annual_tax(D("50000.00") - c.f[line(19)])));
  Computed none = run(model(false), {{company("50000.00")}, {}, {}});
  EXPECT_TRUE(none.out.notices.advise_simplified);
  Computed simple = run(model(true), {{company("50000.00")}, {}, {payment(36, "10000.00"), payment(10, "9000.00")}});
  EXPECT_TRUE(simple.out.notices.advise_complete);
}

TEST(Summary, ForeignTaxLimit) {
  Figures f = model(false);
  f[line(32)] = D("5000.00");  // typed without foreign income
  EXPECT_TRUE(run(f, {{company("50000.00")}, {}, {}}).f[line(32)].is_zero());

  f[line(49)] = D("20000.00");
  f[line(32)] = D("9000.00");
  Computed c = run(f, {{company("50000.00")}, {}, {}});
  const Decimal with = annual_tax(D("70000.00") - c.f[line(19)]);
  const Decimal without = annual_tax(D("50000.00") - c.f[line(19)]);
  EXPECT_EQ(c.f[line(32)], with - without);
  ASSERT_EQ(c.out.notices.messages.size(), 1u);
  EXPECT_NE(c.out.notices.messages[0][3].find(" 5.500,00"), std::string::npos) << c.out.notices.messages[0][3];
  // Tax of accumulated income taxed at source does not raise the limit.
  IncomeRow rra = company("60000.00", "0", 'A');
  rra.at_source = "N";
  rra.v[20] = D("7421.62");
  Computed r = run(f, {{company("50000.00"), rra}, {}, {}});
  EXPECT_EQ(r.f[line(32)], c.f[line(32)]);
  EXPECT_EQ(r.f[line(26)], c.f[line(26)] + D("7421.62"));
  // Below the limit the typed value stays.
  f[line(32)] = D("100.00");
  EXPECT_EQ(run(f, {{company("50000.00")}, {}, {}}).f[line(32)], D("100.00"));
}

TEST(Quotas, SplitOfTheBalance) {
  const struct {
    const char* balance;
    int typed, count;
    const char* quota;
  } cases[] = {
      {"99.99", 0, 1, "99.99"},     {"100.00", 0, 2, "50.00"},     {"400.00", 0, 8, "50.00"},
      {"10000.00", 0, 8, "1250.00"}, {"1000.01", 3, 3, "333.33"},   {"175.00", 5, 3, "58.33"},
      {"7.50", 0, 1, "7.50"},       {"0.00", 4, 0, "0.00"},
  };
  for (const auto& c : cases) {
    Figures f = model(false);
    f[line(36)] = D(c.balance);
    f[Num::QTD_QUOTA] = Decimal(c.typed);
    f[Txt::DEBITAUT] = "S";
    split_quotas(f, kMarch10, nullptr);
    EXPECT_EQ(f.quotas(), c.count) << c.balance;
    EXPECT_EQ(f[line(37)].to_string(), c.quota) << c.balance;
    // A balance below 10.00 is never debited; nothing to pay neither.
    if (D(c.balance) < Decimal(10)) {
      EXPECT_EQ(f[Txt::DEBITAUT], "") << c.balance;
    }
  }
}

// The final estate keeps two typed quotas until a partition date exists, then drops to one with
// one notice. A departure always gets one quota.
TEST(Quotas, FinalEstateDepartureAndDebitDeadline) {
  Figures f = model(false);
  f[line(36)] = D("1000.00");
  f[Txt::DECFINAL] = "S";
  f[Txt::DECJUDI] = "S";
  f[Num::QTD_QUOTA] = Decimal(2);
  Notices n;
  split_quotas(f, kMarch10, &n);
  EXPECT_EQ(f.quotas(), 2);  // no partition date yet: kept
  f[Dat::DATAPARTI] = day(10, 8, 2012);
  split_quotas(f, kMarch10, &n);
  EXPECT_EQ(f.quotas(), 1);
  EXPECT_EQ(n.messages.size(), 1u);

  Figures out = model(false);
  out[Txt::DECSAIDA] = "S";
  out[line(36)] = D("1000.00");
  split_quotas(out, kMarch10, nullptr);
  EXPECT_EQ(out.quotas(), 1);

  // A single debited quota keeps DEBITAUT on 31 March and loses it on 1 April, and debit_allowed
  // agrees with split_quotas on both days.
  for (const auto& [today, kept] : {std::pair{day(31, 3, 2013), true}, std::pair{day(1, 4, 2013), false}}) {
    Figures d = model(false);
    d[line(36)] = D("80.00");
    d[Num::QTD_QUOTA] = Decimal(1);
    d[Txt::DEBITAUT] = "S";
    split_quotas(d, today, nullptr);
    EXPECT_EQ(d[Txt::DEBITAUT], kept ? "S" : "") << today.dmy();
    EXPECT_EQ(debit_allowed(d, today), kept);
  }
  Figures two = model(false);
  two[line(36)] = D("800.00");
  two[Num::QTD_QUOTA] = Decimal(2);
  two[Txt::DEBITAUT] = "S";
  split_quotas(two, day(20, 4, 2013), nullptr);
  EXPECT_EQ(two[Txt::DEBITAUT], "S");  // more than one quota: still debited
}

// 6,918.48 wanted lands exactly on 72,713.00, where the discount reaches its cap. Each other
// wanted tax must come back through the forward chain of discount and annual_tax.
TEST(Simulator, WantedFiguresComeBackThroughTheForwardChain) {
  Figures f = model(true);
  EXPECT_EQ(simulate_income_simplified(f, D("6918.48"))->to_string(), "72713.00");
  for (const char* wanted : {"1000.00", "0.01", "20000.00"}) {
    const Decimal y = *simulate_income_simplified(f, D(wanted));
    const Decimal discount = std::min((y * Decimal::of(20, 2)).round(2), D("14542.60"));
    EXPECT_EQ(annual_tax(y - discount), D(wanted)) << wanted;
  }
  f[line(35)] = D("500.00");
  // With 500.00 paid, a refund of 600.00 cannot be reached, so no income is returned.
  EXPECT_FALSE(simulate_income_simplified(f, D("-600.00")));  // more refund than paid

  // Complete, with a pension that moves with the income and a donation.
  Rows rows{{company("70000.00", "6000.00")}, {}, {payment(36, "9000.00"), payment(40, "500.00")}};
  Computed c = run(model(false), rows);
  // Each income found is put back into the row and computed forward. IMPPGRE must equal the wanted
  // value, including a refund and zero, with the pension moving with the income.
  for (const char* wanted : {"2500.00", "-1000.00", "0.00"}) {
    const Decimal y = *simulate_income_complete(c.f, c.rows.payments, D(wanted));
    Rows again = rows;
    again.incomes[0].v[4] = y;
    EXPECT_EQ(run(model(false), again).f[Num::IMPPGRE], D(wanted)) << wanted << " from " << y;
  }
  // Kind 1: an extra deduction lowers the balance by the forward chain.
  EXPECT_EQ(simulate_deduction(c.f, c.rows.payments, Decimal(0)), c.f[Num::IMPPGRE]);
  EXPECT_LT(simulate_deduction(c.f, c.rows.payments, D("5000.00")), c.f[Num::IMPPGRE]);
}

}  // namespace
}  // namespace kx::tax
