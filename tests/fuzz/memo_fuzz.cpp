// A memo file as a table opens it: MemoFile::open on the bytes, then the
// text of a block the input names and of the first blocks.  With option bit
// 1 a text is then appended (dBASE III files) and must read back as written.
//
// Input: an option byte (bit 0: the file is an .FPT), the block number
// (4 bytes, little-endian), then the memo file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mem_os.h"
#include "store/xbase/memo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kx;
  if (size < 5) return 0;
  const std::uint8_t options = data[0];
  const std::uint32_t block = std::uint32_t{data[1]} | std::uint32_t{data[2]} << 8 | std::uint32_t{data[3]} << 16 |
                              std::uint32_t{data[4]} << 24;
  const std::string file(reinterpret_cast<const char*>(data) + 5, size - 5);
  const std::string name = options & 1 ? "T.FPT" : "T.DBT";
  const bool append = options & 2;
  fuzz::MemOs os;
  os.put(name, file);
  auto m = MemoFile::open(os, name, append);
  if (!m.ok()) return 0;
  MemoFile& memo = **m;
  (void)memo.read(block);
  for (std::uint32_t b = 1; b <= 3; ++b) (void)memo.read(b);
  if (append && memo.kind() == MemoFile::Kind::Dbt3) {
    std::string text = file.substr(0, 700);
    std::erase(text, '\x1A');
    auto at = memo.append(text);
    if (at.ok()) {
      auto back = memo.read(*at);
      if (!back.ok() || *back != text) __builtin_trap();
    }
  }
  return 0;
}
