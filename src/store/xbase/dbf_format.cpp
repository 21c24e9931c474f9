/*
 * Converts between the bytes of a .DBF header or record and the in-memory Header, FieldDef and
 * Value; nothing here touches a file. layout checks a declared field list and fills in offsets,
 * sizes and the version byte before a table is written. decode_prolog and decode_header validate
 * an existing header descriptor by descriptor, and encode_prolog and encode_header write it back
 * in the same little-endian layout through the local get and put helpers. decode_field and
 * encode_field move one field between its record bytes and a Value, while memo_block and
 * encode_memo_block handle the block number an M field keeps. Every failure comes back as a Status
 * naming the path or the field.
 */
#include "store/xbase/dbf_format.h"

#include <algorithm>
#include <cstring>

#include "platform/core/cp850.h"
#include "platform/core/decimal.h"
#include "platform/core/text.h"

namespace kx::dbf {
namespace {

// Builds a little-endian 32-bit value from the four bytes at `at`, which must all lie inside `b`;
// each byte goes through unsigned char first so a byte such as 0xFF is not sign-extended into the
// higher bits.
std::uint32_t get32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t get16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}
// Writes the low byte first; `b` must already be long enough, as the fixed-size prolog and
// descriptor buffers below are.
void put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}
void put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}

// Every header decoding failure becomes Corruption for the operation "read header" on `path`, with
// a text saying what the header needs.
Status corrupt(const std::string& path, std::string text) {
  return Status(StatusCode::Corruption, "read header", path, 0, std::move(text));
}

// Version bytes accepted on reading; layout itself only ever sets kVersionPlain or kVersionMemo.
bool known_version(unsigned char v) {
  return v == 0x03 || v == 0x83 || v == 0x8B || v == 0xF5 || v == 0x30 || v == 0x31 || v == 0x04 ||
         v == 0x8E;
}

// Widths that layout forces on D, L and M fields whatever was declared; 0 for the types whose
// width the caller chooses.
int fixed_width(char type) {
  switch (type) {
    case 'D': return 8;
    case 'L': return 1;
    case 'M': return 10;
    default: return 0;
  }
}

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// What is wrong with a field's name ("" when nothing): 1-10 ASCII letters,
// digits and "_", starting with a letter.
std::string name_problem(std::string_view name) {
  // Length is checked first, so name[0] below always exists.
  if (name.empty() || name.size() > 10) return "a name of 1 to 10 characters";
  if (!ascii_letter(name[0])) return "a name starting with a letter";
  for (char c : name)
    if (!ascii_letter(c) && !ascii_digit(c) && c != '_') return "a name of letters, digits and _";
  return {};
}

// What is wrong with a numeric field's width and decimals ("" when nothing).
std::string number_problem(int width, int decimals) {
  if (width < 1 || width > 20) return "a width of 1 to 20";
  if (decimals < 0 || decimals > Decimal::kMaxScale) return "at most 18 decimals";
  // A point and at least one digit before it must fit beside the decimals: for width 5 at most 3
  // decimals pass, so N 5,3 holds "9.999" while N 5,4 is refused.
  if (decimals > 0 && decimals > width - 2) return "decimals that fit the width";
  return {};
}

// Types that only the tables of the 0x30 family hold; read as raw bytes.
bool family30_type(char t) { return std::string_view("IBTY0GPVWQ").find(t) != std::string_view::npos; }

}  // namespace

std::ostream& operator<<(std::ostream& os, const FieldDef& f) {
  return os << f.name << ' ' << f.type << ' ' << f.width << ',' << f.decimals;
}

bool Header::has_memo() const {
  return std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.type == 'M'; });
}

std::optional<std::size_t> Header::find(std::string_view name) const {
  // The wanted name is right-trimmed and upper-cased, so "total  " finds field TOTAL; stored names
  // are compared as they are, which works because layout and decode_header upper-case them.
  const std::string want = cp850::upper(rtrim(name));
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == want) return i;
  return std::nullopt;
}

Status layout(Header& h, const std::string& path) {
  auto bad = [&](std::string text) { return Status(StatusCode::Invalid, "create", path, 0, std::move(text)); };
  if (h.fields.empty()) return bad("a table needs at least one field");
  if (h.fields.size() > 1000) return bad("too many fields");
  std::size_t offset = 1;
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    FieldDef& f = h.fields[i];
    // Upper-casing in place before the checks makes "total" and "TOTAL" count as the same name in
    // the duplicate test.
    f.name = cp850::upper(f.name);
    if (std::string p = name_problem(f.name); !p.empty()) return bad("field " + f.name + " needs " + p);
    for (std::size_t j = 0; j < i; ++j)
      if (h.fields[j].name == f.name) return bad("field " + f.name + " twice");
    switch (f.type) {
      case 'C':
        if (f.width < 1 || f.width > kMaxCharWidth) return bad("width of " + f.name);
        f.decimals = 0;
        break;
      case 'N':
        if (std::string p = number_problem(f.width, f.decimals); !p.empty())
          return bad("field " + f.name + " needs " + p);
        break;
      // Declared widths and decimals of D, L and M are overwritten, not checked.
      case 'D': case 'L': case 'M':
        f.width = fixed_width(f.type);
        f.decimals = 0;
        break;
      default:
        return bad(std::string("type of ") + f.name);
    }
    // Offsets start at 1 because byte 0 of every record is the deleted flag.
    f.offset = offset;
    offset += static_cast<std::size_t>(f.width);
  }
  // The total is checked only after the loop; offset is a size_t, so it cannot wrap first.
  // Example: three C fields of 100 give offset 301 and record_size 301.
  if (offset > 65535) return bad("record longer than 65535 bytes");
  h.record_size = static_cast<std::uint16_t>(offset);
  // Prolog plus one descriptor per field plus the terminator byte: for 3 fields 32 + 96 + 1 = 129.
  // With at most 1000 fields this fits in 16 bits.
  h.header_size = static_cast<std::uint16_t>(kPrologSize + kDescriptorSize * h.fields.size() + 1);
  h.version = h.has_memo() ? kVersionMemo : kVersionPlain;
  return {};
}

// Reads only the fixed 32 bytes, so the count and sizes can be refreshed without walking the
// descriptors.
Result<Header> decode_prolog(std::string_view b, const std::string& path) {
  if (b.size() < kPrologSize) return corrupt(path, "file shorter than a table header");
  Header h;
  h.version = static_cast<unsigned char>(b[0]);
  if (!known_version(h.version)) return corrupt(path, "not a table (version byte)");
  const int yy = static_cast<unsigned char>(b[1]), mm = static_cast<unsigned char>(b[2]),
            dd = static_cast<unsigned char>(b[3]);
  // A date triple that from_ymd rejects leaves `updated` empty instead of failing the header.
  if (auto d = Date::from_ymd(yy + 1900, mm, dd)) h.updated = *d;
  h.count = get32(b, 4);
  h.header_size = get16(b, 8);
  h.record_size = get16(b, 10);
  h.generation = get32(b, 16);
  h.code_page = static_cast<unsigned char>(b[29]);
  // The header needs room at least for the terminator after the prolog, and a record at least for
  // its flag byte.
  if (h.header_size < kPrologSize + 1 || h.record_size < 1) return corrupt(path, "header or record size");
  return h;
}

Result<Header> decode_header(std::string_view b, const std::string& path) {
  auto pr = decode_prolog(b, path);
  if (!pr.ok()) return pr.status();
  Header h = std::move(pr).value();
  if (b.size() < h.header_size) return corrupt(path, "header cut short");
  const bool family30 = h.version == 0x30 || h.version == 0x31;
  std::size_t offset = 1;
  bool terminated = false;
  std::size_t at = kPrologSize;
  // Steps through 32-byte descriptors until the terminator; on break `at` stays at the terminator,
  // which the 0x30 backlink check below measures from.
  for (; at < h.header_size; at += kDescriptorSize) {
    if (b[at] == kTerminator) {
      terminated = true;
      break;
    }
    const std::string where = "field " + std::to_string(h.fields.size() + 1) + " at byte " + std::to_string(at);
    // A descriptor that would run past header_size means no terminator was found inside the
    // header.
    if (at + kDescriptorSize > h.header_size) return corrupt(path, "no end mark after the field descriptors");
    FieldDef f;
    // The name area is 11 bytes; it is cut at the first NUL and then trailing spaces are dropped,
    // so NUL-padded and space-padded names both decode.
    std::string_view raw = b.substr(at, 11);
    raw = raw.substr(0, raw.find('\0'));
    while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
    if (std::string p = name_problem(raw); !p.empty()) return corrupt(path, where + ": needs " + p);
    f.name = cp850::upper(raw);
    // The type letter is upper-cased, so a lower-case type byte is accepted.
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(b[at + 11])));
    f.width = static_cast<unsigned char>(b[at + 16]);
    f.decimals = static_cast<unsigned char>(b[at + 17]);
    const std::string named = where + " (" + f.name + ")";
    std::string problem;
    switch (f.type) {
      case 'C':
        if (!family30) {
          // Outside the 0x30 family a C field keeps the high byte of its width in the decimals
          // byte: width byte 0x2C with decimals 1 gives 44 + 256 = 300.
          f.width += f.decimals * 256;
          f.decimals = 0;
        }
        if (f.width < 1) problem = "a width of at least 1";
        break;
      case 'N': case 'F': problem = number_problem(f.width, f.decimals); break;
      case 'D': if (f.width != 8) problem = "a width of 8"; break;
      case 'L': if (f.width != 1) problem = "a width of 1"; break;
      // M needs width 10, or 4 in the 0x30 family, where memo_block reads it as a binary number.
      case 'M': if (f.width != 10 && !(family30 && f.width == 4)) problem = "a width of 10"; break;
      default:
        // Other letters pass only in the 0x30 family and only when listed in family30_type; they
        // then need a width of at least 1.
        if (!family30 || !family30_type(f.type)) problem = "a known type (C, N, F, D, L, M)";
        else if (f.width < 1) problem = "a width of at least 1";
    }
    if (!problem.empty()) return corrupt(path, named + ": needs " + problem);
    for (const FieldDef& other : h.fields)
      if (other.name == f.name) return corrupt(path, named + ": a second field of that name");
    // Offsets are recomputed from the widths in order; the offset bytes stored in the descriptor
    // are not read.
    f.offset = offset;
    offset += static_cast<std::size_t>(f.width);
    h.fields.push_back(std::move(f));
  }
  if (h.fields.empty()) return corrupt(path, "no fields");
  if (!terminated) return corrupt(path, "no end mark after the field descriptors");
  // A 0x30-family header must also hold the terminator byte and the 263 bytes after it.
  if (family30 && h.header_size < at + 1 + 263) return corrupt(path, "header without its 263-byte backlink area");
  if (offset != h.record_size) {
    // Some programs add hidden system fields; the sizes must still fit.
    if (offset > h.record_size) return corrupt(path, "fields longer than the record size");
  }
  return h;
}

// Bytes not set stay zero; an empty date writes zeros for year, month and day, and the year is one
// byte holding year - 1900.
std::string encode_prolog(const Header& h) {
  std::string b(kPrologSize, '\0');
  b[0] = static_cast<char>(h.version);
  if (!h.updated.is_empty()) {
    b[1] = static_cast<char>(h.updated.year() - 1900);
    b[2] = static_cast<char>(h.updated.month());
    b[3] = static_cast<char>(h.updated.day());
  }
  put32(b, 4, h.count);
  put16(b, 8, h.header_size);
  put16(b, 10, h.record_size);
  put32(b, 16, h.generation);
  b[29] = static_cast<char>(h.code_page);
  return b;
}

std::string encode_header(const Header& h) {
  std::string b = encode_prolog(h);
  for (const FieldDef& f : h.fields) {
    std::string d(kDescriptorSize, '\0');
    // At most 10 name bytes are copied into the 11-byte area, so the name is always followed by at
    // least one NUL.
    std::memcpy(d.data(), f.name.data(), std::min<std::size_t>(f.name.size(), 10));
    d[11] = f.type;
    put32(d, 12, static_cast<std::uint32_t>(f.offset));
    // Mirrors the split decode_header undoes: width 300 writes 0x2C in the width byte and 0x01 in
    // the decimals byte.
    if (f.type == 'C') {
      d[16] = static_cast<char>(f.width & 0xFF);
      d[17] = static_cast<char>(f.width >> 8);
    } else {
      d[16] = static_cast<char>(f.width);
      d[17] = static_cast<char>(f.decimals);
    }
    b += d;
  }
  b += kTerminator;
  // Pads with zeros, or cuts, to exactly header_size, which for 0x30 headers covers the area after
  // the terminator.
  b.resize(h.header_size, '\0');
  return b;
}

// All spaces, so the flag byte is kLive and every field is blank.
std::string blank_record(const Header& h) { return std::string(h.record_size, ' '); }

Result<Value> decode_field(const FieldDef& f, std::string_view record, const std::string& path) {
  // Offsets count the flag byte, so `record` must be the whole record, not just the field data.
  std::string_view raw = record.substr(f.offset, static_cast<std::size_t>(f.width));
  switch (f.type) {
    case 'N': case 'F': {
      auto n = from_field_text(raw);
      if (!n) return Status(StatusCode::Corruption, "read field " + f.name, path, 0,
                            "not a number: \"" + std::string(raw) + "\"");
      // The parsed number is given the field's decimals as its scale through with_scale.
      return Value(n->with_scale(f.decimals));
    }
    case 'D': {
      auto d = Date::parse_stored(raw);
      if (!d) {
        // An unparsable date still reads as empty when it is blank or made only of NUL, space and
        // '0' bytes, as "00000000"; any other text is Corruption.
        if (is_blank(raw) || raw.find_first_not_of(std::string_view("\0 0", 3)) == std::string_view::npos)
          return Value(Date{});
        return Status(StatusCode::Corruption, "read field " + f.name, path, 0,
                      "not a date: \"" + std::string(raw) + "\"");
      }
      return Value(*d);
    }
    case 'L': {
      const char c = raw.empty() ? ' ' : raw[0];
      // Only T, Y and S in either case are true; a blank, '?' or any other byte reads as false.
      return Value(c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == 'S' || c == 's');
    }
    case 'M':
      return Value(std::int64_t{memo_block(f, record)});
    default:
      // Other letters come back as their raw bytes, untrimmed.
      return Value(std::string(raw));
  }
}

// Only C, N, D and L can be written here; M and the letters of other programs always fall to the
// wrong-type error.
Result<std::string> encode_field(const FieldDef& f, const Value& v) {
  auto wrong = [&] {
    return Status(StatusCode::Invalid, "replace", f.name, 0,
                  std::string("value of another type for field ") + f.name);
  };
  switch (f.type) {
    case 'C':
      if (!v.is_text()) return wrong();
      return padr(v.text(), f.width);
    case 'N': {
      if (v.type() != Type::N) return wrong();
      // to_field_text gives nothing when the number does not fit, and the refusal names the
      // field's shape, as "N 5,2".
      auto t = to_field_text(v.number(), f.width, f.decimals);
      if (!t)
        return Status(StatusCode::Invalid, "replace", f.name, 0,
                      "value " + v.number().to_string() + " does not fit field " + f.name + " (N " +
                          std::to_string(f.width) + "," + std::to_string(f.decimals) + ")");
      return *t;
    }
    case 'D':
      if (v.type() != Type::D) return wrong();
      return v.date().stored();
    case 'L':
      if (v.type() != Type::L) return wrong();
      return std::string(1, v.logical() ? 'T' : 'F');
    default:
      return wrong();
  }
}

std::uint32_t memo_block(const FieldDef& f, std::string_view record) {
  std::string_view raw = record.substr(f.offset, static_cast<std::size_t>(f.width));
  // A 4-byte field holds the block number as a little-endian binary value.
  if (f.width == 4) return get32(raw, 0);  // binary block number of the .DBC family
  std::uint32_t n = 0;
  // In the text form every digit counts and any other byte is skipped, so "      1234" gives 1234
  // and a blank field gives 0.
  for (char c : raw)
    if (c >= '0' && c <= '9') n = n * 10 + static_cast<std::uint32_t>(c - '0');
  return n;
}

std::string encode_memo_block(const FieldDef& f, std::uint32_t block) {
  // Block 0 is written as blanks, which memo_block reads back as 0; any other block becomes
  // right-aligned digits.
  if (block == 0) return std::string(static_cast<std::size_t>(f.width), ' ');
  return padl(std::to_string(block), f.width);
}

}  // namespace kx::dbf
