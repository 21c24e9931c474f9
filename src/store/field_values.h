// A field of an area's current row read for a computation or a check,
// whatever state the row is in: a field that is missing or of another type
// reads as 0, "" or the empty date.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/date.h"
#include "platform/core/decimal.h"

namespace kx {

class Area;

Decimal number_field(Area& a, std::string_view field);
std::string text_field(Area& a, std::string_view field);  // without trailing blanks
Date date_field(Area& a, std::string_view field);

}  // namespace kx
