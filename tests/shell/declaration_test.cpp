// The declaration session driven by keys: the CPF prompt, the declaration's
// menu and its screens (a recording stand-in for the screens), leaving and
// saving, the clock.
#include "shell/declaration.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "platform/ui/ui_hotkeys.h"
#include "shell/corrected_tax.h"
#include "shell/dollar_converter.h"
#include "shell/program.h"
#include "store/reference_tables.h"
#include "shell/session_vars.h"
#include "shell/startup.h"
#include "store/declaration_copy.h"
#include "store/folders.h"
#include "platform/os/paths.h"
#include <filesystem>
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"
#include "support/program_fixture.h"

namespace kx {
namespace {

using namespace kx::literals;
using test::ProgramRun;
using test::row_field;

const std::string kCpf = "11144477735";

struct Session11 : ProgramRun {
  std::vector<int> screens;     // the screens shown, in order
  std::vector<int> ends;        // the key each screen ends with; Esc after them
  std::function<void(int)> on_screen;
  Session11() {
    EXPECT_EQ(start_up(s(), ""), std::nullopt) << log_text();
    s().part<DeclarationParts>().add(part::kScreen, [this](Session&, int screen) {
      screens.push_back(screen);
      if (on_screen) on_screen(screen);
      if (screens.size() <= ends.size()) return ends[screens.size() - 1];
      return key::Esc;
    });
  }
  // Two new contributors included and saved (kCpf and 971.241.714-07).
  void include_two() {
    keys().text(kCpf).key('S').key(key::alt_letter('F')).key('S');
    keys().text("97124171407").key('S').key(key::alt_letter('F')).key('S').key(key::Esc);
    run();
  }
  // Runs item 11; a failure names what was shown.
  void run() {
    try {
      (void)menu_select(s(), 11);
    } catch (const KeysExhausted&) {
      ADD_FAILURE() << log_text();
    }
  }
  Value master(std::string_view field) { return row_field(dir.file("IMP0913.DBF"), kCpf, field); }
  // A session key pressed while a screen's field is read; whether it ended the read.
  bool press(int k) {
    const HotKeys::Handler* h = s().part<HotKeys>().find(k);
    if (!h) {
      ADD_FAILURE() << "key " << k << " not bound";
      return false;
    }
    HotKeyContext c{con(), k, "NOMECONTR", std::nullopt, std::nullopt, false};
    (*h)(c);
    return c.end_read;
  }
};

TEST(Declaration, ANewContributorStartsOnTheIdentificationAndTabGoesToScreenOneOnce) {
  Session11 t;
  t.ends = {key::Tab, key::Tab};
  // -36 is refused with the right digits; -35 is new: included.
  t.keys().text("11144477736").key(key::Enter);  // a full field ends the read
  t.keys().text(kCpf).key('S');
  // The menu opens on "Identificação": Enter shows screen 6; Tab 1, Tab 2, Esc.
  t.keys().key(key::Enter);
  // Alt+F, "Sim": saved; Esc at the prompt ends.
  t.keys().key(key::alt_letter('F')).key('S').key(key::Esc);
  t.run();
  EXPECT_TRUE(t.told(S("O dígito correto deve ser:35"_cp))) << t.log_text();
  EXPECT_TRUE(t.told("em nenhuma das Pastas indicadas. Inclui?"));
  EXPECT_EQ(t.screens, (std::vector<int>{6, 1, 2}));
  EXPECT_EQ(t.master("CPF").text(), kCpf);
  EXPECT_EQ(t.master("ESTATUS").number(), Decimal(2));
  EXPECT_EQ(rtrim(t.master("NUSUAT").text()), "");
  EXPECT_EQ(t.master("ORDEM").number(), Decimal(0));
  EXPECT_EQ(t.vars().c("ULT_CPF"), kCpf);
  EXPECT_FALSE(t.vars().has("PVEZ"));  // the session's variables are gone
}

TEST(Declaration, TheAutomaticSaveFiresAtTheFirstScreenChangeAfterItsMinutesAcrossMidnight) {
  Session11 t;
  t.clock.set(*Date::from_ymd(2013, 3, 10), TimeOfDay{23 * 3600 + 50 * 60});
  t.vars().set("TEMP_SAL", Value(15));
  t.ends = {key::Tab, key::Tab, key::Tab};
  t.on_screen = [&](int) { t.clock.advance(8 * 60); };  // 8 minutes per screen
  t.keys().text(kCpf).key('S').key(key::Enter);
  t.keys().key(key::alt_letter('F')).key('I').key(key::Esc);
  t.run();
  // Saved once, after the second screen (16 minutes, past midnight).
  int saves = 0;
  for (const auto& e : t.con().log())
    for (const auto& l : e.lines)
      if (rtrim(l) == rtrim(S("Salvando as informações"_cp))) ++saves;
  EXPECT_GE(saves, 1) << t.log_text();
  EXPECT_EQ(t.master("CPF").text(), kCpf);  // the intermediate save wrote the new contributor
  EXPECT_EQ(rtrim(t.master("NUSUAT").text()), "");  // "Ignore" cleared this terminal's mark
}

TEST(Declaration, TimeSpentIsCountedAcrossMidnightSecondBySecond) {
  Session11 t;
  t.clock.set(*Date::from_ymd(2013, 3, 10), TimeOfDay{23 * 3600 + 59 * 60 + 30});
  t.on_screen = [&](int) { t.clock.advance(60); };  // 23:59:30 -> 00:00:30
  t.keys().text(kCpf).key('S').key(key::Enter);
  t.keys().key(key::alt_letter('F')).key('S').key(key::Esc);
  t.run();
  EXPECT_EQ(t.master("TEM_USO").number(), Decimal(60)) << t.log_text();
}

TEST(Declaration, ALockedStatusLeavesWithoutSaving) {
  Session11 t;
  t.keys().text(kCpf).key('S').key(key::alt_letter('F')).key('S').key(key::Esc);
  t.run();
  ASSERT_EQ(t.master("ESTATUS").number(), Decimal(2));
  // Status 2 locks from now on: a change made on a screen is not saved.
  t.vars().set("STATRAVA", Value(2));
  t.on_screen = [&](int) { t.vars().set("NOMECONTR", Value("Mudado")); };
  t.keys().text(kCpf).key(key::Enter).key(key::alt_letter('F')).key(key::Enter).key(key::Esc);
  t.run();
  EXPECT_TRUE(t.told(S("Declaração com Status de proteção contra alteração.Logo não é permitido salvar qualquer modificação!"_cp)))
      << t.log_text();
  EXPECT_EQ(rtrim(t.master("NOMECONTR").text()), "");
}

TEST(Declaration, ItemsRefusedByTheirConditionsSayWhy) {
  Session11 t;
  // Rural without rural activity; a dependent's income without dependents.
  t.keys().text(kCpf).key('S');
  t.keys().key(key::F12).key(key::Enter).key(key::alt_letter('J')).key(key::Down).key(key::Enter).key(key::Enter);
  t.keys().key(key::alt_letter('F')).key('I').key(key::Esc);
  t.run();
  // The rural refusal is a box of two lines, the whole text seen.
  const std::vector<std::string> rural = {
      S("Esse contribuinte não esta selecionado que tenha necessidade da Atividade"_cp),
      S("Rural. Se for o caso va na tela de identificação e marque essa condição"_cp)};
  bool boxed = false;
  for (const auto& e : t.con().log()) boxed = boxed || (e.kind == "AVISOSN0" && e.lines == rural);
  EXPECT_TRUE(boxed) << t.log_text();
  EXPECT_TRUE(t.told(S("Sem dependentes para usar essa opção"_cp))) << t.log_text();
  EXPECT_TRUE(t.screens.empty());
}

TEST(Declaration, EscAtThePromptEndsWithOrdemZero) {
  Session11 t;
  t.keys().text(kCpf).key('S').key(key::alt_letter('F')).key('S').key(key::Esc);
  t.run();
  {
    auto a = Area::open(t.os, t.dir.file("IMP0913.DBF"), Share::Shared, {});
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE((*a)->go_top().ok());
    ASSERT_TRUE((*a)->lock_record().ok());
    ASSERT_TRUE((*a)->replace("ORDEM", Value(5)).ok());
    ASSERT_TRUE((*a)->close().ok());
  }
  t.vars().set("ULT_CPF", Value(kCpf));
  t.keys().key(key::Esc);
  t.run();
  EXPECT_EQ(t.master("ORDEM").number(), Decimal(0));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

Value office(const std::string& path, std::string_view field) {
  auto a = Area::open(posix_os(), path, Share::Shared, {});
  if (!a.ok() || !(*a)->go_top().ok()) return Value("<no table>");
  Value v = *(*a)->get(field);
  (void)(*a)->close();
  return v;
}

TEST(Declaration, TheSaveModeIsStoredInTheOfficeSettings) {
  Session11 t;
  t.keys().key(key::Enter).text("20");  // Automático, every 20 minutes (a full field ends the prompt)
  (void)menu_select(t.s(), 26);
  EXPECT_EQ(office(t.dir.file("DEFINE.DBF"), "TEMP_SAL").number(), Decimal(20)) << t.log_text();
  EXPECT_EQ(office(t.dir.file("DEFINE.DBF"), "COMO_SAL").number(), Decimal(1));
  t.keys().key(key::Down).key(key::Down).key(key::Enter);  // Só no Final
  (void)menu_select(t.s(), 26);
  EXPECT_EQ(office(t.dir.file("DEFINE.DBF"), "TEMP_SAL").number(), Decimal(99)) << t.log_text();
  EXPECT_EQ(office(t.dir.file("DEFINE.DBF"), "COMO_SAL").number(), Decimal(3));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// A function key read on a screen switches to its screen; F12 only with
// rural activity.
TEST(Declaration, FunctionKeysSwitchScreensAndF12NeedsRuralActivity) {
  Session11 t;
  auto press = [&](int k) { EXPECT_EQ(t.press(k), k != key::F12) << k; };
  t.on_screen = [&](int screen) {
    if (screen == 6) press(key::F12);  // no rural activity: nothing
    if (screen == 6) press(key::f(5));
    if (screen == 5) press(key::alt_f(1));
  };
  t.ends = {key::Enter, key::Enter, key::Esc};
  t.keys().text(kCpf).key('S').key(key::Enter);
  t.keys().key(key::alt_letter('F')).key('I').key(key::Esc);
  t.run();
  EXPECT_EQ(t.screens, (std::vector<int>{6, 5, 11})) << t.log_text();
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// This terminal's own mark left by a session that ended abnormally: opening
// the contributor offers its work copies first.
TEST(Declaration, ThisTerminalsOwnLeftoverSessionIsOfferedForRecovery) {
  Session11 t;
  t.keys().text(kCpf).key('S').key(key::alt_letter('F')).key('S').key(key::Esc);
  t.run();
  // As if this terminal had died with the contributor open and typed on.
  {
    auto copy = Area::open(t.os, t.dir.file("TMP_0900.DBF"), Share::Exclusive, {});
    ASSERT_TRUE(copy.ok()) << copy.status().message();
    ASSERT_TRUE((*copy)->go_top().ok());
    ASSERT_TRUE((*copy)->replace("NOMECONTR", Value("RECUPERADO")).ok());
    ASSERT_TRUE((*copy)->close().ok());
    declare_declaration_variables(t.s());
    ASSERT_TRUE(mark_open(t.s(), kCpf).ok());
    release_declaration_variables(t.s());
    ASSERT_TRUE(write_session_record(t.s(), {SessionState::Open, kCpf, t.vars().c("LOCARQ"), "S"}).ok());
  }
  t.keys().text(kCpf).key('S').key(key::alt_letter('F')).key('S').key(key::Esc);
  t.run();
  EXPECT_TRUE(t.told(S("Recupera o que foi digitado na última sessão (F4)?"_cp))) << t.log_text();
  EXPECT_EQ(rtrim(t.master("NOMECONTR").text()), "RECUPERADO");
  EXPECT_EQ(rtrim(t.master("NUSUAT").text()), "");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// F5's list: tax to pay per quota and refunds, corrected by the SELIC
// accumulated since April; refused before May and with an outdated table.
TEST(Declaration, TheCorrectedTaxListFillsTableFortyFour) {
  Session11 t;
  t.include_two();
  {
    auto a = Area::open(t.os, t.dir.file("IMP0913.DBF"), Share::Shared, {});
    ASSERT_TRUE(a.ok());
    int i = 0;
    for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip(), ++i) {
      ASSERT_TRUE((*a)->lock_record().ok());
      ASSERT_TRUE((*a)->replace({{"IMPPGRE", Value(Decimal(i == 0 ? 300 : -500))}, {"QTD_QUOTA", Value(3)}}).ok());
      ASSERT_TRUE((*a)->unlock().ok());
    }
    ASSERT_TRUE((*a)->close().ok());
  }
  t.keys().key(key::Enter);
  impcorrig(t.s());
  EXPECT_TRUE(t.told(S("Funçao só utilizavel após mês de Maio"_cp))) << t.log_text();
  t.clock.set(*Date::from_ymd(2013, 7, 15));
  t.keys().key(key::Enter);
  impcorrig(t.s());
  EXPECT_TRUE(t.told(S("Atenção! A tabela da selic não está atualizada."_cp))) << t.log_text();
  std::vector<std::string> report;
  ASSERT_TRUE(import_reference(t.os, t.dir.path(), 51, "ANOMES,TJM\n201305,0.60\n201306,0.61\n201307,0.72\n", "s.csv",
                               {}, t.clock.today(), report).ok());
  t.keys().key(key::Esc);
  impcorrig(t.s());
  auto list = Area::open(t.os, t.dir.file("IMPCORRIG.DBF"), Share::Shared, {});
  ASSERT_TRUE(list.ok());
  std::vector<std::string> rows;
  for (Status st = (*list)->go_top(); st.ok() && !(*list)->eof(); st = (*list)->skip())
    rows.push_back((*list)->get("IMPOSTO")->number().to_string() + "/" + (*list)->get("RESTITU")->number().to_string() +
                   "/" + (*list)->get("CORRIGI")->number().to_string());
  // 1 + 0.60 + 0.61 = 2.21 %: a quota of 100.00 becomes 102.21; a refund of 500.00, 511.05.
  EXPECT_EQ(rows, (std::vector<std::string>{"100.00/0.00/102.21", "0.00/500.00/511.05"}));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// Alt+I on a screen: the index switches to a screen, and its last entry
// leaves with the question.
TEST(Declaration, TheIndexSwitchesScreensAndLeaves) {
  Session11 t;
  auto press = [&](int k) { EXPECT_TRUE(t.press(k)); };
  t.on_screen = [&](int screen) {
    if (screen == 6) t.keys().key('C');  // "Cálculo do imposto"
    if (screen == 7) t.keys().key('S').key('S').key(key::Esc);  // "Sai da declaração", Sim; Esc at the prompt
    press(key::alt_letter('I'));
  };
  t.ends = {key::Enter, key::Enter};
  t.keys().text(kCpf).key('S').key(key::Enter);
  t.run();
  EXPECT_EQ(t.screens, (std::vector<int>{6, 7})) << t.log_text();
  EXPECT_EQ(t.master("CPF").text(), kCpf);  // saved
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// The gains items set their own variables; the terminal's user name stays
// the terminal's (and signs the saved row); nothing of one contributor
// reaches the next.
TEST(Declaration, GainsItemsUserNameAndNoValuesCarriedOver) {
  Session11 t;
  t.vars().set("NOMEAG", Value("MARIA"));
  t.on_screen = [&](int) { t.vars().set("TELEFO", Value("99998888")); };
  t.keys().text(kCpf).key('S').key(key::F8);  // item 81: capital gain on real estate
  t.keys().key(key::alt_letter('F')).key('S');
  t.keys().text("97124171407").key('S').key(key::alt_letter('F')).key('S').key(key::Esc);
  t.screens.clear();
  t.on_screen = [&](int screen) {
    if (screen == 8) t.vars().set("TELEFO", Value("99998888"));
  };
  t.run();
  EXPECT_EQ(t.screens, (std::vector<int>{8})) << t.log_text();
  EXPECT_EQ(t.vars().c("NOMEAG"), "MARIA");
  EXPECT_EQ(rtrim(t.master("NOMEAG").text()), "MARIA");
  EXPECT_EQ(rtrim(t.master("TELEFO").text()), "99998888");
  EXPECT_EQ(rtrim(test::row_field(t.dir.file("IMP0913.DBF"), "97124171407", "TELEFO").text()), "");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(Declaration, TheSaveCountsTheDarfsTheListShows) {
  Session11 t;
  t.on_screen = [&](int) {
    Area* monthly = t.s().part<WorkAreas>().area(32);
    ASSERT_TRUE(monthly->append_blank().ok());
    ASSERT_TRUE(monthly->replace({{"CPF", Value(kCpf)}, {"I2_703", Value(Decimal(100))}, {"I2_705", Value(Decimal(50))}}).ok());
    Area* gains = t.s().part<WorkAreas>().area(27);
    ASSERT_TRUE(gains->append_blank().ok());
    ASSERT_TRUE(gains->replace({{"CPF", Value(kCpf)}, {"TIPO_BEM", Value(1)}, {"IMP_DEV03", Value(Decimal(200))},
                                {"IMP_PAG03", Value(Decimal(200))}}).ok());
    // Variable income: line 25 in March and April, line 26 without a sheet taking April back.
    ASSERT_TRUE(gains->append_blank().ok());
    ASSERT_TRUE(gains->replace({{"CPF", Value(kCpf)}, {"TIPO_BEM", Value(4)}, {"RVAR_NRO", Value(25)},
                                {"DAY_TRADE", Value("1")}, {"REC_MES03", Value(Decimal(80))},
                                {"REC_MES04", Value(Decimal(30))}}).ok());
    ASSERT_TRUE(gains->append_blank().ok());
    ASSERT_TRUE(gains->replace({{"CPF", Value(kCpf)}, {"TIPO_BEM", Value(4)}, {"RVAR_NRO", Value(26)},
                                {"REC_MES04", Value(Decimal(30))}}).ok());
  };
  t.keys().text(kCpf).key('S').key(key::Enter).key(key::alt_letter('F')).key('S').key(key::Esc);
  t.run();
  EXPECT_EQ(t.master("NRCLEAO").number(), Decimal(2)) << t.log_text();
  EXPECT_EQ(t.master("DFCLEAO").number(), Decimal(150));
  EXPECT_EQ(t.master("NRGCAPIT").number(), Decimal(-1));  // an operation, nothing to pay
  EXPECT_EQ(t.master("NRRVARIV").number(), Decimal(1));
  EXPECT_EQ(t.master("DFRVARIV").number(), Decimal(80));
  // Opened again, the monthly grid holds the amounts as numbers.
  Decimal march, may;
  t.on_screen = [&](int) {
    const auto& grid = t.vars().list("REC_MENSAL");
    march = grid[2 * 9 + 7].number();
    may = grid[4 * 9 + 7].number();
  };
  t.keys().text(kCpf).key(key::Enter).key(key::alt_letter('F')).key('I').key(key::Esc);
  t.run();
  EXPECT_EQ(march, Decimal(100)) << t.log_text();
  EXPECT_EQ(may, Decimal(50));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// F8 keeps PgDn/PgUp to the contributors with rural activity; the list
// shows its columns and the footer's counts.
TEST(Declaration, TheRuralFilterAndTheContributorList) {
  Session11 t;
  t.include_two();
  {
    auto a = Area::open(t.os, t.dir.file("IMP0913.DBF"), Share::Shared, {});
    ASSERT_TRUE(a.ok());
    for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip()) {
      ASSERT_TRUE((*a)->lock_record().ok());
      const bool first = rtrim((*a)->get("CPF")->text()) == kCpf;
      ASSERT_TRUE((*a)->replace({{"ORDEM", Value(5)}, {"TEMRURAL", Value(first ? "S" : "N")}}).ok());
      if (first) {  // the DARFs its last save counted, and who saved it
        ASSERT_TRUE((*a)->replace({{"NRQUOTA", Value(3)}, {"DFQUOTA", Value(*Decimal::parse("1234.56"))},
                                   {"NRRVARIV", Value(2)}, {"DFRVARIV", Value(*Decimal::parse("77.10"))},
                                   {"NOMEAG", Value("OPERADOR UM")}}).ok());
      }
      ASSERT_TRUE((*a)->unlock().ok());
    }
    ASSERT_TRUE((*a)->close().ok());
  }
  struct Rows final : Display {
    std::string all;
    void present(const Screen& scr) override {
      for (int r = 0; r < 25; ++r) all += scr.row_text(r) + "\n";
    }
    void bell() override {}
  } shown;
  t.con().attach(t.keys(), &shown);
  ASSERT_EQ(rtrim(t.master("TEMRURAL").text()), "S");
  t.vars().set("ULT_CPF", Value(""));
  // The list by CPF scrolled right to its last columns, Esc; F8; PgDn twice
  // from the top: only the rural one.
  t.keys().key(key::F2);
  for (int i = 0; i < 10; ++i) t.keys().key(key::Right);
  t.keys().key(key::Esc).key(key::F8).key(key::PgDn).key(key::PgDn).key(key::Esc);
  t.run();
  t.con().detach();
  const std::size_t footer = shown.all.find(S("Declarações: "_cp));
  ASSERT_NE(footer, std::string::npos);
  EXPECT_EQ(shown.all.substr(footer, 60), S("Declarações: 2  Simplificada: 100%  Completa: 0%  Com TLM: 1"_cp))  // new ones start simplified
      << cp850::to_utf8(shown.all.substr(footer, 60));
  EXPECT_NE(shown.all.find("111.444.777-35 Incluída"_cp), std::string::npos);
  // The columns as they scroll in: heading, then the counted DARFs and the operator.
  for (const char* seen : {"TLM Sim", "Qt      Quota IR", "Qt    Carnê Leao", "Qt   Gan.Capital", "Qt    R.Variável",
                           "Operador", " 3      1.234,56", " 2         77,10  OPERADOR UM"})
    EXPECT_NE(shown.all.find(cp850::from_utf8(seen)), std::string::npos) << seen;
  EXPECT_EQ(t.master("ORDEM").number(), Decimal(0)) << t.log_text();  // the one shown when Esc ended it
  EXPECT_EQ(test::row_field(t.dir.file("IMP0913.DBF"), "97124171407", "ORDEM").number(), Decimal(5));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(Declaration, TheDollarConverterUsesTheMonthsRate) {
  Session11 t;
  declare_declaration_variables(t.s());
  EXPECT_EQ(dollars_of(t.s(), Decimal(2049), 6), Decimal(1000));  // June: 2.049
  EXPECT_EQ(reais_of(t.s(), Decimal(1000), 1), *Decimal::parse("1791.00"));
  t.keys().key(key::Esc);
  EXPECT_EQ(dollar_converter(t.s(), Decimal(100), 3), std::nullopt);
  // Enter through the three fields keeps the reais; a month typed changes the dollars shown only.
  t.keys().key(key::Enter).text("06").key(key::Enter);
  EXPECT_EQ(dollar_converter(t.s(), Decimal(2049), 1), std::optional<Decimal>(Decimal(2049)));
  release_declaration_variables(t.s());
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// Items 12, 13 and 63 ask for the CPF and hand the contributor to their
// part; a CPF in no folder is said so; a part not there says so.
TEST(Declaration, OtherItemsTakeTheContributorChosenToTheirPart) {
  Session11 t;
  t.keys().text(kCpf).key('S').key(key::alt_letter('F')).key('S').key(key::Esc);
  t.run();
  std::string checked;
  t.s().part<DeclarationParts>().add(part::kCheck, [&](Session& s) { checked = s.vars().c("CPF"); });
  t.keys().text("97124171407").key(key::Enter).text(kCpf);  // not in any folder: said, and asked again
  (void)menu_select(t.s(), 13);
  EXPECT_TRUE(t.told(S("O contribuinte não foi localizado em nenhum dos diretórios "_cp))) << t.log_text();
  EXPECT_EQ(checked, kCpf);
  t.con().log().clear();
  t.keys().text(kCpf).key(key::Enter);
  (void)menu_select(t.s(), 12);
  EXPECT_TRUE(t.told(not_available_text())) << t.log_text();
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// One table written back alone; F6's details; the automatic sending asked
// for after a final save while the export is not there.
TEST(Declaration, OneTableAloneDetailsAndTheAutomaticSending) {
  Session11 t;
  t.vars().set("OPTTRAN", Value(1));
  bool written = false;
  t.on_screen = [&](int) {
    Area* incomes = t.s().part<WorkAreas>().area(22);
    ASSERT_TRUE(incomes->append_blank().ok());
    ASSERT_TRUE(incomes->replace({{"CPF", Value(kCpf)}, {"I1_2", Value("FONTE SO DA TABELA 2")}}).ok());
    written = salva_parc(t.s(), 2);
    EXPECT_EQ(rtrim(test::row_field(t.dir.file("IMP0213.DBF"), kCpf, "I1_2").text()), "FONTE SO DA TABELA 2");
    EXPECT_EQ(test::row_field(t.dir.file("IMP0913.DBF"), kCpf, "CPF").text(), "<no row>");  // nothing else
  };
  t.keys().text(kCpf).key('S').key(key::Enter).key(key::alt_letter('F')).key('S').key(key::Enter);
  t.keys().key(key::F6).key(key::Enter).key(key::Esc);
  t.run();
  EXPECT_TRUE(written) << t.log_text();
  EXPECT_TRUE(t.told(not_available_text()));  // the sending after the save
  EXPECT_TRUE(t.told("CPF     : 111.444.777-35")) << t.log_text();
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// A CPF found only in another folder of the list makes that folder the one
// in hand and opens the contributor there.
TEST(Declaration, ACpfOnlyInAnotherFolderSwitchesToIt) {
  Session11 t;
  const std::string other = t.dir.file("outra");
  std::filesystem::create_directories(other);
  {
    const Value here = t.vars().get("LOCARQ");
    t.vars().set("LOCARQ", Value(other + "/"));
    auto m = hold_folder_table(t.s(), 9, "wait");
    ASSERT_TRUE(m.ok());
    ASSERT_TRUE((*m)->append_blank().ok());
    ASSERT_TRUE((*m)->replace({{"CPF", Value(kCpf)}, {"NOMECONTR", Value("DA OUTRA PASTA")}}).ok());
    ASSERT_TRUE((*m)->close().ok());
    t.vars().set("LOCARQ", here);
  }
  ASSERT_TRUE(add_folder(t.s(), other).ok());
  t.keys().text(kCpf).key(key::alt_letter('F')).key('S').key(key::Esc);
  t.run();
  EXPECT_EQ(BAR_FORA(t.vars().c("ROTADOANO")), BAR_FORA(other)) << t.log_text();
  EXPECT_FALSE(t.told("em nenhuma das Pastas indicadas. Inclui?"));
  EXPECT_EQ(rtrim(test::row_field(other + "/IMP0913.DBF", kCpf, "NOMECONTR").text()), "DA OUTRA PASTA");
  EXPECT_EQ(test::row_field(t.dir.file("IMP0913.DBF"), kCpf, "CPF").text(), "<no row>");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(Declaration, TheDefaultPaymentDateIsTheMonthsLastWeekday) {
  struct Case {
    Date today, expected;
  };
  const Case cases[] = {
      {*Date::from_ymd(2013, 3, 10), *Date::from_ymd(2013, 3, 29)},   // the 31st is a Sunday
      {*Date::from_ymd(2013, 8, 2), *Date::from_ymd(2013, 8, 30)},    // the 31st is a Saturday
      {*Date::from_ymd(2013, 12, 5), *Date::from_ymd(2013, 12, 30)},  // December: one day earlier
  };
  for (const Case& c : cases) {
    Session11 t;
    t.clock.set(c.today);
    declare_declaration_variables(t.s());
    EXPECT_EQ(t.vars().get("DF_PAGTO").date(), c.expected) << c.today.dmy();
    release_declaration_variables(t.s());
  }
}

}  // namespace
}  // namespace kx
