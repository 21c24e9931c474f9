// ZIP archives built byte by byte in memory, for tests of whatever reads
// archives a user brings: members of any name and kind, then damaged on
// purpose.  zip_of writes stored members with their sizes and CRC in the
// local header; the patches find members through the central directory, so
// they also work on archives of zip::Writer (deflated, sizes after the data).
#pragma once

#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/zip.h"

namespace kx::testzip {

enum class Kind { File, Link, Folder, Other };

struct Member {
  std::string name;                  // stored as it is: any bytes, any path
  std::string bytes;                 // the data; a link's target
  Kind kind = Kind::File;
  std::int64_t mtime = 1367280000;   // 2013-04-30 00:00 UTC
};

namespace detail {

inline void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
inline std::uint32_t get16(const std::string& s, std::size_t at) {
  if (at + 2 > s.size()) throw std::out_of_range("ZIP field past the end");
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
inline std::uint32_t get32(const std::string& s, std::size_t at) { return get16(s, at) | get16(s, at + 2) << 16; }
inline void set32(std::string& s, std::size_t at, std::uint32_t v) {
  std::string b;
  put32(b, v);
  s.replace(at, 4, b);
}

// The Unix mode a member of this kind carries in its external attributes.
inline std::uint32_t mode_of(Kind kind) {
  switch (kind) {
    case Kind::File: return 0100644;
    case Kind::Link: return 0120777;
    case Kind::Folder: return 040755;
    case Kind::Other: return 020644;  // a character device
  }
  return 0100644;
}

// Where one member lies, found through the central directory.
struct Place {
  std::size_t local = 0, central = 0, data = 0;
  std::uint32_t packed = 0;      // compressed size
  std::size_t descriptor = 0;    // CRC field of the data descriptor; 0 when the sizes are in the local header
};

inline Place place(const std::string& zip, std::size_t index) {
  const std::size_t end = zip.rfind(std::string_view("PK\5\6", 4));
  if (end == std::string::npos) throw std::invalid_argument("no end of central directory");
  std::size_t at = get32(zip, end + 16);
  for (std::size_t i = 0; i < index; ++i) at += 46 + get16(zip, at + 28) + get16(zip, at + 30) + get16(zip, at + 32);
  if (get32(zip, at) != 0x02014b50) throw std::invalid_argument("no such member");
  Place p;
  p.central = at;
  p.local = get32(zip, at + 42);
  p.packed = get32(zip, at + 20);
  p.data = p.local + 30 + get16(zip, p.local + 26) + get16(zip, p.local + 28);
  if (get16(zip, at + 8) & 8) {
    p.descriptor = p.data + p.packed;
    if (get32(zip, p.descriptor) == 0x08074b50) p.descriptor += 4;
  }
  return p;
}

}  // namespace detail

// An archive of the members in order, stored (not compressed), made on Unix.
inline std::string zip_of(const std::vector<Member>& members) {
  using namespace detail;
  std::string out, central;
  for (const Member& m : members) {
    std::time_t t = static_cast<std::time_t>(m.mtime);
    std::tm tm{};
    gmtime_r(&t, &tm);
    const unsigned time = tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2;
    const unsigned date = (tm.tm_year < 80 ? 0 : tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday;
    const std::uint32_t crc = zip::crc32(0, m.bytes);
    std::string stamp;  // extended timestamp: the mtime in UTC
    put16(stamp, 0x5455);
    put16(stamp, 5);
    stamp += '\1';
    put32(stamp, static_cast<std::uint32_t>(m.mtime));

    std::string common;  // from "version needed" to the extra field's length
    put16(common, 20);
    put16(common, 0);  // flags
    put16(common, 0);  // stored
    put16(common, time);
    put16(common, date);
    put32(common, crc);
    put32(common, static_cast<std::uint32_t>(m.bytes.size()));
    put32(common, static_cast<std::uint32_t>(m.bytes.size()));
    put16(common, static_cast<unsigned>(m.name.size()));
    put16(common, static_cast<unsigned>(stamp.size()));

    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    put32(out, 0x04034b50);
    out += common + m.name + stamp + m.bytes;

    put32(central, 0x02014b50);
    put16(central, 3 << 8 | 20);  // made on Unix: the mode is in the external attributes
    central += common;
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, mode_of(m.kind) << 16 | (m.kind == Kind::Folder ? 0x10 : 0));
    put32(central, offset);
    central += m.name + stamp;
  }
  const std::uint32_t at = static_cast<std::uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50);
  put32(out, 0);  // disks
  put16(out, static_cast<unsigned>(members.size()));
  put16(out, static_cast<unsigned>(members.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, at);
  put16(out, 0);  // comment
  return out;
}

// Bytes that are no ZIP at all, though they begin like one.
inline std::string not_a_zip() { return "PK\3\4 a letter, not an archive\r\n"; }

// The archive without its last `n` bytes.
inline std::string truncated(std::string zip, std::size_t n) {
  zip.resize(zip.size() > n ? zip.size() - n : 0);
  return zip;
}

// Member `index` with a wrong CRC in every header that holds one (local or
// data descriptor, and central).
inline std::string with_bad_crc(std::string zip, std::size_t index) {
  const detail::Place p = detail::place(zip, index);
  detail::set32(zip, p.central + 16, ~detail::get32(zip, p.central + 16));
  const std::size_t local = p.descriptor ? p.descriptor : p.local + 14;
  detail::set32(zip, local, ~detail::get32(zip, local));
  return zip;
}

// Member `index` with one byte of its stored or compressed data flipped.
inline std::string with_flipped_data(std::string zip, std::size_t index) {
  const detail::Place p = detail::place(zip, index);
  if (p.packed == 0) throw std::invalid_argument("a member without data");
  zip[p.data + p.packed / 2] ^= '\xFF';
  return zip;
}

// Member `index` declaring `size` uncompressed bytes in every header (local,
// data descriptor, central) alike.
inline std::string with_declared_size(std::string zip, std::size_t index, std::uint32_t size) {
  const detail::Place p = detail::place(zip, index);
  detail::set32(zip, p.central + 24, size);
  detail::set32(zip, p.local + 22, size);
  if (p.descriptor) detail::set32(zip, p.descriptor + 8, size);
  return zip;
}

// Member `index` named otherwise in its local header only (same length).
inline std::string with_local_name(std::string zip, std::size_t index, std::string_view name) {
  const detail::Place p = detail::place(zip, index);
  if (detail::get16(zip, p.local + 26) != name.size()) throw std::invalid_argument("names differ in length");
  zip.replace(p.local + 30, name.size(), name);
  return zip;
}

}  // namespace kx::testzip
