// The limits applied while amounts are typed: their decisions.
#include "tax/limits.h"

#include <gtest/gtest.h>

#include "platform/core/cp850.h"

namespace kx::tax {
namespace {

using namespace kx::literals;

// The parse result is dereferenced without a check, so every literal passed here must be a
// well-formed amount.
Decimal D(std::string_view s) { return *Decimal::parse(s); }
// Arguments read day, month, year, the way the dates are written in the cases, and are reordered
// into the year-first call.
Date day(int d, int m, int y) { return *Date::from_ymd(y, m, d); }

TEST(ExemptPension, LimitAgeAndBirthDate) {
  // Born in May 1947: 65 during the year, nine monthly portions.
  ExemptPension r = exempt_pension(D("20000.00"), true, day(15, 5, 1947), "61", {}, D("1000.00"));
  // With 20,000.00 typed and a limit of 14,733.99, the excess is 20,000.00 - 14,733.99 = 5,266.01,
  // and the amount kept equals the limit.
  EXPECT_EQ(r.limit, D("14733.99"));
  EXPECT_EQ(r.excess, D("5266.01"));
  EXPECT_EQ(r.keep, D("14733.99"));
  EXPECT_FALSE(r.ask_nature);
  ASSERT_EQ(r.excess_question.size(), 4u);
  EXPECT_EQ(r.excess_question[1], std::string("de R$   5.266,01 deve ser somado ao rendimento tributável"_cp));
  EXPECT_EQ(r.excess_question[3], std::string("Obs. O limite é menor pois o contribuinte fez 65 anos no mês 5"_cp));

  // Each row fixes the holder flag, birth date, typed amount and the others' amount, then expects
  // the amount kept and the alert's first line.
  const struct {
    const char* what;
    bool holder;
    Date birth;
    const char* typed;
    const char* others;
    const char* keep;
    const char* alert;  // first line, "" none
  } cases[] = {
      {"holder without a birth date", true, {}, "5000.00", "0", "0.00", "Falta data do nascimento do contribuinte."},
      {"dependent without a birth date", false, {}, "5000.00", "0", "0.00", "Falta data do nascimento do dependente."},
      {"under 65", false, day(1, 1, 1948), "5000.00", "0", "0.00", "O dependente tem menos de 65 anos"},
      {"older, within the limit", false, day(1, 1, 1940), "5000.00", "10000.00", "5000.00", ""},
      {"others over the limit", false, day(1, 1, 1940), "5000.00", "22000.00", "0.00", ""},
      {"others take part of it", false, day(1, 1, 1940), "5000.00", "20000.00", "1282.43", ""},
      {"empty value", true, {}, "0", "0", "0.00", ""},
  };
  // Every case passes an empty last argument, unlike the opening call, which passes 1,000.00.
  for (const auto& c : cases) {
    const ExemptPension x = exempt_pension(D(c.typed), c.holder, c.birth, "61", D(c.others), {});
    EXPECT_EQ(x.keep.to_string(), c.keep) << c.what;
    // An empty alert list is compared as "", so rows with "" expect no alert at all.
    EXPECT_EQ(x.alert.empty() ? "" : x.alert[0], std::string(c.alert)) << c.what;
  }
  // The holder whose nature is not "retired" is asked first.
  EXPECT_TRUE(exempt_pension(D("100.00"), true, day(1, 1, 1940), "81", {}, {}).ask_nature);
  // An amount well above the limit gives a second question line that differs from the 20,000.00
  // wording checked above.
  EXPECT_NE(exempt_pension(D("30000.00"), true, day(1, 1, 1940), "61", {}, {}).excess_question[1].find(
                std::string("lançado no"_cp)),
            std::string::npos);
}

TEST(PaymentChecks, AmountsPartsAndEmployerShare) {
  EXPECT_EQ(*payment_amount(1, D("5000.00"), D("1.00")).part, D("1908.65"));
  EXPECT_EQ(*payment_amount(2, D("3000.00"), D("1.00")).part, D("0.00"));
  EXPECT_EQ(*payment_amount(50, D("1200.00"), D("1.00")).part, D("214.04"));
  // With a zero last argument the warning runs to six lines; with 10.00 it is empty.
  EXPECT_EQ(payment_amount(36, D("1200.00"), D("0")).warning.size(), 6u);
  EXPECT_TRUE(payment_amount(36, D("1200.00"), D("10.00")).warning.empty());
  EXPECT_TRUE(payment_amount(41, D("100.00"), D("0")).reallocate);
  // Code 10 yields no part at all: the optional is empty, not zero.
  EXPECT_FALSE(payment_amount(10, D("100.00"), D("0")).part);

  // With 10.00 against 100.00 under code 30, nothing is kept and a four-line message is shown.
  EXPECT_EQ(non_deductible(30, D("10.00"), D("100.00")).keep, D("0.00"));
  EXPECT_EQ(non_deductible(30, D("10.00"), D("100.00")).message.size(), 4u);
  EXPECT_EQ(non_deductible(10, D("150.00"), D("100.00")).message.size(), 2u);
  EXPECT_TRUE(non_deductible(10, D("50.00"), D("100.00")).retotal);
  EXPECT_EQ(non_deductible(3, D("500.00"), D("100.00")).keep, D("500.00"));

  // The share is 60 %: 1,000.00 gives 600.00, and 333.33 gives 199.998, cut to 199.99 rather than
  // rounded.
  EXPECT_EQ(employer_share(D("1000.00")), D("600.00"));
  EXPECT_EQ(employer_share(D("333.33")), D("199.99"));  // truncated
}

TEST(AccumulatedIncome, RefusalsAndTax) {
  // One row is reused, and each step changes a single field, so the refusal order shows which
  // check comes first.
  IncomeRow r;
  r.kind = 'A';
  r.at_source = "N";
  r.v[4] = D("60000.00");
  r.v[21] = Decimal(0);
  EXPECT_EQ(check_accumulated(r, true).refusal[0], std::string("É necessário informar a quantidade de meses"_cp));
  r.received = day(5, 5, 2012);
  EXPECT_TRUE(check_accumulated(r, false).refusal.empty());
  // Months at zero with a received date give neither a refusal nor any tax.
  EXPECT_TRUE(check_accumulated(r, false).tax.is_zero());
  r.received = Date();
  EXPECT_EQ(check_accumulated(r, false).refusal.size(), 1u);  // the date is asked for all the same
  r.v[21] = Decimal(12);
  EXPECT_EQ(check_accumulated(r, false).refusal[0], std::string("É necessário informar a data do recebimento"_cp));
  r.received = day(5, 5, 2011);
  // A 2011 date is refused because only the 2012 year is accepted.
  EXPECT_EQ(check_accumulated(r, false).refusal[0], "O ano do recebimento deve ser 2012");
  r.received = day(5, 5, 2012);
  EXPECT_EQ(check_accumulated(r, false).tax, D("7421.62"));
}

TEST(DirectDonation, WhatIsLeftAndThePayee) {
  std::vector<PaymentRow> pays = {{40, D("400.00"), D("0.00"), 0}, {39, D("100.00"), D("0.00"), 0}};
  // 6 % of 10,000.00 less 400.00 is 200.00; 3 % less 100.00 is 200.00.
  EXPECT_EQ(donation_available(D("10000.00"), pays), D("200.00"));
  // Once code 40 has paid the full 6 %, nothing is left, even though the 3 % share still has
  // 200.00, so the smaller remainder bounds the result.
  pays[0].paid = D("600.00");
  EXPECT_EQ(donation_available(D("10000.00"), pays), D("0.00"));
  EXPECT_EQ(gift_payee({1, "", "", "", {}}), (std::pair<std::string, std::string>{"Nacional", "99.999.999/9999-99"}));
  // A kind-3 payee is named as the city and state joined by " - ".
  EXPECT_EQ(gift_payee({3, "SP", "CAMPINAS", "11.111.111/0001-11", {}}).first, "CAMPINAS - SP");
}

}  // namespace
}  // namespace kx::tax
