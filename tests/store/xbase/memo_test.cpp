/*
 * Builds memo files of three layouts byte by byte and reads blocks from them, then appends to a
 * new file. open works out the layout from the file, read takes a block number and returns its
 * text, and append returns the block where the new text starts. A read past the end is reported as
 * Corruption naming the file.
 */
#include "store/xbase/memo.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace kx {
namespace {

// Little-endian and big-endian 32-bit encoders for writing headers by hand.
std::string le32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

TEST(MemoFile, ReadsTheThreeKindsOfBlocks) {
  testing::TempDir dir;
  // dBASE III: text up to 0x1A, across a block boundary; a text without an end mark.
  std::string iii = le32(4) + std::string(508, '\0');
  // With 512-byte blocks the header fills block 0, so the 600 'a's start at block 1 and spill into
  // block 2 before the end marks; the resize makes "no end mark" start at block 3 and run to the
  // end of the file.
  iii += std::string(600, 'a') + "\x1A\x1A";
  iii.resize(3 * 512, '\0');
  iii += "no end mark";
  dir.put("III.DBT", iii);
  // dBASE IV: block size 512 at offset 20 is dBASE III's; 1024 marks dBASE IV.
  std::string iv = le32(2) + std::string(16, '\0') + std::string("\x00\x04", 2);
  // Block 1 starts at 1024: four leading bytes, then a little-endian length that counts the 8 head
  // bytes as well as the 5 bytes of "hello".
  iv.resize(1024, '\0');
  iv += std::string("\xFF\xFF\x08\x00", 4) + le32(8 + 5) + "hello";
  dir.put("IV.DBT", iv);
  // .FPT: big-endian block size at 6; blocks of type and length.
  std::string fpt = be32(2) + std::string("\x00\x00\x00\x40", 4);
  // With 64-byte blocks (0x40 at offset 6), block 8 begins at byte 512, where a type, a big-endian
  // length of 3 and "abc" are written.
  fpt.resize(512, '\0');
  fpt += be32(1) + be32(3) + "abc";
  dir.put("X.FPT", fpt);
  struct Case {
    const char* file;
    std::uint32_t block;
    std::string text;
  } cases[] = {
      {"III.DBT", 1, std::string(600, 'a')},
      {"III.DBT", 3, "no end mark"},
      {"III.DBT", 0, ""},
      {"IV.DBT", 1, "hello"},
      {"X.FPT", 8, "abc"},
  };
  // The cases include block 0, which reads as empty text.
  for (const Case& c : cases) {
    auto m = MemoFile::open(posix_os(), dir.file(c.file), false);
    ASSERT_TRUE(m.ok()) << c.file;
    auto t = (*m)->read(c.block);
    ASSERT_TRUE(t.ok()) << c.file << " " << c.block << ": " << t.status();
    EXPECT_EQ(*t, c.text) << c.file << " " << c.block;
  }
  auto m = MemoFile::open(posix_os(), dir.file("III.DBT"), false);
  // Block 99 lies past the end of the file.
  auto past = (*m)->read(99);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.status().code(), StatusCode::Corruption);
  EXPECT_EQ(past.status().path(), dir.file("III.DBT"));
}

TEST(MemoFile, AppendsInNewBlocksAfterWhatIsThere) {
  testing::TempDir dir;
  auto m = MemoFile::create(posix_os(), dir.file("N.DBT"));
  ASSERT_TRUE(m.ok());
  auto a = (*m)->append(std::string(700, 'x'));
  auto b = (*m)->append("second");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(*a, 1u);
  // The 700 bytes need two 512-byte blocks, so the next append starts at block 3.
  EXPECT_EQ(*b, 3u);
  EXPECT_EQ(*(*m)->read(1), std::string(700, 'x'));
  EXPECT_EQ(*(*m)->read(3), "second");
  // Empty text takes no block and gets 0, the number that read treats as empty.
  EXPECT_EQ(*(*m)->append(""), 0u);
}

}  // namespace
}  // namespace kx
