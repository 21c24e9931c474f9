#include "store/xbase/record_cache.h"

#include <algorithm>
#include <cstring>

namespace kx {

void RecordCache::configure(std::size_t record_size, std::uint64_t header_size) {
  release();
  record_size_ = std::max<std::size_t>(1, record_size);
  header_size_ = header_size;
  group_records_ = static_cast<std::uint32_t>(std::max<std::size_t>(1, kGroupBytes / record_size_));
  words_ = (group_records_ + 63) / 64;
  group_bytes_ = std::size_t{group_records_} * record_size_;
  max_slots_ = static_cast<std::uint32_t>(std::max<std::size_t>(2, kPoolBytes / group_bytes_));
}

void RecordCache::clear() {
  slots_.clear();
  bits_.clear();
  where_.clear();
  hand_ = 0;
  reads_ = 0;
}

void RecordCache::release() {
  clear();
  chunks_.clear();
  slots_ = {};
  bits_ = {};
  where_ = {};
}

std::uint32_t RecordCache::take_slot(std::uint32_t group) {
  std::uint32_t slot;
  if (slots_.size() < max_slots_) {
    slot = static_cast<std::uint32_t>(slots_.size());
    if (slot / kSlotsPerChunk >= chunks_.size())
      chunks_.push_back(std::make_unique_for_overwrite<char[]>(kSlotsPerChunk * group_bytes_));
    slots_.emplace_back();
    bits_.resize(bits_.size() + words_, 0);
  } else {
    // The clock: a slot used since the hand last passed is spared once.
    for (;; hand_ = (hand_ + 1) % static_cast<std::uint32_t>(slots_.size())) {
      Slot& s = slots_[hand_];
      if (!s.referenced) break;
      s.referenced = false;
    }
    slot = hand_;
    hand_ = (hand_ + 1) % static_cast<std::uint32_t>(slots_.size());
    where_[slots_[slot].group] = kNone;
    forget(slot, 0, group_records_);
  }
  slots_[slot] = {group, true};
  if (group >= where_.size()) where_.resize(std::size_t{group} + 1, kNone);
  where_[group] = slot;
  return slot;
}

bool RecordCache::kept_record(std::uint32_t recno) const {
  const std::uint32_t slot = slot_of((recno - 1) / group_records_);
  return slot != kNone && kept(slot, (recno - 1) % group_records_);
}

const char* RecordCache::get(File& f, std::uint32_t recno, std::uint32_t count) {
  if (recno == 0 || recno > count || group_bytes_ == 0) return nullptr;
  const std::uint32_t g = (recno - 1) / group_records_, in = (recno - 1) % group_records_;
  std::uint32_t slot = slot_of(g);
  if (slot != kNone) {
    slots_[slot].referenced = true;
    if (kept(slot, in)) return data(slot) + std::size_t{in} * record_size_;
  }
  // A scan (the record before or after this one is kept: going forward or
  // back, even over several parts of the table in turn) reads its whole group
  // at once, the records before it too (such a scan may come back for them);
  // any other miss reads the one record.
  const bool scan = (recno > 1 && kept_record(recno - 1)) || (recno < count && kept_record(recno + 1));
  const std::uint32_t from = scan ? 0 : in;
  const std::uint32_t n = scan ? std::min<std::uint32_t>(group_records_, count - g * group_records_) : 1;
  if (slot == kNone) slot = take_slot(g);
  char* at = data(slot) + std::size_t{from} * record_size_;
  ++reads_;
  auto got = f.read_at(header_size_ + (std::uint64_t{g} * group_records_ + from) * record_size_, at,
                       std::size_t{n} * record_size_);
  if (!got.ok() || *got != std::size_t{n} * record_size_) {
    forget(slot, from, n);  // some may be overwritten by what was read
    return nullptr;
  }
  for (std::uint32_t k = from; k < from + n; ++k) keep(slot, k);
  return data(slot) + std::size_t{in} * record_size_;
}

void RecordCache::written(std::uint32_t recno, std::string_view record) {
  if (recno == 0 || record.size() != record_size_ || group_bytes_ == 0) return;
  const std::uint32_t slot = slot_of((recno - 1) / group_records_);
  if (slot == kNone) return;
  const std::uint32_t in = (recno - 1) % group_records_;
  std::memcpy(data(slot) + std::size_t{in} * record_size_, record.data(), record_size_);
  keep(slot, in);
}

}  // namespace kx
