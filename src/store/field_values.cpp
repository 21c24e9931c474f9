/*
 * Reads one field of the current row, giving 0, "" or the empty date when the read fails or the
 * type differs; text loses trailing blanks.
 */
#include "store/field_values.h"

#include "platform/core/text.h"
#include "store/xbase/area.h"

namespace kx {

Decimal number_field(Area& a, std::string_view field) {
  auto v = a.get(field);
  return v.ok() && v->type() == Type::N ? v->number() : Decimal();
}

std::string text_field(Area& a, std::string_view field) {
  auto v = a.get(field);
  return v.ok() && v->is_text() ? rtrim(v->text()) : std::string();
}

Date date_field(Area& a, std::string_view field) {
  auto v = a.get(field);
  return v.ok() && v->type() == Type::D ? v->date() : Date();
}

}  // namespace kx
