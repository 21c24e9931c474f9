// The bytes of index files (docs/INDEX_FORMAT.md): offsets and helpers
// shared by the parts of IndexFile.  Internal to src/store.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/core/status.h"

namespace kx::index_layout {

inline constexpr char kMagic[8] = {'K', 'X', 'N', 'D', 'X', '\x01', '\r', '\n'};
inline constexpr std::uint16_t kFormat = 2;  // 2: the checksum in eight lanes
inline constexpr std::size_t kHeaderBytes = 512;  // checksummed part of page 0
// Header offsets.
inline constexpr std::size_t H_FORMAT = 8, H_PAGE = 10, H_KEYLEN = 12, H_KEYTYPE = 14, H_STATE = 15,
                      H_COUNTER = 16, H_ROOT = 24, H_PAGES = 28, H_RECORDS = 32, H_ENTRIES = 36,
                      H_GENERATION = 40, H_RECSIZE = 44, H_EXPRLEN = 46, H_FIRST = 48, H_SUM = 52,
                      H_EXPR = 56;
inline constexpr unsigned char kClean = 0, kChanging = 1;
// Page offsets.
inline constexpr char kLeaf = 1, kBranch = 2;
inline constexpr std::size_t P_TYPE = 0, P_COUNT = 2, P_PREV = 4, P_NEXT = 8, P_SUM = 12, P_DATA = 16;
inline constexpr std::size_t kPage = 4096;  // IndexFile::kPageSize (checked where both are seen)

inline std::uint32_t get32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // little-endian hosts only, as the layout
}
inline void put32(char* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
inline std::uint16_t get16(const char* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void put16(char* p, std::uint16_t v) { std::memcpy(p, &v, 2); }
inline std::uint64_t get64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void put64(char* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// A fast 32-bit checksum over 8-byte words (bytes at `skip` read as zero):
// eight lanes each mixing every eighth word, so the processor works them
// side by side (a page in about a tenth of a microsecond), then folded.
// `n` is a multiple of 64 (a page, the header).
inline std::uint64_t checksum_mix(std::uint64_t h) {
  h *= 0x100000001B3ull;
  return h ^ (h >> 29);
}
inline std::uint32_t checksum(const char* p, std::size_t n, std::size_t skip) {
  assert(n % 64 == 0);
  std::uint64_t lane[8];
  for (std::uint64_t k = 0; k < 8; ++k) lane[k] = 0x9E3779B97F4A7C15ull ^ (n + k);
  const std::size_t skip_word = skip / 8;
  const std::uint64_t keep = ~(0xFFFFFFFFull << (8 * (skip % 8)));
  for (std::size_t i = 0; i + 64 <= n; i += 64)
    for (std::size_t k = 0; k < 8; ++k) {
      std::uint64_t w;
      std::memcpy(&w, p + i + 8 * k, 8);
      if ((i / 8) + k == skip_word) w &= keep;
      lane[k] = checksum_mix(lane[k] ^ w);
    }
  std::uint64_t h = 0;
  for (std::uint64_t k = 0; k < 8; ++k) h = checksum_mix(h ^ lane[k]);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

inline Status corrupt(const std::string& path, std::string text) {
  return Status(StatusCode::Corruption, "index", path, 0, std::move(text));
}


}  // namespace kx::index_layout
