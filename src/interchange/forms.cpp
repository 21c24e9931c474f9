/*
 * Implements the export's value forms. Numbers go through digits_of, which rounds only down to the
 * form's decimals and splits the result into sign, whole and fraction; each number form then joins
 * those parts with its own separators. Texts go through the byte table that substitution_map
 * builds once, then control-byte blanking and trimming. CPF and CNPJ are cut into fixed masks, and
 * month names are looked up after a range check. format_number and format_text dispatch on Form
 * and throw logic_error for a form of the other kind.
 */
#include "interchange/forms.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "platform/core/cp850.h"
#include "platform/core/text.h"

namespace kx {

using namespace kx::literals;

namespace {

// The digits of a value rounded to `decimals` (only ever lowering its scale,
// so that no value is too large for the form), and its sign after rounding.
struct Digits {
  // Both flags are read from the rounded value, not from the value given.
  bool negative = false;
  bool zero = false;
  std::string whole;     // at least "0"
  std::string fraction;  // exactly `decimals` digits
};

Digits digits_of(const Decimal& value, int decimals) {
  // Only a larger scale is reduced: 12.5 at two decimals keeps "12.5", and its fraction "5" is
  // padded to "50" below.
  const Decimal r = value.scale() > decimals ? value.with_scale(decimals) : value;
  const std::string all = r.abs().to_string();  // "1234.5", "0.05", "12"
  // With no point, substr(0, npos) takes the whole text as the integer digits.
  const auto point = all.find('.');
  Digits d;
  d.negative = r.sign() < 0;
  d.zero = r.is_zero();
  d.whole = all.substr(0, point);
  if (point != std::string::npos) d.fraction = all.substr(point + 1);
  // Pads the fraction to exactly `decimals` digits; with six decimals, "15" gets the fraction
  // "000000". This relies on the scale never being above `decimals` after the step above.
  d.fraction.append(static_cast<std::size_t>(decimals) - d.fraction.size(), '0');
  return d;
}

// "1234567" -> "1.234.567".
std::string grouped(const std::string& whole) {
  std::string out;
  out.reserve(whole.size() + whole.size() / 3);
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A dot goes before each digit that has a multiple of three digits left: for "1234567", at i=1
    // (6 left) and i=4 (3 left).
    if (i > 0 && (whole.size() - i) % 3 == 0) out += '.';
    out += whole[i];
  }
  return out;
}

std::string sign(const Digits& d) { return d.negative ? "-" : ""; }

// The character table: pairs applied in this order, so that a character
// named twice takes its first replacement (Ì is a letter before it is one of
// the box-drawing codes 217-223).
struct Substitution {
  std::string_view from;  // CP850 bytes
  char to;
};
constexpr Substitution kTable[] = {
    {"áàãâä"_cp, 'a'},
    {"ÀÁÃÂÄ"_cp, 'A'},
    {"éèêë"_cp, 'e'},
    {"ÉÈÊË\x7f"_cp, 'E'},
    {"íìîï"_cp, 'i'},
    {"ÍÌÎÏ"_cp, 'I'},
    {"óòõôö"_cp, 'o'},
    {"ÓÒÕÔÖ"_cp, 'O'},
    {"úùûü"_cp, 'u'},
    {"ÚÙÛÜ"_cp, 'U'},
    {"ç"_cp, 'c'},
    {"Ç"_cp, 'C'},
    {"\"'#", ' '},
    {"º"_cp, 'o'},
    {"ª"_cp, 'a'},
    {"&", 'e'},
    {"<>", '-'},
    {"²"_cp, '2'},
    {"³"_cp, '3'},
    {"_", '-'},
    {"£"_cp, 'L'},
    {"Ø"_cp, 'O'},
    {"×"_cp, 'x'},
    {"ƒ"_cp, 'f'},
    {"½¼ñÑ¿®¬¡«»©¢¥¤ðÐı¦ßµþÞýÝ¯´±‗¾¶§÷¸°¨·¹■"_cp, ' '},
    {"\u00AD\u00A0"_cp, ' '},  // the soft hyphen (code 240) and the no-break space (code 255)
};
// Box-drawing and shade characters, by code.
constexpr std::pair<int, int> kBoxCodes[] = {{176, 180}, {185, 188}, {191, 197}, {200, 206}, {217, 223}};

// Built once on the first call. Every byte starts mapped to itself; then the table pairs are
// applied in order, then the box codes. The `named` guard makes the first naming of a byte win, so
// a box code already named as a letter keeps its letter.
const std::array<char, 256>& substitution_map() {
  static const std::array<char, 256> map = [] {
    std::array<char, 256> m{};
    std::array<bool, 256> named{};
    for (int b = 0; b < 256; ++b) m[static_cast<std::size_t>(b)] = static_cast<char>(b);
    auto name = [&](unsigned char b, char to) {
      if (named[b]) return;
      named[b] = true;
      m[b] = to;
    };
    for (const Substitution& s : kTable)
      for (char c : s.from) name(static_cast<unsigned char>(c), s.to);
    for (const auto& [first, last] : kBoxCodes)
      for (int b = first; b <= last; ++b) name(static_cast<unsigned char>(b), ' ');
    return m;
  }();
  return map;
}

constexpr std::string_view kMonths[] = {"janeiro", "fevereiro", "marco",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
constexpr std::string_view kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                             "jul", "ago", "set", "out", "nov", "dez"};

// Throws out_of_range for a month outside 1..12 before the arrays are indexed.
std::size_t month_index(int month) {
  if (month < 1 || month > 12) throw std::out_of_range("month " + std::to_string(month));
  return static_cast<std::size_t>(month - 1);
}

}  // namespace

bool is_number_form(Form f) {
  switch (f) {
    case Form::Money:
    case Form::Count:
    case Form::Decimal1:
    case Form::Plain:
    case Form::Ratio2:
    case Form::Ratio3:
      return true;
    default:
      return false;
  }
}

std::string form_money(const Decimal& value) {
  const Digits d = digits_of(value, 2);
  return sign(d) + grouped(d.whole) + "," + d.fraction;
}

std::string form_count(const Decimal& value) {
  const Digits d = digits_of(value, 0);
  return sign(d) + grouped(d.whole);
}

// Thousands are grouped and the decimal is a comma: 1050.5 is "1.050,5"
// (the separators are never swapped a second time).
std::string form_decimal1(const Decimal& value) {
  const Digits d = digits_of(value, 1);
  // A value that rounds to zero is "0", not "0,0".
  if (d.zero) return "0";
  return sign(d) + grouped(d.whole) + "," + d.fraction;
}

std::string form_plain(const Decimal& value) {
  // A value equal to its integer part is written with no decimals, so 7.00 gives "7" and 12.5
  // gives "12.50".
  if (value == value.int_part()) {
    const Digits d = digits_of(value, 0);
    return sign(d) + d.whole;
  }
  const Digits d = digits_of(value, 2);
  // A value such as 0.001 is not whole but rounds to 0.00 here, so it gives "0".
  if (d.zero) return "0";
  return sign(d) + d.whole + "." + d.fraction;
}

std::string form_ratio(const Decimal& value) {
  const Digits d = digits_of(value, 6);
  // A ratio that rounds to zero at six decimals, such as 0.0000004, gives an empty text.
  if (d.zero) return "";
  return sign(d) + d.whole + "," + d.fraction;
}

std::string format_number(Form f, const Decimal& value) {
  switch (f) {
    case Form::Money: return form_money(value);
    case Form::Count: return form_count(value);
    case Form::Decimal1: return form_decimal1(value);
    case Form::Plain: return form_plain(value);
    case Form::Ratio2:
    case Form::Ratio3: return form_ratio(value);
    default: throw std::logic_error("format_number: not a number form");
  }
}

std::string form_cpf(std::string_view stored) {
  if (is_blank(stored)) return "";
  // padr to 11 lets a short value still be sliced: "12345678901" gives "123.456.789-01". The trim
  // removes blanks only at the two ends.
  const std::string s = padr(stored, 11);
  return trim(s.substr(0, 3) + "." + s.substr(3, 3) + "." + s.substr(6, 3) + "-" + s.substr(9, 2));
}

std::string form_cnpj(std::string_view stored) {
  if (is_blank(stored)) return "";
  const std::string s = padr(stored, 14);
  return trim(s.substr(0, 2) + "." + s.substr(2, 3) + "." + s.substr(5, 3) + "/" + s.substr(8, 4) + "-" +
              s.substr(12, 2));
}

// Control bytes are written as blanks: made so before trimming, so that a
// stray one at an end leaves no blank inside the quotes.
namespace {
std::string without_controls(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return out;
}
}  // namespace

std::string format_text(Form f, std::string_view stored) {
  switch (f) {
    // Text converts through the character table before controls are blanked and the ends trimmed;
    // Raw skips the table.
    case Form::Text: return trim(without_controls(convert_chars(stored)));
    case Form::Raw: return trim(without_controls(stored));
    case Form::Cpf: return form_cpf(stored);
    case Form::Literal: return std::string(stored);
    default: throw std::logic_error("format_text: not a text form");
  }
}

// Date trims the dd/mm/yyyy text; DateUntrimmed keeps an empty date's blanks.
std::string form_date(kx::Date d, bool trimmed) { return trimmed ? trim(d.dmy()) : d.dmy(); }

std::string form_stamp(kx::Date today, TimeOfDay now) { return today.dmy() + " " + now.hhmmss(); }

std::string convert_chars(std::string_view cp850) {
  const auto& map = substitution_map();
  std::string out(cp850);
  // Each byte is replaced on its own, so the length of the text never changes.
  for (char& c : out) c = map[static_cast<unsigned char>(c)];
  return out;
}

std::string blank_punctuation(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '.' || c == ',' || c == '/' || c == '\\' || c == ')' || c == '(') c = ' ';
  return out;
}

std::string digits_only(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

std::string_view month_name(int month) { return kMonths[month_index(month)]; }
// Nine characters is the length of "fevereiro", the longest name, so every padded name is nine
// wide.
std::string padded_month_name(int month) { return padr(month_name(month), 9); }
std::string_view short_month_name(int month) { return kShortMonths[month_index(month)]; }

}  // namespace kx
