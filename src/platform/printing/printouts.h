// The printouts a print batch can run, registered by the subsystems that
// own them (a session part): the pages of the page printer by number, the
// closing part of a whole declaration, and the printouts that are not pages
// (the DARFs, the register) by their kind.  A printout not registered is not
// in this version yet.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/status.h"

namespace kx {

class Session;

// What the print selection prints (the number QUEIMP stores, 1-15).
enum class PrintoutKind : int {
  DeclarationAuthorityLayout = 1,
  DeclarationOfficeLayout = 2,
  Rural = 3,
  RuralCashBook = 4,
  Darfs = 5,
  CapitalGains = 6,
  VariableIncome = 7,
  Letter = 8,
  Notes = 9,
  CashBook = 10,
  Fees = 11,
  Register = 12,
  IncomeStatements = 13,
  Labels = 14,
  UsageReport = 15,
};
inline constexpr int kFirstPrintout = 1, kLastPrintout = 15;

// The contributors of a print batch, fixed when it starts, per folder.
struct BatchFolder {
  std::string path;
  std::vector<std::string> cpfs;  // every listed folder: filled from the folder when it is printed
};
struct BatchSet {
  int what = 0, whom = 1;
  std::string group;  // whom 5
  std::vector<BatchFolder> folders;
};

// How a printout that is not pages of the page printer runs in a batch.
struct PrintoutRun {
  // The whole batch at once over the contributors chosen (the register);
  // when set, nothing below runs.
  std::function<void(Session&, BatchSet&)> whole;
  // Once before the first contributor (the DARF dialog): false prints
  // nothing.  The batch opens the output after it.
  std::function<bool(Session&)> before;
  // Each contributor, loaded: its printout into the open output; false ends
  // the batch.  `single`: the contributor chosen at the session's prompt.
  std::function<bool(Session&, bool single)> each;
  // A single contributor's, after its output was finished: whether it is
  // printed once more (another kind of DARF); the output is opened again.
  std::function<bool(Session&)> again;
  // The marking list of "Vários" shows the quotas.
  bool marks_quotas = false;
};

struct Printouts {
  // FOLHA n: page n of the contributor loaded, into the open output.
  std::map<int, std::function<Status(Session&)>> pages;
  // After the pages of a whole declaration, once: each capital-gain
  // operation with the variable income, the special notes, the rural pages.
  std::function<Status(Session&)> declaration_tail;
  // The printouts that are not pages, by kind.
  std::map<PrintoutKind, PrintoutRun> runs;
};

// The answers given before a print batch, for the printouts to read (a
// session part, set afresh by each batch).
struct BatchAnswers {
  bool only_payments = false;  // "Pagamentos/Isentos": only the payments, from code to code
  int payment_from = 0, payment_to = 99;
  bool all_assets = true;  // "Bens e Dívidas": every asset, else from code to code
  std::string asset_from, asset_to;
  std::string letter;  // the letter file (what 8)
  int status_from = 1, status_to = 99;  // the notes (what 9)
  int month_from = 1, month_to = 12;    // the cash books (what 4 and 10)
  bool page_per_month = false, previous_balance = false, rural_summary = false;
  int vertical_offset = 0;  // DARFs on the pre-printed sheet
  std::string user;         // the time-of-use report: "" every user
  std::string responsible;  // the income statements: asked once per batch
};

}  // namespace kx
