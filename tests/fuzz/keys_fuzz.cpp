// Terminal input to keys, as the console adapter consumes it: decode the
// first key with more bytes possible; an incomplete sequence is decided
// again as if nothing followed.  Every answer but "incomplete" takes at
// least one byte and no more than there are, and nothing stays undecided
// once no more bytes can come.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/term/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kx;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    DecodedKey d = decode_key(rest, true);
    if (d.status == DecodedKey::Status::Incomplete) {
      d = decode_key(rest, false);
      if (d.status == DecodedKey::Status::Incomplete) __builtin_trap();
    }
    if (d.length < 1 || static_cast<std::size_t>(d.length) > rest.size()) __builtin_trap();
    rest.remove_prefix(static_cast<std::size_t>(d.length));
  }
  return 0;
}
