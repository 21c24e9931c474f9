/*
 * Converts between text-mode attribute bytes and colour strings. half writes one 0-15 colour as
 * its letters plus "+" when bright. parse_half reads one half back, and parse_colour joins the two
 * halves as background x 16 + foreground. parse_colour_spec and colour_slot split comma-separated
 * colour sets, and a malformed or missing slot becomes 0x07 (W/N).
 */
#include "platform/term/colour.h"

#include <array>

#include "platform/core/text.h"

namespace kx {
namespace {

constexpr std::array<std::string_view, 8> kLetters = {"N", "B", "G", "BG", "R", "BR", "GR", "W"};

std::string half(int v) {
  // v & 7 picks the letters and 8 or more adds "+", e.g. 14 gives "GR+".
  std::string s(kLetters[static_cast<std::size_t>(v & 7)]);
  if (v >= 8) s += '+';
  return s;
}

// One half of a colour string: a colour 0-15 (nothing for unknown letters).
std::optional<int> parse_half(std::string_view h, bool& blink) {
  std::string letters;
  bool bright = false;
  for (char c : h) {
    if (c == '+')
      bright = true;
    else if (c == '*')
      blink = true;
    else if (c == ' ')
      continue;
    else
      letters += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  int v = 0;
  // An empty half, "N" or "X" is black; "U" is shown as white.
  if (letters.empty() || letters == "N" || letters == "X")
    v = 0;
  else if (letters == "U")
    v = 7;
  else {
    // Letters may come in either order ("GB" is cyan as "BG" is).
    bool b = false, g = false, r = false, w = false;
    for (char c : letters) {
      if (c == 'B')
        b = true;
      else if (c == 'G')
        g = true;
      else if (c == 'R')
        r = true;
      else if (c == 'W')
        w = true;
      else
        return std::nullopt;
    }
    // "W" wins over any other letter; otherwise each letter sets its bit, e.g. "BR" gives 1 | 4 =
    // 5.
    v = w ? 7 : (b ? 1 : 0) | (g ? 2 : 0) | (r ? 4 : 0);
  }
  // "+" adds 8, e.g. "W+" gives 15.
  return bright ? v + 8 : v;
}

}  // namespace

std::string_view colour_letters(int colour) { return kLetters[static_cast<std::size_t>(colour & 7)]; }

std::string achacor(int number) {
  // Only the low byte is used; 30 gives half(14) "GR+" and half(1) "B", so "GR+/B".
  number &= 0xFF;
  return half(number % 16) + "/" + half(number / 16);
}

std::string colour_string(Attr a) {
  std::string s = half(a.fg());
  // The blink marker is written after the foreground only; parse_half accepts it in either half.
  if (a.blink) s += '*';
  return s + "/" + half(a.bg());
}

std::ostream& operator<<(std::ostream& os, Attr a) { return os << colour_string(a); }

std::optional<Attr> parse_colour(std::string_view text) {
  const std::string t = trim(text);
  if (t.empty()) return Attr{0x07};
  // Inverse is black on white, 0x70.
  if (t == "I" || t == "i") return Attr{0x70};
  const auto slash = t.find('/');
  bool blink = false;
  auto fg = parse_half(std::string_view(t).substr(0, slash), blink);
  // Without a slash the background stays 0, so "W+" gives 0x0F.
  std::optional<int> bg = 0;
  if (slash != std::string::npos) bg = parse_half(std::string_view(t).substr(slash + 1), blink);
  if (!fg || !bg) return std::nullopt;
  // Example "W+/B": foreground 15, background 1, attribute 1 x 16 + 15 = 31.
  return Attr{*bg * 16 + *fg, blink};
}

Attr colour_or_default(std::string_view text) { return parse_colour(text).value_or(Attr{0x07}); }

std::vector<Attr> parse_colour_spec(std::string_view spec) {
  std::vector<Attr> out;
  std::size_t start = 0;
  while (true) {
    // Each comma starts another slot, so "a,,b" has three slots and a trailing comma adds an empty
    // one; an empty slot parses as W/N.
    const auto comma = spec.find(',', start);
    out.push_back(
        colour_or_default(spec.substr(start, comma == std::string_view::npos ? spec.npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

Attr colour_slot(std::string_view spec, std::size_t index) {
  const auto slots = parse_colour_spec(spec);
  // An index past the last slot gives W/N rather than failing.
  return index < slots.size() ? slots[index] : Attr{0x07};
}

}  // namespace kx
