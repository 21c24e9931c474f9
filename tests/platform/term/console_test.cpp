/*
 * Exercises the in-memory console. A Screen of cells clips writes at its edges and saves and
 * restores rectangles. A script of keys, clicks and pauses is consumed in order by the wait calls,
 * which throw KeysExhausted once it is empty. A log keeps messages with their answers, and the
 * beeps are recorded as tones for inspection.
 */
#include "platform/term/console.h"

#include <gtest/gtest.h>

#include "platform/core/cp850.h"
#include "platform/term/keys.h"

namespace kx {
namespace {

using namespace kx::literals;

TEST(Screen, WritesAreClippedAtTheEdges) {
  Screen s;
  s.write(0, 77, "abcdef", Attr(0x1E));
  // Only "abc" fits in columns 77 to 79, and the rest of the text is dropped. Column 76 reads back
  // as a blank.
  EXPECT_EQ(s.text(0, 76, 4), " abc");
  EXPECT_EQ(s.attr(0, 79), Attr(0x1E));
  s.write(25, 0, "x", Attr(0x1E));  // off-screen rows change nothing
  s.write(-1, 0, "x", Attr(0x1E));
  s.write(3, -2, "xyz", Attr(0x1E));  // the part left of column 0 is dropped
  EXPECT_EQ(s.text(3, 0, 2), "z ");
  // Reading a cell outside the screen gives a blank rather than failing.
  EXPECT_EQ(s.at(30, 90).ch, ' ');
}

TEST(Screen, SaveAndRestoreAnAreaReachingOffScreen) {
  Screen s;
  s.fill(Rect{20, 70, 24, 79}, 'x', Attr(0x1F));
  // The saved rectangle runs past row 24 and column 79, so only rows 22 to 24, columns 75 to 79,
  // come back on restore.
  const SavedArea saved = s.save(Rect{22, 75, 26, 82});
  s.fill(Rect{0, 0, 24, 79}, '.', Attr(0x07));
  s.restore(saved);
  // Column 74 lay outside the saved area, so it keeps the later fill.
  EXPECT_EQ(s.text(22, 74, 6), ".xxxxx");
  EXPECT_EQ(s.text(21, 75, 1), ".");
  EXPECT_EQ(s.attr(24, 79), Attr(0x1F));
}

TEST(Screen, DumpShowsCp850AsUtf8) {
  Screen s;
  s.write(0, 0, "não ░"_cp, Attr());
  // The five CP850 bytes become eight UTF-8 bytes, because ã takes two bytes and ░ takes three.
  EXPECT_EQ(s.dump_utf8().substr(0, 8), "não ░");
}

TEST(ScriptedKeys, FailsInsteadOfWaitingForever) {
  Console c;
  c.script().text("ab").key(key::Enter).click(3, 4);
  EXPECT_EQ(c.wait_key(), 'a');
  EXPECT_EQ(c.wait_key(), 'b');
  EXPECT_EQ(c.wait_key(), key::Enter);
  EXPECT_EQ(c.last_key(), key::Enter);
  EXPECT_EQ(c.wait_event(), (InputEvent{key::MouseLeft, 3, 4}));
  EXPECT_THROW(c.wait_key(), KeysExhausted);
}

TEST(ScriptedKeys, TimedWaitsSeePausesAndEndWhenOnlyIdling) {
  Console c;
  c.script().pause().key('x');
  // The pause ends the first timed wait with no key, and the next wait sees 'x'.
  EXPECT_EQ(c.wait_key(Millis(100)), std::nullopt);
  EXPECT_EQ(c.wait_key(Millis(100)), 'x');
  // A loop that polls an empty script ends with the failure, not a hang.
  EXPECT_THROW(while (true) c.wait_key(Millis(100)), KeysExhausted);
}

TEST(Console, LogAndTones) {
  Console c;
  // log_message returns the index that answer uses to attach the reply.
  const auto i = c.log_message("MENS1", {"Arquivo gravado   "});
  c.answer(i, "S");
  ASSERT_EQ(c.log().size(), 1u);
  // Trailing blanks of a logged line are dropped.
  EXPECT_EQ(c.log()[0].lines[0], "Arquivo gravado");
  EXPECT_EQ(c.log()[0].answer, "S");
  c.beep(300, 1);
  EXPECT_EQ(c.tones(), (std::vector<Tone>{{300, 1}}));
  c.set_insert_mode(true);
  EXPECT_EQ(c.screen().cursor_shape(), CursorShape::Insert);
}

}  // namespace
}  // namespace kx
