// Pictures and TRANSFORM: the picture text is parsed and a value text shown
// through it as text, and, where it reads as one, as a number (with and
// without a field's shape), a date and a logical; every template position
// is asked whether it takes each character of the value.
//
// Input: a shape byte (a field's width and decimals), the picture, "\n",
// the value text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kx;
  if (size < 1) return 0;
  const std::uint8_t s = data[0];
  NumberShape shape{1 + s % 20, s / 20 % 13};  // as an N field allows: decimals fit the width
  if (shape.decimals > 0 && shape.decimals > shape.width - 2) shape.decimals = 0;
  const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t nl = in.find('\n');
  const std::string_view text = in.substr(0, nl);
  const std::string_view value = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);

  const Picture p = Picture::parse(text);
  (void)transform(Value(value), p);
  if (auto n = Decimal::parse(value)) {
    (void)transform(Value(*n), p);
    (void)transform(Value(*n), p, shape);
  }
  if (auto d = Date::parse_dmy(value)) (void)transform(Value(*d), p);
  if (auto d = Date::parse_stored(value)) (void)transform(Value(*d), p);
  (void)transform(Value(!value.empty() && (value[0] == 'T' || value[0] == 'S')), p);
  for (char m : std::string_view(p.mask).substr(0, 32))
    for (char c : value.substr(0, 32)) (void)mask_accepts(m, static_cast<unsigned char>(c));
  return 0;
}
