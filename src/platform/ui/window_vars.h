// The session variables the window layer owns: the screen colours, the kept
// message window, the pickers' state and the calculator's place.  They are
// declared here once, with their starting values; other layers read and set
// them by the same names, and the widgets read them through the typed
// readers below.  The readers are lenient (a variable not declared reads as
// 0 or blank), the setters of MENS's and the pickers' state are not.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/colour.h"

namespace kx {

class Session;

// One numeric colour variable (a screen attribute 0-127) and its default.
struct AttrDefault {
  std::string_view name;
  int value;
};
inline constexpr std::array<AttrDefault, 9> kAttrColours = {{{"COR_TEL1", 30},
                                                             {"COR_TEL2", 31},
                                                             {"COR_TEL3", 63},
                                                             {"COR_MENS", 112},
                                                             {"COR_PEGA", 15},
                                                             {"COR_HELP", 112},
                                                             {"COR_FERID", 28},
                                                             {"COR_ESCOL", 79},
                                                             {"COR_ENCHE", 31}}};

// One colour-string variable ("GR+/B") and its default.
struct StringDefault {
  std::string_view name;
  std::string_view value;
};
inline constexpr std::array<StringDefault, 8> kStringColours = {{{"COR_1_CLI", "GR+/B"},
                                                                 {"COR_2_CLI", "W+/B"},
                                                                 {"COR_INI", "W+/B"},
                                                                 {"COR_SAY", "N/W+"},
                                                                 {"COR_GET", "W/N"},
                                                                 {"COR_CLI_HE", "N/W"},
                                                                 {"COR_ESC_CL", "W/R+"},
                                                                 {"COR_ENCH_C", "W+/B"}}};

// The numeric window state and its starting values: the kept window's width,
// lines and frame (TAM_OLD 0: none kept), the option bar's current and last
// highlighted option, the mark list's last item, the calculator's row and
// column.  The option bar's hot letters (OPCOES, text) and the help lines of
// its options (MENSMENU, a list) start empty.
struct NumberDefault {
  std::string_view name;
  int value;
};
inline constexpr std::array<NumberDefault, 8> kWindowNumbers = {{{"TAM_OLD", 0},
                                                                 {"NL_OLD", 0},
                                                                 {"CONT_OLD", 0},
                                                                 {"POSVER", 1},
                                                                 {"ULTPOS", 1},
                                                                 {"ULTESC", 1},
                                                                 {"LCAL", 5},
                                                                 {"CCAL", 40}}};

// Declares the colours and the window state with their starting values.
void declare_window_variables(Session& s);

// The colours the widgets draw with.  The three window colours are attribute
// numbers, as a window slot takes them.
struct WindowColours {
  int tel1 = 0, tel2 = 0, tel3 = 0;  // COR_TEL1-3: window text, frame, shadow-style frame
  Attr chosen;                       // COR_ESCOL: the highlighted option
  Attr say;                          // COR_SAY: the confirmation box
  Attr get;                          // COR_GET: the field being typed in
  Attr notice;                       // COR_CLI_HE: notices and shown values
  Attr help_text;                    // COR_2_CLI: the help viewer's text
};
WindowColours window_colours(Session& s);

// The kept message window (MENS mode 3): a new kept message with the same
// width, lines and frame writes into the open window instead of drawing one.
struct KeptWindow {
  int width = 0, lines = 0, frame = 0;
  friend bool operator==(const KeptWindow&, const KeptWindow&) = default;
};
KeptWindow kept_window(Session& s);
void keep_window(Session& s, const KeptWindow& k);
// Marks the kept window closed (width 0).
void forget_kept_window(Session& s);

// The option bar: the current option (POSVER), and at its end the option
// left highlighted (ULTPOS) and the one chosen (POSVER, 0 on Esc).
int current_option(Session& s);
void end_option_bar(Session& s, int highlighted, int chosen);
// The option bar's hot letters in option order, in capitals (OPCOES).
std::string hot_letters(Session& s);
// The help line of option p (MENSMENU: a list of one line per option, or one
// text for every option); blank when there is none.
std::string option_help(Session& s, int p);
// Replaces the help lines of the options.
void set_option_helps(Session& s, const std::vector<std::string>& lines);

// The mark list's last item (ULTESC).
int last_item(Session& s);
void set_last_item(Session& s, int item);

// Where the calculator opens (LCAL, CCAL); a move is kept where the place is
// declared.
struct ScreenPlace {
  int row = 0, col = 0;
};
ScreenPlace calculator_place(Session& s);
void keep_calculator_place(Session& s, ScreenPlace p);

}  // namespace kx
