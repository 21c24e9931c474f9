// The printouts a print batch can run, registered by the subsystems that
// own them (a session part): the pages of the page printer by number and
// the closing part of a whole declaration.  A printout not registered is not
// in this version yet.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/core/status.h"

namespace kx {

class Session;

struct Printouts {
  // FOLHA n: page n of the contributor loaded, into the open output.
  std::map<int, std::function<Status(Session&)>> pages;
  // After the pages of a whole declaration, once: each capital-gain
  // operation with the variable income, the special notes, the rural pages.
  std::function<Status(Session&)> declaration_tail;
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
