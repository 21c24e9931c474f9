// The rows that follow a person, an asset or an heir through a removal, and
// the numbering of persons and payments after it.
#include "store/declaration_rows.h"

#include <algorithm>

#include "platform/core/text.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

// The current row deleted under its lock; false when the lock was not had.
bool delete_locked(Area& a, const RowLock& lock) {
  if (!lock(a)) return false;
  (void)a.delete_record();
  (void)a.unlock();
  return true;
}

bool text_is(Area& a, std::string_view field, std::string_view want) {
  auto v = a.get(field);
  return v.ok() && trim(v->text()) == want;
}

}  // namespace

PersonRows person_rows(WorkAreas& wa, Area& persons) {
  PersonRows p;
  auto num = persons.get("NRODEPEN");
  auto cpf = persons.get("CPFDEPEN");
  p.number = num.ok() && num->type() == Type::N ? static_cast<int>(num->number().to_int64()) : 0;
  p.cpf = cpf.ok() && cpf->is_text() ? trim(cpf->text()) : "";
  if (p.cpf.empty()) return p;
  if (Area* inc = wa.area(table::work_copy(table::Incomes)))
    for (Status st = inc->go_top(); st.ok() && !inc->eof(); st = inc->skip())
      if (text_is(*inc, "I1_8", p.cpf)) {
        p.incomes.push_back(inc->recno());
        const std::string kind = trim(inc->get("I1_1")->text());
        p.company = p.company || kind == "J" || kind == "A" || kind == "D";
      }
  Area* months = wa.area(table::work_copy(table::MonthlyIncomes));
  if (months && months->reccount() > 1)
    for (Status st = months->go_top(); st.ok() && !months->eof(); st = months->skip())
      if (text_is(*months, "CPFDEPEN", p.cpf)) p.monthly = months->recno();
  return p;
}

RemovedRows remove_person_rows(WorkAreas& wa, const PersonRows& person, const RowLock& lock) {
  RemovedRows removed;
  Area* months = wa.area(table::work_copy(table::MonthlyIncomes));
  if (person.monthly && months && months->go_to(person.monthly).ok() && delete_locked(*months, lock))
    ++removed.monthly;
  if (Area* inc = wa.area(table::work_copy(table::Incomes)))
    for (std::uint32_t r : person.incomes)
      if (inc->go_to(r).ok() && delete_locked(*inc, lock)) ++removed.incomes;
  Area* pay = wa.area(table::work_copy(table::Payments));
  if (!pay || person.number <= 0) return removed;
  for (Status st = pay->go_top(); st.ok() && !pay->eof(); st = pay->skip()) {
    auto code = pay->get("I6_3");
    auto n = pay->get("I6_6");
    if (!code.ok() || !n.ok() || code->number() > Decimal(38)) continue;
    const int p = static_cast<int>(n->number().to_int64());
    if (p < person.number || !lock(*pay)) continue;
    if (p == person.number) {
      (void)pay->delete_record();
      ++removed.payments;
    } else {
      (void)pay->replace("I6_6", Value(p - 1));
      ++removed.moved;
    }
    (void)pay->unlock();
  }
  return removed;
}

std::optional<SharesOwner> shares_owner(Area& rows, bool persons) {
  SharesOwner owner;
  if (rows.field_index("I7_6")) {
    owner.reference = rows.get("I7_6")->number();
    if (owner.reference.is_zero()) return std::nullopt;
    return owner;
  }
  auto code = rows.get("CODIDEPEN");
  if (!persons || !code.ok() || !(code->number() > Decimal(99))) return std::nullopt;
  owner.heir = true;
  owner.name = rtrim(rows.get("NOMEDEPEN")->text());
  owner.cpf = rtrim(rows.get("CPFHERDE")->text());
  return owner;
}

int remove_shares(WorkAreas& wa, const SharesOwner& owner, const RowLock& lock) {
  Area* shares = wa.area(table::work_copy(table::HeirShares));
  if (!shares) return 0;
  int removed = 0;
  for (Status st = shares->go_top(); st.ok() && !shares->eof(); st = shares->skip()) {
    const bool mine = owner.heir ? rtrim(shares->get("NOMEDEPEN")->text()) == owner.name &&
                                       rtrim(shares->get("CPFHERDE")->text()) == owner.cpf
                                 : shares->get("REFEREN")->number() == owner.reference;
    if (mine && delete_locked(*shares, lock)) ++removed;
  }
  return removed;
}

int renumber_persons(Area& persons, const RowLock& lock) {
  int next = 0;
  for (Status st = persons.go_top(); st.ok() && !persons.eof(); st = persons.skip()) {
    auto c = persons.get("CODIDEPEN");
    if (!c.ok() || c->number() > Decimal(99) || !lock(persons)) continue;
    (void)persons.replace("NRODEPEN", Value(++next));
    (void)persons.unlock();
  }
  return next;
}

int next_person_number(Area& persons) {
  int highest = 0;
  const std::uint32_t at = persons.recno();
  for (Status st = persons.go_top(); st.ok() && !persons.eof(); st = persons.skip()) {
    auto c = persons.get("CODIDEPEN");
    auto n = persons.get("NRODEPEN");
    if (!c.ok() || c->number() > Decimal(99) || !n.ok() || n->type() != Type::N) continue;
    highest = std::max(highest, static_cast<int>(n->number().to_int64()));
  }
  if (at) (void)persons.go_to(at);
  return highest + 1;
}

}  // namespace kx
