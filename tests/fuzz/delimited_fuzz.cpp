// APPEND FROM ... DELIMITED into a small table with every field type (the
// memo field takes no column) and an index: the input is the text file.
// A refused text appends nothing; an accepted one appends its rows with
// their index entries, and the index checks clean against the records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mem_os.h"
#include "store/xbase/table_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kx;
  fuzz::MemOs os;
  auto a = Area::create(os, "T.DBF",
                        {{"CPF", 'C', 11, 0}, {"NOME", 'C', 20, 0}, {"VALOR", 'N', 12, 2},
                         {"NASC", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"OBS", 'M', 10, 0}},
                        Share::Exclusive, {{KeyExpr::field("CPF"), ""}});
  if (!a.ok()) __builtin_trap();
  Area& area = **a;
  os.put("IN.TXT", std::string(reinterpret_cast<const char*>(data), size));
  auto n = append_from_delimited(area, "IN.TXT");
  if (!n.ok()) {
    if (area.reccount() != 0) __builtin_trap();
    return 0;
  }
  if (area.reccount() != *n) __builtin_trap();
  auto* ix = dynamic_cast<IndexFile*>(area.active_order());
  if (ix == nullptr || !ix->check(area.table()).ok()) __builtin_trap();
  return 0;
}
