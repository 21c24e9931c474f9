// A ZIP archive as a restore meets it: Reader::open on the bytes, then
// next and read (at most 1 MiB a member) until the end or the first error.
// A member read without error holds no more than the limit and exactly the
// size it declares, and the CRC given back is that of the bytes delivered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mem_os.h"
#include "platform/archive/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kx;
  constexpr std::uint64_t kLimit = 1 << 20;
  fuzz::MemOs os;
  os.put("IN.ZIP", std::string(reinterpret_cast<const char*>(data), size));
  auto file = os.open("IN.ZIP", OpenMode::Read);
  if (!file.ok()) __builtin_trap();
  auto reader = zip::Reader::open(**file);
  if (!reader.ok()) return 0;
  for (;;) {
    auto entry = (*reader)->next();
    if (!entry.ok() || !*entry) return 0;
    std::uint64_t delivered = 0;
    std::uint32_t crc = 0;
    auto read = (*reader)->read(kLimit, [&](std::string_view piece) {
      delivered += piece.size();
      crc = zip::crc32(crc, piece);
      return Status();
    });
    if (!read.ok()) return 0;
    if (read->size != delivered || read->crc != crc || delivered > kLimit) __builtin_trap();
    if ((*entry)->size && *(*entry)->size != delivered) __builtin_trap();
  }
}
