// The record-list editor driven by keys over a contributor's work copies.
#include "entry/lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "entry/checks.h"
#include "entry/field_rules.h"
#include "platform/core/cp850.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/ui_hotkeys.h"
#include "shell/declaration.h"
#include "shell/program.h"
#include "shell/session_vars.h"
#include "store/declaration_copy.h"
#include "store/field_values.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"
#include "support/program_fixture.h"

namespace kx {
namespace {

using namespace kx::literals;
const std::string kCpf = "11144477735";

struct Lists : test::ProgramRun {
  int computed = 0;
  Lists() {
    EXPECT_EQ(start_up(s(), ""), std::nullopt) << log_text();
    declare_declaration_variables(s());
    register_entry_checks(s());
    // The computation's checks are not in this layer: stand-ins that accept.
    for (const char* n : {"FDOAPAG", "FCONFNDEDU", "LIMIT3", "LIMIT2", "CALC_RAA", "RAA_OPCAO"})
      checks(s()).add(n, [](FieldContext&) { return CheckResult::accept(); });
    s().part<DeclarationParts>().add(part::kCalc, [this](Session&, CalcWhat, CalcShow) { ++computed; });
    vars().set("CPF", Value(kCpf));
    EXPECT_TRUE(copy_out(s(), kCpf, "S").ok());
  }
  Area& copy(int table) { return *s().part<WorkAreas>().area(table::work_copy(table)); }
  int run(int list, int item = 0) {
    try {
      return edita(s(), *list_decl(list, item));
    } catch (const KeysExhausted&) {
      ADD_FAILURE() << log_text();
      return 0;
    }
  }
  void add(int table, std::vector<std::pair<std::string, Value>> values) {
    Area& a = copy(table);
    ASSERT_TRUE(a.append_blank().ok());
    values.emplace_back("CPF", Value(kCpf));
    ASSERT_TRUE(a.replace(values).ok());
  }
  std::vector<std::string> column(int table, const char* field) {
    std::vector<std::string> v;
    Area& a = copy(table);
    for (Status st = a.go_top(); st.ok() && !a.eof(); st = a.skip()) {
      const Value x = *a.get(field);
      v.push_back(x.type() == Type::N ? x.number().to_string() : x.type() == Type::D ? x.date().dmy() : rtrim(x.text()));
    }
    return v;
  }
};

TEST(ListEditor, TheEmptyRowBecomesARecordOnlyWhenSomethingIsStored) {
  Lists t;
  // An empty list: Esc leaves nothing; Down and Up neither.
  t.keys().keys({key::Down, key::Up, key::Esc});
  EXPECT_EQ(t.run(1), key::Esc);
  EXPECT_EQ(t.copy(table::Incomes).reccount(), 0u);
  // Typing starts the edit: the row is added with its kind and the CPF.
  t.keys().text("ACME").key(key::Enter).text("1000").key(key::Enter).key(key::Esc);
  EXPECT_EQ(t.run(1), key::Esc);
  EXPECT_EQ(t.column(table::Incomes, "I1_2"), (std::vector<std::string>{"ACME"}));
  EXPECT_EQ(t.column(table::Incomes, "I1_4"), (std::vector<std::string>{"1000.00"}));
  EXPECT_EQ(t.column(table::Incomes, "I1_1"), (std::vector<std::string>{"J"}));
  EXPECT_EQ(t.column(table::Incomes, "CPF"), (std::vector<std::string>{kCpf}));
  EXPECT_GT(t.computed, 0);  // the totals follow every accepted cell
  // Another list's rows are not shown: list 2 starts empty.
  t.keys().key(key::Tab);
  EXPECT_EQ(t.run(2), key::Tab);
  EXPECT_EQ(t.copy(table::Incomes).reccount(), 1u);
  // Outside a declaration open for entry a function key does nothing; inside, it asks for its screen.
  t.vars().set("OPCAO_1", Value(63));
  t.keys().key(key::f(7)).key(key::Esc);
  EXPECT_EQ(t.run(1), key::Esc);
  EXPECT_FALSE(t.vars().l("TECLAMUDA"));
  t.vars().set("OPCAO_1", Value(11));
  t.keys().key(key::f(7));
  EXPECT_EQ(t.run(1), key::f(7));
  EXPECT_TRUE(t.vars().l("TECLAMUDA"));
  EXPECT_EQ(t.vars().n("NT"), Decimal(7));
}

// A screen key or Tab pressed while a cell is open ends the cell as leaving
// it would (the typed value kept) and acts on the list at once.
TEST(ListEditor, ScreenKeysAndTabActFromAnOpenCell) {
  struct Case {
    int key;
    int screen;  // 0: the list is left without a screen change
  };
  for (const Case c : {Case{key::f(7), 7}, Case{key::f(4), 4}, Case{key::F11, 11}, Case{key::Tab, 0}}) {
    Lists t;
    t.vars().set("OPCAO_1", Value(11));
    t.add(table::Payments, {{"I6_1", Value("CLINICA")}, {"I6_3", Value(10)}});
    // "Total Pago" filled goes on to the next cell; Enter opens it and the key comes while it is typed.
    t.keys().keys({key::Right, key::Right, key::Right, key::Right}).text("4000,00").key(key::Enter).text("150");
    t.keys().key(c.key);
    EXPECT_EQ(t.run(4), c.key) << key::key_name(c.key);
    EXPECT_EQ(t.column(table::Payments, "I6_4"), (std::vector<std::string>{"4000.00"}));
    EXPECT_EQ(t.column(table::Payments, "I6_5"), (std::vector<std::string>{"150.00"})) << key::key_name(c.key);
    EXPECT_EQ(t.vars().l("TECLAMUDA"), c.screen != 0) << key::key_name(c.key);
    if (c.screen) {
      EXPECT_EQ(t.vars().n("NT"), Decimal(c.screen));
    }
  }
}

// Up, Down, PgUp and PgDn from an open cell keep the typed value and move
// one row; from the empty row PgUp and PgDn leave the cursor on the record
// the typed value made.
TEST(ListEditor, RowKeysFromAnOpenCellKeepTheValueAndMove) {
  struct Case {
    int key;
    int from;                         // Downs before typing: 1 the second row, 3 the empty row
    std::vector<std::string> payers;  // after "X", the key, then "Y" typed where the cursor went
  };
  const std::vector<std::string> up{"Y", "X", "C"}, down{"A", "X", "Y"};
  for (const Case& c : {Case{key::PgUp, 1, up}, Case{key::Up, 1, up}, Case{key::PgDn, 1, down},
                        Case{key::Down, 1, down}, Case{key::PgUp, 3, {"A", "B", "C", "Y"}},
                        Case{key::PgDn, 3, {"A", "B", "C", "Y"}}}) {
    Lists t;
    for (const char* payer : {"A", "B", "C"}) t.add(table::Incomes, {{"I1_1", Value("J")}, {"I1_2", Value(payer)}});
    for (int i = 0; i < c.from; ++i) t.keys().key(key::Down);
    t.keys().text("X").key(c.key).text("Y").keys({key::Enter, key::Esc});
    (void)t.run(1);
    EXPECT_EQ(t.column(table::Incomes, "I1_2"), c.payers) << key::key_name(c.key) << " from " << c.from;
  }
}

// A screen key in the monthly-values window, in a month being typed or
// not, closes it keeping the months and acts as pressed on the list;
// outside a declaration open for entry it does nothing there.
TEST(ListEditor, ScreenKeysCloseTheMonthlyWindowAndAct) {
  struct Case {
    bool typing;  // the key comes while January's amount is typed
    int key;
    int screen;  // 0: outside the declaration, the window and the list left with Esc
  };
  for (const Case c : {Case{true, key::f(7), 7}, Case{true, key::F11, 11}, Case{false, key::f(1), 1},
                       Case{false, key::f(4), 4}, Case{false, key::f(7), 0}}) {
    Lists t;
    t.vars().set("OPCAO_1", Value(c.screen ? 11 : 63));
    t.add(table::Incomes, {{"I1_1", Value("J")}, {"I1_2", Value("ACME")}});
    t.keys().keys({key::Right, key::alt_letter('U')}).text("100");
    if (!c.typing) t.keys().key(key::Enter);
    t.keys().key(c.key);
    if (!c.screen) t.keys().keys({key::Esc, key::Esc});
    EXPECT_EQ(t.run(1), c.screen ? c.key : key::Esc) << key::key_name(c.key);
    EXPECT_EQ(t.column(table::Incomes, "I1_401"), (std::vector<std::string>{"100.00"})) << key::key_name(c.key);
    EXPECT_EQ(t.column(table::Incomes, "I1_4"), (std::vector<std::string>{"100.00"})) << key::key_name(c.key);
    EXPECT_EQ(t.vars().l("TECLAMUDA"), c.screen != 0) << key::key_name(c.key);
    if (c.screen) {
      EXPECT_EQ(t.vars().n("NT"), Decimal(c.screen));
    }
  }
}

// A dependent or alimony recipient is numbered when added, one above the
// highest of their shared sequence, so that a payment names him at once;
// heirs take no number.
TEST(ListEditor, ANewPersonIsNumberedWhenAdded) {
  Lists t;
  t.add(table::Dependents, {{"NRODEPEN", Value(1)}, {"CODIDEPEN", Value(21)}, {"NOMEDEPEN", Value("ANA")}});
  t.add(table::Dependents, {{"NRODEPEN", Value(3)}, {"CODIDEPEN", Value(99)}, {"NOMEDEPEN", Value("BIA")}});
  t.add(table::Dependents, {{"CODIDEPEN", Value(100)}, {"NOMEDEPEN", Value("HERDEIRO")}});
  t.keys().key(key::Down).text("CARLOS").keys({key::Enter, key::Esc});
  (void)t.run(3, 41);
  t.keys().key(key::Down).text("DORA").keys({key::Enter, key::Esc});
  (void)t.run(3, 42);
  t.keys().key(key::Down).text("OUTRO").keys({key::Enter, key::Esc});
  (void)t.run(3, 45);
  EXPECT_EQ(t.column(table::Dependents, "NOMEDEPEN"),
            (std::vector<std::string>{"ANA", "BIA", "HERDEIRO", "CARLOS", "DORA", "OUTRO"}));
  EXPECT_EQ(t.column(table::Dependents, "NRODEPEN"), (std::vector<std::string>{"1", "3", "0", "4", "5", "0"}));
  // Before any recomputation a payment names the new dependent (the notice about 0 first, Ok).
  t.add(table::Payments, {{"I6_1", Value("ESCOLA")}, {"I6_3", Value(1)}});
  t.keys().keys({key::Right, key::Right, '4', key::Enter, key::Enter, key::Esc});
  (void)t.run(4);
  EXPECT_EQ(t.column(table::Payments, "I6_6"), (std::vector<std::string>{"4"}));
  EXPECT_FALSE(t.told(S("Não existe dependente ou alimentando com esse Nro."_cp))) << t.log_text();
}

// The person number's notice about 0 is shown once, when the cell is
// entered (before a number is typed), not again when it is left with 0.
TEST(ListEditor, TheNoticeAboutZeroIsShownOnce) {
  const std::string line = S("Informe o Nro do Dependente/Alimentando conforme a relação."_cp);
  const std::vector<std::vector<int>> ways = {
      {key::Enter, key::Enter, key::Enter},  // opened with Enter: the notice, Ok, left with 0
      {'0', key::Enter, key::Enter},         // opened by typing 0: the notice, Ok, left
  };
  for (const auto& keys : ways) {
    Lists t;
    t.add(table::Dependents, {{"NRODEPEN", Value(1)}, {"CODIDEPEN", Value(21)}, {"NOMEDEPEN", Value("ANA")}});
    t.add(table::Payments, {{"I6_1", Value("ESCOLA")}, {"I6_3", Value(1)}});
    t.keys().keys({key::Right, key::Right});
    for (int k : keys) t.keys().key(k);
    t.keys().key(key::Esc);
    (void)t.run(4);
    int shown = 0;
    for (const auto& e : t.con().log())
      shown += static_cast<int>(std::count(e.lines.begin(), e.lines.end(), line));
    EXPECT_EQ(shown, 1) << t.log_text();
    EXPECT_EQ(t.column(table::Payments, "I6_6"), (std::vector<std::string>{"0"}));
  }
}

TEST(ListEditor, EnterWrapsAtTheWrapColumnOnly) {
  Lists t;
  t.add(table::Incomes, {{"I1_1", Value("J")}, {"I1_2", Value("A")}});
  t.add(table::Incomes, {{"I1_1", Value("J")}, {"I1_2", Value("B")}});
  // List 1 wraps after column 20: Ctrl+End, then Enter on it goes to row 2, column 1.
  t.keys().keys({key::CtrlEnd, key::Enter, key::Enter}).text("X").key(key::Enter).key(key::Esc);
  (void)t.run(1);
  EXPECT_EQ(t.column(table::Incomes, "I1_2"), (std::vector<std::string>{"A", "X"}));
  // List 4 never wraps: Enter on its last column stays there.
  t.add(table::Payments, {{"I6_3", Value(10)}});
  t.keys().keys({key::CtrlEnd, key::Enter, key::Enter, key::Enter, key::Enter, key::Esc});
  (void)t.run(4);
  EXPECT_EQ(t.copy(table::Payments).reccount(), 1u);
}

TEST(ListEditor, ARefusedValueWritesNothing) {
  Lists t;
  t.add(table::Dependents, {{"NRODEPEN", Value(1)}, {"CODIDEPEN", Value(21)}, {"NOMEDEPEN", Value("FILHO")}});
  // The CPF column refuses a wrong CPF (its message, Ok), then Esc abandons.
  t.keys().keys({key::CtrlEnd, key::Enter}).text("11144477736").key(key::Enter).key(key::Esc).key(key::Esc);
  (void)t.run(3, 41);
  EXPECT_TRUE(t.told(std::string("O dígito correto deve ser:35"_cp))) << t.log_text();
  EXPECT_EQ(t.column(table::Dependents, "CPFDEPEN"), (std::vector<std::string>{""}));
}

TEST(ListEditor, DeletingRows) {
  Lists t;
  // The only payment: the list is empty after it.
  t.add(table::Payments, {{"I6_3", Value(10)}, {"I6_4", Value(Decimal(100))}});
  t.keys().key(key::Del).key('S').key(key::Esc);
  (void)t.run(4);
  EXPECT_TRUE(t.column(table::Payments, "I6_3").empty());
  // A dependent: his payments go, the later persons' move down; his income
  // rows go after the question.
  for (int n = 1; n <= 3; ++n)
    t.add(table::Dependents, {{"NRODEPEN", Value(n)}, {"CODIDEPEN", Value(21)},
                              {"CPFDEPEN", Value(n == 2 ? "52998224725" : "")}});
  t.add(table::Payments, {{"I6_3", Value(1)}, {"I6_6", Value(2)}});
  t.add(table::Payments, {{"I6_3", Value(1)}, {"I6_6", Value(3)}});
  t.add(table::Payments, {{"I6_3", Value(40)}, {"I6_6", Value(2)}});  // no person: untouched
  t.add(table::Incomes, {{"I1_1", Value("D")}, {"I1_8", Value("52998224725")}});
  t.keys().keys({key::Down, key::Del, 'S', 'S', key::Esc});
  (void)t.run(3, 41);
  EXPECT_EQ(t.column(table::Dependents, "NRODEPEN"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(t.column(table::Payments, "I6_6"), (std::vector<std::string>{"2", "2"}));
  EXPECT_EQ(t.column(table::Payments, "I6_3"), (std::vector<std::string>{"1", "40"}));
  EXPECT_TRUE(t.column(table::Incomes, "I1_8").empty());
}

TEST(ListEditor, NumberedLinesInsertAndRenumber) {
  Lists t;
  auto assets = [&](std::initializer_list<std::pair<int, int>> rows) {  // line, item
    for (auto [line, item] : rows) t.add(table::Assets, {{"I7_0", Value(line)}, {"I7_1", Value(item)}});
  };
  assets({{10, 1}, {20, 2}, {30, 3}});
  // Ins on line 20: 10, 20, 21, 31.
  t.keys().keys({key::Down, key::Ins, 'S', key::Esc});
  (void)t.run(5);
  auto lines = [&] {
    std::vector<std::string> v = t.column(table::Assets, "I7_0");
    std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
    return v;
  };
  EXPECT_EQ(lines(), (std::vector<std::string>{"10", "20", "21", "31"}));
  // Alt+L with 3 on line 10: 11, 12, 13; the rows after keep their numbers.
  t.keys().key(key::alt_letter('L')).text("3").key(key::Esc);
  (void)t.run(5);
  EXPECT_EQ(lines(), (std::vector<std::string>{"10", "11", "12", "13", "20", "21", "31"}));
}

TEST(ListEditor, RenumberingItems) {
  Lists t;
  for (auto [line, item] : {std::pair{10, 4}, {20, 7}, {30, 0}, {40, 9}})
    t.add(table::Assets, {{"I7_0", Value(line)}, {"I7_1", Value(item)}});
  // Alt+R on item 4: later items 7, 0, 9 become 5, 0, 6.
  t.keys().keys({key::alt_letter('R'), 'S', key::Esc});
  (void)t.run(5);
  EXPECT_EQ(t.column(table::Assets, "I7_1"), (std::vector<std::string>{"4", "5", "0", "6"}));
  // On item 0: only the message.
  t.keys().keys({key::Down, key::Down, key::alt_letter('R'), 'S', key::Enter, key::Esc});
  (void)t.run(5);
  EXPECT_TRUE(t.told(std::string("Só é possível reorganizar a partir de um Item diferente de 0"_cp)));
  // On another column: where to stand.
  t.keys().keys({key::Right, key::alt_letter('R'), key::Enter, key::Esc});
  (void)t.run(5);
  EXPECT_TRUE(t.told("Posicione o cursor sobre a coluna Item ou Linha"));
}

TEST(ListEditor, InsertBeforeMovesEveryLaterRecord) {
  Lists t;
  t.add(table::Incomes, {{"I1_1", Value("J")}, {"I1_2", Value("A")}, {"I1_4", Value(Decimal(1))}});
  t.add(table::Incomes, {{"I1_1", Value("D")}, {"I1_2", Value("DEP")}});
  t.add(table::Incomes, {{"I1_1", Value("J")}, {"I1_2", Value("B")}, {"I1_4", Value(Decimal(2))}});
  t.keys().keys({key::Ins, 'S', key::Esc});
  (void)t.run(1);
  EXPECT_EQ(t.column(table::Incomes, "I1_2"), (std::vector<std::string>{"", "A", "DEP", "B"}));
  EXPECT_EQ(t.column(table::Incomes, "I1_1"), (std::vector<std::string>{"J", "J", "D", "J"}));
  EXPECT_EQ(t.column(table::Incomes, "I1_4"), (std::vector<std::string>{"0.00", "1.00", "0.00", "2.00"}));
}

TEST(ListEditor, MonthlyValuesInReaisDollarsAndGps) {
  Lists t;
  t.add(table::Incomes, {{"I1_1", Value("J")}, {"I1_2", Value("ACME")}});
  // US$ 100.00 in January is R$ 179.10; R$ 100.00 in February is US$ 58.20.
  t.keys().keys({key::Right, key::alt_letter('U'), key::Right}).text("100").key(key::Enter);
  t.keys().key(key::Left).text("100").key(key::Enter).key(key::Esc).key(key::Esc);
  (void)t.run(1);
  EXPECT_EQ(t.column(table::Incomes, "I1_401"), (std::vector<std::string>{"179.10"}));
  EXPECT_EQ(t.column(table::Incomes, "I1_402"), (std::vector<std::string>{"100.00"}));
  EXPECT_EQ(t.column(table::Incomes, "I1_4"), (std::vector<std::string>{"279.10"}));
  rules::Monthly m;
  m.rates[2] = Decimal::of(1718, 3);
  m.real[2] = Decimal(100);
  m.from_real();
  EXPECT_EQ(m.second[2].to_string(), "58.20");
  // Code 50: the months hold the whole contribution, the amount becomes the employer's share of it.
  t.add(table::Payments, {{"I6_3", Value(50)}, {"I6_1", Value("EMPREGADA")}});
  t.keys().keys({key::CtrlEnd, key::Left, key::Left, key::alt_letter('U')}).text("1000").key(key::Enter);
  t.keys().key(key::Esc).key(key::Esc);
  (void)t.run(4);
  EXPECT_EQ(t.column(table::Payments, "I6_401"), (std::vector<std::string>{"1000.00"}));
  EXPECT_EQ(t.column(table::Payments, "I6_4"), (std::vector<std::string>{"600.00"}));
  // The monthly window on the empty row of an income list adds its record first.
  t.keys().keys({key::Down, key::Right, key::alt_letter('U')}).text("50").key(key::Enter).key(key::Esc).key(key::Esc);
  (void)t.run(1);
  EXPECT_EQ(t.column(table::Incomes, "I1_4"), (std::vector<std::string>{"279.10", "50.00"}));
  EXPECT_EQ(t.column(table::Incomes, "I1_1"), (std::vector<std::string>{"J", "J"}));
}

TEST(ListEditor, PasteAndCalculatorPassTheCellsCheck) {
  Lists t;
  t.add(table::Dependents, {{"NRODEPEN", Value(1)}, {"CODIDEPEN", Value(21)}, {"CPFDEPEN", Value("11144477736")}});
  t.add(table::Dependents, {{"NRODEPEN", Value(2)}, {"CODIDEPEN", Value(21)}});
  // A wrong CPF copied and pasted is refused like a typed one: nothing written.
  t.keys().keys({key::CtrlEnd, key::alt_letter('M'), key::Down, key::alt_letter('C'), key::Enter, key::Esc});
  (void)t.run(3, 41);
  EXPECT_EQ(t.column(table::Dependents, "CPFDEPEN"), (std::vector<std::string>{"11144477736", ""}));
  // The calculator's result goes into an amount, on the empty row too.
  auto scope = t.s().part<HotKeys>().push("test");
  scope.bind(key::alt_letter('S'), [](HotKeyContext& c) { c.put = Value(Decimal(500)); });
  t.keys().keys({key::Right, key::alt_letter('S'), key::Esc});
  (void)t.run(1);
  EXPECT_EQ(t.column(table::Incomes, "I1_4"), (std::vector<std::string>{"500.00"}));
  EXPECT_EQ(t.column(table::Incomes, "I1_1"), (std::vector<std::string>{"J"}));
}

TEST(ListEditor, IdleMinutesCountUntilTheToleranceThenPause) {
  Lists t;
  Vars& v = t.vars();
  const std::int64_t start = std::int64_t{t.clock.today().day_number()} * 86400 + t.clock.now().seconds;
  v.set("SEMHORA", Value(false));
  v.set("OPCAO_1", Value(11));
  v.set("INI_DECLA", Value(start));
  v.set("TEM_USO", Value(0));
  if (v.has("TEMP_DES")) v.set("TEMP_DES", Value(2));
  else v.declare("TEMP_DES", Value(2));
  for (int i = 0; i < 5; ++i) t.keys().pause([&] { t.clock.advance(60); });
  t.keys().key(key::Esc);
  (void)t.run(1);
  // Minutes 1, 2 and 3 are banked; past the tolerance of 2 the clock stops
  // until the next key, from which it counts again.
  EXPECT_EQ(v.n("TEM_USO"), Decimal(180));
  EXPECT_EQ(v.n("INI_DECLA"), Decimal(start + 300));
}

TEST(ListEditor, RememberedRowsAreKeptOnceAndTakenBack) {
  Lists t;
  t.add(table::Payments, {{"I6_1", Value("CLINICA EXEMPLO")}, {"I6_2", Value("111.444.777-35")}, {"I6_3", Value(10)}});
  // Ctrl+Enter twice keeps the payee once; Alt+F4 lists it; Ctrl+Enter takes it.
  t.keys().keys({key::CtrlEnter, key::CtrlEnter, key::alt_f(4), key::CtrlEnter, key::Esc});
  (void)t.run(4);
  Area& payees = *t.s().part<WorkAreas>().area(table::Payees);
  EXPECT_EQ(payees.reccount(), 1u);
  EXPECT_EQ(t.column(table::Payments, "I6_1"), (std::vector<std::string>{"CLINICA EXEMPLO", "CLINICA EXEMPLO"}));
  EXPECT_EQ(t.column(table::Payments, "I6_3"), (std::vector<std::string>{"10", "10"}));
  EXPECT_EQ(t.column(table::Payments, "CPF"), (std::vector<std::string>{kCpf, kCpf}));
}

TEST(ListEditor, TheFolderListSelectsAndRefuses) {
  Lists t;
  const std::string other = t.dir.path() + "/OUTRA";
  // A new row: an empty folder name is refused; a new folder is created after Sim.
  t.keys().keys({key::CtrlPgDn, key::Down, key::Right, key::Enter, key::Enter, key::Enter});  // empty: refused, Ok
  t.keys().text(other).key(key::Enter).key('S');  // a new folder, created after Sim
  t.keys().keys({key::Up, 'X', key::Enter});     // "X" refused, Ok
  t.keys().keys({'S', key::Esc});                // "S": the folder in hand
  (void)t.run(40);
  EXPECT_TRUE(t.told(std::string("É necessário preencher o nome do diretório"_cp))) << t.log_text();
  EXPECT_TRUE(t.told(std::string("Digite (S)im ou (N)ão "_cp)));
  EXPECT_TRUE(std::filesystem::is_directory(other));
  EXPECT_EQ(rtrim(t.vars().c("ROTADOANO")), other);
}

TEST(ListEditor, SavingsTakeWhatTheSummaryNamesAndAskBeforeClearing) {
  Lists t;
  Vars& v = t.vars();
  v.set("I3_OUTI", Value("JUROS CEF"));
  v.set("I3_24", Value(Decimal(100)));
  v.set("I3_08", Value(Decimal(50)));  // savings typed on the summary, no row behind it
  t.add(table::Savings, {{"DESCRICAO", Value("CEF")}, {"OUTNT", Value(Decimal(7))}});  // "CEF" is not "JUROS CEF"
  // Não to clearing the savings: nothing shown, nothing cleared.
  t.keys().key('N');
  EXPECT_EQ(t.run(13), 0);  // not shown
  EXPECT_EQ(v.n("I3_08"), Decimal(50));
  // Sim: cleared; the row the summary names was added with its amount.
  t.keys().keys({'S', key::Esc});
  (void)t.run(13);
  EXPECT_TRUE(v.n("I3_08").is_zero());
  EXPECT_EQ(t.column(table::Savings, "DESCRICAO"), (std::vector<std::string>{"CEF", "JUROS CEF"}));
  EXPECT_EQ(v.n("I3_24"), Decimal(107));
  EXPECT_EQ(rtrim(v.c("I3_OUTI")), "CEF,JUROS CEF");
  EXPECT_EQ(v.c("I3_OUTI").size(), 60u);
}

TEST(ListEditor, AFindingLeadsToItsScreen) {
  Lists t;
  t.vars().set("OPCAO_1", Value(11));
  t.add(table::Notes, {{"OBSERV", Value("Rendimento do Dependente sem CPF")}, {"CODERR", Value(26)}, {"PAGINA", Value(1)}});
  t.keys().key(key::CtrlEnter);
  EXPECT_EQ(t.run(11), key::Enter);
  EXPECT_EQ(t.vars().n("NT"), Decimal(1));
  EXPECT_EQ(t.vars().n("OPCIR_1"), Decimal(12));
  EXPECT_TRUE(t.vars().l("TECLAMUDA"));
}

TEST(ListEditor, HeirsSharesOfAnAssetComeAndGoWithIt) {
  Lists t;
  t.vars().set("DECFINAL", Value("S"));
  t.add(table::Dependents, {{"CODIDEPEN", Value(100)}, {"NOMEDEPEN", Value("HERDEIRO UM")}, {"CPFHERDE", Value("111.444.777-35")}});
  t.add(table::Dependents, {{"CODIDEPEN", Value(100)}, {"NOMEDEPEN", Value("HERDEIRO DOIS")}});
  t.add(table::Assets, {{"I7_0", Value(10)}, {"I7_5", Value(61)}, {"I7_2", Value("CONTA")}});
  // Entering the code cell: the reference number, the question, "S": list 21
  // with a 0 % row per heir; 50 % typed for the first; Esc back.
  t.keys().keys({key::Right, key::Right, key::Right, key::Right, key::Enter, 'S'});
  t.keys().keys({key::Enter}).text("50").key(key::Enter).key(key::Esc);
  t.keys().keys({key::Esc, key::Esc});
  (void)t.run(5);
  EXPECT_EQ(t.column(table::Assets, "I7_6"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(t.column(table::HeirShares, "NOMEDEPEN"), (std::vector<std::string>{"HERDEIRO UM", "HERDEIRO DOIS"}));
  EXPECT_EQ(t.column(table::HeirShares, "PERCENT"), (std::vector<std::string>{"50.00", "0.00"}));
  // A third heir gets his row when the shares are opened again; none is doubled.
  t.add(table::Dependents, {{"CODIDEPEN", Value(100)}, {"NOMEDEPEN", Value("HERDEIRO TRES")}});
  t.keys().keys({key::Right, key::Right, key::Right, key::Right, key::Enter, 'S', key::Esc, key::Esc, key::Esc});
  (void)t.run(5);
  EXPECT_EQ(t.column(table::HeirShares, "NOMEDEPEN").size(), 3u);
  // Deleting the asset takes its shares with it.
  t.keys().keys({key::Del, 'S', key::Esc});
  (void)t.run(5);
  EXPECT_TRUE(t.column(table::HeirShares, "NOMEDEPEN").empty());
}

TEST(ListEditor, TheIncomeDetailWindow) {
  Lists t;
  t.add(table::Incomes, {{"I1_1", Value("J")}});
  t.keys().keys({key::AltEquals, key::Enter, key::Esc});  // no payer name yet: the message (Ok)
  (void)t.run(1);
  EXPECT_TRUE(t.told("Preencha o nome da fonte pagadora antes de usar esse recurso!"));
  t.add(table::Incomes, {{"I1_1", Value("J")}, {"I1_2", Value("ACME")}});
  t.keys().keys({key::Down, key::AltEquals}).text("1000").key(key::Enter).text("50").key(key::Enter);
  t.keys().keys({key::Esc, key::Esc});
  (void)t.run(1);
  EXPECT_EQ(t.column(table::Incomes, "I1_4"), (std::vector<std::string>{"0.00", "1000.00"}));
  EXPECT_EQ(t.column(table::Incomes, "I1_6"), (std::vector<std::string>{"0.00", "50.00"}));
}

TEST(ListEditor, SortingAndJoiningDescriptions) {
  Lists t;
  for (auto [line, item, text] : {std::tuple{10, 3, "CASA"}, {20, 1, "CARRO"}, {30, 2, "TERRENO"}})
    t.add(table::Assets, {{"I7_0", Value(line)}, {"I7_1", Value(item)}, {"I7_2", Value(text)}});
  // Alt+O on the item column: item 1 comes first, and Del takes it.
  t.keys().keys({key::alt_letter('O'), key::Del, 'S', key::Esc});
  (void)t.run(5);
  // (the work copy keeps the item order until it is reopened)
  EXPECT_EQ(t.column(table::Assets, "I7_2"), (std::vector<std::string>{"TERRENO", "CASA"}));
  // Alt+M on a description, Alt+J on another: appended after asking.
  t.keys().keys({key::Right, key::alt_letter('M'), key::Down, key::alt_letter('J'), 'S', key::Esc});
  (void)t.run(5);
  const auto d = t.column(table::Assets, "I7_2");
  EXPECT_TRUE(std::find(d.begin(), d.end(), "TERRENOCASA") != d.end() || std::find(d.begin(), d.end(), "CASATERRENO") != d.end())
      << d[0] << "/" << d[1];
}

TEST(ListEditor, TheAccumulatedIncomeWindow) {
  Lists t;
  t.add(table::Incomes, {{"I1_1", Value("A")}, {"I1_11", Value("S")}, {"I1_2", Value("PROCESSO")}});
  // Income, then past the others to the option "N" and 12 months; Esc closes.
  t.keys().key(key::AltEquals).text("60000").keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  t.keys().text("05052012").text("N").text("12").key(key::Enter).key(key::Esc).key(key::Esc);
  (void)t.run(20, 13);
  EXPECT_EQ(t.column(table::Incomes, "I1_4"), (std::vector<std::string>{"60000.00"}));
  EXPECT_EQ(t.column(table::Incomes, "TIPOCR"), (std::vector<std::string>{"N"}));
  EXPECT_EQ(t.column(table::Incomes, "I1_21"), (std::vector<std::string>{"12.0"}));
  EXPECT_EQ(t.column(table::Incomes, "DT_LC"), (std::vector<std::string>{"05/05/2012"}));
}

TEST(ListEditor, ReviewedCases) {
  Lists t;
  // The income typed in the detail window survives passing the exemption's row.
  t.add(table::Incomes, {{"I1_1", Value("J")}, {"I1_2", Value("ACME")}});
  t.keys().key(key::AltEquals).text("5000").key(key::Enter);
  for (int i = 0; i < 18; ++i) t.keys().key(key::Enter);
  t.keys().keys({key::Esc, key::Esc});
  (void)t.run(1);
  EXPECT_EQ(t.column(table::Incomes, "I1_4"), (std::vector<std::string>{"5000.00"}));
  // Ins before with a deleted record in between: blank, A, C.
  Lists u;
  for (const char* n : {"A", "B", "C"}) u.add(table::Incomes, {{"I1_1", Value("J")}, {"I1_2", Value(n)}});
  u.keys().keys({key::Down, key::Del, 'S', key::CtrlPgUp, key::Ins, 'S', key::Esc});
  (void)u.run(1);
  EXPECT_EQ(u.column(table::Incomes, "I1_2"), (std::vector<std::string>{"", "A", "C"}));
}

TEST(ListEditor, TheFolderListFromTheMainMenu) {
  test::ProgramRun t;
  ASSERT_EQ(start_up(t.s(), ""), std::nullopt);
  register_list_actions(t.s());
  t.keys().key(key::Esc);
  EXPECT_NO_THROW((void)menu_select(t.s(), 15)) << t.log_text();
}

TEST(ListEditor, TheDepartureColumn) {
  Lists t;
  t.add(table::Dependents, {{"NRODEPEN", Value(1)}, {"CODIDEPEN", Value(21)}});
  t.vars().set("DECSAIDA", Value("S"));
  t.keys().keys({key::CtrlEnd, 'S', key::Esc});  // the last column is "Sai" in a departure declaration
  (void)t.run(3, 41);
  EXPECT_EQ(t.column(table::Dependents, "SAIUJUNT"), (std::vector<std::string>{"S"}));
  t.vars().set("DECSAIDA", Value("N"));
  t.keys().keys({key::CtrlEnd, 'X', key::Enter, key::Esc, key::Esc});  // otherwise the CPF (X refused)
  (void)t.run(3, 41);
  EXPECT_EQ(t.column(table::Dependents, "SAIUJUNT"), (std::vector<std::string>{"S"}));

}

// The office's lists over the shared contributor table: the orders of F1-F3,
// marking every row under the table lock, Del doing nothing, the agenda keys.
TEST(ListEditor, TheOfficeListsKeys) {
  Lists t;
  Area& people = *t.s().part<WorkAreas>().area(table::Contributors);
  auto person = [&](const char* cpf, const char* name, int status, int quotas) {
    ASSERT_TRUE(people.append_blank().ok());
    ASSERT_TRUE(people.replace({{"CPF", Value(cpf)}, {"NOMECONTR", Value(name)}, {"ESTATUS", Value(status)},
                                {"NRQUOTA", Value(quotas)}}).ok());
    ASSERT_TRUE(people.unlock().ok());
  };
  person("52998224725", "ZULMIRA", 1, 3);
  person("00000000191", "ANTONIO", 9, 1);
  ListDecl d{90, 0, table::Contributors, 0, 0, 0, 2, 0, 20, 79, 9, 0,
             {{"CPF", "CPF", 11, "@!", "", ""}, {"Nome", "NOMECONTR", 30, "@S30", "", ""},
              {"St", "ESTATUS", 2, "99", "", ""}, {"M", "IMPRE", 1, "@!", "", ""}}};
  d.order_keys = 3;
  d.mark_field = "IMPRE";
  d.no_delete = true;
  // The names in the order the grid shows them after each key.
  std::vector<std::string> seen;
  auto snapshot = [&] {
    std::string order;
    for (int r = 0; r < 25; ++r)
      for (const char* n : {"ZULMIRA", "ANTONIO"})
        if (t.con().screen().row_text(r).find(n) != std::string::npos) order += n[0];
    seen.push_back(order);
  };
  t.keys().key(key::f(1)).pause(snapshot).key(key::f(2)).pause(snapshot).key(key::f(3)).pause(snapshot);
  t.keys().keys({key::AltEquals, key::Del, key::Esc});
  (void)edita(t.s(), d);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].substr(0, 1), "A");                 // by name
  EXPECT_EQ(seen[1].find('A'), 0u);                     // by CPF: 000... first
  EXPECT_LT(seen[2].find('Z'), seen[2].find('A'));      // by status: 1 before 9
  auto marks = [&] {
    std::string m;
    for (Status st = people.go_top(); st.ok() && !people.eof(); st = people.skip())
      m += people.get("IMPRE")->text() == "S" ? 'S' : '.';
    return m;
  };
  EXPECT_EQ(people.reccount(), 2u);  // Del deleted nothing
  EXPECT_EQ(marks(), "SS");
  // Unmarked again; marked only where a count is above 1; the table is free after.
  d.mark_above_one = {"NRQUOTA"};
  t.keys().keys({key::AltMinus, key::AltEquals, key::Esc});
  (void)edita(t.s(), d);
  std::string want;
  for (Status st = people.go_top(); st.ok() && !people.eof(); st = people.skip())
    want += number_field(people, "NRQUOTA") > Decimal(1) ? 'S' : '.';
  EXPECT_EQ(marks(), want);
  EXPECT_NE(want.find('S'), std::string::npos);
  EXPECT_TRUE(people.lock_table().ok());
  (void)people.unlock();
  // The agenda's keys call the agenda's hooks.
  ListDecl agenda = d;
  agenda.order_keys = 0;
  agenda.agenda_keys = true;
  int calendar = 0, birthdays = 0;
  t.s().part<ListHooks>().calendar = [&](Session&) { ++calendar; };
  t.s().part<ListHooks>().birthdays = [&](Session&) { ++birthdays; };
  t.keys().keys({key::f(1), key::f(2), key::f(2), key::Esc});
  (void)edita(t.s(), agenda);
  EXPECT_EQ(calendar, 1);
  EXPECT_EQ(birthdays, 2);
}

// The totals of the assets' value columns under the list; the original in
// the attention colour when it differs from the previous year's.
TEST(ListEditor, AssetTotalsBelowTheList) {
  Lists t;
  t.add(table::Assets, {{"I7_3", Value(Decimal(1000))}, {"I7_4", Value(Decimal(1500))}, {"I7_9", Value(Decimal(900))}});
  t.add(table::Assets, {{"I7_3", Value(Decimal(250))}, {"I7_4", Value(Decimal(0))}});
  std::string bottom;
  t.keys().pause([&] { bottom = t.con().screen().row_text(list_decl(5)->bottom); }).key(key::Esc);
  (void)t.run(5);
  EXPECT_EQ(bottom.substr(20, 14), "        900,00");
  EXPECT_EQ(bottom.substr(48, 14), "      1.250,00");
  EXPECT_EQ(bottom.substr(65, 14), "      1.500,00");
}

TEST(ListEditor, TheCatalogueIsSound) {
  Lists t;
  EXPECT_EQ(lint_lists(t.s()), std::vector<std::string>{});
  // The lists of remembered rows are declared.
  EXPECT_TRUE(list_decl(46) && list_decl(30) && list_decl(31));
}

}  // namespace
}  // namespace kx
