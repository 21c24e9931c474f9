/*
 * Exercises the message helpers through a WindowSession fixture that supplies the session,
 * scripted keys, the screen and a console log of messages, answers and tones. The helpers read
 * keys while they run, so tests queue keys before each call and then check screen cells, session
 * variables and the last log entry.
 */
#include "platform/ui/messages.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "platform/ui/windows.h"
#include "support/window_fixture.h"

namespace kx {
namespace {

using namespace kx::literals;
using test::WindowSession;

TEST(Mens, BottomRowNoticeAndBlank) {
  WindowSession t;
  mens(t.s, msg::kNotice, "Aguarde...");
  // One blank pads each side, so 12 cells hold the 10 characters; the notice colour reaches column
  // 79, past the text.
  EXPECT_EQ(t.scr().text(24, 0, 12), " Aguarde... ");
  EXPECT_EQ(t.scr().attr(24, 79), parse_colour("GR+/B"));
  MensArgs centred;
  centred.style = msg::kNotice;
  centred.text = "abcd";
  // "C" centres the text: (80 - 4) / 2 = 38.
  centred.left = std::string("C");
  mens(t.s, centred);
  EXPECT_EQ(t.scr().text(24, 38, 4), "abcd");
  mens(t.s, MensArgs{});  // no mode, no text: the bottom row is blanked
  EXPECT_EQ(t.row(24), std::string(80, ' '));
  EXPECT_EQ(t.con().log().back().kind, "MENS0");
}

TEST(Mens, MessageBoxWaitsForAKeyAndBeeps) {
  WindowSession t;
  // Queued first because the box waits for a key before it closes.
  t.keys().key('x');
  mens(t.s, msg::kFramedBox, "Arquivo gravado");
  // Width 17, default column 75 - 17 = 58, row 20; the window is closed again.
  EXPECT_EQ(t.row(20), std::string(80, ' '));
  ASSERT_EQ(t.con().log().size(), 1u);
  EXPECT_EQ(t.con().log()[0].kind, "MENS11");
  EXPECT_EQ(t.con().log()[0].lines, std::vector<std::string>{"Arquivo gravado"});
  EXPECT_EQ(t.con().tones().size(), 1u);
  EXPECT_EQ(t.keys().remaining(), 0u);

  t.keys().key('x');
  mens(t.s, msg::kFramedQuietBox, "Sem beep");
  EXPECT_EQ(t.con().tones().size(), 1u);
}

TEST(Mens, KeptWindowIsReusedOnlyWithTheSameGeometry) {
  WindowSession t;
  mens(t.s, msg::kFramedKept, "Criando IMP01.DBF");
  const WindowSlot* w = t.s.part<Windows>().slot(10);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->top, 20);
  // 17 characters give width 19 and left 75 - 19 = 56; the frame sits one cell outside, at row 19,
  // column 55.
  EXPECT_EQ(w->left, 75 - 19);
  EXPECT_EQ(t.scr().text(20, 56, 17), "Criando IMP01.DBF");
  EXPECT_EQ(t.scr().at(19, 55).ch, 0xDA);  // framed
  // A mark in the spare cell after the text survives a reuse ...
  t.scr().put(20, 56 + 17, '#', Attr(7));
  // Same length, so only cells 56-72 are rewritten and the '#' at 73 stays.
  mens(t.s, msg::kFramedKept, "Criando IMP02.DBF");
  EXPECT_EQ(t.scr().text(20, 56, 18), "Criando IMP02.DBF#");
  // ... but a longer text redraws the window.
  mens(t.s, msg::kFramedKept, "Criando IMP031.DBF");
  EXPECT_EQ(t.s.part<Windows>().slot(10)->left, 75 - 20);
  // 18 characters need width 20 and left 55; the 19th cell read, column 73, is blank because the
  // redraw wiped the '#'.
  EXPECT_EQ(t.scr().text(20, 55, 19), "Criando IMP031.DBF ");
  EXPECT_EQ(t.s.vars().n("TAM_OLD"), Decimal(20));
  t.s.part<Windows>().close(10);
  EXPECT_EQ(t.row(20), std::string(80, ' '));
  EXPECT_EQ(t.row(19), std::string(80, ' '));
}

TEST(Mens, OneKeyQuestion) {
  WindowSession t;
  t.keys().text("xs");
  EXPECT_EQ(mens_ask(t.s, msg::kFramedQuestion, "Continua? (S/N)", "SN"), "S");
  EXPECT_EQ(t.con().log().back().answer, "S");
}

TEST(Mens, DefaultColumnIsNeverNegative) {
  WindowSession t;
  // 90 characters give width 92 and 75 - 92 = -17, which must not become the left.
  mens(t.s, msg::kFramedKept, std::string(90, 'a'));
  EXPECT_GE(t.s.part<Windows>().slot(10)->left, 0);
}

TEST(Mens, PromptReadsTheVariableAfterTheText) {
  WindowSession t;
  t.s.vars().declare("XDRIVE", " ");
  MensArgs a;
  a.style = msg::kFramedPrompt;
  a.text = "Informe a letra do Drive";
  a.top = 3;
  a.left = 25;
  a.letters = "m->xdrive";
  a.width = 1;
  a.picture = "@ !";
  t.keys().text("d").key(key::Enter);
  // The "@ !" picture upper-cases the typed 'd' before it is returned, stored and logged.
  EXPECT_EQ(mens(t.s, a), Value("D"));
  EXPECT_EQ(t.s.vars().c("XDRIVE"), "D");
  EXPECT_EQ(t.con().log().back().answer, "D");

  // The field stands after the text and one blank column; Esc empties it.
  t.keys().key(key::Esc);
  t.s.vars().set("XDRIVE", "C");
  struct Peek : KeyInput {
    WindowSession& t;
    std::string seen;
    explicit Peek(WindowSession& ts) : t(ts) {}
    std::optional<InputEvent> next(std::optional<Millis>) override {
      // The 24-character text fills columns 25-48, 49 is the blank and the field is at 50, so 26
      // cells show text, blank and the value 'C'.
      seen = t.scr().text(3, 25, 26);
      return InputEvent{key::Esc};
    }
    void flush() override {}
  } peek(t);
  t.con().attach(peek, nullptr);
  EXPECT_EQ(mens(t.s, a), Value(""));
  t.con().detach();
  EXPECT_EQ(peek.seen, "Informe a letra do Drive C");
  EXPECT_EQ(t.s.vars().c("XDRIVE"), "");
  EXPECT_EQ(t.con().log().back().answer, "Esc");
}

TEST(Mens, PromptValidationAndEscByType) {
  WindowSession t;
  t.s.vars().declare("NUMERO", Value(0));
  MensArgs a;
  a.style = msg::kFramedPrompt;
  a.text = "Quantas vias?";
  a.letters = "NUMERO";
  a.width = 2;
  a.picture = "99";
  a.valid = [](const Value& v) { return v.number() > Decimal(0); };
  t.keys().key('0').key(key::Enter).text("3").key(key::Enter);  // 0 is refused, 3 taken
  EXPECT_EQ(mens(t.s, a), Value(3));
  t.s.vars().declare("QUANDO", Value(*Date::from_ymd(2012, 1, 1)));
  a.letters = "QUANDO";
  a.picture = "@D";
  a.valid = nullptr;
  // On a date variable Esc yields the fixture clock's today, not the stored date or an empty
  // value.
  t.keys().key(key::Esc);
  EXPECT_EQ(mens(t.s, a), Value(t.clock.today()));
}

struct AvisoCase {
  int kind;
  std::vector<int> keys;
  Value expected;
};

TEST(Avisosn, AnswersByKind) {
  // Kind 1 answers with a button number, 0 on Esc; kinds 2 to 4 with a letter, "N" on Esc; kind 5
  // with a digit string, "0" on Esc; kind 7 with a number, 0 on Esc.
  const AvisoCase cases[] = {
      {0, {key::Enter}, Value("")},
      {1, {key::Enter}, Value(1)},
      {1, {key::Right, key::Enter}, Value(2)},
      {1, {key::Esc}, Value(0)},
      {2, {key::Esc}, Value("N")},
      {2, {'s'}, Value("S")},
      {2, {key::Tab, key::Enter}, Value("N")},
      {2, {key::Left, key::Enter}, Value("N")},  // Left from the first wraps to the last
      {3, {'i'}, Value("I")},
      {3, {key::Esc}, Value("N")},
      {4, {'F'}, Value("F")},
      {4, {key::Esc}, Value("N")},
      {5, {'2'}, Value("2")},
      {5, {key::Esc}, Value("0")},
      {7, {'7'}, Value(7)},
      {7, {key::Esc}, Value(0)},
      {7, {key::End, key::Right, key::Right, key::Enter}, Value(3)},  // End is not a key here
  };
  for (const auto& c : cases) {
    WindowSession t;
    for (int k : c.keys) t.keys().key(k);
    EXPECT_EQ(avisosn(t.s, "Confirma saída do programa?"_cp, static_cast<AskKind>(c.kind)), c.expected)
        << "kind " << c.kind << " first key " << c.keys[0];
  }
}

TEST(Avisosn, CentredBoxInTheFormColourRestoredAfterwards) {
  WindowSession t;
  // Dots under the box let the check below see the row restored.
  t.scr().fill(Rect{0, 0, 24, 79}, '.', Attr(7));
  struct Peek : KeyInput {
    WindowSession& t;
    Screen seen;
    explicit Peek(WindowSession& ts) : t(ts) {}
    std::optional<InputEvent> next(std::optional<Millis>) override {
      seen = t.scr();
      return InputEvent{'n'};
    }
    void flush() override {}
  } peek(t);
  t.con().attach(peek, nullptr);
  EXPECT_EQ(
      avisosn(t.s, std::vector<std::string>{std::string("A Pasta X não foi encontrada!"_cp), "Sim - Assume"}, AskKind::YesNo),
      Value("N"));
  t.con().detach();
  const std::string all = peek.seen.dump_utf8();
  EXPECT_NE(all.find("A Pasta X não foi encontrada!"), std::string::npos);
  EXPECT_NE(all.find(" Sim    Não "), std::string::npos);
  // The box is centred and in COR_SAY; the highlighted button in COR_ESCOL.
  int row = -1;
  for (int r = 0; r < 25; ++r)
    if (peek.seen.row_text(r).find("A Pasta") != std::string::npos) row = r;
  ASSERT_GE(row, 0);
  const int col = static_cast<int>(peek.seen.row_text(row).find("A Pasta"));
  EXPECT_EQ(peek.seen.attr(row, col), parse_colour("N/W+"));
  // The text is 29 characters, so its middle is near col + 15; within 2 of column 40 means
  // centred.
  EXPECT_NEAR(col + 15, 40, 2);
  EXPECT_EQ(t.row(row), std::string(80, '.'));
  const auto& log = t.con().log().back();
  // YesNo logs as AVISOSN2, with the answer written out rather than the returned letter.
  EXPECT_EQ(log.kind, "AVISOSN2");
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.answer, "Não"_cp);
}

// A line wider than the box is broken at blanks, never cut at its edge.
TEST(Avisosn, ALongLineWrapsInsideTheBox) {
  WindowSession t;
  std::string line;
  // Words 1-9 take 9 characters with their blank and words 10-20 take 10: 81 + 110 = 191, at least
  // three lines of 74.
  for (int i = 1; i <= 20; ++i) line += "palavra" + std::to_string(i) + " ";
  t.keys().key(key::Enter);
  (void)avisosn(t.s, {line, "fim"}, AskKind::Ok);
  const auto& shown = t.con().log().back().lines;
  ASSERT_GE(shown.size(), 3u);
  std::string joined;
  for (const auto& l : shown) {
    EXPECT_LE(l.size(), 74u) << l;
    joined += l + " ";
  }
  // Each word and its blank must appear whole, so none was split at the edge.
  for (int i = 1; i <= 20; ++i)
    EXPECT_NE(joined.find("palavra" + std::to_string(i) + " "), std::string::npos) << i;
  EXPECT_EQ(shown.back(), "fim");
}

TEST(Aviso, WritesInTheNoticeColourAndBeepErroTones) {
  WindowSession t;
  aviso(t.s, "Gravando", 24, 3);
  EXPECT_EQ(t.scr().text(24, 3, 8), "Gravando");
  EXPECT_EQ(t.scr().attr(24, 3), parse_colour("N/W"));
  beep_erro(t.s, 2);
  ASSERT_EQ(t.con().tones().size(), 8u);
  EXPECT_EQ(t.con().tones()[0], (Tone{300, 1}));
  EXPECT_EQ(t.con().tones()[1], (Tone{499, 1}));
}

}  // namespace
}  // namespace kx
