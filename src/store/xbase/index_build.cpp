// Building index files from a table, checking them, and reading the key
// text of one that was not opened.
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "platform/os/paths.h"
#include "store/xbase/index_file.h"
#include "store/xbase/index_layout.h"

namespace kx {

using namespace index_layout;

// Reads the records in chunks of 4096 through read_many and cuts each record's slice of
// record_size bytes out of the chunk at i * rs. It evaluates the key on that slice and pairs it
// with its record number, which counts from 1, through make_entry. The second build then sorts the
// entries and writes them.
Result<std::unique_ptr<IndexFile>> IndexFile::build(Os& os, const std::string& path, const BoundKey& key,
                                                    Table& table) {
  if (!table.exclusive())
    return Status(StatusCode::Invalid, "rebuild index", path, 0, "needs the table opened exclusively");
  // Every record's entry.
  std::vector<std::string> entries;
  entries.reserve(table.count());
  const std::uint32_t chunk = 4096;
  const std::size_t rs = table.header().record_size;
  std::string k;
  for (std::uint32_t first = 1; first <= table.count(); first += chunk) {
    // This is the size of the last, shorter chunk. For example, with 10000 records the chunk at
    // 8193 holds min(4096, 10000 - 8193 + 1) = 1808 records.
    const std::uint32_t n = std::min<std::uint32_t>(chunk, table.count() - first + 1);
    auto recs = table.read_many(first, n);
    if (!recs.ok()) return recs.status();
    for (std::uint32_t i = 0; i < n; ++i) {
      key.eval_into(std::string_view(*recs).substr(i * rs, rs), k);
      entries.push_back(make_entry(k, first + i));
    }
  }
  return build(os, path, key, table, std::move(entries));
}

// Lays out the whole tree bottom-up in a memory image and writes it to the scratch file path +
// "~". It then syncs that file, renames it over path and syncs the folder, so path names either
// the old file or the complete new one. Each entry must be key length + 4 bytes, because exactly
// that many bytes are copied from each.
Result<std::unique_ptr<IndexFile>> IndexFile::build(Os& os, const std::string& path, const BoundKey& key,
                                                    Table& table, std::vector<std::string> entries) {
  if (!table.exclusive())
    return Status(StatusCode::Invalid, "rebuild index", path, 0, "needs the table opened exclusively");
  const std::size_t elen = key.length() + 4;
  // Leaves are filled in sorted order and the leaf chain is taken as ordered, which check and the
  // searches rely on.
  std::sort(entries.begin(), entries.end());

  IndexFile shape(nullptr, key, false);
  // Leaves are filled to 7/8 of capacity, so later inserts find room before insert has to split.
  // For example, leaf_cap_ 100 gives a fill of 100 - 12 = 88. The fill is at least 1, so the
  // division below never divides by zero.
  const std::size_t fill = std::max<std::size_t>(1, shape.leaf_cap_ - shape.leaf_cap_ / 8);
  std::string file(kPage, '\0');  // page 0: the header, written last
  struct Child {
    std::string first;
    std::uint32_t page;
  };
  std::vector<Child> level;
  auto start_page = [&](char type) {
    // Pages are appended in order, so a page's number is its offset in the image divided by kPage.
    const std::uint32_t no = static_cast<std::uint32_t>(file.size() / kPage);
    file.append(kPage, '\0');
    file[no * kPage + P_TYPE] = type;
    return no;
  };
  // This is a ceiling division with at least one leaf, so an empty table still gets an empty leaf
  // to serve as root and first leaf. For example, 1000 entries at a fill of 88 give 12 leaves.
  const std::size_t leaves = std::max<std::size_t>(1, (entries.size() + fill - 1) / fill);
  for (std::size_t l = 0; l < leaves; ++l) {
    const std::uint32_t no = start_page(kLeaf);
    char* p = file.data() + std::size_t{no} * kPage;
    const std::size_t b = l * fill, e = std::min(entries.size(), b + fill);
    for (std::size_t i = b; i < e; ++i) std::memcpy(p + P_DATA + (i - b) * elen, entries[i].data(), elen);
    put16(p + P_COUNT, static_cast<std::uint16_t>(e - b));
    // Leaves take the consecutive pages 1..leaves because nothing else is appended before them.
    // Their neighbours are therefore no - 1 and no + 1, and first_leaf_ = 1 below depends on this.
    put32(p + P_PREV, l == 0 ? 0 : no - 1);
    put32(p + P_NEXT, l + 1 == leaves ? 0 : no + 1);
    // Each page's first entry becomes its separator one level up. An empty leaf gets an all-zero
    // separator.
    level.push_back({b < e ? entries[b] : std::string(elen, '\0'), no});
  }
  // A branch holds at least 2 children, so each level has fewer pages than the one below and the
  // loop ends. With a single leaf no branch is written, and page 1 is the root.
  const std::size_t bfill = std::max<std::size_t>(2, shape.branch_cap_ - shape.branch_cap_ / 8);
  while (level.size() > 1) {
    std::vector<Child> up;
    for (std::size_t b = 0; b < level.size(); b += bfill) {
      const std::size_t e = std::min(level.size(), b + bfill);
      const std::uint32_t no = start_page(kBranch);
      char* p = file.data() + std::size_t{no} * kPage;
      for (std::size_t i = b; i < e; ++i) {
        // A branch slot is the elen-byte separator followed by the child's 4-byte page number.
        std::memcpy(p + P_DATA + (i - b) * (elen + 4), level[i].first.data(), elen);
        put32(p + P_DATA + (i - b) * (elen + 4) + elen, level[i].page);
      }
      put16(p + P_COUNT, static_cast<std::uint16_t>(e - b));
      up.push_back({level[b].first, no});
    }
    level = std::move(up);
  }
  // The checksums are computed only after each page's contents are final. Page 0 gets its checksum
  // from write_header.
  for (std::size_t no = 1; no < file.size() / kPage; ++no) {
    char* p = file.data() + no * kPage;
    put32(p + P_SUM, checksum(p, kPage, P_SUM));
  }

  const std::string scratch = path + "~";
  (void)os.unlink(scratch);
  auto f = os.open(scratch, OpenMode::CreateExclusive);
  if (!f.ok()) return f.status();
  // The new object's fields describe the image just written, so write_header produces a matching
  // header. records_ and generation_ tie the index to this table, and open later compares them
  // with the table.
  std::unique_ptr<IndexFile> ix(new IndexFile(std::move(*f), key, false));
  ix->root_ = level[0].page;
  ix->first_leaf_ = 1;
  ix->pages_ = static_cast<std::uint32_t>(file.size() / kPage);
  ix->entries_ = static_cast<std::uint32_t>(entries.size());
  ix->records_ = table.count();
  ix->generation_ = table.header().generation;
  ix->record_size_ = table.header().record_size;
  ix->counter_ = 1;
  ix->known_ = true;
  // The pages are written first and the header after them, and both are synced before the rename
  // makes the file visible as path.
  if (Status s = ix->file_->write_at(kPage, std::string_view(file).substr(kPage)); !s.ok()) return s;
  if (Status s = ix->write_header(); !s.ok()) return s;
  if (Status s = ix->file_->sync(); !s.ok()) return s;
  if (Status s = os.rename(scratch, path); !s.ok()) return s;
  if (Status s = os.sync_dir(folder_of(path).empty() ? "." : folder_of(path)); !s.ok()) return s;
  return ix;
}

// Reads only the header and returns its expression text. It needs no key and builds no IndexFile.
// The magic and checksum are verified first, and a checksum mismatch that comes with a different
// format number is reported as another format version.
Result<std::string> IndexFile::expression_of(Os& os, const std::string& path) {
  auto f = os.open(path, OpenMode::Read);
  if (!f.ok()) return f.status();
  char h[kHeaderBytes];
  auto n = (*f)->read_at(0, h, sizeof h);
  if (!n.ok()) return n.status();
  if (*n != sizeof h || std::memcmp(h, kMagic, sizeof kMagic) != 0)
    return corrupt(path, "not an index file of ours, or its header is damaged");
  if (get32(h + H_SUM) != checksum(h, sizeof h, H_SUM))
    return corrupt(path, get16(h + H_FORMAT) != kFormat
                             ? "index of another format version (foreign: the next opening builds it again)"
                             : "index header damaged");
  const std::size_t len = get16(h + H_EXPRLEN);
  // The stored length is bounded by the header's space, so the copy below stays within h.
  if (len > kHeaderBytes - H_EXPR) return corrupt(path, "index header damaged");
  return std::string(h + H_EXPR, len);
}

// ---- Check ----------------------------------------------------------------------

Status IndexFile::check(Table& table, bool against_records) {
  // The walk reads under begin_read. Guard runs end_read on every return path below.
  if (Status s = begin_read(); !s.ok()) return s;
  struct Guard {
    IndexFile* ix;
    ~Guard() { (void)ix->end_read(); }
  } guard{this};
  // The tree: every page reachable once, ordered, separators bounding children.
  std::vector<std::string> chain;
  std::set<std::uint32_t> seen;
  struct Walk {
    IndexFile& ix;
    std::set<std::uint32_t>& seen;
    // Walks depth-first, with lo an inclusive and hi an exclusive bound taken from the parent's
    // separators; a null pointer means no bound. The seen set reports a page reached twice, which
    // also catches cycles, and leaf_depth holds the depth of the first leaf so that every other
    // leaf can be compared with it.
    Status visit(std::uint32_t no, const std::string* lo, const std::string* hi, int depth, int& leaf_depth) {
      if (!seen.insert(no).second) return corrupt(ix.path(), "index page " + std::to_string(no) + " reached twice");
      auto p = ix.page(no);
      if (!p.ok()) return p.status();
      const std::string pg = **p;
      const std::size_t count = get16(pg.data() + P_COUNT);
      if (pg[P_TYPE] == kLeaf) {
        if (leaf_depth < 0) leaf_depth = depth;
        if (leaf_depth != depth) return corrupt(ix.path(), "index leaves at different depths");
        for (std::size_t i = 0; i < count; ++i) {
          std::string_view e(pg.data() + P_DATA + i * ix.elen_, ix.elen_);
          if ((lo && e < *lo) || (hi && e >= *hi) ||
              (i > 0 && e <= std::string_view(pg.data() + P_DATA + (i - 1) * ix.elen_, ix.elen_)))
            return corrupt(ix.path(), "index page " + std::to_string(no) + " out of order");
        }
        return {};
      }
      const std::size_t slot = ix.elen_ + 4;
      for (std::size_t i = 0; i < count; ++i) {
        // Child i is bounded by its own separator and the next one. Child 0 instead takes the
        // parent's lower bound, and the last child takes the parent's upper bound.
        std::string s_lo = i == 0 ? (lo ? *lo : std::string()) : pg.substr(P_DATA + i * slot, ix.elen_);
        const bool has_hi = i + 1 < count;
        std::string s_hi = has_hi ? pg.substr(P_DATA + (i + 1) * slot, ix.elen_) : (hi ? *hi : std::string());
        if (has_hi && !s_lo.empty() && s_hi <= s_lo && i > 0)
          return corrupt(ix.path(), "index page " + std::to_string(no) + " out of order");
        const bool lo_set = i > 0 || lo != nullptr, hi_set = has_hi || hi != nullptr;
        if (Status s = visit(get32(pg.data() + P_DATA + i * slot + ix.elen_), lo_set ? &s_lo : nullptr,
                             hi_set ? &s_hi : nullptr, depth + 1, leaf_depth);
            !s.ok())
          return s;
      }
      return {};
    }
  } walk{*this, seen};
  int leaf_depth = -1;
  if (Status s = walk.visit(root_, nullptr, nullptr, 0, leaf_depth); !s.ok()) return s;
  // The leaf chain from the first leaf gives every entry in order.
  std::uint32_t leaf = first_leaf_, prev = 0;
  // Follows next pointers from first_leaf_. Each leaf's prev must name the leaf just visited.
  while (leaf != 0) {
    auto p = page(leaf);
    if (!p.ok()) return p.status();
    const std::string& pg = **p;
    if (pg[P_TYPE] != kLeaf || get32(pg.data() + P_PREV) != prev) return corrupt(path(), "index leaf chain damaged");
    for (std::size_t i = 0; i < get16(pg.data() + P_COUNT); ++i) chain.push_back(pg.substr(P_DATA + i * elen_, elen_));
    prev = leaf;
    leaf = get32(pg.data() + P_NEXT);
    // Stops once more entries have been gathered than the header counts plus one, so a chain that
    // loops back does not run forever. The count check below then reports it.
    if (chain.size() > entries_ + 1u) break;
  }
  if (!std::is_sorted(chain.begin(), chain.end())) return corrupt(path(), "index leaf chain out of order");
  if (chain.size() != entries_) return corrupt(path(), "index entry count differs from its header");
  if (!against_records) return {};
  // The table: one entry per record, with the record's key.
  std::vector<std::string> want;
  want.reserve(table.count());
  // Reads the table record by record and builds the entries the index should hold, sorted the same
  // way, for an exact comparison.
  for (std::uint32_t r = 1; r <= table.count(); ++r) {
    auto rec = table.read(r);
    if (!rec.ok()) return rec.status();
    want.push_back(make_entry(key_.eval(*rec), r));
  }
  std::sort(want.begin(), want.end());
  if (want != chain) {
    std::size_t i = 0;
    while (i < want.size() && i < chain.size() && want[i] == chain[i]) ++i;
    // i is the first differing position. If the table's list ran out first, the index's extra
    // entry names the record. For example, with 3 expected entries and 4 in the chain, equal
    // through index 2, i is 3 and r comes from chain[3].
    const std::uint32_t r = i < want.size() ? entry_recno(want[i]) : entry_recno(chain[i]);
    return corrupt(path(), "index entries differ from the table at record " + std::to_string(r));
  }
  return {};
}

}  // namespace kx
