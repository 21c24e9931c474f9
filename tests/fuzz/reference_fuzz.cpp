// The decoders of the reference lists and help texts: the first byte picks
// the table, the rest is the file.  An accepted list has rows that each
// field can hold, with unique keys, and encodes to a text that decodes to
// the same rows; a help source gives names of at most 10 characters.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "store/catalog_fields.h"
#include "store/reference_data.h"
#include "store/xbase/dbf_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kx;
  if (size == 0) return 0;
  static const int tables[] = {46, 47, 48, 49, 51, 54, 55, 58, 59, 60, 61, 62, 64, 65, 66, 69, 75};
  const int table = tables[data[0] % std::size(tables)];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 0x80) {
    auto h = decode_help_source(text);
    if (h.ok())
      for (const HelpEntry& e : *h)
        if (e.name.empty() || e.name.size() > 10) __builtin_trap();
    return 0;
  }
  auto r = decode_reference_csv(table, text, TitleLine::Optional);
  if (!r.ok()) return 0;
  const TableDecl* decl = table_decl(table);
  std::set<std::string> keys;
  for (const RefRow& row : r->rows) {
    if (row.size() != decl->fields.size()) __builtin_trap();
    for (std::size_t i = 0; i < row.size(); ++i)
      if (!dbf::encode_field(decl->fields[i], row[i]).ok()) __builtin_trap();
    if (!keys.insert(row_key(table, row)).second) __builtin_trap();
  }
  auto again = decode_reference_csv(table, encode_reference_csv(table, *r), TitleLine::Optional);
  if (!again.ok() || again->rows != r->rows) __builtin_trap();
  return 0;
}
