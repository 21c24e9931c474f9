/*
 * Implements xBase-style helpers over byte strings: trimming, padding, slicing, searching,
 * replacing, number formatting and parsing, layout offsets and word wrapping. Slicing functions
 * take int positions but pass them to cut, which clamps a 64-bit start and count to the string, so
 * no argument indexes out of range. str and strzero format through digits_with_decimals, which
 * rounds a Decimal to the requested decimals and splits its digits into whole and fraction text.
 * trim builds on rtrim and ltrim, and strzero builds on str.
 */
#include "platform/core/text.h"

#include <algorithm>
#include <cstdint>

namespace kx {
namespace {

// Sizes of texts are far below INT_MAX; positions are computed in 64 bits so
// that extreme arguments (INT_MIN, INT_MAX) clamp instead of overflowing.
std::int64_t length_of(std::string_view s) { return static_cast<std::int64_t>(s.size()); }

// The start is clamped to [0, n] and the count to [0, n - pos], so substr never throws. For
// example, "abc" with pos 5 and count 2 gives pos 3, count 0 and "".
std::string_view cut(std::string_view s, std::int64_t pos, std::int64_t count) {
  const std::int64_t n = length_of(s);
  pos = std::clamp<std::int64_t>(pos, 0, n);
  count = std::clamp<std::int64_t>(count, 0, n - pos);
  return s.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(count));
}

// Digits come out least significant first and are reversed at the end. The do-while makes 0 give
// "0", not "".
std::string digits_of(unsigned __int128 u) {
  std::string out;
  do {
    out += static_cast<char>('0' + static_cast<int>(u % 10));
    u /= 10;
  } while (u != 0);
  std::reverse(out.begin(), out.end());
  return out;
}

// The digits of `n` with exactly `dec` decimals (rounded half away from zero),
// and whether the rounded value is negative.  Zero is never negative.
struct Digits {
  bool negative = false;
  std::string whole;  // at least "0"
  std::string fraction;
};

Digits digits_with_decimals(const Decimal& n, int dec) {
  // Rounding only ever lowers the scale; extra decimals are added as text so
  // that a large coefficient cannot overflow.
  const Decimal r = dec < n.scale() ? n.with_scale(dec) : n;
  const Decimal::Coefficient c = r.coefficient();
  // Negating in unsigned 128 bits keeps the most negative coefficient from overflowing.
  const auto u = c < 0 ? -static_cast<unsigned __int128>(c) : static_cast<unsigned __int128>(c);
  std::string all = digits_of(u);
  const auto scale = static_cast<std::size_t>(r.scale());
  // Left-pads with zeros so at least one whole digit stays. Coefficient 5 at scale 2 becomes
  // "005", giving whole "0" and fraction "05".
  if (all.size() < scale + 1) all.insert(0, scale + 1 - all.size(), '0');
  Digits d;
  // The sign comes from the rounded coefficient, so a value that rounds to zero is not negative.
  d.negative = c < 0;
  d.whole = all.substr(0, all.size() - scale);
  d.fraction = all.substr(all.size() - scale);
  // When the value had fewer decimals than asked, zeros make up the rest. 1.5 with dec 3 is
  // coefficient 15 at scale 1, giving "1" and "5" plus "00".
  d.fraction.append(static_cast<std::size_t>(dec) - scale, '0');
  return d;
}

}  // namespace

std::string trim(std::string_view s) { return ltrim(rtrim(s)); }

std::string rtrim(std::string_view s) {
  // Only the space character counts as blank, so tabs stay. A text of nothing but blanks gives "".
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

std::string ltrim(std::string_view s) {
  const auto begin = s.find_first_not_of(' ');
  return begin == std::string_view::npos ? std::string() : std::string(s.substr(begin));
}

bool is_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string padr(std::string_view s, int width, char fill) {
  if (width <= 0) return {};
  // The text is cut to width first, then the rest is filled: padr("ab", 4, '.') is "ab..".
  std::string out(cut(s, 0, width));
  out.append(static_cast<std::size_t>(width) - out.size(), fill);
  return out;
}

std::string padl(std::string_view s, int width, char fill) {
  if (width <= 0) return {};
  const std::string_view kept = cut(s, 0, width);
  std::string out(static_cast<std::size_t>(width) - kept.size(), fill);
  out += kept;
  return out;
}

std::string padc(std::string_view s, int width, char fill) {
  if (width <= 0) return {};
  const std::string_view kept = cut(s, 0, width);
  // The left side takes the smaller half. "ab" in width 5 leaves 3 extra, so 1 fill goes left and
  // 2 go right.
  const std::size_t extra = static_cast<std::size_t>(width) - kept.size();
  std::string out(extra / 2, fill);
  out += kept;
  out.append(extra - extra / 2, fill);
  return out;
}

std::string left(std::string_view s, int n) { return std::string(cut(s, 0, n)); }

std::string right(std::string_view s, int n) {
  // The count is clamped to the length so the start never goes negative. right("hello", 3) starts
  // at 2 and gives "llo"; n = 10 gives the whole text.
  const std::int64_t count = std::clamp<std::int64_t>(n, 0, length_of(s));
  return std::string(cut(s, length_of(s) - count, count));
}

std::string substr(std::string_view s, int start) { return substr(s, start, static_cast<int>(s.size())); }

std::string substr(std::string_view s, int start, int count) {
  // 1-based; 0 acts as 1; -k is the k-th character from the end, and a
  // negative start before the beginning starts at the first character.
  std::int64_t pos = start > 0 ? std::int64_t{start} - 1 : start == 0 ? 0 : length_of(s) + start;
  if (pos < 0) pos = 0;
  // A negative count gives "" through cut's clamping.
  return std::string(cut(s, pos, count));
}

int at(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  const auto pos = haystack.find(needle);
  // The 0-based find position is turned 1-based, so 0 can mean absent.
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

int rat(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  const auto pos = haystack.rfind(needle);
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

std::string strtran(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  // The search resumes after each replaced match, so matches never overlap and replacement text is
  // never rescanned: strtran("aaa", "aa", "b") is "ba".
  for (auto pos = s.find(from); pos != std::string_view::npos; pos = s.find(from, i)) {
    out.append(s.substr(i, pos - i));
    out.append(to);
    i = pos + from.size();
  }
  out.append(s.substr(i));
  return out;
}

std::string replicate(std::string_view s, int times) {
  if (times <= 0 || s.empty()) return {};
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(times));
  for (int k = 0; k < times; ++k) out.append(s);
  return out;
}

std::string space(int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string(); }

std::string str(const Decimal& n, int len, int dec) {
  if (len <= 0) return {};
  // A negative dec is treated as no decimals.
  dec = std::max(dec, 0);
  const Digits d = digits_with_decimals(n, dec);
  const std::string sign = d.negative ? "-" : "";
  const std::string point = dec > 0 ? "." + d.fraction : "";
  std::string text = sign + d.whole + point;
  // As in the field writer, "0.50" may lose its zero (".50") when that is
  // the only way it fits.
  if (length_of(text) > len && dec > 0 && d.whole == "0") text = sign + point;
  // Still too wide: len asterisks.
  if (length_of(text) > len) return std::string(static_cast<std::size_t>(len), '*');
  return padl(text, len);
}

std::string strzero(const Decimal& n, int len, int dec) {
  std::string out = str(n, len, dec);
  // Asterisks and "" pass through unchanged.
  if (out.empty() || out[0] == '*') return out;
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos || first == 0) return out;
  // The padding blanks become zeros. If the first character left was a minus, it moves to column 0
  // and a zero takes its place: "  -5" becomes "00-5", then "-005".
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(first), '0');
  if (out[first] == '-') {
    out[first] = '0';
    out[0] = '-';
  }
  return out;
}

Decimal val(std::string_view s) {
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return Decimal(0);
  bool negative = false;
  // At most one sign is read after the leading blanks.
  if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';

  // Digits beyond what a Decimal holds are dropped: integer digits past 36
  // stop the number, decimals past kMaxScale round the last one kept.
  constexpr int kMaxDigits = 36;
  Decimal::Coefficient coef = 0;
  int digits = 0, scale = 0;
  bool point = false, round_up = false, dropped = false;
  for (; i < s.size(); ++i) {
    const char ch = s[i];
    // Only the first point is taken; a second one fails the digit test below and ends the number.
    if (ch == '.' && !point) {
      point = true;
      continue;
    }
    // Any other character, the comma included, ends the number.
    if (ch < '0' || ch > '9') break;
    // Once a digit has been dropped, the digits that follow are read and ignored.
    if (dropped) continue;
    // Significant digits are counted in both parts. An integer digit past the limit ends the
    // number. A decimal digit past the limit or past kMaxScale is dropped, and only the first
    // dropped digit decides rounding.
    if ((point && scale == Decimal::kMaxScale) || digits == kMaxDigits) {
      if (!point) break;
      round_up = ch >= '5';
      dropped = true;
      continue;
    }
    coef = coef * 10 + (ch - '0');
    // Leading zeros do not count toward the digit limit.
    if (coef != 0) ++digits;
    if (point) ++scale;
  }
  if (round_up) ++coef;
  // The sign is applied to the whole coefficient, so "-0" is 0.
  return Decimal::of(negative ? -coef : coef, scale);
}

int CENTER(std::string_view text, int width) {
  const std::int64_t n = length_of(text);
  // A 5-character text in width 80 gives 40 - 2 = 38.
  return n > width ? 0 : width / 2 - static_cast<int>(n / 2);
}

int DIREITA(std::string_view text, int width) {
  const std::int64_t n = length_of(text);
  // A 5-character text in width 80 gives 75.
  return n > width ? 1 : width - static_cast<int>(n);
}

Decimal DIV(const Decimal& a, const Decimal& b, int scale) {
  // The scale is clamped to [0, kMaxScale]. When Decimal::div gives no value, the result is 0.
  return Decimal::div(a, b, std::clamp(scale, 0, Decimal::kMaxScale)).value_or(Decimal(0));
}

std::vector<std::string> wrap_text(std::string_view text, std::size_t width) {
  std::vector<std::string> out;
  std::string para;
  // Breaks the pending paragraph into lines while it is longer than width. With force, the
  // remainder also becomes a line even when empty, so blank lines between paragraphs are kept.
  auto flush = [&](bool force) {
    while (para.size() > width) {
      // Breaks at the last blank at or before index width. With no such blank, or one only at
      // index 0, it cuts hard at width.
      std::size_t cut = para.rfind(' ', width);
      if (cut == std::string::npos || cut == 0) cut = width;
      out.push_back(rtrim(para.substr(0, cut)));
      para.erase(0, cut);
      // Only the single blank at the break is dropped. "hello world" in width 5 breaks at index 5
      // into "hello" and "world".
      if (!para.empty() && para[0] == ' ') para.erase(0, 1);
    }
    if (force) {
      out.push_back(rtrim(para));
      para.clear();
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Carriage returns are dropped and tabs become single blanks, so CRLF ends a line like LF.
    if (c == '\r') continue;
    if (c == '\n') {
      flush(true);
      continue;
    }
    para += c == '\t' ? ' ' : c;
  }
  // A last paragraph without a closing newline is still emitted.
  if (!para.empty()) flush(true);
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace kx
