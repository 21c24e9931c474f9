/*
 * Builds the payment slips of a declaration: the quotas of the annual tax, the monthly
 * self-assessment, capital-gain and variable-income differences, and the late-filing fine.
 * Calendar helpers move due dates off weekends and, in December, one day earlier; the SELIC table
 * is read through achajuro over a span of months, and the fine and interest percentages become
 * money in amounts. Each slip gets a revenue code, a period, a due date, the next business day, a
 * principal and text lines padded to kLineWidth by fit.
 */
#include "domain/darf_core.h"

#include "domain/selic.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/picture.h"
#include "platform/core/value.h"

namespace kx::payments {
namespace {

// Weekday numbers as Date::weekday() returns them: Sunday 1, Saturday 7.
constexpr int kSunday = 1;
constexpr int kSaturday = 7;

// An impossible date such as February 30 gives a default Date instead of failing.
Date ymd(int year, int month, int day) { return Date::from_ymd(year, month, day).value_or(Date{}); }

Date last_day(int year, int month) { return ymd(year, month, Date::days_in_month(year, month)); }

// Sunday back two days, Saturday back one.
Date off_weekend_backward(Date d) {
  // Both cases land on the Friday before.
  if (d.weekday() == kSunday) return d - 2;
  if (d.weekday() == kSaturday) return d - 1;
  return d;
}

// c hundredths at scale 2, so cents(33) is 0.33 and cents(2000) is 20.00.
Decimal cents(std::int64_t c) { return Decimal::of(c, 2); }
const Decimal kHundredth = cents(1);  // x / 100 as an exact product

std::string money(const Decimal& d) { return transform(Value(d), "@Ez 99,999,999.99"); }

// Pads with spaces or cuts, so every slip line has exactly kLineWidth characters.
std::string fit(std::string s) {
  s.resize(kLineWidth, ' ');
  return s;
}

Lines fit(const Lines& raw) {
  Lines out;
  for (std::size_t i = 0; i < raw.size(); ++i) out[i] = fit(raw[i]);
  return out;
}

// A payment above the tax gives a difference of 0.00, never a negative principal.
Decimal not_below_zero(const Decimal& d) { return d.sign() < 0 ? Decimal::of(0, 2) : d; }

// The revenue code printed on a slip; any kind not listed gets an empty code.
std::string_view code_of(DarfKind kind) {
  switch (kind) {
    case DarfKind::income_tax: return "0211";
    case DarfKind::self_assessment: return "0190";
    case DarfKind::capital_gain: return "4600";
    case DarfKind::variable_income: return "6015";
    case DarfKind::late_filing: return "5320";
    default: return "";
  }
}

// True for an empty string as well as for one made only of spaces.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

// December 31 of the calendar year, the period of the annual slips.
Date base_period() { return ymd(calendar_year(), 12, 31); }

// ---- Dates ---------------------------------------------------------------------

Date next_business_day(Date d) {
  // Only weekends are skipped: a Friday gives the Monday (Saturday plus two), a Saturday gives the
  // Monday (Sunday plus one).
  Date n = d + 1;
  if (n.weekday() == kSunday) return n + 1;
  if (n.weekday() == kSaturday) return n + 2;
  return n;
}

// The last weekday of the following month, so month 12 falls in January of the next year; a due
// date that lands in December (month 11) moves one more day back and off the weekend again.
Date monthly_due_date(int month, int year) {
  if (month < 1 || month > 12) return {};
  const int m = month == 12 ? 1 : month + 1;
  const int y = month == 12 ? year + 1 : year;
  Date d = off_weekend_backward(last_day(y, m));
  if (d.month() == 12) d = off_weekend_backward(d - 1);
  return d;
}

// The last weekday of the month itself, one day earlier when that month is December.
Date period_end(int month, int year) {
  if (month < 1 || month > 12) return {};
  Date d = off_weekend_backward(last_day(year, month));
  if (d.month() == 12) d = d - 1;
  return d;
}

// The due date of last month's tax; in January that is December of the previous year, due in this
// January.
Date default_payment_date(Date today) {
  return today.month() == 1 ? monthly_due_date(12, today.year() - 1)
                            : monthly_due_date(today.month() - 1, today.year());
}

// The last day of d's month, pulled back to Friday when it falls on a weekend.
Date last_weekday_of_month(Date d) { return off_weekend_backward(d.end_of_month()); }

// Strictly after the due date: paying on the due date itself is not late.
bool is_late(Date due, Date payment) { return due < payment; }

// ---- SELIC -------------------------------------------------------------------------

int month_number(Date d) { return d.year() * 100 + d.month(); }

// 202403 gives "03/2024".
std::string month_year_text(int yyyymm) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%04d", yyyymm % 100, yyyymm / 100);
  return buf;
}

// Accepts exactly six digits, then stores the number they spell.
bool SelicRates::add(std::string_view anomes, std::optional<Decimal> rate) {
  if (anomes.size() != 6 || !std::all_of(anomes.begin(), anomes.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return add(std::stoi(std::string(anomes)), rate);
}

// Rejects zero, negatives and months outside 1 to 12; an absent rate is stored as 0.
bool SelicRates::add(int yyyymm, std::optional<Decimal> rate) {
  const int month = yyyymm % 100;
  if (yyyymm <= 0 || month < 1 || month > 12) return false;
  const std::string key = std::to_string(yyyymm);
  for (const SelicMonth& m : months_)
    if (m.anomes == key) return false;  // the first row of a month is the one a seek finds
  months_.push_back({key, rate.value_or(Decimal(0))});
  return true;
}

// Mode 2 counts from April of the due year (a due date in May 2024 gives 202404); otherwise from
// the due month. The span always ends at the payment month.
SelicSpan selic_span(int mode, Date due, Date payment) {
  return {mode == 2 ? due.year() * 100 + 4 : month_number(due), month_number(payment)};
}

// Either the cumulative percent at scale 2 with lacking 0, or no percent and the first month
// missing from the table as yyyymm.
SelicResult cumulative_selic(const SelicRates& rates, int first, int payment) {
  // The store's reading of the table (ACHAJURO); its today only serves the
  // outdated flag, not read here.
  const SelicPercent p = achajuro(rates.months(), std::to_string(first), std::to_string(payment), base_period());
  // lacking carries the month in its first two characters and the year from the fourth, so
  // "07/2024" becomes 202407.
  if (!p.known()) return {std::nullopt, std::stoi(p.lacking.substr(3, 4)) * 100 + std::stoi(p.lacking.substr(0, 2))};
  return {p.percent.with_scale(2), 0};
}

SelicResult cumulative_selic(const SelicRates& rates, const SelicSpan& span) {
  return cumulative_selic(rates, span.first, span.payment);
}

// An empty span: only the outdated flag, measured against today, is asked for.
bool selic_outdated(const SelicRates& rates, Date today) { return achajuro(rates.months(), "", "", today).outdated; }

std::string selic_lacking_notice(int yyyymm) { return "Falta a Selic de " + month_year_text(yyyymm); }

// ---- Fine, interest and amounts --------------------------------------------------------

Decimal late_payment_fine(Date due, Date payment) {
  // A percentage, 0.33 per day late capped at 20: ten days give 3.30, sixty-one days would give
  // 20.13 and are capped to 20.00.
  if (!is_late(due, payment)) return cents(0);
  return std::min(cents(33) * Decimal(payment - due), cents(2000)).with_scale(2);
}

// A late-filing slip carries neither fine nor interest. Income-tax quotas after the first always
// carry interest from April, even when paid on time, while the fine applies only when late.
Percentages fine_and_interest(const SelicRates& rates, DarfKind kind, int quota, Date due, Date payment) {
  if (kind == DarfKind::late_filing) return {cents(0), cents(0), 0};
  const bool later_quota = kind == DarfKind::income_tax && quota > 1;
  if (!is_late(due, payment) && !later_quota) return {cents(0), cents(0), 0};
  const SelicResult s = cumulative_selic(rates, selic_span(later_quota ? 2 : 1, due, payment));
  return {late_payment_fine(due, payment), s.percent ? std::optional(s.percent->with_scale(2)) : std::nullopt,
          s.lacking};
}

// Each percentage is applied to the principal and divided by 100: 1000.00 at 3.30 gives a fine of
// 33.00. Without an interest percent, interest and total stay unset.
Amounts amounts(const Decimal& principal, const Decimal& fine_percent,
                const std::optional<Decimal>& interest_percent) {
  Amounts a;
  a.fine = (fine_percent * principal * kHundredth).despreza();
  if (interest_percent) {
    a.interest = (*interest_percent * principal * kHundredth).despreza();
    a.total = principal + a.fine + *a.interest;
  }
  return a;
}

Amounts amounts(const Decimal& principal, const Percentages& p) { return amounts(principal, p.fine, p.interest); }

// Unlike amounts, the fine comes in as money and the interest is rounded with round(2).
Amounts so_juros(const Decimal& principal, const Decimal& fine, const Decimal& interest_percent) {
  const Decimal interest = (interest_percent * principal * kHundredth).round(2);
  return {fine, interest, principal + fine + interest};
}

// A slip with a zero or negative principal is not printed.
bool printable(const Slip& s) { return s.principal.sign() > 0; }

// ---- Kind 1 --------------------------------------------------------------------------------------

QuotaCheck check_quota(int n, const QuotaFigures& q) {
  // With automatic debit only quota 1 passes; a number above the count fails first.
  if (n > q.count) return QuotaCheck::beyond_count;
  if (q.automatic_debit && n > 1) return QuotaCheck::automatic_debit;
  return QuotaCheck::ok;
}

// The due date comes from the quota's entry in due_dates; a number outside 1 to 8 gets a default
// Date.
Slip quota_slip(int n, const QuotaFigures& q, const std::array<Date, 8>& due_dates) {
  Slip s;
  s.code = code_of(DarfKind::income_tax);
  s.period = base_period();
  s.due = n >= 1 && n <= 8 ? due_dates[static_cast<std::size_t>(n - 1)] : Date{};
  s.next_business_day = next_business_day(s.due);
  s.principal = q.value;
  s.lines = fit(Lines{"", "", "Imposto devido..... R$" + money(q.value), "",
                      "Pagto. da quota " + std::to_string(n) + " de " + std::to_string(q.count) + " do IRPF/" +
                          std::to_string(declaration_year())});
  return s;
}

// ---- Kinds 2 to 4 ------------------------------------------------------------------------------

std::optional<MonthFigures> self_assessment_figures(const SelfAssessmentMonth& m) {
  // No slip when no tax is due; the income is what came from individuals plus what came from
  // abroad.
  if (m.tax_due.sign() <= 0) return std::nullopt;
  MonthFigures f;
  f.income = m.from_individuals + m.from_abroad;
  f.cash_book = m.cash_book;
  f.deductions = m.deductions;
  f.tax_due = m.tax_due;
  f.paid = m.paid;
  f.difference = not_below_zero(m.tax_due - m.paid);
  return f;
}

// Clamps the months to 1 to 12 and returns the first with a positive tax and how many months run
// from it to last: first 3, last 7, tax first in month 5 gives {5, 3}.
std::optional<MonthRange> first_month_with_tax(int first, int last, const std::array<Decimal, 12>& tax_due) {
  for (int m = std::max(first, 1); m <= std::min(last, 12); ++m)
    if (tax_due[static_cast<std::size_t>(m - 1)].sign() > 0) return MonthRange{m, last - m + 1};
  return std::nullopt;
}

// Only asset kinds 1 to 3 are summed; other rows are skipped.
MonthFigures capital_gain_figures(const std::vector<GainRow>& rows) {
  MonthFigures f;
  for (const auto& r : rows) {
    if (r.asset_kind < 1 || r.asset_kind > 3) continue;
    f.income += r.taxable_gain;
    f.tax_due += r.tax_due;
    f.paid += r.paid;
  }
  f.difference = not_below_zero(f.tax_due - f.paid);
  return f;
}

MonthFigures variable_income_figures(const std::vector<VariableIncomeRow>& rows) {
  MonthFigures f;
  for (const auto& r : rows) {
    if (r.asset_kind != 4 || !blank(r.dependent_cpf)) continue;
    const bool common = r.sheet == "1";
    if (r.line == 16) f.income += r.value;
    if (r.line == 27 && common) f.tax_due += r.value;
    if (r.line == 28 && common) f.paid += r.value;
  }
  f.difference = not_below_zero(f.tax_due - f.paid);
  return f;
}

// Names padded to nine characters so the cut in month_lines gives fixed widths.
std::string_view month_name(int month) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "Janeiro  ", "Fevereiro", "Marco    ", "Abril    ", "Maio     ", "Junho    ",
      "Julho    ", "Agosto   ", "Setembro ", "Outubro  ", "Novembro ", "Dezembro "};
  return month >= 1 && month <= 12 ? kNames[static_cast<std::size_t>(month - 1)] : std::string_view{};
}

// cut(n) keeps n characters of the month name plus "/" and the year: cut(7) of "Setembro " gives
// "Setembr/" and the year. An unpaid month shows the breakdown of the tax; a paid one shows due,
// paid and difference. Other kinds get blank lines.
Lines month_lines(DarfKind kind, int month, const MonthFigures& f) {
  const std::string name(month_name(month));
  const auto cut = [&](std::size_t n) { return name.substr(0, n) + "/" + std::to_string(calendar_year()); };
  const bool paid = f.paid.sign() > 0;
  if (kind == DarfKind::self_assessment) {
    if (!paid)
      return fit(Lines{"Rendimentos....... R$ " + money(f.income), "Livro Caixa....... R$ " + money(f.cash_book),
                       "Deducoes.......... R$ " + money(f.deductions), "Imposto........... R$ " + money(f.difference),
                       "Carne Leao do mes de " + cut(9)});
    return fit(Lines{"", "Valor Devido...... R$ " + money(f.tax_due), "V. Recolhido...... R$ " + money(f.paid),
                     "Diferenca......... R$ " + money(f.difference), "Diferenca no C.Leao de " + cut(7)});
  }
  if (kind != DarfKind::capital_gain && kind != DarfKind::variable_income) return fit(Lines{});
  const bool gain = kind == DarfKind::capital_gain;
  if (!paid)
    return fit(Lines{"", "Base de calculo.....R$" + money(f.income), "Imposto.............R$" + money(f.difference), "",
                     (gain ? "Ganho de capital em " : "Ganho em R. variavel ") + cut(9)});
  return fit(Lines{"Base de calculo.....R$" + money(f.income), "Imposto.............R$" + money(f.tax_due),
                   "V. Recolhido........R$" + money(f.paid), "Diferenca ..........R$" + money(f.difference),
                   (gain ? "Pago menor G. Capital " : "Pago menor R.Variavel ") + cut(8)});
}

// The principal is the unpaid difference; period and due date follow from the month.
Slip month_slip(DarfKind kind, int month, const MonthFigures& f) {
  Slip s;
  s.code = code_of(kind);
  s.period = period_end(month);
  s.due = monthly_due_date(month);
  s.next_business_day = next_business_day(s.due);
  s.principal = f.difference;
  s.lines = month_lines(kind, month, f);
  return s;
}

// ---- Kind 5 --------------------------------------------------------------------------------------

LateFiling late_filing_fine(const Decimal& tax_due, Date quota1_due, Date payment) {
  // Months late is the calendar-month difference (due May 31, paid August 2: 3). Each month costs
  // 1 % of the tax (5000.00 over 3 months gives 150.00), clamped between the minimum and the
  // maximum, the minimum winning when they cross; with no months late the principal is 0.
  const Decimal& minimum = tax_year().late_fine_minimum;
  LateFiling k;
  k.months_late = 12 * (payment.year() - quota1_due.year()) + payment.month() - quota1_due.month();
  k.maximum = (tax_due * tax_year().late_fine_max_rate * kHundredth).round(2);
  k.uncapped = cents(0);
  k.slip.principal = cents(0);
  if (k.months_late > 0) {
    k.uncapped = (tax_due * Decimal(k.months_late) * kHundredth).round(2);
    k.slip.principal = std::max(minimum, std::min(k.uncapped, k.maximum));
  }
  k.slip.code = code_of(DarfKind::late_filing);
  k.slip.period = base_period();
  k.slip.due = quota1_due;
  k.slip.next_business_day = next_business_day(quota1_due);
  char months[16];
  // Two digits, so 3 prints as "03".
  std::snprintf(months, sizeof months, "%02d", k.months_late);
  k.slip.lines = fit(Lines{
      "Multa maxima pelo atraso " + transform(Value(k.maximum), "@EZ 999,999.99"),
      "Multa minima pelo atraso " + transform(Value(minimum), "@EZ 999,999.99"),
      std::string(months) + " mes" + (k.months_late == 1 ? "  " : "es") + " de atraso  = " + money(k.uncapped),
      "Valor da multa........" + money(k.slip.principal),
      "Multa pelo atraso na entrega       ",
  });
  return k;
}

// ---- Valid until -----------------------------------------------------------------------------------

Date valid_until(DarfKind kind, int quota, Date due, Date payment) {
  // Paid on or after the due date, the slip is valid only on the payment day; a later income-tax
  // quota paid in an earlier month stays valid to that month's last weekday; otherwise until the
  // due date.
  if (!(payment < due)) return payment;
  if (kind == DarfKind::income_tax && quota > 1 && month_number(payment) < month_number(due))
    return last_weekday_of_month(payment);
  return due;
}

}  // namespace kx::payments
