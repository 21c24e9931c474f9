// Waiting for locks: the half-second retries, Esc, the notices, a second
// process waiting for the table, and "seek, else append" between processes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/cp850.h"
#include "platform/os/fault_os.h"
#include "store/lock_waits.h"
#include "store/opening.h"
#include "support/store_fixture.h"

namespace kx {
namespace {

using testing::StoreFixture;

// The record-lock and append give-up texts differ in one letter of their first word, so each check
// matches the text its own wait shows.
const std::string kRecordGiveUp{"ATENÇAO! Registro não ficou disponível. Dado não será gravado."_cp};
const std::string kAppendGiveUp{"ATENÇÃO! Registro não ficou disponível. Dado não será gravado."_cp};

// Table 9 with one row, and a second descriptor (another terminal) on it.
struct Contended {
  // Adds one row with a CPF and lets it go. Then a second shared descriptor on the same file is
  // placed on that row, so it can hold the record or the whole table against the fixture's area.
  explicit Contended(StoreFixture& f) {
    EXPECT_TRUE(abertura(f.s(), 9).ok());
    a = f.areas().area(9);
    EXPECT_TRUE(add_rec_in(f.s(), a, 5).ok());
    EXPECT_TRUE(a->replace("CPF", Value("12345678901")).ok());
    EXPECT_TRUE(a->unlock().ok());
    auto o = Area::open(f.os, f.data("IMP0913.DBF"), Share::Shared, {});
    EXPECT_TRUE(o.ok()) << o.status();
    other = std::move(o).value();
    EXPECT_TRUE(other->go_top().ok());
  }
  Area* a = nullptr;
  std::unique_ptr<Area> other;
};

TEST(LockWaits, RecordLockGivesUpAfterAboutTwoSecondsAndAtOnceOnEsc) {
  FaultOs fo(posix_os());
  // With virtual time, each wait moves `fo`'s clock forward instead of sleeping, so the time
  // waited can be compared exactly.
  fo.use_virtual_time();
  StoreFixture f(fo);
  Contended c(f);
  ASSERT_TRUE(c.other->lock_record().ok());
  const auto start = fo.steady_now();
  // The other descriptor holds the record, so `rec_lock` with its default wait gives up after 2000
  // virtual ms.
  EXPECT_EQ(rec_lock(f.s()).code(), StatusCode::Busy);  // the wait gave up
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(fo.steady_now() - start);
  EXPECT_EQ(waited.count(), 2000);
  EXPECT_EQ(f.notices().texts("bottom"),
            (std::vector<std::string>{std::string("Aguardando registro ficar disponível no arquivo IMP0913"_cp),
                                      kRecordGiveUp}));

  f.notices().log.clear();
  f.notices().waits = 0;
  // The recording notices report Esc at the first wait. The unchanged clock and `waits` of 1 then
  // show that the 30-unit wait ended at once.
  f.notices().escape_at_wait = 1;
  const auto esc_start = fo.steady_now();
  EXPECT_EQ(rec_lock(f.s(), 30).code(), StatusCode::Busy);
  EXPECT_EQ(fo.steady_now(), esc_start);
  EXPECT_EQ(f.notices().waits, 1);
  EXPECT_TRUE(f.notices().saw("bottom", kRecordGiveUp));

  // Free again: at once, no notice.
  ASSERT_TRUE(c.other->unlock().ok());
  f.notices().log.clear();
  // With the record free, the lock is taken at the first try and no notice is logged.
  EXPECT_TRUE(rec_lock(f.s()).ok());
  EXPECT_TRUE(f.notices().log.empty());
}

TEST(LockWaits, AFailureOtherThanAHeldLockEndsTheWaitAtOnceWithItsCause) {
  struct Case {
    const char* what;
    FaultOs::Op op;
    int error;
    Status (*wait)(Session&, double);
    StatusCode code;
  };
  // Each injected error maps to its own code (EIO to IoError, EACCES to Denied, ENOSPC to NoSpace)
  // instead of Busy.
  const Case cases[] = {
      {"record lock", FaultOs::Op::Lock, EIO, rec_lock, StatusCode::IoError},
      {"table lock", FaultOs::Op::Lock, EACCES, fil_lock, StatusCode::Denied},
      {"append on a full disk", FaultOs::Op::Write, ENOSPC, add_rec, StatusCode::NoSpace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultOs fo(posix_os());
    fo.use_virtual_time();
    StoreFixture f(fo);
    Contended con(f);
    fo.inject({c.op, 1, c.error, true});
    const auto start = fo.steady_now();
    EXPECT_EQ(c.wait(f.s(), 5).code(), c.code);
    // An unchanged virtual clock shows that no retry wait was made before returning the error.
    EXPECT_EQ(fo.steady_now(), start);  // not waited for
    fo.clear();
  }
}

TEST(LockWaits, SuccessAfterWaitingClearsTheBottomRow) {
  StoreFixture f;
  Contended c(f);
  ASSERT_TRUE(c.other->lock_table().ok());
  // The other terminal lets go during our second wait.
  struct Releasing final : Notices {
    RecordingNotices& rec;
    Area& other;
    int waits = 0;
    Releasing(RecordingNotices& r, Area& o) : rec(r), other(o) {}
    void bottom(std::string_view t) override { rec.bottom(t); }
    void kept(std::string_view t) override { rec.kept(t); }
    void close_kept() override { rec.close_kept(); }
    void message(std::string_view t) override { rec.message(t); }
    bool ask(const std::vector<std::string>& l) override { return rec.ask(l); }
    bool escape_within(std::chrono::milliseconds) override {
      if (++waits == 2) (void)other.unlock();
      return false;
    }
  };
  f.s().part<StoreNotices>().install(std::make_unique<Releasing>(f.notices(), *c.other));
  EXPECT_TRUE(fil_lock(f.s(), 0).ok());
  EXPECT_EQ(f.notices().texts("bottom"),
            (std::vector<std::string>{std::string("Aguardando arquivo ficar disponível"_cp), ""}));
  // Our table lock is dropped so the other descriptor can lock the table again for the append
  // case.
  ASSERT_TRUE(c.a->unlock().ok());

  ASSERT_TRUE(c.other->lock_table().ok());
  f.s().part<StoreNotices>().install(nullptr);
  f.notices().log.clear();
  // With the releasing notices taken out, the recording notices report Esc at the third wait. So
  // `add_rec` gives up and no row is added, and `reccount` stays 1.
  f.notices().escape_at_wait = 3;
  EXPECT_EQ(add_rec(f.s(), 0).code(), StatusCode::Busy);
  EXPECT_EQ(f.notices().texts("bottom"),
            (std::vector<std::string>{std::string("Aguardando registro ficar disponível"_cp), kAppendGiveUp}));
  EXPECT_EQ(c.a->reccount(), 1u);
}

TEST(LockWaits, ASecondProcessWaitsForTheTableUntilTheFirstUnlocks) {
  StoreFixture f;
  Contended c(f);
  // The second descriptor is closed, so in this test only the parent's table lock stands in the
  // child's way.
  c.other.reset();
  ASSERT_TRUE(fil_lock(f.s(), 0).ok());
  testing::Signal waiting;
  const pid_t pid = testing::run_child([&] {
    Session s2(posix_os(), f.clock);
    for (auto name : {"ARQDEF", "LOCARQ", "LOCTRAB", "NUSU"}) s2.vars().declare(name, f.s().vars().get(name));
    s2.vars().set("NUSU", "04");
    struct Telling final : Notices {
      RecordingNotices rec{posix_os()};
      testing::Signal& sig;
      explicit Telling(testing::Signal& s) : sig(s) {}
      void bottom(std::string_view t) override {
        rec.bottom(t);
        // The parent is told the moment the child starts showing its waiting notice, so the parent
        // unlocks only while the child is waiting.
        if (t == "Aguardando arquivo ficar disponível"_cp) sig.send();
      }
      void kept(std::string_view) override {}
      void close_kept() override {}
      void message(std::string_view) override {}
      bool ask(const std::vector<std::string>&) override { return true; }
      bool escape_within(std::chrono::milliseconds w) override { return rec.escape_within(w); }
    };
    auto tell = std::make_unique<Telling>(waiting);
    Telling* t = tell.get();
    s2.part<StoreNotices>().install(std::move(tell));
    // Exit codes 2, 3 and 4 tell apart a failed open, a failed lock, and a waiting notice that was
    // not cleared.
    if (!abertura(s2, 9).ok()) return 2;
    if (!fil_lock(s2, 0).ok()) return 3;
    if (t->rec.texts("bottom").back() != "") return 4;
    return 0;
  });
  waiting.receive();  // the child is waiting, showing the notice
  // Holding the lock a while longer keeps the child waiting across its retries before the table is
  // freed.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_TRUE(c.a->unlock().ok());
  EXPECT_EQ(testing::wait_child(pid), 0);
}

TEST(LockWaits, SeekElseAppendNeverCreatesTheSameKeyTwice) {
  StoreFixture f;
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  // The table is made by `abertura` and then closed, so the parent holds nothing while the
  // children race.
  ASSERT_TRUE(f.areas().close(9).ok());
  constexpr int kProcesses = 4;
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcesses; ++p)
    pids.push_back(testing::run_child([&] {
      Session s2(posix_os(), f.clock);
      for (auto name : {"ARQDEF", "LOCARQ", "LOCTRAB", "NUSU"}) s2.vars().declare(name, f.s().vars().get(name));
      if (!abertura(s2, 9).ok()) return 2;
      Area* a = s2.part<WorkAreas>().area(9);
      for (int i = 0; i < 30; ++i) {
        // The same 30 keys (00000001000 to 00000001029) are used in every process, so any
        // duplicate would show as more than 30 rows.
        const std::string cpf = "0000000" + std::to_string(1000 + i);
        if (!seek_or_append(s2, a, Value(cpf), "CPF", 30).ok()) return 3;
        if (!a->unlock().ok()) return 4;
      }
      return 0;
    }));
  for (pid_t pid : pids) EXPECT_EQ(testing::wait_child(pid), 0);
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  EXPECT_EQ(f.areas().area(9)->reccount(), 30u);
}

TEST(LockWaits, SeekElseAppendAppendsNothingWhenTheSeekFailsAndNoRowWithoutItsKey) {
  FaultOs fo(posix_os());
  fo.use_virtual_time();
  StoreFixture f(fo);
  Contended c(f);
  Area* a = c.a;
  // Found and appended told apart.
  auto r = seek_or_append(f.s(), a, Value("12345678901"), "CPF");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, KeyedRow::Found);
  ASSERT_TRUE(a->unlock().ok());
  r = seek_or_append(f.s(), a, Value("55555555555"), "CPF");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, KeyedRow::Appended);
  ASSERT_TRUE(a->unlock().ok());
  const std::uint32_t rows = a->reccount();
  // The index cannot be read: the key may be there, so nothing is appended.
  fo.inject({FaultOs::Op::Read, 1, EIO, true});
  r = seek_or_append(f.s(), a, Value("99999999999"), "CPF");
  fo.clear();
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(a->reccount(), rows);
  // Whichever write fails (the blank row, its key), no live row is left
  // without its key.
  for (std::uint64_t nth = 1; nth <= 4; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth));
    fo.inject({FaultOs::Op::Write, nth, ENOSPC});
    r = seek_or_append(f.s(), a, Value("9999999999" + std::to_string(nth)), "CPF");
    fo.clear();
    // A later write may fall outside the append's path, so a pass can succeed; its row is then
    // unlocked like any other.
    if (r.ok()) {
      ASSERT_TRUE(a->unlock().ok());
    }
    for (std::uint32_t n = 1; n <= a->reccount(); ++n) {
      ASSERT_TRUE(a->go_to(n).ok());
      if (!a->deleted()) {
        EXPECT_NE(a->get("CPF")->text(), std::string(11, ' ')) << "row " << n;
      }
    }
  }
}

}  // namespace
}  // namespace kx
