/*
 * Keeps a B+ tree of fixed-size entries (key bytes plus 4 bytes) in pages: page 0 holds a
 * checksummed header, and leaves are linked both ways in entry order. Pages read are kept in
 * cache_, and changed page numbers in dirty_, until write_dirty writes them with fresh checksums.
 * On a shared table, reads run between begin_read and end_read, under a shared lock on the index
 * range or without one while the header's counter still matches the cache. Changes run between
 * begin_write or begin_append and end_write, under an exclusive lock: the header is marked
 * changing, the pages are written, and then the header is rewritten clean with the counter
 * advanced. Searches descend the branches to a leaf and then walk the leaf chain.
 */
#include "store/xbase/index_file.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "platform/os/paths.h"
#include "store/xbase/index_layout.h"
#include "store/xbase/lock_layout.h"

namespace kx {

// The page layout and the class must agree on one page size.
static_assert(index_layout::kPage == IndexFile::kPageSize, "one page size for the layout and the file");

using namespace index_layout;

// Removes the name's extension, from its last dot, off the end of the path, then appends suffix
// and the extension. The extension is ".cdx" if the name ends in a lower-case letter and ".CDX"
// otherwise. For example, a name X.dbf with suffix "2" gives X2.cdx in the same folder.
std::string index_path_of(const std::string& table_path, std::string_view suffix) {
  const std::string name = TIRA_DIR(table_path);
  const std::size_t dot = name.rfind('.');
  std::string base = table_path.substr(0, table_path.size() - (dot == std::string::npos ? 0 : name.size() - dot));
  const bool lower = !name.empty() && std::islower(static_cast<unsigned char>(name.back()));
  return base + std::string(suffix) + (lower ? ".cdx" : ".CDX");
}

IndexFile::IndexFile(std::unique_ptr<File> f, BoundKey key, bool shared)
    : file_(std::move(f)), key_(std::move(key)), shared_(shared), elen_(key_.length() + 4) {
  // These capacities count how many entries, or separator-plus-page slots, fit after P_DATA in one
  // page.
  leaf_cap_ = (kPage - P_DATA) / elen_;
  branch_cap_ = (kPage - P_DATA) / (elen_ + 4);
}

IndexFile::~IndexFile() {
  if (file_) (void)close();
}

// When the shared prefix is equal, the shorter side sorts first. A target longer than an entry,
// such as last()'s elen + 1 bytes of 0xFF, therefore sorts after every entry it starts with.
int IndexFile::cmp(const char* e, std::string_view t) const {
  const std::size_t n = std::min(elen_, t.size());
  const int c = std::memcmp(e, t.data(), n);
  if (c != 0) return c;
  return elen_ < t.size() ? -1 : elen_ > t.size() ? 1 : 0;
}

// Returns the first position whose entry is >= t, while leaf_upper returns the first position
// whose entry is > t. For example, in [a, b, b, c] with t = b, leaf_lower gives 1 and leaf_upper
// gives 3.
std::size_t IndexFile::leaf_lower(const std::string& p, std::string_view t) const {
  std::size_t lo = 0, hi = get16(p.data() + P_COUNT);
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (cmp(p.data() + P_DATA + mid * elen_, t) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

std::size_t IndexFile::leaf_upper(const std::string& p, std::string_view t) const {
  std::size_t lo = 0, hi = get16(p.data() + P_COUNT);
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (cmp(p.data() + P_DATA + mid * elen_, t) <= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// ---- Header ---------------------------------------------------------------

bool IndexFile::seen_sound(const char* h) const {
  // A header byte-identical to the last one verified needs no new checksum computation.
  return sound_header_.size() == kHeaderBytes && std::memcmp(h, sound_header_.data(), kHeaderBytes) == 0;
}

// With state_only set, the format, page size and key checks are skipped; the reads under a lock
// use this form. A header marked changing is refused unless this object itself has a change under
// way on an index that is not shared.
Status IndexFile::read_header(bool state_only) {
  char h[kHeaderBytes];
  auto n = file_->read_at(0, h, sizeof h);
  if (!n.ok()) return n.status();
  if (*n != sizeof h) return corrupt(path(), "index file cut short");
  if (!seen_sound(h)) {
    if (std::memcmp(h, kMagic, sizeof kMagic) != 0) return corrupt(path(), "not an index file of ours (foreign)");
    if (get32(h + H_SUM) != checksum(h, sizeof h, H_SUM))
      return corrupt(path(), get16(h + H_FORMAT) != kFormat ? "index of another format version (foreign)"
                                                             : "index header damaged");
  }
  // The remembered copy is cleared first, so a header rejected below is not taken as verified next
  // time.
  sound_header_.clear();
  const std::uint64_t counter = get64(h + H_COUNTER);
  if (!state_only) {
    if (get16(h + H_FORMAT) != kFormat || get16(h + H_PAGE) != kPage)
      return corrupt(path(), "index of another format version (foreign)");
    const std::size_t elen = std::size_t{get16(h + H_EXPRLEN)};
    if (elen > kHeaderBytes - H_EXPR) return corrupt(path(), "index header damaged");
    if (std::string(h + H_EXPR, elen) != key_.expr().text() || get16(h + H_KEYLEN) != key_.length() ||
        h[H_KEYTYPE] != key_.type())
      return corrupt(path(), "index of another key: " + std::string(h + H_EXPR, elen) + " (foreign)");
  }
  if (static_cast<unsigned char>(h[H_STATE]) != kClean && !(changing_ && !shared_))
    return corrupt(path(), "index damaged: a change to it was cut off");
  // The cache is dropped when another writer has published since the pages were read, or when
  // nothing is known yet.
  if (counter != counter_ || !known_) {
    cache_.clear();
    dirty_.clear();
    hint_leaf_ = 0;
  }
  counter_ = counter;
  root_ = get32(h + H_ROOT);
  pages_ = get32(h + H_PAGES);
  records_ = get32(h + H_RECORDS);
  entries_ = get32(h + H_ENTRIES);
  generation_ = get32(h + H_GENERATION);
  record_size_ = get16(h + H_RECSIZE);
  first_leaf_ = get32(h + H_FIRST);
  known_ = true;
  // Root and first leaf must lie within 1..pages_-1, because page 0 is the header.
  if (root_ == 0 || root_ >= pages_ || first_leaf_ == 0 || first_leaf_ >= pages_)
    return corrupt(path(), "index header damaged");
  sound_header_.assign(h, sizeof h);
  return {};
}

Status IndexFile::write_header() {
  // Only the checksummed part is written: the rest of page 0 stays zero.
  char h[kHeaderBytes] = {};
  std::memcpy(h, kMagic, sizeof kMagic);
  put16(h + H_FORMAT, kFormat);
  put16(h + H_PAGE, static_cast<std::uint16_t>(kPage));
  put16(h + H_KEYLEN, static_cast<std::uint16_t>(key_.length()));
  h[H_KEYTYPE] = key_.type();
  h[H_STATE] = static_cast<char>(changing_ ? kChanging : kClean);
  put64(h + H_COUNTER, counter_);
  put32(h + H_ROOT, root_);
  put32(h + H_PAGES, pages_);
  put32(h + H_RECORDS, records_);
  put32(h + H_ENTRIES, entries_);
  put32(h + H_GENERATION, generation_);
  put16(h + H_RECSIZE, record_size_);
  const std::string& text = key_.expr().text();
  put16(h + H_EXPRLEN, static_cast<std::uint16_t>(text.size()));
  put32(h + H_FIRST, first_leaf_);
  // The expression is cut to the space left in the header, while H_EXPRLEN still records its full
  // length.
  std::memcpy(h + H_EXPR, text.data(), std::min(text.size(), kHeaderBytes - H_EXPR));
  put32(h + H_SUM, checksum(h, kHeaderBytes, H_SUM));
  // If the write fails, no copy is left for seen_sound to match.
  sound_header_.clear();
  if (Status s = file_->write_at(0, std::string_view(h, kHeaderBytes)); !s.ok()) return s;
  sound_header_.assign(h, kHeaderBytes);
  return {};
}

// ---- Pages ----------------------------------------------------------------

Result<std::string*> IndexFile::page(std::uint32_t no) {
  // Lock discipline: on a shared table, pages are read under the index lock.
  assert(!shared_ || reads_ > 0 || writes_ > 0);
  // A cached page is returned without I/O or locking. On a miss during an optimistic read, the
  // shared lock is taken first, and that may end in a restart.
  auto it = cache_.find(no);
  if (it != cache_.end()) return &it->second;
  if (optimistic_)
    if (Status s = lock_for_read(); !s.ok()) return s;
  if (no == 0 || no >= pages_) return corrupt(path(), "index page " + std::to_string(no) + " out of range");
  std::string p(kPage, '\0');
  if (Status s = file_->read_exact(std::uint64_t{no} * kPage, p.data(), kPage); !s.ok())
    return corrupt(path(), "index page " + std::to_string(no) + " cut short");
  const std::size_t count = get16(p.data() + P_COUNT);
  // A page is refused on a bad checksum, an unknown type, a count above its type's capacity, or an
  // empty branch. Descent needs at least child 0 in every branch.
  if (get32(p.data() + P_SUM) != checksum(p.data(), kPage, P_SUM) ||
      (p[P_TYPE] != kLeaf && p[P_TYPE] != kBranch) ||
      count > (p[P_TYPE] == kLeaf ? leaf_cap_ : branch_cap_) || (p[P_TYPE] == kBranch && count == 0))
    return corrupt(path(), "index page " + std::to_string(no) + " damaged");
  return &cache_.emplace(no, std::move(p)).first->second;
}

std::string* IndexFile::new_page(char type) {
  // The page takes the next number past the end. insert_or_assign replaces any cached page left
  // under that number.
  const std::uint32_t no = pages_++;
  std::string p(kPage, '\0');
  p[P_TYPE] = type;
  dirty_.insert(no);
  return &cache_.insert_or_assign(no, std::move(p)).first->second;
}

Status IndexFile::write_dirty() {
  for (std::uint32_t no : dirty_) {
    std::string& p = cache_.at(no);
    // The checksum is recomputed right before the write, so every edit since the page was cached
    // is covered. If a write fails, dirty_ keeps all its numbers.
    put32(p.data() + P_SUM, checksum(p.data(), kPage, P_SUM));
    if (Status s = file_->write_at(std::uint64_t{no} * kPage, p); !s.ok()) return s;
  }
  dirty_.clear();
  return {};
}

// ---- Locks and publishing -----------------------------------------------------

bool IndexFile::unchanged_on_disk() {
  // Returns false on a failed or short read, on a changing mark, or on a counter other than the
  // cached one. Otherwise it verifies the header by equality with the verified copy, or else by
  // magic and checksum.
  char h[kHeaderBytes];
  auto n = file_->read_at(0, h, sizeof h);
  if (!n.ok() || *n != sizeof h || static_cast<unsigned char>(h[H_STATE]) != kClean ||
      get64(h + H_COUNTER) != counter_)
    return false;
  if (seen_sound(h)) return true;
  return std::memcmp(h, kMagic, sizeof kMagic) == 0 && get32(h + H_SUM) == checksum(h, sizeof h, H_SUM);
}

Status IndexFile::lock_for_read() {
  // On a failure nothing stays locked and the read remains "optimistic", so
  // its end releases nothing.
  if (Status s = file_->lock(locks::kIndex, locks::kIndexLength, LockKind::Shared, LockWait::Wait); !s.ok())
    return s;
  // The pages already used came from the cached version: if another
  // terminal changed the index meanwhile, mixing in its pages would be wrong.
  if (!unchanged_on_disk()) {
    (void)file_->unlock(locks::kIndex, locks::kIndexLength);
    // navigate recognises this status with is_restart and repeats its step under the lock.
    return Status(StatusCode::Busy, kRestartOp, path());
  }
  optimistic_ = false;
  return {};
}

Status IndexFile::begin_read() {
  // Only the outermost read does any work; reads_ is counted even when the function returns early.
  // While a write is under way, its exclusive lock already covers the read.
  if (!shared_ || reads_++ > 0 || writes_ > 0) return {};
  // The change check: when the header still has the counter of the cached
  // pages, a read within them needs no lock (a writer publishes pages
  // before the header's new counter, under its exclusive lock).
  if (known_ && !cache_.empty() && unchanged_on_disk()) {
    optimistic_ = true;
    return {};
  }
  if (Status s = file_->lock(locks::kIndex, locks::kIndexLength, LockKind::Shared, LockWait::Wait); !s.ok()) {
    --reads_;
    return s;
  }
  // Re-reading the header under the lock refreshes root, pages and counts. If another writer
  // published, the cache is dropped.
  Status s = read_header(true);
  if (!s.ok()) {
    --reads_;
    (void)file_->unlock(locks::kIndex, locks::kIndexLength);
  }
  return s;
}

Status IndexFile::end_read() {
  // Only the last read of the nesting releases, and nothing is released while a write holds the
  // range. An optimistic read took no lock.
  if (!shared_ || reads_ == 0 || --reads_ > 0 || writes_ > 0) return {};
  if (optimistic_) {
    optimistic_ = false;
    return {};
  }
  return file_->unlock(locks::kIndex, locks::kIndexLength);
}

Status IndexFile::begin_write() {
  // Nested writes only count. The lock and the changing mark come from the first one.
  if (writes_++ > 0) return {};
  optimistic_ = false;  // the write's lock covers the read under way; end_read releases it
  if (shared_) {
    if (Status s = file_->lock(locks::kIndex, locks::kIndexLength, LockKind::Exclusive, LockWait::Wait); !s.ok()) {
      --writes_;
      return s;
    }
    if (Status s = read_header(true); !s.ok()) {
      --writes_;
      // On failure, the range goes back to the shared lock an enclosing read holds, or is released
      // if there is none.
      if (reads_ > 0) (void)file_->lock(locks::kIndex, locks::kIndexLength, LockKind::Shared, LockWait::Wait);
      else (void)file_->unlock(locks::kIndex, locks::kIndexLength);
      return s;
    }
  }
  if (!changing_) {
    changing_ = true;
    // The changing mark reaches disk before any page, so a crash mid-change leaves a header that
    // read_header refuses.
    if (Status s = write_header(); !s.ok()) return s;
  }
  return {};
}

// An append on a shared table writes no "changing" mark first: its record
// is in the table before any index page is written, so a crash in between
// leaves the index behind the table's record count, which the next opening
// (and the next append, below) finds stale.  Only an append that changes
// several pages (a split) marks the header before writing them, since a
// single page is written whole or not at all.
Status IndexFile::begin_append(std::uint32_t count_before) {
  // A nested append, or one on a table held exclusively, is an ordinary write.
  if (!shared_ || writes_ > 0) return begin_write();
  optimistic_ = false;
  if (Status s = file_->lock(locks::kIndex, locks::kIndexLength, LockKind::Exclusive, LockWait::Wait); !s.ok()) return s;
  Status s = read_header(true);
  // records_ must equal the count before this append. A different value means an earlier append's
  // index update never landed.
  if (s.ok() && records_ != count_before)
    s = corrupt(path(), "index made for " + std::to_string(records_) + " records, the table has " +
                            std::to_string(count_before) + " (stale)");
  if (!s.ok()) {
    if (reads_ > 0) (void)file_->lock(locks::kIndex, locks::kIndexLength, LockKind::Shared, LockWait::Wait);
    else (void)file_->unlock(locks::kIndex, locks::kIndexLength);
    return s;
  }
  // Unlike begin_write, writes_ is counted only once the lock and the check succeed.
  ++writes_;
  return {};
}

Status IndexFile::end_write(std::uint32_t table_count) {
  if (writes_ == 0 || --writes_ > 0) return {};
  // kSameCount leaves records_ as it was.
  if (table_count != kSameCount) records_ = table_count;
  // On an exclusive table, the pages stay in the cache and the header stays marked changing until
  // flush publishes them.
  if (!shared_) return {};
  Status s;
  // An insert without a split dirties one leaf, which needs no mark. A split dirties at least
  // three pages, so the header is marked first.
  if (!changing_ && dirty_.size() > 1) {
    changing_ = true;
    s = write_header();
  }
  if (s.ok()) s = write_dirty();
  if (s.ok()) {
    ++counter_;
    // broken_ keeps the header marked changing, so the next opening refuses this index.
    changing_ = broken_;
    s = write_header();
  }
  // On a failure the header still says "changing": the next open rebuilds.
  if (reads_ > 0) (void)file_->lock(locks::kIndex, locks::kIndexLength, LockKind::Shared, LockWait::Wait);
  else (void)file_->unlock(locks::kIndex, locks::kIndexLength);
  return s;
}

Status IndexFile::flush() {
  // Only an exclusive index with a change under way has anything to publish here.
  if (shared_ || !changing_) return {};
  if (Status s = write_dirty(); !s.ok()) return s;
  ++counter_;
  changing_ = broken_;
  return write_header();
}

Status IndexFile::close() {
  if (!file_) return {};
  Status s = flush();
  Status c = file_->close();
  file_.reset();
  // flush's error is reported before close's.
  return s.ok() ? c : s;
}

void IndexFile::discard() {
  // Drops the handle without writing dirty pages or a header, so the disk keeps whatever header
  // was last written.
  if (!file_) return;
  cache_.clear();
  dirty_.clear();
  (void)file_->close();
  file_.reset();
}

// ---- Search -----------------------------------------------------------------

Result<std::uint32_t> IndexFile::descend(std::string_view t, bool strict,
                                         std::vector<std::pair<std::uint32_t, std::size_t>>* path) {
  std::uint32_t no = root_;
  // A cap of 64 levels ends the loop on a cycle among branches.
  for (int depth = 0; depth < 64; ++depth) {
    auto p = page(no);
    if (!p.ok()) return p.status();
    const std::string& pg = **p;
    if (pg[P_TYPE] == kLeaf) return no;
    const std::size_t count = get16(pg.data() + P_COUNT), slot = elen_ + 4;
    // The last child whose separator is <= t (< t when strict); child 0 else.
    std::size_t lo = 1, hi = count;
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      const int c = cmp(pg.data() + P_DATA + mid * slot, t);
      if (strict ? c < 0 : c <= 0) lo = mid + 1;
      else hi = mid;
    }
    const std::size_t child = lo - 1;
    // The trail records each branch and the child taken, so insert_into_parent can climb back up.
    if (path) path->emplace_back(no, child);
    no = get32(pg.data() + P_DATA + child * slot + elen_);
  }
  return corrupt(this->path(), "index tree too deep (a cycle)");
}

Result<std::optional<std::string>> IndexFile::forward_from(std::uint32_t leaf, std::size_t pos) {
  // Skips empty leaves along the next pointers. Running past pages_ leaves stops a chain that
  // loops, and an empty optional means the end of the chain.
  for (int guard = 0; leaf != 0; ++guard) {
    auto p = page(leaf);
    if (!p.ok()) return p.status();
    const std::string& pg = **p;
    if (pg[P_TYPE] != kLeaf) return corrupt(path(), "index leaf chain damaged");
    if (pos < get16(pg.data() + P_COUNT)) {
      // The hint lets after_in step on without descending from the root.
      hint_leaf_ = leaf;
      hint_pos_ = pos;
      return std::optional<std::string>(pg.substr(P_DATA + pos * elen_, elen_));
    }
    leaf = get32(pg.data() + P_NEXT);
    pos = 0;
    if (guard > static_cast<int>(pages_)) return corrupt(path(), "index leaf chain damaged");
  }
  return std::optional<std::string>();
}

Result<std::optional<std::string>> IndexFile::backward_from(std::uint32_t leaf, long pos) {
  for (int guard = 0; leaf != 0; ++guard) {
    auto p = page(leaf);
    if (!p.ok()) return p.status();
    const std::string& pg = **p;
    if (pg[P_TYPE] != kLeaf) return corrupt(path(), "index leaf chain damaged");
    const long count = get16(pg.data() + P_COUNT);
    // A pos past the end means the leaf's last entry, and 1 << 30 is used for exactly that.
    if (pos >= count) pos = count - 1;
    if (pos >= 0) return std::optional<std::string>(pg.substr(P_DATA + static_cast<std::size_t>(pos) * elen_, elen_));
    leaf = get32(pg.data() + P_PREV);
    pos = 1L << 30;
    if (guard > static_cast<int>(pages_)) return corrupt(path(), "index leaf chain damaged");
  }
  return std::optional<std::string>();
}

Result<std::optional<std::string>> IndexFile::navigate(
    const std::function<Result<std::optional<std::string>>()>& step) {
  auto r = step();
  if (r.ok() || !is_restart(r.status())) return r;
  // Another terminal changed the index while this step read it without the
  // lock: the step is made again under the lock, from the header on disk (the
  // cached pages go with the old counter).  Each step stands alone, so no
  // page of the old version is mixed with the new.
  if (Status s = file_->lock(locks::kIndex, locks::kIndexLength, LockKind::Shared, LockWait::Wait); !s.ok())
    return s;
  // reads_ is not counted here: the enclosing begin_read counted it. With optimistic_ cleared,
  // that read's end_read releases this lock.
  optimistic_ = false;
  if (Status s = read_header(true); !s.ok()) return s;
  return step();
}

Result<std::optional<std::string>> IndexFile::first() {
  return navigate([&] { return forward_from(first_leaf_, 0); });
}

Result<std::optional<std::string>> IndexFile::last() {
  return navigate([&]() -> Result<std::optional<std::string>> {
    // The target is elen + 1 bytes of 0xFF, longer than any entry, so it compares above them all
    // and descent takes the rightmost child at each level.
    const std::string top(elen_, '\xFF');
    auto leaf = descend(top + '\xFF', false);
    if (!leaf.ok()) return leaf.status();
    return backward_from(*leaf, 1L << 30);
  });
}

Result<std::optional<std::string>> IndexFile::lower_bound(std::string_view bytes) {
  return navigate([&] { return lower_bound_in(bytes); });
}

Result<std::optional<std::string>> IndexFile::lower_bound_in(std::string_view bytes) {
  auto leaf = descend(bytes, false);
  if (!leaf.ok()) return leaf.status();
  auto p = page(*leaf);
  if (!p.ok()) return p.status();
  return forward_from(*leaf, leaf_lower(**p, bytes));
}

Result<std::optional<std::string>> IndexFile::after(std::string_view entry) {
  return navigate([&] { return after_in(entry); });
}

Result<std::optional<std::string>> IndexFile::after_in(std::string_view entry) {
  // Stepping on from the entry returned last (ordered scans) needs no descent.
  if (hint_leaf_ != 0 && entry.size() == elen_) {
    auto it = cache_.find(hint_leaf_);
    // The hint is used only if that cached slot still holds exactly this entry.
    if (it != cache_.end() && hint_pos_ < get16(it->second.data() + P_COUNT) &&
        std::memcmp(it->second.data() + P_DATA + hint_pos_ * elen_, entry.data(), elen_) == 0)
      return forward_from(hint_leaf_, hint_pos_ + 1);
  }
  auto leaf = descend(entry, false);
  if (!leaf.ok()) return leaf.status();
  auto p = page(*leaf);
  if (!p.ok()) return p.status();
  // leaf_upper finds the first entry strictly greater than the given one.
  return forward_from(*leaf, leaf_upper(**p, entry));
}

Result<std::optional<std::string>> IndexFile::before(std::string_view entry) {
  return navigate([&] { return before_in(entry); });
}

Result<std::optional<std::string>> IndexFile::before_in(std::string_view entry) {
  // Strict descent stops in the leaf where entries below the given one lie. leaf_lower - 1 is the
  // last of them, and -1 moves on to the previous leaf.
  auto leaf = descend(entry, true);
  if (!leaf.ok()) return leaf.status();
  auto p = page(*leaf);
  if (!p.ok()) return p.status();
  return backward_from(*leaf, static_cast<long>(leaf_lower(**p, entry)) - 1);
}

// ---- Changes ------------------------------------------------------------------

Status IndexFile::insert(std::string_view e) {
  if (e.size() != elen_) return Status(StatusCode::Invalid, "index insert", path());
  hint_leaf_ = 0;
  std::vector<std::pair<std::uint32_t, std::size_t>> trail;
  auto leaf = descend(e, false, &trail);
  if (!leaf.ok()) return leaf.status();
  auto pr = page(*leaf);
  if (!pr.ok()) return pr.status();
  std::string* p = *pr;
  std::size_t count = get16(p->data() + P_COUNT);
  const std::size_t pos = leaf_lower(*p, e);
  // An entry already present is left alone, and entries_ is not counted again.
  if (pos < count && cmp(p->data() + P_DATA + pos * elen_, e) == 0) return {};
  dirty_.insert(*leaf);
  ++entries_;
  if (count < leaf_cap_) {
    char* at = p->data() + P_DATA + pos * elen_;
    std::memmove(at + elen_, at, (count - pos) * elen_);
    std::memcpy(at, e.data(), elen_);
    put16(p->data() + P_COUNT, static_cast<std::uint16_t>(count + 1));
    return {};
  }
  // Split: the upper half moves to a new right sibling.
  const std::uint32_t right_no = pages_;
  std::string* r = new_page(kLeaf);
  // new_page may not move *p (node-based map), but look it up again to be safe.
  p = &cache_.at(*leaf);
  std::string all = p->substr(P_DATA, count * elen_);
  all.insert(pos * elen_, e);
  ++count;
  // For example, with leaf_cap_ 100, 101 entries split into 50 on the left and 51 on the right.
  // The right half's first entry becomes the separator.
  const std::size_t left_n = count / 2, right_n = count - left_n;
  std::memcpy(p->data() + P_DATA, all.data(), left_n * elen_);
  std::memcpy(r->data() + P_DATA, all.data() + left_n * elen_, right_n * elen_);
  put16(p->data() + P_COUNT, static_cast<std::uint16_t>(left_n));
  put16(r->data() + P_COUNT, static_cast<std::uint16_t>(right_n));
  const std::uint32_t next = get32(p->data() + P_NEXT);
  put32(r->data() + P_PREV, *leaf);
  put32(r->data() + P_NEXT, next);
  put32(p->data() + P_NEXT, right_no);
  if (next != 0) {
    auto n = page(next);
    if (!n.ok()) return n.status();
    put32((*n)->data() + P_PREV, right_no);
    dirty_.insert(next);
  }
  return insert_into_parent(trail, all.substr(left_n * elen_, elen_), right_no);
}

Status IndexFile::insert_into_parent(std::vector<std::pair<std::uint32_t, std::size_t>>& trail, std::string sep,
                                     std::uint32_t right) {
  const std::size_t slot = elen_ + 4;
  // Climbs the trail while parents are full, splitting each one. A split sends the first slot of
  // its right half up as the next separator, and that slot stays as the right page's child 0.
  while (true) {
    if (trail.empty()) {
      // The root split: a new root over the two halves.
      const std::uint32_t old_root = root_;
      root_ = pages_;
      std::string* nr = new_page(kBranch);
      // Slot 0's separator is zeroed, since descend never compares it.
      std::memset(nr->data() + P_DATA, 0, elen_);
      put32(nr->data() + P_DATA + elen_, old_root);
      std::memcpy(nr->data() + P_DATA + slot, sep.data(), elen_);
      put32(nr->data() + P_DATA + slot + elen_, right);
      put16(nr->data() + P_COUNT, 2);
      return {};
    }
    auto [no, child] = trail.back();
    trail.pop_back();
    auto pr = page(no);
    if (!pr.ok()) return pr.status();
    std::string* p = *pr;
    dirty_.insert(no);
    std::size_t count = get16(p->data() + P_COUNT);
    std::string s = sep;
    s.append(4, '\0');
    put32(s.data() + elen_, right);
    // The new child goes right after the child that was split.
    const std::size_t at = child + 1;
    if (count < branch_cap_) {
      char* a = p->data() + P_DATA + at * slot;
      std::memmove(a + slot, a, (count - at) * slot);
      std::memcpy(a, s.data(), slot);
      put16(p->data() + P_COUNT, static_cast<std::uint16_t>(count + 1));
      return {};
    }
    const std::uint32_t right_no = pages_;
    std::string* r = new_page(kBranch);
    p = &cache_.at(no);
    std::string all = p->substr(P_DATA, count * slot);
    all.insert(at * slot, s);
    ++count;
    const std::size_t left_n = count / 2, right_n = count - left_n;
    std::memcpy(p->data() + P_DATA, all.data(), left_n * slot);
    std::memcpy(r->data() + P_DATA, all.data() + left_n * slot, right_n * slot);
    put16(p->data() + P_COUNT, static_cast<std::uint16_t>(left_n));
    put16(r->data() + P_COUNT, static_cast<std::uint16_t>(right_n));
    sep = all.substr(left_n * slot, elen_);
    right = right_no;
  }
}

Status IndexFile::erase(std::string_view e) {
  if (e.size() != elen_) return Status(StatusCode::Invalid, "index erase", path());
  hint_leaf_ = 0;
  auto leaf = descend(e, false);
  if (!leaf.ok()) return leaf.status();
  auto pr = page(*leaf);
  if (!pr.ok()) return pr.status();
  std::string* p = *pr;
  const std::size_t count = get16(p->data() + P_COUNT);
  const std::size_t pos = leaf_lower(*p, e);
  if (pos >= count || cmp(p->data() + P_DATA + pos * elen_, e) != 0) {
    // A missing entry sets broken_. end_write and flush then keep the changing mark, so the next
    // open refuses the index.
    broken_ = true;  // left "changing", so the next open rebuilds it
    return corrupt(path(), "index damaged: an entry to remove is missing");
  }
  char* at = p->data() + P_DATA + pos * elen_;
  std::memmove(at, at + elen_, (count - pos - 1) * elen_);
  put16(p->data() + P_COUNT, static_cast<std::uint16_t>(count - 1));
  dirty_.insert(*leaf);
  --entries_;
  return {};
}

// ---- Opening and building -------------------------------------------------------

Result<std::unique_ptr<IndexFile>> IndexFile::open(Os& os, const std::string& path, const BoundKey& key,
                                                   Table& table) {
  // A table opened read-only opens its index read-only. The index is shared unless the table is
  // held exclusively.
  auto f = os.open(path, table.read_only() ? OpenMode::Read : OpenMode::ReadWrite);
  if (!f.ok()) return f.status();
  std::unique_ptr<IndexFile> ix(new IndexFile(std::move(*f), key, !table.exclusive()));
  if (Status s = ix->begin_read(); !s.ok()) return s;
  Status s = ix->read_header(false);
  if (s.ok()) {
    // The file must hold every page the header counts. Generation, record size and record count
    // must match the table, or the index is stale.
    auto size = ix->file_->size();
    if (!size.ok()) s = size.status();
    else if (*size < std::uint64_t{ix->pages_} * kPage) s = corrupt(path, "index file cut short");
    else if (ix->generation_ != table.header().generation || ix->record_size_ != table.header().record_size)
      s = corrupt(path, "index of another table or of the table before a pack (stale)");
    else if (ix->records_ != table.count())
      s = corrupt(path, "index made for " + std::to_string(ix->records_) + " records, the table has " +
                            std::to_string(table.count()) + " (stale)");
    else if (auto root = ix->page(ix->root_); !root.ok())
      s = root.status();
    else if (auto leaf = ix->page(ix->first_leaf_); !leaf.ok())
      s = leaf.status();
  }
  (void)ix->end_read();
  if (!s.ok()) return s;
  // A scratch file of a rebuild that was interrupted: rebuilds happen only
  // with the table held alone, and we hold it, so none is under way.
  if (!table.read_only())
    if (auto left = os.stat(path + "~"); left.ok() && left->exists) (void)os.unlink(path + "~");
  return ix;
}

}  // namespace kx
