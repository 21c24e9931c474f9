// Savings and other income (list 13) and their transfer into the summary.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/decimal.h"

namespace kx {

class CheckUi;
class Session;

// The six amount columns and the summary value each one becomes.
struct SavingsColumn {
  std::string_view field;    // POUPANCA ... OUTDP
  std::string_view summary;  // I3_08, I4_04, PREJVEN1, I3_24, I4_05, I4_09
  std::string question;      // asked before a typed summary value is cleared (CP850)
};
const std::array<SavingsColumn, 6>& savings_columns();

// Whether `description` (trimmed) is one of the comma-separated items.
bool names_item(std::string_view description, std::string_view items);
// The six totals of the rows.
std::array<Decimal, 6> savings_totals(Session& s);
// Before the list is shown: a row for each summary description no row
// answers for, holding the summary's amount; a row with both exempt and
// taxed amounts is pointed out.
void prepare_savings(Session& s, CheckUi& ui);
// FCALPOUPA: the totals into the summary, the descriptions rebuilt.  A
// summary value typed with no rows behind it is cleared after asking (mode
// 0; "Não" stops there and returns false) or silently (mode 1).
bool fcalpoupa(Session& s, CheckUi& ui, int mode);

}  // namespace kx
