/*
 * Turns a key number into a readable name by trying, in order, the fixed name table, the negative
 * function-key blocks, Alt and Ctrl letters, Alt digits and printable characters, and falling back
 * to the decimal number.
 */
#include "platform/term/keys.h"

#include <utility>

namespace kx::key {
namespace {

struct Named {
  int code;
  std::string_view name;
};

// Names of the keys that have one; the first entry of a shared number wins.
constexpr Named kNamed[] = {
    {Enter, "Enter"},         {Esc, "Esc"},           {Tab, "Tab"},
    {ShiftTab, "Shift+Tab"},  {PgDn, "PgDn"},         {PgUp, "PgUp"},
    {Up, "Up"},               {Down, "Down"},         {Left, "Left"},
    {Right, "Right"},         {Home, "Home"},         {End, "End"},
    {Ins, "Ins"},             {Del, "Del"},           {Backspace, "Backspace"},
    {CtrlEnter, "Ctrl+Enter"}, {CtrlY, "Ctrl+Y"},     {CtrlW, "Ctrl+W"},
    {CtrlLeft, "Ctrl+Left"},  {CtrlRight, "Ctrl+Right"}, {CtrlHome, "Ctrl+Home"},
    {CtrlPgUp, "Ctrl+PgUp"},  {CtrlPgDn, "Ctrl+PgDn"}, {Space, "Space"},
    {F1, "F1"},               {F11, "F11"},           {F12, "F12"},
    {ShiftF11, "Shift+F11"},  {ShiftF12, "Shift+F12"}, {CtrlF11, "Ctrl+F11"},
    {CtrlF12, "Ctrl+F12"},    {AltF11, "Alt+F11"},    {AltF12, "Alt+F12"},
    {AltMinus, "Alt+-"},      {AltEquals, "Alt+="},
};

}  // namespace

std::string key_name(int k) {
  // The table is searched first, so a number shared with a Ctrl+letter gets its cursor name: 1 is
  // Home, never Ctrl+A.
  for (const auto& n : kNamed)
    if (n.code == k) return std::string(n.name);
  // Function keys by their modifier block: F2..F10 are -1..-9, then Shift,
  // Ctrl and Alt F1..F10 in blocks of ten.
  if (k <= -1 && k >= -39) {
    static constexpr std::string_view kPrefix[] = {"", "Shift+", "Ctrl+", "Alt+"};
    // Example: -15 is block 1 and n = 15 - 10 + 1 = 6, giving Shift+F6; -3 is block 0 and n = 1 +
    // 3 = 4, giving F4. F1 is 28 and named by the table.
    const int block = (-k) / 10;  // -1..-9 -> 0, -10..-19 -> 1 ...
    const int n = block == 0 ? 1 - k : -k - 10 * block + 1;
    return std::string(kPrefix[block]) + "F" + std::to_string(n);
  }
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (k == alt_letter(c)) return std::string("Alt+") + c;
    if (k == ctrl_letter(c)) return std::string("Ctrl+") + c;
  }
  for (char c = '0'; c <= '9'; ++c)
    if (k == alt_digit(c)) return std::string("Alt+") + c;
  if (is_printable(k)) return std::string("'") + static_cast<char>(k) + "'";
  return std::to_string(k);
}

}  // namespace kx::key
