/*
 * Tests the reference tables kept in the fixture's "prog" folder: creation on the first start, two
 * terminals starting at once, a reading by Python's dbfread, refresh, CSV import and export, SELIC
 * merging, finishing an interrupted help-text replacement, and the listing. Most checks render a
 * table as "|"-joined text with rows_text and compare it with shipped_text, which renders the
 * shipped rows the same way. So equal strings mean the same rows in the same order. edit_row
 * stands in for another terminal's change between starts, and a file's unchanged inode shows the
 * file was not replaced.
 */
#include "store/reference_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "platform/os/files.h"
#include "store/catalog_fields.h"
#include "store/folders.h"
#include "store/opening.h"
#include "store/tables.h"
#include "support/fork.h"
#include "support/store_fixture.h"

namespace kx {
namespace {

using testing::StoreFixture;

// A fixed "today" passed to every import and refresh, so the results do not depend on the real
// clock.
const Date kToday = Date::from_ymd(2013, 3, 15).value();

// The shipped tables whose declaration is not Supply::Imported. These are the ones the tests
// expect open_everything to create, in shipped_sources order.
std::vector<int> created_at_start() {
  std::vector<int> out;
  for (const ShippedSource& src : shipped_sources())
    if (table_decl(src.table)->supply != Supply::Imported) out.push_back(src.table);
  return out;
}

// Used to check that no name containing '~' (a scratch copy) is left in the folder.
std::vector<std::string> names_in(Os& os, const std::string& dir) { return os.list(dir).value(); }

// Path without extension; callers append ".DBF", ".DBT" or ".CDX".
std::string base_of(StoreFixture& f, int table) { return reference_base(f.dir.file("prog"), table); }

// The rows of a table as text, one line per row ("|"-separated, trimmed).
std::string rows_text(Os& os, const std::string& base, int table) {
  // A failed open becomes text rather than a test abort, so the comparison fails and shows the
  // message.
  auto a = Area::open(os, found_or(os, base + ".DBF"), Share::Shared, {});
  if (!a.ok()) return "unreadable: " + a.status().message();
  std::string out;
  // Walks from the top until end of file or the first failing move. The fields come in declaration
  // order, so the columns line up with the value order shipped_text uses.
  for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip()) {
    for (const auto& fd : table_decl(table)->fields) {
      const Value v = (*a)->get(fd.name).value();
      // Text is right-trimmed because character fields come back space-padded. Numbers keep their
      // scale, so a four-place zero reads "0.0000".
      out += (v.is_text() ? rtrim(v.text()) : v.number().to_string()) + "|";
    }
    out += "\n";
  }
  (void)(*a)->close();
  return out;
}

// Builds the same line format from the shipped rows.
std::string shipped_text(int table) {
  std::string out;
  for (const RefRow& r : shipped_rows(table)->rows) {
    for (const Value& v : r) out += (v.is_text() ? rtrim(v.text()) : v.number().to_string()) + "|";
    out += "\n";
  }
  return out;
}

// Replaces field `field` of the row whose key is `key`, as a terminal does.
void edit_row(Os& os, const std::string& base, int table, const std::string& key, const std::string& field,
              const Value& v) {
  // Opened shared, like a terminal, so the record is locked before it is changed.
  auto a = Area::open(os, found_or(os, base + ".DBF"), Share::Shared, {});
  ASSERT_TRUE(a.ok());
  for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip()) {
    RefRow row;
    for (const auto& fd : table_decl(table)->fields) row.push_back((*a)->get(fd.name).value());
    // The whole row is read so row_key can compute its key. If no row matches, nothing is changed
    // and nothing fails.
    if (row_key(table, row) != key) continue;
    ASSERT_TRUE((*a)->lock_record().ok());
    // An empty field name means delete the row rather than replace a value.
    if (field.empty()) ASSERT_TRUE((*a)->delete_record().ok());
    else ASSERT_TRUE((*a)->replace(field, v).ok());
    ASSERT_TRUE((*a)->unlock().ok());
    // Only the first row with the key is changed.
    break;
  }
  ASSERT_TRUE((*a)->close().ok());
}

// The first start must create each table with exactly its shipped rows. A second start must leave
// every file untouched: a replaced file would get a new inode, and an in-place rewrite a new
// mtime.
TEST(ReferenceTables, TheFirstStartCreatesThemWithTheirRowsAndTheNextCreatesNothing) {
  StoreFixture f;
  ASSERT_TRUE(open_everything(f.s()).ok());
  std::map<std::string, std::pair<std::uint64_t, std::int64_t>> seen;
  for (int n : created_at_start()) {
    SCOPED_TRACE(n);
    EXPECT_EQ(rows_text(f.os, base_of(f, n), n), shipped_text(n));
    for (const char* ext : {".DBF", ".DBT", ".CDX"}) {
      const std::string p = found_or(f.os, base_of(f, n) + ext);
      // Only files that exist are recorded; not every table has a memo or index file.
      if (auto st = f.os.stat(p); st.ok() && st->exists) seen[p] = {st->inode, st->mtime};
    }
  }
  // These three tables are expected not to be created by the start.
  for (int n : {61, 64, 75}) EXPECT_FALSE(file_exists(f.os, base_of(f, n) + ".DBF")) << n;
  // The first start must raise no "message" notice.
  for (const auto& entry : f.notices().log) EXPECT_NE(entry.kind, "message") << entry.text;
  // Everything is closed first, so the second start opens the folder as a fresh program would.
  ASSERT_TRUE(f.areas().close_all().ok());
  ASSERT_TRUE(open_everything(f.s()).ok());
  for (const auto& [path, id] : seen) {
    auto st = f.os.stat(path);
    EXPECT_EQ(std::make_pair(st->inode, st->mtime), id) << path;
  }
  // No scratch file is left behind.
  for (const std::string& name : names_in(f.os, f.dir.file("prog")))
    EXPECT_EQ(name.find('~'), std::string::npos) << name;
}

// Two child processes, as terminals 01 and 02, run open_everything on the same empty folder at
// once, three times over. Each table must end up with its shipped rows exactly once, with no
// scratch file and one origin record per table.
TEST(ReferenceTables, TwoTerminalsStartingTogetherLeaveEachTableOnceAndWhole) {
  StoreFixture f;
  auto start = [&](const char* terminal) {
    return testing::run_child([&f, terminal] {
      StoreFixture mine;
      mine.set_terminal(terminal);
      // Points the child's ARQDEF at the parent's "prog" folder, trailing slash included, so both
      // children race on the same files.
      mine.s().vars().set("ARQDEF", f.dir.file("prog") + "/");
      return open_everything(mine.s()).ok() ? 0 : 1;
    });
  };
  for (int round = 0; round < 3; ++round) {
    // Each round starts from an empty folder, so both children try to create every table.
    for (const std::string& name : names_in(f.os, f.dir.file("prog")))
      ASSERT_TRUE(f.os.unlink(f.dir.file("prog/" + name)).ok());
    const pid_t a = start("01"), b = start("02");
    EXPECT_EQ(testing::wait_child(a), 0);
    EXPECT_EQ(testing::wait_child(b), 0);
    for (int n : created_at_start()) EXPECT_EQ(rows_text(f.os, base_of(f, n), n), shipped_text(n)) << n;
    for (const std::string& name : names_in(f.os, f.dir.file("prog")))
      EXPECT_EQ(name.find('~'), std::string::npos) << name;
    // One record per created table shows that two creators did not both record it.
    const auto origins = read_origins(f.os, f.dir.file("prog")).value();
    EXPECT_EQ(origins.size(), created_at_start().size());
  }
}

// Checks that an independent DBF reader sees the shipped values, memos included. The test is
// skipped when python3 cannot import dbfread.
TEST(ReferenceTables, DbfreadReadsTheDeliveredValuesAndHelpTexts) {
  StoreFixture f;
  const char* python = "/usr/bin/python3";
  f.dir.put("probe.py", "import dbfread\n");
  if (auto st = f.os.run(SpawnRequest(python, {f.dir.file("probe.py")}, f.dir.path(), f.dir.file("o.txt")));
      !st.ok() || !st->success())
    GTEST_SKIP() << "python3-dbfread is not installed (scripts/deps.sh)";
  ASSERT_TRUE(open_everything(f.s()).ok());
  std::string expected;
  // The script path comes first, then one DBF per table in created_at_start order, so the script's
  // output follows the order of `expected`.
  std::vector<std::string> args{f.dir.file("read.py")};
  for (int n : created_at_start()) {
    args.push_back(found_or(f.os, base_of(f, n) + ".DBF"));
    for (const RefRow& r : shipped_rows(n)->rows) {
      // Expected text follows how the script shows values. Zero is blank, because dbfread gives
      // None for a blank number. An integral value has no decimals: 4 is written "4" on both
      // sides, since show() prints int(v). Other values use to_string.
      for (const Value& v : r)  // a zero is written as a blank number
        expected += cp850::to_utf8(v.is_text()                          ? rtrim(v.text())
                                   : v.number().is_zero()               ? std::string()
                                   : v.number().int_part() == v.number() ? v.number().int_part().to_string()
                                                                         : v.number().to_string()) +
                    "|";
      expected += "\n";
    }
  }
  f.dir.put("read.py",
            "import dbfread, sys, decimal\n"
            "out = open('rows.txt', 'w', encoding='utf-8', newline='')\n"
            "def show(v):\n"
            "    if isinstance(v, str): return v.rstrip()\n"
            "    if v is None: return ''\n"
            "    if isinstance(v, float): return str(decimal.Decimal(repr(v)).normalize()) if v != int(v) else str(int(v))\n"
            "    return str(v)\n"
            "for path in sys.argv[1:]:\n"
            "    for rec in dbfread.DBF(path, encoding='cp850', char_decode_errors='strict'):\n"
            "        out.write(''.join(show(v) + '|' for v in rec.values()) + '\\n')\n");
  auto st = f.os.run(SpawnRequest(python, args, f.dir.path(), f.dir.file("err.txt")));
  // On failure, prints the script's stderr.
  ASSERT_TRUE(st.ok() && st->success()) << f.dir.get("err.txt");
  const std::string got = f.dir.get("rows.txt");
  EXPECT_EQ(got, expected);  // the help texts' memos included
  // The help texts' row keyed "GERAL" must be among the rows read.
  EXPECT_NE(got.find("GERAL|"), std::string::npos);
}

// After office edits to 66 and 62, a SELIC import into 51, a deleted row in 46 and an office list
// imported into 55, a refresh must keep the edits and imports and put back the missing shipped
// row.
TEST(ReferenceTables, RefreshKeepsTheOfficesRowsAndRestoresDeliveredOnes) {
  StoreFixture f;
  ASSERT_TRUE(open_everything(f.s()).ok());
  ASSERT_TRUE(f.areas().close_all().ok());
  const std::string prog = f.dir.file("prog");
  // The office's changes: a status text, a SELIC month, an account.
  edit_row(f.os, base_of(f, 66), 66, "7", "DESCRICAO", Value("Entregue"));
  edit_row(f.os, base_of(f, 62), 62, "1004", "NMDESCRICA", Value("Minha conta"));
  std::vector<std::string> report;
  ASSERT_TRUE(import_reference(f.os, prog, 51, "ANOMES,TJM\n201201,0.89\n", "selic.csv", {}, kToday, report).ok());
  // A delivered table loses a row; BANCOS comes from the office's own list.
  edit_row(f.os, base_of(f, 46), 46, "11", "", Value());
  ASSERT_TRUE(import_reference(f.os, prog, 55, "NUMBAN,NOMEBAN,OK\n999,Banco do Escritório,S\n", "bancos.csv", {},
                               kToday, report).ok());
  report.clear();
  // Table 0 here, unlike 55 below, makes the refresh reach every table checked after it.
  ASSERT_TRUE(refresh_reference(f.os, prog, 0, {}, kToday, report).ok());
  EXPECT_NE(rows_text(f.os, base_of(f, 66), 66).find("7|Entregue|"), std::string::npos);
  EXPECT_NE(rows_text(f.os, base_of(f, 62), 62).find("1004|Minha conta|"), std::string::npos);
  // Only the imported month is present; the unimported columns hold their defaults.
  EXPECT_EQ(rows_text(f.os, base_of(f, 51), 51), "201201|0.89|R$|0.0000|\n");
  EXPECT_EQ(rows_text(f.os, base_of(f, 46), 46), shipped_text(46));  // restored
  // The _cp literal from cp850.h gives the text in the encoding the table stores.
  EXPECT_EQ(rows_text(f.os, base_of(f, 55), 55), "999|Banco do Escritório|S|\n"_cp);  // imported: kept
  std::string all;
  for (const auto& l : report) all += l + "\n";
  EXPECT_NE(all.find("BANCOS: kept (imported:bancos.csv"), std::string::npos) << all;
  EXPECT_NE(all.find("STATUS: kept"), std::string::npos) << all;
  // With --force the delivered list comes back, and the index agrees.
  report.clear();
  // With force, table 55 goes back to its shipped rows. The seeks show the index was rebuilt too:
  // "999" is gone and "001" is found.
  ASSERT_TRUE(refresh_reference(f.os, prog, 55, {.force = true}, kToday, report).ok());
  EXPECT_EQ(rows_text(f.os, base_of(f, 55), 55), shipped_text(55));
  ASSERT_TRUE(abertura(f.s(), 55).ok());
  ASSERT_TRUE(f.areas().area(55)->seek(Value("999")).ok());
  EXPECT_FALSE(f.areas().area(55)->found());
  ASSERT_TRUE(f.areas().area(55)->seek(Value("001")).ok());
  EXPECT_TRUE(f.areas().area(55)->found());
}

// The CSV starts with a '#' title line and a header, then `count` rows whose state cycles through
// the 27 codes. For example, i = 28 takes index 1.
std::string municipalities(int count) {
  std::string csv = "# Municípios, 2013\nNOMEMUNI,UNIFED,NROMUNI\n";
  for (int i = 0; i < count; ++i)
    csv += "Município " + std::to_string(i) + "," + std::string(brazilian_states()[i % 27].code) + "," +
           std::to_string(1000 + i) + "\n";
  return csv;
}

TEST(ReferenceTables, ImportChecksTheWholeFileFirstAndNeedsTheTableAlone) {
  StoreFixture f;
  const std::string prog = f.dir.file("prog");
  std::vector<std::string> report;
  // The table ends up with 5627 records: the 27 state rows, which come first (as the next check
  // shows), plus the 5600 imported.
  ASSERT_TRUE(import_reference(f.os, prog, 64, municipalities(5600), "municipios.csv", {}, kToday, report).ok());
  EXPECT_EQ(rows_text(f.os, base_of(f, 64), 64).substr(0, 20), "AC - Acre|||\nAL - Al");
  ASSERT_TRUE(abertura(f.s(), 64).ok());
  EXPECT_EQ(f.areas().area(64)->reccount(), 5627u);
  ASSERT_TRUE(f.areas().close_all().ok());
  const auto before = f.os.stat(base_of(f, 64) + ".DBF");
  // A bad line: refused with its number, the table unchanged.
  std::string bad = municipalities(100) + "Outro,ZZ,9999\n";
  Status st = import_reference(f.os, prog, 64, bad, "ruim.csv", {}, kToday, report);
  EXPECT_NE(st.message().find("line 103: UNIFED is not a state"), std::string::npos) << st.message();
  EXPECT_EQ(f.os.stat(base_of(f, 64) + ".DBF")->inode, before->inode);
  // Held by another terminal: refused, naming the table.
  const pid_t holder = testing::run_child([&] {
    auto t = Table::open(f.os, base_of(f, 64) + ".DBF", Share::Shared);
    if (!t.ok()) return 1;
    ::sleep(3);
    return 0;
  });
  ::usleep(500 * 1000);
  st = import_reference(f.os, prog, 64, municipalities(10), "m.csv", {}, kToday, report);
  // The import must fail as Busy and must not replace the file.
  EXPECT_EQ(st.code(), StatusCode::Busy);
  EXPECT_NE(st.message().find("TABMUNI is open on another terminal"), std::string::npos) << st.message();
  EXPECT_EQ(f.os.stat(base_of(f, 64) + ".DBF")->inode, before->inode);
  EXPECT_EQ(testing::wait_child(holder), 0);
  // Origins: the import is recorded with its file and year.
  const auto origins = read_origins(f.os, prog).value();
  ASSERT_EQ(origins.size(), 1u);
  EXPECT_EQ(origins[0].origin, "imported:municipios.csv");
  EXPECT_EQ(origins[0].year, 2013);
  // The export gives back the import layout, without the states.
  auto csv = export_reference(f.os, prog, 64, false);
  ASSERT_TRUE(csv.ok());
  auto again = decode_reference_csv(64, *csv, TitleLine::Optional);
  ASSERT_TRUE(again.ok()) << again.status().message();
  EXPECT_EQ(again->rows.size(), 5600u);
}

TEST(ReferenceTables, ASelicFileAddsAbsentMonthsAndReportsDifferingOnes) {
  StoreFixture f;
  ASSERT_TRUE(open_everything(f.s()).ok());
  ASSERT_TRUE(f.areas().close_all().ok());
  const std::string prog = f.dir.file("prog");
  std::vector<std::string> report;
  ASSERT_TRUE(import_reference(f.os, prog, 51, "ANOMES,TJM\n201201,0.89\n201202,0.75\n", "a.csv", {}, kToday, report)
                  .ok());
  report.clear();
  ASSERT_TRUE(import_reference(f.os, prog, 51, "ANOMES,TJM\n201202,0.80\n201203,0.82\n", "b.csv", {}, kToday, report)
                  .ok());
  // The second file adds 201203 and leaves 201202 at its first value. 201201 is absent from the
  // second file, so it is left untouched.
  EXPECT_EQ(rows_text(f.os, base_of(f, 51), 51), "201201|0.89|R$|0.0000|\n201202|0.75|R$|0.0000|\n201203|0.82|R$|0.0000|\n");
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0], "  201202: differs, kept");
  // The summary counts 201203 as new and 201202 as differing.
  EXPECT_EQ(report[1], "UFIRM: 1 new row(s), 1 differing (kept; --overwrite replaces them)");
  report.clear();
  ASSERT_TRUE(import_reference(f.os, prog, 51, "ANOMES,TJM\n201202,0.80\n", "b.csv", {.overwrite = true}, kToday,
                               report).ok());
  EXPECT_NE(rows_text(f.os, base_of(f, 51), 51).find("201202|0.80|"), std::string::npos);
  // The index stays current for the readers that seek a month.
  ASSERT_TRUE(abertura(f.s(), 51).ok());
  // A month added by import must be found through the index.
  ASSERT_TRUE(f.areas().area(51)->seek(Value("201203")).ok());
  EXPECT_TRUE(f.areas().area(51)->found());
}

// An import into the office's chart that names only some columns changes
// only those: the others keep what the office typed.
TEST(ReferenceTables, AnOverwritingImportWritesOnlyTheColumnsItGives) {
  StoreFixture f;
  ASSERT_TRUE(open_everything(f.s()).ok());
  ASSERT_TRUE(f.areas().close_all().ok());
  const std::string prog = f.dir.file("prog");
  const std::string before = rows_text(f.os, base_of(f, 62), 62);
  ASSERT_NE(before.find("1004|Rendimentos tributáveis recebidos de PJ|S|1|4|N|S|N|S|"_cp), std::string::npos);
  std::vector<std::string> report;
  // Only CDCONTA and NMDESCRICA are given. With overwrite, 1004 changes its description alone, and
  // 9999 is added with its other columns blank or zero.
  ASSERT_TRUE(import_reference(f.os, prog, 62, "CDCONTA,NMDESCRICA\n1004,Salários\n9999,Conta nova\n", "c;1.csv",
                               {.overwrite = true}, kToday, report).ok());
  const std::string after = rows_text(f.os, base_of(f, 62), 62);
  EXPECT_NE(after.find("1004|Salários|S|1|4|N|S|N|S|"_cp), std::string::npos) << after;
  EXPECT_NE(after.find("9999|Conta nova||0|0|||||"), std::string::npos) << after;
  ASSERT_EQ(report.size(), 2u);
  // 1004 counts as both differing and replaced; 9999 is the new row.
  EXPECT_EQ(report[1], "CONTAS: 1 new row(s), 1 differing, 1 replaced");
}

// A crash between putting the help texts' memo file in place and their
// table leaves the new table as a scratch file: the next start finishes.
TEST(ReferenceTables, AnInterruptedReplacementOfTheHelpTextsIsFinished) {
  StoreFixture f;
  const std::string prog = f.dir.file("prog");
  // Table 45 holds memo fields, so it has a .DBT beside its .DBF.
  const std::string base = base_of(f, 45);
  RefRow old_row{Value("GERAL"), Value("Texto antigo, bem mais longo que o novo texto.", Type::M)};
  ASSERT_TRUE(write_reference_table(f.os, base, 45, {old_row}, false).ok());
  // The new table, written and synced, its memo file moved: then the crash.
  RefRow new_row{Value("GERAL"), Value("Novo", Type::M)};
  // The state after the crash: the new memo file is already in place, and the new table waits as
  // base~.DBF. finish_reference_writes must move that file in, so the new row is read with its new
  // memo.
  ASSERT_TRUE(write_reference_table(f.os, base + "~X", 45, {new_row}, false).ok());
  ASSERT_TRUE(f.os.rename(base + "~X.DBF", base + "~.DBF").ok());
  ASSERT_TRUE(f.os.rename(base + "~X.DBT", base + ".DBT").ok());
  ASSERT_TRUE(finish_reference_writes(f.os, prog).ok());
  EXPECT_EQ(rows_text(f.os, base, 45), "GERAL|Novo|\n");
  EXPECT_FALSE(file_exists(f.os, base + "~.DBF"));
  // An unfinished scratch copy (both files left) goes, the table stays.
  ASSERT_TRUE(write_reference_table(f.os, base + "~", 45, {old_row}, false).ok());
  ASSERT_TRUE(finish_reference_writes(f.os, prog).ok());
  EXPECT_EQ(rows_text(f.os, base, 45), "GERAL|Novo|\n");
  EXPECT_FALSE(file_exists(f.os, base + "~.DBF"));
  EXPECT_FALSE(file_exists(f.os, base + "~.DBT"));
}

TEST(ReferenceTables, ListingNamesEveryTableWithRowsOriginAndYear) {
  StoreFixture f;
  ASSERT_TRUE(open_everything(f.s()).ok());
  ASSERT_TRUE(f.areas().close_all().ok());
  std::map<int, RefListing> by_table;
  for (const RefListing& l : list_reference_tables(f.os, f.dir.file("prog"))) by_table[l.table] = l;
  // 19 tables listed. Table 64 was never imported here, so it has no row count and shows as
  // "missing".
  EXPECT_EQ(by_table.size(), 19u);
  EXPECT_EQ(by_table[46].file, "CODBENS.DBF");
  EXPECT_EQ(by_table[46].rows, shipped_rows(46)->rows.size());
  EXPECT_EQ(by_table[46].origin, "delivered");
  EXPECT_EQ(by_table[46].year, 2013);
  EXPECT_EQ(by_table[64].rows, std::nullopt);
  EXPECT_EQ(by_table[64].origin, "missing");
  // Names are looked up case-insensitively, a number is accepted as the table number, and an
  // unknown name gives 0.
  EXPECT_EQ(reference_table_named("tabmuni"), 64);
  EXPECT_EQ(reference_table_named("64"), 64);
  EXPECT_EQ(reference_table_named("CONFIG"), 0);
}

}  // namespace
}  // namespace kx
