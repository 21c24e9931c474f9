// The menu bar: pull-downs of items, drawn on the screen and run with keys, hot letters, shortcuts and the mouse.
#include "platform/ui/ui_menu.h"

#include <algorithm>

#include "platform/term/console.h"
#include "platform/core/cp850.h"
#include "platform/term/keys.h"
#include "platform/core/text.h"
#include "platform/ui/ui_hotkeys.h"

namespace kx {
namespace {

// Cell byte that marks a separator caption and that draw_pulldown repeats across a separator row.
constexpr unsigned char kHoriz = 0xC4;

// Writes a caption, its hot letter in `hot`.
void write_caption(Screen& s, int row, int col, std::string_view caption, Attr normal, Attr hot) {
  // An unescaped '&' sets `mark` for one character only, so the next character is drawn in `hot`
  // and the '&' takes no column; a second '&' right after the first is drawn as a literal '&' in
  // the hot colour. For example, "&File" draws a hot F and then "ile" in the normal colour, using
  // four columns, and a trailing '&' draws nothing.
  bool mark = false;
  for (char c : caption) {
    if (c == '&' && !mark) {
      mark = true;
      continue;
    }
    s.put(row, col++, static_cast<unsigned char>(c), mark ? hot : normal);
    mark = false;
  }
}

// A shortcut of 0 means none and gives an empty label without calling key_name.
std::string shortcut_label(int k) { return k ? key::key_name(k) : std::string{}; }

}  // namespace

bool MenuItem::separator() const {
  // Trimming first lets a separator caption carry surrounding blanks; an empty or all-blank
  // caption is not a separator, because the trimmed text must be non-empty.
  const std::string t = trim(caption);
  return !t.empty() &&
         std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) == kHoriz; });
}

// Each field reads its own position in the spec through colour_slot, so the order item, selected,
// hot, selected hot, disabled, frame must match the slot numbers.
MenuColours MenuColours::from_spec(std::string_view spec) {
  MenuColours c;
  c.item = colour_slot(spec, 0);
  c.selected = colour_slot(spec, 1);
  c.hot = colour_slot(spec, 2);
  c.selected_hot = colour_slot(spec, 3);
  c.disabled = colour_slot(spec, 4);
  c.frame = colour_slot(spec, 5);
  return c;
}

std::string caption_text(std::string_view caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // Every '&' that has a character after it is dropped, so only a trailing '&' survives into the
    // visible text.
    if (caption[i] == '&' && i + 1 < caption.size()) continue;
    out += caption[i];
  }
  return out;
}

// Only the first '&' counts, and its letter is upper-cased through cp850 so that lookups ignore
// case; no '&', or '&' as the last character, gives 0.
unsigned char hot_letter(std::string_view caption) {
  const auto amp = caption.find('&');
  if (amp == std::string_view::npos || amp + 1 >= caption.size()) return 0;
  return cp850::upper(static_cast<unsigned char>(caption[amp + 1]));
}

MenuBar::MenuBar(std::vector<Pulldown> pulldowns, MenuColours colours, int row)
    : pulldowns_(std::move(pulldowns)), colours_(colours), row_(row) {}

// Searches the pull-downs in order and returns the first item with the id when ids repeat; the
// pointer is into a std::vector and becomes invalid if that item vector is resized.
MenuItem* MenuBar::item(int id) {
  for (auto& p : pulldowns_)
    for (auto& i : p.items)
      if (i.id == id) return &i;
  return nullptr;
}

// Both indexes are 1-based and unchecked, so callers must pass a position that exists.
const MenuItem& MenuBar::at(int p, int i) const {
  return pulldowns_[static_cast<std::size_t>(p - 1)].items[static_cast<std::size_t>(i - 1)];
}

// Unlike at, the item index is range-checked, so 0 or a past-the-end item is simply not
// selectable; the pull-down index is not checked.
bool MenuBar::selectable(int p, int i) const {
  const auto& items = pulldowns_[static_cast<std::size_t>(p - 1)].items;
  if (i < 1 || i > static_cast<int>(items.size())) return false;
  const MenuItem& m = items[static_cast<std::size_t>(i - 1)];
  return m.enabled && !m.separator();
}

// Moves from i in direction dir, wrapping past either end, and tries at most n positions, so it
// returns 0 when nothing is selectable. For example, with 5 items where only 1 and 2 are
// selectable, step(p, 2, 1) tries 3, 4 and 5, then wraps to 1 and returns 1. Starting from 0 with
// dir -1 wraps straight to n, which gives the last selectable item.
int MenuBar::step(int p, int i, int dir) const {
  const int n = static_cast<int>(pulldowns_[static_cast<std::size_t>(p - 1)].items.size());
  for (int k = 0; k < n; ++k) {
    i += dir;
    if (i > n) i = 1;
    if (i < 1) i = n;
    if (selectable(p, i)) return i;
  }
  return 0;
}

// Each earlier caption takes its visible length plus 2 columns for the blanks that draw_bar puts
// around it. For example, after "&File" the second caption starts at column 4+2=6.
int MenuBar::caption_col(int p) const {
  int col = 0;
  for (int k = 1; k < p; ++k)
    col += static_cast<int>(caption_text(pulldowns_[static_cast<std::size_t>(k - 1)].caption).size()) + 2;
  return col;
}

// The width is the widest item, counting its caption text plus 2 and the shortcut label when it
// has one, plus 4 more. The box sits under its caption but is pushed left so its right edge stays
// on screen. Its height is the item count plus 2 frame rows, but the bottom is capped at kRows-2.
// For example, "Open" with the label "F3" gives 4+2+2=8, and the box is 12 columns wide.
Rect MenuBar::pulldown_rect(int p) const {
  const auto& items = pulldowns_[static_cast<std::size_t>(p - 1)].items;
  int width = 0;
  for (const auto& i : items) {
    int w = static_cast<int>(caption_text(i.caption).size());
    if (i.shortcut) w += 2 + static_cast<int>(shortcut_label(i.shortcut).size());
    width = std::max(width, w);
  }
  width += 4;  // frame and a blank on each side
  int left = caption_col(p);
  if (left + width > Screen::kCols) left = std::max(0, Screen::kCols - width);
  const int height = static_cast<int>(items.size()) + 2;
  return Rect{row_ + 1, left, std::min(row_ + height, Screen::kRows - 2), left + width - 1};
}

void MenuBar::draw_bar(Screen& s, int highlighted) const {
  // Blanking the whole row first clears cells left over from a longer bar drawn earlier.
  s.fill(Rect{row_, 0, row_, Screen::kCols - 1}, ' ', colours_.item);
  for (int p = 1; p <= static_cast<int>(pulldowns_.size()); ++p) {
    const bool on = p == highlighted;
    const Attr normal = on ? colours_.selected : colours_.item;
    const Attr hot = on ? colours_.selected_hot : colours_.hot;
    const int col = caption_col(p);
    const std::string& cap = pulldowns_[static_cast<std::size_t>(p - 1)].caption;
    // The blanks before and after each caption use its colour, so the highlighted caption shows as
    // a block two columns wider than its text.
    s.put(row_, col, ' ', normal);
    write_caption(s, row_, col + 1, cap, normal, hot);
    s.put(row_, col + 1 + static_cast<int>(caption_text(cap).size()), ' ', normal);
  }
}

void MenuBar::draw_pulldown(Screen& s, int p, int cur) const {
  const Rect r = pulldown_rect(p);
  const auto& items = pulldowns_[static_cast<std::size_t>(p - 1)].items;
  const Attr f = colours_.frame;
  s.fill(r, ' ', colours_.item);
  s.frame(r, f);
  for (int i = 1; i <= static_cast<int>(items.size()); ++i) {
    const int row = r.top + i;
    // Items that fall on or below the capped bottom frame row are not drawn.
    if (row >= r.bottom) break;
    const MenuItem& m = items[static_cast<std::size_t>(i - 1)];
    if (m.separator()) {
      // A separator row replaces the frame's two side cells with joining cells and fills the row
      // between them.
      s.put(row, r.left, 0xC3, f);
      for (int c = r.left + 1; c < r.right; ++c) s.put(row, c, kHoriz, f);
      s.put(row, r.right, 0xB4, f);
      continue;
    }
    const bool on = i == cur;
    // A disabled item uses the disabled colour for its text and hot letter, even when it is
    // highlighted.
    const Attr normal = !m.enabled ? colours_.disabled : on ? colours_.selected : colours_.item;
    const Attr hot = !m.enabled ? colours_.disabled : on ? colours_.selected_hot : colours_.hot;
    s.fill(Rect{row, r.left + 1, row, r.right - 1}, ' ', normal);
    write_caption(s, row, r.left + 2, m.caption, normal, hot);
    if (m.shortcut) {
      const std::string label = shortcut_label(m.shortcut);
      // The label ends two columns left of the right frame, so a blank separates it from the
      // frame.
      s.write(row, r.right - 1 - static_cast<int>(label.size()), label, normal);
    }
  }
}

namespace {

// The pull-down (1-based) whose caption on the bar covers the column, or 0.
int pulldown_at(const MenuBar& bar, int col) {
  const auto& pulldowns = bar.pulldowns();
  int hit = 0;
  for (int p = 1; p <= static_cast<int>(pulldowns.size()); ++p) {
    const int c0 = bar.caption_col(p);
    const int w = static_cast<int>(caption_text(pulldowns[static_cast<std::size_t>(p - 1)].caption).size()) + 2;
    // A caption's clickable span includes its two blanks, so a click on the column just before its
    // text still hits it; columns past the last caption give 0.
    if (col >= c0 && col < c0 + w) hit = p;
  }
  return hit;
}

// The first pull-down (1-based) opened by the key as Alt+its hot letter, or 0.
int pulldown_of_alt(const std::vector<Pulldown>& pulldowns, int k) {
  for (int p = 1; p <= static_cast<int>(pulldowns.size()); ++p) {
    const unsigned char h = hot_letter(pulldowns[static_cast<std::size_t>(p - 1)].caption);
    // When two captions share a hot letter, the first one wins.
    if (h && key::alt_letter(static_cast<char>(h)) == k) return p;
  }
  return 0;
}

// The pull-down and item (1-based) a shortcut key chooses, when one does.
bool shortcut_of(const std::vector<Pulldown>& pulldowns, int k, int& pulldown, int& item) {
  // A key of 0 stops the search at once, so items without a shortcut never match.
  for (std::size_t p = 0; p < pulldowns.size() && k != 0; ++p)
    for (std::size_t i = 0; i < pulldowns[p].items.size(); ++i) {
      const MenuItem& m = pulldowns[p].items[i];
      // Disabled and separator items are skipped, so a later enabled item with the same shortcut
      // can be chosen instead; the out-parameters are written only on a match.
      if (m.shortcut != k || !m.enabled || m.separator()) continue;
      pulldown = static_cast<int>(p) + 1;
      item = static_cast<int>(i) + 1;
      return true;
    }
  return false;
}

// The first pull-down (1-based) whose hot letter is `up` (a capital), or 0.
int pulldown_of_letter(const std::vector<Pulldown>& pulldowns, unsigned char up) {
  for (int p = 1; p <= static_cast<int>(pulldowns.size()); ++p)
    if (hot_letter(pulldowns[static_cast<std::size_t>(p - 1)].caption) == up) return p;
  return 0;
}

}  // namespace

int MenuBar::run(Console& con, MenuPosition& pos, const HotKeys* hot_keys) {
  Screen& s = con.screen();
  const int n = static_cast<int>(pulldowns_.size());
  // An empty bar returns 0 at once, before the cursor or the screen is touched.
  if (n == 0) return 0;
  pos.pulldown = std::clamp(pos.pulldown, 1, n);
  // An unusable starting item moves to the first selectable one; this is 0 when the pull-down has
  // none.
  if (!selectable(pos.pulldown, pos.item)) pos.item = first(pos.pulldown);
  const bool cursor = s.cursor_visible();
  s.show_cursor(false);
  int chosen = -1;
  while (chosen < 0) {
    draw_bar(s, pos.pulldown);
    // The area under the box is saved even while the pull-down is closed, and it is restored at
    // the end of the pass, so each pass draws over the original screen.
    const SavedArea under = s.save(pulldown_rect(pos.pulldown));
    // Row 24 is saved apart from the box because the help line is written there.
    const SavedArea help_row = s.save(Rect{24, 0, 24, Screen::kCols - 1});
    if (pos.open) {
      draw_pulldown(s, pos.pulldown, pos.item);
      // Item 0 (nothing selectable) shows a blank help line.
      const std::string help = pos.item ? at(pos.pulldown, pos.item).help : std::string{};
      s.write(24, 0, padr(help, Screen::kCols), colours_.item);
    }
    const InputEvent ev = con.wait_event();
    const int k = ev.key;
    // Changes go into these locals and reach pos only after the restores, which use this pass's
    // rectangle.
    int next_pulldown = pos.pulldown, next_item = pos.item;
    bool next_open = pos.open;

    // Shortcut keys first: they work from anywhere in the bar.
    bool handled = shortcut_of(pulldowns_, k, next_pulldown, next_item);
    if (handled) chosen = at(next_pulldown, next_item).id;
    if (!handled) {
      handled = true;
      switch (k) {
        case key::Left:
          // Left and Right wrap and keep the open state, highlighting the first selectable item.
          next_pulldown = pos.pulldown == 1 ? n : pos.pulldown - 1;
          next_item = first(next_pulldown);
          break;
        case key::Right:
          next_pulldown = pos.pulldown == n ? 1 : pos.pulldown + 1;
          next_item = first(next_pulldown);
          break;
        case key::Down:
        case key::Up:
          // On a closed pull-down they open it, on its highlighted item.
          if (pos.open) next_item = step(pos.pulldown, pos.item, k == key::Down ? 1 : -1);
          next_open = true;
          break;
        case key::Home:
          if (pos.open) next_item = first(pos.pulldown);
          break;
        case key::End:
          // Stepping back from 0 wraps to the last selectable item.
          if (pos.open) next_item = step(pos.pulldown, 0, -1);
          break;
        case key::Enter:
          if (!pos.open) next_open = true;
          else if (pos.item) chosen = at(pos.pulldown, pos.item).id;
          break;
        case key::Esc:
          // The open pull-down closes first; Esc on the bar leaves it.
          if (pos.open) next_open = false;
          else chosen = 0;
          break;
        case key::MouseLeft: {
          if (ev.row == row_) {
            if (const int p = pulldown_at(*this, ev.col)) {
              next_pulldown = p;
              next_item = first(p);
              next_open = true;
            }
          } else if (pos.open) {
            const Rect r = pulldown_rect(pos.pulldown);
            // i is the item number under the click; the column test keeps clicks on the side frame
            // out.
            const int i = ev.row - r.top;
            if (ev.col > r.left && ev.col < r.right && i >= 1 && i < r.height() - 1 &&
                selectable(pos.pulldown, i)) {
              next_item = i;
              chosen = at(pos.pulldown, i).id;
            }
          }
          break;
        }
        default:
          // Keys not listed fall through to the letter handling below.
          handled = false;
      }
    }
    if (!handled) {
      // Alt+letter (or a plain letter on the closed bar) opens a pull-down;
      // a plain letter on an open one chooses an item.
      const unsigned char up = key::is_printable(k) ? cp850::upper(static_cast<unsigned char>(k)) : 0;
      int opened = pulldown_of_alt(pulldowns_, k);
      // A plain letter opens a pull-down only while none is open; once one is open, the letter
      // chooses an item instead.
      if (!opened && !pos.open && up) opened = pulldown_of_letter(pulldowns_, up);
      if (opened) {
        next_pulldown = opened;
        next_item = first(opened);
        next_open = handled = true;
      }
      if (!handled && pos.open && up) {
        const auto& items = pulldowns_[static_cast<std::size_t>(pos.pulldown - 1)].items;
        for (int i = 1; i <= static_cast<int>(items.size()); ++i)
          if (selectable(pos.pulldown, i) &&
              hot_letter(items[static_cast<std::size_t>(i - 1)].caption) == up) {
            next_item = i;
            chosen = items[static_cast<std::size_t>(i - 1)].id;
            handled = true;
            break;
          }
      }
      // A key nothing else used goes to the hot keys, and the bar keeps running.
      if (!handled && hot_keys) {
        HotKeyContext ctx{con, k, {}, std::nullopt, std::nullopt, false};
        run_hot_key(hot_keys, ctx);
      }
    }
    // The two saved areas are restored in the reverse order of saving.
    s.restore(help_row);
    s.restore(under);
    pos.pulldown = next_pulldown;
    pos.item = next_item;
    // A chosen item leaves pos open, so the next run starts with the pull-down shown.
    pos.open = next_open || chosen > 0;
  }
  // The bar is redrawn after the last restore, so it stays on screen with the final pull-down
  // highlighted.
  draw_bar(s, pos.pulldown);
  s.show_cursor(cursor);
  return chosen;
}

}  // namespace kx
