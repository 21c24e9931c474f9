// The figures of the year the declarations are about, read from the year's
// data file (data/year) embedded in the program: the calendar and
// declaration years, the annual and monthly progressive tables and the
// deduction limits, the quota due dates, the dollar's monthly rates and the
// late-filing fine's bounds.  The declaration session takes them as its
// variables and the computation reads them from the same place.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/date.h"
#include "platform/core/decimal.h"
#include "platform/core/status.h"

namespace kx {

// A named constant of the tables and limits ("NBASEAN1"), as the session's
// variable of the same name.
struct TaxConstant {
  std::string name;
  Decimal value;
};

struct TaxYear {
  int calendar_year = 0;     // the year the declarations are about
  int declaration_year = 0;  // the year they are delivered in: calendar_year + 1
  std::string table_suffix;  // its last two digits, ending the declaration tables' names
  std::vector<TaxConstant> constants;  // NBASEAN1 ... NMAXINSS, always in that order
  std::array<Date, 8> quota_due{};     // VCTO1-VCTO8
  std::array<Decimal, 12> dollar{};    // TAB_DOLAR: reais per dollar, January to December
  Date debit_deadline;                 // the first quota by automatic debit: sent before this day
  Decimal late_fine_minimum;           // the late-filing fine, in reais
  Decimal late_fine_max_rate;          // and its maximum, in percent of the tax due
};

// Decodes a year file: a header line "name,value", then one "NAME,value" a
// line (blank lines and lines starting with '#' are skipped).  Years are four
// digits, dates yyyy-mm-dd, numbers digits with an optional point.  Every
// figure must appear exactly once and no other; a failure names the line.
Result<TaxYear> parse_tax_year(std::string_view csv);

// The year file built into the program, and its figures (decoded once).
std::string_view embedded_year_file();
const TaxYear& tax_year();

// The two years, for the many callers that want only them.
inline int calendar_year() { return tax_year().calendar_year; }
inline int declaration_year() { return tax_year().declaration_year; }

}  // namespace kx
