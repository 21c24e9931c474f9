#include "platform/archive/zip.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace kx::zip {
namespace {

constexpr std::size_t kPiece = 64 * 1024;  // bytes moved per call, both ways

constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = make_crc_table();

// The library turns names between the locale's character set and the
// archive's.  Names here are CP850 bytes that must pass as they are, so every
// call runs under a fixed locale of this thread, whatever the program set:
// "C" for writing (no name is flagged UTF-8, none converted) and "C.UTF-8"
// for reading (a name flagged UTF-8 comes back as its bytes; unflagged ones
// are never converted).
class LocaleScope {
 public:
  explicit LocaleScope(locale_t locale) : saved_(locale ? uselocale(locale) : nullptr) {}
  ~LocaleScope() {
    if (saved_) uselocale(saved_);
  }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

 private:
  locale_t saved_;
};

locale_t write_locale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c;
}
locale_t read_locale() {
  static const locale_t utf8 = [] {
    locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t{});
    return l ? l : newlocale(LC_ALL_MASK, "C", locale_t{});
  }();
  return utf8;
}

// Whether the file is a ZIP of no member: its end record alone (with its
// comment), which the library does not take for an archive.
bool empty_archive(File& in, std::uint64_t size) {
  unsigned char r[22];
  if (size < sizeof r || !in.read_exact(0, r, sizeof r).ok()) return false;
  auto le16 = [&r](int at) { return static_cast<unsigned>(r[at] | r[at + 1] << 8); };
  return r[0] == 'P' && r[1] == 'K' && r[2] == 5 && r[3] == 6 &&
         std::all_of(r + 4, r + 20, [](unsigned char b) { return b == 0; }) && le16(20) == size - sizeof r;
}

std::string library_error(archive* a) {
  const char* text = archive_error_string(a);
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();  // some texts end a line
  return s.empty() ? "the ZIP library failed" : s;
}

}  // namespace

std::uint32_t crc32(std::uint32_t crc, std::string_view data) {
  crc = ~crc;
  for (const unsigned char b : data) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// ---- Writer ----------------------------------------------------------------

struct Writer::Impl {
  File& out;
  archive* a = nullptr;
  std::uint64_t offset = 0;  // where the next block goes
  Status failure;            // the first failure; the archive cannot be completed after one
  bool finished = false;
  std::vector<char> buf = std::vector<char>(kPiece);

  explicit Impl(File& f) : out(f) {}
  ~Impl() {
    if (!a) return;
    // Freeing an unfinished archive writes its directory: the write
    // callback drops it unless the archive is complete.
    if (!finished && failure.ok()) failure = Status(StatusCode::Invalid, "zip", out.path(), 0, "abandoned");
    LocaleScope scope(write_locale());
    archive_write_free(a);
  }

  // A failed write is kept for the call that made it to return.  The library
  // is told the bytes went: told otherwise it would leak its compressor, as
  // it does when an entry dies on a write error.  Nothing is written after a
  // failure.
  static la_ssize_t write_cb(archive*, void* self, const void* data, size_t size) {
    auto& w = *static_cast<Impl*>(self);
    if (!w.failure.ok()) return static_cast<la_ssize_t>(size);
    Status s = w.out.write_at(w.offset, std::string_view(static_cast<const char*>(data), size));
    if (s.ok())
      w.offset += size;
    else
      w.failure = std::move(s);
    return static_cast<la_ssize_t>(size);
  }

  // The outcome of a library call: a write failure it made, else the
  // library's own failure (kept: the archive is lost), else Ok.
  Status check(bool library_ok) {
    if (failure.ok() && !library_ok)
      failure = Status(StatusCode::IoError, "zip", out.path(), 0, library_error(a));
    return failure;
  }
  Status fail(Status s) {
    if (failure.ok()) failure = std::move(s);
    return failure;
  }
};

Writer::Writer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Writer::~Writer() = default;

Result<std::unique_ptr<Writer>> Writer::open(File& out) {
  auto impl = std::make_unique<Impl>(out);
  LocaleScope scope(write_locale());
  impl->a = archive_write_new();
  if (!impl->a) return Status(StatusCode::IoError, "zip", out.path(), ENOMEM);
  archive* a = impl->a;
  // Blocks of 64 KiB, the last one not padded: the file ends where the archive does.
  const bool ok = archive_write_set_format_zip(a) == ARCHIVE_OK &&
                  archive_write_set_options(a, "zip:compression=deflate") == ARCHIVE_OK &&
                  archive_write_set_bytes_per_block(a, static_cast<int>(kPiece)) == ARCHIVE_OK &&
                  archive_write_set_bytes_in_last_block(a, 1) == ARCHIVE_OK &&
                  archive_write_open2(a, impl.get(), nullptr, &Impl::write_cb, nullptr, nullptr) == ARCHIVE_OK;
  if (Status s = impl->check(ok); !s.ok()) return s;
  return std::unique_ptr<Writer>(new Writer(std::move(impl)));
}

Result<Written> Writer::add(std::string_view name, std::int64_t mtime, std::uint64_t size, const ReadFn& read) {
  Impl& w = *impl_;
  if (!w.failure.ok()) return w.failure;
  if (w.finished) return Status(StatusCode::Invalid, "zip", w.out.path(), 0, "member added after the end");
  // A bare name: anything else would be read back as a path.
  if (name.empty() || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    return Status(StatusCode::Invalid, "zip", w.out.path(), 0, "not a bare member name: " + std::string(name));

  LocaleScope scope(write_locale());
  archive_entry* e = archive_entry_new();
  if (!e) return w.fail(Status(StatusCode::IoError, "zip", w.out.path(), ENOMEM));
  archive_entry_copy_pathname(e, std::string(name).c_str());
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_size(e, static_cast<la_int64_t>(size));
  archive_entry_set_mtime(e, mtime, 0);
  const int r = archive_write_header(w.a, e);
  archive_entry_free(e);
  if (Status s = w.check(r == ARCHIVE_OK); !s.ok()) return s;

  Written done;
  while (done.size < size) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - done.size));
    auto got = read(done.size, w.buf.data(), want);
    if (!got.ok()) return w.fail(got.status());
    if (*got == 0)
      return w.fail(Status(StatusCode::Corruption, "zip", w.out.path(), 0,
                           std::string(name) + " ended after " + std::to_string(done.size) + " of its " +
                               std::to_string(size) + " bytes (it changed while read)"));
    const std::string_view piece(w.buf.data(), std::min(*got, want));
    done.crc = crc32(done.crc, piece);
    done.size += piece.size();
    const la_ssize_t put = archive_write_data(w.a, piece.data(), piece.size());
    if (Status s = w.check(put == static_cast<la_ssize_t>(piece.size())); !s.ok()) return s;
  }
  if (Status s = w.check(archive_write_finish_entry(w.a) == ARCHIVE_OK); !s.ok()) return s;
  return done;
}

Status Writer::finish() {
  Impl& w = *impl_;
  if (!w.failure.ok() || w.finished) return w.failure;
  LocaleScope scope(write_locale());
  if (Status s = w.check(archive_write_close(w.a) == ARCHIVE_OK); !s.ok()) return s;
  w.finished = true;
  return {};
}

// ---- Reader ----------------------------------------------------------------

struct Reader::Impl {
  File& in;
  archive* a = nullptr;
  std::uint64_t size = 0;  // of the file when opened
  std::uint64_t pos = 0;   // where the library reads next
  Status failure;          // the File's failure, which the library only sees as a -1
  bool empty = false;      // an archive of no member
  bool current = false;    // an entry was given by next() and its data not read yet
  std::optional<std::uint64_t> declared;
  std::string name;
  std::vector<char> buf = std::vector<char>(kPiece);

  explicit Impl(File& f) : in(f) {}
  ~Impl() {
    if (!a) return;
    LocaleScope scope(read_locale());
    archive_read_free(a);
  }

  static la_ssize_t read_cb(archive* a, void* self, const void** data) {
    auto& r = *static_cast<Impl*>(self);
    auto got = r.in.read_at(r.pos, r.buf.data(), r.buf.size());
    if (!got.ok()) {
      if (r.failure.ok()) r.failure = got.status();
      archive_set_error(a, EIO, "read failed");
      return -1;
    }
    r.pos += *got;
    *data = r.buf.data();
    return static_cast<la_ssize_t>(*got);
  }
  static la_int64_t skip_cb(archive*, void* self, la_int64_t request) {
    auto& r = *static_cast<Impl*>(self);
    const std::uint64_t n = r.pos >= r.size ? 0 : std::min<std::uint64_t>(request, r.size - r.pos);
    r.pos += n;
    return static_cast<la_int64_t>(n);
  }
  static la_int64_t seek_cb(archive* a, void* self, la_int64_t offset, int whence) {
    auto& r = *static_cast<Impl*>(self);
    const la_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<la_int64_t>(r.pos)
                                                                         : static_cast<la_int64_t>(r.size);
    if (offset < 0 ? base < -offset : offset > INT64_MAX - base) {
      archive_set_error(a, EINVAL, "seek out of the file");
      return ARCHIVE_FATAL;
    }
    r.pos = static_cast<std::uint64_t>(base + offset);
    return static_cast<la_int64_t>(r.pos);
  }

  // The failure of a library call: the File's own Status when a read
  // failed, else Corruption with the library's text.
  Status fail(std::string_view what) const {
    if (!failure.ok()) return failure;
    return Status(StatusCode::Corruption, "unzip", in.path(), 0, std::string(what) + library_error(a));
  }
  Status damaged(std::string text) const {
    return Status(StatusCode::Corruption, "unzip", in.path(), 0, name + ": " + std::move(text));
  }
};

Reader::Reader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Reader::~Reader() = default;

Result<std::unique_ptr<Reader>> Reader::open(File& in) {
  auto impl = std::make_unique<Impl>(in);
  auto size = in.size();
  if (!size.ok()) return size.status();
  impl->size = *size;
  LocaleScope scope(read_locale());
  impl->a = archive_read_new();
  if (!impl->a) return Status(StatusCode::IoError, "unzip", in.path(), ENOMEM);
  archive* a = impl->a;
  // Only the seekable reader: the central directory says what the archive
  // holds, not whatever local headers a scan from the start would meet.
  if (archive_read_support_format_zip_seekable(a) != ARCHIVE_OK ||
      archive_read_set_read_callback(a, &Impl::read_cb) != ARCHIVE_OK ||
      archive_read_set_skip_callback(a, &Impl::skip_cb) != ARCHIVE_OK ||
      archive_read_set_seek_callback(a, &Impl::seek_cb) != ARCHIVE_OK ||
      archive_read_set_callback_data(a, impl.get()) != ARCHIVE_OK || archive_read_open1(a) != ARCHIVE_OK) {
    if (!impl->failure.ok() || !empty_archive(in, impl->size)) return impl->fail("not a ZIP archive: ");
    impl->empty = true;
  }
  return std::unique_ptr<Reader>(new Reader(std::move(impl)));
}

Result<std::optional<Entry>> Reader::next() {
  Impl& r = *impl_;
  LocaleScope scope(read_locale());
  r.current = false;
  if (r.empty) return std::optional<Entry>();
  archive_entry* e = nullptr;
  const int got = archive_read_next_header(r.a, &e);
  if (got == ARCHIVE_EOF) return std::optional<Entry>();
  // A warning here is a name the library could not take as it is, or worse.
  if (got != ARCHIVE_OK) return r.fail("damaged ZIP archive: ");

  Entry entry;
  const char* name = archive_entry_pathname(e);
  entry.name = name ? name : "";
  const char* target = archive_entry_symlink(e);
  switch (archive_entry_filetype(e)) {
    case AE_IFREG: entry.kind = EntryKind::File; break;
    case AE_IFDIR: entry.kind = EntryKind::Folder; break;
    case AE_IFLNK: entry.kind = EntryKind::Link; break;
    default: entry.kind = EntryKind::Other; break;
  }
  if (target && *target) entry.kind = EntryKind::Link;
  if (archive_entry_size_is_set(e) && archive_entry_size(e) >= 0)
    entry.size = static_cast<std::uint64_t>(archive_entry_size(e));
  entry.mtime = archive_entry_mtime(e);

  r.current = true;
  r.declared = entry.size;
  r.name = entry.name;
  return std::optional<Entry>(std::move(entry));
}

Result<Written> Reader::read(std::uint64_t limit, const SinkFn& sink) {
  Impl& r = *impl_;
  if (!r.current) return Status(StatusCode::Invalid, "unzip", r.in.path(), 0, "no entry to read");
  r.current = false;
  LocaleScope scope(read_locale());
  Written done;
  for (;;) {
    const void* data = nullptr;
    size_t n = 0;
    la_int64_t offset = 0;
    const int got = archive_read_data_block(r.a, &data, &n, &offset);
    if (got == ARCHIVE_EOF) break;
    // Warnings too: a bad CRC or a short member comes back as one.
    if (got != ARCHIVE_OK) return r.fail(r.name + ": ");
    if (offset < 0 || static_cast<std::uint64_t>(offset) != done.size) return r.damaged("data out of place");
    if (n > limit - done.size)
      return r.damaged("more than " + std::to_string(limit) + " bytes (stopped there)");
    const std::string_view piece(static_cast<const char*>(data), n);
    done.crc = crc32(done.crc, piece);
    done.size += n;
    if (Status s = sink(piece); !s.ok()) return s;
  }
  if (r.declared && *r.declared != done.size)
    return r.damaged(std::to_string(done.size) + " bytes where " + std::to_string(*r.declared) + " are declared");
  return done;
}

}  // namespace kx::zip
