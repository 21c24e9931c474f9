// The rows that follow a person, an asset or an heir through a removal, and
// the numbering of persons and payments after it.
#include "store/declaration_rows.h"

#include <algorithm>

#include "platform/core/text.h"
#include "store/field_values.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

// The current row deleted under its lock: whether it was (false when the
// lock was not had), or why the deletion failed.
Result<bool> delete_locked(Area& a, const RowLock& lock) {
  // The lock is tried first. A row whose lock is refused is left untouched and reported as false,
  // not as an error, so callers count only the rows actually deleted and go on with the next.
  if (!lock(a)) return false;
  const Status st = a.delete_record();
  (void)a.unlock();  // the deletion's failure is the one returned
  if (!st.ok()) return st;
  return true;
}

// True only when the field reads and its trimmed text equals `want`; a field that is missing or
// fails to read never matches.
bool text_is(Area& a, std::string_view field, std::string_view want) {
  auto v = a.get(field);
  return v.ok() && trim(v->text()) == want;
}

}  // namespace

PersonRows person_rows(WorkAreas& wa, Area& persons) {
  PersonRows p;
  auto num = persons.get("NRODEPEN");
  auto cpf = persons.get("CPFDEPEN");
  // A NRODEPEN that is missing or not numeric gives 0, and remove_person_rows then leaves every
  // payment alone.
  p.number = num.ok() && num->type() == Type::N ? static_cast<int>(num->number().to_int64()) : 0;
  p.cpf = cpf.ok() && cpf->is_text() ? trim(cpf->text()) : "";
  // Without a CPF nothing is searched: incomes and monthly stay empty and company stays false.
  if (p.cpf.empty()) return p;
  if (Area* inc = wa.area(table::work_copy(table::Incomes)))
    for (Status st = inc->go_top(); st.ok() && !inc->eof(); st = inc->skip())
      if (text_is(*inc, "I1_8", p.cpf)) {
        p.incomes.push_back(inc->recno());
        const std::string kind = trim(text_field(*inc, "I1_1"));
        // company accumulates over all his income rows, so a single row of kind J, A or D is
        // enough to set it.
        p.company = p.company || kind == "J" || kind == "A" || kind == "D";
      }
  Area* months = wa.area(table::work_copy(table::MonthlyIncomes));
  // With one row or fewer the monthly table is not scanned at all. If several rows carry his CPF,
  // the last one scanned is kept.
  if (months && months->reccount() > 1)
    for (Status st = months->go_top(); st.ok() && !months->eof(); st = months->skip())
      if (text_is(*months, "CPFDEPEN", p.cpf)) p.monthly = months->recno();
  return p;
}

RemovedRows remove_person_rows(WorkAreas& wa, const PersonRows& person, const RowLock& lock) {
  RemovedRows removed;
  Area* months = wa.area(table::work_copy(table::MonthlyIncomes));
  const auto deleted = [&](Area& a, int& count) {
    const Result<bool> d = delete_locked(a, lock);
    if (!d.ok()) removed.failed = d.status();
    if (d.ok() && *d) ++count;
    return d.ok();
  };
  // The steps run in this order: monthly row, income rows, payments. The first failed deletion
  // returns at once with `failed` set and the counts so far. A refused lock is not a failure: that
  // row is skipped and the work goes on.
  if (person.monthly && months && months->go_to(person.monthly).ok() && !deleted(*months, removed.monthly))
    return removed;
  if (Area* inc = wa.area(table::work_copy(table::Incomes)))
    for (std::uint32_t r : person.incomes)
      if (inc->go_to(r).ok() && !deleted(*inc, removed.incomes)) return removed;
  Area* pay = wa.area(table::work_copy(table::Payments));
  if (!pay || person.number <= 0) return removed;
  // Worked example: removing person 2 when payments carry 1, 2, 2, 3 leaves the 1, deletes both 2s
  // and rewrites the 3 as 2. Payments coded above 38 or unreadable are skipped.
  for (Status st = pay->go_top(); st.ok() && !pay->eof(); st = pay->skip()) {
    auto code = pay->get("I6_3");
    auto n = pay->get("I6_6");
    if (!code.ok() || !n.ok() || code->number() > Decimal(38)) continue;
    const int p = static_cast<int>(n->number().to_int64());
    // Payments of earlier persons, and those whose lock is refused, keep their number.
    if (p < person.number || !lock(*pay)) continue;
    const Status w = p == person.number ? pay->delete_record() : pay->replace("I6_6", Value(p - 1));
    (void)pay->unlock();  // the write's failure is the one returned
    if (!w.ok()) {
      removed.failed = w;
      return removed;
    }
    ++(p == person.number ? removed.payments : removed.moved);
  }
  return removed;
}

std::optional<SharesOwner> shares_owner(Area& rows, bool persons) {
  SharesOwner owner;
  // A row area that has the field I7_6 is taken as assets, and a zero reference gives no owner.
  // Any other row is an heir only when `persons` is set and CODIDEPEN reads above 99.
  if (rows.field_index("I7_6")) {
    owner.reference = number_field(rows, "I7_6");
    if (owner.reference.is_zero()) return std::nullopt;
    return owner;
  }
  auto code = rows.get("CODIDEPEN");
  if (!persons || !code.ok() || !(code->number() > Decimal(99))) return std::nullopt;
  owner.heir = true;
  owner.name = text_field(rows, "NOMEDEPEN");
  owner.cpf = text_field(rows, "CPFHERDE");
  return owner;
}

Result<int> remove_shares(WorkAreas& wa, const SharesOwner& owner, const RowLock& lock) {
  Area* shares = wa.area(table::work_copy(table::HeirShares));
  if (!shares) return 0;
  int removed = 0;
  for (Status st = shares->go_top(); st.ok() && !shares->eof(); st = shares->skip()) {
    // An heir's shares must match both name and CPF, each read without trailing blanks as in
    // shares_owner.
    const bool mine = owner.heir ? text_field(*shares, "NOMEDEPEN") == owner.name &&
                                       text_field(*shares, "CPFHERDE") == owner.cpf
                                 : number_field(*shares, "REFEREN") == owner.reference;
    if (!mine) continue;
    const Result<bool> d = delete_locked(*shares, lock);
    if (!d.ok()) return d.status();
    if (*d) ++removed;
  }
  return removed;
}

Result<int> renumber_persons(Area& persons, const RowLock& lock) {
  int next = 0;
  for (Status st = persons.go_top(); st.ok() && !persons.eof(); st = persons.skip()) {
    auto c = persons.get("CODIDEPEN");
    // Heirs (code above 99), unreadable codes and rows whose lock is refused keep their number and
    // take none. For example, codes 10, 150, 20 get 1, nothing, 2.
    if (!c.ok() || c->number() > Decimal(99) || !lock(persons)) continue;
    const Status w = persons.replace("NRODEPEN", Value(++next));
    (void)persons.unlock();  // the write's failure is the one returned
    if (!w.ok()) return w;
  }
  return next;
}

int next_person_number(Area& persons) {
  int highest = 0;
  // The current row is remembered so the scan leaves the area where it found it. A record number
  // of 0 is not gone back to.
  const std::uint32_t at = persons.recno();
  for (Status st = persons.go_top(); st.ok() && !persons.eof(); st = persons.skip()) {
    auto c = persons.get("CODIDEPEN");
    auto n = persons.get("NRODEPEN");
    // Heirs and rows whose NRODEPEN is not numeric do not count toward the highest.
    if (!c.ok() || c->number() > Decimal(99) || !n.ok() || n->type() != Type::N) continue;
    highest = std::max(highest, static_cast<int>(n->number().to_int64()));
  }
  if (at) (void)persons.go_to(at);
  return highest + 1;
}

}  // namespace kx
