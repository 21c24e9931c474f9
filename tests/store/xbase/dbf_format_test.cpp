/*
 * Tests the xBase header and field codec. layout fills in sizes and offsets from a field list,
 * encode_header and decode_header turn a Header into bytes and back, and encode_field,
 * blank_record and decode_field convert values to and from a record's fixed-width text. The
 * decoder takes the file name so each Corruption status can name it, while layout and encode_field
 * refuse bad input with Invalid. The sample header has six fields, among them a 512-wide character
 * field and a memo, so it exercises the wide-width form and the memo version.
 */
#include "store/xbase/dbf_format.h"

#include <gtest/gtest.h>

#include "platform/core/cp850.h"

namespace kx::dbf {
namespace {

// The test below relies on layout having filled in record_size, header_size and the field offsets.
Header sample() {
  Header h;
  h.fields = {{"cpf", 'C', 11, 0}, {"VALOR", 'N', 12, 2}, {"NASC", 'D', 0, 0},
              {"OK", 'L', 0, 0}, {"I7_2", 'C', 512, 0}, {"OBS", 'M', 0, 0}};
  EXPECT_TRUE(layout(h, "T.DBF").ok());
  return h;
}

TEST(DbfFormat, HeaderRoundTripsWithWideCharacterAndMemo) {
  Header h = sample();
  h.count = 7;
  h.updated = *Date::from_ymd(2013, 4, 30);
  EXPECT_EQ(h.version, kVersionMemo);
  // One deletion-flag byte plus the widths; D, L and M given as width 0 come out as 8, 1 and 10.
  EXPECT_EQ(h.record_size, 1 + 11 + 12 + 8 + 1 + 512 + 10);
  // A 32-byte prolog, one 32-byte descriptor per field and one end byte: 32+192+1 = 225.
  EXPECT_EQ(h.header_size, 32 + 32 * 6 + 1);
  const std::string bytes = encode_header(h);
  ASSERT_EQ(bytes.size(), h.header_size);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x83);
  // The year byte holds years since 1900, so 2013 is stored as 113.
  EXPECT_EQ(bytes[1], 113);
  EXPECT_EQ(static_cast<unsigned char>(bytes[29]), kCodePage850);
  // I7_2 is C 512: low byte 0 in the width, high byte 2 in the decimals byte.
  EXPECT_EQ(bytes[32 + 4 * 32 + 16], 0);
  EXPECT_EQ(bytes[32 + 4 * 32 + 17], 2);
  EXPECT_EQ(bytes[h.header_size - 1], kTerminator);
  auto back = decode_header(bytes, "T.DBF");
  ASSERT_TRUE(back.ok()) << back.status();
  EXPECT_EQ(back->fields, h.fields);
  // The previous line compares equal, so layout had already uppercased the name given as cpf.
  EXPECT_EQ(back->fields[0].name, "CPF");
  EXPECT_EQ(back->fields[4].width, 512);
  EXPECT_EQ(back->count, 7u);
  EXPECT_EQ(back->updated, h.updated);
}

// Each case is cut short or has its first byte replaced; the status must be Corruption and carry
// the path passed to decode_header.
TEST(DbfFormat, DamagedHeadersAreCorruption) {
  const std::string good = encode_header(sample());
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short prolog", good.substr(0, 20)},
      {"bad version", std::string("\x07") + good.substr(1)},
      {"cut inside descriptors", good.substr(0, 100)},
  };
  for (const Case& c : cases) {
    auto h = decode_header(c.bytes, "X.DBF");
    ASSERT_FALSE(h.ok()) << c.what;
    EXPECT_EQ(h.status().code(), StatusCode::Corruption) << c.what;
    EXPECT_EQ(h.status().path(), "X.DBF") << c.what;
  }
}

// What the writer would refuse, the reader refuses too, naming the field
// and where its descriptor starts; no byte makes the decoder throw.
TEST(DbfFormat, HeadersTheWriterWouldRefuseAreCorruptionNamingTheField) {
  const std::string good = encode_header(sample());
  // Copies the good header and overwrites the listed offsets. Each descriptor is 32 bytes, with
  // the type at +11, the width at +16 and the decimals at +17.
  auto with = [&](std::initializer_list<std::pair<std::size_t, unsigned char>> changes) {
    std::string b = good;
    for (auto [at, byte] : changes) b[at] = static_cast<char>(byte);
    return b;
  };
  // Descriptors start at 32 (CPF), 64 (VALOR N 12,2), 96 (NASC D), 128 (OK L).
  struct Case {
    const char* what;
    std::string bytes;
    // A piece the message must contain; fields are counted from 1 and named by the byte where
    // their descriptor starts.
    std::string says;
  } cases[] = {
      {"decimals 19", with({{64 + 17, 19}}), "field 2 at byte 64 (VALOR): needs at most 18 decimals"},
      {"decimals 0xB8", with({{64 + 17, 0xB8}}), "field 2 at byte 64 (VALOR): needs at most 18 decimals"},
      {"N 3,5", with({{64 + 16, 3}, {64 + 17, 5}}), "field 2 at byte 64 (VALOR): needs decimals that fit"},
      {"N 21", with({{64 + 16, 21}, {64 + 17, 0}}), "(VALOR): needs a width of 1 to 20"},
      {"type 0x8A", with({{96 + 11, 0x8A}}), "field 3 at byte 96 (NASC): needs a known type"},
      {"D of width 9", with({{96 + 16, 9}}), "(NASC): needs a width of 8"},
      {"name byte 0xD1", with({{32, 0xD1}}), "field 1 at byte 32: needs a name starting with a letter"},
      {"name with a blank inside", with({{33, ' '}}), "field 1 at byte 32: needs a name of letters"},
      {"name twice", with({{96, 'V'}, {97, 'A'}, {98, 'L'}, {99, 'O'}, {100, 'R'}}), "a second field of that name"},
      {"no terminator", with({{good.size() - 1, ' '}}), "no end mark after the field descriptors"},
      {"version 0x30 without its backlink area", [] {
         // A valid one-field header gets only its version byte changed to 0x30, so it lacks the
         // 263-byte area that version needs.
         Header one;
         one.fields = {{"CPF", 'C', 11, 0}};
         EXPECT_TRUE(layout(one, "T.DBF").ok());
         std::string b = encode_header(one);
         b[0] = 0x30;
         return b;
       }(),
       "263-byte backlink area"},
  };
  for (const Case& c : cases) {
    auto h = decode_header(c.bytes, "X.DBF");
    ASSERT_FALSE(h.ok()) << c.what;
    EXPECT_EQ(h.status().code(), StatusCode::Corruption) << c.what;
    // Besides the status path, the file name must appear in the message text itself.
    EXPECT_NE(h.status().message().find("X.DBF"), std::string::npos) << c.what;
    EXPECT_NE(h.status().message().find(c.says), std::string::npos) << c.what << ": " << h.status().message();
  }
  // The writer refuses the same names and numbers.
  for (FieldDef f : {FieldDef{"1ST", 'C', 5, 0}, FieldDef{"VALOR", 'N', 3, 5}, FieldDef{"VALOR", 'N', 12, 19},
                     FieldDef{"NOME X", 'C', 5, 0}}) {
    // Where the reader reports Corruption, the writer reports Invalid for the same faults.
    Header h;
    h.fields = {f};
    EXPECT_EQ(layout(h, "T.DBF").code(), StatusCode::Invalid) << f;
  }
}

TEST(DbfFormat, OtherVersionsAreRead) {
  // Each version byte is written over a valid header, and the header must then decode.
  for (unsigned char v : {0x03, 0x83, 0x8B, 0xF5, 0x30}) {
    Header h = sample();
    if (v == 0x30) {  // no wide characters there: the decimals byte is only decimals
      // The C 512 field is dropped because under 0x30 its decimals byte 2 would count as decimals.
      h.fields.erase(h.fields.begin() + 4);
      // layout is rerun for the five remaining fields before header_size is raised to cover the
      // 263-byte area.
      ASSERT_TRUE(layout(h, "X").ok());
      h.header_size = static_cast<std::uint16_t>(h.header_size + 263);
    }
    std::string bytes = encode_header(h);
    bytes[0] = static_cast<char>(v);
    EXPECT_TRUE(decode_header(bytes, "X").ok()) << int(v);
  }
}

TEST(DbfFormat, FieldsEncodeAndDecode) {
  const Header h = sample();
  // out can differ from in: text comes back padded or cut to the width, and numbers come back
  // rounded to the field's decimals.
  struct Case {
    std::size_t field;
    Value in;
    std::string bytes;  // "" when refused
    Value out;
  } cases[] = {
      {0, Value("123"), "123        ", Value("123        ")},
      {0, Value("1234567890123"), "12345678901", Value("12345678901")},
      {1, Value(Decimal::of(12345, 3)), "       12.35", Value(Decimal::of(1235, 2))},
      {1, Value(Decimal::of(-5, 3)), "       -0.01", Value(Decimal::of(-1, 2))},
      {1, Value(Decimal::of(99999999999, 2) * Decimal(100)), "", Value()},
      {2, Value(*Date::from_ymd(2012, 12, 31)), "20121231", Value(*Date::from_ymd(2012, 12, 31))},
      {2, Value(Date{}), "        ", Value(Date{})},
      {3, Value(true), "T", Value(true)},
      {0, Value(Decimal(1)), "", Value()},
  };
  // For example, 12.345 in N 12,2 encodes as 12.35 and -0.005 as -0.01; 9999999999900.00 needs
  // more than 12 characters and is refused, as is a number given for a C field.
  for (const Case& c : cases) {
    const FieldDef& f = h.fields[c.field];
    auto b = encode_field(f, c.in);
    if (c.bytes.empty()) {
      ASSERT_FALSE(b.ok()) << f << " " << c.in;
      EXPECT_EQ(b.status().code(), StatusCode::Invalid);
      continue;
    }
    ASSERT_TRUE(b.ok()) << f << " " << c.in << ": " << b.status();
    EXPECT_EQ(*b, c.bytes) << f;
    // The encoded bytes go into a blank record at the field's offset, so decode_field reads them
    // as it would from a file.
    std::string rec = blank_record(h);
    rec.replace(f.offset, static_cast<std::size_t>(f.width), *b);
    auto v = decode_field(f, rec, "T");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(*v, c.out) << f;
  }
}

// A numeric field full of asterisks decodes as Corruption, while one full of blanks decodes as
// zero.
TEST(DbfFormat, AsterisksOfAnotherProgramAreCorruptionNotZero) {
  const Header h = sample();
  std::string rec = blank_record(h);
  rec.replace(h.fields[1].offset, 12, "************");
  EXPECT_EQ(decode_field(h.fields[1], rec, "T").status().code(), StatusCode::Corruption);
  rec.replace(h.fields[1].offset, 12, "            ");
  EXPECT_EQ(*decode_field(h.fields[1], rec, "T"), Value(Decimal(0)));
}

TEST(DbfFormat, LayoutRefusesBadFieldLists) {
  // Each list has one fault: no fields, a C of width 0, an N wider than 20, an 11-letter name, two
  // names that differ only in case, and an unknown type.
  std::vector<std::vector<FieldDef>> bad = {
      {},
      {{"A", 'C', 0, 0}},
      {{"A", 'N', 25, 0}},
      {{"TOOLONGNAME", 'C', 1, 0}},
      {{"A", 'C', 1, 0}, {"a", 'C', 1, 0}},
      {{"A", 'X', 1, 0}},
  };
  for (auto& fields : bad) {
    Header h;
    h.fields = fields;
    // Failures are labelled with the first field's name, or with "none" for the empty list.
    EXPECT_EQ(layout(h, "T").code(), StatusCode::Invalid) << (fields.empty() ? std::string("none") : fields[0].name);
  }
}

}  // namespace
}  // namespace kx::dbf
