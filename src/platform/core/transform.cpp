// TRANSFORM: the text a value shows through a picture.
#include <algorithm>
#include <stdexcept>

#include "platform/core/cp850.h"
#include "platform/core/picture.h"

namespace kx {
namespace {

void swap_point_and_comma(std::string& s) {
  // Both characters are swapped in one pass, so each character changes at most once.
  for (char& c : s) c = c == '.' ? ',' : c == ',' ? '.' : c;
}

std::string transform_number(const Decimal& value, const Picture& p,
                             std::optional<NumberShape> shape) {
  // The mask is built from the picture, the shape and the value's own scale.
  const NumberMask mask(p, shape, value.scale());
  const std::string no_fit(static_cast<std::size_t>(mask.width()), '*');
  Decimal rounded;
  try {
    // Rounding to the mask's decimals can overflow, and then the field shows asterisks.
    rounded = value.with_scale(mask.decimals());
  } catch (const std::overflow_error&) {
    return no_fit;  // more digits than 128 bits hold at the template's decimals
  }
  // The zero test runs after rounding, so 0.004 shown with two decimals is blank.
  if (p.blank_zero && rounded.is_zero()) return std::string(static_cast<std::size_t>(mask.width()), ' ');

  // Digits come from the absolute value; the sign goes to render separately.
  const std::string digits = rounded.abs().to_string();  // "1234.50", "0.05", "12"
  const auto point = digits.find('.');
  const std::string_view all(digits);
  const auto int_part = all.substr(0, point);
  const auto dec_part = point == std::string::npos ? std::string_view{} : all.substr(point + 1);

  auto out = mask.render(rounded.sign() < 0, int_part, dec_part);
  if (!out) return no_fit;
  // The swap runs after rendering, so the mask's separators are swapped too.
  if (p.european) swap_point_and_comma(*out);
  if (p.left_align) {
    const auto lead = out->find_first_not_of(' ');
    // Leading blanks move to the end, so the width stays the same.
    if (lead != std::string::npos && lead > 0) *out = out->substr(lead) + std::string(lead, ' ');
  }
  // CR is added only for positive values and DB only for negative ones, after alignment, so the
  // text grows by 3. Zero gets neither.
  if (p.credit && rounded.sign() > 0) *out += " CR";
  if (p.debit && rounded.sign() < 0) *out += " DB";
  return *out;
}

std::string transform_text(const std::string& text, const Picture& p) {
  std::string out;
  if (p.mask.empty()) {
    out = p.upper ? cp850::upper(text) : text;
  } else {
    out = p.mask;
    // The characters the slots take, in order; a literal replaces (or, with
    // @R, sits between) characters.
    std::string chars;
    std::size_t next = 0;  // the value's next character under @R
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (!is_mask_slot(p.mask[i])) continue;
      // Without @R, slot i takes the value's character i, so literal positions use up characters.
      // With @R, slots take the value's characters one after another.
      const std::size_t from = p.insert ? next++ : i;
      chars += from < text.size() ? text[from] : ' ';
    }
    if (aligns_right(p)) chars = align_right(chars);
    std::size_t k = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const char m = p.mask[i];
      if (!is_mask_slot(m)) continue;
      auto c = static_cast<unsigned char>(chars[k++]);
      // '!' uppercases its own slot even without the upper flag.
      if (p.upper || m == '!') c = cp850::upper(c);
      out[i] = static_cast<char>(c);
    }
  }
  // A positive scroll width cuts the text to that length.
  if (p.scroll && *p.scroll > 0 && out.size() > static_cast<std::size_t>(*p.scroll))
    out.resize(static_cast<std::size_t>(*p.scroll));
  return out;
}

}  // namespace

std::string transform(const Value& value, const Picture& picture, std::optional<NumberShape> shape) {
  switch (value.type()) {
    case Type::N:
      return transform_number(value.number(), picture, shape);
    case Type::D:
      // Dates ignore the picture.
      return value.date().dmy();
    case Type::L:
      return std::string(1, logical_char(value.logical(), picture));
    case Type::C:
    case Type::M:
      break;
  }
  return transform_text(value.text(), picture);
}

std::string transform(const Value& value, std::string_view picture, std::optional<NumberShape> shape) {
  // The picture text is parsed again on every call.
  return transform(value, Picture::parse(picture), shape);
}

}  // namespace kx
