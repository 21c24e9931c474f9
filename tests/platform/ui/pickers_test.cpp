/*
 * Tests the option pickers, the Calculator class and the calculadora window on a WindowSession
 * fixture. The pickers work on an opened option window and keep their place in session variables
 * such as POSVER, ULTPOS and ULTESC, so tests set those first to choose the starting row.
 * Calculator is driven key by key and read through value(), error() and display(); calculadora
 * wraps it in a movable window that can also be bound as a hot key filling the field being read.
 */
#include "platform/ui/pickers.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/ui_hotkeys.h"
#include "platform/ui/calculator.h"
#include "platform/ui/windows.h"
#include "support/window_fixture.h"

namespace kx {
namespace {

using test::WindowSession;

// An option window of four options on rows 6-9, columns 11-20.
struct OptionWindow : WindowSession {
  OptionWindow() {
    Windows& w = s.part<Windows>();
    w.define(6, 30, 31, 31, 5, 10, 10, 22, 0);
    w.open(6);
    // Each option is padded to 13 characters, one window row, after a first blank row, which puts
    // Abrir on row 6.
    w.write(6, std::string(13, ' ') + " Abrir       " + " Copiar      " + " Gravar      " + " Fechar      ");
    // One hot letter per option, in order, so 'g' picks option 3.
    s.vars().set("OPCOES", "ACGF");
  }
};

TEST(EscOpcao, DownOnTheLastOptionKeepsIt) {
  OptionWindow t;
  t.s.vars().set("POSVER", 3);
  // From POSVER 3 the first Down reaches option 4; the other two leave it there.
  t.keys().keys({key::Down, key::Down, key::Down, key::Enter});
  EXPECT_EQ(esc_opcao(t.s, 6, 4, 1, 10, 1), 4);
  EXPECT_EQ(t.s.vars().n("POSVER"), Decimal(4));
  EXPECT_EQ(t.s.vars().n("ULTPOS"), Decimal(4));
  EXPECT_EQ(t.scr().attr(9, 11), Attr(79));  // highlighted in COR_ESCOL
  EXPECT_EQ(t.scr().attr(8, 11), Attr(30));  // the old row repainted in COR_TEL1
}

TEST(EscOpcao, HotLetterChoosesAtOnce) {
  OptionWindow t;
  t.keys().key('g');
  EXPECT_EQ(esc_opcao(t.s, 6, 4, 1, 10, 1), 3);
  EXPECT_EQ(t.scr().attr(8, 11), Attr(79));
  EXPECT_EQ(t.keys().remaining(), 0u);
}

TEST(EscOpcao, PositionLeftOverFromALongerBarIsBroughtIntoRange) {
  OptionWindow t;
  // 9 is past the four options and comes back to 4; 0 below comes to 1, where Up stays.
  t.s.vars().set("POSVER", 9);
  t.keys().key(key::Enter);
  EXPECT_EQ(esc_opcao(t.s, 6, 4, 1, 10, 1), 4);
  t.s.vars().set("POSVER", 0);
  t.keys().keys({key::Up, key::Enter});
  EXPECT_EQ(esc_opcao(t.s, 6, 4, 1, 10, 1), 1);
}

TEST(EscOpcao, EscHelpLinesAndClose) {
  OptionWindow t;
  t.s.vars().declare_list("MENSMENU", {Value("um"), Value("dois"), Value("tres"), Value("quatro")});
  t.s.vars().set("POSVER", 2);
  struct Peek : KeyInput {
    WindowSession& t;
    std::vector<std::string> rows;
    int n = 0;
    explicit Peek(WindowSession& ts) : t(ts) {}
    std::optional<InputEvent> next(std::optional<Millis>) override {
      rows.push_back(t.scr().row_text(24));
      return InputEvent{++n == 1 ? key::Down : key::Esc};
    }
    void flush() override {}
  } peek(t);
  t.con().attach(peek, nullptr);
  // With the two trailing true arguments set, the checks below find help lines on row 24 and
  // window 6 closed on leaving.
  EXPECT_EQ(esc_opcao(t.s, 6, 4, 1, 10, 1, true, true), 0);
  t.con().detach();
  ASSERT_EQ(peek.rows.size(), 2u);
  // POSVER 2 shows the second MENSMENU entry, centred at (80 - 4) / 2 = 38; after Down, the third.
  EXPECT_EQ(peek.rows[0].substr(38, 4), "dois");
  EXPECT_EQ(peek.rows[1].substr(38, 4), "tres");
  EXPECT_EQ(t.s.vars().n("POSVER"), Decimal(0));
  EXPECT_EQ(t.s.vars().n("ULTPOS"), Decimal(3));
  EXPECT_FALSE(t.s.part<Windows>().is_open(6));
}

TEST(EscOpcao, AltAOpensTheCalculatorAndComesBack) {
  OptionWindow t;
  t.s.vars().set("POSVER", 2);
  // '1' and 'X' go to the calculator, which 'X' closes; the Enter then reaches the picker, still
  // on option 2.
  t.keys().keys({key::AltA, '1', 'X', key::Enter});
  EXPECT_EQ(esc_opcao(t.s, 6, 4, 1, 10, 1), 2);
  EXPECT_EQ(t.scr().text(7, 11, 6), "Copiar");  // the option window is intact
  EXPECT_EQ(t.scr().attr(7, 11), Attr(79));
}

TEST(EscItem, MarksTheCurrentItem) {
  OptionWindow t;
  t.s.vars().set("ULTESC", 2);
  t.keys().keys({key::Down, key::Enter});
  EXPECT_EQ(esc_item(t.s, 6, 4, 0, 1), 3);
  // The '*' is drawn in column 10 on the current row, row 8 for item 3.
  EXPECT_EQ(t.scr().text(6, 10, 1) + t.scr().text(7, 10, 1) + t.scr().text(8, 10, 1), "  *");
  EXPECT_EQ(t.s.vars().n("ULTESC"), Decimal(3));
  // End reaches item 4, Down stays there, and Esc returns 0 but ULTESC keeps 4.
  t.keys().keys({key::End, key::Down, key::Esc});
  EXPECT_EQ(esc_item(t.s, 6, 4, 0, 1), 0);
  EXPECT_EQ(t.s.vars().n("ULTESC"), Decimal(4));
}

// ---- Calculator -------------------------------------------------------------

Decimal D(std::string_view s) { return Decimal::parse(s).value(); }

struct CalcCase {
  const char* keys;  // '\r' Enter, '\n' Ctrl+Enter, '\b' Backspace
  const char* value;
};

TEST(Calculator, ComputesInExactDecimals) {
  const CalcCase cases[] = {
      {"7+5\r", "12"},
      {"0,1+0,2\r", "0.3"},
      {"10/3\r", "3.3333333333"},
      {"2*3+4\r", "10"},                // the running result
      {"1234567890123", "1234567890"},  // 10 integer digits at most
      {"1,234567", "1.2345"},           // 4 decimals at most
      {"5I+2\r", "-3"},
      {"9\b4\r", "4"},
      {"5M+C3+M-MR\r", "5"},  // memory +5; cleared result; 3 - ... recall 5
      {"99999999,99*3\r", "299999999.97"},
  };
  for (const auto& c : cases) {
    Calculator calc;
    for (const char* p = c.keys; *p; ++p) {
      const int k = *p == '\r' ? key::Enter : *p == '\n' ? key::CtrlEnter : *p == '\b' ? key::Backspace : *p;
      calc.key(k);
    }
    EXPECT_EQ(calc.value(), D(c.value)) << c.keys;
  }
}

// A result the 11-digit display cannot show is an error, like a division by
// zero, however large the operands grow: never the end of the program.
TEST(Calculator, ResultsBeyondTheDisplayAreAnError) {
  for (const char* keys : {"9999999999*9999999999*9999999999*9999999999\r", "9999999999*11\r", "5000000000*20\r"}) {
    Calculator calc;
    for (const char* p = keys; *p; ++p) calc.key(*p == '\r' ? key::Enter : *p);
    EXPECT_TRUE(calc.error()) << keys;
    EXPECT_NE(calc.display().find("ERRO"), std::string::npos) << keys;
  }
  // 9999999999 * 9 = 89999999991 has 11 digits and fits, while 9999999999 * 11 = 109999999989 and
  // 5000000000 * 20 = 100000000000 need 12.
  Calculator fits;
  for (char c : std::string("9999999999*9\r")) fits.key(c == '\r' ? key::Enter : c);
  EXPECT_FALSE(fits.error());
  EXPECT_EQ(fits.value(), D("89999999991"));
}

TEST(Calculator, DisplayLine) {
  Calculator calc;
  for (char c : std::string("1234567+")) calc.key(c);
  EXPECT_EQ(calc.display(), "               1.234.567 +");
  // M then + is a memory key, so the display gains its M flag and the pending + stays for '/':
  // 1.234.567 + 2,5 = 1.234.569,5000.
  calc.key('M');
  calc.key('+');
  calc.key('2');
  calc.key(',');
  calc.key('5');
  EXPECT_EQ(calc.display(), "  M                  2,5 +");
  calc.key('/');
  EXPECT_EQ(calc.display().substr(10), "1.234.569,5000 \xF6");
}

TEST(Calculadora, DivisionByZeroBeepsAndGivesNothing) {
  WindowSession t;
  // Enter after 7/0 gives an error and a beep, and Ctrl+Enter on the error returns nothing.
  t.keys().keys({'7', '/', '0', key::Enter, key::CtrlEnter});
  EXPECT_EQ(calculadora(t.s, 9, 11, 11), std::nullopt);
  EXPECT_EQ(t.con().tones().back(), (Tone{800, 1}));
  t.keys().keys({'7', '/', '2', key::CtrlEnter});
  EXPECT_EQ(calculadora(t.s, 9, 11, 11), D("3.5"));
  t.keys().keys({'7', 'X'});
  EXPECT_EQ(calculadora(t.s), std::nullopt);
  EXPECT_EQ(t.row(11), std::string(80, ' '));  // the window is closed
}

TEST(Calculadora, ArrowsMoveTheWindowWithinItsLimits) {
  WindowSession t;
  t.keys().keys({key::Down, key::Right, key::Right, key::Esc});
  calculadora(t.s, 9, 11, 47);
  EXPECT_EQ(t.s.vars().n("LCAL"), Decimal(11));  // row 11 is the limit
  EXPECT_EQ(t.s.vars().n("CCAL"), Decimal(48));
}

TEST(Calculadora, AsAHotKeyItFillsTheField) {
  WindowSession t;
  HotKeys& hot = t.s.part<HotKeys>();
  auto screen = hot.push("screen");
  screen.bind(key::AltS, calculator_hot_key(t.s));
  t.s.vars().declare("VALOR", Value(Decimal(0)));
  t.s.vars().declare("DESCR", Value(std::string("Aluguel") + std::string(13, ' ')));
  std::vector<GetField> fields{var_field(t.s.vars(), "VALOR", 3, 3, "@E 999,999.99"),
                               var_field(t.s.vars(), "DESCR", 4, 3)};
  // Ctrl+Enter hands 12*3 = 36 to the field; Enter then leaves the field.
  t.keys().key(key::AltS).text("12*3").key(key::CtrlEnter).key(key::Enter);
  t.keys().key(key::AltS).text("1500").key(key::CtrlEnter).key(key::Enter);
  ReadOptions opts;
  opts.hot_keys = &hot;
  read_fields(t.con(), fields, opts);
  EXPECT_EQ(t.s.vars().n("VALOR"), Decimal(36));
  // In a character field the result follows the existing text and a blank with two decimals, and
  // the field keeps its 20 characters: 7 + 1 + 8 + 4.
  EXPECT_EQ(t.s.vars().c("DESCR"), "Aluguel 1.500,00    ");
}

}  // namespace
}  // namespace kx
