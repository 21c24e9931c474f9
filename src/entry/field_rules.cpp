/*
 * Pure decision functions behind the entry field checks. Each one takes typed values, dates or a
 * person table and returns either a verdict struct or the notice lines to show, and none of them
 * reads a session. Notices are built with S(...) from cp850 literals. Monthly keeps two parallel
 * 14-slot columns, real and second: from_real and from_second recompute one column from the other
 * month by month, and both end in total, which refills slot 13.
 */
#include "entry/field_rules.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "shell/identifiers.h"
#include "domain/tax_year.h"

namespace kx::rules {

using namespace kx::literals;

namespace {
// True only for a non-empty string made wholly of ASCII 0-9, so an empty receipt prefix can never
// pass as digits.
bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

// Built once on first call and returned by reference, so a caller may keep the reference; the
// order is the offering order with "EX" last.
const std::vector<std::string_view>& states() {
  static const std::vector<std::string_view> v = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA",
                                                   "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI", "RN", "RS",
                                                   "RJ", "RO", "RR", "SC", "SP", "SE", "TO", "EX"};
  return v;
}

// Exact, case-sensitive comparison against states(), so "sp" or "SP " is not known.
bool known_state(std::string_view uf) {
  const auto& v = states();
  return std::find(v.begin(), v.end(), uf) != v.end();
}

// resize only appends blanks here, because the name is shorter than 30, giving a fixed-width
// field.
std::string abroad_municipality() {
  std::string m = "Brasilia";
  m.resize(30, ' ');
  return m;
}

// Keeps any code above 97 as typed and turns everything else, 0 included, into 99. For example, 98
// stays 98 and 5 becomes 99.
int alimony_code(int typed) { return typed > 97 ? typed : 99; }

std::vector<std::string> alimony_notice() {
  return {"Informe com 99 se alimentando no Brasil ", "ou com 98 se alimentando  no Exterior"};
}

// The tests run in order and the first match wins: codes 22/25 under 21 by calendar year, then
// 21/24 born before 1990, then 22/25 born before 1987. If calendar_year() is 2010, code 22 born
// 1985 skips the first test (25 years) and gets the last notice. An empty date gives none.
std::vector<std::string> birth_notice(int code, Date birth) {
  if (birth.is_empty()) return {};
  const int year = birth.year();
  if ((code == 22 || code == 25) && calendar_year() - year < 21)
    return {S("ATENÇÃO! O código para essa idade mesmo sendo"_cp), S("universitário ou escola técnica deve ser  21"_cp)};
  if ((code == 21 || code == 24) && year < 1990)
    return {S("ATENÇÃO! Ou o código está errado ou essa pessoa "_cp), S("não pode mais ser dependente. Se for estudante  "_cp),
            S("universitário ou escola técnica mude para código"_cp), S("22 ou 25. Se for incapaz troque código para 23 "_cp)};
  if ((code == 22 || code == 25) && year < 1987) return {S("ATENÇÃO! Utrapassou a idade de ser dependente."_cp)};
  return {};
}

PersonVerdict person_number(int code, int number, const std::vector<Person>& persons) {
  PersonVerdict v;
  // Heirs carry codes above 99, so a table holding only heirs, or no one, passes over like a code
  // above 38.
  const bool any = std::any_of(persons.begin(), persons.end(), [](const Person& p) { return p.code <= 99; });
  if (!any || code > 38) {
    v.pass_over = true;
    return v;
  }
  const bool alimony = code >= 30 && code <= 34;
  if (number == 0) {
    v.accepted = true;
    v.notice = alimony ? std::vector<std::string>{S("Obrigatório informar o Nro do Alimentando conforme a relação."_cp)}
                       : std::vector<std::string>{S("Informe o Nro do Dependente/Alimentando conforme a relação."_cp),
                                                  S("ou deixe com 0 se a despesa foi do titular"_cp)};
    return v;
  }
  if (alimony) {
    // 30 and 33: a recipient in Brazil (99); 31 and 34: abroad (98); 32: any person.
    const int wanted = code == 30 || code == 33 ? 99 : code == 31 || code == 34 ? 98 : 0;
    // The first person with this number and the wanted code is taken as recipient. For 32 the code
    // is not tested, so any person with that number is accepted.
    for (const Person& p : persons)
      if (p.number == number && (wanted == 0 || p.code == wanted)) {
        v.accepted = true;
        v.recipient = p;
        return v;
      }
    if (wanted == 0)
      v.notice = {S("Não existe alimentando com esse número."_cp), S("ou o código 32 não está correto!"_cp)};
    else
      v.notice = {S("Não existe alimentando "_cp) + (wanted == 99 ? "no Brasil" : "no exterior") + S(" com esse número."_cp),
                  S("ou o código "_cp) + std::to_string(code) + S(" não está correto!"_cp)};
    return v;
  }
  for (const Person& p : persons)
    if (p.number == number) {
      v.accepted = true;
      return v;
    }
  v.notice = {S("Não existe dependente ou alimentando com esse Nro."_cp)};
  return v;
}

// Blank input is accepted as no receipt. Otherwise the first ten characters must all be digits, or
// the verdict stays refused. The next two characters are then compared with
// receipt_check_digits(ten). If they are blank, the computed pair is appended into completed. For
// example, typing just "1234567890" gives an empty last part, so it is accepted and completed.
ReceiptVerdict receipt(std::string_view typed) {
  ReceiptVerdict v;
  if (trim(typed).empty()) {
    v.accepted = true;
    return v;
  }
  // Ten digits, then the two check digits (or blanks, to be completed).
  const std::string ten(typed.substr(0, std::min<std::size_t>(10, typed.size())));
  if (ten.size() < 10 || !digits(ten)) return v;
  const std::string check = receipt_check_digits(ten);
  // With exactly ten characters typed, substr(10) is empty; with eleven, last is a single
  // character.
  const std::string last = typed.size() >= 12 ? std::string(typed.substr(10, 2)) : std::string(typed.substr(10));
  if (last == check) {
    v.accepted = true;
  } else if (trim(last).empty()) {
    v.accepted = true;
    v.completed = ten + check;
  }
  return v;
}

std::vector<std::string> decision_date(Date decision, Date partition) {
  // A message comes only when both dates are given and the decision is strictly earlier; the same
  // day passes.
  if (decision.is_empty() || partition.is_empty() || decision >= partition) return {};
  return {S("A data da decisão em julgado deve"_cp), S("ser superior a data da partilha."_cp)};
}

std::vector<std::string> departure_date(Date date, int which, Date departure) {
  if (date.is_empty()) return {};
  if (date.year() != calendar_year())
    return {S("O programa destina-se apenas a saída Definitiva ocorrida em "_cp) + std::to_string(calendar_year())};
  // Only which == 2 adds the ordering test against departure; other values check the year alone.
  if (which == 2 && !departure.is_empty() && date > departure)
    return {S("A data de residente deve ser anterior a de saída"_cp)};
  return {};
}

// Counts by calendar year only, with months as 12 minus the birth month, whatever the day. For
// example, 15/03/1980 with calendar_year() 2010 gives 30 years and 9 months. A birth after 31
// December leaves shown false.
Age age_at_year_end(Date birth) {
  Age a;
  if (birth.is_empty() || birth > *Date::from_ymd(calendar_year(), 12, 31)) return a;
  a.shown = true;
  a.years = calendar_year() - birth.year();
  a.months = 12 - birth.month();
  return a;
}

Birthday birthday_notice(Date birth, Date today) {
  Birthday b;
  // Looks only within the current month, so a birthday on the 1st of next month is not announced
  // even when it is tomorrow.
  if (birth.is_empty() || today.is_empty() || birth.month() != today.month()) return b;
  // This year's birthday; 29/02 has none in a year without it.
  const std::optional<Date> day = Date::from_ymd(today.year(), birth.month(), birth.day());
  if (!day) return b;
  // A birthday already past this month gives a negative difference, and no text is set.
  const std::int64_t ahead = *day - today;
  if (ahead == 0) {
    b.text = S("Faz Aniversário Hoje  "_cp);
    b.attention = true;
  } else if (ahead == 1) {
    b.text = S("Faz Aniversário Amanha"_cp);
  } else if (ahead >= 2 && ahead <= 5) {
    static const std::string_view names[] = {"o Domingo", "a Segunda", "a Terça  "_cp, "a Quarta ",
                                             "a Quinta ", "a Sexta  ", "o Sábado "_cp};
    // Index 0 is Sunday, so weekday() is used as 1-7 starting at Sunday.
    b.text = S("Aniversário n"_cp) + std::string(names[day->weekday() - 1]);
  }
  return b;
}

Decimal employer_share(const Decimal& gps) {
  // GPS times 0.12, divided by 0.20 to ten places, then truncated to cents. For example, 100.00
  // gives 12.00 / 0.20 = 60.00.
  return (*Decimal::div(gps * Decimal::of(12, 2), Decimal::of(20, 2), 10)).truncate(2);
}

// Slot 0 is unused. Without gps, a month whose rate is zero or negative keeps its previous second
// amount instead of dividing by it.
void Monthly::from_real() {
  for (int m = 1; m <= 12; ++m) {
    const Decimal& r = real[static_cast<std::size_t>(m)];
    Decimal& out = second[static_cast<std::size_t>(m)];
    if (gps) out = employer_share(r);
    else if (rates[static_cast<std::size_t>(m)].sign() > 0)
      out = Decimal::div(r, rates[static_cast<std::size_t>(m)], 10)->truncate(2);
  }
  total();
}

void Monthly::from_second() {
  // A zero rate makes that month's real amount zero.
  for (int m = 1; m <= 12; ++m)
    real[static_cast<std::size_t>(m)] = (second[static_cast<std::size_t>(m)] * rates[static_cast<std::size_t>(m)]).truncate(2);
  total();
}

void Monthly::total() {
  // Slot 13 is cleared first, so calling total again gives the same sums.
  real[13] = second[13] = Decimal::of(0, 2);
  for (int m = 1; m <= 12; ++m) {
    real[13] += real[static_cast<std::size_t>(m)];
    second[13] += second[static_cast<std::size_t>(m)];
  }
}

Decimal spouse_result(const Decimal& c1, const Decimal& c2, const Decimal& c3, const Decimal& c4, const Decimal& c5) {
  // c4 is the only value subtracted. For example, with c1 to c5 as 10, 20, 30, 40 and 50, the
  // result is 10+20+30+50-40 = 70.
  return c1 + c2 + c3 + c5 - c4;
}

}  // namespace kx::rules
