// The DARF computation as pure functions: the due dates, the cumulative SELIC
// percentage, the late-payment fine and interest with their amounts, the
// late-filing fine, the principal of each kind from the rows given, and the
// five description lines.  Nothing here opens a table, draws or reads a
// clock: rates, due dates, today and the rows are arguments.
//
// Only Saturday and Sunday are non-business days; there is no holiday
// calendar.  Months are given as numbers yyyymm (201605 is May 2016).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cp850.h"
#include "platform/core/date.h"
#include "platform/core/decimal.h"
#include "domain/selic.h"
#include "domain/tax_year.h"

namespace kx::payments {

// The DARF kinds of the "Código do DARF" menu (QUEDARF).
enum class DarfKind : int {
  income_tax = 1,       // 0211, a quota of the annual tax
  self_assessment = 2,  // 0190, carnê-leão of a month
  capital_gain = 3,     // 4600, capital-gain tax of a month
  variable_income = 4,  // 6015, variable-income tax of a month
  late_filing = 5,      // 5320, the late-filing fine
  any = 6,              // every field typed
  dates = 7,            // edits the quota due dates: no DARF
};

// The months of kinds 2-4 are those of the calendar year (calendar_year()).
// The period of assessment of kinds 1 and 5: 31 December of that year.
Date base_period();

// The description lines (DF_OUTR1..DF_OUTR5): 35 characters each, padded
// with blanks, a longer text cut at 35.
inline constexpr std::size_t kLineWidth = 35;
using Lines = std::array<std::string, 5>;

// ---- Dates ---------------------------------------------------------------------

// PROX_DIA: the next business day after d (always Monday to Friday).
Date next_business_day(Date d);
// ULTIMO_DIA: the due date of month m of `year`: the last weekday of month
// m + 1 (December's falls in January of the next year); a date that lands in
// December goes back one more day and then off the weekend again, so
// November 2016 falls due on 29/12/2016.  Empty for a month outside 1-12.
Date monthly_due_date(int month, int year = calendar_year());
// MES_ANTER: the period end of month m: its last weekday, one day earlier in
// December (29/12/2016).  Empty for a month outside 1-12.
Date period_end(int month, int year = calendar_year());
// The payment date the dialog proposes: the due date of the month before
// today's (the last weekday of today's month, in December 29/12/2016).
Date default_payment_date(Date today);
// The last Monday-to-Friday of the month of d.
Date last_weekday_of_month(Date d);
// VEATRASO: the payment is late when it is after the due date.
bool is_late(Date due, Date payment);

// ---- SELIC -------------------------------------------------------------------------

// The month of a date as yyyymm (0 for the empty date).
int month_number(Date d);
// "mm/aaaa" of a month yyyymm.
std::string month_year_text(int yyyymm);

// The monthly SELIC rates in percent (table 51: ANOMES, TJM) as read; the
// cumulative percentage is the store's reading of them (ACHAJURO).
class SelicRates {
 public:
  // Adds a row.  `anomes` as stored, "YYYYMM" (six digits, month 01-12):
  // anything else is no month and is left out.  A month already given keeps
  // its first row (the one a seek finds): a month stored twice counts once.
  // An empty rate (nothing, or zero) is a month without its rate.  Returns
  // whether the row was taken.
  bool add(std::string_view anomes, std::optional<Decimal> rate);
  bool add(int yyyymm, std::optional<Decimal> rate);
  const std::vector<SelicMonth>& months() const { return months_; }

 private:
  std::vector<SelicMonth> months_;
};

// The first month F and the payment month P of ACHAJURO.  Mode 1: the due
// month and the payment month.  Mode 2 (quotas 2 to 8): April of the due
// date's year and the payment month.
struct SelicSpan {
  int first = 0;    // F, yyyymm
  int payment = 0;  // P, yyyymm
};
SelicSpan selic_span(int mode, Date due, Date payment);

struct SelicResult {
  std::optional<Decimal> percent;  // nothing: a month's rate is lacking
  int lacking = 0;                 // then the first lacking month, yyyymm
};
// ACHAJURO: 0 when F >= P (no interest inside the due month); otherwise 1
// (the month of payment) plus the rate of each calendar month after F and
// before P.  The rate of F itself never counts.  A month without a rate
// makes the percentage unknown.
SelicResult cumulative_selic(const SelicRates& rates, int first, int payment);
SelicResult cumulative_selic(const SelicRates& rates, const SelicSpan& span);

// The table is outdated when its last month with a rate is earlier than the
// month of today - 30 days (an empty table is outdated).
bool selic_outdated(const SelicRates& rates, Date today);
inline constexpr std::string_view kSelicOutdated = "Atenção! O cadastro da Selic esta desatualizado."_cp;
// "Falta a Selic de mm/aaaa".
std::string selic_lacking_notice(int yyyymm);

// ---- Fine, interest and amounts --------------------------------------------------------

// The late-payment fine in percent: 0.33 per calendar day from the day after
// the due date up to the payment day, at most 20; 0 when not late.
Decimal late_payment_fine(Date due, Date payment);

struct Percentages {
  Decimal fine;                     // DF_MULTA, 2 decimals
  std::optional<Decimal> interest;  // DF_JURO, 2 decimals; nothing when a SELIC month is lacking
  int lacking = 0;                  // then the first lacking month, yyyymm
};
// CALCJU with recompute 1.  Kind 5: both 0.  Late: the fine above and the
// SELIC percentage, mode 2 for a quota above 1 of kind 1, mode 1 otherwise.
// Not late: no fine; interest 0, except the mode-2 percentage for a quota
// above 1 of kind 1.  `quota` counts for kind 1 only.
Percentages fine_and_interest(const SelicRates& rates, DarfKind kind, int quota, Date due, Date payment);

struct Amounts {
  Decimal fine;                     // VAL_MULTA
  std::optional<Decimal> interest;  // VAL_JURO; nothing when its percentage is unknown
  std::optional<Decimal> total;     // VAL_TOTAL; nothing when the interest is unknown
};
// CALCJU's amounts: fine and interest = DESPREZA(percentage x principal /
// 100); total = principal + fine + interest.
Amounts amounts(const Decimal& principal, const Decimal& fine_percent,
                const std::optional<Decimal>& interest_percent);
Amounts amounts(const Decimal& principal, const Percentages& p);
// SO_JUROS (kind 6): interest from a typed percentage, percentage x principal
// / 100 rounded half away from zero to cents; total = principal + fine + interest.
Amounts so_juros(const Decimal& principal, const Decimal& fine, const Decimal& interest_percent);

// ---- What a DARF carries -------------------------------------------------------------------

// Revenue code, period, due date, the next business day after it, principal
// and description lines of one DARF (BUS_IMPO and PREENCHE).
struct Slip {
  std::string code;  // DF_CODIG
  Date period;       // DF_PERIODO
  Date due;          // DF_VCTO
  Date next_business_day;  // DDATAUTIL
  Decimal principal;       // IMPO_REAL
  Lines lines;             // DF_OUTR1..DF_OUTR5
};
// A DARF whose principal is zero is never printed.
bool printable(const Slip& s);

// ---- Kind 1: a quota -----------------------------------------------------------------------------

struct QuotaFigures {
  Decimal value;                 // I13_37, the value of each quota
  int count = 0;                 // QTD_QUOTA
  bool automatic_debit = false;  // DEBITAUT "S"
};
enum class QuotaCheck {
  ok,
  beyond_count,     // n above QTD_QUOTA: "Essa quota não existe !!" (one contributor, in the dialog)
  automatic_debit,  // n > 1 under automatic debit: ask before printing (a batch skips it)
};
QuotaCheck check_quota(int n, const QuotaFigures& q);
// Quota n (1-8) with its due date from `due_dates` (DAT_VENC).  Lines: 3
// "Imposto devido..... R$" + value, 5 "Pagto. da quota n de Q do IRPF/" + declaration year.
Slip quota_slip(int n, const QuotaFigures& q, const std::array<Date, 8>& due_dates);

// ---- Kinds 2 to 4: a month --------------------------------------------------------------------

// The figures of a month that feed the description lines; the principal is
// the difference.
struct MonthFigures {
  Decimal income;      // REND_REAL: kind 2 income, kinds 3-4 the base
  Decimal cash_book;   // LCAX_REAL (kind 2)
  Decimal deductions;  // DEDU_REAL (kind 2)
  Decimal tax_due;     // IMPDEV_REAL
  Decimal paid;        // IMPREC_REAL
  Decimal difference;  // IMPAPAG: tax due - paid, not below 0
};

// Kind 2: fields I2_1..I2_6 of month m of the person's table-12 row.
struct SelfAssessmentMonth {
  Decimal from_individuals;  // I2_1
  Decimal from_abroad;       // I2_2
  Decimal cash_book;         // I2_3
  Decimal deductions;        // I2_4
  Decimal paid;              // I2_5
  Decimal tax_due;           // I2_6
};
// Nothing when the month has no tax due ("Esse mês não tem Imposto do Carnê
// Leão a pagar !!" for one contributor in the dialog).
std::optional<MonthFigures> self_assessment_figures(const SelfAssessmentMonth& m);

// A range of months chosen in the dialog.
struct MonthRange {
  int first = 1;
  int count = 1;
};
// Kind 2: the range first..last starts at its first month with tax due above
// zero (`tax_due[m - 1]` is I2_6 of month m); nothing when no month of the
// range has any.
std::optional<MonthRange> first_month_with_tax(int first, int last, const std::array<Decimal, 12>& tax_due);

// Kind 3: a capital-gain row of table 7 with its values of month m.
struct GainRow {
  int asset_kind = 1;    // TIPO_BEM; kinds 1-3 count
  Decimal taxable_gain;  // VAL_TRI
  Decimal tax_due;       // IMP_DEV
  Decimal paid;          // IMP_PAG
};
MonthFigures capital_gain_figures(const std::vector<GainRow>& rows);

// Kind 4: a variable-income sheet line of table 7 with its value of month m.
struct VariableIncomeRow {
  int asset_kind = 4;         // TIPO_BEM; only 4 counts
  int line = 0;               // RVAR_NRO
  std::string sheet;          // DAY_TRADE: "1" common operations
  std::string dependent_cpf;  // CPF_DEPE: blank for the holder
  Decimal value;              // REC_MES of month m
};
// The holder's rows only: base = line 16 of any sheet, tax due = line 27 and
// paid = line 28 of the common-operations sheet.
MonthFigures variable_income_figures(const std::vector<VariableIncomeRow>& rows);

// The nine-character month name ("Marco    "); empty outside 1-12.
std::string_view month_name(int month);
// PREENCHE of kinds 2-4 for month m of the calendar year.
Lines month_lines(DarfKind kind, int month, const MonthFigures& f);
// Kinds 2-4: code, period end and due date of month m of the calendar year, the principal
// and the lines.
Slip month_slip(DarfKind kind, int month, const MonthFigures& f);

// ---- Kind 5: the late-filing fine ----------------------------------------------------------------

struct LateFiling {
  int months_late = 0;  // DIF_MES: 12 x years + months between the due month and the payment month
  Decimal maximum;      // the maximum rate (20 %) of the tax due, in cents
  Decimal uncapped;     // VAL_TOTMUL: tax due x months / 100 in cents; 0 when not late
  Slip slip;            // principal max(minimum, min(uncapped, maximum)); 0 when not late
};
// `tax_due` is I13_23, `quota1_due` VCTO1.
LateFiling late_filing_fine(const Decimal& tax_due, Date quota1_due, Date payment);

// ---- The slip's "Valido p/ pagamento ate" --------------------------------------------------------

// The due date when it is after the payment date, except for a quota above 1
// of kind 1 paid in a month before its due month: its interest holds for the
// payment month only, so the last weekday of that month.  Otherwise the
// payment date.
Date valid_until(DarfKind kind, int quota, Date due, Date payment);

}  // namespace kx::payments
