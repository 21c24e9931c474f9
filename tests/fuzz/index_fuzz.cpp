// An index file with the table it indexes, taken as `korvex dbf --check`
// takes them: the table opened, the key expression read from the index
// header, parsed and bound to the table, the index opened, walked (the leaf
// chain first to last, last to first, a lower bound) and checked page by
// page against the records.  With option bit 2, entries of the first
// records are then erased and inserted again, and a new one inserted and
// erased: an index that checked clean must check clean after that, and
// again when closed and opened anew.
//
// Input: an option byte, the table's length (4 bytes, little-endian), the
// table (.DBF), then the index file.  Option bit 0 puts right the checksums
// of the index header and pages first, so that changed bytes reach the
// structure behind them; bit 1 opens the table shared (the index then locks
// and reads its header around every use).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mem_os.h"
#include "store/xbase/index_file.h"
#include "store/xbase/index_layout.h"

namespace {

using namespace kx;

void fix_checksums(std::string& ix) {
  using namespace index_layout;
  if (ix.size() >= kHeaderBytes) put32(ix.data() + H_SUM, checksum(ix.data(), kHeaderBytes, H_SUM));
  for (std::size_t at = kPage; at + kPage <= ix.size(); at += kPage)
    put32(ix.data() + at + P_SUM, checksum(ix.data() + at, kPage, P_SUM));
}

// Walks the whole order both ways; stops at the first failure.
void walk(IndexFile& ix) {
  if (!ix.begin_read().ok()) return;
  auto e = ix.first();
  for (int steps = 0; steps < 4000 && e.ok() && e->has_value(); ++steps) e = ix.after(**e);
  e = ix.last();
  for (int steps = 0; steps < 4000 && e.ok() && e->has_value(); ++steps) e = ix.before(**e);
  (void)ix.lower_bound(std::string(ix.key().length() / 2, 'M'));
  (void)ix.end_read();
}

// Erases and inserts again the entries of the first records, then inserts
// and erases one more.  False when a step fails.
bool change(IndexFile& ix, Table& table) {
  if (!ix.begin_write().ok()) return false;
  bool ok = true;
  for (std::uint32_t r = 1; ok && r <= std::min<std::uint32_t>(table.count(), 3); ++r) {
    auto rec = table.read(r);
    if (!rec.ok()) {
      ok = false;
      break;
    }
    const std::string e = make_entry(ix.key_of(*rec), r);
    ok = ix.erase(e).ok() && ix.insert(e).ok();
  }
  const std::string extra = make_entry(std::string(ix.key().length(), 'K'), table.count() + 1);
  ok = ok && ix.insert(extra).ok() && ix.erase(extra).ok();
  return ix.end_write(Order::kSameCount).ok() && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::uint8_t options = data[0];
  const std::size_t table_len = std::min<std::size_t>(
      size - 5, std::uint32_t{data[1]} | std::uint32_t{data[2]} << 8 | std::uint32_t{data[3]} << 16 |
                    std::uint32_t{data[4]} << 24);
  const char* bytes = reinterpret_cast<const char*>(data) + 5;
  std::string index(bytes + table_len, size - 5 - table_len);
  if (options & 1) fix_checksums(index);
  fuzz::MemOs os;
  os.put("T.DBF", std::string(bytes, table_len));
  os.put("T.CDX", std::move(index));

  auto t = Table::open(os, "T.DBF", options & 2 ? Share::Shared : Share::Exclusive);
  if (!t.ok()) return 0;
  Table& table = **t;
  auto text = IndexFile::expression_of(os, "T.CDX");
  if (!text.ok()) return 0;
  auto expr = KeyExpr::parse(*text);
  if (!expr.ok()) return 0;
  auto key = BoundKey::bind(*expr, table.header());
  if (!key.ok()) return 0;
  auto ix = IndexFile::open(os, "T.CDX", *key, table);
  if (!ix.ok()) return 0;
  walk(**ix);
  const bool clean = (*ix)->check(table).ok();
  if (!(options & 4)) return 0;
  const bool changed = change(**ix, table);
  if (clean && changed && !(*ix)->check(table).ok()) __builtin_trap();
  const bool closed = (*ix)->close().ok();
  if (clean && changed && closed) {
    auto again = IndexFile::open(os, "T.CDX", *key, table);
    if (!again.ok() || !(*again)->check(table).ok()) __builtin_trap();
  }
  return 0;
}
