// Several terminals as several processes (fork): concurrent appends, lock
// contention and give-up, exclusive against shared opening, a lock freed
// when its holder is killed, and kill -9 in the middle of appends and packs.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "support/fork.h"
#include "support/temp_dir.h"
#include "platform/core/text.h"
#include "store/xbase/area.h"
#include "store/xbase/dbf_tool.h"

namespace kx {
namespace {

std::vector<dbf::FieldDef> fields() { return {{"CPF", 'C', 11, 0}, {"WRITER", 'N', 2, 0}, {"SEQ", 'N', 6, 0}}; }
std::vector<IndexSpec> keys() { return {{KeyExpr::field("CPF"), ""}}; }

// Runs dbf_check on the table; exit 0 means sound, and its output is shown on failure.
void expect_sound(const std::string& path) {
  std::ostringstream out, err;
  EXPECT_EQ(dbf_check(posix_os(), path, out, err), 0) << out.str() << err.str();
}

TEST(MultiProcess, ConcurrentAppendsGiveDistinctRowsAndAConsistentIndex) {
  testing::TempDir dir;
  const std::string path = dir.file("T.DBF");
  ASSERT_TRUE(Area::create(posix_os(), path, fields(), Share::Shared, keys()).ok());
  // Writer w writes CPFs made of w followed by the row number padded to six digits, e.g. writer 3,
  // row 42 gives "3000042", so all 8000 CPFs differ.
  constexpr int kWriters = 4, kRows = 2000;
  std::vector<pid_t> pids;
  for (int w = 1; w <= kWriters; ++w)
    pids.push_back(testing::run_child([&, w] {
      auto a = Area::open(posix_os(), path, Share::Shared, keys());
      if (!a.ok()) return 2;
      for (int i = 0; i < kRows; ++i) {
        Status s = (*a)->append_blank();
        // Busy means another process holds what the append needs; up to 1000 more tries are made
        // before giving up.
        for (int tries = 0; s.code() == StatusCode::Busy && tries < 1000; ++tries) s = (*a)->append_blank();
        if (!s.ok()) return 3;
        const std::string cpf = std::to_string(w) + padl(std::to_string(i), 6, '0');
        if (!(*a)->replace({{"CPF", Value(cpf)}, {"WRITER", Value(w)}, {"SEQ", Value(i)}}).ok()) return 4;
        // Releasing after each row lets the other writers take their turn.
        if (!(*a)->unlock().ok()) return 5;
      }
      return (*a)->close().ok() ? 0 : 6;
    }));
  for (pid_t p : pids) EXPECT_EQ(testing::wait_child(p), 0);
  auto a = Area::open(posix_os(), path, Share::Shared, keys());
  ASSERT_TRUE(a.ok()) << a.status();
  EXPECT_EQ((*a)->reccount(), std::uint32_t{kWriters * kRows});
  std::set<std::string> seen;
  std::string prev;
  // Walking in CPF index order, keys never decrease and each CPF is new, so the index holds every
  // row exactly once.
  for ((void)(*a)->go_top(); !(*a)->eof(); (void)(*a)->skip()) {
    const std::string cpf = (*a)->get("CPF")->text();
    EXPECT_LE(prev, cpf);
    prev = cpf;
    seen.insert(cpf);
  }
  EXPECT_EQ(seen.size(), std::size_t{kWriters * kRows});
  expect_sound(path);
}

TEST(MultiProcess, LocksContendAndAreFreedWhenTheHolderIsKilled) {
  testing::TempDir dir;
  const std::string path = dir.file("T.DBF");
  {
    auto a = Area::create(posix_os(), path, fields(), Share::Shared, keys());
    ASSERT_TRUE((*a)->append_blank().ok());
    ASSERT_TRUE((*a)->append_blank().ok());
  }
  testing::Signal ready;
  // The holder locks record 1, signals, then sleeps until it is killed.
  const pid_t holder = testing::run_child([&] {
    auto a = Area::open(posix_os(), path, Share::Shared, keys());
    if (!a.ok() || !(*a)->go_to(1).ok() || !(*a)->lock_record().ok()) return 2;
    ready.send();
    for (;;) ::pause();
  });
  ready.receive();
  // The parent's own shared opening stands for a second terminal on the same table.
  auto a = std::move(Area::open(posix_os(), path, Share::Shared, keys()).value());
  ASSERT_TRUE(a->go_to(1).ok());
  // A waiter that retries for a while and gives up.
  const auto t0 = std::chrono::steady_clock::now();
  Status s;
  do {
    s = a->lock_record();
    if (s.code() == StatusCode::Busy) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (s.code() == StatusCode::Busy && std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(200));
  EXPECT_EQ(s.code(), StatusCode::Busy);
  // The table lock is refused while another process holds a record.
  EXPECT_EQ(a->lock_table().code(), StatusCode::Busy);
  ASSERT_TRUE(a->go_to(2).ok());
  EXPECT_TRUE(a->lock_record().ok());  // another record is free
  ASSERT_TRUE(a->unlock().ok());
  // Exclusive against shared opening across processes.
  EXPECT_EQ(Table::open(posix_os(), path, Share::Exclusive).status().code(), StatusCode::Busy);
  ::kill(holder, SIGKILL);
  // wait_child reports death by a signal as 100 plus the signal number.
  EXPECT_EQ(testing::wait_child(holder), 100 + SIGKILL);
  ASSERT_TRUE(a->go_to(1).ok());
  // The lock went away with its holder, so record 1 can be taken.
  EXPECT_TRUE(a->lock_record().ok());
  ASSERT_TRUE(a->unlock().ok());
  ASSERT_TRUE(a->close().ok());
  // With every other opening closed, the exclusive opening succeeds, and a shared opening from
  // another process is then Busy.
  auto x = Table::open(posix_os(), path, Share::Exclusive);
  ASSERT_TRUE(x.ok());
  const pid_t shared = testing::run_child(
      [&] { return Table::open(posix_os(), path, Share::Shared).status().code() == StatusCode::Busy ? 0 : 1; });
  EXPECT_EQ(testing::wait_child(shared), 0);
}

// kill -9 at a random moment of a loop of appends (and of packs): the next
// opening repairs what needs it and keeps every completed row.
TEST(MultiProcess, KilledWhileAppendingOrPackingLeavesSoundFiles) {
  // Each mode runs three rounds, with the kill at 5, 22 and 39 ms after progress, so it lands at
  // different points of the loop.
  for (bool packing : {false, true}) {
    for (int round = 0; round < 3; ++round) {
      testing::TempDir dir;
      const std::string path = dir.file("T.DBF");
      ASSERT_TRUE(Area::create(posix_os(), path, fields(), Share::Exclusive, keys()).ok());
      testing::Signal progress;
      const pid_t pid = testing::run_child([&] {
        // Packing needs the table alone, so that child opens it exclusively.
        auto a = Area::open(posix_os(), path, packing ? Share::Exclusive : Share::Shared, keys());
        if (!a.ok()) return 2;
        for (int i = 0;; ++i) {
          if (!(*a)->append_blank().ok()) return 3;
          if (!(*a)->replace({{"CPF", Value(std::to_string(i))}, {"SEQ", Value(i)}}).ok()) return 4;
          if (packing && i % 3 == 0 && !(*a)->delete_record().ok()) return 5;
          if (packing && i % 50 == 49 && !(*a)->pack().ok()) return 6;
          (void)(*a)->unlock();
          // Rows 0 to 100 are complete when progress is sent.
          if (i == 100) progress.send();
        }
      });
      progress.receive();
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + 17 * round));
      ::kill(pid, SIGKILL);
      EXPECT_EQ(testing::wait_child(pid), 100 + SIGKILL);
      {
        auto a = Area::open(posix_os(), path, Share::Exclusive, keys());
        ASSERT_TRUE(a.ok()) << a.status();
        // The exclusive opening after the kill does any repair; without packing, all 101 completed
        // rows remain, while packing drops every third row, so its bound is lower.
        EXPECT_GE((*a)->reccount(), packing ? 50u : 101u);
      }
      // The inner scope has closed the area before the check runs.
      expect_sound(path);
    }
  }
}

}  // namespace
}  // namespace kx
