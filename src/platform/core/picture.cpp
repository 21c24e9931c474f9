/*
 * Reads picture strings into function flags and a template, classifies template characters for
 * text entry, and lays numbers out in numeric templates. Picture::parse walks the function letters
 * after "@" until a blank or a glued template start. NumberMask finds the integer and decimal
 * digit positions once in its constructor, and render then fills a fresh copy of the template from
 * digit strings on each call, placing the sign and thousands separators. aligns_right and
 * align_right serve text templates whose leading digits may be missing.
 */
#include "platform/core/picture.h"

#include <algorithm>

#include "platform/core/cp850.h"

namespace kx {
namespace {

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
// Characters that, glued to a function letter, start the template ("@Z999.99").
bool starts_glued_template(char c) { return c == '9' || c == '#' || c == '.' || c == ','; }

}  // namespace

Picture Picture::parse(std::string_view s) {
  Picture p;
  // Without a leading "@" the whole text is the template and no function is set.
  if (s.empty() || s[0] != '@') {
    p.mask = std::string(s);
    return p;
  }
  std::size_t i = 1;
  while (i < s.size()) {
    const char c = ascii_upper(s[i]);
    // A blank ends the function part; whatever follows, even nothing ("@k "), is the template.
    if (c == ' ') {
      p.mask = std::string(s.substr(i + 1));
      return p;
    }
    // The index moves past the letter before the switch, so S reads the digits after it and the
    // glued-template check looks at the next character.
    ++i;
    switch (c) {
      case 'S': {
        int width = 0;
        // Digits stop being added once width reaches 10000, so the int cannot overflow; any
        // further digits fall to the default case and are ignored. "@S40" gives 40, "@KS" gives 0.
        while (i < s.size() && is_digit(static_cast<unsigned char>(s[i])) && width < 10000)
          width = width * 10 + (s[i++] - '0');
        p.scroll = width;
        // The glued-template check is skipped after S, since its digits were already taken as the
        // width.
        continue;
      }
      case 'E': p.european = true; break;
      case 'Z': p.blank_zero = true; break;
      case 'R': p.insert = true; break;
      case '!': p.upper = true; break;
      case 'K': p.clear_first = true; break;
      case 'B': p.left_align = true; break;
      case 'C': p.credit = true; break;
      case 'X': p.debit = true; break;
      case 'D': p.date = true; break;
      default: continue;  // unknown: ignored, and nothing glued to it counts
    }
    // "@Z999.99": after Z the index is at '9', so the template is "999.99".
    if (i < s.size() && starts_glued_template(s[i])) {
      p.mask = std::string(s.substr(i));
      return p;
    }
  }
  // The text ended inside the function part, so the template stays empty.
  return p;
}

bool is_mask_slot(char m) {
  switch (m) {
    case '9': case '#': case '!': case 'X': case 'x': case 'A': case 'N': case 'L': case 'Y':
      return true;
    default:
      return false;
  }
}

bool mask_accepts(char m, unsigned char c) {
  // Digit tests use the raw byte and letter tests the CP850 upper case, so "y" fits an L or Y
  // slot.
  const unsigned char u = cp850::upper(c);
  switch (m) {
    case '9': return is_digit(c);
    case '#': return is_digit(c) || c == ' ' || c == '+' || c == '-';
    case 'A': return cp850::is_alpha(c);
    case 'N': return cp850::is_alpha(c) || is_digit(c);
    case 'L': return u == 'T' || u == 'F' || u == 'Y' || u == 'N';
    case 'Y': return u == 'Y' || u == 'N';
    case '!': case 'X': case 'x': return true;
    default: return false;  // a literal takes nothing
  }
}

// "#9999-9999" is true; "9999" (first slot not '#') and "##" (no '9') are false.
bool aligns_right(const Picture& p) {
  const auto first = std::find_if(p.mask.begin(), p.mask.end(), is_mask_slot);
  return first != p.mask.end() && *first == '#' && p.mask.find('9') != std::string::npos;
}

// "  12 " becomes "   12", still five characters; an all-blank text comes back unchanged.
std::string align_right(std::string_view chars) {
  const auto from = chars.find_first_not_of(' ');
  if (from == std::string_view::npos) return std::string(chars);
  const std::string_view kept = chars.substr(from, chars.find_last_not_of(' ') - from + 1);
  return std::string(chars.size() - kept.size(), ' ') + std::string(kept);
}

NumberMask::NumberMask(const Picture& picture, std::optional<NumberShape> shape, int value_scale) {
  if (!picture.mask.empty()) {
    mask_ = picture.mask;
  } else {
    // With shape width 8 and 2 decimals the template is "99999.99" (8 - 2 - 1 = 5 integer 9s);
    // without a shape and value scale 3 it is ten 9s then ".999".
    const int decimals = shape ? shape->decimals : value_scale;
    const int integers = shape ? shape->width - decimals - (decimals > 0 ? 1 : 0) : 10;
    const auto d = static_cast<std::size_t>(std::clamp(decimals, 0, Decimal::kMaxScale));
    mask_ = std::string(static_cast<std::size_t>(std::max(integers, 0)), '9');
    if (d > 0) mask_ += "." + std::string(d, '9');
  }
  // Only the first '.' splits integers from decimals; a later '.' is kept as a literal.
  bool after_point = false;
  for (std::size_t i = 0; i < mask_.size(); ++i) {
    const char m = mask_[i];
    if (m == '.' && !after_point) {
      after_point = true;
    } else if (m == '9' || m == '#') {
      // Decimal::kMaxScale bounds the decimals; more are kept as literals.
      if (!after_point)
        int_slots_.push_back(static_cast<int>(i));
      else if (dec_slots_.size() < static_cast<std::size_t>(Decimal::kMaxScale))
        dec_slots_.push_back(static_cast<int>(i));
    }
  }
}

std::optional<std::string> NumberMask::render(bool negative, std::string_view int_digits,
                                              std::string_view dec_digits) const {
  std::string out = mask_;
  // Integer slots are blanked so those left without a digit show blank; every decimal slot is
  // written below.
  for (int i : int_slots_) out[static_cast<std::size_t>(i)] = ' ';
  const auto nz = int_digits.find_first_not_of('0');
  std::string_view digits = nz == std::string_view::npos ? std::string_view{} : int_digits.substr(nz);
  if (digits.empty() && !int_slots_.empty()) digits = "0";
  if (digits.size() > int_slots_.size()) return std::nullopt;

  // Digits fill the rightmost integer slots. "999,999.99" with "001234" and "50": digits "1234" go
  // to slots 2, 4, 5, 6, giving "  1,234.50".
  const std::size_t first = int_slots_.size() - digits.size();
  for (std::size_t k = 0; k < digits.size(); ++k)
    out[static_cast<std::size_t>(int_slots_[first + k])] = digits[k];
  for (std::size_t k = 0; k < dec_slots_.size(); ++k)
    out[static_cast<std::size_t>(dec_slots_[k])] = k < dec_digits.size() ? dec_digits[k] : '0';

  // The leftmost character of the number proper: its first digit, or the
  // point when there are no integer positions.
  int lead = -1;
  if (!digits.empty()) {
    lead = int_slots_[first];
  } else {
    const auto point = mask_.find('.');
    lead = point != std::string::npos ? static_cast<int>(point)
                                      : dec_slots_.empty() ? -1 : dec_slots_.front();
  }
  for (std::size_t i = 0; i < mask_.size(); ++i)
    if (mask_[i] == ',') out[i] = lead >= 0 && lead < static_cast<int>(i) && !digits.empty() ? ',' : ' ';

  if (negative) {
    const int q = lead - 1;
    if (q < 0) return std::nullopt;
    const char m = mask_[static_cast<std::size_t>(q)];
    // The minus must land on a blank digit or comma position just left of the number; "999"
    // holding 123, or a literal there, leaves no room and gives nothing.
    if ((m != '9' && m != '#' && m != ',') || out[static_cast<std::size_t>(q)] != ' ') return std::nullopt;
    out[static_cast<std::size_t>(q)] = '-';
  }
  return out;
}

// An empty template gives 'T' or 'F'; a lowercase "y" first also selects 'Y'/'N'.
char logical_char(bool value, const Picture& picture) {
  const bool yes_no = !picture.mask.empty() && ascii_upper(picture.mask[0]) == 'Y';
  return yes_no ? (value ? 'Y' : 'N') : (value ? 'T' : 'F');
}

}  // namespace kx
