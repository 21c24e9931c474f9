// Two terminals (two processes) of one office printing the register at the
// same moment into the same program folder, their work folder: each "NAO
// DOS" file and its PDF holds that terminal's printout alone, and item 52
// of each prints its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/cp850.h"
#include "platform/os/paths.h"
#include "platform/term/keys.h"
#include "print/batch.h"
#include "print/install.h"
#include "print/printer.h"
#include "shell/identifiers.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "platform/term/console.h"
#include "support/fork.h"
#include "support/program_fixture.h"

namespace kx {
namespace {

using namespace kx::literals;
using kx::testing::Signal;

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool told(Session& s, const std::string& line) {
  for (const auto& e : s.part<Console>().log())
    for (const auto& l : e.lines)
      if (rtrim(l) == line) return true;
  return false;
}

// Terminal `nn` prints the complete register entry of `cpf` into its "NAO
// DOS" file; with its output open it tells the other terminal and waits for
// it, so both files are open and written at once.  Then item 52.  The exit
// status says which step failed.
int print_as(const std::string& folder, const std::string& nn, const std::string& cpf, Signal& mine, Signal& theirs) {
  FaultOs os{posix_os()};
  os.set_env("KVHOME", folder);
  os.set_env("TERMINAL", nn);
  FixedClock clock{*Date::from_ymd(2013, 3, 10)};
  Session s(os, clock);
  declare_program_variables(s);
  if (start_up(s, "")) {
    mine.send();
    return 10;
  }
  print::install_printing(s);
  Vars& v = s.vars();
  v.set("MOSTEL", Value("N"));
  v.set("MOSIMP", Value("S"));
  v.set("MOSCPF", Value("N"));
  v.set("QUEIMP", Value(12));
  v.set("QUEMOD", Value(2));
  v.set("QUEPAG", Value(1));
  v.set("QUECON", Value(1));
  v.set("CPF", Value(cpf));
  ScriptedKeys& keys = s.part<Console>().script();
  // The complete entry; printed, the other terminal met; "Somente o PDF" and its box.
  keys.key('2').pause([&] {
    mine.send();
    theirs.receive();
  });
  keys.key(key::End).key(key::Enter).key(key::Enter);
  print_selection(s);
  const std::string pdf = BAR_DIR(folder) + "NAO-DOS" + nn + ".PDF";
  if (!told(s, "O arquivo PDF ficou em " + pdf)) return 20;
  s.part<Console>().log().clear();
  keys.key(key::End).key(key::Enter).key(key::Enter);
  if (print_nao_dos_again(s) != MenuOutcome::Done || !told(s, "O arquivo PDF ficou em " + pdf)) return 30;
  return 0;
}

TEST(TwoTerminals, PrintingAtOnceEachHasItsOwnNaoDosFileAndItem52PrintsIt) {
  kx::testing::TempDir dir;
  const std::vector<std::string> cpfs = test::write_demo_office(dir.path(), 2);
  ASSERT_EQ(cpfs.size(), 2u);
  test::create_reference_tables(dir.path());
  Signal one_ready, two_ready;
  const pid_t one = kx::testing::run_child([&] { return print_as(dir.path(), "01", cpfs[0], one_ready, two_ready); });
  const pid_t two = kx::testing::run_child([&] { return print_as(dir.path(), "02", cpfs[1], two_ready, one_ready); });
  EXPECT_EQ(kx::testing::wait_child(one), 0);
  EXPECT_EQ(kx::testing::wait_child(two), 0);
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE("terminal 0" + std::to_string(t + 1));
    const std::string stem = dir.file("NAO-DOS0" + std::to_string(t + 1));
    const std::string text = read(stem + ".TXT");
    EXPECT_NE(text.find(std::string(CONTAPONTO(cpfs[static_cast<std::size_t>(t)]))), std::string::npos) << text;
    EXPECT_EQ(text.find(std::string(CONTAPONTO(cpfs[static_cast<std::size_t>(1 - t)]))), std::string::npos) << text;
    EXPECT_EQ(read(stem + ".PDF").substr(0, 7), "%PDF-1.");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("NAO-DOS.TXT")));
}

}  // namespace
}  // namespace kx
