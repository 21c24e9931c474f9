/*
 * Shows rendered pages in the console until Esc or I. Rows 0 to 23 are a window onto the current
 * page's preview cells at offsets top and left, and row 24 is the status bar. The screen area
 * under it and the cursor's visibility are saved first and restored on either exit.
 */
#include "print/preview.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/windows.h"
#include "print/render.h"

namespace kx {

using namespace kx::literals;

bool preview(Session& s, const RenderedPages& pages) {
  Console& con = console_of(s);
  Screen& scr = con.screen();
  const SavedArea under = scr.save(Rect{0, 0, 24, 79});
  const bool hidden = !scr.cursor_visible();
  scr.show_cursor(false);
  // The page count is at least one, so with nothing rendered the bar reads "de 1" and End still
  // lands on index 0, while the page area stays blank.
  const std::size_t count = std::max<std::size_t>(pages.count(), 1);
  const Attr plain{0x07}, bright{0x0F}, bar{0x70};
  std::size_t page = 0;
  int top = 0, left = 0;
  bool go_on = false;
  for (;;) {
    const auto rows = pages.count() ? preview_rows(pages.doc, page) : std::vector<std::vector<PreviewCell>>{};
    const int height = static_cast<int>(rows.size());
    int width = 0;
    for (const auto& r : rows) width = std::max(width, static_cast<int>(r.size()));
    // Clamping on every pass undoes a scroll past either edge; e.g. a 30-row page lets top reach
    // 6, and a page narrower than 80 columns keeps left at 0.
    top = std::clamp(top, 0, std::max(0, height - 24));
    left = std::clamp(left, 0, std::max(0, width - 80));
    scr.fill(Rect{0, 0, 23, 79}, ' ', plain);
    for (int r = 0; r < 24 && top + r < height; ++r) {
      const auto& cells = rows[static_cast<std::size_t>(top + r)];
      for (int c = 0; c < 80 && left + c < static_cast<int>(cells.size()); ++c) {
        const PreviewCell& cell = cells[static_cast<std::size_t>(left + c)];
        scr.put(r, c, cell.ch, cell.bold ? bright : plain);
      }
    }
    scr.fill(Rect{24, 0, 24, 79}, ' ', bar);
    const std::string status = std::string("Página "_cp) + std::to_string(page + 1) + " de " + std::to_string(count);
    scr.write(24, 1, status, bar);
    scr.write(24, 22, std::string("PgUp/PgDn Página  Setas rolam  I Imprime  Esc Sai"_cp), bar);
    const int k = con.wait_key();
    if (k == key::Esc) break;
    if (k == 'I' || k == 'i') {
      go_on = true;
      break;
    }
    switch (k) {
      // Changing page goes back to its first line but keeps the column offset.
      case key::PgDn: if (page + 1 < count) { ++page; top = 0; } break;
      case key::PgUp: if (page > 0) { --page; top = 0; } break;
      case key::Down: ++top; break;
      case key::Up: --top; break;
      case key::Right: left += 10; break;
      case key::Left: left -= 10; break;
      case key::Home: page = 0; top = 0; left = 0; break;
      case key::End: page = count - 1; top = 0; left = 0; break;
      default: break;
    }
  }
  scr.restore(under);
  scr.show_cursor(!hidden);
  return go_on;
}

}  // namespace kx
