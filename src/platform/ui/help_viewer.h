// The help viewer: a text shown read-only in window slot 8, wrapped at 52
// columns, at most 13 rows at a time, scrolled with the arrows and pages;
// Esc closes.  Where the texts come from is the caller's business; the
// text is broken into lines by wrap_text (core/text.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class Session;

// Whether a help window is shown now (one at a time).
bool help_showing(Session& s);

// Shows `text` (CP850) until Esc.  Does nothing while a help window is
// already shown.
void show_help_text(Session& s, std::string_view text);

}  // namespace kx
