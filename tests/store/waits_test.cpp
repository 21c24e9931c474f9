// The one wait of the program: tries, pauses that last on the Os's clock
// whatever the keyboard does, the notice told once, Esc, the limit, and a
// batch's longest wait.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/os/fault_os.h"
#include "platform/os/paths.h"
#include "support/fork.h"
#include "store/waits.h"
#include "support/store_fixture.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using testing::StoreFixture;

// Notices whose timed key wait returns at once (a key script, a batch
// command's missing keyboard), Esc at the wait given.
class ImpatientNotices final : public Notices {
 public:
  void bottom(std::string_view t) override { bottoms.emplace_back(t); }
  void kept(std::string_view t) override { kepts.emplace_back(t); }
  void close_kept() override { ++closed; }
  void message(std::string_view) override {}
  bool ask(const std::vector<std::string>&) override { return false; }
  bool escape_within(std::chrono::milliseconds) override { return ++waits == escape_at; }
  std::vector<std::string> bottoms, kepts;
  int closed = 0, waits = 0, escape_at = 0;
};

struct Case {
  const char* name;
  int busy_tries;          // tries refused before the thing is had
  std::chrono::milliseconds limit;
  bool forever;
  std::optional<std::chrono::milliseconds> longest;  // a batch's
  int escape_at;
  bool ok, escaped;
  std::chrono::milliseconds spent;
  int tries;
};

TEST(Waits, EveryPauseLastsItsStepOnTheOsClockAndTheWaitEndsAsPlanned) {
  const Case cases[] = {
      {"free at once", 0, 2s, false, {}, 0, true, false, 0ms, 1},
      {"had after three pauses", 3, 2s, false, {}, 0, true, false, 1500ms, 4},
      {"limit passes", 100, 2s, false, {}, 0, false, false, 2000ms, 5},
      {"Esc at the second pause", 100, 10s, false, {}, 2, false, true, 500ms, 2},
      {"forever in a batch: its longest wait", 1000, 0s, true, 60s, 0, false, false, 60000ms, 121},
      {"forever, had after a while", 30, 0s, true, {}, 0, true, false, 15000ms, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultOs fo(posix_os());
    fo.use_virtual_time();
    StoreFixture f(fo);
    auto owned = std::make_unique<ImpatientNotices>();
    ImpatientNotices& ui = *owned;
    ui.escape_at = c.escape_at;
    f.s().part<StoreNotices>().install(std::move(owned));
    if (c.longest) f.s().part<WaitPolicy>().longest = c.longest;
    WaitPlan plan;
    plan.limit = c.limit;
    plan.forever = c.forever;
    plan.waiting = "Aguardando";
    int tries = 0;
    const auto start = fo.steady_now();
    const WaitResult r = wait_for(f.s(), plan, [&] {
      return ++tries > c.busy_tries ? Status() : Status(StatusCode::Busy, "lock", "T.DBF");
    });
    EXPECT_EQ(r.ok(), c.ok);
    EXPECT_EQ(r.escaped, c.escaped);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(fo.steady_now() - start), c.spent);
    EXPECT_EQ(tries, c.tries);
    // Told once when waited; blanked when had; left for the caller otherwise.
    std::vector<std::string> told;
    if (c.busy_tries > 0) told.push_back("Aguardando");
    if (c.busy_tries > 0 && c.ok) told.push_back("");
    EXPECT_EQ(ui.bottoms, told);
  }
}

TEST(Waits, AFailureOtherThanAHoldIsNotWaitedForAndAKeptNoticeIsAlwaysClosed) {
  FaultOs fo(posix_os());
  fo.use_virtual_time();
  StoreFixture f(fo);
  auto owned = std::make_unique<ImpatientNotices>();
  ImpatientNotices& ui = *owned;
  f.s().part<StoreNotices>().install(std::move(owned));
  WaitPlan plan;
  plan.limit = 5s;
  plan.waiting = "Aguardando";
  plan.kept = true;
  int tries = 0;
  const auto start = fo.steady_now();
  WaitResult r = wait_for(f.s(), plan, [&] { return ++tries == 1 ? Status(StatusCode::Busy, "lock", "T")
                                                                 : Status(StatusCode::NoSpace, "write", "T"); });
  EXPECT_EQ(r.status.code(), StatusCode::NoSpace);
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(fo.steady_now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(ui.kepts, std::vector<std::string>{"Aguardando"});
  EXPECT_EQ(ui.closed, 1);
  // Denied is a hold only where the caller says so.
  tries = 0;
  r = wait_for(f.s(), plan, [&] { return ++tries < 3 ? Status(StatusCode::Denied, "open", "T") : Status(); },
               busy_or_denied);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(tries, 3);
  tries = 0;
  r = wait_for(f.s(), plan, [&] { return ++tries < 3 ? Status(StatusCode::Denied, "open", "T") : Status(); });
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(tries, 1);
}

// A terminal that takes a hold again and again (sending every contributor)
// and one that needs it once: with turns, the second gets it within a few
// of the first's turns; without, it may wait for ever.
TEST(Waits, ATerminalTakingAHoldOverAndOverLetsAWaitingOneHaveItsTurn) {
  StoreFixture f;
  const std::string hold = join_path(f.dir.path(), "HOLD.LCK");
  const std::string turns = join_path(f.dir.path(), "KXVEZ.LCK");
  auto take = [&](Session& s, std::unique_ptr<File>& file, std::chrono::milliseconds limit) {
    WaitPlan plan;
    plan.limit = limit;
    plan.turn_file = turns;
    return wait_for(s, plan, [&] {
      auto opened = s.os().open(hold, OpenMode::Create);
      if (!opened.ok()) return opened.status();
      file = std::move(*opened);
      return file->lock(0, 1, LockKind::Exclusive, LockWait::Try);
    });
  };
  kx::testing::Signal started;
  const pid_t busy_one = kx::testing::run_child([&] {
    Session s(posix_os(), f.clock);
    const auto until = std::chrono::steady_clock::now() + 6s;
    bool told = false;
    while (std::chrono::steady_clock::now() < until) {
      std::unique_ptr<File> file;
      if (!take(s, file, 10s).ok()) return 1;
      if (!told) started.send();
      told = true;
      ::usleep(100 * 1000);  // a turn's work
      (void)file->close();   // and at once the next turn
    }
    return 0;
  });
  started.receive();
  std::unique_ptr<File> mine;
  const auto start = std::chrono::steady_clock::now();
  const WaitResult r = take(f.s(), mine, 5s);
  const auto waited = std::chrono::steady_clock::now() - start;
  if (mine) (void)mine->close();
  EXPECT_TRUE(r.ok()) << r.status.message();
  EXPECT_LT(waited, 2s);
  EXPECT_EQ(kx::testing::wait_child(busy_one), 0);
}

}  // namespace
}  // namespace kx
