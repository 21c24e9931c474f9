// The DARF computation's pure core: due dates, the cumulative SELIC
// percentage, fine and interest, the late-filing fine, the principals of the
// monthly kinds and the description lines.
#include "domain/darf_core.h"

#include <gtest/gtest.h>

namespace kx::payments {
namespace {

// Every helper here dereferences the parse result, so each literal passed in must be a valid
// decimal or calendar date.
Decimal D(std::string_view s) { return *Decimal::parse(s); }
// Takes day, month, year in that order and hands them to from_ymd, which wants the year first.
Date day(int d, int m, int y) { return *Date::from_ymd(y, m, d); }
// An absent interest, amount or total renders as "unknown", so the tables below can compare known
// and missing values alike as strings.
std::string text(const std::optional<Decimal>& d) { return d ? d->to_string() : "unknown"; }

// The rates of the fixture: April to June 2013.
SelicRates fixture_rates() {
  // Keys are "yyyymm" strings here; the lambdas below pass the same months as integers, and add
  // accepts both.
  SelicRates r;
  r.add("201304", D("0.61"));
  r.add("201305", D("0.60"));
  r.add("201306", D("0.61"));
  return r;
}

// resize pads each expected line with blanks to kLineWidth, and cuts any longer one, so the tables
// can be written without trailing spaces.
Lines padded(Lines l) {
  for (auto& s : l) s.resize(kLineWidth, ' ');
  return l;
}

TEST(DarfDates, MonthlyDueDatesOf2012) {
  // Each expected date is the last weekday of the month after month m: month 1 gives 29/02/2012,
  // and month 12 rolls over to 31/01/2013.
  const Date expected[12] = {day(29, 2, 2012),  day(30, 3, 2012),  day(30, 4, 2012), day(31, 5, 2012),
                             day(29, 6, 2012),  day(31, 7, 2012),  day(31, 8, 2012), day(28, 9, 2012),
                             day(31, 10, 2012), day(30, 11, 2012),
                             day(28, 12, 2012),  // 31/12 less one day is a Sunday: back to Friday
                             day(31, 1, 2013)};
  // Months are 1-based, so month m reads expected[m - 1].
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(monthly_due_date(m), expected[m - 1]) << "month " << m;
}

TEST(DarfDates, NextBusinessDay) {
  const struct {
    Date from, to;
  } cases[] = {
      {day(30, 5, 2013), day(31, 5, 2013)},  // Thursday
      {day(31, 5, 2013), day(3, 6, 2013)},   // Friday
      {day(1, 6, 2013), day(3, 6, 2013)},    // Saturday
      {day(2, 6, 2013), day(3, 6, 2013)},    // Sunday
  };
  // The result is the first weekday strictly after the date, so a Thursday or a Friday moves
  // forward too, not only a weekend day.
  for (const auto& c : cases) EXPECT_EQ(next_business_day(c.from), c.to) << c.from;
}

// The percentage is 1 plus the rates of the months strictly between the span's first month and the
// payment month. For 201304 to 201307 that is 1 + 0.60 (May) + 0.61 (June) = 2.21. A payment month
// equal to or before the first month gives 0.00.
TEST(CumulativeSelic, OnePercentPlusTheMonthsBetween) {
  // Without a May row the sum cannot be completed, so the percent is unknown and lacking names
  // 201305.
  const auto gap = [] {  // May has no row
    SelicRates r;
    r.add(201304, D("0.61"));
    r.add(201306, D("0.61"));
    return r;
  };
  // A month stored with no rate counts as lacking, exactly like a missing row.
  const auto empty_may = [] {
    SelicRates e;
    e.add(201304, D("0.61"));
    e.add(201305, std::nullopt);
    e.add(201306, D("0.61"));
    return e;
  };
  // A second add of a month already stored returns false and keeps the first value, so the
  // percentage stays 2.21.
  const auto twice = [] {  // May stored by two terminals
    SelicRates r = fixture_rates();
    EXPECT_FALSE(r.add("201305", D("0.60")));
    return r;
  };
  const struct {
    const char* what;
    SelicRates rates;
    SelicSpan span;
    const char* percent;
    // 0 means no month was lacking; otherwise it is the first missing month as yyyymm.
    int lacking;
  } cases[] = {
      {"F after P", fixture_rates(), {201306, 201305}, "0.00", 0},
      {"F equal to P", fixture_rates(), {201305, 201305}, "0.00", 0},
      {"quota 2 on 31/05", fixture_rates(), selic_span(2, day(31, 5, 2013), day(31, 5, 2013)), "1.00", 0},
      {"quota 2 in June", fixture_rates(), selic_span(2, day(31, 5, 2013), day(14, 6, 2013)), "1.60", 0},
      {"quota 3 in July", fixture_rates(), {201304, 201307}, "2.21", 0},
      {"a gap", gap(), {201304, 201307}, "unknown", 201305},
      {"an empty rate", empty_may(), {201304, 201307}, "unknown", 201305},
      {"table ends before P", fixture_rates(), {201304, 201308}, "unknown", 201307},
      {"a month stored twice", twice(), {201304, 201307}, "2.21", 0},
  };
  for (const auto& c : cases) {
    const SelicResult r = cumulative_selic(c.rates, c.span);
    EXPECT_EQ(text(r.percent), c.percent) << c.what;
    EXPECT_EQ(r.lacking, c.lacking) << c.what;
  }
  // The lacking month 201307 is shown as mm/yyyy.
  EXPECT_EQ(selic_lacking_notice(201307), "Falta a Selic de 07/2013");
  // Outdated when June, the last month, is before the month of today - 30 days.
  EXPECT_TRUE(selic_outdated(fixture_rates(), day(1, 8, 2013)));
  // 01/08/2013 less 30 days is 02/07/2013, a July after June, so the table is outdated; 30/07/2013
  // less 30 days is 30/06/2013, still June, so it is not.
  EXPECT_FALSE(selic_outdated(fixture_rates(), day(30, 7, 2013)));
}

// The fine is 0.33 % per day late, capped at 20 %. 17 days gives 5.61, 2 days gives 0.66, 60 days
// gives 19.80, and 61 days (20.13) is capped to 20.00. Interest counts only months after the due
// month, so the 2012 cases lack 201206. In the third of those, 31/01 to 01/04/2013 is 28 + 31 + 1
// = 60 days, and 201302 is lacking.
TEST(FineAndInterest, PercentagesAndAmounts) {
  const struct {
    const char* what;
    DarfKind kind;
    int quota;
    Date due, payment;
    const char *principal, *fine_pct, *interest_pct, *fine, *interest, *total;
    int lacking;
  } cases[] = {
      // 17 days from the Friday due date; 1 % + May + June.
      {"quota 3 on 15/07", DarfKind::income_tax, 3, day(28, 6, 2013), day(15, 7, 2013), "1000.00", "5.61", "2.21",
       "56.10", "22.10", "1078.20", 0},
      {"quota 1 on 02/05", DarfKind::income_tax, 1, day(30, 4, 2013), day(2, 5, 2013), "1000.00", "0.66", "1.00",
       "6.60", "10.00", "1016.60", 0},
      {"quota 2 not late", DarfKind::income_tax, 2, day(31, 5, 2013), day(31, 5, 2013), "1000.00", "0.00", "1.00",
       "0.00", "10.00", "1010.00", 0},
      // Month 4 of 2012 is due 31/05/2012: 60 and 61 days; no rate of 2012.
      {"month 4 on 30/07/2012", DarfKind::self_assessment, 0, day(31, 5, 2012), day(30, 7, 2012), "1000.00", "19.80",
       "unknown", "198.00", "unknown", "unknown", 201206},
      {"month 4 on 31/07/2012", DarfKind::self_assessment, 0, day(31, 5, 2012), day(31, 7, 2012), "1000.00", "20.00",
       "unknown", "200.00", "unknown", "unknown", 201206},
      // Two calendar months and a day, but 60 days.
      {"due 31/01/2013 on 01/04/2013", DarfKind::capital_gain, 0, day(31, 1, 2013), day(1, 4, 2013), "1000.00",
       "19.80", "unknown", "198.00", "unknown", "unknown", 201302},
  };
  const SelicRates rates = fixture_rates();
  for (const auto& c : cases) {
    // The fine is always known; only the interest can be missing, and then lacking names the first
    // absent month.
    const Percentages p = fine_and_interest(rates, c.kind, c.quota, c.due, c.payment);
    EXPECT_EQ(p.fine.to_string(), c.fine_pct) << c.what;
    EXPECT_EQ(text(p.interest), c.interest_pct) << c.what;
    EXPECT_EQ(p.lacking, c.lacking) << c.what;
    // Each amount is principal × percent / 100, so 1000.00 at 5.61 % gives 56.10, and 1000 + 56.10
    // + 22.10 = 1078.20. An unknown interest makes the total unknown as well.
    const Amounts a = amounts(D(c.principal), p);
    EXPECT_EQ(a.fine.to_string(), c.fine) << c.what;
    EXPECT_EQ(text(a.interest), c.interest) << c.what;
    EXPECT_EQ(text(a.total), c.total) << c.what;
  }
}

// The product is rounded to four decimals and then cut to cents. 3.299967 rounds to 3.3000 and
// cuts to 3.30; 10.4999 cuts to 10.49; 10.49999 rounds to 10.5000 and cuts to 10.50. The totals
// add both amounts to the principal.
TEST(FineAndInterest, AmountsAreCutToCentsAfterFourDecimals) {
  const struct {
    const char *principal, *percent, *amount, *total;
  } cases[] = {
      {"333.33", "0.99", "3.30", "339.93"},  // 3.299967
      {"1049.99", "1.00", "10.49", "1070.97"},  // 10.4999
      {"10499.99", "0.10", "10.50", "10520.99"},  // 10.49999
  };
  for (const auto& c : cases) {
    // This overload takes the fine and interest percentages directly; here both are the same
    // percent.
    const Amounts a = amounts(D(c.principal), D(c.percent), D(c.percent));
    EXPECT_EQ(a.fine.to_string(), c.amount) << c.principal;
    EXPECT_EQ(text(a.interest), c.amount) << c.principal;
    EXPECT_EQ(text(a.total), c.total) << c.principal;
  }
  // A typed percentage (kind 6): to the nearest cent.
  const Amounts typed = so_juros(D("1049.99"), D("0.00"), D("1.00"));
  EXPECT_EQ(text(typed.interest), "10.50");
  EXPECT_EQ(text(typed.total), "1060.49");
}

// The uncapped fine is 1 % of the tax per calendar month late; the principal then goes no higher
// than 20 % of the tax and no lower than 165.74. 30 months gives 3000.00, capped at 2000.00. Zero
// tax still pays the minimum, but zero months pays nothing. With 800.00 tax the cap of 160.00 is
// below the minimum, and the minimum wins.
TEST(LateFilingFine, MonthsMinimumAndMaximum) {
  const Date due = day(30, 4, 2013);
  const struct {
    const char* tax;
    Date payment;
    int months;
    const char *uncapped, *principal;
  } cases[] = {
      {"10000.00", day(15, 5, 2013), 1, "100.00", "165.74"},
      {"10000.00", day(15, 4, 2014), 12, "1200.00", "1200.00"},
      {"10000.00", day(15, 10, 2015), 30, "3000.00", "2000.00"},
      {"0.00", day(15, 5, 2013), 1, "0.00", "165.74"},
      {"10000.00", day(30, 4, 2013), 0, "0.00", "0.00"},    // paid in April: nothing
      {"10000.00", day(31, 12, 2013), 8, "800.00", "800.00"},
      {"10000.00", day(15, 1, 2014), 9, "900.00", "900.00"},  // calendar months across the year
      {"800.00", day(15, 5, 2015), 25, "200.00", "165.74"},   // the maximum (160.00) below the minimum
  };
  for (const auto& c : cases) {
    const LateFiling k = late_filing_fine(D(c.tax), due, c.payment);
    EXPECT_EQ(k.months_late, c.months) << c.tax << " " << c.payment;
    EXPECT_EQ(k.uncapped.to_string(), c.uncapped) << c.tax << " " << c.payment;
    EXPECT_EQ(k.slip.principal.to_string(), c.principal) << c.tax << " " << c.payment;
    EXPECT_EQ(k.slip.code, "5320");
    EXPECT_EQ(k.slip.due, due);
    // The late-filing kind adds no fine or interest, even with an empty rate table, so the total
    // equals the principal.
    EXPECT_EQ(text(amounts(k.slip.principal, fine_and_interest({}, DarfKind::late_filing, 0, due, c.payment)).total),
              c.principal);
  }
  EXPECT_EQ(late_filing_fine(D("10000.00"), due, day(15, 4, 2014)).slip.lines,
            padded({"Multa maxima pelo atraso   2.000,00", "Multa minima pelo atraso     165,74",
                    "12 meses de atraso  =      1.200,00", "Valor da multa........     1.200,00",
                    "Multa pelo atraso na entrega       "}));
  // A single month is written zero-padded and in the singular, padded so the columns line up with
  // the plural line.
  EXPECT_EQ(late_filing_fine(D("10000.00"), due, day(15, 5, 2013)).slip.lines[2], "01 mes   de atraso  =        100,00");
}

// The tax array is 0-based, so index 4 is May. Over months 3 to 6 the range starts at the first
// month with tax, 5, and runs to 6, giving a count of 2. Months 3 to 4 hold no tax, so there is no
// range.
TEST(MonthlyPrincipal, SelfAssessmentRangeStartsAtTheFirstMonthWithTax) {
  std::array<Decimal, 12> tax{};
  tax[4] = D("300.00");  // May only
  const auto range = first_month_with_tax(3, 6, tax);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->first, 5);
  EXPECT_EQ(range->count, 2);
  EXPECT_FALSE(first_month_with_tax(3, 4, tax));

  EXPECT_FALSE(self_assessment_figures({}));  // June: no tax, not printed
  const auto may = self_assessment_figures({D("2500.00"), D("500.00"), D("200.00"), D("100.00"), D("0"), D("300.00")});
  ASSERT_TRUE(may);
  // For month 5 of 2012, the period is the last day of May. The due date is 29/06/2012 because
  // 30/06 is a Saturday, and the next business day after that Friday is Monday 02/07.
  const Slip s = month_slip(DarfKind::self_assessment, 5, *may);
  EXPECT_EQ(s.code, "0190");
  EXPECT_EQ(s.period, day(31, 5, 2012));
  EXPECT_EQ(s.due, day(29, 6, 2012));
  EXPECT_EQ(s.next_business_day, day(2, 7, 2012));
  EXPECT_EQ(s.principal.to_string(), "300.00");
  EXPECT_EQ(s.lines, padded({"Rendimentos....... R$      3.000,00", "Livro Caixa....... R$        200,00",
                             "Deducoes.......... R$        100,00", "Imposto........... R$        300,00",
                             "Carne Leao do mes de Maio     /2012"}));
}

// Only the holder's rows, those with an empty CPF, count. The base is 1000 + 500 = 1500, the tax
// is 225, the amount paid is 25, and the principal is 225 − 25 = 200.
TEST(MonthlyPrincipal, VariableIncomeCountsTheHoldersSheetsOnly) {
  const std::vector<VariableIncomeRow> rows = {
      {4, 16, "1", "", D("1000.00")},          {4, 16, "2", "", D("500.00")},
      {4, 27, "1", "", D("225.00")},           {4, 28, "1", "", D("25.00")},
      {4, 16, "1", "12345678909", D("9000.00")},  // the dependent's common sheet
      {4, 27, "1", "12345678909", D("1350.00")}, {4, 28, "1", "12345678909", D("100.00")},
  };
  const MonthFigures f = variable_income_figures(rows);
  const Slip s = month_slip(DarfKind::variable_income, 3, f);
  EXPECT_EQ(s.code, "6015");
  EXPECT_EQ(s.period, day(30, 3, 2012));  // 31/03/2012 is a Saturday
  EXPECT_EQ(s.principal.to_string(), "200.00");
  EXPECT_EQ(s.lines, padded({"Base de calculo.....R$     1.500,00", "Imposto.............R$       225,00",
                             "V. Recolhido........R$        25,00", "Diferenca ..........R$       200,00",
                             "Pago menor R.Variavel Marco   /2012"}));
}

TEST(DescriptionLines, EachKind) {
  const std::array<Date, 8> dates = {day(30, 4, 2013), day(31, 5, 2013), day(28, 6, 2013),  day(31, 7, 2013),
                                     day(30, 8, 2013), day(30, 9, 2013), day(31, 10, 2013), day(29, 11, 2013)};
  // Quota 3 takes dates[2], 28/06/2013, as its due date. The period is the end of the calendar
  // year, and the next business day after that Friday is Monday 01/07.
  const Slip q = quota_slip(3, {D("1000.00"), 8, false}, dates);
  EXPECT_EQ(q.code, "0211");
  EXPECT_EQ(q.period, day(31, 12, 2012));
  EXPECT_EQ(q.due, day(28, 6, 2013));
  EXPECT_EQ(q.next_business_day, day(1, 7, 2013));
  EXPECT_EQ(q.lines, padded({"", "", "Imposto devido..... R$     1.000,00", "", "Pagto. da quota 3 de 8 do IRPF/2013"}));
  // Quota 3 of a 2-quota plan is beyond the count. Under automatic debit, quota 2 is refused,
  // while quota 1 still gets a slip.
  EXPECT_EQ(check_quota(3, {D("1000.00"), 2, false}), QuotaCheck::beyond_count);
  EXPECT_EQ(check_quota(2, {D("1000.00"), 8, true}), QuotaCheck::automatic_debit);
  EXPECT_EQ(check_quota(1, {D("1000.00"), 8, true}), QuotaCheck::ok);

  MonthFigures paid_part;  // something paid, a difference remains
  paid_part.income = D("10000.00");
  paid_part.tax_due = D("1500.00");
  paid_part.paid = D("1000.00");
  paid_part.difference = D("500.00");
  MonthFigures none_paid = paid_part;
  none_paid.paid = D("0.00");
  none_paid.difference = D("1500.00");
  const struct {
    DarfKind kind;
    int month;
    MonthFigures f;
    Lines lines;
  } cases[] = {
      {DarfKind::self_assessment, 2, paid_part,
       {"", "Valor Devido...... R$      1.500,00", "V. Recolhido...... R$      1.000,00",
        "Diferenca......... R$        500,00", "Diferenca no C.Leao de Feverei/2012"}},
      {DarfKind::capital_gain, 9, none_paid,
       {"", "Base de calculo.....R$    10.000,00", "Imposto.............R$     1.500,00", "",
        "Ganho de capital em Setembro /2012"}},
      {DarfKind::capital_gain, 9, paid_part,
       {"Base de calculo.....R$    10.000,00", "Imposto.............R$     1.500,00",
        "V. Recolhido........R$     1.000,00", "Diferenca ..........R$       500,00",
        "Pago menor G. Capital Setembro/2012"}},
      {DarfKind::variable_income, 11, none_paid,
       {"", "Base de calculo.....R$    10.000,00", "Imposto.............R$     1.500,00", "",
        "Ganho em R. variavel Novembro /2012"}},
  };
  // When nothing was paid, a blank line replaces the paid and difference lines. A long month name
  // is cut ("Feverei") so the closing line keeps its width.
  for (const auto& c : cases)
    EXPECT_EQ(month_lines(c.kind, c.month, c.f), padded(c.lines)) << static_cast<int>(c.kind) << " " << c.month;

  // Kind 3 sums the gain rows of kinds 1-3.
  const MonthFigures g = capital_gain_figures({{1, D("6000.00"), D("900.00"), D("600.00")},
                                               {3, D("4000.00"), D("600.00"), D("400.00")},
                                               {4, D("99.00"), D("99.00"), D("0.00")}});
  // The kind 1 and 3 rows sum to 10000, 1500 and 1000, and the kind 4 row is ignored. The
  // difference is 1500 − 1000 = 500, so the lines match the paid-part capital-gain case.
  EXPECT_EQ(month_lines(DarfKind::capital_gain, 9, g), padded(cases[2].lines));
}

// An early income-tax quota is priced for its payment month, so it is valid to that month's last
// weekday, for example 15/05 gives 31/05. A payment in the due month, quota 1 and the
// self-assessment kind keep the due date. A late payment is valid only on the payment day itself.
TEST(ValidUntil, DueDateUnlessTheInterestHoldsForAnEarlierMonth) {
  const struct {
    DarfKind kind;
    int quota;
    Date due, payment, until;
  } cases[] = {
      {DarfKind::income_tax, 3, day(28, 6, 2013), day(15, 5, 2013), day(31, 5, 2013)},  // priced for May
      {DarfKind::income_tax, 8, day(29, 11, 2013), day(12, 8, 2013), day(30, 8, 2013)},  // 31/08 a Saturday
      {DarfKind::income_tax, 2, day(31, 5, 2013), day(19, 4, 2013), day(30, 4, 2013)},
      {DarfKind::income_tax, 3, day(28, 6, 2013), day(10, 6, 2013), day(28, 6, 2013)},  // the due month
      {DarfKind::income_tax, 1, day(30, 4, 2013), day(15, 3, 2013), day(30, 4, 2013)},
      {DarfKind::self_assessment, 0, day(29, 6, 2012), day(15, 5, 2012), day(29, 6, 2012)},
      {DarfKind::income_tax, 3, day(28, 6, 2013), day(15, 7, 2013), day(15, 7, 2013)},  // late
  };
  for (const auto& c : cases)
    EXPECT_EQ(valid_until(c.kind, c.quota, c.due, c.payment), c.until) << c.quota << " " << c.payment;
}

}  // namespace
}  // namespace kx::payments
