/*
 * Runs the screen where a user changes the terminal's colours. modcor draws the background and the
 * list of the eight elements of kColourElements. It then loops: esc_opcao picks an element, and
 * escol_cor moves a marker over a 16 by 8 palette of attributes. Each move goes through
 * apply_colour, which stores the attribute in the element's variables and redraws whatever shows
 * that colour. Leaving an element rebuilds the colour specifications and saves them with gravacor.
 * The session part ColourScreenState records whether the palette and sample are on screen, so
 * apply_colour and escol_cor redraw them only when needed.
 */
#include "shell/colour_screen.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/core/cp850.h"
#include "platform/term/keys.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "shell/background.h"
#include "shell/colours.h"
#include "platform/ui/messages.h"
#include "platform/ui/pickers.h"
#include "platform/ui/window_vars.h"
#include "platform/ui/windows.h"

namespace kx {
namespace {

using namespace kx::literals;

// The window slots of the screen.
constexpr int kList = 1, kPalette = 2, kSample = 3;
// Eight rows of sixteen cells cover attributes 0 to 127: the cell at row b, column f is attribute
// f + 16*b, so row 2, column 5 is 37.
constexpr int kPaletteRows = 8, kPaletteCols = 16;

// Whether the palette and sample are on screen for the element in hand.
struct ColourScreenState {
  bool palette_shown = false;
};

int attr_of(Session& s, std::string_view var) {
  return static_cast<int>(s.vars().n(var).to_int64());
}

// Only the first byte of the CP850 text is used, so the literal passed must be a single-byte
// glyph.
unsigned char glyph(std::string_view cp) { return static_cast<unsigned char>(cp[0]); }

// The keys of the screen, on the bottom row: of the element list, of the palette.
constexpr std::string_view kListKeys = "Setas ou a inicial escolhem o item   Enter muda a cor   Esc sai";
constexpr std::string_view kPaletteKeys = "Setas movem sobre as cores (aplicadas na hora)   Enter ou Esc termina";

void key_line(Session& s, std::string_view text) {
  MensArgs m;
  m.style = msg::kNotice;
  m.text = std::string(text);
  m.left = std::string("C");
  mens(s, m);
  console_of(s).screen().show_cursor(false);  // the notice shows the cursor; the palette has none
}

void draw_palette(Session& s, const ColourScreenLayout& l, int current) {
  Windows& w = s.part<Windows>();
  // The window frame lies one cell outside the palette on every side: rows palette_top-1 to
  // palette_top+8 and columns palette_left-1 to palette_left+16.
  w.define(kPalette, attr_of(s, "COR_TEL1"), attr_of(s, "COR_TEL2"), attr_of(s, "COR_TEL2"), l.palette_top - 1,
           l.palette_left - 1, l.palette_top + kPaletteRows, l.palette_left + kPaletteCols, 2);
  w.open(kPalette);
  Screen& scr = console_of(s).screen();
  for (int b = 0; b < kPaletteRows; ++b)
    for (int f = 0; f < kPaletteCols; ++f) {
      const int a = f + 16 * b;
      // Each cell is drawn in the attribute it stands for; the cell of the current attribute shows
      // '*' in place of the block.
      scr.put(l.palette_top + b, l.palette_left + f, a == current ? '*' : glyph("■"_cp), Attr(a));
    }
}

void draw_sample(Session& s, const ColourScreenLayout& l) {
  Windows& w = s.part<Windows>();
  w.define(kSample, attr_of(s, "COR_TEL1"), attr_of(s, "COR_TEL2"), attr_of(s, "COR_TEL2"), l.sample_top - 1,
           l.sample_left - 1, l.sample_top + 5, l.sample_left + 16, 2);
  w.open(kSample);
  Screen& scr = console_of(s).screen();
  // The header row uses the text colour. Each of the four rows below is first blanked to 16 cells
  // in that colour, then gets its label one column in, in the colour the label demonstrates.
  scr.write(l.sample_top, l.sample_left, " Cor do texto   ", colour_var(s, "COR_1_CLI"));
  const std::pair<std::string_view, std::string_view> lines[] = {{"Item Escolhido", "COR_ESC_CL"},
                                                                  {"Entrada Dados ", "COR_GET"},
                                                                  {"Mensagens     ", "COR_SAY"},
                                                                  {"Telas de Help ", "COR_CLI_HE"}};
  int row = l.sample_top + 1;
  for (const auto& [text, var] : lines) {
    scr.write(row, l.sample_left, std::string(16, ' '), colour_var(s, "COR_1_CLI"));
    scr.write(row++, l.sample_left + 1, text, colour_var(s, var));
  }
}

// Elements are numbered from 1 as esc_opcao returns them; `at` throws for any number outside 1 to
// 8.
const ColourElementDef& element_def(int element) { return kColourElements.at(static_cast<std::size_t>(element - 1)); }

}  // namespace

const std::array<ColourElementDef, 8> kColourElements = {{
    {" Texto           ", "COR_TEL1", "COR_1_CLI"},
    {" Contorno        ", "COR_TEL2", "COR_2_CLI"},
    {" Item Escolhido  ", "COR_ESCOL", "COR_ESC_CL"},
    {" Sombra 3D       ", "COR_TEL3", ""},
    {" Entr. de dados  ", "COR_PEGA", "COR_GET"},
    {" Mensagens       ", "COR_MENS", "COR_SAY"},
    {" Help e Avisos   ", "COR_HELP", "COR_CLI_HE"},
    {" Fundo Geral     ", "COR_ENCHE", "COR_ENCH_C"},
}};

ColourScreenLayout colour_screen_layout(bool from_menu) {
  if (from_menu) return {9, 40, 4, 62, 15, 62};
  return {8, 38, 3, 61, 14, 61};
}

void destela(Session& s, bool from_menu) {
  const ColourScreenLayout l = colour_screen_layout(from_menu);
  Windows& w = s.part<Windows>();
  w.define(kList, attr_of(s, "COR_TEL1"), attr_of(s, "COR_TEL2"), attr_of(s, "COR_TEL3"), l.list_top, l.list_left,
           l.list_top + 7, l.list_left + 18, 7);
  w.open(kList);
  std::string text;
  // Each caption is padded to the same 17 characters, so the joined text gives entries of equal
  // width.
  for (const auto& e : kColourElements) text += e.caption;
  w.write(kList, text);
}

void apply_colour(Session& s, int element, int attr, bool from_menu) {
  Vars& v = s.vars();
  const ColourElementDef& e = element_def(element);
  v.set(e.attr_var, Value(attr));
  // Element 4 has an empty string variable, so only its attribute variable is set.
  if (!e.string_var.empty()) v.set(e.string_var, Value(achacor(attr)));
  // The chosen-item colour also sets COR_FERID; for example, attribute 112 has background 7 and
  // gives 124.
  if (element == 3) v.set("COR_FERID", Value(ferid_for(attr)));
  // The message colour goes into slot 10 at once; escol_cor sets it again from COR_MENS when the
  // element ends.
  if (element == 6) s.part<Windows>().set_colour(10, 1, attr);
  const ColourScreenLayout l = colour_screen_layout(from_menu);
  ColourScreenState& st = s.part<ColourScreenState>();
  // Elements 1, 2 and 4 colour the windows themselves, so the list, palette and sample are all
  // rebuilt. Element 8 closes slots 8 down to 1 and repaints the background, and clearing
  // `palette_shown` makes escol_cor's loop redraw the palette and sample on its next pass. The
  // other elements change only the sample, and only while it is shown.
  if (element == 1 || element == 2 || element == 4) {
    destela(s, from_menu);
    draw_palette(s, l, attr);
    draw_sample(s, l);
  } else if (element == 8) {
    Windows& w = s.part<Windows>();
    for (int slot = 8; slot >= 1; --slot) w.close(slot);
    draw_background(s);
    destela(s, from_menu);
    st.palette_shown = false;
  } else if (st.palette_shown) {
    draw_sample(s, l);
  }
}

void escol_cor(Session& s, int element, bool from_menu) {
  const ColourScreenLayout l = colour_screen_layout(from_menu);
  ColourScreenState& st = s.part<ColourScreenState>();
  Console& con = console_of(s);
  Screen& scr = con.screen();
  const ColourElementDef& e = element_def(element);
  // Masked to 0 to 127 so the marker always lands inside the palette; a stored 180 becomes 52,
  // which is row 3, column 4.
  int attr = attr_of(s, e.attr_var) & 0x7F;
  int row = attr / 16, col = attr % 16;
  key_line(s, kPaletteKeys);
  while (true) {
    if (!st.palette_shown) {
      draw_palette(s, l, attr);
      draw_sample(s, l);
      st.palette_shown = true;
    }
    // The marker is drawn again on every pass because apply_colour may have redrawn the palette
    // beneath it.
    scr.put(l.palette_top + row, l.palette_left + col, '*', Attr(attr));
    const int k = con.wait_key();
    // Enter and Esc both end the element; nothing is undone, because each move has already been
    // applied to the variables.
    if (k == key::Enter || k == key::Esc) break;
    int r = row, c = col;
    // Moves stop at the edges instead of wrapping. A key that moves nothing (at an edge, or any
    // other key) reaches the `continue` and waits again.
    if (k == key::Right && c < kPaletteCols - 1) ++c;
    else if (k == key::Left && c > 0) --c;
    else if (k == key::Up && r > 0) --r;
    else if (k == key::Down && r < kPaletteRows - 1) ++r;
    if (r == row && c == col) continue;
    // The old cell gets its block back in its own attribute before the marker moves.
    scr.put(l.palette_top + row, l.palette_left + col, glyph("■"_cp), Attr(attr));
    row = r;
    col = c;
    attr = col + 16 * row;
    apply_colour(s, element, attr, from_menu);
  }
  // Ending the element: the message window's colours, the colour
  // specifications, the stored row; the palette and sample close.
  Windows& w = s.part<Windows>();
  w.set_colour(10, 1, attr_of(s, "COR_MENS"));
  w.set_colour(10, 2, attr_of(s, "COR_TEL2"));
  w.set_colour(10, 3, attr_of(s, "COR_TEL3"));
  build_colour_specs(s);
  (void)gravacor(s);
  w.close(kSample);
  w.close(kPalette);
  close_kept_window(s);
  st.palette_shown = false;
}

void modcor(Session& s, bool from_menu) {
  Vars& v = s.vars();
  draw_background(s);
  destela(s, from_menu);
  s.part<ColourScreenState>().palette_shown = false;
  // POSVER starts at the first element and afterwards holds the element just changed.
  v.set("POSVER", Value(1));
  set_option_helps(s, std::vector<std::string>(kColourElements.size(), std::string(kListKeys)));
  while (true) {
    // One initial per element, in list order (T, C, I, S, E, M, H, F), matching the captions'
    // first letters.
    v.set("OPCOES", Value("TCISEMHF"));
    const int element = esc_opcao(s, kList, 8, 0, 17, 0, false, true);
    // An esc_opcao result of 0 ends the screen.
    if (element == 0) break;
    escol_cor(s, element, from_menu);
    destela(s, from_menu);
    v.set("POSVER", Value(element));
  }
  // Clears the per-item key helps set for the list before the screen closes.
  set_option_helps(s, {});
  mens(s, MensArgs{});  // the key line goes with the screen
  Windows& w = s.part<Windows>();
  w.close(kSample);
  w.close(kPalette);
  w.close(kList);
}

}  // namespace kx
