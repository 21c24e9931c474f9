/*
 * Exercises the table layer over a dBASE file: create, append and reopen with a memo, and the
 * conflicts between shared and exclusive openings. It covers record and table locks between two
 * openings and when each lock rereads the record count. It checks recovering the count from the
 * file size when the header disagrees, and removing leftover scratch files. Last, a table held
 * alone must keep its records in step with a failed write, another opening's write and an append.
 * Table::put fills raw record bytes by field index, append returns the new record number, and read
 * and write go by record number.
 */
#include "store/xbase/table.h"

#include <gtest/gtest.h>

#include "platform/os/fault_os.h"
#include "support/temp_dir.h"

namespace kx {
namespace {

std::vector<dbf::FieldDef> fields() {
  return {{"CPF", 'C', 11, 0}, {"VALOR", 'N', 12, 2}, {"OBS", 'M', 0, 0}};
}

// Builds raw record bytes from a blank record, with CPF and VALOR set by field index.
std::string row(Table& t, const char* cpf, const char* valor) {
  std::string r = dbf::blank_record(t.header());
  EXPECT_TRUE(t.put(r, 0, Value(cpf)).ok());
  EXPECT_TRUE(t.put(r, 1, Value(*Decimal::parse(valor))).ok());
  return r;
}

TEST(Table, CreateAppendReopen) {
  testing::TempDir dir;
  const std::string path = dir.file("T.DBF");
  {
    auto t = Table::create(posix_os(), path, fields(), Share::Exclusive);
    ASSERT_TRUE(t.ok()) << t.status();
    std::string r = row(**t, "11111111111", "10.5");
    // The memo goes into field 2 of the bytes before the append.
    ASSERT_TRUE((*t)->put(r, 2, Value("nota longa"_cp.data(), Type::M)).ok());
    EXPECT_EQ(*(*t)->append(r), 1u);
    EXPECT_EQ(*(*t)->append(row(**t, "22222222222", "-3")), 2u);
    ASSERT_TRUE((*t)->close().ok());
  }
  // Writing a memo produced the memo file beside the table.
  EXPECT_TRUE(dir.has("T.DBT"));
  const std::string bytes = dir.get("T.DBF");
  // Byte 0 is the version 0x83, byte 4 the low byte of the record count, and the last byte the
  // end-of-file marker.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x83);
  EXPECT_EQ(bytes[4], 2);
  EXPECT_EQ(bytes.back(), dbf::kEndOfFile);
  // Opening by the lowercase name finds the table written as T.DBF.
  auto t = Table::open(posix_os(), dir.file("t.dbf"), Share::Shared);
  ASSERT_TRUE(t.ok()) << t.status();
  EXPECT_EQ((*t)->count(), 2u);
  EXPECT_TRUE((*t)->notes().empty());
  auto r = (*t)->read(1);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*(*t)->value(*r, 1), Value(Decimal::of(1050, 2)));
  EXPECT_EQ((*t)->value(*r, 2)->text(), "nota longa"_cp);
  // Shared writes need a lock.
  EXPECT_EQ((*t)->write(1, *r).code(), StatusCode::Invalid);
  ASSERT_TRUE((*t)->lock_record(1).ok());
  EXPECT_TRUE((*t)->write(1, *r).ok());
}

TEST(Table, SharedAndExclusiveOpeningsConflict) {
  testing::TempDir dir;
  const std::string path = dir.file("T.DBF");
  ASSERT_TRUE(Table::create(posix_os(), path, fields(), Share::Exclusive).ok());
  auto a = Table::open(posix_os(), path, Share::Shared);
  ASSERT_TRUE(a.ok());
  // A second shared opening, dropped at once, is allowed beside the first.
  EXPECT_TRUE(Table::open(posix_os(), path, Share::Shared).ok());
  EXPECT_EQ(Table::open(posix_os(), path, Share::Exclusive).status().code(), StatusCode::Busy);
  // Creating over a table that is open shared is refused too.
  EXPECT_EQ(Table::create(posix_os(), path, fields(), Share::Exclusive).status().code(), StatusCode::Busy);
  (void)(*a)->close();
  // Once a is closed no opening remains, so exclusive succeeds and then shuts out shared openings.
  auto x = Table::open(posix_os(), path, Share::Exclusive);
  ASSERT_TRUE(x.ok());
  EXPECT_EQ(Table::open(posix_os(), path, Share::Shared).status().code(), StatusCode::Busy);
}

TEST(Table, RecordAndTableLocksBetweenTwoOpenings) {
  testing::TempDir dir;
  const std::string path = dir.file("T.DBF");
  {
    auto t = Table::create(posix_os(), path, fields(), Share::Exclusive);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE((*t)->append(row(**t, "1", "1")).ok());
  }
  auto a = std::move(Table::open(posix_os(), path, Share::Shared).value());
  auto b = std::move(Table::open(posix_os(), path, Share::Shared).value());
  // While a holds record 2, b can take record 3 but not record 2 or the table, and a cannot take
  // b's record 3.
  ASSERT_TRUE(a->lock_record(2).ok());
  EXPECT_EQ(b->lock_record(2).code(), StatusCode::Busy);
  EXPECT_TRUE(b->lock_record(3).ok());
  EXPECT_EQ(b->lock_table().code(), StatusCode::Busy);
  EXPECT_EQ(a->lock_record(3).code(), StatusCode::Busy);
  ASSERT_TRUE(a->lock_record(1).ok());  // replaces the lock of 2
  EXPECT_TRUE(b->lock_record(2).ok());
  ASSERT_TRUE(a->unlock().ok());
  ASSERT_TRUE(b->unlock().ok());
  // A table lock blocks other openings' record locks and appends.
  ASSERT_TRUE(a->lock_table().ok());
  EXPECT_EQ(b->lock_record(1).code(), StatusCode::Busy);
  EXPECT_EQ(b->append(row(*b, "9", "9")).status().code(), StatusCode::Busy);
  ASSERT_TRUE(a->unlock().ok());
  auto n = b->append(row(*b, "9", "9"));
  ASSERT_TRUE(n.ok());
  // The append gives record 4 and leaves it held by b.
  EXPECT_EQ(*n, 4u);
  EXPECT_TRUE(b->holds_record(4));
  ASSERT_TRUE(a->lock_record(1).ok());
  EXPECT_EQ(a->count(), 3u);  // a record lock reads no count for a record already counted
  ASSERT_TRUE(a->unlock().ok());
  ASSERT_TRUE(b->unlock().ok());
  ASSERT_TRUE(a->lock_record(4).ok());
  EXPECT_EQ(a->count(), 4u);  // one beyond it: the count is read again
  ASSERT_TRUE(a->unlock().ok());
  ASSERT_TRUE(a->lock_table().ok());
  EXPECT_EQ(a->count(), 4u);  // and after a table lock
}

TEST(Table, CountFromFileSizeAndDisagreementReported) {
  testing::TempDir dir;
  const std::string path = dir.file("T.DBF");
  {
    auto t = Table::create(posix_os(), path, {{"A", 'C', 3, 0}}, Share::Exclusive);
    // Each record is 4 bytes: the deletion byte followed by "abc".
    for (int i = 0; i < 3; ++i) ASSERT_TRUE((*t)->append(std::string(" abc")).ok());
  }
  std::string bytes = dir.get("T.DBF");
  // Byte 4 is the header's count; the count kept is the number of whole records the file size
  // gives, 3, or 2 when the last record is cut by three bytes. A disagreement with the header is
  // noted, but a missing end byte alone is not.
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t count;
    bool noted;
  } cases[] = {
      {"as written", bytes, 3, false},
      {"header count behind (crash after the record write)", [&] { auto b = bytes; b[4] = 2; return b; }(), 3, true},
      {"header count ahead (file cut)", [&] { auto b = bytes; b[4] = 9; return b; }(), 3, true},
      {"no end byte", bytes.substr(0, bytes.size() - 1), 3, false},
      {"torn last record", bytes.substr(0, bytes.size() - 3), 2, true},
  };
  for (const Case& c : cases) {
    dir.put("T.DBF", c.bytes);
    auto t = Table::open(posix_os(), path, Share::Shared);
    ASSERT_TRUE(t.ok()) << c.what;
    EXPECT_EQ((*t)->count(), c.count) << c.what;
    EXPECT_EQ(!(*t)->notes().empty(), c.noted) << c.what;
  }
  // 40 bytes cannot hold the header and its field list, so opening fails as Corruption naming the
  // path.
  dir.put("T.DBF", bytes.substr(0, 40));
  auto t = Table::open(posix_os(), path, Share::Shared);
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.status().code(), StatusCode::Corruption);
  EXPECT_EQ(t.status().path(), path);
}

// Scratch files left by an interrupted pack or rewrite are removed by the
// next opening (which holds the table, so none is being written); one that
// held rows is noted once.  A read-only opening leaves them alone.
TEST(Table, LeftoverScratchFilesGoAtTheNextOpening) {
  testing::TempDir dir;
  const std::string path = dir.file("T.DBF");
  {
    auto t = Table::create(posix_os(), path, fields(), Share::Exclusive);
    ASSERT_TRUE(t.ok()) << t.status();
    EXPECT_EQ(*(*t)->append(row(**t, "11111111111", "1")), 1u);
    ASSERT_TRUE((*t)->close().ok());
  }
  // A scratch copy holding the table's one row, beside a partial memo scratch.
  dir.put("T.DBF~", dir.get("T.DBF"));  // a copy with its one row
  dir.put("T.DBT~", "partial");
  auto t = Table::open(posix_os(), path, Share::Shared);
  ASSERT_TRUE(t.ok()) << t.status();
  EXPECT_FALSE(dir.has("T.DBF~"));
  EXPECT_FALSE(dir.has("T.DBT~"));
  ASSERT_EQ((*t)->notes().size(), 1u);
  // Only the scratch that held rows is noted, with its row count.
  EXPECT_NE((*t)->notes()[0].find("T.DBF~, left by an interrupted operation with 1 rows"), std::string::npos);
  ASSERT_TRUE((*t)->close().ok());
  auto again = Table::open(posix_os(), path, Share::Shared);
  ASSERT_TRUE(again.ok());
  // Nothing is left over, so the next opening notes nothing.
  EXPECT_TRUE((*again)->notes().empty());
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// A table held alone keeps the records it read: what it gives back follows
// a write that failed half way, another terminal's write while the table was
// shared for a moment, and an append.
TEST(Table, TheRecordsKeptByATableHeldAloneFollowEveryChange) {
  testing::TempDir dir;
  const std::string path = dir.file("T.DBF");
  // FaultOs wraps the real file system so that a chosen write can be made to fail.
  FaultOs fo(posix_os());
  auto t = Table::create(fo, path, {{"CPF", 'C', 11, 0}, {"VALOR", 'N', 12, 2}}, Share::Exclusive);
  ASSERT_TRUE(t.ok()) << t.status();
  Table& a = **t;
  auto make = [&](int i, const char* valor) {
    std::string r = dbf::blank_record(a.header());
    EXPECT_TRUE(a.put(r, 0, Value(std::to_string(10000000000LL + i))).ok());
    EXPECT_TRUE(a.put(r, 1, Value(*Decimal::parse(valor))).ok());
    return r;
  };
  for (int i = 1; i <= 100; ++i) ASSERT_TRUE(a.append(make(i, "1")).ok());
  // Reads a record straight from the file: header_size plus (recno - 1) times record_size.
  auto on_disk = [&](std::uint32_t recno) {
    const std::string all = dir.get("T.DBF");
    return all.substr(a.header().header_size + (recno - 1) * a.header().record_size, a.header().record_size);
  };
  for (std::uint32_t r = 1; r <= 100; ++r) ASSERT_EQ(*a.read(r), on_disk(r)) << r;

  // Half of a record reached the file, then the failure.
  fo.inject({FaultOs::Op::Write, 1, EIO, false, /*short_write=*/true});
  // The short write leaves part of record 77's bytes over record 50 before failing; the kept copy
  // must show the file's mixed bytes, not the old record.
  EXPECT_FALSE(a.write(50, make(77, "999")).ok());
  EXPECT_EQ(*a.read(50), on_disk(50));
  EXPECT_NE(*a.read(50), make(50, "1"));

  // Shared for a moment: another terminal changes record 60.
  ASSERT_TRUE(a.back_to_shared().ok());
  {
    // Another opening locks and rewrites record 60 while a is shared.
    auto other = Table::open(posix_os(), path, Share::Shared);
    ASSERT_TRUE(other.ok()) << other.status();
    ASSERT_TRUE((*other)->lock_record(60).ok());
    ASSERT_TRUE((*other)->write(60, make(60, "60")).ok());
  }
  // Back to exclusive, a must give the other opening's record 60, not the copy it kept.
  ASSERT_TRUE(a.try_exclusive().ok());
  EXPECT_EQ(*a.read(60), make(60, "60"));

  // An append, read back at once and after its neighbours.
  auto n = a.append(make(101, "101"));
  ASSERT_TRUE(n.ok());
  // The appended record 101 and its neighbours match the file.
  for (std::uint32_t r = 95; r <= 101; ++r) EXPECT_EQ(*a.read(r), on_disk(r)) << r;
  EXPECT_EQ(*a.read(101), make(101, "101"));
}

}  // namespace
}  // namespace kx
