// Item 21: the terminal's work folder read, created after asking, kept in
// its configuration record and taken at the next start; an answer that
// changes nothing; a session of the terminal still in the old folder.
#include "shell/work_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/paths.h"
#include "platform/term/keys.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "store/declaration_copy.h"
#include "support/program_fixture.h"

namespace kx {
namespace {

using namespace kx::literals;
using test::ProgramRun;

struct Started : ProgramRun {
  Started() { EXPECT_EQ(start_up(s(), ""), std::nullopt) << log_text(); }
  std::string stored() { return rtrim(test::row_field(dir.file("CONFIG.DBF"), "00", "DIRTRAB").text()); }
};

TEST(WorkFolder, ANewFolderIsCreatedAfterAskingStoredAndTakenAtTheNextStart) {
  Started run;
  const std::string program = run.vars().c("DIRTRAB");
  const std::string mine = run.dir.file("TRAB00");
  run.keys().text(mine).key(key::Enter).key('S');  // "Diretório novo para KORVEX? Cria-o ?"
  EXPECT_FALSE(menu_select(run.s(), 21));
  EXPECT_TRUE(run.told(S("Diretório novo para KORVEX? Cria-o ?"_cp))) << run.log_text();
  EXPECT_TRUE(std::filesystem::is_directory(mine));
  EXPECT_EQ(run.vars().c("DIRTRAB"), mine);
  EXPECT_EQ(run.vars().c("LOCTRAB"), BAR_DIR(mine));
  EXPECT_EQ(run.stored(), mine);
  run.restart();
  ASSERT_EQ(start_up(run.s(), ""), std::nullopt) << run.log_text();
  EXPECT_EQ(run.vars().c("LOCTRAB"), BAR_DIR(mine));
  EXPECT_NE(mine, program);
}

TEST(WorkFolder, EscAnEmptyAnswerAndAFolderNotCreatedChangeNothing) {
  Started run;
  const std::string before = run.stored();
  run.keys().text("/x").key(key::Esc);
  EXPECT_FALSE(menu_select(run.s(), 21));
  run.keys().key(key::Enter);
  EXPECT_FALSE(menu_select(run.s(), 21));
  // Not created ("Não"): asked again, then Esc.
  run.keys().text(run.dir.file("NOVA")).key(key::Enter).key('N').key(key::Esc);
  EXPECT_FALSE(menu_select(run.s(), 21));
  EXPECT_FALSE(std::filesystem::exists(run.dir.file("NOVA")));
  EXPECT_EQ(run.stored(), before);
  EXPECT_EQ(run.vars().c("LOCTRAB"), BAR_DIR(before));
}

// The work copies of a session to recover (F4) or of a save not finished
// stay where they are: the folder changes only after "Sim", and never while
// a save is unfinished.
TEST(WorkFolder, ASessionOfTheTerminalInTheOldFolderHoldsIt) {
  Started run;
  const std::string before = run.stored();
  const std::string other = run.dir.file("OUTRA");
  std::filesystem::create_directories(other);
  const struct {
    SessionState state;
    char answer;  // 0: nothing asked
    bool changed;
  } cases[] = {{SessionState::Saving, 0, false}, {SessionState::Open, 'N', false}, {SessionState::Open, 'S', true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(to_string(c.state)) + " " + c.answer);
    run.vars().set("DIRTRAB", Value(before));
    run.vars().set("LOCTRAB", Value(BAR_DIR(before)));
    ASSERT_TRUE(write_session_record(run.s(), SessionRecord{c.state, "11144477735", BAR_DIR(before), "S"}).ok());
    run.con().log().clear();
    run.keys().text(other).key(key::Enter).key(c.answer ? c.answer : key::Enter);
    EXPECT_FALSE(menu_select(run.s(), 21));
    EXPECT_EQ(run.told(S("Na nova pasta o F4 não a recupera. Muda assim mesmo?"_cp)), c.answer != 0) << run.log_text();
    EXPECT_EQ(run.told(S("A última gravação deste terminal não terminou:"_cp)), c.answer == 0) << run.log_text();
    EXPECT_EQ(run.vars().c("DIRTRAB"), c.changed ? other : before);
    EXPECT_EQ(run.stored(), c.changed ? other : before);
  }
}

}  // namespace
}  // namespace kx
