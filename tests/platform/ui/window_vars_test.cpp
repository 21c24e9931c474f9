/*
 * Tests the session variables that windows read and write. WindowSession declares every entry of
 * kAttrColours, kStringColours and kWindowNumbers with its default, plus OPCOES and MENSMENU.
 * Helpers such as window_colours, kept_window, current_option and option_help turn these variables
 * into typed values. On a session lacking the declarations, reads come back blank or zero and
 * keep_calculator_place stores nothing.
 */
#include "platform/ui/window_vars.h"

#include <gtest/gtest.h>

#include "support/window_fixture.h"

namespace kx {
namespace {

using namespace kx::literals;
using test::WindowSession;

TEST(WindowVars, DeclaredWithTheirDefaults) {
  WindowSession t;
  const Vars& v = t.s.vars();
  for (const auto& c : kAttrColours) EXPECT_EQ(v.n(c.name), Decimal(c.value)) << c.name;
  for (const auto& c : kStringColours) EXPECT_EQ(v.c(c.name), c.value) << c.name;
  for (const auto& n : kWindowNumbers) EXPECT_EQ(v.n(n.name), Decimal(n.value)) << n.name;
  EXPECT_EQ(v.c("OPCOES"), "");
  EXPECT_TRUE(v.list("MENSMENU").empty());
  // The extra 2 are OPCOES and MENSMENU.
  EXPECT_EQ(v.size(), kAttrColours.size() + kStringColours.size() + kWindowNumbers.size() + 2);

  const WindowColours c = window_colours(t.s);
  EXPECT_EQ(c.tel1, 30);
  EXPECT_EQ(c.tel2, 31);
  EXPECT_EQ(c.tel3, 63);
  EXPECT_EQ(c.chosen, Attr(79));
  EXPECT_EQ(c.say, parse_colour("N/W+"));
  EXPECT_EQ(c.get, parse_colour("W/N"));
  EXPECT_EQ(c.notice, parse_colour("N/W"));
  EXPECT_EQ(c.help_text, parse_colour("W+/B"));
  EXPECT_EQ(calculator_place(t.s).row, 5);
  EXPECT_EQ(calculator_place(t.s).col, 40);
  // Both counters start at 1 in a declared session, but at 0 in a bare one.
  EXPECT_EQ(current_option(t.s), 1);
  EXPECT_EQ(last_item(t.s), 1);
}

// A colour variable holds a number or a colour string, whichever it is read as.
TEST(WindowVars, ColoursReadAsNumbersOrStrings) {
  WindowSession t;
  t.s.vars().declare("COR_TEL3", "GR+/B");
  t.s.vars().declare("COR_SAY", 112);
  t.s.vars().declare("COR_GET", "nonsense");
  const WindowColours c = window_colours(t.s);
  // A colour string is parsed, and only its colour part is used.
  EXPECT_EQ(c.tel3, parse_colour("GR+/B")->colour);
  EXPECT_EQ(c.say, Attr(112));
  // An unparsable string falls back to W/N, the same value an undeclared colour reads as.
  EXPECT_EQ(c.get, parse_colour("W/N"));  // a string that does not parse
}

// Where the variables are not declared (a batch command, a bare session) the
// reads are blank and the calculator's place is not kept.
TEST(WindowVars, UndeclaredReadsAsNothing) {
  FixedClock clock{*Date::from_ymd(2013, 3, 10)};
  // A session without the window variables.
  Session s{posix_os(), clock};
  const WindowColours c = window_colours(s);
  EXPECT_EQ(c.tel1, 0);
  EXPECT_EQ(c.chosen, parse_colour("W/N"));
  EXPECT_EQ(kept_window(s), KeptWindow{});
  EXPECT_EQ(current_option(s), 0);
  EXPECT_EQ(hot_letters(s), "");
  EXPECT_EQ(option_help(s, 1), "");
  keep_calculator_place(s, ScreenPlace{3, 4});
  EXPECT_FALSE(s.vars().has("LCAL"));
}

TEST(WindowVars, KeptWindowAndItsForgetting) {
  WindowSession t;
  keep_window(t.s, KeptWindow{20, 2, 7});
  EXPECT_EQ(kept_window(t.s), (KeptWindow{20, 2, 7}));
  // NL_OLD holds the second field of the kept window.
  EXPECT_EQ(t.s.vars().n("NL_OLD"), Decimal(2));
  forget_kept_window(t.s);
  // Forgetting zeroes only the width, and the other two fields remain.
  EXPECT_EQ(kept_window(t.s), (KeptWindow{0, 2, 7}));  // width 0: none kept
}

TEST(WindowVars, OptionBarState) {
  WindowSession t;
  // Stores the option in ULTPOS and resets the current option to 0.
  end_option_bar(t.s, 3, 0);  // Esc on option 3
  EXPECT_EQ(t.s.vars().n("ULTPOS"), Decimal(3));
  EXPECT_EQ(current_option(t.s), 0);
  t.s.vars().set("OPCOES", "açgf"_cp);
  // The hot letters are upper-cased, including the code-page letter ç.
  EXPECT_EQ(hot_letters(t.s), "AÇGF"_cp);
}

TEST(WindowVars, OptionHelpFromAListOrOneText) {
  WindowSession t;
  set_option_helps(t.s, {"um", "dois"});
  struct Case {
    int option;
    std::string help;
  };
  for (const Case& c : {Case{1, "um"}, Case{2, "dois"}, Case{0, ""}, Case{3, ""}})
    EXPECT_EQ(option_help(t.s, c.option), c.help) << c.option;
  // A list entry that is not text gives an empty help.
  t.s.vars().list("MENSMENU")[0] = Value(7);  // not a text
  EXPECT_EQ(option_help(t.s, 1), "");
  // Declared as a single string, MENSMENU becomes the help for every option number.
  t.s.vars().declare("MENSMENU", "a mesma para todas");
  EXPECT_EQ(option_help(t.s, 5), "a mesma para todas");
  set_option_helps(t.s, {});
  EXPECT_TRUE(t.s.vars().list("MENSMENU").empty());
}

}  // namespace
}  // namespace kx
