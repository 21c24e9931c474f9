/*
 * Option pickers over a window that is already drawn. esc_opcao moves a coloured bar and esc_item
 * moves a "*" marker. Both loop on wait_event, show the help for the current option as a centred
 * bottom-row notice through mens, and open the calculator on Alt+A. Both then close the kept
 * message window and, if asked, the slot. choose_in_window draws a framed list with open_box and
 * drives esc_item, passing the start position and the helps through session state (last item,
 * option helps).
 */
#include "platform/ui/pickers.h"

#include <algorithm>

#include "platform/term/console.h"
#include "platform/core/cp850.h"
#include "platform/term/keys.h"
#include "platform/core/session.h"
#include "platform/ui/calculator.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_vars.h"
#include "platform/ui/windows.h"

namespace kx {
namespace {

// Positions are 1-based. A count below 1 still allows position 1.
int clamp_pos(int p, int count) { return std::clamp(p, 1, std::max(1, count)); }

void open_calculator(Session& s) {
  const ScreenPlace at = calculator_place(s);
  calculadora(s, 9, at.row, at.col);
}

// Home, End, Down and Up move the current choice, without wrapping; false for
// any other key.
bool move_choice(int k, int& pos, int count) {
  // move_choice never wraps: Up stops at 1 and Down stops at count.
  switch (k) {
    case key::Home:
      pos = 1;
      return true;
    case key::End:
      pos = count;
      return true;
    case key::Down:
      pos = std::min(count, pos + 1);
      return true;
    case key::Up:
      pos = std::max(1, pos - 1);
      return true;
    default:
      return false;
  }
}

}  // namespace

int esc_opcao(Session& s, int slot, int count, int col, int width, int row_offset, bool close, bool help) {
  Windows& win = s.part<Windows>();
  const WindowSlot* w = win.slot(slot);
  Console& con = console_of(s);
  Screen& scr = con.screen();
  // A slot that is not defined, or a list with no options, answers 0 without waiting for a key.
  if (!w || count < 1) return 0;
  const WindowColours colours = window_colours(s);
  const Attr chosen = colours.chosen;
  const Attr plain = Attr(colours.tel1);
  const std::string hot = hot_letters(s);
  // Option p lies on the window's top row plus row_offset plus p - 1. For example, top 5 and
  // offset 1 put option 3 on row 8.
  auto row_of = [&](int p) { return w->top + row_offset + p - 1; };
  int pos = clamp_pos(current_option(s), count);
  int shown = 0;  // the highlighted option
  bool done = false;
  int result = 0;
  scr.show_cursor(false);
  while (!done) {
    // Redrawing happens only when the position changed. The previous bar goes back to the tel1
    // colour.
    if (shown != pos) {
      if (shown) scr.recolour(row_of(shown), w->left + col, width, plain);
      scr.recolour(row_of(pos), w->left + col, width, chosen);
      shown = pos;
      // With help off, m has no style, so mens just blanks the bottom row.
      MensArgs m;
      if (help) {
        m.style = msg::kNotice;
        m.text = option_help(s, pos);
        m.left = std::string("C");
      }
      mens(s, m);
      // A bottom-row notice turns the cursor on, so it is hidden again.
      scr.show_cursor(false);
    }
    const InputEvent ev = con.wait_event();
    const int k = ev.key;
    if (move_choice(k, pos, count)) continue;
    switch (k) {
      case key::Enter:
        result = pos;
        done = true;
        break;
      case key::Esc:
        result = 0;
        done = true;
        break;
      case key::AltA:
        open_calculator(s);
        break;
      case key::MouseLeft:
        // A click selects only inside the option rows and the bar's columns. The click answers at
        // once.
        if (ev.row >= row_of(1) && ev.row <= row_of(count) && ev.col >= w->left + col &&
            ev.col < w->left + col + width) {
          pos = ev.row - row_of(1) + 1;
          result = pos;
          done = true;
        }
        break;
      default:
        if (key::is_printable(k)) {
          const char up = static_cast<char>(cp850::upper(static_cast<unsigned char>(k)));
          const auto at = hot.find(up);
          // The i-th hot letter, compared in capitals, picks option i + 1. Letters beyond count
          // are ignored.
          if (at != std::string::npos && static_cast<int>(at) < count) {
            pos = static_cast<int>(at) + 1;
            result = pos;
            done = true;
          }
        }
    }
  }
  // Enter, Esc and moves have already been drawn. A hot letter or a click ends the loop before the
  // redraw, so the bar is moved here.
  if (shown != pos) {  // a hot letter: show what was chosen
    if (shown) scr.recolour(row_of(shown), w->left + col, width, plain);
    scr.recolour(row_of(pos), w->left + col, width, chosen);
  }
  end_option_bar(s, pos, result);
  close_kept_window(s);
  if (close) win.close(slot);
  return result;
}

int esc_item(Session& s, int slot, int count, int col, int row_offset, bool close, bool help, std::string_view hot) {
  Windows& win = s.part<Windows>();
  const WindowSlot* w = win.slot(slot);
  Console& con = console_of(s);
  Screen& scr = con.screen();
  if (!w || count < 1) return 0;
  auto row_of = [&](int p) { return w->top + row_offset + p - 1; };
  // The marker starts on the session's last item, clamped into the list.
  int item = clamp_pos(last_item(s), count);
  int marked = 0;
  int result = -1;
  scr.show_cursor(false);
  while (result < 0) {
    if (marked != item) {
      if (marked) scr.write_keep(row_of(marked), w->left + col, " ");
      scr.write_keep(row_of(item), w->left + col, "*");
      marked = item;
      if (help) {
        MensArgs m;
        m.style = msg::kNotice;
        m.text = option_help(s, item);
        m.left = std::string("C");
        mens(s, m);
        scr.show_cursor(false);
      }
    }
    const InputEvent ev = con.wait_event();
    if (move_choice(ev.key, item, count)) continue;
    switch (ev.key) {
      case key::Enter:
        result = item;
        break;
      case key::Esc:
        result = 0;
        break;
      case key::AltA:
        open_calculator(s);
        break;
      case key::MouseLeft:
        // Unlike esc_opcao, a click is tested only against the rows, so any column selects.
        if (ev.row >= row_of(1) && ev.row <= row_of(count)) {
          item = ev.row - row_of(1) + 1;
          result = item;
        }
        break;
      default:
        // Hot characters are matched exactly as typed, with no change of case, and a blank never
        // matches.
        if (key::is_printable(ev.key) && ev.key != ' ')
          for (std::size_t i = 0; i < hot.size() && static_cast<int>(i) < count; ++i)
            if (static_cast<unsigned char>(hot[i]) == ev.key) {
              item = static_cast<int>(i) + 1;
              result = item;
              break;
            }
        break;
    }
  }
  if (marked != item) {
    if (marked) scr.write_keep(row_of(marked), w->left + col, " ");
    scr.write_keep(row_of(item), w->left + col, "*");
  }
  // The last item is stored even after Esc, so the next call starts on the same line.
  set_last_item(s, item);
  close_kept_window(s);
  if (close) win.close(slot);
  return result;
}

void open_box(Session& s, int slot, int top, int left, int bottom, int right) {
  Windows& win = s.part<Windows>();
  const WindowColours colours = window_colours(s);
  // The window is defined with frame style 2, and its inside is cleared to tel1 blanks so old
  // screen text does not show through.
  win.define(slot, colours.tel1, colours.tel2, colours.tel2, top, left, bottom, right, 2);
  win.open(slot);
  console_of(s).screen().fill(Rect{top + 1, left + 1, bottom - 1, right - 1}, ' ', Attr(colours.tel1));
}

int choose_in_window(Session& s, const ChoiceList& c, int current, int top, int left, std::string_view title,
                     int slot) {
  const int n = static_cast<int>(c.captions.size());
  if (n == 0) return 0;
  int width = 0;
  // The box is four columns wider than the longest caption. Captions start at column 3 and the
  // marker is at column 2, one row below the top border.
  for (const auto& t : c.captions) width = std::max(width, static_cast<int>(t.size()));
  Windows& win = s.part<Windows>();
  open_box(s, slot, top, left, top + n + 1, left + width + 4);
  if (!title.empty()) win.write_at(slot, 0, 2, title);
  for (int i = 0; i < n; ++i) win.write_at(slot, i + 1, 3, c.captions[static_cast<std::size_t>(i)]);
  // The starting item is clamped to 1..n before esc_item reads it back.
  set_last_item(s, std::clamp(current, 1, n));
  set_option_helps(s, c.helps);
  const int chosen = esc_item(s, slot, n, 2, 1, true, true, c.hot);
  // The helps are cleared so later pickers do not show them. MensArgs{} has no style, so mens
  // blanks the bottom row.
  set_option_helps(s, {});
  mens(s, MensArgs{});
  return chosen;
}

}  // namespace kx
