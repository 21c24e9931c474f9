// The table header and one record: decode_header on the input, then
// decode_field on every field of the record that follows the header (blanks
// where the input ends first).  A value read from a C, N, D or L field and
// written back with encode_field must fill the field's width and read back
// as the same value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/xbase/dbf_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kx;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string path = "FUZZ.DBF";
  auto h = dbf::decode_header(in, path);
  if (!h.ok()) return 0;
  std::string record(in.substr(std::min<std::size_t>(h->header_size, in.size()), h->record_size));
  record.resize(h->record_size, ' ');
  for (const dbf::FieldDef& f : h->fields) {
    auto v = dbf::decode_field(f, record, path);
    if (!v.ok() || std::string_view("CNDL").find(f.type) == std::string_view::npos) continue;
    auto bytes = dbf::encode_field(f, *v);
    if (!bytes.ok()) continue;  // a number the field cannot hold again is refused, not cut
    if (bytes->size() != static_cast<std::size_t>(f.width)) __builtin_trap();
    std::string again = record;
    again.replace(f.offset, bytes->size(), *bytes);
    auto back = dbf::decode_field(f, again, path);
    if (!back.ok() || !(*back == *v)) __builtin_trap();
  }
  return 0;
}
