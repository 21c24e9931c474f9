#include "store/declaration_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/core/text.h"
#include "platform/os/fault_os.h"
#include "platform/os/files.h"
#include "store/catalog_fields.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"
#include "support/fork.h"
#include "support/store_fixture.h"

namespace kx {
namespace {

using testing::StoreFixture;
using namespace kx::literals;

const std::string kA = "11144477735", kB = "97124171407";

// Appends a row to folder table n.
void add(StoreFixture& f, int n, std::vector<std::pair<std::string, Value>> values) {
  auto a = hold_folder_table(f.s(), n, "wait");
  ASSERT_TRUE(a.ok()) << a.status().message();
  ASSERT_TRUE((*a)->append_blank().ok());
  ASSERT_TRUE((*a)->replace(values).ok());
  (void)(*a)->unlock();
  ASSERT_TRUE((*a)->close().ok());
}

// The rows of folder table n as "CPF:field" texts, in record order.
std::vector<std::string> rows(StoreFixture& f, int n, const std::string& field) {
  std::vector<std::string> out;
  auto a = Area::open(f.os, found_or(f.os, table_base_path(f.s(), n) + ".DBF"), Share::Shared, {});
  if (!a.ok()) return {"unreadable " + a.status().message()};
  for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip()) {
    const Value v = (*a)->get(field).value();
    out.push_back(rtrim((*a)->get("CPF")->text()) + ":" + (v.is_text() ? rtrim(v.text()) : v.number().to_string()));
  }
  (void)(*a)->close();
  return out;
}

std::vector<std::string> of(const std::vector<std::string>& all, const std::string& cpf) {
  std::vector<std::string> out;
  for (const auto& r : all)
    if (r.starts_with(cpf + ":")) out.push_back(r);
  return out;
}

// Two contributors with a master row, a summary row, incomes and assets.
void fill(StoreFixture& f) {
  for (const std::string& cpf : {kA, kB}) {
    add(f, table::Contributors, {{"CPF", Value(cpf)}, {"NOMECONTR", Value("Nome " + cpf)}});
    add(f, table::Summary, {{"CPF", Value(cpf)}});
    for (int i = 1; i <= 3; ++i)
      add(f, table::Assets, {{"CPF", Value(cpf)}, {"I7_0", Value(i * 10)}, {"I7_2", Value("bem " + std::to_string(i))}});
    add(f, table::Incomes, {{"CPF", Value(cpf)}, {"I1_2", Value("Fonte de " + cpf)}});
  }
}

// Changes the work copies as an entry session would: assets 5, 7, 12.
void edit_copies(StoreFixture& f) {
  Area* assets = f.areas().area(table::work_copy(table::Assets));
  ASSERT_NE(assets, nullptr);
  ASSERT_TRUE(assets->zap().ok());
  for (int line : {12, 5, 7}) {
    ASSERT_TRUE(assets->append_blank().ok());
    ASSERT_TRUE(assets->replace({{"CPF", Value(kA)}, {"I7_0", Value(line)}, {"I7_2", Value("novo " + std::to_string(line))}}).ok());
  }
  Area* master = f.areas().area(table::work_copy(table::Contributors));
  ASSERT_TRUE(master->go_top().ok());
  ASSERT_TRUE(master->replace("NOMECONTR", Value("Nome novo")).ok());
}

TEST(DeclarationCopy, ACopyOutHoldsOnlyTheContributorsRowsAndTheWriteBackReplacesThem) {
  StoreFixture f;
  fill(f);
  ASSERT_TRUE(copy_out(f.s(), kA, "S").ok());
  EXPECT_EQ(f.areas().area(table::work_copy(table::Assets))->reccount(), 3u);
  EXPECT_EQ(f.areas().area(table::work_copy(table::Contributors))->reccount(), 1u);
  EXPECT_EQ(read_session_record(f.s())->value().state, SessionState::Open);
  edit_copies(f);
  ASSERT_TRUE(write_back(f.s(), kA, "S", WriteBack{.final = true}).ok());
  // Lines 5, 7, 12 are saved as 10, 20, 30 in line order; B is untouched.
  EXPECT_EQ(of(rows(f, table::Assets, "I7_0"), kA), (std::vector<std::string>{kA + ":10", kA + ":20", kA + ":30"}));
  EXPECT_EQ(of(rows(f, table::Assets, "I7_2"), kA),
            (std::vector<std::string>{kA + ":novo 5", kA + ":novo 7", kA + ":novo 12"}));
  EXPECT_EQ(of(rows(f, table::Assets, "I7_2"), kB),
            (std::vector<std::string>{kB + ":bem 1", kB + ":bem 2", kB + ":bem 3"}));
  EXPECT_EQ(of(rows(f, table::Contributors, "NOMECONTR"), kA), (std::vector<std::string>{kA + ":Nome novo"}));
  EXPECT_EQ(of(rows(f, table::Contributors, "NUSUAT"), kA), (std::vector<std::string>{kA + ":"}));
  EXPECT_EQ(of(rows(f, table::Incomes, "I1_2"), kA), (std::vector<std::string>{kA + ":Fonte de " + kA}));
  EXPECT_EQ(read_session_record(f.s())->value().state, SessionState::Closed);
  // An intermediate save marks the contributor as open here.
  ASSERT_TRUE(write_back(f.s(), kA, "S", WriteBack{.final = false}).ok());
  EXPECT_EQ(of(rows(f, table::Contributors, "NUSUAT"), kA), (std::vector<std::string>{kA + ":03"}));
}

// A crash at any moment of a save, then the next start: every table holds
// the contributor's rows once (old or new, the same for all), the other
// contributor's untouched.
TEST(DeclarationCopy, ASaveCutAtAnyWriteIsCompletedWholeAtTheNextStart) {
  StoreFixture base;
  fill(base);
  (void)base.areas().close_all();
  std::uint64_t k = 1, done = 0;
  for (;; k += 3) {
    SCOPED_TRACE("crash after " + std::to_string(k) + " changes");
    StoreFixture run;
    for (const char* dir : {"data", "work", "prog"})
      std::filesystem::copy(base.dir.file(dir), run.dir.file(dir), std::filesystem::copy_options::recursive |
                                                                         std::filesystem::copy_options::overwrite_existing);
    bool crashed = false;
    {
      FaultOs faulty(posix_os());
      StoreFixture crashing(faulty);
      for (const char* v : {"ARQDEF", "LOCARQ", "LOCTRAB"}) crashing.s().vars().set(v, run.s().vars().get(v));
      ASSERT_TRUE(copy_out(crashing.s(), kA, "S").ok());
      ASSERT_TRUE(mark_open(crashing.s(), kA).ok());
      edit_copies(crashing);
      faulty.crash_after(k, FaultOs::CrashCount::Mutations);
      (void)write_back(crashing.s(), kA, "S", WriteBack{.final = true});
      crashed = faulty.crashed();
      (void)crashing.areas().close_all();
    }
    {
      // Done again, or found already superseded (cut before its journal was
      // written, or after it was removed): either way the folder is whole.
      Status pending = complete_pending_save(run.s());
      ASSERT_TRUE(pending.ok() || pending.message().find("superseded") != std::string::npos) << pending.message();
    }
    const auto names = of(rows(run, table::Contributors, "NOMECONTR"), kA);
    ASSERT_EQ(names.size(), 1u);
    const bool saved = names[0] == kA + ":Nome novo";
    const std::vector<std::string> fresh{kA + ":novo 5", kA + ":novo 7", kA + ":novo 12"};
    const std::vector<std::string> old{kA + ":bem 1", kA + ":bem 2", kA + ":bem 3"};
    EXPECT_EQ(of(rows(run, table::Assets, "I7_2"), kA), saved ? fresh : old);
    EXPECT_EQ(of(rows(run, table::Assets, "I7_2"), kB),
              (std::vector<std::string>{kB + ":bem 1", kB + ":bem 2", kB + ":bem 3"}));
    EXPECT_EQ(of(rows(run, table::Incomes, "I1_2"), kA).size(), 1u);
    EXPECT_EQ(of(rows(run, table::Summary, "CPF"), kA).size(), 1u);
    EXPECT_EQ(of(rows(run, table::Contributors, "CPF"), kB).size(), 1u);
    if (!crashed) break;  // the whole save ran: every moment was tried
    ++done;
  }
  EXPECT_GT(done, 10u);
}

TEST(DeclarationCopy, TwoTerminalsSavingOneContributorLeaveOneWholeSet) {
  StoreFixture f;
  fill(f);
  (void)f.areas().close_all();
  auto terminal = [&](const char* nusu, const char* name) {
    return testing::run_child([&f, nusu, name] {
      StoreFixture t;
      t.set_terminal(nusu);
      for (const char* v : {"ARQDEF", "LOCARQ"}) t.s().vars().set(v, f.s().vars().get(v));
      for (int round = 0; round < 5; ++round) {
        if (!copy_out(t.s(), kA, "S").ok()) return 1;
        Area* master = t.areas().area(table::work_copy(table::Contributors));
        if (!master->go_top().ok() || !master->replace("NOMECONTR", Value(name)).ok()) return 2;
        if (!write_back(t.s(), kA, "S", WriteBack{.final = round == 4}).ok()) return 3;
      }
      return 0;
    });
  };
  const pid_t a = terminal("01", "Um"), b = terminal("02", "Dois");
  EXPECT_EQ(testing::wait_child(a), 0);
  EXPECT_EQ(testing::wait_child(b), 0);
  EXPECT_EQ(of(rows(f, table::Contributors, "CPF"), kA).size(), 1u);
  EXPECT_EQ(of(rows(f, table::Assets, "I7_0"), kA), (std::vector<std::string>{kA + ":10", kA + ":20", kA + ":30"}));
  EXPECT_EQ(of(rows(f, table::Incomes, "CPF"), kA).size(), 1u);
  EXPECT_EQ(of(rows(f, table::Assets, "CPF"), kB).size(), 3u);
}

TEST(DeclarationCopy, APendingSaveWaitsWhileAnotherTerminalHasSavedSince) {
  StoreFixture f;
  fill(f);
  ASSERT_TRUE(copy_out(f.s(), kA, "S").ok());
  ASSERT_TRUE(write_session_record(f.s(), {SessionState::Saving, kA, f.s().vars().c("LOCARQ"), "S"}).ok());
  // Loading refuses to replace the copies of a pending save.
  EXPECT_EQ(copy_out(f.s(), kB, "S").code(), StatusCode::Busy);
  // The master row no longer names this terminal: its files wait for F4.
  EXPECT_EQ(complete_pending_save(f.s()).code(), StatusCode::Busy);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// Marks: this terminal's counts as running; a stopped terminal's mark is
// stale and cleared, unless that terminal has a save of it pending.
TEST(DeclarationCopy, StaleMarksAreListedAndClearedUnlessASaveIsPending) {
  StoreFixture f;
  fill(f);
  ASSERT_TRUE(open_folder_list(f.s()).ok());  // terminal 03 runs
  ASSERT_TRUE(mark_open(f.s(), kA).ok());
  {
    auto m = hold_folder_table(f.s(), table::Contributors, "wait");
    ASSERT_TRUE(m.ok());
    ASSERT_TRUE((*m)->set_order(1).ok());
    ASSERT_TRUE((*m)->seek(Value(kB)).ok());
    ASSERT_TRUE((*m)->lock_record().ok());
    ASSERT_TRUE((*m)->replace("NUSUAT", Value("05")).ok());
    ASSERT_TRUE((*m)->close().ok());
  }
  auto marks = list_marks(f.s());
  ASSERT_TRUE(marks.ok());
  ASSERT_EQ(marks->size(), 2u);
  std::map<std::string, MarkedContributor> by_cpf;
  for (const auto& m : *marks) by_cpf[m.cpf] = m;
  EXPECT_TRUE(by_cpf[kA].running);
  EXPECT_FALSE(by_cpf[kB].running);
  EXPECT_EQ(by_cpf[kB].terminal, "05");
  // Terminal 05 has a save of B pending: its mark stays.
  f.dir.put("data/KXSAVE05.TXT", "05\r\n" + kB + "\r\n");
  auto cleared = clear_stale_marks(f.s());
  ASSERT_TRUE(cleared.ok());
  EXPECT_TRUE(cleared->empty());
  std::filesystem::remove(f.dir.file("data/KXSAVE05.TXT"));
  cleared = clear_stale_marks(f.s());
  ASSERT_TRUE(cleared.ok());
  EXPECT_EQ(*cleared, std::vector<std::string>{kB});
  EXPECT_EQ(of(rows(f, table::Contributors, "NUSUAT"), kB), (std::vector<std::string>{kB + ":"}));
  EXPECT_EQ(of(rows(f, table::Contributors, "NUSUAT"), kA), (std::vector<std::string>{kA + ":03"}));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// A terminal dies in a save right after its journal was written.  Until it
// completes the save nobody loads the contributor (the folder holds half of
// it); a terminal that had loaded it before, and saves it whole, supersedes
// the redo.
TEST(DeclarationCopy, ARedoRunsWhileItsJournalStandsAndOnlyThen) {
  for (const bool saved_since : {false, true}) {
    SCOPED_TRACE(saved_since ? "saved since" : "refused meanwhile");
    StoreFixture f;
    fill(f);
    StoreFixture two;
    two.set_terminal("02");
    for (const char* v : {"ARQDEF", "LOCARQ"}) two.s().vars().set(v, f.s().vars().get(v));
    ASSERT_TRUE(copy_out(two.s(), kA, "S").ok());
    ASSERT_TRUE(mark_open(two.s(), kA).ok());
    if (saved_since) {
      ASSERT_TRUE(copy_out(f.s(), kA, "S").ok());  // terminal 03 has it open too
    }
    edit_copies(two);
    for (int n : session_tables()) ASSERT_TRUE(two.areas().area(n + 20)->flush().ok());
    ASSERT_TRUE(write_session_record(two.s(), {SessionState::Saving, kA, two.s().vars().c("LOCARQ"), "S"}).ok());
    f.dir.put("data/KXSAVE02.TXT", "02\r\n" + kA + "\r\n");
    (void)two.areas().close_all();
    if (saved_since) {
      ASSERT_TRUE(write_back(f.s(), kA, "S", WriteBack{.final = true}).ok());
    } else {
      Status load = copy_out(f.s(), kA, "S");
      EXPECT_EQ(load.code(), StatusCode::Busy);
      EXPECT_NE(load.message().find("ficou incompleta no terminal 02"_cp), std::string::npos) << load.message();
    }
    // Terminal 02 starts again.
    Status redo = complete_pending_save(two.s());
    if (saved_since) {
      EXPECT_EQ(redo.code(), StatusCode::Busy);
      EXPECT_EQ(read_session_record(two.s())->value().state, SessionState::Open);  // its copies wait for F4
      EXPECT_EQ(of(rows(f, table::Contributors, "NOMECONTR"), kA), (std::vector<std::string>{kA + ":Nome " + kA}));
    } else {
      EXPECT_TRUE(redo.ok()) << redo.message();
      EXPECT_EQ(of(rows(f, table::Contributors, "NOMECONTR"), kA), (std::vector<std::string>{kA + ":Nome novo"}));
      EXPECT_EQ(of(rows(f, table::Assets, "I7_0"), kA),
                (std::vector<std::string>{kA + ":10", kA + ":20", kA + ":30"}));
      EXPECT_TRUE(copy_out(f.s(), kA, "S").ok());  // loadable again
    }
    EXPECT_FALSE(f.dir.has("data/KXSAVE02.TXT"));
  }
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// Of two terminals opening one contributor, the second finds the first's
// mark; giving up puts back the mark found.
TEST(DeclarationCopy, TheMarkIsReadAndTakenUnderOneLock) {
  StoreFixture one;
  one.set_terminal("01");
  fill(one);
  ASSERT_TRUE(open_folder_list(one.s()).ok());  // terminal 01 runs
  StoreFixture two;
  two.set_terminal("02");
  for (const char* v : {"ARQDEF", "LOCARQ"}) two.s().vars().set(v, one.s().vars().get(v));
  auto first = claim_mark(one.s(), kA);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->terminal, "");
  auto second = claim_mark(two.s(), kA);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->terminal, "01");
  EXPECT_TRUE(second->running);
  EXPECT_EQ(of(rows(one, table::Contributors, "NUSUAT"), kA), (std::vector<std::string>{kA + ":01"}));
  // Terminal 01 stops: 02 takes the stale mark, then gives up and puts it back.
  ASSERT_TRUE(one.areas().close_all().ok());
  auto third = claim_mark(two.s(), kA);
  ASSERT_TRUE(third.ok());
  EXPECT_FALSE(third->running);
  EXPECT_EQ(of(rows(one, table::Contributors, "NUSUAT"), kA), (std::vector<std::string>{kA + ":02"}));
  ASSERT_TRUE(restore_mark(two.s(), kA, *third).ok());
  EXPECT_EQ(of(rows(one, table::Contributors, "NUSUAT"), kA), (std::vector<std::string>{kA + ":01"}));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// A running terminal's mark stays through another terminal's final save.
TEST(DeclarationCopy, AFinalSaveKeepsAnotherRunningTerminalsMark) {
  StoreFixture one;
  one.set_terminal("01");
  fill(one);
  ASSERT_TRUE(open_folder_list(one.s()).ok());
  ASSERT_TRUE(mark_open(one.s(), kA).ok());
  StoreFixture two;
  two.set_terminal("02");
  for (const char* v : {"ARQDEF", "LOCARQ"}) two.s().vars().set(v, one.s().vars().get(v));
  ASSERT_TRUE(copy_out(two.s(), kA, "S").ok());
  ASSERT_TRUE(write_back(two.s(), kA, "S", WriteBack{.final = true}).ok());
  EXPECT_EQ(of(rows(one, table::Contributors, "NUSUAT"), kA), (std::vector<std::string>{kA + ":01"}));
}

// Loading while another terminal saves: the copies hold one save or the
// other, never a mix.
TEST(DeclarationCopy, ALoadDuringSavesSeesOneWholeVersion) {
  StoreFixture f;
  fill(f);
  (void)f.areas().close_all();
  const pid_t saver = testing::run_child([&f] {
    StoreFixture t;
    t.set_terminal("02");
    for (const char* v : {"ARQDEF", "LOCARQ"}) t.s().vars().set(v, f.s().vars().get(v));
    for (int k = 0; k < 12; ++k) {
      if (!copy_out(t.s(), kA, "S").ok()) return 1;
      const std::string tag = "V" + std::to_string(k);
      Area* master = t.areas().area(table::work_copy(table::Contributors));
      if (!master->go_top().ok() || !master->replace("NOMECONTR", Value(tag)).ok()) return 2;
      Area* assets = t.areas().area(table::work_copy(table::Assets));
      for (Status st = assets->go_top(); st.ok() && !assets->eof(); st = assets->skip())
        if (!assets->replace("I7_2", Value(tag)).ok()) return 3;
      if (!write_back(t.s(), kA, "S", WriteBack{.final = true}).ok()) return 4;
    }
    return 0;
  });
  int mixed = 0, loads = 0;
  for (int round = 0; round < 12; ++round) {
    ASSERT_TRUE(copy_out(f.s(), kA, "S").ok());
    ++loads;
    Area* master = f.areas().area(table::work_copy(table::Contributors));
    ASSERT_TRUE(master->go_top().ok());
    std::string tag = rtrim(master->get("NOMECONTR")->text());
    if (tag.starts_with("Nome")) tag = "bem";  // before the first save: the rows as filled
    Area* assets = f.areas().area(table::work_copy(table::Assets));
    for (Status st = assets->go_top(); st.ok() && !assets->eof(); st = assets->skip())
      if (!rtrim(assets->get("I7_2")->text()).starts_with(tag)) ++mixed;
  }
  EXPECT_EQ(testing::wait_child(saver), 0);
  EXPECT_EQ(mixed, 0) << loads << " loads";
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// A kill at each of a final save's last steps (the call faulted stops the
// save there and nothing lands after it), then the terminal starts again:
// the save stands whole, the start completes or tidies it without calling
// it superseded, and neither the journal nor the mark is left behind.
TEST(DeclarationCopy, AKillAtEachLastStepOfASaveLeavesItSavedAndUnmarked) {
  using Op = FaultOs::Op;
  struct Step {
    const char* before;
    FaultOs::Fault fault;
    SessionState record;  // what the kill leaves
    bool journal;
  };
  const Step steps[] = {
      {"table 1 synced last", {Op::Sync, 2, EIO, false, false, "IMP0113.DBF"}, SessionState::Saving, true},
      {"the record says closed", {Op::Rename, 2, EIO, false, false, "TMP_SES03.TXT"}, SessionState::Saving, true},
      {"the journal goes", {Op::Unlink, 1, EIO, false, false, "KXSAVE03.TXT"}, SessionState::Closed, true},
      {"the mark is cleared", {Op::Open, 3, EIO, false, false, "IMP0913.DBF"}, SessionState::Closed, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string("killed before ") + step.before);
    StoreFixture f;
    fill(f);
    (void)f.areas().close_all();
    {
      FaultOs faulty(posix_os());
      StoreFixture t(faulty);
      for (const char* v : {"ARQDEF", "LOCARQ", "LOCTRAB"}) t.s().vars().set(v, f.s().vars().get(v));
      ASSERT_TRUE(copy_out(t.s(), kA, "S").ok());
      ASSERT_TRUE(mark_open(t.s(), kA).ok());
      edit_copies(t);
      faulty.inject(step.fault);
      EXPECT_FALSE(write_back(t.s(), kA, "S", WriteBack{.final = true}).ok());
      faulty.crash_after(0, FaultOs::CrashCount::Mutations);
      (void)t.areas().close_all();
    }
    EXPECT_EQ(read_session_record(f.s())->value().state, step.record);
    EXPECT_EQ(f.dir.has("data/KXSAVE03.TXT"), step.journal);
    EXPECT_EQ(of(rows(f, table::Contributors, "NUSUAT"), kA), (std::vector<std::string>{kA + ":03"}));
    // Terminal 03 starts again.
    static std::string announced;
    announced.clear();
    Status start = complete_pending_save(f.s(), [](Session&, const std::string& cpf) { announced = cpf; });
    EXPECT_TRUE(start.ok()) << start.message();
    EXPECT_EQ(announced, step.record == SessionState::Saving ? kA : "");  // a redo, said as such
    EXPECT_EQ(read_session_record(f.s())->value().state, SessionState::Closed);
    EXPECT_FALSE(f.dir.has("data/KXSAVE03.TXT"));
    EXPECT_EQ(of(rows(f, table::Contributors, "NUSUAT"), kA), (std::vector<std::string>{kA + ":"}));
    EXPECT_EQ(of(rows(f, table::Contributors, "NOMECONTR"), kA), (std::vector<std::string>{kA + ":Nome novo"}));
    EXPECT_EQ(of(rows(f, table::Assets, "I7_2"), kA),
              (std::vector<std::string>{kA + ":novo 5", kA + ":novo 7", kA + ":novo 12"}));
    EXPECT_EQ(of(rows(f, table::Incomes, "I1_2"), kA), (std::vector<std::string>{kA + ":Fonte de " + kA}));
    EXPECT_EQ(of(rows(f, table::Assets, "CPF"), kB).size(), 3u);
    EXPECT_TRUE(copy_out(f.s(), kA, "S").ok());  // loadable again
  }
}

}  // namespace
}  // namespace kx
