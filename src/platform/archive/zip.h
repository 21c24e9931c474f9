// ZIP archives written and read through an open File of the Os seam, so a
// fault-injecting Os reaches every byte and no path is handed to the
// library.  Members are plain files with bare names, deflated, their dates
// kept.  Nothing here knows what the members are.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/status.h"
#include "platform/os/os.h"

namespace kx::zip {

// CRC-32 (the ZIP polynomial) of `data`, continued from `crc` (0 to start).
std::uint32_t crc32(std::uint32_t crc, std::string_view data);

// Reads up to `size` bytes of a member at `offset`; fewer only at its end.
using ReadFn = std::function<Result<std::size_t>(std::uint64_t offset, void* buf, std::size_t size)>;
// Takes the next piece of a member's data.
using SinkFn = std::function<Status(std::string_view data)>;

struct Written {
  std::uint64_t size = 0;  // bytes the member holds
  std::uint32_t crc = 0;   // their CRC-32
};

// Streams a ZIP into `out` from offset 0 (the file is expected empty).
class Writer {
 public:
  static Result<std::unique_ptr<Writer>> open(File& out);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Adds a member of `size` bytes, its data read through `read` in pieces;
  // the size and CRC-32 of what was read come back.  A member that ends
  // before `size` bytes is Corruption (the file changed while read).
  Result<Written> add(std::string_view name, std::int64_t mtime, std::uint64_t size, const ReadFn& read);
  // Writes the central directory.  The archive is complete only after it.
  Status finish();

 private:
  struct Impl;
  explicit Writer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

enum class EntryKind { File, Folder, Link, Other };

struct Entry {
  std::string name;                 // as stored (CP850 bytes as they are)
  EntryKind kind = EntryKind::File;
  std::optional<std::uint64_t> size;  // the declared size, when the archive declares one
  std::int64_t mtime = 0;
};

// Reads a ZIP from `in` (seekable: the central directory lists the members,
// their kinds and where they lie; each name is the one of the local header
// before the data, so the name shown is that of the data read).  Not a ZIP,
// or a damaged one: Corruption naming the file.
class Reader {
 public:
  static Result<std::unique_ptr<Reader>> open(File& in);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The next entry, or nothing after the last.
  Result<std::optional<Entry>> next();
  // The current entry's data through `sink`, with its size and CRC-32.
  // Corruption when the data fails its check (CRC, truncation, any warning
  // of the decoder) or when it grows past `limit` bytes (the decoder is
  // stopped there).  Entries not read are skipped by next().
  Result<Written> read(std::uint64_t limit, const SinkFn& sink);

 private:
  struct Impl;
  explicit Reader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kx::zip
