// The DARFs issued, logged in the folder of declarations (DARFEMIT.TXT):
// one ASCII line per slip printed, tab-separated, appended under the file's
// lock.  Whether a DARF was paid is not known here and never guessed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/date.h"
#include "platform/core/decimal.h"
#include "platform/core/status.h"

namespace kx {

class Os;

struct IssuedDarf {
  std::string when;      // "yyyy-mm-dd hh:mm:ss"
  std::string terminal;  // NUSU
  std::string cpf, dependent_cpf;
  std::string code;      // revenue code
  int quota_or_month = 0;
  Date due, payment;
  Decimal principal, fine;
  std::optional<Decimal> interest, total;  // nothing when printed blank: the cell is left empty
  int copies = 1, paper = 1;
};

// The line as written (no line end).
std::string issued_line(const IssuedDarf& d);
// Appends the line to `folder`/DARFEMIT.TXT (created when missing) under an
// exclusive lock of the file, waited for.
Status log_issued(Os& os, const std::string& folder, const IssuedDarf& d);
// The date of the last DARF logged per (CPF, code, quota or month); the
// file missing gives none.
std::map<std::pair<std::string, std::string>, std::string> last_issued(Os& os, const std::string& folder);

}  // namespace kx
