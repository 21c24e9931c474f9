// The whole 80x25 screen as a golden file (see golden.h for the comparison
// and KX_UPDATE_GOLDENS=1, which rewrites the file).
//
// The text form, one section after the other:
//   text          25 rows "RR|...|": the 80 characters as the terminal shows
//                 them, in UTF-8 (control bytes blank), between bars so that
//                 trailing blanks stay visible;
//   attributes    25 rows "RR " + 80 cells of two hex digits, the colour byte
//                 (background x 16 + foreground, colour.h);
//   blinking      only when some cell blinks: the rows that have one, "*"
//                 under each blinking cell;
//   cursor        its row and column and shape, or "hidden".
// A character moved or a colour changed anywhere changes the text.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

#include "platform/term/screen.h"
#include "support/golden.h"

namespace kx::test {

inline std::string screen_golden_text(const Screen& scr) {
  auto label = [](int r) { return std::string{static_cast<char>('0' + r / 10), static_cast<char>('0' + r % 10)}; };
  std::string out = "text\n";
  std::istringstream rows(scr.dump_utf8());
  int r = 0;
  for (std::string line; std::getline(rows, line); ++r) out += label(r) + "|" + line + "|\n";
  out += "attributes\n";
  bool blinks = false;
  for (r = 0; r < Screen::kRows; ++r) {
    out += label(r) + " ";
    for (int c = 0; c < Screen::kCols; ++c) {
      const unsigned v = scr.attr(r, c).colour;
      out += "0123456789ABCDEF"[v >> 4];
      out += "0123456789ABCDEF"[v & 0x0F];
      blinks = blinks || scr.attr(r, c).blink;
    }
    out += "\n";
  }
  if (blinks) {
    out += "blinking\n";
    for (r = 0; r < Screen::kRows; ++r) {
      std::string marks;
      for (int c = 0; c < Screen::kCols; ++c) marks += scr.attr(r, c).blink ? '*' : ' ';
      if (marks.find('*') != std::string::npos) out += label(r) + "|" + marks + "|\n";
    }
  }
  out += "cursor ";
  if (scr.cursor_visible())
    out += std::to_string(scr.cursor_row()) + "," + std::to_string(scr.cursor_col()) +
           (scr.cursor_shape() == CursorShape::Insert ? " insert\n" : " overwrite\n");
  else
    out += "hidden\n";
  return out;
}

// Whether the screen matches the golden file `relative` (under tests/).
inline ::testing::AssertionResult screen_matches_golden(const Screen& scr, std::string_view relative) {
  return matches_golden(relative, screen_golden_text(scr));
}

}  // namespace kx::test
