// One DARF, the federal tax payment slip, printed in one of its three
// layouts (the paper chosen in the print menu):
//   1 plain paper: the whole slip drawn with "+", "-" and "|", 28 rows;
//   2 the continuous DARF form: values only, 24 rows a slip (26 on a laser);
//   3 the pre-printed DARF sheet: values only, the page's first slip moved
//     down by the vertical offset asked before printing.
// Each layout is a table of cells (row from the slip's first row, column,
// a fixed text, a value with its picture, or a note under its condition)
// read by the one printer below.
//
// The values come worked out: amounts, description lines, the dependent's
// CPF and name instead of the holder's, the "Valido p/ pagamento ate" date.
// Copies are the caller's: it prints the same slip again (at least twice on
// plain paper and on the pre-printed sheet).
#pragma once

#include <array>
#include <string>

#include "platform/core/date.h"
#include "platform/core/decimal.h"
#include "platform/core/status.h"

namespace kx {

class PrintOutput;

struct DarfSlip {
  Date period;       // period of assessment
  Date due;          // due date
  Date valid_until;  // "Valido p/ pagamento ate" (plain paper)
  std::string code;  // revenue code, 4 digits
  std::string cpf;   // 11 digits, shown "999.999.999-99"
  std::string name;  // the first 35 characters are printed
  std::string phone;  // as stored (9 characters), shown "99999-9999"
  Decimal principal, fine, interest, total;
  // False: interest and total are printed blank (a future quota priced
  // without its interest, or a SELIC month lacking).
  bool interest_known = true;
  std::array<std::string, 5> lines;  // the description lines, cut at 35
};

// The paper of the DARF printout (the print menu's choice, 1 to 3).
enum class DarfPaper { Plain = 1, Continuous = 2, PrePrinted = 3 };

struct DarfPrintState {
  int offset = 0;            // vertical offset of the pre-printed sheet (two digits)
  bool laser = false;        // a laser printer: the continuous form's slip takes 26 rows
  std::string normal_pitch;  // the normal pitch sequence (bytes)
};

// Prints one slip starting at the output's current row.  A zero principal
// prints nothing.  Interest and total are blank unless known.  On plain paper
// and on the continuous form a known total below 10.00 carries the "not
// payable" notes; on plain paper a blank interest carries the SELIC note.
// Afterwards, on the continuous form the output stands on the next slip's
// first row (24 rows down, 26 on a laser); on a sheet, past row 50 the page
// is ejected (row 0 again), else one blank line is printed.  The first
// failure of the output is returned.
Status print_darf(PrintOutput& out, const DarfSlip& slip, DarfPaper paper, const DarfPrintState& state);

}  // namespace kx
