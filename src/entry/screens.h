// The declaration's entry screens, declared as data: per screen (and per
// window opened over one) its frame, title, labels, drawn values and the
// fields in reading order, each bound to a session variable with its
// picture and its when-condition, check and after-step named in the
// checks' registry.  GTELA paints a declared screen and reads its fields;
// each screen's flow (pages, items, re-reads) is a short controller over it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/cli.h"

namespace kx {

class Session;

struct ScreenLabel {
  int row, col;  // from the window's origin
  std::string_view text;  // CP850
  std::string_view when = "";  // shown when these conditions hold ("" always)
};

// A value drawn only (a total, a description): shown when `when` accepts.
struct ScreenValue {
  int row, col;
  std::string_view var;
  std::string_view picture = "";
  std::string_view when = "";
};

struct ScreenField {
  int row, col;
  std::string_view var;
  std::string_view picture = "";  // "" : the variable's own width
  std::string_view when = "";     // when-conditions, all must accept ("" always read)
  std::string_view valid = "";    // checks run in order when the field is left
  std::string_view after = "";    // steps run after an accepted value (the screen's recomputation)
};

struct ScreenDecl {
  int screen;  // NT
  int item;    // OPCIR_1 of the part it shows (0: the whole screen)
  int variant; // windows of several sizes or contents: chosen by `applies`
  std::string_view title;
  int top, left, bottom, right;  // the window; its origin is (top, left)
  int help;                      // the help line (0: `help_text`)
  std::string_view help_text = "";
  std::vector<ScreenLabel> labels{};
  std::vector<ScreenValue> values{};
  std::vector<ScreenField> fields{};
  std::string_view applies = "";  // when-conditions choosing this variant
  bool later = false;  // a screen of a subsystem still to come: frame, title and a notice
  bool untitled = false;  // a frame without a title
  int frame_bottom = 0;   // the frame's last row when above `bottom` (0: `bottom`)
};

// The index line drawn on row 0 above every screen.
extern const char* const kScreenIndexLine;

const std::vector<ScreenDecl>& screen_catalogue();
// The declaration of screen `screen`, part `item`, in the variant whose
// conditions hold now (nullptr when none is declared).
const ScreenDecl* screen_decl(Session& s, int screen, int item = 0);
const ScreenDecl* screen_decl(int screen, int item, int variant);

// MRODAPE: the help line `n` (CP850; "" when there is none).
std::string help_line_text(Session& s, int n);
// Writes help line `n` (or a text) on row 24.
void write_help_line(Session& s, int n);
void write_help_text(Session& s, std::string_view cp850_text);

// How a read ended.
struct ScreenRead {
  int last_key = 0;       // ULTTECLA
  bool switched = false;  // a hot key asked for another screen (TECLAMUDA)
  bool repaint = false;   // a check asked for the window to be painted again
  int resume = 0;         // the field to go on from after a repaint
};

// MTELA: paints the window of `d` (frame, title, labels, values, fields)
// and the index line; GTELA's read of its fields from field `start`.
void paint_screen(Session& s, const ScreenDecl& d);
void draw_screen_values(Session& s, const ScreenDecl& d);
ScreenRead read_screen(Session& s, const ScreenDecl& d, int start = 0);
// Paints and reads, painting again and going on where a check asked for it
// (the window chosen again by its conditions).
ScreenRead gtela(Session& s, int screen, int item);

// The screens of the declaration session: registers the part "screen" (part::kScreen).
void install_entry_screens(Session& s);

// The faults of the catalogue (none: empty): unknown variables, checks or
// conditions, pictures that do not parse or fit, places outside the window
// or the screen, overlaps, missing titles or help lines.
std::vector<std::string> lint_screens(Session& s);
std::vector<std::string> lint_screens(Session& s, const std::vector<ScreenDecl>& catalogue);

extern const char* const kScreensUsage;
int screens_command(CommandIo& io, std::span<const std::string> args);

}  // namespace kx
