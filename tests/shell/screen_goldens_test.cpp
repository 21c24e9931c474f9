// Whole screens as a user sees them, cell by cell with their colours,
// against golden files (tests/shell/goldens; KX_UPDATE_GOLDENS=1 rewrites
// them, see support/golden.h).  The program starts headless on a fresh
// temporary folder with a fixed clock; no screen here shows a path or the
// date of the run, so nothing needs masking.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/text.h"
#include "platform/term/keys.h"
#include "platform/ui/ui_hotkeys.h"
#include "shell/declaration_internal.h"
#include "shell/program.h"
#include "store/xbase/area.h"
#include "support/program_fixture.h"
#include "support/screen_golden.h"

namespace kx {
namespace {

using test::ProgramRun;
using test::screen_matches_golden;

// Keeps the last screen shown: the one the user has in front of them while
// the program waits for the key the script no longer has.
struct LastFrame final : Display {
  void present(const Screen& screen) override { shown = screen; }
  void bell() override {}
  std::optional<Screen> shown;
};

struct Started : ProgramRun {
  LastFrame frame;
  Started() { EXPECT_EQ(start_up(s(), ""), std::nullopt) << log_text(); }
  ~Started() { con().detach(); }
  // Runs the menu loop on `keys` until it waits for one more.
  const Screen& after(const std::vector<int>& keys) {
    con().attach(con().script(), &frame);
    for (int k : keys) this->keys().key(k);
    EXPECT_THROW(menu_loop(s()), KeysExhausted);
    EXPECT_TRUE(frame.shown.has_value());
    if (!frame.shown) frame.shown.emplace();
    return *frame.shown;
  }
};

// The help table of the program folder with its general topic.
void write_help(const std::string& folder) {
  auto a = Area::create(posix_os(), folder + "/HELPTXT.DBF", {{"NOME", 'C', 10, 0}, {"TEXTO", 'M', 10, 0}},
                        Share::Exclusive);
  ASSERT_TRUE(a.ok()) << a.status();
  ASSERT_TRUE((*a)->append_blank().ok());
  ASSERT_TRUE((*a)->replace({{"NOME", Value("GERAL")}, {"TEXTO", Value("Ajuda geral do programa.", Type::M)}}).ok());
  ASSERT_TRUE((*a)->close().ok());
}

// Rows 1-24 of a screen, text and colours (row 0 holds the bar).
std::vector<std::string> below_the_bar(const Screen& scr) {
  std::vector<std::string> rows;
  for (int r = 1; r < Screen::kRows; ++r) {
    std::string row = scr.row_text(r);
    for (int c = 0; c < Screen::kCols; ++c) row += static_cast<char>(scr.attr(r, c).colour);
    rows.push_back(row);
  }
  return rows;
}

TEST(ScreenGoldens, BackgroundAfterStartUp) {
  Started run;
  EXPECT_TRUE(screen_matches_golden(run.con().screen(), "shell/goldens/background.txt"));
}

// Screens reached from the main menu, as the keys a user presses.
TEST(ScreenGoldens, ScreensFromTheMainMenu) {
  struct Case {
    std::vector<int> keys;
    std::string_view golden;
  } cases[] = {
      {{key::AltP}, "shell/goldens/menu_opcoes.txt"},               // the "Opções" pull-down open
      {{key::AltP, 'M'}, "shell/goldens/colour_screen.txt"},        // "Mudar as cores": choose an element
      {{key::AltP, 'M', 'T'}, "shell/goldens/colour_palette.txt"},  // "Texto" on the palette, and the sample
      {{key::AltR}, "shell/goldens/exit_question.txt"},             // "Sair": the exit question
      {{key::F1}, "shell/goldens/help_general.txt"},                // F1 on the bar: the general help
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.golden));
    Started run;
    write_help(run.dir.path());
    EXPECT_TRUE(screen_matches_golden(run.after(c.keys), c.golden));
  }
}

// Whatever a window or a field covered comes back when it closes: each
// script ends on the bar with its pull-down closed, below which the screen
// is the background as the program started.
TEST(ScreenGoldens, WhatAWindowOrFieldCoveredComesBack) {
  const struct {
    const char* what;
    std::vector<int> keys;
  } cases[] = {
      {"item 62: the status typed in place, then Não", {key::AltE, 'u', '9', key::Enter, 'N', key::Esc}},
      {"F1: the general help closed", {key::F1, key::Esc, key::Esc}},
      {"Alt+H: the general help closed", {key::AltH, key::Esc, key::Esc}},
  };
  std::vector<std::string> background;
  {
    Started run;
    background = below_the_bar(run.after({key::Esc}));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Started run;
    write_help(run.dir.path());
    EXPECT_EQ(below_the_bar(run.after(c.keys)), background);
    EXPECT_TRUE(run.told("Ajuda geral do programa.") || std::string(c.what).starts_with("item")) << run.log_text();
  }
}

// The declaration's index bar (Alt+H on a screen's field), a help topic
// chosen and closed: the screen's row 0 is its own again.
TEST(ScreenGoldens, TheIndexBarLeavesTheScreensRowZero) {
  Started run;
  write_help(run.dir.path());
  run.con().screen().write(0, 0, padr("1=PJ 2=PF 3=Ise", 80), Attr{0x1E});
  const Screen before = run.con().screen();
  run.keys().key('G').key(key::Esc);  // "Geral", then Esc closes the help
  HotKeyContext c{run.con(), key::AltH, "NOMECONTR", std::nullopt, std::nullopt, false};
  declaration_detail::index_bar(run.s(), c, 2);
  EXPECT_TRUE(run.told("Ajuda geral do programa.")) << run.log_text();
  EXPECT_EQ(run.con().screen().row_text(0), before.row_text(0));
  // Rows 1-23 (row 24 has the store's notice of the help table's index, made on opening).
  std::vector<std::string> after = below_the_bar(run.con().screen()), was = below_the_bar(before);
  after.pop_back();
  was.pop_back();
  EXPECT_EQ(after, was);
}

}  // namespace
}  // namespace kx
