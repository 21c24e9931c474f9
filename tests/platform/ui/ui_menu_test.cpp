/*
 * Tests the menu bar's drawing and its key and mouse handling on a three-pull-down sample. MenuRun
 * pairs a console, the bar and a MenuPosition. run() returns the chosen item's id, or 0 when left
 * with Esc, and leaves in pos which pull-down was last in use. Keys come either from the console's
 * script or from a KeyInput stub that copies the screen at a chosen read, so a test can see the
 * state in the middle of a run.
 */
#include "platform/ui/ui_menu.h"

#include <gtest/gtest.h>

#include "platform/term/console.h"
#include "platform/core/cp850.h"
#include "platform/term/keys.h"

namespace kx {
namespace {

using namespace kx::literals;

// The ids below are what KeysChooseItems expects. Pull-down 1 holds 11, 14, a separator with id 0
// and 18 (Alt+T). Pull-down 2 holds 21, then 24, which is disabled by its false flag, then 29.
// Pull-down 3 holds only 91 (Alt+R).
MenuBar sample_bar() {
  const std::string sep = S("─"_cp);
  std::vector<Pulldown> p = {
      {S(" Dec&laração  "_cp),
       {{S("&Declaração"_cp), 0, S("Inicia ou modifica uma declaração"_cp), 11},
        {"&Agenda", 0, "Agenda de compromissos.", 14},
        {sep, 0, "", 0},
        {"&Terminar", key::AltT, "Sai do programa reorganizando os dados da pasta atual", 18}}},
      {S("O&pções"_cp),
       {{"&Area de trabalho", 0, S("Seleciona drive e a pasta para guardar dados temporários"_cp), 21},
        {"&Mudar as cores", 0, "Seleciona as cores", 24, false},
        {"&Reindexar Dados", 0, S("Refaz os índices"_cp), 29}}},
      {"&Sair", {{"Sai&r ", key::AltR, "Sai do programa ", 91}}},
  };
  // The assertions tie GR+/B to plain bar text, W/R+ to the highlight, W+/BG to a highlighted hot
  // letter and W+/B to a bar hot letter.
  return MenuBar(std::move(p), MenuColours::from_spec("GR+/B,W/R+,W+/B,W+/BG,W/B,W+/B"));
}

// A default pos opens pull-down 1 on its first item, as the Enter case (id 11, pull-down 1) shows.
struct MenuRun {
  Console con;
  MenuBar bar = sample_bar();
  MenuPosition pos;
  int run() { return bar.run(con, pos); }
};

TEST(MenuBar, BarCaptionsHotLettersAndHelpRow) {
  MenuRun r;
  struct Peek : KeyInput {
    Console& c;
    Screen seen;
    bool first = true;
    explicit Peek(Console& con) : c(con) {}
    std::optional<InputEvent> next(std::optional<Millis>) override {
      // Only the first read copies the screen, so the copy shows the freshly opened pull-down
      // before any key acts.
      if (first) seen = c.screen();  // the pull-down open (Esc closes it, a second Esc leaves)
      first = false;
      return InputEvent{key::Esc};
    }
    void flush() override {}
  } peek(r.con);
  r.con.attach(peek, nullptr);
  EXPECT_EQ(r.run(), 0);
  r.con.detach();
  const Screen& s = peek.seen;
  // The '&' markers are dropped. The bar starts with two spaces, so 'D' sits at column 2 and the
  // hot letter 'l' at column 5.
  EXPECT_EQ(s.text(0, 0, 30), "  Declaração    Opções  Sair  "_cp);
  EXPECT_EQ(s.attr(0, 1), parse_colour("W/R+"));   // the open pull-down's caption
  EXPECT_EQ(s.attr(0, 5), parse_colour("W+/BG"));  // its hot letter "l"
  EXPECT_EQ(s.attr(0, 18), parse_colour("GR+/B"));
  EXPECT_EQ(s.attr(0, 17), parse_colour("W+/B"));  // "p" of Opções
  // The pull-down: a frame, the items, a separator row, the shortcut.
  EXPECT_EQ(s.text(1, 0, 3), "┌──"_cp);
  // Row 1 is the frame and row 2 the first item; Agenda follows on row 3, the separator on row 4
  // and Terminar on row 5.
  EXPECT_EQ(s.text(2, 2, 11), "Declaração "_cp);
  EXPECT_EQ(s.attr(2, 2), parse_colour("W+/BG"));  // hot letter of the highlighted item
  EXPECT_EQ(s.attr(2, 3), parse_colour("W/R+"));
  EXPECT_EQ(s.text(4, 0, 3), "├──"_cp);
  EXPECT_NE(s.row_text(5).find("Terminar"), std::string::npos);
  EXPECT_NE(s.row_text(5).find("Alt+T"), std::string::npos);
  // Row 24 shows the help text of the highlighted item.
  EXPECT_EQ(s.row_text(24).substr(0, 33), "Inicia ou modifica uma declaração"_cp);
  // Closed again: the pull-down and the help row are gone.
  EXPECT_EQ(r.con.screen().text(2, 2, 10), "          ");
  EXPECT_EQ(r.con.screen().row_text(24), std::string(80, ' '));
}

TEST(MenuBar, KeysChooseItems) {
  const struct {
    const char* what;
    std::vector<InputEvent> keys;
    int id;
    int pulldown;
  } cases[] = {
      {"Enter on the first item", {{key::Enter}}, 11, 1},
      {"Down skips the separator", {{key::Down}, {key::Down}, {key::Enter}}, 18, 1},
      {"Up wraps to the last item", {{key::Up}, {key::Enter}}, 18, 1},
      {"hot letter of an item", {{'a'}}, 14, 1},
      {"shortcut from another pull-down", {{key::Right}, {key::AltT}}, 18, 1},
      {"shortcut Alt+R", {{key::AltR}}, 91, 3},
      {"Right then Down skips a disabled item", {{key::Right}, {key::Down}, {key::Enter}}, 29, 2},
      {"Left wraps to the last pull-down", {{key::Left}, {key::Enter}}, 91, 3},
      {"Alt+hot letter opens a pull-down", {{key::AltP}, {key::Enter}}, 21, 2},
      {"disabled item's letter does nothing", {{key::Right}, {'m'}, {'r'}}, 29, 2},
      {"click on a caption", {{key::MouseLeft, 0, 27}, {key::Enter}}, 91, 3},
      {"click on an item", {{key::MouseLeft, 5, 4}}, 18, 1},
      {"Esc closes the pull-down, Esc again leaves", {{key::Right}, {key::Esc}, {key::Esc}}, 0, 2},
      {"Enter opens the closed pull-down again", {{key::Right}, {key::Esc}, {key::Enter}, {key::Enter}}, 21, 2},
      {"Left on the closed bar, Down opens", {{key::Esc}, {key::Left}, {key::Down}, {key::Enter}}, 91, 3},
      {"a caption's letter opens its pull-down", {{key::Esc}, {'p'}, {key::Enter}}, 21, 2},
      {"shortcut on the closed bar", {{key::Esc}, {key::AltR}}, 91, 3},
  };
  // A new MenuRun per case restarts from the default position. The check on remaining() proves
  // each scripted key was read. Example: "click on an item" clicks row 5, column 4, the Terminar
  // row, and gets 18.
  for (const auto& c : cases) {
    MenuRun r;
    for (const auto& e : c.keys) {
      if (e.key == key::MouseLeft)
        r.con.script().click(e.row, e.col);
      else
        r.con.script().key(e.key);
    }
    EXPECT_EQ(r.run(), c.id) << c.what;
    EXPECT_EQ(r.pos.pulldown, c.pulldown) << c.what;
    EXPECT_EQ(r.con.script().remaining(), 0u) << c.what;
  }
}

// Esc closes the pull-down and puts back what it covered; the bar stays
// with its caption highlighted, and the next run starts closed.
TEST(MenuBar, EscClosesThePulldownAndTheBarStays) {
  MenuRun r;
  r.con.screen().write(3, 2, "under", Attr{0x07});
  struct Peek : KeyInput {
    Console& c;
    int calls = 0;
    Screen after_esc;
    explicit Peek(Console& con) : c(con) {}
    std::optional<InputEvent> next(std::optional<Millis>) override {
      // The second read comes after the first Esc has closed the pull-down.
      if (++calls == 2) after_esc = c.screen();
      return InputEvent{key::Esc};
    }
    void flush() override {}
  } peek(r.con);
  r.con.attach(peek, nullptr);
  EXPECT_EQ(r.run(), 0);
  r.con.detach();
  EXPECT_EQ(peek.calls, 2);
  EXPECT_EQ(peek.after_esc.text(3, 2, 5), "under");
  EXPECT_EQ(peek.after_esc.text(1, 0, 3), "   ");
  EXPECT_EQ(peek.after_esc.row_text(24), std::string(80, ' '));
  EXPECT_EQ(peek.after_esc.attr(0, 1), parse_colour("W/R+"));  // the caption stays highlighted
  // After leaving, pos records the bar as closed, so the next run needs only one Esc.
  EXPECT_FALSE(r.pos.open);
  r.con.script().key(key::Esc);
  EXPECT_EQ(r.run(), 0);  // closed already: one Esc leaves
}

TEST(MenuBar, OpensOnAGivenPositionAndCaptionsCanChange) {
  MenuRun r;
  // Starts on pull-down 2, item 3. The renamed caption gives item 29 the hot letter 'o', which the
  // single key picks.
  r.pos = MenuPosition{2, 3};
  r.bar.item(29)->caption = "Re&organiza";
  r.con.script().key('o');
  EXPECT_EQ(r.run(), 29);
  EXPECT_EQ(caption_text("Sai&r "), "Sair ");
  // hot_letter returns the letter after '&' in upper case, and 0 when there is no '&'.
  EXPECT_EQ(hot_letter(S("Selecã&o"_cp)), 'O');
  EXPECT_EQ(hot_letter("nada"), 0);
}

}  // namespace
}  // namespace kx
