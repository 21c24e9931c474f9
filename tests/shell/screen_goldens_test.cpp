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

#include "platform/term/keys.h"
#include "shell/program.h"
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.golden));
    Started run;
    EXPECT_TRUE(screen_matches_golden(run.after(c.keys), c.golden));
  }
}

}  // namespace
}  // namespace kx
