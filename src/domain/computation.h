// The annual computation of one declaration, as pure functions: the tax
// tables, the totals of the rows, both models, the incentive allocation, the
// foreign-tax limit, the balance and the quotas.  They draw nothing, open no
// table and read no clock: today is an argument, and what the user is to be
// told comes back as notices for the caller to show.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "domain/figures.h"

namespace kx::tax {

// The constants of the year (domain/tax_year.h) as numbers.
struct Constants {
  std::array<Decimal, 4> annual_limit, annual_deduct, monthly_limit, monthly_deduct;
  Decimal per_dependent, per_dependent_month, education, pension_month, pension_year, simple_cap, domestic_cap;
  static const Constants& year();
};

// The bracket rates: 7.5 %, 15 %, 22.5 %, 27.5 %.
extern const std::array<Decimal, 4> kRates;

// What the user is told by a computation.
struct Notices {
  std::vector<std::vector<std::string>> messages;  // boxes with one "Ok", in order (CP850)
  bool advise_simplified = false;  // complete model: the simplified one costs less
  bool advise_complete = false;    // simplified model: the complete one costs less
};

// ---- Tax tables ---------------------------------------------------------------

// The months of the period the annual table is scaled to (MESDIV): 12, or the
// months of a final estate or departure declaration; `told` gets the message
// when a date it depends on is missing or makes no period.
int period_months(const Figures& f, Notices* told);
// CALC_IMPOS mode 1: the annual table on `base` scaled to `months`, rounded
// half away from zero to cents, never below 0.
Decimal annual_tax(const Decimal& base, int months = 12, const Constants& k = Constants::year());
// CALC_IMPOS mode 12: the monthly table.
Decimal monthly_tax(const Decimal& base, const Constants& k = Constants::year());

// ---- Totals of the rows -----------------------------------------------------------

// NRODP: N_DEPEN and DESPALIM recounted; a row without a number gets the next
// one (dependents and alimony recipients numbered together, in table order).
// Returns whether a row was numbered.
bool count_persons(Figures& f, std::vector<PersonRow>& persons);
// SOMA_TRIBENAO: I13_44, I13_44A, I13_45.
void exempt_totals(Figures& f);
// CALC what 5: the exempt capital-gain line I3_04 from its parts.
void exempt_gain_line(Figures& f);
// FDE_TUDO: the payment totals.
void payment_totals(Figures& f, const std::vector<PaymentRow>& payments);
// FI1_T: the totals of the income rows (lines 01, 02, 05, 06, 09, 10, 17,
// 25, 27, 28, 34, the exempt and exclusive fields they fill, the main payer).
void income_totals(Figures& f, const std::vector<IncomeRow>& incomes);
// FI13_13: education, capped per person (the holder and each numbered
// dependent or alimony recipient; any other person number counts for nobody).
Decimal education(const std::vector<PersonRow>& persons, const std::vector<PaymentRow>& payments,
                  const Constants& k = Constants::year());

// ---- Lines ------------------------------------------------------------------------

// FI13_22: the incentive allocation over the donations (codes 39-46) for a
// tax T; writes each donation's I6_5 and returns I13_22.  With `simplified`
// every donation is wholly non-deductible and the result is 0.
Decimal allocate_incentives(const Decimal& tax, std::vector<PaymentRow>& payments, bool simplified);
// The complete model's tax before RRA tax on `income` less `deductions`: the
// table tax less its own incentive allocation and the domestic employee's
// contribution (nothing written).
Decimal complete_tax(const Decimal& income, const Decimal& deductions, int months, const Figures& f,
                     const std::vector<PaymentRow>& payments, const Constants& k = Constants::year());

// FI13_32: the limit of the tax paid abroad (tax with the foreign income
// less tax without it), and the value kept for `typed`; `told` gets the
// message when the typed value is capped.
struct ForeignLimit {
  Decimal with, without, limit, kept;
};
ForeignLimit foreign_limit(const Figures& f, const std::vector<PaymentRow>& payments, const Decimal& typed,
                           Notices* told, const Constants& k = Constants::year());

// FQTD_QUOTA / FPARCELA: the quota split of I13_36 (count, value, automatic
// debit).  `today` decides whether a single quota may still be debited.
void split_quotas(Figures& f, Date today, Notices* told);
// The most quotas the balance allows (0 when there is nothing to pay).
int max_quotas(const Figures& f);
// The last day a single quota may be debited automatically is the day before this.
Date debit_deadline();
// VE_DEBIT: whether the automatic debit can be chosen.
bool debit_allowed(const Figures& f, Date today);
// Below this a balance is not payable (no DARF, no debit).
Decimal minimum_payable();

// ---- The whole summary --------------------------------------------------------------

struct Outcome {
  Notices notices;
  bool persons_numbered = false;  // a dependent row got its number (written back)
};
// CALC what 7 (and BALANCO): every total recomputed from the rows, then the
// model in force, the balance and the quotas.  Writes the figures, each
// donation's I6_5 and the numbers of unnumbered persons.
Outcome compute(Figures& f, Rows& rows, Date today, const Constants& k = Constants::year());

// ---- What-if calculations (SIMUL) ------------------------------------------------------

// Kind 1: the balance with `extra` more deductions.
Decimal simulate_deduction(const Figures& f, const std::vector<PaymentRow>& payments, const Decimal& extra,
                           const Constants& k = Constants::year());
// Kinds 2 and 3: the income that gives the wanted balance (negative: a
// refund); nothing when the refund exceeds the tax paid.
std::optional<Decimal> simulate_income_simplified(const Figures& f, const Decimal& wanted,
                                                  const Constants& k = Constants::year());
std::optional<Decimal> simulate_income_complete(const Figures& f, const std::vector<PaymentRow>& payments,
                                                const Decimal& wanted, const Constants& k = Constants::year());

// ---- Accumulated income taxed at source (CALC_RAA) -----------------------------------------

// The tax of an accumulated-income row taxed at source: I1_20.  0 when the
// row goes to the annual adjustment or its months are 0 or less.
Decimal accumulated_tax(const IncomeRow& row, const Constants& k = Constants::year());

}  // namespace kx::tax
