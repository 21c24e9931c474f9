// Helpers of the files that write the sections of the declaration document
// (one section or a small group of them each): money and sign, an income
// record's kind, the "item" element.  Internal to the export.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "interchange/sections.h"
#include "platform/core/text.h"

namespace kx::sections {

inline std::string money(const Decimal& d) { return form_money(d); }
inline bool above_zero(const Decimal& d) { return d.sign() > 0; }

// The income record's kind (I1_1) is `kind`.
inline bool of_kind(const Fields& r, std::string_view kind) { return trim(r.text("I1_1")) == kind; }

inline ElementDecl item(std::span<const AttrDecl> attrs) { return ElementDecl{"item", attrs}; }
// The holder's item or the dependents' (which adds cpfDependente).
inline ElementDecl item(bool holder, std::span<const AttrDecl> holder_attrs,
                        std::span<const AttrDecl> dependent_attrs) {
  return item(holder ? holder_attrs : dependent_attrs);
}

}  // namespace kx::sections
