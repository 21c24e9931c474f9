// Every record operation of the table engine within a budget of system
// calls: over a network share each call is a round trip, and a count, unlike
// a time, is the same on every machine.  The budgets are per operation in the
// steady state (the index unchanged by others).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>
#include <memory>
#include <string>

#include "platform/core/text.h"
#include "platform/os/counting_os.h"
#include "store/xbase/area.h"
#include "support/temp_dir.h"

namespace kx {
namespace {

constexpr std::uint32_t kRows = 2000;

std::string cpf_of(std::uint32_t i) { return strzero(Decimal(static_cast<std::int64_t>(i) * 7919 % 100000), 11); }

struct Bench {
  testing::TempDir dir;
  CountingOs os{posix_os()};
  std::unique_ptr<Area> area;
  explicit Bench(Share share) {
    const std::string path = dir.file("IMP0213.DBF");
    {
      auto a = Area::create(posix_os(), path,
                            {{"CPF", 'C', 11, 0}, {"NOME", 'C', 40, 0}, {"VALOR", 'N', 12, 2}, {"OBS", 'C', 60, 0}},
                            Share::Exclusive, {{KeyExpr::field("CPF"), ""}});
      EXPECT_TRUE(a.ok()) << a.status();
      for (std::uint32_t i = 1; i <= kRows; ++i) {
        EXPECT_TRUE((*a)->append_blank().ok());
        EXPECT_TRUE((*a)->replace({{"CPF", Value(cpf_of(i))}, {"VALOR", Value(Decimal(i))}}).ok());
      }
      EXPECT_TRUE((*a)->close().ok());
    }
    auto a = Area::open(os, path, share, {{KeyExpr::field("CPF"), ""}});
    EXPECT_TRUE(a.ok()) << a.status();
    area = std::move(a).value();
  }
  // The calls `op` makes, after `warm` ran once to reach the steady state.
  std::string calls(const std::function<void()>& op, std::uint64_t* total) {
    op();
    os.reset();
    op();
    *total = os.total();
    return os.summary();
  }
};

// Two openings of one table take turns changing and reading it: each read
// after the other's change sees it (the cached pages are dropped when the
// index counter moved), and every seek and full scan agrees with a model.
TEST(CallBudget, TwoOpeningsTakingTurnsStayCoherent) {
  Bench b(Share::Shared);
  auto other = Area::open(b.os, b.dir.file("IMP0213.DBF"), Share::Shared, {{KeyExpr::field("CPF"), ""}});
  ASSERT_TRUE(other.ok()) << other.status();
  Area* areas[2] = {b.area.get(), other->get()};
  std::multiset<std::string> model;
  for (std::uint32_t i = 1; i <= kRows; ++i) model.insert(cpf_of(i));
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 1500; ++step) {
    Area& a = *areas[next(2)];
    const std::string cpf = strzero(Decimal(static_cast<std::int64_t>(next(100000))), 11);
    switch (next(4)) {
      case 0:  // a new row
        ASSERT_TRUE(a.append_blank().ok());
        ASSERT_TRUE(a.replace("CPF", Value(cpf)).ok());
        ASSERT_TRUE(a.unlock().ok());
        model.insert(cpf);
        break;
      case 1: {  // a key changed
        ASSERT_TRUE(a.go_to(1 + next(a.reccount())).ok());
        ASSERT_TRUE(a.lock_record().ok());
        const std::string old = rtrim(a.get("CPF")->text());
        ASSERT_TRUE(a.replace("CPF", Value(cpf)).ok());
        ASSERT_TRUE(a.unlock().ok());
        model.erase(model.find(old));
        model.insert(cpf);
        break;
      }
      default: {  // a seek
        ASSERT_TRUE(a.seek(Value(cpf)).ok());
        EXPECT_EQ(a.found(), model.count(cpf) > 0) << step << " " << cpf;
        if (a.found()) {
          EXPECT_EQ(rtrim(a.get("CPF")->text()), cpf);
        }
      }
    }
    if (step % 300 == 299) {
      Area& scan = *areas[next(2)];
      std::vector<std::string> seen;
      for (Status st = scan.go_top(); st.ok() && !scan.eof(); st = scan.skip()) seen.push_back(rtrim(scan.get("CPF")->text()));
      EXPECT_EQ(seen, std::vector<std::string>(model.begin(), model.end())) << step;
    }
  }
}

// A read without the lock that meets another terminal's change half-way
// (here: many keys added just below the one sought, splitting its leaf, in
// the moment the reader asks for the lock to read a page it has not cached)
// is made again under the lock: mixing the cached branch with the new leaf
// would lose the key.
TEST(CallBudget, AChangeMetHalfWayIsReadAgainUnderTheLock) {
  Bench b(Share::Shared);
  auto writer = Area::open(posix_os(), b.dir.file("IMP0213.DBF"), Share::Shared, {{KeyExpr::field("CPF"), ""}});
  ASSERT_TRUE(writer.ok()) << writer.status();
  Area& reader = *b.area;
  const std::string sought = cpf_of(1000), below = strzero(val(sought) - Decimal(1), 11);
  ASSERT_TRUE(reader.seek(Value(cpf_of(1))).ok());  // the branch pages and another leaf cached
  bool changed = false;
  b.os.before_lock([&](const std::string& path) {
    if (changed || path.find(".CDX") == std::string::npos) return;
    changed = true;
    for (int i = 0; i < 600; ++i) {
      ASSERT_TRUE((*writer)->append_blank().ok());
      ASSERT_TRUE((*writer)->replace("CPF", Value(below)).ok());
      ASSERT_TRUE((*writer)->unlock().ok());
    }
  });
  ASSERT_TRUE(reader.seek(Value(sought)).ok());
  EXPECT_TRUE(changed);
  EXPECT_TRUE(reader.found());
  EXPECT_EQ(rtrim(reader.get("CPF")->text()), sought);
  b.os.before_lock(nullptr);
}

// The budgets, one row each: after a warm-up that reached the steady state
// (pages and, for a table held alone, records already read), nine in ten of
// 50 operations stay within the budget and none goes beyond it by more than
// a leaf split needs (new pages, the parent, the "changing" mark).  No record
// path asks the file its size but the append.
TEST(CallBudget, EveryRecordOperationWithinItsBudget) {
  struct Row {
    const char* operation;
    Share share;
    std::uint64_t budget, split;
    std::uint64_t sizes;  // calls asking the file its size (0 on every record path but the append)
    std::function<void(Area&)> warm;
    std::function<void(Area&, std::uint32_t)> op;
    std::function<void(Area&)> after;  // not counted
  };
  auto scan = [](Area& a) {
    for (Status st = a.go_top(); st.ok() && !a.eof(); st = a.skip()) {
    }
    ASSERT_TRUE(a.go_top().ok());
  };
  auto seek_all = [](Area& a) {
    for (std::uint32_t i = 1; i <= kRows; ++i) ASSERT_TRUE(a.seek(Value(cpf_of(i))).ok());
  };
  auto lock_replace_unlock = [](Area& a, std::uint32_t i) {
    ASSERT_TRUE(a.go_to(i * 37 % kRows + 1).ok());
    ASSERT_TRUE(a.lock_record().ok());
    ASSERT_TRUE(a.replace("VALOR", Value(Decimal(i))).ok());
    ASSERT_TRUE(a.unlock().ok());
  };
  auto key_replace = [](Area& a, std::uint32_t i) {
    const std::uint32_t r = i * 37 % kRows + 1;
    ASSERT_TRUE(a.go_to(r).ok());
    ASSERT_TRUE(a.lock_record().ok());
    ASSERT_TRUE(a.replace("CPF", Value(strzero(Decimal(static_cast<std::int64_t>(r)), 11))).ok());
    ASSERT_TRUE(a.unlock().ok());
  };
  auto skip = [](Area& a, std::uint32_t) {
    ASSERT_TRUE(a.skip().ok());
    ASSERT_FALSE(a.eof());
  };
  auto seek = [](Area& a, std::uint32_t i) {
    ASSERT_TRUE(a.seek(Value(cpf_of(i * 53 % kRows + 1))).ok());
    ASSERT_TRUE(a.found());
  };
  auto append = [](Area& a, std::uint32_t) { ASSERT_TRUE(a.append_blank().ok()); };
  auto nothing = [](Area&) {};
  auto unlock = [](Area& a) { ASSERT_TRUE(a.unlock().ok()); };
  const Row rows[] = {
      // lock, read under the lock, write, unlock
      {"lock + replace + unlock", Share::Shared, 4, 0, 0, nothing, lock_replace_unlock, nothing},
      // those 4, then the index: lock, header, "changing" mark, the old and
      // the new key's leaves read and written, header, unlock
      {"lock + replace of a key + unlock", Share::Shared, 4 + 9, 3, 0, nothing, key_replace, nothing},
      // the change check and the record read
      {"ordered skip within a leaf already read", Share::Shared, 2, 0, 0, scan, skip, nothing},
      {"seek, the index unchanged", Share::Shared, 3, 0, 0, seek_all, seek, nothing},
      // append lock, the file size (a terminal that died inside an append
      // left a record the index header does not count: the size shows it and
      // the index is found stale), index lock, index header, record lock,
      // record, table header, index page, index header, index unlock, append
      // unlock (the new record stays locked)
      {"append with one index", Share::Shared, 11, 5, 1, nothing, append, unlock},
      {"lock + replace + unlock", Share::Exclusive, 1, 0, 0, scan, lock_replace_unlock, nothing},
      {"ordered skip in pages already read", Share::Exclusive, 0, 0, 0, scan, skip, nothing},
      {"seek in pages already read", Share::Exclusive, 0, 0, 0, seek_all, seek, nothing},
      // the record; index pages are written at the flush
      {"append", Share::Exclusive, 1, 1, 0, nothing, append, nothing},
  };
  for (const Row& row : rows) {
    Bench b(row.share);
    Area& a = *b.area;
    row.warm(a);
    int within = 0;
    for (std::uint32_t i = 1; i <= 50; ++i) {
      b.os.reset();
      row.op(a, i);
      const std::uint64_t calls = b.os.total();
      const std::string what = std::string(row.operation) + (row.share == Share::Shared ? " (shared): " : " (exclusive): ") +
                               b.os.summary();
      row.after(a);
      EXPECT_EQ(b.os.count(CountingOs::Call::Size), row.sizes) << what;
      EXPECT_LE(calls, row.budget + row.split) << what;
      if (calls <= row.budget) ++within;
    }
    EXPECT_GE(within, 45) << row.operation;
  }
}

}  // namespace
}  // namespace kx
