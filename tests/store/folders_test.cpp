// The folder list and the folder in hand: the open-everything step, folders
// that are gone or unreachable, case kept, selection, and the terminal rows
// of the program folder (two terminals starting together).
#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

#include "platform/core/cp850.h"
#include "platform/os/fault_os.h"
#include "platform/os/files.h"
#include "platform/core/text.h"
#include "store/folders.h"
#include "store/lock_waits.h"
#include "store/opening.h"
#include "store/terminal_rows.h"
#include "support/store_fixture.h"

namespace kx {
namespace {

using testing::StoreFixture;

std::vector<std::string> listed(StoreFixture& f) {
  std::vector<std::string> out;
  Area* list = f.areas().area(50);
  if (!list) return out;
  for (Status st = list->go_top(); st.ok() && !list->eof(); st = list->skip())
    out.push_back(rtrim(list->get("SELEC")->text()) + ":" + rtrim(list->get("DIRETOR")->text()));
  return out;
}

TEST(Folders, TheFirstStartListsTheProgramFolderAndLeavesTheListOpen) {
  StoreFixture f;
  ASSERT_TRUE(open_everything(f.s()).ok());
  EXPECT_EQ(listed(f), (std::vector<std::string>{"S:" + f.dir.file("prog")}));
  EXPECT_EQ(f.areas().current_number(), 50);
  EXPECT_TRUE(f.areas().area(50)->table().exclusive());
  // The program's own tables and the delivered reference tables are made,
  // with no "not found" box on the way.
  for (const char* name : {"PRINTS.DBF", "AUXBENS.DBF", "AUXBENS.CDX", "AUXPAG.DBF", "LisErro.DBF", "CODBENS.DBF",
                           "CODBENS.CDX", "HELPTXT.DBF", "HELPTXT.DBT", "STATUS.DBF", "UFIRM.DBF"})
    EXPECT_TRUE(f.dir.has(std::string("prog/") + name)) << name;
  EXPECT_FALSE(f.dir.has("prog/TABMUNI.DBF"));  // brought by an import only
  for (const auto& entry : f.notices().log)
    EXPECT_EQ(entry.text.find("não localizado"_cp), std::string::npos) << entry.text;
  EXPECT_EQ(f.areas().area(41), nullptr);  // only the list stays open

  // A second copy with the same terminal number is refused.
  StoreFixture same;
  same.session->vars().set("ARQDEF", f.dir.file("prog") + "/");
  EXPECT_EQ(open_everything(same.s()).code(), StatusCode::Busy);
}

TEST(Folders, GoneFoldersLeaveTheListUnreachableAndMixedCaseOnesStay) {
  StoreFixture f;
  f.dir.mkdir("Clientes/Ano2013");
  ASSERT_TRUE(open_everything(f.s()).ok());
  struct Case {
    std::string folder;
    bool stays;
  } cases[] = {
      {f.dir.file("Clientes/Ano2013"), true},       // typed in mixed case: kept as typed
      {f.dir.file("clientes/ano2013"), true},       // another case of an existing folder
      {f.dir.file("Clientes/Apagada"), false},      // parent there, folder gone
      {f.dir.file("SemMontagem/Pasta"), true},      // parent missing too (a share not mounted)
  };
  for (const Case& c : cases) ASSERT_TRUE(add_folder(f.s(), c.folder).ok()) << c.folder;
  EXPECT_EQ(listed(f).size(), 4u) << "the two spellings of one folder are one row";
  ASSERT_TRUE(open_everything(f.s()).ok());
  const auto rows = listed(f);
  for (const Case& c : cases) {
    bool found = false;
    for (const auto& r : rows) found = found || r.ends_with(":" + c.folder);
    if (c.folder.find("clientes/") != std::string::npos) continue;
    EXPECT_EQ(found, c.stays) << c.folder;
  }
  EXPECT_EQ(rows.size(), 3u);
}

// The current folder made `dir` for the test's span.
struct InFolder {
  explicit InFolder(const std::string& dir) {
    auto was = posix_os().current_dir();
    if (was.ok()) before = *was;
    EXPECT_EQ(::chdir(dir.c_str()), 0) << dir;
  }
  ~InFolder() { (void)::chdir(before.c_str()); }
  std::string before;
};

TEST(Folders, AbsoluteFolderTakesRelativePathsFromTheCurrentFolder) {
  StoreFixture f;
  f.dir.mkdir("office/demo");
  InFolder in(f.dir.file("office"));
  const std::string here = *posix_os().current_dir();
  const std::pair<std::string, std::string> cases[] = {
      {"demo", here + "/demo"},   {"./demo/", here + "/demo"},           {".", here},
      {"/srv/kx/dados", "/srv/kx/dados"}, {"C:\\KX\\DADOS", "C:\\KX\\DADOS"}, {"\\\\srv\\kx", "\\\\srv\\kx"},
      {"", ""},
  };
  for (const auto& [typed, want] : cases) EXPECT_EQ(absolute_folder(posix_os(), typed), want) << typed;
}

// An old list holding one folder by a relative path and by its absolute one:
// at its first reading the relative path is made absolute and the folder
// keeps one row, selected when either was; a folder added by a relative
// path is listed by its absolute one, and never twice.
TEST(Folders, EachFolderIsListedOnceByItsAbsolutePath) {
  StoreFixture f;
  f.dir.mkdir("office/demo");
  f.dir.mkdir("office/other");
  ASSERT_TRUE(open_everything(f.s()).ok());
  InFolder in(f.dir.file("office"));
  const std::string demo = *posix_os().current_dir() + "/demo";
  Area* list = f.areas().area(50);
  ASSERT_NE(list, nullptr);
  for (auto [selected, folder] : {std::pair<const char*, std::string>{"N", "demo"}, {"S", demo}, {"N", "./demo/"}}) {
    ASSERT_TRUE(list->append_blank().ok());
    ASSERT_TRUE(list->replace({{"SELEC", Value(selected)}, {"DIRETOR", Value(folder)}}).ok());
    ASSERT_TRUE(list->unlock().ok());
  }
  ASSERT_TRUE(open_everything(f.s()).ok());
  // In the list's order: by path, in capitals.
  EXPECT_EQ(listed(f), (std::vector<std::string>{"S:" + demo, "S:" + f.dir.file("prog")}));

  ASSERT_TRUE(add_folder(f.s(), "demo").ok());
  ASSERT_TRUE(add_folder(f.s(), "other/").ok());
  ASSERT_TRUE(add_folder(f.s(), *posix_os().current_dir() + "/other").ok());
  const std::string other = *posix_os().current_dir() + "/other";
  EXPECT_EQ(listed_folders(f.s()), (std::vector<std::string>{demo, other, f.dir.file("prog")}));
}

TEST(Folders, AFolderIsGoneOnlyWhenItsParentIsThereAndItIsNot) {
  FaultOs fo(posix_os());
  StoreFixture f(fo);
  f.dir.mkdir("share/Ano2013");
  struct Case {
    std::string path;
    bool stat_fails;
    FolderState expected;
  } cases[] = {
      {f.dir.file("share/Ano2013"), false, FolderState::Present},
      {f.dir.file("share/ano2013/"), false, FolderState::Present},
      {f.dir.file("share/Ano2012"), false, FolderState::Gone},
      {f.dir.file("mount/Ano2013"), false, FolderState::Unreachable},
      {f.dir.file("share/Ano2013"), true, FolderState::Unreachable},  // an I/O error on the share
  };
  for (const Case& c : cases) {
    if (c.stat_fails) fo.inject({FaultOs::Op::Stat, 1, EIO, true});
    EXPECT_EQ(folder_state(f.s(), c.path), c.expected) << c.path;
    fo.clear();
  }
}

TEST(Folders, PathsLongerThanTheFieldAreRefusedNotCut) {
  StoreFixture f;
  ASSERT_TRUE(open_everything(f.s()).ok());
  const std::string long_path = "/" + std::string(80, 'x');
  EXPECT_EQ(add_folder(f.s(), long_path).code(), StatusCode::Invalid);
  EXPECT_EQ(listed(f).size(), 1u);
  EXPECT_TRUE(path_fits(std::string(80, 'y')));
}

TEST(Folders, SelectionMakesTheRowTheFolderInHandAndRemembersIt) {
  StoreFixture f;
  ASSERT_TRUE(open_everything(f.s()).ok());
  ASSERT_TRUE(ensure_terminal_rows(f.s()).ok());
  ASSERT_TRUE(open_folder_list(f.s()).ok());
  const std::string chosen = f.dir.file("Escritorio/Novos");
  ASSERT_TRUE(add_folder(f.s(), chosen).ok());
  // The new folder does not exist yet: the answer Não abandons the selection.
  f.notices().answers = {false};
  Area* list = f.areas().area(50);
  ASSERT_TRUE(list->seek(Value(cp850::upper(chosen))).ok());
  ASSERT_TRUE(list->found());
  EXPECT_FALSE(trocasim(f.s(), 1));
  EXPECT_TRUE(f.notices().saw("ask", std::string("Diretório novo para KORVEX? Cria-o ?"_cp)));
  // Sim creates it; the row is the only one selected.
  f.notices().answers = {true};
  f.s().vars().set("CPF", "12345678901");
  ASSERT_TRUE(list->seek(Value(cp850::upper(chosen))).ok());
  ASSERT_TRUE(trocasim(f.s(), 1));
  EXPECT_TRUE(folder_exists(f.os, chosen));
  EXPECT_EQ(f.s().vars().c("ROTADOANO"), chosen);
  EXPECT_EQ(f.s().vars().c("LOCARQ"), chosen + "/");
  int selected = 0;
  for (const auto& r : listed(f)) selected += r.starts_with("S:");
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(f.areas().current_number(), 50);
  // Its contributor master is open in the name order, and the choice is in CONFIG.
  Area* master = f.areas().area(9);
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->table().path(), chosen + "/IMP0913.DBF");
  EXPECT_EQ(master->order(), 2u);
  ASSERT_TRUE(ensure_terminal_row(f.s(), 42).ok());
  EXPECT_EQ(rtrim(f.areas().area(42)->get("ROTADOANO")->text()), chosen);
}

TEST(Folders, OpeningAFolderStandsOnTheContributorInHandInNameOrder) {
  StoreFixture f;
  ASSERT_TRUE(abertura(f.s(), 9).ok());
  Area* a = f.areas().area(9);
  for (auto [cpf, name] : {std::pair{"22222222222", "Zélia"}, {"11111111111", "Abel"}}) {
    ASSERT_TRUE(seek_or_append(f.s(), a, Value(cpf), "CPF").ok());
    ASSERT_TRUE(a->replace("NOMECONTR", Value(std::string(cp850::from_utf8(name)))).ok());
    ASSERT_TRUE(a->unlock().ok());
  }
  f.s().vars().set("CPF", "22222222222");
  ASSERT_TRUE(mudadir(f.s(), f.dir.file("data") + "/").ok());
  a = f.areas().area(9);
  EXPECT_EQ(a->order(), 2u);
  EXPECT_EQ(a->recno(), 1u);
  EXPECT_EQ(rtrim(f.s().vars().c("NOMECONTR")), "Zélia"_cp);
  // Not there: the first row by CPF (Abel, record 2).
  f.s().vars().set("CPF", "99999999999");
  ASSERT_TRUE(mudadir(f.s(), f.dir.file("data")).ok());
  EXPECT_EQ(f.areas().area(9)->recno(), 2u);
}

TEST(TerminalRows, DefaultsAreWrittenOnceAndReadUnchangedNextTime) {
  StoreFixture f;
  ASSERT_TRUE(ensure_terminal_rows(f.s()).ok());
  Area* config = f.areas().area(42);
  EXPECT_EQ(config->reccount(), 1u);
  EXPECT_EQ(config->get("NRO_TERM")->text(), "03");
  EXPECT_EQ(rtrim(config->get("ROTADOANO")->text()), f.dir.file("prog"));
  EXPECT_EQ(config->get("NRO_LIN")->number(), Decimal(60));
  EXPECT_EQ(config->get("ULTBACK")->date(), f.clock.today());
  EXPECT_EQ(rtrim(f.areas().area(56)->get("COR_1_CLI")->text()), "GR+/B");
  EXPECT_EQ(rtrim(f.areas().area(57)->get("SEQ3")->text()), "<014>//<020>");
  ASSERT_TRUE(rec_lock_in(f.s(), config, 1).ok());
  ASSERT_TRUE(config->replace("NRO_LIN", Value(66)).ok());
  ASSERT_TRUE(config->unlock().ok());
  ASSERT_TRUE(ensure_terminal_rows(f.s()).ok());
  EXPECT_EQ(f.areas().area(42)->reccount(), 1u);
  EXPECT_EQ(f.areas().area(42)->get("NRO_LIN")->number(), Decimal(66));
}

TEST(TerminalRows, TwoTerminalsStartingTogetherEachAddTheirOwnRow) {
  for (int round = 0; round < 10; ++round) {
    StoreFixture f;
    testing::Signal go;
    std::vector<pid_t> pids;
    for (const char* terminal : {"01", "02"})
      pids.push_back(testing::run_child([&, terminal] {
        Session s2(posix_os(), f.clock);
        for (auto name : {"ARQDEF", "LOCARQ", "LOCTRAB", "NUSU"}) s2.vars().declare(name, f.s().vars().get(name));
        s2.vars().set("NUSU", terminal);
        go.receive();
        if (ensure_terminal_rows(s2).ok()) return 0;
        for (const auto& e : s2.part<StoreNotices>().recording().log)
          std::fprintf(stderr, "terminal %s %s: %s\n", terminal, e.kind.c_str(), e.text.c_str());
        return 1;
      }));
    go.send();
    go.send();
    for (pid_t pid : pids) EXPECT_EQ(testing::wait_child(pid), 0);
    ASSERT_TRUE(abertura(f.s(), 42).ok());
    Area* config = f.areas().area(42);
    std::vector<std::string> terminals;
    for (Status st = config->go_top(); st.ok() && !config->eof(); st = config->skip()) {
      terminals.push_back(config->get("NRO_TERM")->text());
      EXPECT_EQ(config->get("NRO_LIN")->number(), Decimal(60));
    }
    EXPECT_EQ(terminals, (std::vector<std::string>{"01", "02"})) << "round " << round;
  }
}

TEST(FieldVariables, DeclaredFromTheTablesOfOneRowPerContributor) {
  Vars v;
  declare_field_variables(v, 9);
  declare_field_variables(v, 1);
  EXPECT_EQ(v.c("NOMECONTR"), std::string(53, ' '));
  EXPECT_EQ(v.n("I13_5C"), Decimal(0));
  EXPECT_EQ(v.d("NASCIMENTO"), Date::empty());
  EXPECT_FALSE(v.l("NOVREG"));
  release_field_variables(v, 1, {"CPF"});
  EXPECT_FALSE(v.has("I3_01"));
  EXPECT_TRUE(v.has("CPFCONJU"));
  release_field_variables(v, 9, {"CPF", "NOMECONTR"});
  EXPECT_FALSE(v.has("CPFCONJU"));
  EXPECT_TRUE(v.has("CPF"));
  EXPECT_TRUE(v.has("NOMECONTR"));
}

}  // namespace
}  // namespace kx
