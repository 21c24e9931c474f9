/*
 * Runs a modal one-column chooser inside o.area. Each pass redraws the visible rows, and the
 * heading when heading_row is set, then waits for one event and moves the highlight, shifts the
 * text sideways or ends. The first visible row follows the highlight so it is always in view.
 * Right and Left shift every row and the heading past their first `frozen` characters. Enter, a
 * click on a choice or Esc ends the loop, and the last highlight goes to `*current`.
 */
#include "platform/ui/ui_pick_list.h"

#include <algorithm>

#include "platform/term/console.h"
#include "platform/core/cp850.h"
#include "platform/term/keys.h"
#include "platform/core/text.h"
#include "platform/ui/ui_hotkeys.h"

namespace kx {
namespace {

// The text of a row shifted sideways by `shift`, its first `frozen` characters kept.
std::string shifted(const std::string& text, int frozen, int shift) {
  const auto keep = static_cast<std::size_t>(frozen);
  // Drops `shift` characters right after the frozen prefix. For example, "12345678" with frozen 2
  // and shift 3 becomes "12" + "678"; a shift past the end leaves only the prefix.
  if (shift <= 0 || text.size() <= keep) return text;
  const std::size_t from = keep + static_cast<std::size_t>(shift);
  return text.substr(0, keep) + (from < text.size() ? text.substr(from) : std::string());
}

}  // namespace

int pick_list(Console& con, const std::vector<std::string>& choices, const PickListOptions& o, int* current) {
  Screen& s = con.screen();
  const int n = static_cast<int>(choices.size());
  // At least one row is drawn, even for an area with no height.
  const int rows = std::max(1, o.area.height());
  const int width = o.area.width();
  // An empty list returns 0 before the cursor is hidden and leaves `*current` unchanged.
  if (n == 0) return 0;
  int cur = std::clamp(o.start, 1, n);
  int top = 1;
  int result = -1;
  // How far the columns after the frozen ones may scroll.
  std::size_t longest = o.heading.size();
  for (const auto& c : choices) longest = std::max(longest, c.size());
  // The limit counts the frozen part as scrollable. For example, a longest line of 50 in 40
  // columns allows a shift of up to 10.
  const int widest_shift = std::max(0, static_cast<int>(longest) - width);
  const int sideways = std::max(1, o.shift_step);
  int shift = 0;
  const bool cursor = s.cursor_visible();
  s.show_cursor(false);
  while (result < 0) {
    if (cur < top) top = cur;
    // These two adjustments keep cur within top..top+rows-1, moving the view as little as
    // possible.
    if (cur >= top + rows) top = cur - rows + 1;
    if (o.heading_row >= 0) s.write_keep(o.heading_row, o.area.left, padr(shifted(o.heading, o.frozen, shift), width));
    for (int r = 0; r < rows; ++r) {
      const int i = top + r;
      // Rows past the last choice are drawn blank.
      const std::string text = i <= n ? shifted(choices[static_cast<std::size_t>(i - 1)], o.frozen, shift) : std::string{};
      s.write(o.area.top + r, o.area.left, padr(text, width), i == cur ? o.selected : o.normal);
    }
    const InputEvent ev = con.wait_event();
    const int k = ev.key;
    switch (k) {
      case key::Up:
        cur = std::max(1, cur - 1);
        break;
      case key::Down:
        cur = std::min(n, cur + 1);
        break;
      case key::PgUp:
        cur = std::max(1, cur - rows);
        break;
      case key::PgDn:
        cur = std::min(n, cur + rows);
        break;
      case key::Home:
      case key::CtrlPgUp:
        cur = 1;
        break;
      case key::End:
      case key::CtrlPgDn:
        cur = n;
        break;
      case key::Right:
        shift = std::min(widest_shift, shift + sideways);
        break;
      case key::Left:
        shift = std::max(0, shift - sideways);
        break;
      case key::Enter:
        result = cur;
        break;
      case key::Esc:
        result = 0;
        break;
      case key::MouseLeft:
        if (ev.row >= o.area.top && ev.row <= o.area.bottom && ev.col >= o.area.left &&
            ev.col <= o.area.right && top + ev.row - o.area.top <= n) {
          cur = top + ev.row - o.area.top;
          result = cur;
        }
        break;
      default:
        if (key::is_printable(k)) {
          // The next choice starting with the letter, from the one after the current.
          const unsigned char up = cp850::upper(static_cast<unsigned char>(k));
          for (int step = 1; step <= n; ++step) {
            // The search starts after cur and wraps, ending on cur itself. For example, with n=5
            // and cur=4 it tries 5, 1, 2, 3 and then 4.
            const int i = (cur - 1 + step) % n + 1;
            // Leading blanks are skipped before the first letter is compared.
            const std::string t = ltrim(choices[static_cast<std::size_t>(i - 1)]);
            if (!t.empty() && cp850::upper(static_cast<unsigned char>(t[0])) == up) {
              cur = i;
              break;
            }
          }
        } else if (o.hot_keys) {
          HotKeyContext ctx{con, k, {}, std::nullopt, std::nullopt, false};
          run_hot_key(o.hot_keys, ctx);
        }
    }
  }
  if (current) *current = cur;
  s.show_cursor(cursor);
  return result;
}

}  // namespace kx
