// The records of a table held alone, kept in memory between reads.
//
// Records are kept in groups of about 32 KiB in a pool of fixed size,
// reused with a clock once full, so a long scan costs no fresh memory.  A
// miss reads the one record, or its whole group at once when the record
// before or after it is kept (a scan going forward or back, even one taking
// several parts of the table in turn, as an index order does on a table
// appended CPF by CPF).  Writes go to the file first (write-through) and
// then into the kept copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/os/os.h"

namespace kx {

class RecordCache {
 public:
  static constexpr std::size_t kGroupBytes = 32 * 1024;
  static constexpr std::size_t kPoolBytes = 8u * 1024 * 1024;

  // Records of `record_size` bytes starting at `header_size` in the file.
  void configure(std::size_t record_size, std::uint64_t header_size);
  // Record `recno`'s bytes, reading from `f` first when missing (the table
  // holds `count` records); null when the read failed or came short: the
  // caller reads it itself and says why.  The pointer holds until the next
  // call.
  const char* get(File& f, std::uint32_t recno, std::uint32_t count);
  // Record `recno` was written with these bytes: a kept copy follows.
  void written(std::uint32_t recno, std::string_view record);
  void clear();
  // clear(), and the pool's memory given back.
  void release();

  std::uint32_t group_records() const { return group_records_; }
  // Reads made since the last clear (for the tests of the read pattern).
  std::uint64_t reads() const { return reads_; }

 private:
  struct Slot {
    std::uint32_t group = 0;
    bool referenced = false;
  };
  // The bit of each record of a slot's group that is kept.
  bool kept(std::uint32_t slot, std::uint32_t in) const {
    return (bits_[std::size_t{slot} * words_ + in / 64] >> (in % 64)) & 1u;
  }
  void keep(std::uint32_t slot, std::uint32_t in) {
    bits_[std::size_t{slot} * words_ + in / 64] |= std::uint64_t{1} << (in % 64);
  }
  // Records in..in+n-1 of a slot no longer kept.
  void forget(std::uint32_t slot, std::uint32_t in, std::uint32_t n) {
    for (std::uint32_t k = in; k < in + n; ++k)
      bits_[std::size_t{slot} * words_ + k / 64] &= ~(std::uint64_t{1} << (k % 64));
  }
  // Whether record `recno` (1-based) is kept.
  bool kept_record(std::uint32_t recno) const;
  char* data(std::uint32_t slot) {
    return chunks_[slot / kSlotsPerChunk].get() + std::size_t{slot % kSlotsPerChunk} * group_bytes_;
  }
  std::uint32_t take_slot(std::uint32_t group);

  static constexpr std::uint32_t kSlotsPerChunk = 4;  // 128 KiB of 813-byte records
  std::size_t record_size_ = 0;
  std::uint64_t header_size_ = 0;
  std::uint32_t group_records_ = 1;
  std::size_t words_ = 1;  // bit words per slot
  std::size_t group_bytes_ = 0;
  std::uint32_t max_slots_ = 0;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::vector<Slot> slots_;
  std::vector<std::uint64_t> bits_;
  // The slot of each group (kNone when not kept), by group number: a word
  // per 32 KiB of table.
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::uint32_t slot_of(std::uint32_t group) const { return group < where_.size() ? where_[group] : kNone; }
  std::vector<std::uint32_t> where_;
  std::uint32_t hand_ = 0;
  std::uint64_t reads_ = 0;
};

}  // namespace kx
