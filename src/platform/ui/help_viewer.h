// The help viewer: a text shown read-only in window slot 8, wrapped at 52
// columns, at most 13 rows at a time, scrolled with the arrows and pages;
// Esc closes.  Where the texts come from is the caller's business.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class Session;

// The text broken into lines of at most `width` characters, at blanks when
// possible; line breaks of the text are kept, trailing empty lines dropped.
std::vector<std::string> wrap_text(std::string_view text, std::size_t width);

// Whether a help window is shown now (one at a time).
bool help_showing(Session& s);

// Shows `text` (CP850) until Esc.  Does nothing while a help window is
// already shown.
void show_help_text(Session& s, std::string_view text);

}  // namespace kx
