/*
 * Opens, creates, reads and writes a .DBF table and its memo file, coordinating terminals through
 * byte ranges locked on the file. open_locked takes the open lock and checks that the name still
 * refers to the locked file. load_header then decodes the header and works out the record count
 * from the file size, and open_memo attaches the memo file. Reads take the record cache's copy
 * when it has one; writes go to the file first and then into the cache. Appends and memo writes
 * run under the append lock unless the opening is exclusive. create makes a new file with O_EXCL,
 * or builds a scratch file that is renamed over an existing table.
 */
#include "store/xbase/table.h"

#include <algorithm>
#include <chrono>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "store/xbase/lock_layout.h"

namespace kx {
namespace {

Status busy_open(const std::string& path) {
  return Status(StatusCode::Busy, "open", path, 0, "table in use by another terminal");
}

}  // namespace

std::string memo_path_of(const std::string& table_path, bool fpt) {
  const std::string name = TIRA_DIR(table_path);
  const std::size_t dot = name.rfind('.');
  // Whatever follows the last dot of `name` is cut from table_path, and a name without a dot keeps
  // all of it, so the memo extension is appended.
  const std::string base = table_path.substr(0, table_path.size() - (dot == std::string::npos ? 0 : name.size() - dot));
  // The new extension follows the case of the last character of `name`: a lowercase letter gives
  // .dbt or .fpt, anything else .DBT or .FPT.
  const bool lower = !name.empty() && std::islower(static_cast<unsigned char>(name.back()));
  std::string ext = fpt ? ".FPT" : ".DBT";
  if (lower)
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return base + ext;
}

Date today_of(Os& os) {
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(os.now().time_since_epoch()).count();
  // Floor division, so a time before the epoch falls on the day before: -1 second gives day -1,
  // not 0.
  const std::int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
  return Date::from_day_number(static_cast<std::int32_t>(2440588 + days));
}

Table::~Table() {
  // Closing from the destructor drops the status; callers that need it call close() themselves.
  if (file_) (void)close();
}

Result<std::unique_ptr<Table>> Table::open(Os& os, const std::string& path, Share share) {
  auto found = find_path(os, path);
  if (!found.ok()) return found.status();
  return open_locked(os, *found, share);
}

Result<std::unique_ptr<Table>> Table::open_to_read(Os& os, const std::string& path) {
  auto found = find_path(os, path);
  if (!found.ok()) return found.status();
  return open_locked(os, *found, Share::Shared, true);
}

Result<std::unique_ptr<Table>> Table::open_locked(Os& os, const std::string& path, Share share, bool only_read) {
  // Each pass that finds the name renamed over, or (before the last pass) a file shorter than the
  // prolog, starts again; after eight passes the table is reported busy.
  for (int attempt = 0; attempt < 8; ++attempt) {
    bool read_only = only_read;
    auto f = os.open(path, only_read ? OpenMode::Read : OpenMode::ReadWrite);
    // A shared opening without write permission falls back to read-only; an exclusive one reports
    // the Denied error.
    if (!f.ok() && f.status().code() == StatusCode::Denied && share == Share::Shared) {
      f = os.open(path, OpenMode::Read);
      read_only = true;
    }
    if (!f.ok()) return f.status();
    // Tried rather than waited for: a conflicting holder of the open lock makes the open fail at
    // once with Busy.
    Status s = (*f)->lock(locks::kOpen, locks::kOpenLength,
                          share == Share::Shared ? LockKind::Shared : LockKind::Exclusive, LockWait::Try);
    if (s.code() == StatusCode::Busy) return busy_open(path);
    if (!s.ok()) return s;
    // Another terminal may have renamed a new file over the name (pack, zap)
    // between our open and our lock: then we hold the old one; open again.
    auto mine = (*f)->info();
    auto named = os.stat(path);
    if (mine.ok() && named.ok() && named->exists &&
        (mine->inode != named->inode || mine->device != named->device))
      continue;
    // A table another terminal is creating this moment is still too short.
    if (auto size = (*f)->size(); size.ok() && *size < dbf::kPrologSize && attempt < 7) {
      os.sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    std::unique_ptr<Table> t(new Table(os, std::move(*f), path, share));
    t->read_only_ = read_only;
    if (Status h = t->load_header(); !h.ok()) return h;
    if (Status m = t->open_memo(!read_only); !m.ok()) return m;
    // Only a writable opening removes leftover scratch files.
    if (!read_only) t->remove_leftovers();
    return t;
  }
  return busy_open(path);
}

void Table::remove_leftovers() {
  // A scratch file is written only while the table is held alone; while
  // this opening has the table open nobody holds it alone, so nobody is
  // writing one: what is there was left by an interrupted pack, zap or
  // rewrite and is never renamed over the table.
  for (const std::string& scratch : {path() + "~", memo_path_of(path()) + "~", memo_path_of(path(), true) + "~"}) {
    auto st = os_.stat(scratch);
    if (!st.ok() || !st->exists) continue;
    std::uint64_t rows = 0;
    // Rows are counted only for the table's own scratch file, from its size past this table's
    // header: a header of 322, records of 100 and a 1322-byte scratch give 10.
    if (scratch == path() + "~" && st->size > header_.header_size && header_.record_size > 0)
      rows = (st->size - header_.header_size) / header_.record_size;
    // A scratch file that cannot be removed is skipped without a note; one holding no rows is
    // removed silently.
    if (!os_.unlink(scratch).ok()) continue;
    if (rows > 0)
      notes_.push_back("removed " + scratch + ", left by an interrupted operation with " + std::to_string(rows) +
                       " rows (the table itself is intact)");
  }
}

Status Table::load_header() {
  char prolog[dbf::kPrologSize];
  // The prolog is read first because it gives the full header size; the second read takes the
  // whole header with its field definitions.
  auto n = file_->read_at(0, prolog, sizeof prolog);
  if (!n.ok()) return n.status();
  auto pr = dbf::decode_prolog(std::string_view(prolog, *n), path());
  if (!pr.ok()) return pr.status();
  std::string all(pr->header_size, '\0');
  auto m = file_->read_at(0, all.data(), all.size());
  if (!m.ok()) return m.status();
  // A short read shrinks the buffer, so decode_header sees only the bytes actually there.
  all.resize(*m);
  auto h = dbf::decode_header(all, path());
  if (!h.ok()) return h.status();
  header_ = std::move(h).value();
  cache_.configure(header_.record_size, header_.header_size);
  auto size = file_->size();
  if (!size.ok()) return size.status();
  if (*size < header_.header_size)
    return Status(StatusCode::Corruption, "open", path(), 0, "file cut short inside its header");
  // Whole records only: a header of 322, records of 100 and a 1323-byte file give 10, the trailing
  // end-of-file byte being lost in the rounding.
  const std::uint64_t by_size = (*size - header_.header_size) / header_.record_size;
  std::uint64_t count = by_size;
  // When the size holds more than the header counts, the first uncounted record's flag decides. A
  // live or deleted flag keeps the size's count, any other byte keeps the header's, and a failed
  // read keeps the size's. When the header counts more, the smaller count from the size wins.
  if (header_.count < by_size) {
    // Bytes after the counted records: records whose header update was cut
    // off by a crash, or another program's padding (not a record flag).
    char flag = 0;
    auto r = file_->read_at(header_.header_size + std::uint64_t{header_.count} * header_.record_size, &flag, 1);
    if (r.ok() && *r == 1 && flag != dbf::kLive && flag != dbf::kDeleted) count = header_.count;
  }
  if (count > 0xFFFFFFFFu) return Status(StatusCode::Corruption, "open", path(), 0, "too many records");
  if (count != header_.count)
    notes_.push_back("header counts " + std::to_string(header_.count) + " records, the file holds " +
                     std::to_string(count));
  count_ = static_cast<std::uint32_t>(count);
  // Only an exclusive, writable opening marks the header to be rewritten with the corrected count
  // by flush; shared openings only note the difference.
  header_dirty_ = count_ != header_.count && exclusive() && !read_only_;
  return {};
}

Status Table::open_memo(bool writable) {
  if (!header_.has_memo()) return {};
  // These versions try an .FPT first and fall back to a .DBT; the others need the .DBT.
  const bool fpt = header_.version == 0xF5 || header_.version == 0x30 || header_.version == 0x31;
  auto found = find_path(os_, memo_path_of(path(), fpt));
  if (!found.ok()) {
    if (!fpt) return found.status();
    found = find_path(os_, memo_path_of(path(), false));
    if (!found.ok()) return found.status();
  }
  auto m = MemoFile::open(os_, *found, writable);
  if (!m.ok()) return m.status();
  memo_ = std::move(m).value();
  return {};
}

Status Table::refresh() {
  // An exclusive opening shuts out other terminals' appends, so its count is not read again.
  if (exclusive()) return {};
  auto size = file_->size();
  if (!size.ok()) return size.status();
  const std::uint64_t n =
      *size < header_.header_size ? 0 : (*size - header_.header_size) / header_.record_size;
  // The count only grows here, picking up records other terminals appended; a file that got
  // shorter does not lower it.
  if (n > count_) count_ = static_cast<std::uint32_t>(n);
  return {};
}

Result<std::string> Table::read(std::uint32_t recno) {
  if (recno == 0 || recno > count_)
    return Status(StatusCode::Invalid, "read record " + std::to_string(recno), path());
  // When cached gives no pointer, the record is read straight from the file, and a short read is
  // reported as Corruption.
  if (const char* c = cached(recno)) return std::string(c, header_.record_size);
  std::string rec(header_.record_size, '\0');
  auto n = file_->read_at(offset_of(recno), rec.data(), rec.size());
  if (!n.ok()) return n.status();
  if (*n != rec.size())
    return Status(StatusCode::Corruption, "read record " + std::to_string(recno), path(), 0,
                  "file cut short");
  return rec;
}

Status Table::read_into(std::uint32_t recno, std::string& rec) {
  if (recno == 0 || recno > count_)
    return Status(StatusCode::Invalid, "read record " + std::to_string(recno), path());
  rec.resize(header_.record_size);
  // Same as read, but into the caller's string, so a loop over records can reuse one buffer.
  if (const char* c = cached(recno)) {
    rec.assign(c, header_.record_size);
    return {};
  }
  auto n = file_->read_at(offset_of(recno), rec.data(), rec.size());
  if (!n.ok()) return n.status();
  if (*n != rec.size())
    return Status(StatusCode::Corruption, "read record " + std::to_string(recno), path(), 0, "file cut short");
  return {};
}

Result<std::string> Table::read_many(std::uint32_t first, std::uint32_t n) {
  // The 64-bit sum keeps first - 1 + n from wrapping: first 5 and n 3 need count_ of at least 7.
  // These reads bypass the cache.
  if (first == 0 || n == 0 || first - 1 + std::uint64_t{n} > count_)
    return Status(StatusCode::Invalid, "read records " + std::to_string(first), path());
  std::string recs(std::size_t{n} * header_.record_size, '\0');
  auto got = file_->read_at(offset_of(first), recs.data(), recs.size());
  if (!got.ok()) return got.status();
  if (*got != recs.size())
    return Status(StatusCode::Corruption, "read records " + std::to_string(first), path(), 0, "file cut short");
  return recs;
}

Status Table::write(std::uint32_t recno, std::string_view record) {
  if (read_only_) return Status(StatusCode::Denied, "write", path());
  if (record.size() != header_.record_size || recno == 0 || recno > count_)
    return Status(StatusCode::Invalid, "write record " + std::to_string(recno), path());
  if (!can_write(recno))
    return Status(StatusCode::Invalid, "write record " + std::to_string(recno), path(), 0,
                  "write without the record or table lock");
  Status s = file_->write_at(offset_of(recno), record);
  // The kept copy changes only after the file write succeeded; after a failure the whole cache is
  // dropped because the file may hold part of the record.
  if (s.ok()) cache_.written(recno, record);
  else drop_cache();  // the file may hold part of it
  return s;
}

Result<std::uint32_t> Table::append(std::string_view record, bool count_known, bool* wrote) {
  if (wrote) *wrote = false;
  if (read_only_) return Status(StatusCode::Denied, "append", path());
  if (record.size() != header_.record_size) return Status(StatusCode::Invalid, "append", path());
  // took means this call takes the append lock itself, and done() then releases it on every early
  // return; a lock the caller already holds, or an exclusive opening, is left alone.
  const bool took = !exclusive() && !append_locked_;
  if (took)
    if (Status s = lock_append(); !s.ok()) return s;
  auto done = [&](Status s) {
    if (took) (void)unlock_append();
    return s;
  };
  // The count is read again from the file size unless the caller vouches for it while holding the
  // append lock, so a record another terminal just appended is not overwritten.
  if (!(count_known && append_locked_))
    if (Status s = refresh(); !s.ok()) return done(s);
  if (count_ == 0xFFFFFFFFu) return done(Status(StatusCode::NoSpace, "append", path()));
  const std::uint32_t n = count_ + 1;
  // The new record is locked before it is written and replaces any single record lock held; a held
  // table lock already covers it, and a failed try returns with nothing written.
  if (!exclusive() && !table_locked_) {
    Status s = file_->lock(locks::record(n), 1, LockKind::Exclusive, LockWait::Try);
    if (!s.ok()) return done(s);
    if (locked_record_ != 0 && locked_record_ != n) (void)file_->unlock(locks::record(locked_record_), 1);
    locked_record_ = n;
  }
  std::string data(record);
  // The end-of-file byte follows the record, and the next append writes over it.
  data += dbf::kEndOfFile;
  // *wrote is set before the write, so the caller learns that the file may have changed even when
  // the write fails.
  if (wrote) *wrote = true;
  if (Status s = file_->write_at(offset_of(n), data); !s.ok()) {
    drop_cache();
    return done(s);
  }
  cache_.written(n, record);
  count_ = n;
  header_dirty_ = true;
  // Shared openings write the new count and date into the header at once; an exclusive one leaves
  // that to flush.
  if (!exclusive())
    if (Status s = write_prolog(); !s.ok()) return done(s);
  if (took)
    if (Status s = unlock_append(); !s.ok()) return s;
  return n;
}

Status Table::write_prolog() {
  header_.count = count_;
  // Each header write also stamps today's date as the last update.
  header_.updated = today_of(os_);
  if (Status s = file_->write_at(0, dbf::encode_prolog(header_)); !s.ok()) return s;
  header_dirty_ = false;
  return {};
}

Status Table::lock_record(std::uint32_t recno) {
  if (exclusive()) return {};
  // A record already counted exists: the count is read again only for one
  // beyond it (appended meanwhile by another terminal).
  if (table_locked_ || (locked_record_ == recno && recno != 0)) return recno > count_ ? refresh() : Status();
  Status s = file_->lock(locks::record(recno), 1, LockKind::Exclusive, LockWait::Try);
  if (!s.ok()) return s;
  // Only one record lock is kept: the earlier one is released once the new one is held.
  if (locked_record_ != 0) (void)file_->unlock(locks::record(locked_record_), 1);
  locked_record_ = recno;
  return recno > count_ ? refresh() : Status();
}

Status Table::lock_table() {
  if (exclusive()) return {};
  if (!table_locked_) {
    // The whole record range, so this fails while another terminal holds any record lock, and
    // blocks their record locks while held.
    Status s = file_->lock(locks::kRecords, locks::kRecordsLength, LockKind::Exclusive, LockWait::Try);
    if (!s.ok()) return s;
    table_locked_ = true;
    locked_record_ = 0;  // merged into the table range
  }
  char prolog[dbf::kPrologSize];
  if (Status s = file_->read_exact(0, prolog, sizeof prolog); !s.ok()) return s;
  // A refresh after locking picks up records appended before the lock was taken.
  return refresh();
}

Status Table::unlock() {
  if (exclusive()) return {};
  Status s;
  if (table_locked_) s = file_->unlock(locks::kRecords, locks::kRecordsLength);
  else if (locked_record_ != 0) s = file_->unlock(locks::record(locked_record_), 1);
  table_locked_ = false;
  locked_record_ = 0;
  return s;
}

bool Table::holds_record(std::uint32_t recno) const {
  return table_locked_ || (recno != 0 && locked_record_ == recno);
}

Status Table::lock_append() {
  if (exclusive() || append_locked_) return {};
  // Unlike the other locks this one is waited for; it is held only for the short span of one
  // append.
  Status s = file_->lock(locks::kAppend, locks::kAppendLength, LockKind::Exclusive, LockWait::Wait);
  if (s.ok()) append_locked_ = true;
  return s;
}

Status Table::unlock_append() {
  if (!append_locked_) return {};
  append_locked_ = false;
  return file_->unlock(locks::kAppend, locks::kAppendLength);
}

Result<Value> Table::value(const std::string& record, std::size_t field) {
  const dbf::FieldDef& f = header_.fields[field];
  if (f.type == 'M') {
    // A memo field holds a block number; block 0, or no memo file, gives an empty memo without
    // reading.
    const std::uint32_t block = dbf::memo_block(f, record);
    if (!memo_ || block == 0) return Value(std::string(), Type::M);
    auto text = memo_->read(block);
    if (!text.ok()) return text.status();
    return Value(std::move(text).value(), Type::M);
  }
  return dbf::decode_field(f, record, path());
}

Status Table::put(std::string& record, std::size_t field, const Value& v) {
  const dbf::FieldDef& f = header_.fields[field];
  if (f.type == 'M') {
    if (!v.is_text()) return Status(StatusCode::Invalid, "replace", f.name, 0, "value of another type for field " + f.name);
    std::uint32_t block = 0;
    if (!v.text().empty()) {
      if (!memo_) return Status(StatusCode::NotFound, "write memo", memo_path_of(path()));
      // Memo appends take the append lock like record appends, so two terminals do not both write
      // at the same next free block.
      const bool took = !exclusive() && !append_locked_;
      if (took)
        if (Status s = lock_append(); !s.ok()) return s;
      auto b = memo_->append(v.text());
      if (took) (void)unlock_append();
      if (!b.ok()) return b.status();
      block = *b;
    }
    // An empty text stores block 0 and writes nothing to the memo file.
    record.replace(f.offset, static_cast<std::size_t>(f.width), dbf::encode_memo_block(f, block));
    return {};
  }
  auto bytes = dbf::encode_field(f, v);
  if (!bytes.ok()) return bytes.status();
  record.replace(f.offset, static_cast<std::size_t>(f.width), *bytes);
  return {};
}

Status Table::flush() {
  // The header is rewritten only when an append or a corrected count left it out of date.
  if (read_only_ || !header_dirty_) return {};
  return write_prolog();
}

Status Table::close() {
  if (!file_) return {};
  // Every step still runs after a failure; the first failing status is returned, and the cache
  // memory is released at the end.
  Status s = flush();
  (void)unlock_append();
  (void)unlock();
  if (memo_) {
    Status m = memo_->close();
    if (s.ok()) s = m;
    memo_.reset();
  }
  Status c = file_->close();
  if (s.ok()) s = c;
  cache_.release();
  return s;
}

Status Table::try_exclusive() {
  if (exclusive()) return {};
  if (read_only_) return Status(StatusCode::Denied, "open exclusively", path());
  // Turning the shared open lock into an exclusive one succeeds only while no other terminal has
  // the table open.
  Status s = file_->lock(locks::kOpen, locks::kOpenLength, LockKind::Exclusive, LockWait::Try);
  if (s.code() == StatusCode::Busy) return busy_open(path());
  if (!s.ok()) return s;
  (void)unlock();
  share_ = Share::Exclusive;
  drop_cache();
  return refresh_all();
}

Status Table::back_to_shared() {
  if (!exclusive()) return {};
  if (Status s = flush(); !s.ok()) return s;
  // If the shared lock cannot be taken, the table stays exclusive, with its header already
  // flushed.
  if (Status s = file_->lock(locks::kOpen, locks::kOpenLength, LockKind::Shared, LockWait::Try); !s.ok()) return s;
  share_ = Share::Shared;
  cache_.release();  // shared tables keep nothing
  return {};
}

Status Table::refresh_all() {
  auto size = file_->size();
  if (!size.ok()) return size.status();
  const std::uint64_t n =
      *size < header_.header_size ? 0 : (*size - header_.header_size) / header_.record_size;
  count_ = static_cast<std::uint32_t>(n);
  return {};
}

Status Table::swap_in(const std::string& scratch_path) {
  if (!exclusive()) return Status(StatusCode::Invalid, "swap", path(), 0, "needs the table opened exclusively");
  auto f = os_.open(scratch_path, OpenMode::ReadWrite);
  if (!f.ok()) return f.status();
  // The scratch file is locked exclusively before the rename, so an opener that finds the new file
  // under the name cannot take it until this table lets go.
  if (Status s = (*f)->lock(locks::kOpen, locks::kOpenLength, LockKind::Exclusive, LockWait::Try); !s.ok())
    return s;
  // The data is synced before the rename and the directory after it, so the replacement survives a
  // crash.
  if (Status s = (*f)->sync(); !s.ok()) return s;
  if (Status s = os_.rename(scratch_path, path()); !s.ok()) return s;
  if (Status s = os_.sync_dir(folder_of(path()).empty() ? "." : folder_of(path())); !s.ok()) return s;
  (void)file_->close();
  file_ = std::move(*f);
  notes_.clear();
  drop_cache();
  // The notes and cache of the old file are discarded and the header and count read again from the
  // new one.
  return load_header();
}

Result<std::unique_ptr<Table>> Table::create(Os& os, const std::string& path_in,
                                             std::vector<dbf::FieldDef> fields, Share share) {
  dbf::Header h;
  h.fields = std::move(fields);
  if (Status s = dbf::layout(h, path_in); !s.ok()) return s;
  h.updated = today_of(os);
  std::string path = path_in;
  // A table already there is replaced only when nobody has it open.
  std::unique_ptr<Table> old;
  bool existed = false;
  if (auto found = find_path(os, path_in); found.ok()) {
    existed = true;
    path = *found;
    auto o = open_locked(os, path, Share::Exclusive);
    // A corrupt existing table may still be replaced; any other failure, Busy included, stops the
    // creation.
    if (!o.ok() && o.status().code() != StatusCode::Corruption) return o.status();
    if (o.ok()) {
      old = std::move(o).value();
      // The new table's generation is one above that of the table it replaces.
      h.generation = old->header_.generation + 1;
    }
  }
  std::string bytes = dbf::encode_header(h);
  bytes += dbf::kEndOfFile;
  auto make_memo = [&]() -> Status {
    if (!h.has_memo()) return {};
    const std::string memo = memo_path_of(path);
    const std::string memo_scratch = memo + "~";
    (void)os.unlink(memo_scratch);
    auto m = MemoFile::create(os, memo_scratch);
    if (!m.ok()) return m.status();
    if (Status s = (*m)->close(); !s.ok()) return s;
    return os.rename(memo_scratch, memo);
  };
  const std::string dir = folder_of(path).empty() ? "." : folder_of(path);
  Result<std::unique_ptr<File>> f = Status(StatusCode::Invalid, "create", path);
  if (!existed) {
    // A new table: made under its own name with O_EXCL, so two terminals
    // creating it at once never replace each other's file; the loser is
    // told (Exists) and opens the winner's.  Openers meanwhile find it
    // locked, or too short and wait (open).
    f = os.open(path, OpenMode::CreateExclusive);
    if (!f.ok()) {
      if (f.status().code() == StatusCode::Exists)
        return Status(StatusCode::Exists, "create", path, 0, "table created meanwhile by another terminal");
      return f.status();
    }
    (void)(*f)->lock(locks::kOpen, locks::kOpenLength, LockKind::Exclusive, LockWait::Try);
    // A file left without its header would be found on every later opening
    // and never read: one that cannot be written whole is removed (still
    // locked), so the next attempt creates the table again.
    auto undo = [&](Status s) {
      (void)os.unlink(path);
      (void)(*f)->close();
      return s;
    };
    if (Status s = make_memo(); !s.ok()) return undo(s);
    // The memo is made before the header is written, so openers meanwhile meet a file shorter than
    // the prolog and wait in open_locked.
    if (Status s = (*f)->write_at(0, bytes); !s.ok()) return undo(s);
    if (Status s = (*f)->sync(); !s.ok()) return undo(s);
  } else {
    // Over an old table, held exclusively (or unreadable): a scratch file
    // renamed over it.
    const std::string scratch = path + "~";
    (void)os.unlink(scratch);
    f = os.open(scratch, OpenMode::CreateExclusive);
    if (!f.ok()) return f.status();
    if (Status s = (*f)->lock(locks::kOpen, locks::kOpenLength, LockKind::Exclusive, LockWait::Try); !s.ok())
      return s;
    // The scratch table is written and synced before the memo is made and before the rename, so a
    // complete file is put under the name.
    if (Status s = (*f)->write_at(0, bytes); !s.ok()) return s;
    if (Status s = (*f)->sync(); !s.ok()) return s;
    if (Status s = make_memo(); !s.ok()) return s;
    if (Status s = os.rename(scratch, path); !s.ok()) return s;
  }
  if (Status s = os.sync_dir(dir); !s.ok()) return s;
  // The old table is closed only after the rename, so its exclusive lock covers the whole
  // replacement.
  if (old) (void)old->close();
  // A shared creation lowers the exclusive open lock taken above to a shared one.
  if (share == Share::Shared)
    if (Status s = (*f)->lock(locks::kOpen, locks::kOpenLength, LockKind::Shared, LockWait::Try); !s.ok())
      return s;
  std::unique_ptr<Table> t(new Table(os, std::move(*f), path, share));
  // The table is then loaded like any opened one, with its memo file opened for writing.
  if (Status s = t->load_header(); !s.ok()) return s;
  if (Status s = t->open_memo(true); !s.ok()) return s;
  return t;
}

}  // namespace kx
