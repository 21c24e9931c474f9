/*
 * Finds the session's declaration parts and runs the computation through them, doing nothing when
 * either the parts or the calc function are absent.
 */
#include "shell/declaration_parts.h"

#include "platform/core/session.h"

namespace kx {

DeclarationParts* declaration_parts(Session& s) {
  return s.has_part<DeclarationParts>() ? &s.part<DeclarationParts>() : nullptr;
}

void calc_part(Session& s, CalcWhat what, CalcShow show) {
  if (DeclarationParts* parts = declaration_parts(s))
    if (const auto* calc = parts->find(part::kCalc)) (*calc)(s, what, show);
}

}  // namespace kx
