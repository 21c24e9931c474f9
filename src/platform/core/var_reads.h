// Lenient reads of session variables, for code that may run where a
// variable is not declared (a test's session, a batch command): a missing
// variable, or one of another type, reads as nothing, blank text or zero.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/decimal.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/value.h"
#include "platform/core/vars.h"

namespace kx {

inline Value var_value(Session& s, std::string_view name) {
  return s.vars().has(name) ? s.vars().get(name) : Value();
}
// The text trimmed ("" when missing or not a text).
inline std::string var_text(Session& s, std::string_view name) {
  const Value v = var_value(s, name);
  return v.is_text() ? trim(v.text()) : std::string();
}
inline Decimal var_number(Session& s, std::string_view name) {
  const Value v = var_value(s, name);
  return v.type() == Type::N ? v.number() : Decimal();
}
inline int var_int(Session& s, std::string_view name) { return static_cast<int>(var_number(s, name).to_int64()); }

}  // namespace kx
