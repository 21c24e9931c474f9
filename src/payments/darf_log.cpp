/*
 * Keeps the log of issued DARF slips as a text file with one tab-separated line per slip, and
 * reads it back. issued_line turns a record into fourteen cells, and log_issued appends that line
 * to DARFEMIT.TXT under a lock on the file's first byte. last_issued parses every line into the
 * latest issue date per CPF and code/quota. It reads cells by the index that issued_line writes
 * them at, so both must change together.
 */
#include "payments/darf_log.h"

#include <vector>

#include "platform/core/text.h"
#include "platform/os/files.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"

namespace kx {
namespace {

// Amounts are written with two decimals, and an absent amount writes an empty cell.
std::string amount(const Decimal& d) { return d.with_scale(2).to_string(); }
std::string amount(const std::optional<Decimal>& d) { return d ? amount(*d) : std::string(); }

std::string log_path(const std::string& folder) { return join_path(folder, "DARFEMIT.TXT"); }

}  // namespace

std::string issued_line(const IssuedDarf& d) {
  // last_issued reads the issue date from cell 0, the CPF from cell 2, and the code and quota from
  // cells 4 and 5.
  const std::vector<std::string> cells = {d.when,
                                          d.terminal,
                                          d.cpf,
                                          d.dependent_cpf,
                                          d.code,
                                          std::to_string(d.quota_or_month),
                                          d.due.dmy(),
                                          d.payment.dmy(),
                                          amount(d.principal),
                                          amount(d.fine),
                                          amount(d.interest),
                                          amount(d.total),
                                          std::to_string(d.copies),
                                          std::to_string(d.paper)};
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
  return line;
}

Status log_issued(Os& os, const std::string& folder, const IssuedDarf& d) {
  auto f = os.open(log_path(folder), OpenMode::Create);
  if (!f.ok()) return f.status();
  // The exclusive lock on byte 0 makes concurrent writers wait. The size is read after the lock,
  // so each line goes at the true end instead of over another writer's line.
  if (Status st = (*f)->lock(0, 1, LockKind::Exclusive, LockWait::Wait); !st.ok()) return st;
  auto size = (*f)->size();
  Status st = size.ok() ? (*f)->write_at(*size, issued_line(d) + "\r\n") : size.status();
  // The line is synced before the unlock. The unlock runs whenever the lock was obtained, and the
  // first failure is the status returned.
  if (st.ok()) st = (*f)->sync();
  (void)(*f)->unlock(0, 1);
  return st;
}

std::map<std::pair<std::string, std::string>, std::string> last_issued(Os& os, const std::string& folder) {
  std::map<std::pair<std::string, std::string>, std::string> out;
  auto text = read_file(os, log_path(folder));
  // A missing or unreadable log gives an empty map.
  if (!text.ok()) return out;
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::vector<std::string> cells;
    std::size_t a = start;
    for (;;) {
      const std::size_t tab = text->find('\t', a);
      // A tab past the end of the line belongs to the next line. The carriage return written
      // before each newline falls into this last cell, which is right-trimmed.
      if (tab == std::string::npos || tab > end) {
        cells.push_back(rtrim(std::string_view(*text).substr(a, end - a)));
        break;
      }
      cells.push_back(text->substr(a, tab - a));
      a = tab + 1;
    }
    start = end + 1;
    // Lines with fewer than fourteen cells, such as blank ones, are skipped. Later lines overwrite
    // earlier ones, so the map keeps the last issue in the file, cut to its first ten characters.
    if (cells.size() < 14) continue;
    // Key: CPF (or the dependent's) and code/quota; the date of issue.
    out[{cells[2], cells[4] + "/" + cells[5]}] = cells[0].substr(0, 10);
  }
  return out;
}

}  // namespace kx
