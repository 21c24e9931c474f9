// The rows of a declaration's work copies that follow another row: what a
// person of the dependents' table takes with him when he goes (his income
// rows, his row of the monthly table, his payments), the heirs' shares of
// an asset or of an heir, and the persons and their payments numbered again
// after a removal.  Table work only: the caller asks its questions first and
// says how a row is locked; each row changed is locked, written and let go.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/decimal.h"
#include "platform/core/status.h"

namespace kx {

class Area;
class WorkAreas;

// Locks the current row of an area; false when the lock was not had (the
// row is then left as it is).
using RowLock = std::function<bool(Area&)>;

// The rows the current person of the dependents' work copy takes with him.
struct PersonRows {
  int number = 0;    // NRODEPEN: his payments carry it (0: none are his)
  std::string cpf;   // CPFDEPEN ("": no income is looked for)
  std::vector<std::uint32_t> incomes;  // his income rows (I1_8 his CPF)
  bool company = false;                // one of them from a company (kind J, A or D)
  std::uint32_t monthly = 0;           // his row of the monthly table (0: none)
  bool has_income() const { return !incomes.empty() || monthly != 0; }
};
// Found in the work copies, for the current row of `persons`.  The monthly
// table always holds the holder's own row: with only one row, none is his.
PersonRows person_rows(WorkAreas& wa, Area& persons);

struct RemovedRows {
  int incomes = 0;   // income rows deleted
  int monthly = 0;   // monthly rows deleted
  int payments = 0;  // his payments deleted
  int moved = 0;     // later persons' payments moved down one number
  Status failed;     // the write that failed: nothing after it was tried
};
// Deletes his monthly row and income rows, and among the payments that
// carry a person (codes up to 38) deletes his and moves the later persons'
// down one number.  A write that fails ends it (the rows counted are done).
RemovedRows remove_person_rows(WorkAreas& wa, const PersonRows& person, const RowLock& lock);

// Whose heirs' shares a row holds: an asset's (its reference, I7_6) or an
// heir's (a person coded above 99, by name and CPF).
struct SharesOwner {
  bool heir = false;
  Decimal reference;      // an asset's
  std::string name, cpf;  // an heir's, without trailing blanks
};
// The owner the current row of `rows` is (nothing: an asset without a
// reference, a row of neither kind).  `persons`: the rows are the persons'.
std::optional<SharesOwner> shares_owner(Area& rows, bool persons);
// Deletes the owner's rows of the heirs' shares work copy; the count
// deleted, or the deletion that failed (it ends the work).
Result<int> remove_shares(WorkAreas& wa, const SharesOwner& owner, const RowLock& lock);

// Numbers the dependents and recipients (codes up to 99) of `persons` again
// from 1, in the area's order; heirs keep theirs.  The count numbered, or
// the write that failed (it ends the work).
Result<int> renumber_persons(Area& persons, const RowLock& lock);

// The number a new dependent or recipient takes: one above the highest of
// the dependents and recipients of `persons` (1 for the first).
int next_person_number(Area& persons);

}  // namespace kx
