// The DARFs of the print batch: the run's choices (kind, quotas or months,
// payment date), the dialog that sets them before the first contributor,
// and each contributor's DARFs computed and printed into the open output.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "domain/darf_core.h"
#include "payments/darf_slip.h"

namespace kx {

class Session;

// The run's DARF choices (QUEDARF .. DAT_VENC), a session part kept between
// the contributors of a batch; reset by the batch driver.
struct DarfState {
  int kind = 1;              // QUEDARF 1-7
  bool several = false;      // QUANTDARF 2 ("Várias")
  int first = 1, last = 1;   // quotas (kind 1) or months (kinds 2-5)
  Date payment;              // DF_PGTO
  bool future_interest = true;  // CDARFUTU "S"
  bool holder = true;           // DARFTD: kind 2 of the holder or of a dependent
  std::string dependent_cpf, dependent_name;
  int paper = 1, offset = 0;    // QUEMOD, the pre-printed sheet's offset
  // Kind 6: every field typed.
  std::string code;
  Date period, due;
  Decimal principal;
  payments::Lines lines{};
  std::optional<Decimal> interest_percent;
  bool first_contributor = true;  // PRIM_DARF
};

// The batch's defaults (Part of the batch driver's reset): kind 1, one DARF,
// quotas 1-8, months 1-12, the dialog's payment date.
void reset_darf_state(Session& s);

// DARF: the dialog; true to print.  Kind 7 edits the quota due dates and
// returns false (nothing printed).
bool darf_dialog(Session& s);
// FAZ_DARF: the chosen DARFs of the contributor loaded, printed into the
// print job's open output and logged; false when a write failed.
bool darf_print(Session& s, bool single);

// The quota due dates of the run (DAT_VENC).
std::array<Date, 8> quota_due_dates(Session& s);

// The slip as printed for quota or month n paid on `payment`: interest and
// total blank when unknown or, for a quota after the first not yet due, not
// asked for (`future_interest` "N").
struct DarfPerson {
  std::string cpf, name, phone;
};
DarfSlip slip_to_print(const payments::Slip& slip, const payments::Amounts& a, payments::DarfKind kind, int n,
                       Date payment, bool future_interest, const DarfPerson& person);
// The printed slip logged in the folder's DARFEMIT.TXT (told when it cannot be).
void log_printed(Session& s, const DarfSlip& printed, const std::string& contributor_cpf,
                 const std::string& dependent_cpf, int n, Date payment, int copies, int paper);

}  // namespace kx
