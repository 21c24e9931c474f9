// The limits applied while amounts are typed in the entry lists: the exempt
// pension of a person aged 65 or more (LIMIT3), the pension for serious
// illness (LIMIT2), a payment's amount (FDOAPAG) and non-deductible part
// (FCONFNDEDU), the tax of accumulated income taxed at source (CALC_RAA),
// and the direct donation to a child and adolescent fund.
//
// Each decision is a pure function; the session functions below show what
// it says through the window layer and apply it to the work copies.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/computation.h"

namespace kx {
class Session;
class Value;
}  // namespace kx

namespace kx::tax {

// ---- Decisions ------------------------------------------------------------------

struct ExemptPension {
  std::vector<std::string> alert;            // shown; the value becomes 0
  bool ask_nature = false;                   // the holder's nature is not 61: "N" gives 0
  std::vector<std::string> excess_question;  // four lines; empty when within the limit
  Decimal limit, excess, keep;               // keep: the value kept (either answer)
};
// LIMIT3: `typed` for the holder (birth NASCIMENTO) or a dependent (birth
// DATADEPEN), with the same column's sum over the person's other rows and
// the row's taxable income I1_4.
ExemptPension exempt_pension(const Decimal& typed, bool holder, Date birth, const std::string& nature,
                             const Decimal& others, const Decimal& taxable,
                             const Constants& k = Constants::year());

// FDOAPAG: the non-deductible part a payment's amount gives (nothing: left
// as it is) and the warning it shows.
struct PaymentAmount {
  std::optional<Decimal> part;
  std::vector<std::string> warning;
  bool reallocate = false;  // a donation: the allocation runs again
};
PaymentAmount payment_amount(int code, const Decimal& paid, const Decimal& official_social_security);

// FCONFNDEDU: the value kept for a typed non-deductible part, and the message.
struct NonDeductible {
  Decimal keep;
  std::vector<std::string> message;
  bool retotal = false;  // kept: the payment totals run again
};
NonDeductible non_deductible(int code, const Decimal& typed, const Decimal& paid);

// The employer's share of a domestic employee's monthly contribution (GPS).
Decimal employer_share(const Decimal& gps);

// CALC_RAA: the refusal of an accumulated-income row (empty: accepted) and its tax.
struct AccumulatedCheck {
  std::vector<std::string> refusal;
  Decimal tax;
};
AccumulatedCheck check_accumulated(const IncomeRow& row, bool strict);

// The direct donation: what may still be given (VALLIMDOA) and the payment
// row a gift appends.
Decimal donation_available(const Decimal& tax, const std::vector<PaymentRow>& payments);
struct Gift {
  int kind = 1;  // 1 national, 2 state, 3 municipal fund
  std::string state, city, cnpj;
  Decimal value;
};
// The payee's name and number of the payment row of a gift.
std::pair<std::string, std::string> gift_payee(const Gift& g);

// ---- In a session ----------------------------------------------------------------

// Each returns the value the field keeps.
Value limit3(Session& s, const Value& typed, int mode, const std::string& cpf);
Value limit2(Session& s, const Value& typed);
// On the current row of work copy 26 (payments), its code in I6_3.
Value fdoapag(Session& s, const Value& typed);
Value fconfndedu(Session& s, const Value& typed);
// On the current row of work copy 22 (incomes); false refuses the value
// (the message was shown).  I1_20 is written; drawn when `show`.
bool calc_raa(Session& s, bool show, bool strict);
// The option column of an accumulated-income row: "S" or "N".
bool raa_option(Session& s, const Value& typed);

}  // namespace kx::tax
