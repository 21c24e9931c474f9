// The decisions of the field checks, as pure functions: codes, birth dates,
// person numbers of payments, receipts, dates, states, age and birthday,
// the spouse's total.  The checks (field_checks.cpp) show what they say.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/date.h"
#include "platform/core/decimal.h"

namespace kx::rules {

// The states a contributor may live in, in the order they are offered
// ("EX": abroad, last).
const std::vector<std::string_view>& states();
bool known_state(std::string_view uf);
// A contributor living abroad: the municipality and its code.
inline constexpr std::string_view kAbroad = "EX";
std::string abroad_municipality();  // "Brasilia" padded to 30
inline constexpr std::string_view kAbroadCode = "9701";
// The nature of occupation without a main occupation.
inline constexpr std::string_view kNoOccupation = "81";

// List 3, alimony recipients: the code kept (98 abroad, 99 in Brazil) and
// the notice shown every time.
int alimony_code(int typed);
std::vector<std::string> alimony_notice();

// TES_MES: the notice a dependent's birth year gives with the relationship code.
std::vector<std::string> birth_notice(int code, Date birth);

// A person of table 3 as the payment checks see it.
struct Person {
  int code = 0;    // CODIDEPEN
  int number = 0;  // NRODEPEN
  std::string name, cpf;
};
// CONF_DEP: the verdict on a payment's person number.
struct PersonVerdict {
  bool pass_over = false;  // no persons, or a code without a person number
  bool accepted = false;
  std::vector<std::string> notice;   // shown (accepted or not)
  std::optional<Person> recipient;  // codes 30-34: the payee's name and CPF come from it
};
PersonVerdict person_number(int code, int number, const std::vector<Person>& persons);

// VENROREC: a receipt number (12 digits, the last two check digits).
struct ReceiptVerdict {
  bool accepted = false;
  std::optional<std::string> completed;  // the check digits appended
};
ReceiptVerdict receipt(std::string_view typed);

// VAL_DATDEC and ANO_CERTO: the message of a refused date ("" accepted).
std::vector<std::string> decision_date(Date decision, Date partition);
std::vector<std::string> departure_date(Date date, int which, Date departure);

// DIZANOS: the age at the end of the year and this year's birthday notice.
struct Age {
  bool shown = false;  // empty or later than the end of the year: blanked
  int years = 0, months = 0;
};
Age age_at_year_end(Date birth);
struct Birthday {
  std::string text;  // "" none
  bool attention = false;
};
Birthday birthday_notice(Date birth, Date today);

// The monthly-values window: per month the amount in reais and a second
// amount (dollars at the month's rate, or for a domestic employee's
// contribution, code 50, the employer's part of the GPS), row 13 the totals.
// Every conversion is truncated to cents.
Decimal employer_share(const Decimal& gps);  // GPS / 0.20 x 0.12
struct Monthly {
  std::array<Decimal, 14> real{}, second{};  // 1-12 the months, 13 the totals
  bool gps = false;                           // code 50: the second column is the employer's part
  std::array<Decimal, 13> rates{};            // reais per dollar, 1-12
  // After a change in the REAL column: every second amount again.
  void from_real();
  // After a change in the second column (never for code 50): every REAL amount again.
  void from_second();
  void total();
};

// SOMA_CONJ: the spouse's result from the five values.
Decimal spouse_result(const Decimal& c1, const Decimal& c2, const Decimal& c3, const Decimal& c4, const Decimal& c5);

}  // namespace kx::rules
