// A pick list: one column of choices in a rectangle, scrolling when there
// are more choices than rows.
//
// Keys: Up/Down, PgUp/PgDn, Home/End and Ctrl+PgUp/Ctrl+PgDn move (no
// wrapping); a letter moves to the next choice that starts with it; Enter
// or a click chooses; Esc leaves with nothing.  Choices wider than the
// rectangle scroll sideways with Right/Left (their first `frozen` characters
// stay, as does the heading's).  Other keys go to the hot-key stack.
#pragma once

#include <string>
#include <vector>

#include "platform/term/colour.h"
#include "platform/term/screen.h"

namespace kx {

class Console;
class HotKeys;

struct PickListOptions {
  Rect area{0, 0, 0, 0};  // where the choices are drawn, one per row
  Attr normal{0x1E};
  Attr selected{0x4F};
  int start = 1;  // the choice highlighted first (1-based)
  const HotKeys* hot_keys = nullptr;
  // Sideways: the characters of each choice that never scroll, the step of
  // Right/Left, and a heading over the columns written on `heading_row`
  // (scrolled with them, in the colours on screen; -1 for none).
  int frozen = 0;
  int shift_step = 10;
  std::string heading;
  int heading_row = -1;
};

// Returns the chosen choice (1-based), or 0 on Esc; `*current`, when given,
// gets the choice highlighted at the end.
int pick_list(Console& console, const std::vector<std::string>& choices, const PickListOptions& opts,
              int* current = nullptr);

}  // namespace kx
