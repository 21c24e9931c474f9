// The identifier checks of fields: the verdict of domain/identifiers.h with
// its message shown in a box (MENS mode 1, several lines in AVISOSN), and
// the verdict returned.
#pragma once

#include <string_view>

#include "domain/identifiers.h"

namespace kx {

class Session;

bool VAL_CPF(Session& s, std::string_view number, bool required);
bool VAL_CGC(Session& s, std::string_view number, bool required);
bool VAL_NIT(Session& s, std::string_view number);
bool CPFCGC(Session& s, std::string_view text, bool required);

}  // namespace kx
