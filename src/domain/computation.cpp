/*
 * Computes a year's declaration summary in place: compute takes the figures and the income, person
 * and payment rows, numbers persons, totals payments and incomes into named fields, works out
 * deductions and the tax of both the simplified and the complete model, then allocates incentives,
 * applies the domestic and foreign credits, and ends with the balance and its quotas. The bracket
 * constants are read once from the tax year's table. The same forward helpers serve the what-if
 * functions, which find the income that gives a wanted balance by checking candidates against
 * them.
 */
#include "domain/computation.h"

#include <algorithm>
#include <map>

#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/value.h"
#include "domain/tax_year.h"

namespace kx::tax {

using namespace kx::literals;

namespace {

// E.g. 2000 gives 0.2000, 1200 gives 0.1200 and 8000 gives 0.8000.
Decimal pct(int hundredths_of_percent) { return Decimal::of(hundredths_of_percent, 4); }  // 750 -> 0.0750
Decimal cents(const Decimal& d) { return d.round(2); }
// Negatives become 0.00; zero and positive values are returned unchanged.
Decimal at_least_zero(const Decimal& d) { return d.sign() < 0 ? Decimal::of(0, 2) : d; }

// name_of indexes these arrays by the enum's value, so each lists its names in the order of the
// macro list.
const char* const kNamedNumbers[] = {
#define KX_X(name) #name,
    KX_TAX_NAMED_NUMBERS(KX_X)
#undef KX_X
};
const char* const kTexts[] = {
#define KX_X(name) #name,
    KX_TAX_TEXTS(KX_X)
#undef KX_X
};
const char* const kDates[] = {
#define KX_X(name) #name,
    KX_TAX_DATES(KX_X)
#undef KX_X
};

// 7 gives "07", 12 gives "12".
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// An empty date is never in the year.
bool in_tax_year(Date d) { return !d.is_empty() && d.year() == calendar_year(); }

}  // namespace

std::string_view name_of(Num n) {
  // Built once: I13_01..I13_50 at 0..49, I3_01..I3_25 at 50..74, I4_01..I4_09 at 75..83, then the
  // named numbers from 84; e.g. 50 is I3_01. at() throws for any value past the end.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (int i = 1; i <= 50; ++i) v.push_back("I13_" + two(i));
    for (int i = 1; i <= 25; ++i) v.push_back("I3_" + two(i));
    for (int i = 1; i <= 9; ++i) v.push_back("I4_" + two(i));
    for (const char* named : kNamedNumbers) v.push_back(named);
    return v;
  }();
  return names.at(static_cast<std::size_t>(n));
}
std::string_view name_of(Txt t) { return kTexts[static_cast<std::size_t>(t)]; }
std::string_view name_of(Dat d) { return kDates[static_cast<std::size_t>(d)]; }

// 7.5 %, 15 %, 22.5 % and 27.5 %, one per bracket, shared by the annual and monthly tables.
const std::array<Decimal, 4> kRates = {pct(750), pct(1500), pct(2250), pct(2750)};

const Constants& Constants::year() {
  // Each bracket i takes four constants whose names end in i + 1; map::at throws if the tax year
  // lacks any name, so a missing constant fails on first use rather than reading as zero.
  static const Constants k = [] {
    std::map<std::string_view, Decimal> m;
    for (const auto& [name, value] : tax_year().constants) m[name] = value;
    Constants c;
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i + 1);
      c.annual_limit[i] = m.at("NBASEAN" + n);
      c.annual_deduct[i] = m.at("NDEDUAN" + n);
      c.monthly_limit[i] = m.at("NBASEME" + n);
      c.monthly_deduct[i] = m.at("NDEDUME" + n);
    }
    c.per_dependent = m.at("NVALDEPANO");
    c.per_dependent_month = m.at("NVALDEPEN");
    c.education = m.at("NVALESCOL");
    c.pension_month = m.at("NVALAPOSE");
    c.pension_year = m.at("NVALAPOSA");
    c.simple_cap = m.at("NDESCPRAD");
    c.domestic_cap = m.at("NMAXINSS");
    return c;
  }();
  return k;
}

// ---- Tax tables -------------------------------------------------------------------

int period_months(const Figures& f, Notices* told) {
  // Notices are collected only when told is given.
  auto tell = [&](std::vector<std::string> lines) {
    if (told) told->messages.push_back(std::move(lines));
  };
  if (f.final_estate()) {
    // Only dates of the year count: another year's date is as good as none.
    const Date partition = f[Dat::DATAPARTI], deed = f[Dat::DATALAVRA];
    // Partition is preferred over deed; with neither in the year the full twelve months are used
    // with a notice.
    if (in_tax_year(partition)) return partition.month();
    if (in_tax_year(deed)) return deed.month();
    tell({S("Na declaração Final o cálculo do Imposto"_cp), "depende da data Partilha ou Lavratura"});
    return 12;
  }
  if (f.departure()) {
    const std::vector<std::string> missing = {S("Na declaração de saída o cálculo do Imposto"_cp),
                                              S("depende da data da saída. Informe-a"_cp)};
    const Date out = f[Dat::DATASAIDA], in = f[Dat::DATADECIS];
    if (!in_tax_year(out)) {
      tell(missing);
      return 12;
    }
    // Resident from the month of DATADECIS (January without it).
    const int months = out.month() - (in_tax_year(in) ? in.month() - 1 : 0);
    // An arrival after the departure, e.g. out in March and in in June, gives -2 and falls back to
    // 12 with the notice.
    if (months < 1 || months > 12) {
      tell(missing);
      return 12;
    }
    return months;
  }
  return 12;
}

Decimal annual_tax(const Decimal& base, int months, const Constants& k) {
  if (base.sign() <= 0) return Decimal::of(0, 2);
  // The limits and amounts scaled by months/12 are compared and taken
  // exactly: base x 12 against limit x months, then one division by 12.
  const Decimal base12 = base * Decimal(12);
  // The last bracket in the loop whose scaled limit is strictly passed wins; a base exactly on a
  // limit does not reach it.
  int bracket = -1;
  for (int i = 0; i < 4; ++i)
    if (base12 > k.annual_limit[i] * Decimal(months)) bracket = i;
  if (bracket < 0) return Decimal::of(0, 2);
  // E.g. base 1,000.00 over 6 months: 12,000.00 is set against each limit x 6, and the tax is
  // (12,000.00 x rate - deduction x 6) / 12, rounded to cents and floored at zero.
  const Decimal twelfths = base12 * kRates[bracket] - k.annual_deduct[bracket] * Decimal(months);
  return at_least_zero(*Decimal::div(twelfths, Decimal(12), 2));
}

Decimal monthly_tax(const Decimal& base, const Constants& k) {
  int bracket = -1;
  for (int i = 0; i < 4; ++i)
    if (base > k.monthly_limit[i]) bracket = i;
  if (bracket < 0) return Decimal::of(0, 2);
  return at_least_zero(cents(base * kRates[bracket] - k.monthly_deduct[bracket]));
}

// ---- Totals of the rows ---------------------------------------------------------------

bool count_persons(Figures& f, std::vector<PersonRow>& persons) {
  // Codes below 98 are dependents, 98 and 99 recipients; above 99 a row is neither counted nor
  // numbered.
  int dependents = 0, recipients = 0, highest = 0;
  for (const PersonRow& p : persons) {
    if (p.code < 98) ++dependents;
    else if (p.code <= 99) ++recipients;
    if (p.code <= 99) highest = std::max(highest, p.number);
  }
  bool numbered = false;
  // Rows numbered 0 get numbers after the highest in use: numbers 1, 3, 0, 0 become 1, 3, 4, 5.
  // The result says whether any was given.
  for (PersonRow& p : persons)
    if (p.code <= 99 && p.number == 0) {
      p.number = ++highest;
      numbered = true;
    }
  f[Num::N_DEPEN] = Decimal(dependents);
  f[Num::DESPALIM] = Decimal(recipients);
  return numbered;
}

void exempt_totals(Figures& f) {
  Decimal all, first;
  for (int i = 1; i <= 25; ++i) {
    all += f[exempt(i)];
    if (i <= 20) first += f[exempt(i)];
  }
  Decimal exclusive_total;
  for (int i = 1; i <= 9; ++i) exclusive_total += f[exclusive(i)];
  f[line(44)] = cents(all);
  f[Num::I13_44A] = cents(first);
  f[line(45)] = cents(exclusive_total);
}

void exempt_gain_line(Figures& f) {
  // Exempt field 4 is the sum of the two rounded groups, so it stays in cents.
  f[Num::I3_04D] = cents(f[Num::I3_04GCPV] + f[Num::I3_04UNIC] + f[Num::I3_04REDU] + f[Num::I3_04EXTR]);
  f[Num::I3_04C] = cents(f[Num::I3_04GCPVC] + f[Num::I3_04UNICC] + f[Num::I3_04REDUC]);
  f[exempt(4)] = f[Num::I3_04D] + f[Num::I3_04C];
}

namespace {

bool cash_group(int code) {
  return (code >= 51 && code <= 70) || code == 76 || code == 80 || code == 81 || code == 90 || code == 98 ||
         code == 99;
}

}  // namespace

void payment_totals(Figures& f, const std::vector<PaymentRow>& payments) {
  // Every total is zeroed first, so a rerun does not add onto the previous results.
  for (Num n : {Num::I13_11T, Num::I13_13T, line(14), Num::I13_14D, line(15), line(16), Num::I13_22C, Num::I13_22T,
                Num::I13_22P, Num::I13_24T, Num::DESPDECLA, Num::DESPSIMP})
    f[n] = Decimal::of(0, 2);
  for (const PaymentRow& p : payments) {
    // The else-if chain puts each payment into at most one line total; DESPDECLA and DESPSIMP are
    // added separately below.
    const int c = p.code;
    if (c == 1 || c == 2) f[Num::I13_13T] += p.paid;
    else if (c >= 8 && c <= 26) {
      f[line(14)] += p.paid - p.part;
      if (p.paid.sign() > 0) f[Num::I13_14D] += p.part;
    } else if (c == 30 || c == 31) f[line(15)] += p.paid;
    else if (c == 33 || c == 34) f[line(16)] += p.paid;
    else if (c == 36 || c == 38) f[Num::I13_11T] += p.paid;
    else if (c == 39) f[Num::I13_22C] += p.paid;
    else if (c >= 40 && c <= 44) f[Num::I13_22T] += p.paid;
    else if (c == 45 || c == 46) f[Num::I13_22P] += p.paid;
    else if (c == 50) f[Num::I13_24T] += p.paid;
    // The cash balance's declared expenses: the domestic employee's yearly
    // cost for code 50 (the employer's 12 % grossed up).
    if (c == 50) {
      // When paid is zero the part stands in; e.g. a share of 1,200.00 adds 1,200.00 / 0.12 +
      // 1,200.00 = 11,200.00.
      const Decimal share = p.paid.is_zero() && p.part.sign() > 0 ? p.part : p.paid;
      f[Num::DESPDECLA] += *Decimal::div(share, pct(1200), 2) + share;
    } else if (c < 91 || c > 97) {
      f[Num::DESPDECLA] += p.paid;
    }
    if (cash_group(c)) f[Num::DESPSIMP] += p.paid;
  }
}

void income_totals(Figures& f, const std::vector<IncomeRow>& incomes) {
  const int exempt_lines[] = {5, 6, 7, 9, 10, 13, 14, 15, 16, 17, 18, 19, 25};
  for (Num n : {line(1), line(2), line(5), line(6), line(17), line(27), line(28), Num::EXGSUSP, Num::I13_10A,
                Num::I13_10B, Num::I13_25A, Num::I13_25B, Num::I13_34A, Num::I13_34B, Num::NPREVTIT, Num::NPREVDEP,
                Num::NISENDEP, exclusive(1), exclusive(6), exclusive(7), exclusive(8)})
    f[n] = Decimal::of(0, 2);
  for (int e : exempt_lines) f[exempt(e)] = Decimal::of(0, 2);
  const int book = static_cast<int>(f[Num::CAL_AUTO].to_int64());
  const bool booklet = book == 1 || book == 3;
  if (booklet) f[Num::CARNEINSS] = f[Num::CARNEDEPEN] = Decimal::of(0, 2);
  // Exempt field <- income field, for company income of either person.
  const std::pair<int, int> exempt_from[] = {{5, 15}, {6, 17}, {7, 18}, {9, 16}, {10, 23}, {13, 13},
                                             {14, 14}, {15, 24}, {16, 25}, {17, 26}, {18, 27}, {19, 28}};
  const IncomeRow* main_payer = nullptr;
  for (const IncomeRow& r : incomes) {
    const auto& v = r.v;
    switch (r.kind) {
      case 'J':
      case 'D': {
        const bool holder = r.kind == 'J';
        f[line(holder ? 1 : 2)] += v[4];
        f[line(holder ? 27 : 28)] += v[5];
        f[holder ? Num::NPREVTIT : Num::NPREVDEP] += v[6];
        f[exclusive(holder ? 1 : 7)] += v[7];
        f[Num::EXGSUSP] += v[19];
        for (auto [to, from] : exempt_from) {
          f[exempt(to)] += v[from];
          // The dependent's exempt share is kept apart so the holder's (NISENTIT) can be derived
          // below.
          if (!holder) f[Num::NISENDEP] += v[from];
        }
        if (!holder) {
          f[exempt(25)] += v[9];
          f[Num::NISENDEP] += v[9];
        }
        // The holder row with the largest v[4] names the main payer; a tie keeps the first. The
        // pointer stays valid because incomes is not changed here.
        if (holder && (!main_payer || v[4] > main_payer->v[4])) main_payer = &r;
        break;
      }
      case 'P':
        if (booklet) f[r.holder == "N" ? Num::CARNEDEPEN : Num::CARNEINSS] += v[4];
        break;
      case 'A': {
        const bool dependent = r.holder == "N";
        if (r.at_source == "N") {
          f[exclusive(dependent ? 8 : 6)] += v[4] - v[5] - v[6] - v[12];
          f[dependent ? Num::I13_25B : Num::I13_25A] += v[20];
          f[dependent ? Num::I13_34B : Num::I13_34A] += v[5];
        } else {
          f[line(dependent ? 6 : 5)] += v[4];
          f[line(dependent ? 28 : 27)] += v[5];
          f[dependent ? Num::I13_10B : Num::I13_10A] += v[6];
          f[line(17)] += v[12];
        }
        break;
      }
      default:
        break;
    }
  }
  if (main_payer) f[Txt::CGCPAGADOR] = main_payer->payer;
  f[line(9)] = f[Num::CARNEINSS] + f[Num::CARNEDEPEN] + f[Num::NPREVTIT] + f[Num::NPREVDEP];
  f[line(34)] = f[Num::I13_34A] + f[Num::I13_34B];
  f[line(10)] = f[Num::I13_10A] + f[Num::I13_10B];
  f[line(25)] = f[Num::I13_25A] + f[Num::I13_25B];
  exempt_totals(f);
  f[Num::NTRIFDEP] = f[exclusive(7)] + f[exclusive(8)] + f[exclusive(9)];
  // The holder's parts are the totals less the dependents', floored at zero.
  f[Num::NISENTIT] = at_least_zero(f[line(44)] - f[Num::NISENDEP]);
  f[Num::NTRIFTIT] = at_least_zero(f[line(45)] - f[Num::NTRIFDEP] - f[exclusive(1)]);
}

// Each person's running total is capped at every addition, so no person passes k.education: with a
// cap of 3,000.00, payments of 2,000.00 and 2,000.00 for person 1 give 3,000.00. Only codes 1 and
// 2 count; a repeated number keeps one entry.
Decimal education(const std::vector<PersonRow>& persons, const std::vector<PaymentRow>& payments,
                  const Constants& k) {
  // One total per person: 0 the holder, else a numbered dependent or alimony
  // recipient.  A number that is no such person's (a negative one too)
  // belongs to nobody.
  std::map<int, Decimal> spent{{0, Decimal()}};
  for (const PersonRow& p : persons)
    if (p.code <= 99 && p.number > 0) spent.emplace(p.number, Decimal());
  for (const PaymentRow& p : payments) {
    if (p.code != 1 && p.code != 2) continue;
    auto it = spent.find(p.person);
    if (it == spent.end()) continue;
    it->second = std::min(it->second + p.paid, k.education);
  }
  Decimal total = Decimal::of(0, 2);
  for (const auto& [person, d] : spent) total += d;
  return total;
}

// ---- Lines ----------------------------------------------------------------------------

Decimal allocate_incentives(const Decimal& tax, std::vector<PaymentRow>& payments, bool simplified) {
  // Codes 39 to 46 are donations. A row's part is what is not deductible, so paid - part is what
  // counts.
  auto donation = [](int code) { return code >= 39 && code <= 46; };
  // In the simplified model every donation is marked wholly over its limit and nothing is
  // deducted.
  if (simplified) {
    for (PaymentRow& p : payments)
      if (donation(p.code)) p.part = p.paid;
    return Decimal::of(0, 2);
  }
  // The limits are exact; each part is stored in cents.
  auto pass = [&](int from, int to, Decimal remaining) {
    // Rows in [from, to] draw on remaining in row order; a row exactly equal to what remains takes
    // it all with part 0.
    for (PaymentRow& p : payments) {
      if (p.code < from || p.code > to) continue;
      if (remaining > p.paid) {
        p.part = Decimal::of(0, 2);
        remaining -= p.paid;
      } else {
        p.part = cents(p.paid - remaining);
        remaining = Decimal(0);
      }
    }
    return remaining;
  };
  // E.g. tax 10,000.00: codes 40-44 share 600.00; 400.00 then 500.00 leave parts 0 and 300.00, and
  // code 39 gets the rest of the 600.00, here nothing, at most 300.00.
  Decimal rest = pass(40, 44, tax * pct(600));
  rest = std::min(rest, tax * pct(300));
  (void)pass(39, 39, rest);
  (void)pass(45, 45, tax * pct(100));
  (void)pass(46, 46, tax * pct(100));
  Decimal total = Decimal::of(0, 2);
  for (const PaymentRow& p : payments)
    if (donation(p.code)) total += p.paid - p.part;
  // The deductible total is also capped by the tax.
  return at_least_zero(std::min(total, tax));
}

Decimal complete_tax(const Decimal& income, const Decimal& deductions, int months, const Figures& f,
                     const std::vector<PaymentRow>& payments, const Constants& k) {
  const Decimal table = annual_tax(at_least_zero(income - deductions), months, k);
  // A copy, so the parts the allocation writes do not reach the caller's rows.
  std::vector<PaymentRow> copy = payments;
  const Decimal after_incentives = table - allocate_incentives(table, copy, false);
  // The domestic employee's credit is the least of its total, the tax after incentives and the
  // cap.
  const Decimal domestic = at_least_zero(std::min({f[Num::I13_24T], after_incentives, k.domestic_cap}));
  return at_least_zero(after_incentives - domestic);
}

namespace {

Decimal pension_deduction(const Figures& f, const Decimal& income) {
  // At most 12 % of the income, in cents.
  return std::min(f[Num::I13_11T], cents(income * pct(1200)));
}

// Every deduction but the private pension's (lines 09, 10, 12-18).
Decimal deductions_but_pension(const Figures& f) {
  Decimal d = f[line(9)] + f[line(10)];
  for (int i = 12; i <= 18; ++i) d += f[line(i)];
  return d;
}

std::string money(const Decimal& d, std::string_view picture) { return transform(Value(d), picture); }

}  // namespace

ForeignLimit foreign_limit(const Figures& f, const std::vector<PaymentRow>& payments, const Decimal& typed,
                           Notices* told, const Constants& k) {
  ForeignLimit r;
  const Decimal foreign = f[line(49)] + f[line(50)];
  if (foreign.sign() <= 0) return r;  // nothing earned abroad: nothing to credit
  // Without notices, so the summary's own period notice is not repeated.
  const int months = period_months(f, nullptr);
  // Both sides by the same chain (allocation and domestic cap), RRA tax in neither.
  r.with = complete_tax(f[line(8)], f[line(19)], months, f, payments, k);
  const Decimal income = f[line(8)] - foreign;
  // The side without foreign income recomputes the pension limit on the smaller income.
  r.without = complete_tax(income, deductions_but_pension(f) + pension_deduction(f, income), months, f, payments, k);
  r.limit = r.with - r.without;
  // E.g. 5,000.00 with and 4,200.00 without give a limit of 800.00: typed 1,000.00 is cut to
  // 800.00 with a notice, typed 500.00 is kept.
  if (r.limit.sign() <= 0) {
    r.kept = Decimal::of(0, 2);
  } else if (typed > r.limit) {
    r.kept = r.limit;
    if (told)
      told->messages.push_back(
          {S("O imposto pago no exterior não pode execeder a diferença"_cp),
           "entre o imposto devido com esses rendimentos: " + money(r.with, "@Ez 999,999,999.99"),
           "e sem eles: " + money(r.without, "@Ez 999,999,999.99"),
           S("Esse limite é de R$"_cp) + money(r.limit, "@EZ 999,999.99") +
               S(". O KORVEX irá assumí-lo."_cp)});
  } else {
    r.kept = typed;
  }
  return r;
}

Date debit_deadline() { return tax_year().debit_deadline; }
Decimal minimum_payable() { return Decimal(10); }

int max_quotas(const Figures& f) {
  const Decimal& balance = f[line(36)];
  if (balance.sign() <= 0) return 0;
  // A departure declaration is paid in one quota.
  if (f.departure()) return 1;
  // Whole fifties of the balance, between 1 and 8: 120.00 gives 2, 30.00 gives 1 and 1,000.00
  // gives 8.
  const std::int64_t fifties = Decimal::div(balance, Decimal(50), 4)->int_part().to_int64();
  return static_cast<int>(std::clamp<std::int64_t>(fifties, 1, 8));
}

bool debit_allowed(const Figures& f, Date today) {
  const int q = f.quotas();
  // Needs a quota count and a balance of at least 10; from the deadline on, only a split payment
  // still qualifies.
  if (q == 0 || f[line(36)] < minimum_payable()) return false;
  return today < debit_deadline() || q > 1;
}

void split_quotas(Figures& f, Date today, Notices* told) {
  if (f[line(36)].sign() <= 0) {
    f[line(37)] = Decimal::of(0, 2);
    f[Num::QTD_QUOTA] = Decimal(0);
    f[Txt::DEBITAUT] = "";
    return;
  }
  const int most = max_quotas(f);
  int q = f.quotas();
  // A count of zero, below zero or above the most allowed becomes the most; when that is a single
  // quota, DEBITAUT is cleared unless the model is simplified.
  if (q <= 0 || q > most) {
    q = most;
    if (most == 1 && !f.simplified()) f[Txt::DEBITAUT] = "";
  }
  // A final estate declaration with its date is paid at once.
  const bool judicial = f[Txt::DECJUDI] == "S";
  // A judicial declaration is dated by its partition, any other by its deed.
  const bool dated = judicial ? !f[Dat::DATAPARTI].is_empty() : !f[Dat::DATALAVRA].is_empty();
  if (f.final_estate() && dated && q > 1) {
    q = 1;
    if (told) told->messages.push_back({S("  ATENÇÃO! Não é permitido o"_cp), S("parcelamento em declaração final"_cp)});
    f[Txt::DEBITAUT] = "";
  }
  f[Num::QTD_QUOTA] = Decimal(q);
  // Truncated, not rounded: 100.00 in 3 quotas is 33.33 each.
  f[line(37)] = Decimal::div(f[line(36)], Decimal(q), 10)->truncate(2);
  if (!debit_allowed(f, today)) f[Txt::DEBITAUT] = "";
}

// ---- The whole summary ----------------------------------------------------------------

Outcome compute(Figures& f, Rows& rows, Date today, const Constants& k) {
  Outcome out;
  out.persons_numbered = count_persons(f, rows.persons);
  payment_totals(f, rows.payments);
  income_totals(f, rows.incomes);

  Decimal income = Decimal::of(0, 2);
  for (int i = 1; i <= 7; ++i) income += f[line(i)];
  f[line(8)] = income + f[line(49)] + f[line(50)];
  f[line(11)] = pension_deduction(f, f[line(8)]);
  f[line(12)] = cents(f[Num::N_DEPEN] * k.per_dependent);
  f[line(13)] = education(rows.persons, rows.payments, k);
  f[line(19)] = deductions_but_pension(f) + f[line(11)];
  f[Num::LIMMAX] = at_least_zero(f[line(8)] - f[line(19)]);

  // Taxable base: the advice compares both models, each computed whole.
  const int months = period_months(f, &out.notices);
  const Decimal discount = at_least_zero(std::min(cents(f[line(8)] * pct(2000)), k.simple_cap));
  const Decimal simple = annual_tax(f[line(8)] - discount, months, k);
  const Decimal complete = complete_tax(f[line(8)], f[line(19)], months, f, rows.payments, k);
  const bool simplified = f.simplified();
  if (!simplified) {
    const bool rural_allows =
        f[Txt::TEMRURAL] != "S" || (f[Num::I4R_04].is_zero() && f[Num::I4R_07].sign() > 0);
    // The simplified model is suggested only when it costs less and neither final estate,
    // departure nor a blocking rural case applies.
    out.notices.advise_simplified = simple < complete && !f.final_estate() && !f.departure() && rural_allows;
    f[Num::DESCON] = f[line(19)];
  } else {
    out.notices.advise_complete = simple > complete && f[line(8)].sign() > 0;
    f[Num::DESCON] = f[line(8)].sign() > 0 ? discount : Decimal::of(0, 2);
  }
  f[line(20)] = at_least_zero(f[line(8)] - f[Num::DESCON]);
  f[line(21)] = annual_tax(f[line(20)], months, k);

  Decimal paid = f[line(27)] + f[line(28)] + f[line(29)] + f[line(30)] + f[line(31)] + f[line(33)] + f[line(34)];
  if (!simplified) {
    f[line(22)] = allocate_incentives(f[line(21)], rows.payments, false);
    f[line(23)] = f[line(21)] - f[line(22)];
    f[line(24)] = at_least_zero(std::min({f[Num::I13_24T], f[line(23)], k.domestic_cap}));
    f[line(26)] = at_least_zero(f[line(23)] + f[line(25)] - f[line(24)]);
    f[line(32)] = foreign_limit(f, rows.payments, f[line(32)], &out.notices, k).kept;
    paid += f[line(32)];
    f[Num::DESPADRAO] = Decimal::of(0, 2);
  } else {
    // Neither the incentives nor the domestic employee count in the
    // simplified model, and the tax paid abroad is not credited.
    (void)allocate_incentives(f[line(21)], rows.payments, true);
    f[line(22)] = Decimal::of(0, 2);
    f[line(23)] = f[line(21)];
    f[line(24)] = Decimal::of(0, 2);
    f[line(26)] = at_least_zero(f[line(23)] + f[line(25)]);
    f[Num::DESPADRAO] = discount;
  }
  f[line(35)] = paid;

  // Balance and quotas.
  f[Num::IMPPGRE] = f[line(26)] - f[line(35)];
  const int sign = f[Num::IMPPGRE].sign();
  f[line(36)] = sign > 0 ? f[Num::IMPPGRE] : Decimal::of(0, 2);
  f[line(38)] = sign < 0 ? -f[Num::IMPPGRE] : Decimal::of(0, 2);
  split_quotas(f, today, &out.notices);
  exempt_totals(f);
  return out;
}

// ---- What-if calculations ----------------------------------------------------------------

Decimal simulate_deduction(const Figures& f, const std::vector<PaymentRow>& payments, const Decimal& extra,
                           const Constants& k) {
  const int months = period_months(f, nullptr);
  return complete_tax(f[line(8)], f[line(19)] + extra, months, f, payments, k) + f[line(25)] - f[line(35)];
}

namespace {

constexpr std::int64_t kMostCents = 99999999999;  // 999,999,999.99: the widest amount a field holds

// The smallest income (in cents) whose balance reaches `wanted`, by halving:
// the balance never falls as the income grows.
template <class Balance>
Decimal smallest_income(const Decimal& wanted, Balance balance) {
  // Searches cents 0..kMostCents; if even the widest income falls short, that widest income is
  // returned. lo + (hi - lo) / 2 keeps the midpoint from overflowing, and the loop ends with lo ==
  // hi, the least income reaching wanted.
  std::int64_t lo = 0, hi = kMostCents;
  if (balance(Decimal::of(hi, 2)) < wanted) return Decimal::of(hi, 2);
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (balance(Decimal::of(mid, 2)) >= wanted) hi = mid;
    else lo = mid + 1;
  }
  return Decimal::of(lo, 2);
}

// The bracket's candidate incomes, each checked against the forward chain
// to the cent; the first that gives `wanted` is taken, else the smallest
// income that reaches it.
template <class Balance, class Candidate>
Decimal invert(const Decimal& wanted, Balance balance, Candidate candidate) {
  // Brackets from the top down; each candidate and its neighbours one cent either side are checked
  // against the forward balance, and absent or negative candidates are skipped.
  for (int b = 3; b >= 0; --b) {
    const std::optional<Decimal> y = candidate(b);
    if (!y || y->sign() < 0) continue;
    const Decimal c = y->round(2);
    for (const Decimal& near : {c, c + Decimal::of(1, 2), c - Decimal::of(1, 2)})
      if (near.sign() >= 0 && balance(near) == wanted) return near;
  }
  return smallest_income(wanted, balance);
}

}  // namespace

std::optional<Decimal> simulate_income_simplified(const Figures& f, const Decimal& wanted, const Constants& k) {
  // A refund larger than all the tax paid cannot be reached, since the tax is never negative.
  if (wanted.sign() < 0 && -wanted > f[line(35)]) return std::nullopt;
  auto balance = [&](const Decimal& y) {
    const Decimal discount = std::min(cents(y * pct(2000)), k.simple_cap);
    return annual_tax(y - discount, 12, k) + f[line(25)] - f[line(35)];
  };
  const Decimal table = at_least_zero(wanted + f[line(35)] - f[line(25)]);
  // The table tax at which the discount reaches its cap.
  const Decimal at_cap = annual_tax(*Decimal::div(k.simple_cap, pct(2000), 2) - k.simple_cap, 12, k);
  return invert(wanted, balance, [&](int b) -> std::optional<Decimal> {
    // At or past the cap the base is y - cap, so y = (table + deduction + cap x rate) / rate, top
    // bracket only; below it the base is 0.8 y, so y = (table + deduction) / (0.8 x rate).
    if (table >= at_cap)
      return b == 3 ? Decimal::div(table + k.annual_deduct[3] + k.simple_cap * kRates[3], kRates[3], 2)
                    : std::nullopt;
    return Decimal::div(table + k.annual_deduct[b], pct(8000) * kRates[b], 2);
  });
}

std::optional<Decimal> simulate_income_complete(const Figures& f, const std::vector<PaymentRow>& payments,
                                                const Decimal& wanted, const Constants& k) {
  if (wanted.sign() < 0 && -wanted > f[line(35)]) return std::nullopt;
  const int months = period_months(f, nullptr);
  const Decimal others = deductions_but_pension(f);
  auto balance = [&](const Decimal& y) {
    return complete_tax(y, others + pension_deduction(f, y), months, f, payments, k) + f[line(25)] - f[line(35)];
  };
  const Decimal table = at_least_zero(wanted + f[line(35)] - f[line(25)]);
  return invert(wanted, balance, [&](int b) -> std::optional<Decimal> {
    // With no pension total the base is y - others and y = (table + deduction + others x rate) /
    // rate; the forward check catches what the formula leaves out.
    if (f[Num::I13_11T].sign() > 0) return std::nullopt;  // the pension moves with the income: search
    return Decimal::div(table + k.annual_deduct[b] + others * kRates[b], kRates[b], 2);
  });
}

// ---- Accumulated income taxed at source -------------------------------------------------------

Decimal accumulated_tax(const IncomeRow& row, const Constants& k) {
  // v[21] holds the months; rows at source other than N, or with no months, owe nothing here.
  const Decimal& months = row.v[21];
  if (row.at_source != "N" || months.sign() <= 0) return Decimal::of(0, 2);
  const Decimal net = row.v[4] - row.v[6] - row.v[12];
  // The monthly base's bracket: net / months against the monthly limits.
  int bracket = -1;
  for (int i = 0; i < 4; ++i)
    if (net > k.monthly_limit[i] * months) bracket = i;
  if (bracket < 0) return Decimal::of(0, 2);
  // E.g. net 12,000.00 over 4 months: (12,000.00 x rate x 12 - annual deduction x 4) / 12,
  // truncated to cents, i.e. 12,000.00 x rate less a third of the annual deduction.
  const Decimal twelfths = net * kRates[bracket] * Decimal(12) - k.annual_deduct[bracket] * months;
  return at_least_zero(Decimal::div(twelfths, Decimal(12), 10)->truncate(2));
}

}  // namespace kx::tax
