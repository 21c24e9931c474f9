// The entry screens driven by keys over a contributor's session: pages and
// items, windows read again, repaints, the catalogue's lint.
#include "entry/screens.h"

#include <gtest/gtest.h>

#include "entry/checks.h"
#include "entry/lists.h"
#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/ui_hotkeys.h"
#include "shell/declaration.h"
#include "shell/program.h"
#include "shell/session_vars.h"
#include "store/catalog_fields.h"
#include "store/declaration_copy.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"
#include "support/program_fixture.h"

namespace kx {
namespace {

using namespace kx::literals;
const std::string kCpf = "11144477735";

struct Screens : test::ProgramRun {
  int computed = 0;
  std::optional<HotKeys::Scope> session_keys;
  Screens() {
    EXPECT_EQ(start_up(s(), ""), std::nullopt) << log_text();
    declare_declaration_variables(s());
    register_entry_checks(s());
    install_entry_screens(s());
    // The computation's checks are not in this layer: stand-ins.
    for (const char* n : {"FDOAPAG", "FCONFNDEDU", "LIMIT3", "LIMIT2", "CALC_RAA", "RAA_OPCAO", "QUALBAN", "VE_DEBIT",
                          "VIRA_COMP", "VE_QUOT", "CSIMPLES", "SIMUL", "CONF_PADR", "HA_EXTERIOR", "FI13_32", "FAZINVER"})
      checks(s()).add(n, [](FieldContext&) { return CheckResult::accept(); });
    checks(s()).add("CALC", [this](FieldContext&) {
      ++computed;
      return CheckResult::accept();
    });
    s().part<DeclarationParts>().add(part::kCalc, [](Session&, CalcWhat, CalcShow) {});
    // The session's screen keys: F1-F11 ask for a screen while one is read.
    session_keys.emplace(s().part<HotKeys>().push("declaration"));
    for (int n = 1; n <= 11; ++n)
      session_keys->bind(n <= 10 ? key::f(n) : key::F11, [this, n](HotKeyContext& c) {
        if (c.field.empty()) return;
        vars().set("TECLAMUDA", Value(true));
        vars().set("NT", Value(n));
        c.end_read = true;
      });
    vars().set("CPF", Value(kCpf));
    vars().set("OPCAO_1", Value(11));
    EXPECT_TRUE(copy_out(s(), kCpf, "S").ok());
  }
  int show(int screen, int item) {
    vars().set("OPCIR_1", Value(item));
    vars().set("TELA", Value(screen));
    try {
      return (*s().part<DeclarationParts>().find(part::kScreen))(s(), screen);
    } catch (const KeysExhausted&) {
      ADD_FAILURE() << log_text();
      return 0;
    }
  }
  Decimal n(const char* var) { return vars().n(var); }
  std::string row(int r) { return con().screen().row_text(r); }
  Area& copy(int table) { return *s().part<WorkAreas>().area(table::work_copy(table)); }
  void add(int table, std::vector<std::pair<std::string, Value>> values) {
    Area& a = copy(table);
    ASSERT_TRUE(a.append_blank().ok());
    values.emplace_back("CPF", Value(kCpf));
    ASSERT_TRUE(a.replace(values).ok());
    ASSERT_TRUE(a.unlock().ok());
  }
  std::vector<std::string> column(int table, const char* field) {
    std::vector<std::string> v;
    Area& a = copy(table);
    for (Status st = a.go_top(); st.ok() && !a.eof(); st = a.skip()) v.push_back(rtrim(a.get(field)->text()));
    return v;
  }
};

// Screen 3: page 1 goes to page 2 on Tab; page 2 back to page 1 on any ending
// but a screen switch; F4 on page 2 keeps what was typed and leaves at once.
TEST(Screens, ExemptPagesAndASwitchFromPageTwo) {
  Screens t;
  t.keys().text("1500").key(key::Tab);                        // line 01, then page 2
  t.keys().keys({key::Down, key::Down}).text("200").key(key::Esc);  // page 2: Esc drops the edit, back to page 1
  t.keys().key(key::Tab);                                     // page 1 again, on to page 2
  t.keys().keys({key::Down, key::Down}).text("200").key(key::f(4));  // line 23 typed, F4
  const int before = t.computed;
  EXPECT_EQ(t.show(3, 31), key::f(4));
  EXPECT_EQ(t.n("I3_01"), Decimal(1500));
  EXPECT_EQ(t.n("I3_23"), Decimal(200));
  EXPECT_EQ(t.n("NT"), Decimal(4));
  EXPECT_EQ(t.n("OPCIR_1"), Decimal(32));  // the next visit starts on page 2
  EXPECT_EQ(t.computed, before + 4);        // lines 01 and 23 recomputed (exempt totals, summary), nothing after
  // Esc on page 2 goes back to page 1, where Shift+Tab leaves.
  t.keys().key(key::Esc).key(key::ShiftTab);
  EXPECT_EQ(t.show(3, 32), key::ShiftTab);
  EXPECT_EQ(t.n("OPCIR_1"), Decimal(31));
}

// Line 08 typed with no savings row behind it survives Alt+F6 when the
// clearing is refused.
TEST(Screens, TypedSavingsSurviveARefusedTransfer) {
  Screens t;
  t.keys().keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Esc});  // to line 04: its window, Esc
  t.keys().text("100").key(key::Enter);                                      // line 08
  t.keys().key(key::alt_f(6)).key('N');                                       // the savings: clearing refused
  t.keys().key(key::Esc);
  EXPECT_EQ(t.show(3, 31), key::Esc);
  EXPECT_EQ(t.n("I3_08"), Decimal(100));
}

// Screen 4: Shift+Tab never goes below item 41; Tab goes on up to 43 and
// leaves from there.
TEST(Screens, PersonsAndPaymentsItems) {
  Screens t;
  t.keys().keys({key::ShiftTab, key::ShiftTab, key::Esc});
  EXPECT_EQ(t.show(4, 42), key::Esc);
  EXPECT_EQ(t.n("OPCIR_1"), Decimal(41));
  t.keys().keys({key::Tab, key::Tab, key::Tab});
  EXPECT_EQ(t.show(4, 41), key::Tab);
  EXPECT_EQ(t.n("OPCIR_1"), Decimal(43));
}

// A dependent's CPF corrected on item 41 takes his monthly and income rows
// with him; the monthly rows of someone no longer a dependent go.
TEST(Screens, ACorrectedDependentKeepsHisRows) {
  Screens t;
  t.add(table::Dependents, {{"NRODEPEN", Value(1)}, {"CODIDEPEN", Value(21)}, {"CPFDEPEN", Value("00000000191")}});
  t.add(table::MonthlyIncomes, {{"CPFDEPEN", Value("")}});
  t.add(table::MonthlyIncomes, {{"CPFDEPEN", Value("00000000191")}});
  t.add(table::MonthlyIncomes, {{"CPFDEPEN", Value("86288366757")}});  // nobody's
  t.add(table::Incomes, {{"I1_1", Value("D")}, {"I1_8", Value("00000000191")}});
  t.keys().key(key::CtrlEnd).text("52998224725").key(key::Esc);  // the CPF fills its cell
  (void)t.show(4, 41);
  EXPECT_EQ(t.column(table::Dependents, "CPFDEPEN"), (std::vector<std::string>{"52998224725"}));
  EXPECT_EQ(t.column(table::MonthlyIncomes, "CPFDEPEN"), (std::vector<std::string>{"", "52998224725"}));
  EXPECT_EQ(t.column(table::Incomes, "I1_8"), (std::vector<std::string>{"52998224725"}));
}

// The estate window: a final declaration repaints it 19 rows high; without
// the partition date a judicial one is read again until a screen switch;
// screen 6 then names the spouse's CPF the partner's.
TEST(Screens, AFinalEstateWindow) {
  Screens t;
  std::string tall;
  t.keys().text("52998224725").keys({key::Enter, key::Enter});  // the CPF fills its field
  t.keys().key('S').pause([&] { tall = t.row(3 + 12); });  // DECFINAL: repainted with the lower box
  t.keys().key('N');                                        // not both dead
  t.keys().key(key::PgDn).key(key::Enter);                  // ended without the date: told, read again
  t.keys().key(key::f(6));
  EXPECT_EQ(t.show(5, 57), key::f(6));
  EXPECT_NE(tall.find(std::string("Ano do óbito"_cp)), std::string::npos) << tall;
  EXPECT_TRUE(t.told(std::string("Informe a data da partilha. Sem ela o cálculo estará errado"_cp))) << t.log_text();
  EXPECT_EQ(rtrim(t.vars().c("DECFINAL")), "S");
  EXPECT_EQ(t.n("NT"), Decimal(6));
  std::string label;
  t.keys().pause([&] { label = t.row(2 + 3); }).key(key::Esc);
  (void)t.show(6, 61);
  EXPECT_NE(label.find("CPF do Meeiro  "), std::string::npos) << label;
}

// A screen asked for inside the exempt capital-gain window ends screen 3 at
// once; the estate window painted again smaller shows nothing of its lower box.
TEST(Screens, WindowsOverAScreen) {
  Screens t;
  t.keys().keys({key::Enter, key::Enter, key::Enter, key::Enter});  // line 04: its window
  t.keys().key(key::f(6));
  (void)t.show(3, 31);
  EXPECT_TRUE(t.vars().get("TECLAMUDA").logical());
  EXPECT_EQ(t.n("NT"), Decimal(6));
  t.vars().set("DECFINAL", Value("S"));
  t.vars().set("DECJUDI", Value("S"));
  std::string lower;
  t.keys().text("52998224725").keys({key::Enter, key::Enter}).key('N').pause([&] { lower = t.row(3 + 15); });
  t.keys().key(key::f(6));
  EXPECT_EQ(t.show(5, 57), key::f(6));
  EXPECT_EQ(lower.find(std::string("partilha"_cp)), std::string::npos) << lower;
}

TEST(Screens, TheCatalogueIsSoundAndItsLintCatchesFaults) {
  Screens t;
  EXPECT_EQ(lint_screens(t.s()), std::vector<std::string>{});
  // One seeded fault of each kind.
  struct Case {
    const char* what;
    std::function<void(ScreenDecl&)> seed;
  };
  const Case cases[] = {
      {"no variable NOPE", [](ScreenDecl& d) { d.fields[0].var = "NOPE"; }},
      {"no check NOPE", [](ScreenDecl& d) { d.fields[0].valid = "NOPE(1)"; }},
      {"no condition NOPE", [](ScreenDecl& d) { d.fields[0].when = "!NOPE"; }},
      {"does not parse", [](ScreenDecl& d) { d.fields[0].picture = "@Q 99"; }},
      {"holds more than its field", [](ScreenDecl& d) { d.fields[0].picture = "@E 9,999,999,999,999.99"; }},
      {"outside its window", [](ScreenDecl& d) { d.fields[0].col = 70; }},
      {"overlaps", [](ScreenDecl& d) { d.labels.push_back({d.fields[0].row, d.fields[0].col, "XX"}); }},
      {"no help line", [](ScreenDecl& d) { d.help = 7; }},
      {"no title", [](ScreenDecl& d) { d.title = ""; }},
  };
  for (const Case& c : cases) {
    ScreenDecl d = *screen_decl(3, 31, 0);
    c.seed(d);
    const std::vector<std::string> faults = lint_screens(t.s(), {d});
    ASSERT_FALSE(faults.empty()) << c.what;
    EXPECT_NE(faults[0].find(c.what), std::string::npos) << c.what << ": " << faults[0];
  }
}

// Every amount a drawn value or a field of a stored amount can hold shows
// whole: the largest and the most negative of its field (money, N 12,2,
// where the variable is not a stored field), never asterisks.
TEST(Screens, LargestStoredAmountsShowWhole) {
  Screens t;
  auto shape = [](std::string_view var) -> std::optional<NumberShape> {
    for (int n : {table::Summary, table::Contributors})
      if (const TableDecl* d = table_decl(n))
        if (int i = d->find(var); i >= 0 && d->fields[static_cast<std::size_t>(i)].type == 'N')
          return NumberShape{d->fields[static_cast<std::size_t>(i)].width, d->fields[static_cast<std::size_t>(i)].decimals};
    return std::nullopt;
  };
  int checked = 0;
  auto check = [&](const ScreenDecl& d, std::string_view var, std::string_view picture, bool typed) {
    const std::string first(var.substr(0, var.find('+')));
    const Picture pic = Picture::parse(picture);
    if (pic.mask.find('9') == std::string::npos || t.vars().get(first).type() != Type::N) return;
    const auto stored = shape(first);
    if (typed && !stored) return;  // a typed session value is bounded by its picture
    const NumberShape sh = stored.value_or(NumberShape{12, 2});
    if (sh.decimals != 2) return;
    const int digits = sh.width - 3;
    const Decimal largest = Decimal::parse(std::string(static_cast<std::size_t>(digits), '9') + ".99").value();
    const Decimal lowest = Decimal::parse("-" + std::string(static_cast<std::size_t>(digits - 1), '9') + ".99").value();
    for (const Decimal& x : {largest, lowest}) {
      const std::string text = transform(Value(x), picture);
      EXPECT_EQ(text.find('*'), std::string::npos)
          << "screen " << d.screen << "/" << d.item << " " << var << " " << picture << ": " << text;
      ++checked;
    }
  };
  for (const ScreenDecl& d : screen_catalogue()) {
    for (const ScreenValue& v : d.values) check(d, v.var, v.picture, false);
    for (const ScreenField& f : d.fields) check(d, f.var, f.picture, true);
  }
  EXPECT_GT(checked, 100);
  // The totals box of screen 1 shows a real office's amount with its thousands set apart.
  const ScreenDecl* box = screen_decl(1, 11, 0);
  ASSERT_NE(box, nullptr);
  ASSERT_FALSE(box->values.empty());
  EXPECT_EQ(transform(Value(Decimal::parse("11222333.00").value()), box->values[0].picture), " 11222.333,00");
}

}  // namespace
}  // namespace kx
