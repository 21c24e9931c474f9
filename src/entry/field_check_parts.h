// What the files of the entry layer's field checks share: the small readers
// of values and session variables they work with, the yes/no answers, and
// the rows (name, check) each file registers.  Internal to src/entry.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entry/check_ui.h"
#include "entry/checks.h"
#include "platform/core/date.h"
#include "platform/core/decimal.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/value.h"
#include "platform/core/vars.h"

namespace kx::field_checks {

// A check registered under a name.
struct NamedCheck {
  const char* name;
  CheckResult (*check)(FieldContext& c);
};

// The rows of each file: the declaration's codes, persons, answers and
// dates (field_checks.cpp), the contributor's address, occupation, spouse,
// activity and status (contributor_checks.cpp), the identifiers and the
// list cells' own checks (cell_checks.cpp).
std::span<const NamedCheck> declaration_checks();
std::span<const NamedCheck> contributor_checks();
std::span<const NamedCheck> cell_checks();

// VE_RELDEP: the typed CPF among the persons of the kind (1 dependents, 2
// alimony recipients), else the list; M_CPFDEPEN takes the one found.
CheckResult ve_reldep(FieldContext& c, int kind);

inline std::string text_of(const Value& v) { return v.is_text() ? v.text() : std::string(); }
inline std::string letter(const Value& v) { return trim(text_of(v)); }
inline int int_of(const Value& v) { return v.type() == Type::N ? static_cast<int>(v.number().to_int64()) : 0; }
inline Decimal num_of(const Value& v) { return v.type() == Type::N ? v.number() : Decimal(); }
inline Date date_of(const Value& v) { return v.type() == Type::D ? v.date() : Date(); }

inline Value var(Session& s, std::string_view name) { return s.vars().has(name) ? s.vars().get(name) : Value(); }
inline std::string var_text(Session& s, std::string_view name) { return letter(var(s, name)); }
inline Decimal var_num(Session& s, std::string_view name) { return num_of(var(s, name)); }
inline Date var_date(Session& s, std::string_view name) { return date_of(var(s, name)); }
inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The value of a field: the list row's when there is one, else the variable's.
inline Value field(FieldContext& c, std::string_view name) {
  if (c.row) return c.row->get(name);
  return var(c.s, name);
}

inline void yes_no_refusal(FieldContext& c) { c.ui.notice({"Digite S de sim ou N de nao"}); }

inline bool yes_or_no(FieldContext& c, const std::vector<std::string>& otherwise) {
  const std::string a = letter(c.value);
  if (a == "S" || a == "N") return true;
  c.ui.notice(otherwise);
  return false;
}

std::vector<std::string> inform_yes_no();

}  // namespace kx::field_checks
