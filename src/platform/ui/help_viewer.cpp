/*
 * Shows a help text in window slot 8. show_help_text wraps it at kWidth columns and passes the
 * lines to show_lines, which sizes the window to at most kMaxRows rows, draws the title and
 * footer, and redraws the visible lines after each key until Esc. A per-session HelpState flag
 * blocks a second help window while one is shown, and a guard object clears the flag on every
 * exit, exceptions included.
 */
#include "platform/ui/help_viewer.h"

#include <algorithm>

#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/window_vars.h"
#include "platform/ui/windows.h"

namespace kx {
namespace {

constexpr int kSlot = 8, kWidth = 52, kMaxRows = 13;

// Whether a help window is shown (one at a time).
struct HelpState {
  bool showing = false;
};

void show_lines(Session& s, const std::vector<std::string>& lines) {
  Windows& win = s.part<Windows>();
  Console& con = s.part<Console>();
  // An empty text still gets one row; a 30-line text gets 13 rows.
  const int rows = std::clamp(static_cast<int>(lines.size()), 1, kMaxRows);
  const WindowColours colours = window_colours(s);
  win.define(kSlot, colours.tel1, colours.tel2, colours.tel2, 1, 0, rows + 2, 64, 2);
  win.open(kSlot);
  win.blank(kSlot);
  win.write_at(kSlot, 0, 2, "   H E L P       ");
  win.write_at(kSlot, rows + 1, 35, " <ALT P>  Imprime este HELP");
  const Attr text_colour = colours.help_text;
  // The last top line that still fills the window: 30 lines in 13 rows give 17.
  const int last_top = std::max(0, static_cast<int>(lines.size()) - rows);
  int top = 0;
  con.log_message("HELP", lines);
  while (true) {
    for (int r = 0; r < rows; ++r) {
      const std::size_t i = static_cast<std::size_t>(top + r);
      // Each line is padded to 63 columns so a shorter line covers what the previous scroll
      // position drew, and rows past the text come out blank.
      con.screen().write(2 + r, 1, padr(i < lines.size() ? lines[i] : std::string(), 63), text_colour);
    }
    con.refresh();
    const int k = con.wait_key();
    if (k == key::Esc) break;
    if (k == key::Down) top = std::min(top + 1, last_top);
    else if (k == key::Up) top = std::max(top - 1, 0);
    else if (k == key::PgDn) top = std::min(top + rows, last_top);
    else if (k == key::PgUp) top = std::max(top - rows, 0);
    else if (k == key::Home || k == key::CtrlPgUp) top = 0;
    else if (k == key::End || k == key::CtrlPgDn) top = last_top;
    // Alt+P (printing the help) and other keys do nothing.
  }
  win.close(kSlot);
}

}  // namespace

bool help_showing(Session& s) { return s.part<HelpState>().showing; }

void show_help_text(Session& s, std::string_view text) {
  HelpState& state = s.part<HelpState>();
  if (state.showing) return;
  state.showing = true;
  // The destructor clears the flag however show_lines ends.
  struct Done {
    HelpState& st;
    ~Done() { st.showing = false; }
  } done{state};
  show_lines(s, wrap_text(text, kWidth));
}

}  // namespace kx
