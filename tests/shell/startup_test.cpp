// Start-up of the program on a temporary program folder: the terminal
// number, the first start on an empty folder, the backup reminder, the
// refusal of a second copy on the same terminal number, and office settings
// on a disk that refuses their writes.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <initializer_list>
#include <sstream>

#include "platform/term/keys.h"
#include "support/program_fixture.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/terminal_run.h"
#include "store/xbase/dbf_tool.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;
using test::ProgramRun;
using test::row_field;

Date dmy(int d, int m, int y) { return *Date::from_ymd(y, m, d); }

TEST(Startup, TerminalNumberComesFromTerminalThenTheArgumentAlwaysTwoDigits) {
  struct Case {
    const char* terminal_env;  // nullptr: unset
    const char* argument;
    const char* expected;
  } cases[] = {
      {nullptr, "", "00"}, {nullptr, "3", "03"}, {"7", "3", "07"}, {nullptr, "12", "12"},
      {nullptr, "x", "00"}, {"", "5", "05"},     {nullptr, "123", "23"},
  };
  for (const Case& c : cases) {
    ProgramRun run(false);
    if (c.terminal_env) run.os.set_env("TERMINAL", c.terminal_env);
    EXPECT_EQ(terminal_number(run.s(), c.argument), c.expected)
        << "TERMINAL=" << (c.terminal_env ? c.terminal_env : "(unset)") << " argument=" << c.argument;
  }
}

TEST(Startup, MissingKvhomeFolderTakesTheCurrentFolderWithANotice) {
  ProgramRun run(false);
  run.os.set_env("KVHOME", run.dir.file("nao-existe"));
  // The notice waits for a key (it is seen before anything is written in
  // the folder taken instead) and is left for the error stream.
  run.keys().key(key::Enter);
  set_program_folder(run.s());
  const std::string notice = "<Dir> " + run.dir.file("nao-existe") + std::string("não encontrado. Assumindo o padrão!"_cp);
  EXPECT_TRUE(run.told(notice)) << run.log_text();
  EXPECT_EQ(run.keys().remaining(), 0u);
  EXPECT_EQ(run.s().part<StderrNotes>().lines, std::vector<std::string>{notice});
  EXPECT_NE(run.vars().c("ROTADEF"), run.dir.file("nao-existe"));
  EXPECT_EQ(run.vars().c("ARQDEF"), run.vars().c("ROTADEF") + "/");

  run.os.set_env("KVHOME", run.dir.path() + "/");  // a trailing '/' is ignored
  set_program_folder(run.s());
  EXPECT_EQ(run.vars().c("ROTADEF"), run.dir.path());
  EXPECT_EQ(run.vars().c("ARQDEF"), run.dir.path() + "/");
}

TEST(Startup, FirstStartOnAnEmptyFolderCreatesTheTerminalRowsAndTheFolderList) {
  ProgramRun run;
  run.os.set_env("TERMINAL", "4");
  ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
  Vars& v = run.vars();
  EXPECT_EQ(v.c("NUSU"), "04");
  EXPECT_EQ(v.c("ROTADOANO"), run.dir.path());
  EXPECT_EQ(v.c("LOCARQ"), run.dir.path() + "/");
  EXPECT_EQ(v.c("NOMEAG"), "USUARIO DO TERMINAL 04");
  EXPECT_EQ(v.n("NPOSMENU"), Decimal(1));
  EXPECT_EQ(v.c("CORMENU"), "GR+/B,W/R+,W+/B,W+/B,W+/B,W+/B");
  EXPECT_EQ(v.c("CORNORM"), "N/W+,W/N,N/N,N/N,N/W+");
  EXPECT_EQ(v.at("DAT_VENC", 1).date(), dmy(30, 4, 2013));
  EXPECT_EQ(v.c("CVALDOLAR"), "     2.0429");
  EXPECT_EQ(v.c("NOMEIMP"), "NAO DOS");

  const std::string prog = run.dir.path();
  EXPECT_EQ(rtrim(row_field(prog + "/CONFIG.DBF", "04", "ROTADOANO").text()), prog);
  EXPECT_EQ(row_field(prog + "/CONFIG.DBF", "04", "ULTBACK").date(), dmy(10, 3, 2013));
  EXPECT_EQ(row_field(prog + "/CORES.DBF", "04", "COR_ESCOL").number(), Decimal(79));
  EXPECT_EQ(rtrim(row_field(prog + "/CONFIMP.DBF", "04", "NOMEIMP").text()), "NAO DOS");
  {
    Area* list = run.s().part<WorkAreas>().area(50);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->reccount(), 1u);
    ASSERT_TRUE(list->go_top().ok());
    EXPECT_EQ(list->get("SELEC")->text(), "S");
    EXPECT_EQ(rtrim(list->get("DIRETOR")->text()), prog);
  }
  EXPECT_TRUE(run.dir.has("DEFINE.DBF"));

  // Table 9 of the current folder is open, the folder list held.
  WorkAreas& wa = run.s().part<WorkAreas>();
  EXPECT_NE(wa.area(9), nullptr);
  ASSERT_NE(wa.area(50), nullptr);
  EXPECT_TRUE(wa.area(50)->table().exclusive());
  EXPECT_FALSE(run.told("Arquivo CODBENS não localizado!"_cp));
}

// The authority program's folder: none when sending is off or no folder is
// named (a blank folder once read as the root "/").
TEST(Startup, TheAuthorityFolderIsEmptyWithoutAFolderNamed) {
  ProgramRun run;
  ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
  const struct {
    const char* java;
    const char* recei;
    const char* folder;
  } cases[] = {{"", "X", ""}, {"/irpf", "", ""}, {"/irpf", "X", "/irpf/"}};
  for (const auto& c : cases) {
    {
      auto a = Area::open(posix_os(), run.dir.file("CONFIG.DBF"), Share::Shared, {});
      ASSERT_TRUE(a.ok());
      ASSERT_TRUE((*a)->go_top().ok());
      ASSERT_TRUE((*a)->lock_record().ok());
      ASSERT_TRUE((*a)->replace({{"ROTAJAVA", Value(c.java)}, {"ROTARECEI", Value(c.recei)}}).ok());
      ASSERT_TRUE((*a)->unlock().ok());
      (void)(*a)->close();
    }
    run.restart();
    ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
    EXPECT_EQ(run.vars().c("LOCIRPF"), c.folder) << c.java << "|" << c.recei;
  }
}

TEST(Startup, BackupReminderCountsDaysOnlyInJanuaryToApril2013) {
  struct Case {
    Date today, last;
    bool due;
    int days;
  } cases[] = {
      {dmy(10, 3, 2013), dmy(7, 3, 2013), false, 3},   {dmy(10, 3, 2013), dmy(6, 3, 2013), true, 4},
      {dmy(10, 5, 2013), dmy(1, 1, 2013), false, 129}, {dmy(10, 3, 2014), dmy(1, 1, 2014), false, 68},
      {dmy(2, 1, 2013), Date::empty(), true, 999},     {dmy(30, 4, 2013), dmy(1, 1, 2000), true, 999},
      {dmy(31, 12, 2012), dmy(1, 1, 2012), false, 365},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(backup_reminder_due(c.today, c.last), c.due) << c.today.dmy() << " last " << c.last.dmy();
    EXPECT_EQ(days_without_backup(c.today, c.last), c.days) << c.today.dmy() << " last " << c.last.dmy();
  }
}

TEST(Startup, ReminderNaoPostponesFourDaysAndSimOpensTheBackupMenu) {
  ProgramRun run;
  run.clock.set(dmy(1, 3, 2013));
  ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();  // ULTBACK = 01/03/2013

  const std::string reminder = std::string(" Atenção   9 dias sem fazer o backup compactado."_cp);
  run.restart();
  run.clock.set(dmy(10, 3, 2013));
  run.keys().key('N');
  ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
  EXPECT_TRUE(run.told(reminder)) << run.log_text();
  EXPECT_EQ(row_field(run.dir.file("CONFIG.DBF"), "00", "ULTBACK").date(), dmy(14, 3, 2013));
  EXPECT_EQ(run.vars().n("NPOSMENU"), Decimal(1));

  run.restart();
  run.clock.set(dmy(17, 3, 2013));
  ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
  EXPECT_EQ(run.log_text().find("backup compactado"), std::string::npos) << run.log_text();

  run.restart();
  run.clock.set(dmy(18, 3, 2013));
  run.keys().key('S');
  ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
  EXPECT_TRUE(run.told(std::string(" Atenção   4 dias sem fazer o backup compactado."_cp))) << run.log_text();
  EXPECT_EQ(run.vars().n("NPOSMENU"), Decimal(6));
  EXPECT_EQ(row_field(run.dir.file("CONFIG.DBF"), "00", "ULTBACK").date(), dmy(14, 3, 2013));

  // The menu opens on "&Backup": Enter chooses its first item, the plain
  // copy (its warning, then its folder prompt, left with Esc).
  run.keys().key(key::Enter).key(key::Enter).key(key::Esc).key(key::AltR).key('S');
  EXPECT_EQ(menu_loop(run.s()), 0);
  const std::string copy_warning(std::string_view("Essa opção faz uma cópia direta dos dados"_cp));
  EXPECT_TRUE(run.told(copy_warning)) << run.log_text();
  EXPECT_EQ(run.vars().n("OPCAO_1"), Decimal(91));
  std::vector<std::string> firsts;
  for (const auto& e : run.con().log()) firsts.push_back(e.lines.empty() ? "" : rtrim(e.lines[0]));
  ASSERT_GE(firsts.size(), 2u) << run.log_text();
  const auto box = std::find(firsts.begin(), firsts.end(), copy_warning);
  const auto exit = std::find(firsts.begin(), firsts.end(), std::string("Confirma saída do programa?"_cp));
  EXPECT_TRUE(box < exit) << run.log_text();
}

TEST(Startup, ASecondCopyOnTheSameTerminalIsRefusedBeforeWritingAnything) {
  ProgramRun first;
  ASSERT_EQ(start_up(first.s(), ""), std::nullopt) << first.log_text();
  const std::string config = first.bytes("CONFIG.DBF"), colours = first.bytes("CORES.DBF");

  // The same folder and terminal, another session (another copy).
  Session second(first.os, first.clock);
  declare_program_variables(second);
  second.part<Console>().script().key(key::Enter);
  first.clock.set(dmy(20, 3, 2013));  // a reminder would be due and written
  EXPECT_EQ(start_up(second, ""), std::optional<int>(1));
  bool refused = false;
  for (const auto& e : second.part<Console>().log())
    for (const auto& l : e.lines)
      if (rtrim(l) == "O programa KORVEX no terminal 00 está em uso"_cp) refused = true;
  EXPECT_TRUE(refused);
  EXPECT_EQ(first.bytes("CONFIG.DBF"), config);
  EXPECT_EQ(first.bytes("CORES.DBF"), colours);

  // The first copy goes on: its folder list is still held and usable.
  EXPECT_TRUE(first.s().part<WorkAreas>().area(50)->table().exclusive());

  // Another terminal number on the same folder starts.
  Session other(first.os, first.clock);
  declare_program_variables(other);
  first.os.set_env("TERMINAL", "02");
  other.part<Console>().script().key('N');
  EXPECT_EQ(start_up(other, ""), std::nullopt);
}

// Whether one line shown holds every one of `parts`.
bool told_all(ProgramRun& run, std::initializer_list<std::string_view> parts) {
  for (const auto& e : run.con().log())
    for (const auto& l : e.lines)
      if (std::all_of(parts.begin(), parts.end(), [&](std::string_view p) { return l.find(p) != std::string::npos; }))
        return true;
  return false;
}

// Every table of the program folder passes the check (but the folder list,
// which the running copy holds alone).
void expect_tables_sound(ProgramRun& run) {
  for (const std::string& name : run.dir.names()) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".DBF" || name.starts_with("DIRET")) continue;
    std::ostringstream out, err;
    EXPECT_EQ(dbf_check(posix_os(), run.dir.file(name), out, err), 0) << name << "\n" << out.str() << err.str();
  }
}

std::string office_field(ProgramRun& run, std::string_view field) {
  auto a = Area::open(posix_os(), run.dir.file("DEFINE.DBF"), Share::Shared, {});
  if (!a.ok() || !(*a)->go_top().ok() || (*a)->eof()) return "<no row>";
  return (*a)->get(field)->text();
}

// Office settings that cannot be stored (every write to DEFINE.DBF fails):
// the user is told the file and the cause, the item ends and the program
// goes on, DEFINE.DBF keeps what it had and the other tables stay sound;
// once the disk takes writes again the settings are stored as usual.
TEST(Startup, OfficeSettingsThatCannotBeStoredAreToldAndKeepWhatWasStored) {
  struct Case {
    int error;
    const char* cause;
  } cases[] = {{EIO, "(EIO)"}, {ENOSPC, "(ENOSPC)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    ProgramRun run;
    ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
    const std::string define = run.bytes("DEFINE.DBF");
    const std::string stored = office_field(run, "PROGCOMP");
    run.os.inject({FaultOs::Op::Write, 1, c.error, /*and_later=*/true, /*short_write=*/false, "DEFINE.DBF"});
    run.keys().key('S').key(key::Enter);  // switch the archiver; the message
    bool ends = true;
    EXPECT_NO_THROW(ends = menu_select(run.s(), 77)) << run.log_text();
    EXPECT_FALSE(ends);
    EXPECT_TRUE(told_all(run, {"DEFINE.DBF", c.cause})) << run.log_text();
    EXPECT_EQ(run.keys().remaining(), 0u);
    EXPECT_EQ(run.bytes("DEFINE.DBF"), define);
    expect_tables_sound(run);

    run.os.clear();
    EXPECT_EQ(office_field(run, "PROGCOMP"), stored);
    run.keys().key('N');  // keep the archiver chosen above: stored now
    EXPECT_FALSE(menu_select(run.s(), 77));
    EXPECT_NE(office_field(run, "PROGCOMP"), stored);
    EXPECT_EQ(office_field(run, "PROGCOMP"), run.vars().c("PROGCOMP"));
  }
}

// DEFINE.DBF cannot be written at the first start: start-up says so and
// goes on with blank office settings, leaves no half-made DEFINE.DBF, and
// the next start creates it with its default row.
TEST(Startup, OfficeSettingsThatCannotBeCreatedAreToldAndMadeAtTheNextStart) {
  ProgramRun run;
  run.os.inject({FaultOs::Op::Write, 1, ENOSPC, /*and_later=*/true, /*short_write=*/false, "DEFINE.DBF"});
  run.keys().key(key::Enter).key(key::Enter);  // the creation's message, the opening's
  std::optional<int> result = 1;
  EXPECT_NO_THROW(result = start_up(run.s(), "")) << run.log_text();
  EXPECT_EQ(result, std::nullopt);
  EXPECT_TRUE(told_all(run, {"DEFINE.DBF", "(ENOSPC)"})) << run.log_text();
  EXPECT_EQ(run.keys().remaining(), 0u);
  EXPECT_FALSE(run.dir.has("DEFINE.DBF"));
  EXPECT_EQ(run.vars().at("DAT_VENC", 1).date(), Date::empty());
  expect_tables_sound(run);

  run.os.clear();
  run.restart();
  ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
  EXPECT_EQ(run.vars().at("DAT_VENC", 1).date(), dmy(30, 4, 2013));
  EXPECT_EQ(run.vars().c("CVALDOLAR"), "     2.0429");
  expect_tables_sound(run);
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> snapshot(const ProgramRun& run) {
  std::map<std::string, std::string> out;
  for (const std::string& name : run.dir.names()) out[name] = run.dir.get(name);
  return out;
}

std::uint16_t header_size(const std::string& table) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(table[8]) | static_cast<unsigned char>(table[9]) << 8);
}

// A start on a folder with a damaged table names the file and its cause, in
// a box and on the error stream, ends with status 1 and writes nothing.
TEST(Startup, ADamagedTableIsNamedAndNothingIsWritten) {
  struct Case {
    std::string file;
    std::function<std::string(std::string)> spoil;
    std::string cause;
  } cases[] = {
      {"CONFIG.DBF", [](std::string) { return std::string(); }, "file shorter than a table"},
      {"CONFIG.DBF", [](std::string b) { b[0] = 0x07; return b; }, "not a table"},
      {"DIRET00.DBF", [](std::string b) { b[10] = b[11] = 0; return b; }, "header or record size"},
      {"CORES.DBF", [](std::string) { return std::string(); }, "file shorter than a table"},
      {"AGENDA.DBF", [](std::string) { return std::string(); }, "file shorter than a table"},
      {"CORES.DBF", [](std::string b) { b[header_size(b) + 1 + 2] = '*'; b[header_size(b) + 1 + 3] = '*'; return b; },
       "COR_TEL1"},
      {"DEFINE.DBF", [](std::string b) { b[4] = b[5] = b[6] = b[7] = '\xFF'; return b; }, "the header counts 4294967295"},
      {"IMP0913.DBF", [](std::string b) { return b.substr(0, 100); }, "cut short"},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
    run.restart();  // the program left; its tables are closed
    run.dir.put(c.file, c.spoil(run.dir.get(c.file)));
    const auto before = snapshot(run);
    run.keys().key(key::Enter);
    EXPECT_EQ(start_up(run.s(), ""), std::optional<int>(1)) << c.file << "\n" << run.log_text();
    EXPECT_TRUE(told_all(run, {"Arquivo " + c.file, "danificado"})) << c.file << "\n" << run.log_text();
    EXPECT_TRUE(told_all(run, {c.cause})) << c.file << "\n" << run.log_text();
    EXPECT_TRUE(told_all(run, {"korvex dbf " + c.file + " --check"})) << c.file;
    const auto& notes = run.s().part<StderrNotes>().lines;
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const std::string& l) {
      return l.find(c.file) != std::string::npos && l.find(c.cause) != std::string::npos;
    })) << c.file;
    EXPECT_EQ(snapshot(run), before) << c.file;
  }
}

// A kill while the folder list was being packed left its scratch file: the
// next start removes it.
TEST(Startup, AFolderListScratchFileLeftByAKillIsGoneAfterTheNextStart) {
  ProgramRun run;
  ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
  run.restart();
  run.dir.put("DIRET00.DBF~", run.dir.get("DIRET00.DBF"));
  run.keys().key('N');  // the backup reminder
  ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
  EXPECT_FALSE(run.dir.has("DIRET00.DBF~"));
}

// A program folder whose path the tables cannot hold whole is refused, not
// stored cut (every later start would look for a folder that is not there).
TEST(Startup, AProgramFolderPathLongerThanItsFieldIsRefused) {
  ProgramRun run(false);
  const std::string deep = run.dir.mkdir(std::string(60, 'p') + "/" + std::string(60, 'q'));
  run.os.set_env("KVHOME", deep);
  run.keys().key(key::Enter);
  EXPECT_EQ(start_up(run.s(), ""), std::optional<int>(1));
  EXPECT_TRUE(told_all(run, {"com mais de 80 caracteres"})) << run.log_text();
  ASSERT_EQ(run.s().part<StderrNotes>().lines.size(), 1u);
  EXPECT_NE(run.s().part<StderrNotes>().lines[0].find(deep), std::string::npos);
  EXPECT_TRUE(run.dir.names(std::string(60, 'p') + "/" + std::string(60, 'q')).empty());
}

// A help table whose memo file is missing is not damage: the start goes on
// (the help simply finds nothing).
TEST(Startup, AHelpTableWithoutItsMemoFileDoesNotStopTheStart) {
  ProgramRun run;
  ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
  auto a = Area::create(posix_os(), run.dir.file("H.DBF"), {{"NOME", 'C', 10, 0}, {"TEXTO", 'M', 10, 0}},
                        Share::Exclusive);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE((*a)->close().ok());
  run.restart();
  run.dir.put("HELPTXT.DBF", run.dir.get("H.DBF"));
  ::unlink(run.dir.file("HELPTXT.DBT").c_str());
  run.keys().key('N');  // the backup reminder
  EXPECT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
}

}  // namespace
}  // namespace kx
