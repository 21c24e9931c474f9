#include "store/xbase/record_cache.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/os/counting_os.h"
#include "platform/os/fault_os.h"
#include "platform/os/files.h"
#include "support/temp_dir.h"

namespace kx {
namespace {

constexpr std::size_t kRecord = 813, kHeader = 1000;

// A file of `n` records after a header, each record holding its own number
// and a byte pattern, so a wrong record or a torn one shows.
std::string record_bytes(std::uint32_t recno, char tag = ' ') {
  std::string r(kRecord, static_cast<char>('a' + recno % 26));
  const std::string no = std::to_string(recno);
  r.replace(1, no.size(), no);
  r[0] = tag;
  return r;
}

struct Records {
  testing::TempDir dir;
  std::string path = dir.file("R.DBF");
  std::uint32_t count;
  std::vector<std::string> model;  // index 0 unused
  explicit Records(std::uint32_t n) : count(n), model(n + 1) {
    std::string all(kHeader, 'H');
    for (std::uint32_t r = 1; r <= n; ++r) all += model[r] = record_bytes(r);
    EXPECT_TRUE(replace_file(posix_os(), path, all).ok());
  }
};

std::string got(RecordCache& c, File& f, std::uint32_t recno, std::uint32_t count) {
  const char* p = c.get(f, recno, count);
  return p ? std::string(p, kRecord) : std::string("(not kept)");
}

// Against a plain copy of the file: random reads, forward runs and writes
// over a table larger than the pool (so slots are taken back), with the
// bytes of every read checked.
TEST(RecordCache, ReadsMatchTheFileThroughWritesAndReuseOfThePool) {
  const std::uint32_t n = 14000;  // 11 MB, more than the pool holds
  Records recs(n);
  auto f = posix_os().open(recs.path, OpenMode::ReadWrite);
  ASSERT_TRUE(f.ok());
  RecordCache c;
  c.configure(kRecord, kHeader);
  std::mt19937 rng(5);
  for (int i = 0; i < 40000; ++i) {
    const std::uint32_t r = 1 + rng() % n;
    switch (rng() % 4) {
      case 0: {  // a forward run from r
        for (std::uint32_t k = r; k < std::min(n, r + 60); ++k) ASSERT_EQ(got(c, **f, k, n), recs.model[k]) << k;
        break;
      }
      case 1: {  // a write, then the cache told
        const std::string w = record_bytes(r, static_cast<char>('0' + i % 10));
        ASSERT_TRUE((*f)->write_at(kHeader + std::uint64_t{r - 1} * kRecord, w).ok());
        c.written(r, w);
        recs.model[r] = w;
        break;
      }
      default:
        ASSERT_EQ(got(c, **f, r, n), recs.model[r]) << r;
    }
  }
}

// Reads made for a pattern of access (a read is a system call, a round trip
// over a network share).
TEST(RecordCache, ScansReadAGroupAtATimeAndRandomReadsOneRecord) {
  const std::uint32_t n = 4000;
  Records recs(n);
  CountingOs os(posix_os());
  auto f = os.open(recs.path, OpenMode::Read);
  ASSERT_TRUE(f.ok());
  RecordCache c;
  c.configure(kRecord, kHeader);
  const std::uint32_t per = c.group_records();
  ASSERT_EQ(per, 40u);
  struct Case {
    const char* pattern;
    std::vector<std::uint32_t> order;
    std::uint64_t reads;
  };
  std::vector<std::uint32_t> forward, backward, stride, again;
  for (std::uint32_t r = 1; r <= n; ++r) forward.push_back(r);
  backward.assign(forward.rbegin(), forward.rend());
  // Index order of a table appended key by key: 100 keys of 40 rows each,
  // a key's rows 100 records apart.
  for (std::uint32_t k = 1; k <= 100; ++k)
    for (std::uint32_t j = 0; j < 40; ++j) stride.push_back(k + j * 100);
  for (int i = 0; i < 3; ++i)
    for (std::uint32_t r : {7u, 1900u, 3333u}) again.push_back(r);
  const std::vector<Case> cases = {
      // the first record alone, then each group at once
      {"forward", forward, 1 + n / per},
      {"backward", backward, 1 + n / per},
      // the first key's 40 rows alone, then each group once
      {"index order", stride, 40 + n / per},
      {"random, each again", again, 3},
  };
  for (const Case& k : cases) {
    c.clear();
    os.reset();
    for (std::uint32_t r : k.order) ASSERT_EQ(got(c, **f, r, n), recs.model[r]) << k.pattern << " " << r;
    EXPECT_EQ(os.count(CountingOs::Call::Read), k.reads) << k.pattern;
    EXPECT_EQ(c.reads(), k.reads) << k.pattern;
  }
  // The last records, short of a group, and one appended after them.
  c.clear();
  os.reset();
  const std::uint32_t m = n - 3;
  for (std::uint32_t r = m - 50; r <= m; ++r) ASSERT_EQ(got(c, **f, r, m), recs.model[r]);
  c.written(m + 1, recs.model[m + 1]);
  EXPECT_EQ(got(c, **f, m + 1, m + 1), recs.model[m + 1]);
  EXPECT_EQ(os.count(CountingOs::Call::Read), 3u);
}

// A read that fails or comes short keeps nothing: the caller reads itself
// (and says why), and the next look reads again.
TEST(RecordCache, AFailedOrShortReadKeepsNothing) {
  Records recs(200);
  FaultOs fo(posix_os());
  auto f = fo.open(recs.path, OpenMode::Read);
  ASSERT_TRUE(f.ok());
  RecordCache c;
  c.configure(kRecord, kHeader);
  ASSERT_EQ(got(c, **f, 5, 200), recs.model[5]);
  fo.inject({FaultOs::Op::Read, 1, EIO});
  EXPECT_EQ(c.get(**f, 6, 200), nullptr);  // forward from 5: the rest of the group, failed
  EXPECT_EQ(got(c, **f, 5, 200), recs.model[5]);
  EXPECT_EQ(got(c, **f, 6, 200), recs.model[6]);
  // A count beyond the file (cut short): the read comes short.
  EXPECT_EQ(c.get(**f, 240, 260), nullptr);
  EXPECT_EQ(c.get(**f, 0, 200), nullptr);
  EXPECT_EQ(c.get(**f, 201, 200), nullptr);
}

}  // namespace
}  // namespace kx
