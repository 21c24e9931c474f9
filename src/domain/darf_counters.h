// The DARF counters a save stores with the contributor (how many payment
// slips and their total, per kind, as the contributor list shows them),
// worked out from the rows given in.
#pragma once

#include <array>
#include <vector>

#include "platform/core/decimal.h"

namespace kx {

// Months 1-12 of a row (index 0 unused).
using MonthValues = std::array<Decimal, 13>;

struct SlipCount {
  int count = 0;  // -1: there were operations and no month to pay
  Decimal total;
  friend bool operator==(const SlipCount&, const SlipCount&) = default;
};

// The self-assessment: every month of every row whose corrected amount
// (column 7) is above zero.
SlipCount self_assessment_slips(const std::vector<MonthValues>& corrected);

// A row of the capital-gain table: an operation (tax due and paid per
// month) or a line of a variable-income sheet (its monthly values).
struct GainRow {
  bool variable_income = false;  // TIPO_BEM 4
  Decimal line;                  // RVAR_NRO
  bool day_trade = false;        // DAY_TRADE given
  MonthValues due, paid, monthly;
};
struct GainSlips {
  SlipCount gains, variable_income;
};
// Capital gains: per month, the tax due less the tax paid of every
// operation. Variable income: line 25 of a sheet adds its monthly value,
// lines 26 and above without a sheet subtract theirs. Each counts the
// months with something to pay, or -1 when there were rows and none.
GainSlips gain_slips(const std::vector<GainRow>& rows);

}  // namespace kx
