// The dollar converter of a declaration session (Alt+U on an amount
// field, CALC_UFIR): reais, dollars and the month, with the month's rate of
// the calendar year (TAB_DOLAR); the reais chosen replace the field.
#pragma once

#include <optional>

#include "platform/core/decimal.h"

namespace kx {

class Session;

// Dollars of `reais` in `month` (1-12) and back, at TAB_DOLAR's rate.
Decimal dollars_of(Session& s, const Decimal& reais, int month);
Decimal reais_of(Session& s, const Decimal& dollars, int month);

// The converter in a window, starting from `reais` in `month`; the reais
// chosen, or nothing when left with Esc.
std::optional<Decimal> dollar_converter(Session& s, const Decimal& reais, int month);

}  // namespace kx
