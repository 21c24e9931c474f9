// Opening by number: creation of missing tables and indexes, packing when a
// table's own index is gone, reference tables that are missing, the default
// record of DEFINE, the alias of an opening, and two terminals opening an
// empty folder together.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "platform/core/cp850.h"
#include "platform/os/files.h"
#include "store/catalog_fields.h"
#include "store/lock_waits.h"
#include "store/opening.h"
#include "store/xbase/dbf_tool.h"
#include "support/store_fixture.h"

namespace kx {
namespace {

using testing::StoreFixture;

// Opens the table shared and returns its field names in stored order; when the open fails it
// records a non-fatal failure and returns an empty list, so the caller's comparison fails instead
// of the test stopping.
std::vector<std::string> field_names(Os& os, const std::string& path) {
  std::vector<std::string> out;
  auto t = Table::open(os, path, Share::Shared);
  EXPECT_TRUE(t.ok()) << path << ": " << t.status();
  if (t.ok())
    for (const auto& f : (*t)->fields()) out.push_back(f.name);
  return out;
}

// Each of tables 1 to 20 is opened on a fresh folder, and every opening must report a "Criando"
// progress notice for the file it creates.
TEST(Opening, ANewFolderGetsItsTwentyTablesInTheDeclaredFieldOrder) {
  StoreFixture f;
  for (int n = 1; n <= 20; ++n) {
    ASSERT_TRUE(abertura(f.s(), n).ok()) << n;
    EXPECT_TRUE(f.notices().saw("kept", "Criando IMP" + nn(n) + ".DBF")) << n;
  }
  for (int n = 1; n <= 20; ++n) {
    // The created file's field list must match the declaration's field list name for name and in
    // the same order.
    const auto names = field_names(f.os, f.data(declaration_base(n) + ".DBF"));
    std::vector<std::string> declared;
    for (const auto& fd : table_decl(n)->fields) declared.push_back(fd.name);
    EXPECT_EQ(names, declared) << "table " << n;
  }
  const auto t1 = field_names(f.os, f.data("IMP0113.DBF"));
  // Checked before slicing so that begin() + 4 never runs past the end of a short list.
  ASSERT_GE(t1.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(t1.begin(), t1.begin() + 4),
            (std::vector<std::string>{"CPF", "I3_01", "I4_01", "I3_02"}));
  const auto t12 = field_names(f.os, f.data("IMP1213.DBF"));
  EXPECT_EQ(t12.size(), 93u);
  EXPECT_EQ(t12.back(), "I2_713");
  const auto t2 = field_names(f.os, f.data("IMP0213.DBF"));
  // The size is asserted rather than expected, so that indexing t2[31] and t2[32] below never
  // reads outside the vector.
  ASSERT_EQ(t2.size(), 68u);
  EXPECT_EQ(t2[31], "NEW1");
  EXPECT_EQ(t2[32], "I1_401");
  EXPECT_EQ(t2.back(), "I1_612");
  EXPECT_EQ(field_names(f.os, f.data("IMP0713.DBF")).size(), 128u);
  EXPECT_EQ(field_names(f.os, f.data("IMP0713.DBF")).back(), "IMP_LEI12");
}

TEST(Opening, TheWorkCopyOfTableNineOnTerminalSevenHasItsNinetyNineFields) {
  // The fixture runs as terminal "07", so table 29, the work copy of table 9, lives at
  // work/TMP_0907 rather than in the data folder.
  StoreFixture f(posix_os(), "07");
  EXPECT_EQ(table_base_path(f.s(), 29), f.dir.file("work/TMP_0907"));
  ASSERT_TRUE(cria(f.s(), 29, table_base_path(f.s(), 29)).ok());
  EXPECT_TRUE(f.notices().saw("kept", "Criando IMP09.DBF"));
  auto names = field_names(f.os, f.dir.file("work/TMP_0907.DBF"));
  EXPECT_EQ(names.size(), 99u);
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  // Names are taken before table 9 itself is opened; the work copy and the data table must have
  // the same fields.
  EXPECT_EQ(names, field_names(f.os, f.data("IMP0913.DBF")));
}

TEST(Opening, TableNineOpenedTwiceCreatesNothingTheSecondTime) {
  StoreFixture f;
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  for (const char* name : {"IMP0913.DBF", "IMP0913.CDX", "IMP0913B.CDX", "IMP0913C.CDX"})
    EXPECT_TRUE(f.dir.has(std::string("data/") + name)) << name;
  Area* a = f.areas().area(9);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->alias(), "IMP0913");
  EXPECT_EQ(a->order_count(), 3u);
  EXPECT_EQ(a->order(), 1u);
  // The inode of the B index, taken before the second opening, shows whether that opening replaced
  // the file.
  auto before = f.os.stat(f.data("IMP0913B.CDX"));
  // The log is cleared first, so any notice left afterwards came from the second opening.
  f.notices().log.clear();
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  // The streamed front() is evaluated only on failure, when the log holds at least one entry.
  EXPECT_TRUE(f.notices().log.empty()) << f.notices().log.front().text;
  auto after = f.os.stat(f.data("IMP0913B.CDX"));
  EXPECT_EQ(before->inode, after->inode);
}

TEST(Opening, AMissingOwnIndexPacksTheTableAndRebuildsEveryIndexOfIt) {
  StoreFixture f;
  ASSERT_TRUE(abertura(f.s(), 4).ok());
  Area* a = f.areas().area(4);
  struct Row { const char* cpf; int line; bool drop; } rows[] = {
      {"22222222222", 20, false}, {"11111111111", 10, true}, {"11111111111", 30, false}};
  for (const Row& r : rows) {
    // Each row is appended, filled, optionally deleted, then unlocked before the next append.
    ASSERT_TRUE(add_rec_in(f.s(), a, 5).ok());
    ASSERT_TRUE(a->replace({{"CPF", Value(r.cpf)}, {"I7_0", Value(r.line)}}).ok());
    if (r.drop) { ASSERT_TRUE(a->delete_record().ok()); }
    ASSERT_TRUE(a->unlock().ok());
  }
  // The area is closed before the index file is deleted, so nothing still holds the file open.
  ASSERT_TRUE(f.areas().close(4).ok());
  ASSERT_TRUE(delete_file(f.os, f.data("IMP0413.CDX")).ok());
  ASSERT_TRUE(abertura(f.s(), 4).ok());
  a = f.areas().area(4);
  EXPECT_TRUE(f.dir.has("data/IMP0413.CDX"));
  EXPECT_EQ(a->reccount(), 2u);  // the deleted row is gone
  EXPECT_EQ(a->order_text(1), "CPF+STR(I7_0,4)");
  ASSERT_TRUE(a->seek(Value("11111111111  30")).ok());
  EXPECT_TRUE(a->found());

  // Table 9: the pack goes with a rebuild of the B and C index files too.
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  a = f.areas().area(9);
  for (const char* cpf : {"33333333333", "44444444444"}) {
    ASSERT_TRUE(add_rec_in(f.s(), a, 5).ok());
    ASSERT_TRUE(a->replace({{"CPF", Value(cpf)}, {"NOMECONTR", Value(std::string("Nome ") + cpf)}}).ok());
    // Only the "333..." row is deleted, so after the pack the "444..." row is record 1.
    if (cpf[0] == '3') { ASSERT_TRUE(a->delete_record().ok()); }
    ASSERT_TRUE(a->unlock().ok());
  }
  ASSERT_TRUE(f.areas().close(9).ok());
  ASSERT_TRUE(delete_file(f.os, f.data("IMP0913.CDX")).ok());
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  a = f.areas().area(9);
  EXPECT_EQ(a->reccount(), 1u);
  ASSERT_TRUE(a->set_order(2).ok());
  // The seek uses capitals while the stored name is "Nome 444...", and order 2 must still find it.
  ASSERT_TRUE(a->seek(Value("NOME 44444444444")).ok());
  EXPECT_TRUE(a->found());
  EXPECT_EQ(a->recno(), 1u);
}

TEST(Opening, ATableCreatedOverLeftoverIndexFilesGetsThemRebuilt) {
  StoreFixture f;
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  Area* a = f.areas().area(9);
  ASSERT_TRUE(add_rec_in(f.s(), a, 5).ok());
  ASSERT_TRUE(a->replace("CPF", Value("55555555555")).ok());
  ASSERT_TRUE(a->unlock().ok());
  ASSERT_TRUE(f.areas().close(9).ok());
  // Only the DBF is removed; its three index files stay with entries for the old record.
  ASSERT_TRUE(delete_file(f.os, f.data("IMP0913.DBF")).ok());
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  a = f.areas().area(9);
  EXPECT_EQ(a->reccount(), 0u);
  // In every order go_top must land on eof: the new empty table must not keep index entries for
  // the record that is gone.
  for (std::size_t o = 1; o <= 3; ++o) {
    ASSERT_TRUE(a->set_order(o).ok());
    ASSERT_TRUE(a->go_top().ok());
    EXPECT_TRUE(a->eof()) << "order " << o;
  }
}

TEST(Opening, RebuildAskedForRebuildsAllIndexesWithProgressMessages) {
  StoreFixture f;
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  f.notices().log.clear();
  // A second opening of a table that already exists, asked for progress and rebuild, must still
  // report checking the table and creating each of its three indexes.
  ASSERT_TRUE(abertura(f.s(), 9, OpenOptions{.progress = true, .rebuild = true}).ok());
  EXPECT_TRUE(f.notices().saw("kept", "Verificando o Arquivo IMP0913"));
  EXPECT_TRUE(f.notices().saw("kept", "Criando o indice IMP0913.CDX"));
  EXPECT_TRUE(f.notices().saw("kept", "Criando o índice IMP0913B.CDX"_cp));
  EXPECT_TRUE(f.notices().saw("kept", "Criando o índice IMP0913C.CDX"_cp));
}

TEST(Opening, AMissingImportedTableIsNamedAndLeavesItsAreaEmpty) {
  StoreFixture f;
  // The same refusal must come at every opening, so the log is cleared each pass and the area
  // stays null both times.
  for (int pass = 0; pass < 2; ++pass) {  // at every opening
    f.notices().log.clear();
    EXPECT_TRUE(abertura(f.s(), 64).ok());
    EXPECT_TRUE(f.notices().saw("message", "Arquivo TABMUNI não localizado!"_cp));
    EXPECT_EQ(f.areas().area(64), nullptr);
  }
  EXPECT_FALSE(f.dir.has("prog/TABMUNI.DBF"));
  // Reads find nothing, locks and appends fail cleanly.
  EXPECT_EQ(rec_lock_in(f.s(), f.areas().area(64), 1).code(), StatusCode::NotFound);
  EXPECT_EQ(add_rec_in(f.s(), f.areas().area(64), 1).code(), StatusCode::NotFound);
  // A delivered table that went missing is made again from its rows.
  ASSERT_TRUE(abertura(f.s(), 60).ok());
  ASSERT_NE(f.areas().area(60), nullptr);
  ASSERT_TRUE(f.areas().area(60)->seek(Value("105")).ok());
  EXPECT_TRUE(f.areas().area(60)->found());
  // The help texts need their memo file as well.
  f.dir.put("prog/HELPTXT.DBF", "not opened without its memo file");
  EXPECT_TRUE(abertura(f.s(), 45).ok());
  EXPECT_TRUE(f.notices().saw("message", "Arquivo HELPTXT não localizado!"_cp));
  EXPECT_EQ(f.areas().area(45), nullptr);
}

TEST(Opening, DefineIsCreatedWithItsOneDefaultRecord) {
  StoreFixture f;
  ASSERT_TRUE(abertura(f.s(), 43).ok());
  Area* a = f.areas().area(43);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->reccount(), 1u);
  EXPECT_EQ(a->get("VCTO1")->date(), Date::from_ymd(2013, 4, 30).value());
  EXPECT_EQ(a->get("VCTO8")->date(), Date::from_ymd(2013, 11, 29).value());
  EXPECT_EQ(a->get("VAL_DOLAR")->number(), *Decimal::parse("2.0429"));
  EXPECT_EQ(a->get("PROCESSA")->text(), "N");
  // A second opening of DEFINE must not add a second default record.
  ASSERT_TRUE(abertura(f.s(), 43).ok());
  EXPECT_EQ(f.areas().area(43)->reccount(), 1u);
}

// AUXBENS keys its C 512 description on the first 240 characters.
TEST(Opening, RememberedAssetDescriptionsAreSoughtByTheirFirst240Characters) {
  StoreFixture f;
  ASSERT_TRUE(abertura(f.s(), 52).ok());
  Area* a = f.areas().area(52);
  EXPECT_EQ(a->order_text(1), "LEFT(DESCRICAO,240)");
  // The first description is 304 characters long, longer than the 240 the key keeps.
  const std::string first = std::string(300, 'A') + "casa";
  const std::string second = std::string(100, 'B') + "apartamento";
  for (const auto& d : {first, second}) {
    ASSERT_TRUE(add_rec_in(f.s(), a, 5).ok());
    ASSERT_TRUE(a->replace("DESCRICAO", Value(d)).ok());
    ASSERT_TRUE(a->unlock().ok());
  }
  // A seek value shorter than the key finds the record whose key starts with it.
  ASSERT_TRUE(a->seek(Value(std::string(100, 'B') + "apart")).ok());
  EXPECT_TRUE(a->found());
  EXPECT_EQ(a->recno(), 2u);
  // The first 240 characters alone locate record 1, although "casa" beyond them never reaches the
  // key.
  ASSERT_TRUE(a->seek(Value(first.substr(0, 240))).ok());
  EXPECT_TRUE(a->found());
  EXPECT_EQ(a->recno(), 1u);
}

TEST(Opening, ModesAliasesAndTheExclusiveFlag) {
  StoreFixture f;
  ASSERT_TRUE(abertura(f.s(), 9, OpenOptions{.exclusive = true, .alias = "CONTRIB"}).ok());
  EXPECT_EQ(f.areas().area(9)->alias(), "CONTRIB");
  EXPECT_TRUE(f.areas().area(9)->table().exclusive());
  ASSERT_TRUE(abertura(f.s(), 42, OpenOptions{.exclusive = true}).ok());  // not honoured by CONFIG
  EXPECT_FALSE(f.areas().area(42)->table().exclusive());
  ASSERT_TRUE(abertura(f.s(), 50).ok());  // the folder list is always exclusive
  EXPECT_TRUE(f.areas().area(50)->table().exclusive());
  EXPECT_EQ(f.areas().area(50)->alias(), "DIRET03");

  // A table held exclusively elsewhere cannot be opened: Busy, no message.
  auto other = Table::open(f.os, f.data("IMP0913.DBF"), Share::Shared);
  ASSERT_FALSE(other.ok());  // we hold it exclusively
  ASSERT_TRUE(f.areas().close(9).ok());
  // Once area 9 is closed, this handle holds the file shared, so the exclusive opening below must
  // give Busy and no message.
  other = Table::open(f.os, f.data("IMP0913.DBF"), Share::Shared);
  ASSERT_TRUE(other.ok());
  f.notices().log.clear();
  EXPECT_EQ(abertura(f.s(), 9, OpenOptions{.exclusive = true}).code(), StatusCode::Busy);
  EXPECT_TRUE(f.notices().texts("message").empty());
  EXPECT_TRUE(abertura(f.s(), 9).ok());
  EXPECT_EQ(f.areas().area(9)->alias(), "IMP0913");  // the alias was for one opening only

  // After fecha_todo, areas 9 and 50 are still expected to be present.
  fecha_todo(f.s());
  EXPECT_NE(f.areas().area(9), nullptr);
  EXPECT_NE(f.areas().area(50), nullptr);
}

// Tells whether table n's declaration has a CPF field.
bool has_cpf(int n) {
  for (const auto& fd : table_decl(n)->fields)
    if (fd.name == "CPF") return true;
  return false;
}

// Two terminals (processes) open tables 1-20 of an empty data folder at the
// same moment, each appending a row of its own to some tables right after
// opening them: every table is created once (a row written by one terminal
// is never lost to the other creating the table again), sound, with all
// its index files.
TEST(Opening, TwoTerminalsOpeningAnEmptyFolderTogetherCreateEachTableOnce) {
  const std::string cpfs[] = {"11111111111", "22222222222"};
  // Rows go only to tables where n % 4 == 1 that have CPF, so only 1, 5, 9, 13 and 17 are
  // candidates.
  auto gets_rows = [](int n) { return n % 4 == 1 && has_cpf(n); };
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Each round starts from a fresh, empty folder.
    StoreFixture f;
    testing::Signal go;
    std::vector<pid_t> pids;
    for (int t = 0; t < 2; ++t)
      pids.push_back(testing::run_child([&, t] {
        // Each child builds its own session, copying the folder variables from the parent's
        // session; only NUSU differs, "01" or "02".
        Session s2(posix_os(), f.clock);
        for (auto name : {"ARQDEF", "ROTADOANO", "LOCARQ", "LOCTRAB", "CPF", "NOMECONTR"})
          s2.vars().declare(name, f.s().vars().get(name));
        s2.vars().declare("NUSU", Value(nn(t + 1)));
        // Both children wait here; the two sends below release one each, so their openings start
        // together.
        go.receive();
        for (int n = 1; n <= 20; ++n) {
          if (Status st = abertura(s2, n); !st.ok()) {
            std::fprintf(stderr, "terminal %d, table %d: %s\n", t + 1, n, st.message().c_str());
            // The exit code tells what failed: n for an opening, 20 + n for a row, 0 for success.
            return n;
          }
          if (!gets_rows(n)) continue;
          Area* a = s2.part<WorkAreas>().area(n);
          if (!a || !add_rec_in(s2, a, 5).ok() || !a->replace("CPF", Value(cpfs[t])).ok() || !a->unlock().ok()) {
            std::fprintf(stderr, "terminal %d, table %d: row not written\n", t + 1, n);
            return 20 + n;
          }
        }
        return 0;
      }));
    go.send();
    go.send();
    for (pid_t pid : pids) EXPECT_EQ(testing::wait_child(pid), 0);

    // Each name once (in any case), no scratch file left behind.
    std::set<std::string> seen;
    for (const std::string& name : f.dir.names("data")) {
      // Names are compared in capitals, so the same file created twice in different case is
      // caught; a '~' marks a leftover scratch file.
      EXPECT_TRUE(seen.insert(cp850::upper(name)).second) << name;
      EXPECT_EQ(name.find('~'), std::string::npos) << name;
    }
    for (int n = 1; n <= 20; ++n) {
      const std::string base = table_base_path(f.s(), n);
      std::ostringstream out, err;
      // dbf_check returns 0 for a sound file; its output is shown only on failure.
      EXPECT_EQ(dbf_check(posix_os(), base + ".DBF", out, err), 0) << "table " << n << "\n" << out.str() << err.str();
      const auto specs = index_specs(*catalog_entry(n), base);
      for (const IndexSpec& ix : specs) {
        // An empty index path means the table's own index file next to the DBF.
        const std::string path = ix.path.empty() ? index_path_of(base + ".DBF") : ix.path;
        EXPECT_TRUE(file_exists(posix_os(), path)) << path;
      }
      auto a = Area::open(posix_os(), base + ".DBF", Share::Shared, specs);
      ASSERT_TRUE(a.ok()) << a.status();
      std::multiset<std::string> rows;
      for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip()) {
        auto cpf = (*a)->get("CPF");
        // "<row>" stands in for a record whose CPF cannot be read, so it still counts as a row.
        rows.insert(cpf.ok() ? cpf->text() : "<row>");
      }
      const std::multiset<std::string> expected =
          gets_rows(n) ? std::multiset<std::string>{cpfs[0], cpfs[1]} : std::multiset<std::string>{};
      EXPECT_EQ(rows, expected) << "table " << n;
    }
  }
}

TEST(Opening, IndexFilesTheCatalogueDeclaresForATableFile) {
  struct Case {
    std::string file;
    std::vector<std::string> indexes;
  } cases[] = {
      {"/x/AGENDA.DBF", {"AGENDA.CDX", "AGENDAB.CDX"}},
      {"imp0913.dbf", {"IMP0913.CDX", "IMP0913B.CDX", "IMP0913C.CDX"}},
      {"DIRET03.DBF", {"DIRET03.CDX"}},
      {"DIRETXY.DBF", {}},
      {"DEFINE.DBF", {}},
      {"OTHER.DBF", {}},
  };
  // The path is stripped and the name compared in any case, e.g. "imp0913.dbf" gives the three
  // IMP0913 files; names the catalogue lacks give none.
  for (const Case& c : cases) EXPECT_EQ(declared_index_files(c.file), c.indexes) << c.file;
}

// A damaged index is rebuilt from the rows by the opening, with a notice:
// nothing typed is lost.
TEST(Opening, ADamagedIndexIsRebuiltWithANotice) {
  StoreFixture f;
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  ASSERT_TRUE(f.areas().close(9).ok());
  std::string cdx = f.dir.get("data/IMP0913.CDX");
  // One byte past the first 4096 is flipped, damaging the index file while the table stays intact.
  cdx[4096 + 30] ^= 0x55;
  f.dir.put("data/IMP0913.CDX", cdx);
  f.notices().log.clear();
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  EXPECT_TRUE(f.notices().saw("bottom", "Índice IMP0913.CDX danificado foi refeito"_cp)) << f.notices().texts("bottom").size();
  // The rebuilt index must differ from the damaged bytes written just before.
  EXPECT_NE(f.dir.get("data/IMP0913.CDX"), cdx);
}

}  // namespace
}  // namespace kx
