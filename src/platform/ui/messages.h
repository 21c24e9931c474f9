// Messages and questions: MENS (bottom-row notices, message boxes, one-key
// questions, one-field prompts), the confirmation box AVISOSN, AVISO and
// BEEP_ERRO.  Every message and question shown is also written to the
// console's log with its answer, so tests assert what the user was told.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/term/colour.h"
#include "platform/core/value.h"

namespace kx {

class Session;

// A session colour variable as an attribute: a number (COR_TEL1) or a colour
// string (COR_SAY).
Attr colour_var(Session& s, std::string_view name);
// A numeric session variable as an int (window rows and columns, colour
// attributes, positions); 0 when it is not declared or not a number.
int int_var(Session& s, std::string_view name);

// The frame of a message window (the window slot's frame style).
enum class MensFrame : int { None = 0, Single = 1, Shadow = 7 };
// What a message does: a notice on the bottom row, a box that waits for a
// key (with a beep), a one-key question, a kept window, a one-field prompt,
// a box that waits for a key without the beep.
enum class MensMode : int { Notice = 0, Box = 1, Question = 2, Kept = 3, Prompt = 4, QuietBox = 5 };
// A message's frame and mode; MENS's code is frame x 10 + mode, the name the
// console's log gives the message ("MENS11").
struct MensStyle {
  MensFrame frame = MensFrame::None;
  MensMode mode = MensMode::Notice;
  constexpr int code() const { return static_cast<int>(frame) * 10 + static_cast<int>(mode); }
};
namespace msg {
inline constexpr MensStyle kNotice{MensFrame::None, MensMode::Notice};                // 0
inline constexpr MensStyle kBox{MensFrame::None, MensMode::Box};                      // 1
inline constexpr MensStyle kQuestion{MensFrame::None, MensMode::Question};            // 2
inline constexpr MensStyle kKept{MensFrame::None, MensMode::Kept};                    // 3
inline constexpr MensStyle kPrompt{MensFrame::None, MensMode::Prompt};                // 4
inline constexpr MensStyle kQuietBox{MensFrame::None, MensMode::QuietBox};            // 5
inline constexpr MensStyle kFramedBox{MensFrame::Single, MensMode::Box};              // 11
inline constexpr MensStyle kFramedQuestion{MensFrame::Single, MensMode::Question};    // 12
inline constexpr MensStyle kFramedKept{MensFrame::Single, MensMode::Kept};            // 13
inline constexpr MensStyle kFramedPrompt{MensFrame::Single, MensMode::Prompt};        // 14
inline constexpr MensStyle kFramedQuietBox{MensFrame::Single, MensMode::QuietBox};    // 15
}  // namespace msg

struct MensArgs {
  // Nothing: blank the bottom row.
  std::optional<MensStyle> style;
  std::string text;
  std::optional<int> top;                               // default 20
  std::variant<std::monostate, int, std::string> left;  // column, "E", "C"; default 75 - width
  int lines = 1;
  std::string letters;                      // Question: the answers ("SN"); Prompt: the variable's name
  std::optional<int> width;                 // Prompt: a number's display width
  std::string picture;                      // Prompt; default "@KS"
  std::function<bool(const Value&)> valid;  // Prompt; default always valid
  int slot = 10;
};

// MENS: "" (notices, boxes, kept windows), the letter answered (a
// question), or the variable's value after the prompt.
Value mens(Session& s, const MensArgs& args);
// The common forms.
void mens(Session& s, MensStyle style, std::string_view text);
std::string mens_ask(Session& s, MensStyle style, std::string_view text, std::string_view letters);

// Closes the window of kept messages (mode 3, slot 10 by default) and marks
// it closed (TAM_OLD 0), so the next kept message draws a window anew.
void close_kept_window(Session& s, int slot = 10);

// The buttons of AVISOSN and what each answers (the console's log names the
// box by the number: "AVISOSN3").
enum class AskKind : int {
  Ok = 0,                  // "Ok" -> ""
  YesNoNumber = 1,         // "Sim" "Não" -> 1, 2 (Esc 0)
  YesNo = 2,               // "Sim" "Não" -> "S", "N" (Esc "N")
  YesNoIgnore = 3,         // "Sim" "Não" "Ignore" -> "S", "N", "I" (Esc "N")
  YesNoEnd = 4,            // "Sim" "Não" "Fim" -> "S", "N", "F" (Esc "N")
  OneTwoThree = 5,         // "1" "2" "3" -> "1".."3" (Esc "0")
  AbandonReadyIgnore = 6,  // "Abandona" "Pronto" "Ignore" -> "A", "P", "I" (Esc "A")
  OneToSeven = 7,          // "1".."7" -> 1..7 (Esc 0)
};
// AVISOSN: a centred box with the lines and a row of buttons, in COR_SAY.
// Left/Right/Tab move between the buttons, a button's first letter answers
// with it, Enter answers with the highlighted one.  A kind outside the list
// acts as Ok.  `top` puts the box's first row there instead (kept on screen),
// so that it does not hide what it asks about.
Value avisosn(Session& s, const std::vector<std::string>& lines, AskKind kind, int top = -1);
Value avisosn(Session& s, std::string_view line, AskKind kind);
// AVISO: the text in COR_CLI_HE at (row, col).
void aviso(Session& s, std::string_view text, int row = 24, int col = 0);
// BEEP_ERRO: 300 Hz then 499 Hz, one tick each, twice per repetition.
void beep_erro(Session& s, int repetitions = 1);

}  // namespace kx
