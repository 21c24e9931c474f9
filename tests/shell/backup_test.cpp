// Backups and restores of a folder's declaration tables: the verified
// archive, the all-or-nothing restore (faults, crashes, hostile archives,
// other terminals) and the Backup items as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/archive/zip.h"
#include "platform/core/text.h"
#include "platform/os/files.h"
#include "platform/term/keys.h"
#include "store/xbase/dbf_tool.h"
#include "store/folders.h"
#include "shell/backup.h"
#include "shell/backup_engine.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "store/opening.h"
#include "store/restore_swap.h"
#include "store/xbase/area.h"
#include "store/xbase/table.h"
#include "support/fork.h"
#include "support/hostile_zips.h"
#include "support/program_fixture.h"

namespace kx {
namespace {

using namespace kx::literals;
using test::ProgramRun;
namespace fs = std::filesystem;

std::string read_bytes(const std::string& path) {
  auto r = read_file(posix_os(), path);
  return r.ok() ? *r : std::string("<missing>");
}

std::uint32_t rows(const std::string& path) {
  auto t = Table::open(posix_os(), path, Share::Shared);
  if (!t.ok()) return 999999;
  const std::uint32_t n = (*t)->count();
  (void)(*t)->close();
  return n;
}

void zap(const std::string& path) {
  auto a = Area::open(posix_os(), path, Share::Exclusive, {});
  ASSERT_TRUE(a.ok()) << a.status();
  ASSERT_TRUE((*a)->zap().ok());
  (void)(*a)->close();
}

// Every name in a folder tree, for "nothing written elsewhere".
std::set<std::string> tree(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) out.insert(e.path().string());
  return out;
}

// The first contributor marked open on terminal `nusu`.
void mark_open(const std::string& path, const char* nusu) {
  auto a = Area::open(posix_os(), path, Share::Exclusive, {});
  ASSERT_TRUE(a.ok()) << a.status();
  ASSERT_TRUE((*a)->go_top().ok());
  ASSERT_TRUE((*a)->replace("NUSUAT", Value(nusu)).ok());
  (void)(*a)->close();
}

bool has_scratch(const std::string& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.starts_with("KXREST") || n.starts_with("KXVERI") || n.starts_with("KXZIP")) return true;
  }
  return false;
}

const HeldFn kNoWait = [](const std::string&) { return false; };

// A started program with a demo office in DADOS and an empty BAK.
struct Office : ProgramRun {
  std::string data, bak, archive;
  std::vector<std::string> cpfs;
  Office() {
    EXPECT_EQ(start_up(s(), ""), std::nullopt) << log_text();
    data = dir.file("DADOS");
    bak = dir.file("BAK");
    fs::create_directories(bak);
    cpfs = test::write_demo_office(data, 4);
    archive = bak + "/IMPZIP13.zip";
  }
  std::string table(int n) const { return data + "/" + declaration_file(n); }
};

TEST(Backup, ArchiveVerifiedThenRestoredAllTablesBackWithIndexesAndTheOldSetAside) {
  Office o;
  const std::uint32_t rows2 = rows(o.table(2)), rows9 = rows(o.table(9));
  ASSERT_GT(rows2, 0u);
  mark_open(o.table(9), "07");
  auto made = make_verified_archive(o.s(), o.data, o.archive, kNoWait);
  ASSERT_TRUE(made.ok()) << made.status();
  EXPECT_EQ(made->size(), 20u);  // a folder in use has every table
  EXPECT_FALSE(has_scratch(o.bak));
  EXPECT_FALSE(has_scratch(o.dir.path()));

  // What the archive holds, read back without writing: the sizes, CRCs and rows taken.
  auto listed = check_archive(o.s(), o.archive);
  ASSERT_TRUE(listed.ok()) << listed.status();
  ASSERT_EQ(listed->size(), made->size());
  for (std::size_t i = 0; i < made->size(); ++i) {
    EXPECT_EQ((*listed)[i].name, (*made)[i].name);
    EXPECT_EQ((*listed)[i].size, (*made)[i].size);
    EXPECT_EQ((*listed)[i].crc, (*made)[i].crc);
    EXPECT_EQ((*listed)[i].rows, (*made)[i].rows);
  }

  // Rows lost after the backup come back; the lost state goes to KXANTES.
  // A contributor open on a terminal when the archive was made is not open
  // in what is restored.
  zap(o.table(2));
  ASSERT_EQ(rows(o.table(2)), 0u);
  auto back = restore_archive(o.s(), o.archive, o.data, kNoWait);
  ASSERT_TRUE(back.ok()) << back.status();
  EXPECT_EQ(rows(o.table(2)), rows2);
  EXPECT_EQ(rows(o.table(9)), rows9);
  EXPECT_EQ(rows(o.data + "/KXANTES/IMP0213.DBF"), 0u);
  EXPECT_FALSE(has_scratch(o.data));
  // The indexes were built anew: every CPF is found by seek.
  const std::string base = o.data + "/IMP0913";
  auto a = Area::open(posix_os(), base + ".DBF", Share::Shared, index_specs(*catalog_entry(9), base));
  ASSERT_TRUE(a.ok()) << a.status();
  ASSERT_TRUE((*a)->set_order(1).ok());
  for (const std::string& cpf : o.cpfs) {
    ASSERT_TRUE((*a)->seek(Value(cpf)).ok());
    EXPECT_TRUE((*a)->found()) << cpf;
    EXPECT_EQ(trim((*a)->get("NUSUAT")->text()), "") << cpf;
  }
}

TEST(Backup, AFailedWriteOrAFullDiskLeavesTheOldArchiveAndNoTemporaryFile) {
  Office o;
  ASSERT_TRUE(make_verified_archive(o.s(), o.data, o.archive, kNoWait).ok());
  const std::string old = read_bytes(o.archive);
  zap(o.table(2));  // the next archive would differ
  const std::uint64_t before = o.os.count(FaultOs::Op::Write);
  ASSERT_TRUE(make_verified_archive(o.s(), o.data, o.bak + "/OTHER.zip", kNoWait).ok());
  const std::uint64_t writes = o.os.count(FaultOs::Op::Write) - before;
  ASSERT_GT(writes, 3u);
  for (std::uint64_t k = 1; k <= writes; ++k) {
    o.os.fail_write(k, k % 2 ? EIO : ENOSPC);
    auto r = make_verified_archive(o.s(), o.data, o.archive, kNoWait);
    o.os.clear();
    ASSERT_FALSE(r.ok()) << k;
    if (k % 2 == 0) {
      EXPECT_EQ(r.status().code(), StatusCode::NoSpace) << k;
    }
    EXPECT_EQ(read_bytes(o.archive), old) << k;
    EXPECT_FALSE(has_scratch(o.bak)) << k;
    EXPECT_FALSE(has_scratch(o.dir.path())) << k;
  }
}

TEST(Backup, ARestoreCutShortAtAnyChangeLeavesTheFolderAllOldOrAfterTheNextOpeningAllNew) {
  Office o;
  const std::uint32_t rows2 = rows(o.table(2)), rows3 = rows(o.table(3));
  ASSERT_TRUE(make_verified_archive(o.s(), o.data, o.archive, kNoWait).ok());
  zap(o.table(2));
  zap(o.table(3));
  // An earlier generation set aside: kept until the swap commits, replaced after.
  fs::create_directories(o.data + "/KXANTES");
  std::ofstream(o.data + "/KXANTES/MARK.TXT") << "earlier";
  auto aside_matches = [&](bool new_set) {
    return new_set ? !fs::exists(o.data + "/KXANTES/MARK.TXT") && rows(o.data + "/KXANTES/IMP0213.DBF") == 0
                   : fs::exists(o.data + "/KXANTES/MARK.TXT");
  };
  const std::string pristine = o.dir.file("PRISTINE");
  fs::copy(o.data, pristine, fs::copy_options::recursive);
  auto reset = [&] {
    fs::remove_all(o.data);
    fs::copy(pristine, o.data, fs::copy_options::recursive);
  };
  const std::uint64_t before = o.os.count(FaultOs::Op::Write);
  ASSERT_TRUE(restore_archive(o.s(), o.archive, o.data, kNoWait).ok());
  const std::uint64_t changes = o.os.count(FaultOs::Op::Write) - before;
  // A restore run from the pristine folder with the fault armed, then the
  // next opening of the folder (another program run), which finishes a swap.
  // After a crash nothing reaches the disk, and a box shown then waits for
  // nobody: the program is gone; a failure after the swap is such a notice.
  struct Outcome {
    Result<RestoreReport> result = RestoreReport{};
    bool finished = false, whole = false, new_set = false;
    std::string rows;
  };
  auto run_and_reopen = [&](const std::function<void()>& arm) {
    Outcome out;
    reset();
    arm();
    try {
      out.result = restore_archive(o.s(), o.archive, o.data, kNoWait);
    } catch (const KeysExhausted&) {
    }
    o.os.clear();
    out.finished = finish_interrupted_restores(posix_os(), o.data).ok();
    const std::uint32_t r2 = rows(o.table(2)), r3 = rows(o.table(3));
    out.new_set = r2 == rows2 && r3 == rows3;
    out.whole = (r2 == 0 && r3 == 0) || out.new_set;
    out.rows = std::to_string(r2) + " " + std::to_string(r3);
    return out;
  };
  int old_sets = 0, new_sets = 0;
  for (std::uint64_t k = 0; k <= changes + 40; k += 1) {
    const Outcome out = run_and_reopen([&] { o.os.crash_after(k, FaultOs::CrashCount::Mutations); });
    ASSERT_TRUE(out.finished) << k;
    ASSERT_TRUE(out.whole) << "k " << k << ": " << out.rows;
    EXPECT_TRUE(aside_matches(out.new_set)) << k;
    EXPECT_EQ(rows(o.table(9)), o.cpfs.size()) << k;
    (out.new_set ? new_sets : old_sets)++;
  }
  EXPECT_GT(old_sets, 0);
  EXPECT_GT(new_sets, 0);

  // A restore that fails (a write or a rename refused) rather than stops:
  // the same promise, and the failure is told.
  for (const FaultOs::Op op : {FaultOs::Op::Write, FaultOs::Op::Rename}) {
    reset();
    const std::uint64_t from = o.os.count(op);
    ASSERT_TRUE(restore_archive(o.s(), o.archive, o.data, kNoWait).ok());
    const std::uint64_t calls = o.os.count(op) - from;
    for (std::uint64_t k = 1; k <= calls; ++k) {
      const Outcome out = run_and_reopen([&] { o.os.inject({op, k, EIO}); });
      ASSERT_TRUE(out.finished) << k;
      ASSERT_TRUE(out.whole) << "call " << k << ": " << out.rows;
      EXPECT_TRUE(aside_matches(out.new_set)) << k;
      if (!out.result.ok()) {
        EXPECT_TRUE(!out.new_set || out.result.status().message().find(S("próxima abertura"_cp)) != std::string::npos)
            << k;
      }
      EXPECT_FALSE(has_scratch(o.data)) << k;
    }
  }
}

TEST(Backup, ASwapLeftHalfDoneIsCompletedOnlyWithEveryTableFreeAndTheFolderWaitsForIt) {
  Office o;
  const std::uint32_t rows2 = rows(o.table(2));
  ASSERT_TRUE(make_verified_archive(o.s(), o.data, o.archive, kNoWait).ok());
  zap(o.table(2));
  // Every rename after the commit fails: the swap is left to the next opening.
  o.os.inject({FaultOs::Op::Rename, 2, EIO, /*and_later=*/true});
  Result<RestoreReport> r = RestoreReport{};
  try {
    r = restore_archive(o.s(), o.archive, o.data, kNoWait);
  } catch (const KeysExhausted&) {
  }
  o.os.clear();
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.status().message().find(S("próxima abertura"_cp)), std::string::npos) << r.status();
  EXPECT_TRUE(restore_pending(posix_os(), o.data));
  // Its completion waits while another terminal has a table of the folder
  // open, and the folder is refused meanwhile (a backup of it, the opening
  // of its contributor master).
  o.vars().set("LOCARQ", Value(o.data + "/"));
  {
    auto other = Table::open(posix_os(), o.table(5), Share::Shared);
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(finish_interrupted_restores(posix_os(), o.data).code(), StatusCode::Busy);
    EXPECT_FALSE(make_verified_archive(o.s(), o.data, o.bak + "/OTHER.zip", kNoWait).ok());
    EXPECT_FALSE(abertura(o.s(), 9).ok());
    EXPECT_TRUE(restore_pending(posix_os(), o.data));
  }
  ASSERT_TRUE(abertura(o.s(), 9).ok());  // completes it, nobody else in the folder
  (void)o.s().part<WorkAreas>().close_all();
  EXPECT_FALSE(restore_pending(posix_os(), o.data));
  EXPECT_FALSE(has_scratch(o.data));
  EXPECT_EQ(rows(o.table(2)), rows2);
  EXPECT_EQ(rows(o.data + "/KXANTES/IMP0213.DBF"), 0u);
}

TEST(Backup, HostileArchivesAreRefusedWholeAndChangeNothing) {
  Office o;
  using testzip::Kind;
  using testzip::Member;
  const std::string t9 = read_bytes(o.table(9)), t1 = read_bytes(o.table(1));
  const Member m9{"IMP0913.DBF", t9}, m1{"IMP0113.DBF", t1};
  const std::string good = testzip::zip_of({m9, m1});
  struct Case {
    const char* what;
    std::string zip;
  };
  const Case cases[] = {
      {"parent folder", testzip::zip_of({m9, {"../IMP0113.DBF", t1}})},
      {"parent folder, backslash", testzip::zip_of({m9, {"..\\IMP0113.DBF", t1}})},
      {"absolute name", testzip::zip_of({m9, {"/IMP0113.DBF", t1}})},
      {"drive letter", testzip::zip_of({m9, {"C:IMP0113.DBF", t1}})},
      {"link", testzip::zip_of({m9, {"IMP0113.DBF", "/etc/passwd", Kind::Link}})},
      {"device or other", testzip::zip_of({m9, {"IMP0113.DBF", "", Kind::Other}})},
      {"a table twice, other case", testzip::zip_of({m9, m1, {"imp0113.dbf", t1}})},
      {"bad CRC", testzip::with_bad_crc(good, 1)},
      {"flipped data", testzip::with_flipped_data(good, 1)},
      {"truncated", testzip::truncated(good, 40)},
      {"larger than declared", testzip::with_declared_size(good, 1, 100)},
      {"not a table", testzip::zip_of({m9, {"IMP0113.DBF", "no table at all, only some words"}})},
      {"no contributor master", testzip::zip_of({m1})},
      {"not a ZIP", testzip::not_a_zip()},
  };
  const auto before = tree(o.dir.path());
  const std::string t2 = read_bytes(o.table(2));
  for (const Case& c : cases) {
    const std::string path = o.bak + "/HOSTILE.zip";
    ASSERT_TRUE(replace_file(posix_os(), path, c.zip).ok());
    auto r = restore_archive(o.s(), path, o.data, kNoWait);
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(read_bytes(o.table(9)), t9) << c.what;
    EXPECT_EQ(read_bytes(o.table(1)), t1) << c.what;
    EXPECT_EQ(read_bytes(o.table(2)), t2) << c.what;
    auto now = tree(o.dir.path());
    now.erase(path);
    EXPECT_EQ(now, before) << c.what;
    EXPECT_FALSE(fs::exists(o.dir.path() + "/etc")) << c.what;
  }
  // The well-formed one goes through, other names passed over.
  ASSERT_TRUE(replace_file(posix_os(), o.bak + "/GOOD.zip", testzip::zip_of({m9, m1, {"LEIAME.TXT", "x"}})).ok());
  auto r = restore_archive(o.s(), o.bak + "/GOOD.zip", o.data, kNoWait);
  ASSERT_TRUE(r.ok()) << r.status();
  EXPECT_EQ(r->skipped, std::vector<std::string>{"LEIAME.TXT"});
  // A table the archive lacks is set aside and created empty.
  EXPECT_EQ(rows(o.table(2)), 0u);
  EXPECT_EQ(read_bytes(o.data + "/KXANTES/IMP0213.DBF"), t2);
}

TEST(Backup, EachArchiveHoldsWholeSavesWhileAnotherTerminalSavesOverAndOver) {
  Office o;
  // Counted before the other terminal starts: this reading holds no table 1.
  const std::uint32_t base2 = rows(o.table(2)), base3 = rows(o.table(3));
  // The other terminal: a "save" appends one row to tables 2 and 3 under
  // its hold of table 1, over and over, until told to stop.
  const std::string stop = o.dir.file("STOP");
  const pid_t child = testing::run_child([&]() {
    while (!fs::exists(stop)) {
      auto one = Table::open(posix_os(), o.table(1), Share::Exclusive);
      if (!one.ok()) {
        ::usleep(2000);
        continue;
      }
      for (int n : {2, 3}) {
        auto t = Table::open(posix_os(), o.table(n), Share::Exclusive);
        if (!t.ok()) return 3;
        auto rec = (*t)->read(1);
        if (!rec.ok() || !(*t)->append(*rec).ok() || !(*t)->close().ok()) return 4;
      }
      (void)(*one)->close();
      ::usleep(5000);  // saves come now and then, not back to back
    }
    return 0;
  });
  const HeldFn wait = [](const std::string&) { return true; };
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 6; ++i) {
    auto made = make_verified_archive(o.s(), o.data, o.archive, wait);
    ASSERT_TRUE(made.ok()) << made.status();
    const std::uint32_t r2 = (*made)[1].rows - base2, r3 = (*made)[2].rows - base3;
    EXPECT_EQ(r2, r3) << "archive " << i;
    seen.insert(r2);
    ::usleep(50000);  // room for a save or two
  }
  std::ofstream(stop) << "x";
  EXPECT_EQ(testing::wait_child(child), 0);
  EXPECT_GT(seen.size(), 1u);  // the saves did run between the archives
}

TEST(Backup, ARestoreIsRefusedWhileAnotherTerminalHasTheFolderOrAContributorOpen) {
  Office o;
  ASSERT_TRUE(make_verified_archive(o.s(), o.data, o.archive, kNoWait).ok());
  const std::string t9 = read_bytes(o.table(9));
  {
    // Table 9 open on another terminal: the "Aguarde?" answer is No.
    auto other = Table::open(posix_os(), o.table(9), Share::Shared);
    ASSERT_TRUE(other.ok());
    std::vector<std::string> asked;
    auto r = restore_archive(o.s(), o.archive, o.data, [&](const std::string& n) {
      asked.push_back(n);
      return false;
    });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.status().code(), StatusCode::Busy);
    EXPECT_NE(r.status().message().find("IMP0913.DBF"), std::string::npos) << r.status();
    EXPECT_EQ(asked, std::vector<std::string>{"IMP0913.DBF"});
  }
  // A contributor marked open by a running terminal (its folder list held).
  {
    auto list = Table::create(posix_os(), o.dir.file("DIRET05.DBF"), {{"DIRETOR", 'C', 80}}, Share::Exclusive);
    ASSERT_TRUE(list.ok()) << list.status();
    mark_open(o.table(9), "05");
    const std::string marked = read_bytes(o.table(9));
    auto r = restore_archive(o.s(), o.archive, o.data, kNoWait);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.status().message().find(o.cpfs[0]), std::string::npos) << r.status();
    EXPECT_EQ(read_bytes(o.table(9)), marked);
    EXPECT_FALSE(has_scratch(o.data));
  }
}

TEST(Backup, PlainCopyKeepsLiveRowsAndItsRestoreNeedsTheTablesFromTheName) {
  Office o;
  // A deleted row stays behind; the index files of the copy's target go.
  {
    auto a = Area::open(posix_os(), o.table(2), Share::Exclusive, {});
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE((*a)->go_top().ok());
    ASSERT_TRUE((*a)->delete_record().ok());
    (void)(*a)->close();
  }
  const std::uint32_t rows2 = rows(o.table(2));
  ASSERT_TRUE(replace_file(posix_os(), o.bak + "/IMP0213.CDX", "stale").ok());
  auto copied = copy_tables(o.s(), o.data, o.bak, kNoWait, {}, {});
  ASSERT_TRUE(copied.ok()) << copied.status();
  EXPECT_EQ(copied->size(), 20u);
  EXPECT_EQ(rows(o.bak + "/IMP0213.DBF"), rows2 - 1);
  EXPECT_FALSE(fs::exists(o.bak + "/IMP0213.CDX"));
  EXPECT_TRUE(table_soundness(posix_os(), o.bak + "/IMP0213.DBF", true).ok());

  // A destination table in use: refused before any table is replaced.
  {
    const std::string before = read_bytes(o.bak + "/IMP0113.DBF");
    zap(o.table(1));
    auto other = Table::open(posix_os(), o.bak + "/IMP0913.DBF", Share::Shared);
    ASSERT_TRUE(other.ok());
    auto again = copy_tables(o.s(), o.data, o.bak, kNoWait, {}, {});
    EXPECT_EQ(again.status().code(), StatusCode::Busy);
    EXPECT_EQ(read_bytes(o.bak + "/IMP0113.DBF"), before);
  }

  // Back from the copies: table numbers from the names, a gap in them fine.
  fs::remove(o.bak + "/IMP0313.DBF");
  fs::rename(o.bak + "/IMP0413.DBF", o.bak + "/imp0413.dbf");
  zap(o.table(4));
  auto back = restore_copies(o.s(), o.bak, o.data, kNoWait);
  ASSERT_TRUE(back.ok()) << back.status();
  EXPECT_EQ(rows(o.table(2)), rows2 - 1);
  EXPECT_EQ(rows(o.table(4)), rows(o.bak + "/imp0413.dbf"));
  EXPECT_EQ(rows(o.table(3)), 0u);  // absent from the copies: set aside
}

// ---- The items as a user runs them -----------------------------------------

struct Menu : Office {
  Menu() {
    vars().set("ROTADOANO", Value(data));
    vars().set("LOCARQ", Value(data + "/"));
  }
  Date stored_ultback() { return test::row_field(dir.file("CONFIG.DBF"), "00", "ULTBACK").date(); }
};

TEST(BackupItems, OneFolderCompressedThenRestoredWithTheirChecks) {
  Menu m;
  // Item 75: the destination equal to the source is refused and asked again.
  m.keys().keys({key::CtrlY}).text(m.data).key(key::Enter);
  m.keys().keys({key::CtrlY}).text(m.data).key(key::Enter);
  m.keys().key(key::Enter);  // the message
  m.keys().key(key::Esc);
  EXPECT_FALSE(menu_select(m.s(), 75));
  EXPECT_TRUE(m.told(S("ATENÇÃO! As pastas origem e destino não podem ser iguais"_cp))) << m.log_text();
  EXPECT_FALSE(fs::exists(m.data + "/IMPZIP13.zip"));

  // A folder with blanks, created after asking; "Sim" to compress.
  const std::string dest = m.dir.file(S("CÓPIA DE SEGURANÇA"_cp));
  m.keys().keys({key::CtrlY}).text(cp850::upper(m.data)).key(key::Enter);
  m.keys().keys({key::CtrlY}).text(cp850::upper(dest)).key(key::Enter);
  m.keys().key(key::Enter);  // create it
  m.keys().key(key::Enter);  // compress: Sim
  m.keys().key(key::Enter);  // what was done
  EXPECT_FALSE(menu_select(m.s(), 75));
  EXPECT_TRUE(fs::exists(cp850::to_utf8(dest) + "/IMPZIP13.zip")) << m.log_text();
  EXPECT_TRUE(m.told("Pasta " + cp850::upper(m.data) + " compactada em " + cp850::upper(dest) + " (20 tabelas)"))
      << m.log_text();
  EXPECT_EQ(m.vars().d("ULTBACK"), m.clock.today());
  EXPECT_EQ(m.stored_ultback(), m.clock.today());
  EXPECT_EQ(rtrim(m.vars().c("ROTABACK")), cp850::upper(dest));  // as typed, in capitals

  // Item 76 brings it back.
  zap(m.table(2));
  m.keys().keys({key::CtrlY}).text(dest).key(key::Enter);
  m.keys().keys({key::CtrlY}).text(m.data).key(key::Enter);
  m.keys().key(key::Enter);  // restore: Sim
  m.keys().key(key::Enter);  // what was done
  EXPECT_FALSE(menu_select(m.s(), 76));
  EXPECT_GT(rows(m.table(2)), 0u) << m.log_text();
  EXPECT_TRUE(m.told("20 tabelas restauradas em " + m.data)) << m.log_text();
  EXPECT_NE(m.s().part<WorkAreas>().area(9), nullptr);
}

TEST(BackupItems, AllFoldersOntoADriveAndBackAndTheReminderMovesOnlyForArchives) {
  Menu m;
  const Date before = m.stored_ultback();
  // X is the root: every listed folder's copy would be the folder itself.
  m.os.set_env("KORVEX_DRIVE_X", "/");
  m.vars().set("XDRIVE", Value("X"));
  m.keys().key('x').key(key::Enter).key(key::Enter).key(key::Enter).pause().key(key::Enter);
  EXPECT_NO_THROW(menu_select(m.s(), 73)) << m.log_text();
  EXPECT_TRUE(m.told(S("ATENÇÃO! O drive não pode ser o mesmo"_cp))) << m.log_text();
  EXPECT_TRUE(m.told("0 pastas compactadas em X:")) << m.log_text();
  EXPECT_EQ(m.stored_ultback(), before);

  // X a folder of its own: the program folder's tables and DADOS archived.
  ASSERT_TRUE(open_folder_list(m.s()).ok());
  ASSERT_TRUE(add_folder(m.s(), m.data).ok());
  const std::string x = m.dir.file("X");
  fs::create_directories(x);
  m.os.set_env("KORVEX_DRIVE_X", x);
  m.con().log().clear();
  // "Sim" for each folder; the abandon check reads what was typed meanwhile.
  m.keys().key('x').key(key::Enter).key(key::Enter).pause().key(key::Enter).pause().key(key::Enter);
  EXPECT_NO_THROW(menu_select(m.s(), 73)) << m.log_text();
  EXPECT_TRUE(m.told("2 pastas compactadas em X:")) << m.log_text();
  EXPECT_TRUE(fs::exists(x + m.data + "/IMPZIP13.zip")) << m.log_text();
  EXPECT_TRUE(fs::exists(x + m.dir.path() + "/IMPZIP13.zip")) << m.log_text();
  EXPECT_EQ(m.stored_ultback(), m.clock.today() + 4);

  // Item 74: a row changed comes back.
  zap(m.table(2));
  m.keys().key('x').key(key::Enter).key(key::Enter).pause().key(key::Enter).pause().key(key::Enter);
  EXPECT_NO_THROW(menu_select(m.s(), 74)) << m.log_text();
  EXPECT_GT(rows(m.table(2)), 0u) << m.log_text();
  EXPECT_TRUE(m.told("2 pastas restauradas de X:")) << m.log_text();

  // Esc during the run and "Sim" to "Abandona a cópia?": the folder in hand
  // completes, the next one is not done.
  fs::remove_all(x);
  fs::create_directories(x);
  m.keys().key('x').key(key::Enter).key(key::Enter).key(key::Esc).key(key::Enter).pause().key(key::Enter);
  EXPECT_NO_THROW(menu_select(m.s(), 73)) << m.log_text();
  EXPECT_TRUE(m.told(S("Abandona a cópia?"_cp)));
  EXPECT_TRUE(m.told("1 pasta compactada em X:")) << m.log_text();
  EXPECT_TRUE(fs::exists(x + m.dir.path() + "/IMPZIP13.zip"));
  EXPECT_FALSE(fs::exists(x + m.data + "/IMPZIP13.zip"));
}

TEST(BackupItems, PlainCopyAsksToWaitForATableInUseAndItsRestoreNamesAMissingTable) {
  Menu m;
  const Date before = m.stored_ultback();
  // Table 5 held by another terminal; "Não" ends the copy.
  auto held = Table::open(posix_os(), m.table(5), Share::Exclusive);
  ASSERT_TRUE(held.ok());
  m.keys().key(key::Enter);  // the warning
  m.keys().keys({key::CtrlY}).text(m.data).key(key::Enter);
  m.keys().keys({key::CtrlY}).text(m.bak).key(key::Enter);
  m.keys().key(key::Right).key(key::Enter);  // Aguarde? Não
  m.keys().key(key::Enter);                  // the message
  EXPECT_FALSE(menu_select(m.s(), 71));
  EXPECT_TRUE(m.told(S("O arquivo IMP0513.DBF está sendo usado em algum terminal. Aguarde?"_cp))) << m.log_text();
  EXPECT_TRUE(m.told(S("Cópia encerrada sem terminar."_cp)));
  EXPECT_EQ(m.stored_ultback(), before);
  (void)(*held)->close();

  // Item 72 from a folder without IMP0313.DBF.
  fs::remove_all(m.bak);
  fs::create_directories(m.bak);
  fs::copy_file(m.table(1), m.bak + "/IMP0113.DBF");
  fs::copy_file(m.table(2), m.bak + "/IMP0213.DBF");
  m.keys().keys({key::CtrlY}).text(m.bak).key(key::Enter);
  m.keys().keys({key::CtrlY}).text(m.data).key(key::Enter);
  m.keys().key(key::Enter);  // the message
  m.keys().key(key::Esc);
  EXPECT_FALSE(menu_select(m.s(), 72));
  EXPECT_TRUE(m.told(S("Não encontrado o Arquivo IMP0313.DBF"_cp))) << m.log_text();

  // F1 puts a folder of the folder list into the field (the program folder,
  // which has no declaration tables but the master).
  m.con().log().clear();
  m.keys().key(key::F1).key(key::Enter).key(key::Enter);
  m.keys().keys({key::CtrlY}).text(m.data).key(key::Enter);
  m.keys().key(key::Enter);  // the message
  m.keys().key(key::Esc);
  EXPECT_FALSE(menu_select(m.s(), 72));
  EXPECT_TRUE(m.told(S("Não encontrado o Arquivo IMP0113.DBF"_cp))) << m.log_text();
}

// Item 71 into a folder typed in lower case that does not exist: made with
// that name, every table copied, and the item says so; item 72 brings the
// copies back and says so too.
TEST(BackupItems, PlainCopyIntoANewFolderKeepsItsNameAndBothItemsSayWhatTheyDid) {
  Menu m;
  const std::string dest = m.dir.file("copia/nova");
  m.keys().key(key::Enter);  // the warning
  m.keys().keys({key::CtrlY}).text(m.data).key(key::Enter);
  m.keys().keys({key::CtrlY}).text(dest).key(key::Enter);
  m.keys().key(key::Enter);  // create it: Sim
  m.keys().key(key::Enter);  // what was done
  EXPECT_FALSE(menu_select(m.s(), 71));
  EXPECT_TRUE(fs::is_directory(dest)) << m.log_text();
  EXPECT_FALSE(fs::exists(m.dir.file("COPIA")));
  EXPECT_EQ(rows(dest + "/IMP0213.DBF"), rows(m.table(2)));
  EXPECT_TRUE(m.told("20 tabelas copiadas para " + dest)) << m.log_text();
  EXPECT_EQ(rtrim(m.vars().c("ROTABACK")), dest);
  EXPECT_EQ(m.stored_ultback(), m.clock.today() + 4);

  zap(m.table(2));
  m.keys().keys({key::CtrlY}).text(dest).key(key::Enter);
  m.keys().keys({key::CtrlY}).text(m.data).key(key::Enter);
  m.keys().key(key::Enter);  // what was done
  EXPECT_FALSE(menu_select(m.s(), 72));
  EXPECT_GT(rows(m.table(2)), 0u) << m.log_text();
  EXPECT_TRUE(m.told("20 tabelas restauradas em " + m.data)) << m.log_text();
}

}  // namespace
}  // namespace kx
